#include "imageview/FrameProcessing.h"

void ProcessLoadedFrame(FrameStage, CZorvelDoc&, CZoomViewLogic&, CDib*&)
{
}
