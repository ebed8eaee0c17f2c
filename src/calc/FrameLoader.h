#pragma once
// Where the image of one row of a frame run comes from, and who measures it. The run decides
// what each row stands for (a still file, or a frame of a movie or TIFF stack that it opens as
// the document's source and makes current: PositionRowFrame); the image view's sequence step
// loads that image through the same frame steps as the view's own load, and its per-frame
// hooks measure it (CFrameHook, installed by the view: MeasureRowFrame). Without an image view
// no frame is measured.

#include "calc/CurveRecord.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class CElement;
class CZorvelDoc;

// What the per-frame hook measures on one frame of a run.
struct CFrameHookRequest {
    // 2: brightness along a flagellum (each Dot's mean brightness at its x; with
    // average_along_flagellum the Dots' mean and the first Line's), 3: figure profiles.
    int hook = 3;
    std::vector<CElement*> figures;  // not owned; they outlive the call
    std::vector<double> x;           // the x of the k-th Dot (hook 2)
    int frame = 0;                   // the frame number of the records
    // Hook 3: 0 mean brightness, 1 profile, other total brightness of each figure; each
    // figure against its copy shifted by g_ratioOffset; profile x in real length; sampled as a
    // band of lineWidth along a line, else over the figure's area.
    int item = 0;
    bool ratiometry = false;
    bool realSizeX = false;
    bool lineSampling = false;
    int lineWidth = 1;
    double scale = 0.0;  // the run's length per pixel (real-size x)
};

class CFrameHook {
public:
    virtual ~CFrameHook() = default;
    // A run begins: what the hooks say once per run may be said again.
    virtual void BeginRun() {}
    // Loads the frame of a row placed by PositionRowFrame (the current frame of the
    // document's open source, else the still `path`) with its field, measures it as asked and
    // appends the records to `records` (frame number and (x, y) points). Nothing when no view
    // took the frame; false when it could not be loaded (after the view's message).
    virtual std::optional<bool> MeasureFrame(CZorvelDoc& doc, const std::string& path, int field,
                                             const CFrameHookRequest& request,
                                             CourseList& records) = 0;
};

// Null when no image view is there; the hook is not owned.
CFrameHook* FrameHook();
void SetFrameHook(CFrameHook* hook);

// Places the document's source for a row's image `path` and frame `number`: a multi-page TIFF
// or a movie is opened as the source (unless it is already) and the frame made current; any
// other file is read as it is, so a source left open by an earlier row is closed first (the
// sequence step reads the open source whenever one is open). True when the frame comes from
// the source, false for a still; nothing when the frame cannot be made current.
std::optional<bool> PositionRowFrame(CZorvelDoc& doc, const std::string& path, int number);

// The frame placed by PositionRowFrame, measured by the image view's sequence step as asked;
// the records are appended to `records`. False when it could not be loaded (after the view's
// message) or when no image view is there to load it (said here).
bool MeasureRowFrame(CZorvelDoc& doc, const std::string& path, int field,
                     const CFrameHookRequest& request, CourseList& records);

// The upper-cased extension of a path with its dot ("" without one).
std::string UpperFileExtension(const std::string& path);
// A multi-page TIFF or a movie, opened as the document's image source by frame runs.
bool IsFrameSourceFile(const std::string& path);
