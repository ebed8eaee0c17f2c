#pragma once
// Where the image of one row of a frame run comes from. The run decides what each row stands
// for (a still file, or a frame of a movie or TIFF stack that it opens as the document's source
// and makes current); the loader reads that image and makes it the image the row's figures are
// measured on. CDirectFrameLoader reads still files by their extension and the current frame of
// the document's open source; the image view's sequence step can take its place
// (SetFrameLoader).
//
// Where the program has an image view, the brightness and profile runs hand each frame to its
// sequence step instead, whose per-frame hooks load and measure it (CFrameHook, installed by
// the view); without one they load and measure the frame themselves.

#include "calc/CurveRecord.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class CDib;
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
    // Loads the frame of a row (the still `path`, or with `fromSource` the current frame of
    // the document's open source) with its field, measures it as asked and appends the
    // records to `records` (frame number and (x, y) points). Nothing when no view took the
    // frame (the run measures it itself); false when it could not be loaded (after the view's
    // message).
    virtual std::optional<bool> MeasureFrame(CZorvelDoc& doc, const std::string& path,
                                             bool fromSource, int field,
                                             const CFrameHookRequest& request,
                                             CourseList& records) = 0;
};

// Null when no image view is there; the hook is not owned.
CFrameHook* FrameHook();
void SetFrameHook(CFrameHook* hook);

class CFrameLoader {
public:
    virtual ~CFrameLoader() = default;
    // The still file `path`, or with `fromSource` the current frame of the document's open
    // source, as it is measured (MeasuredFrame); `field` is the part of a video frame the row
    // stands for (0 the whole frame, 1 and 2 a field, 3 the adjusted frame). Null after its own
    // message.
    virtual std::unique_ptr<CDib> LoadFrame(CZorvelDoc& doc, const std::string& path,
                                            bool fromSource, int field) = 0;
};

class CDirectFrameLoader : public CFrameLoader {
public:
    std::unique_ptr<CDib> LoadFrame(CZorvelDoc& doc, const std::string& path, bool fromSource,
                                    int field) override;
};

// A loaded frame made into the image every frame run measures, as the image view shows it: a
// colour frame becomes grey by the mono type (theRGBquad.m_monoMode), the field is applied as
// the view applies it (ApplyFieldChoice), and then, with "「輝度」計算に Original を使う" on,
// the original samples are measured (a 12- or 16-bit frame's full samples), else the 8-bit
// display samples converted through the display's tone table. Null when no image can be made.
std::unique_ptr<CDib> MeasuredFrame(std::unique_ptr<CDib> frame, int field);

// The loader frame runs use unless one is set (a CDirectFrameLoader).
CFrameLoader& DefaultFrameLoader();
// Null restores the default; the loader is not owned.
void SetFrameLoader(CFrameLoader* loader);
CFrameLoader& FrameLoader();

// The upper-cased extension of a path with its dot ("" without one).
std::string UpperFileExtension(const std::string& path);
// A multi-page TIFF or a movie, opened as the document's image source by frame runs.
bool IsFrameSourceFile(const std::string& path);
