/*
 * Hands a loaded frame, when there is one, to the document's per-frame treatment.
 */
#include "imageview/FrameProcessing.h"

#include "document/ZorvelDoc.h"

void ProcessLoadedFrame(CZorvelDoc& doc, std::unique_ptr<CDib>& frame)
{
    if (frame)
        doc.TreatLoadedFrame(frame);
}
