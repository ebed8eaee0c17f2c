#pragma once
// The call point of the processing settings in the image loader: CZoomViewLogic::LoadImage
// hands every loaded frame, after the field repair and sampling and before the display copy is
// made, to the document's per-frame treatment (background subtraction, the trajectory of a
// running MAX / MIN run, marks, colour coding, display channel, reference operation).

#include <memory>

class CDib;
class CZorvelDoc;

// `frame` may be replaced by a new image (a 24-bit copy for colour marks or channels).
void ProcessLoadedFrame(CZorvelDoc& doc, std::unique_ptr<CDib>& frame);
