#pragma once
// The call point of the processing settings in the image loader. CZoomViewLogic::LoadImage
// calls ProcessLoadedFrame twice per loaded image: with FrameStage::BeforeDisplay after the
// field repair and sampling (background subtraction belongs there) and with
// FrameStage::AfterDisplay on the frame about to be shown (trajectory MAX / MIN, averaged
// background, marks, colour coding, output channel and reference operation). Until the
// processing settings exist it leaves every frame as it is.

class CDib;
class CZorvelDoc;
class CZoomViewLogic;

enum class FrameStage { BeforeDisplay, AfterDisplay };

// `frame` may be replaced by another image the view owns (its source image or display copy);
// the view shows what `frame` points at afterwards.
void ProcessLoadedFrame(FrameStage stage, CZorvelDoc& doc, CZoomViewLogic& view, CDib*& frame);
