#pragma once
// The order in which a loaded image becomes the frame that goes on, shown by the image view's
// loader (CZoomViewLogic::LoadImage) or written by the sequence step
// (CCiliaViewLogic::ProcessImageSequence). Both run RunFrameSteps, so a frame shown by a row
// load and the same frame in a run are made alike:
//
//   1. field repair and the sampling figures' mean (CorrectFrame)
//   2. background subtraction
//   3. the 8-bit display copy through the tone curve or the inversion (MakeToneCopy); the frame
//      that goes on is the copy when one was made, else the image itself
//   4. the processing, which the caller brings: the view's MAX / MIN or averaging run, or the
//      sequence step's trajectory, cut-out and kymograph
//   5. the display channel
//   6. the operation with the reference image
//
// The two paths differ only where noted at MakeToneCopy.

#include <functional>
#include <memory>

class CDib;
class CZorvelDoc;
struct CProcessRunState;

enum class FramePath {
    View,      // the image view's loader: the frame is shown
    Sequence,  // the sequence step: the frame is written or measured
};

// The images of one frame on its way through the steps.
struct CFrameImages {
    // The image as loaded and corrected: the view's source image. A frame that the processing
    // or the display channel replaced (a 24-bit copy) takes its place, and the copy is dropped.
    std::unique_ptr<CDib> source;
    // The 8-bit display copy, when one was made.
    std::unique_ptr<CDib> copy;
    // The frame that goes on.
    std::unique_ptr<CDib>& Frame() { return copy ? copy : source; }
};

// Step 4. It may replace the frame or take it away; false stops the steps (nothing goes on).
using FrameProcessStep = std::function<bool(std::unique_ptr<CDib>& frame)>;

// Runs the steps on `images.source` with theProcessSettings and the document's images; `run` is
// the state of the run the frame belongs to. False when there was no image or the processing
// stopped; `images` then holds what was left.
bool RunFrameSteps(CZorvelDoc& doc, FramePath path, CProcessRunState& run, CFrameImages& images,
                   const FrameProcessStep& process);

// Step 1 alone: field repair of an 8-bit frame by the document's field choice, and on a grey
// frame, while sampling is on, the mean of the reference layer's Sampling figures.
void CorrectFrame(CZorvelDoc& doc, CDib& image);

// Step 3 alone: the display copy of an image by the tone pane's flags; null when the image is
// shown as it is (原画 not inverted, a colour image, or a copy that could not be made). The
// tone curve is first centred on the sampled mean: on the view's path when the document holds
// a sampled tone, on the sequence's when the sampling figures measure this image. The view's
// copy follows the preview flag (samples mapped, or the display ramp as the copy's table); the
// sequence's is always mapped, and a frame whose 16-bit samples are in use keeps them (no copy).
std::unique_ptr<CDib> MakeToneCopy(CZorvelDoc& doc, const CDib& image, FramePath path);
