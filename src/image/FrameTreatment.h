#pragma once
// The per-frame treatment of image processing: what the image loader does to every image it
// loads, by the process-wide settings (ProcessSettings.h), and what a processing run makes of
// its frames one by one.
//
//   1. background subtraction (SubtractBackground, a background of the frame's size and format)
//   2. while a MAX or MIN run goes: start and end marks, colour coding, the running trajectory
//   3. while an averaging run goes: the frame is added to the averaged background
//   4. the display channel (OutputChannel)
//   5. the operation with the reference image (ReferenceOperation)
//
// The images live where their owner keeps them (the document); the treatment reads and replaces
// them through CProcessRunImages. What a run carries from frame to frame besides its images is in
// CProcessRunState.

#include "image/ProcessSettings.h"

#include <cstdint>
#include <memory>
#include <string_view>

class CDib;

// Where the run's images are kept. Null pointers stand for images the owner has no place for.
struct CProcessRunImages {
    std::unique_ptr<CDib>* trajectory = nullptr;  // running MAX or MIN
    std::unique_ptr<CDib>* startMark = nullptr;   // marked copy of the first frame
    std::unique_ptr<CDib>* endMark = nullptr;     // marked copy of the last frame
    std::unique_ptr<CDib>* background = nullptr;  // subtracted; an accumulator while averaged
    int backgroundMean = 0;                       // the background's mean level
    const CDib* reference = nullptr;              // output reference image (MAX / MIN with it)
};

// What a run carries from one frame to the next besides its images. Reset at every start.
struct CProcessRunState {
    // Colour coding's channel: 0 blue, 1 green, 2 red; it steps down before every merge.
    int colourChannel = 0;
    // The mark thresholds of the run (8-bit and 16-bit samples), kept for frames that have
    // none of their own.
    int threshold8 = 0;
    int threshold16 = 0;
    // A background that did not fit a frame was reported during this run.
    bool backgroundMismatchTold = false;
    // Frames treated since the last reset.
    std::int64_t frameCount = 0;

    void Reset() { *this = CProcessRunState(); }
};

// What one call did.
struct FrameTreatment {
    bool subtracted = false;         // the background was subtracted
    bool backgroundSkipped = false;  // it was not, because its size or format differs
    bool backgroundStarted = false;  // the frame began a new averaged background (announce it)
    bool frameReplaced = false;      // the frame is a new image (a 24-bit copy of the old one)
};

// Said once per run when the background does not fit the frames.
inline constexpr std::string_view kBackgroundMismatchMessage =
    "背景画像と画像のサイズまたは形式が異なるため、背景減算を行いません。\n";

// The whole treatment of one frame that is shown as it is (no display copy between the
// background subtraction and the run): the three steps below in turn. `frame` may be replaced
// by a new image. `running` is true while a processing run steps (the document's run flag is
// 2); steps 2 and 3 need it. A frame with a display copy goes through the image view's frame
// steps (imageview/FrameSteps.h), which put the copy between step 1 and the rest.
FrameTreatment TreatFrame(std::unique_ptr<CDib>& frame, const CProcessSettings& settings,
                          bool running, CProcessRunImages& images, CProcessRunState& run);

// Step 1: the background subtracted when it fits the frame; a background that does not is said
// once per run.
void SubtractFrameBackground(CDib& frame, const CProcessSettings& settings,
                             CProcessRunImages& images, CProcessRunState& run,
                             FrameTreatment& result);
// Steps 2 and 3, while a run steps: the MAX / MIN trajectory with its marks and colour coding,
// or the averaged background. `frame` may be replaced by a 24-bit copy.
void ProcessFrame(std::unique_ptr<CDib>& frame, const CProcessSettings& settings, bool running,
                  CProcessRunImages& images, CProcessRunState& run, FrameTreatment& result);
// Steps 4 and 5: the display channel (a grey frame is replaced by a 24-bit copy first) and the
// operation with the reference image.
void ApplyFrameOutput(std::unique_ptr<CDib>& frame, const CProcessSettings& settings,
                      const CDib* reference, FrameTreatment& result);

// The part of an interlaced frame that a row or a batch position stands for, made into a whole
// frame; only 8-bit frames are treated. `field` 1 keeps the first field (rows 0, 2, ... from the
// top) and rebuilds the rows between from their neighbours, 2 keeps the second field, 3 evens
// the fields out: the darker field is raised by the difference of the field means when that is
// below `toneAdjust`, else rebuilt from the other. 0 (and values beyond 0 .. 3, limited to them)
// keep the whole frame.
void ApplyFieldChoice(CDib& frame, int field, int toneAdjust);

// ---- the steps, for callers that apply one of them alone ----

// A MAX or MIN run's trajectory (step 2) in its phases, for a caller that changes the frame
// between them (the image-sequence step cuts a box out of it after its marks are taken):
// BeginTrace says which marks are due and takes their thresholds on the frame, and resets
// colour coding's channel when the trajectory starts; MakeTraceMarks makes the due mark from the
// frame (one per frame, a due start mark before the end mark); MergeTrace merges the frame into
// the trajectory, which keeps the result; OverlayTraceMarks lays the marks over the frame.
struct TraceMarksDue {
    bool start = false;
    bool end = false;
};
TraceMarksDue BeginTrace(const CDib& frame, const CProcessSettings& settings,
                         CProcessRunImages& images, CProcessRunState& run);
void MakeTraceMarks(const CDib& frame, const TraceMarksDue& due, const CProcessSettings& settings,
                    CProcessRunImages& images, const CProcessRunState& run);
void MergeTrace(std::unique_ptr<CDib>& frame, const CProcessSettings& settings,
                CProcessRunImages& images, CProcessRunState& run);
void OverlayTraceMarks(CDib& frame, const CProcessSettings& settings, CProcessRunImages& images);

// Whether a background can be subtracted from a frame: the same width, height, bit count,
// pixel kind and table kind, and a grey (8-bit) or colour (24- or 32-bit) frame.
bool BackgroundFits(const CDib& frame, const CDib& background);
// Every sample becomes clamp(sample + offset - background sample, 0, 255); in 16-bit sample
// mode, when both have 16-bit samples, those become clamp(.., 0, 65535) and the 8-bit samples
// are rendered from them. 0 (nothing changed) when the background does not fit.
int SubtractBackgroundImage(CDib& frame, const CDib& background, std::int64_t offset);
// The offset of the subtraction: the base level, corrected by the difference of the mean
// levels when mean correction is on.
std::int64_t SubtractionOffset(const CDib& frame, const CProcessSettings& settings,
                               int backgroundMean);

struct MarkThresholds {
    int threshold8 = 0;
    int threshold16 = 0;
};
// The thresholds of a mark on a grey frame (colour frames: over their colour bytes) for a MAX
// (`maxMode`) or MIN run: between `base` and the frame's extreme sample at `percent`.
MarkThresholds ComputeMarkThresholds(const CDib& frame, bool maxMode, int base, double percent);

// A 24-bit copy of an 8-bit frame as it is shown, every sample through the frame's colour
// table, with the frame's 16-bit samples; null when the frame cannot be copied so.
std::unique_ptr<CDib> MakeColourCopy(const CDib& frame);
// Keeps the display channel's colours of a frame (turned into 24 bits first); 1 when applied.
int ApplyOutputChannel(std::unique_ptr<CDib>& frame, int channel, bool* replaced = nullptr);
