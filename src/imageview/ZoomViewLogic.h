#pragma once
// CZoomViewLogic: everything of the zoom view (CZoomView, imageview/ui) that needs no window.
// It holds the images the view shows (source image, 8-bit display copy, the view's own image,
// the working image of the loader and the fifteen zoom entries), the zoom index and zoom point,
// the drawing state the mouse handling shares, and the step re-post flag. It loads images by
// file type, builds the displayed image, decides scroll sizes and zoom changes, and draws the
// figures on any drawing surface. What it needs of the window goes through CZoomViewHost; the
// image view, the auxiliary image pane and the graph view derive their logic from it.
//
// Zoom entries 4 to 14 point at the displayed image; entries 0 to 3 are reduced copies for the
// factors below 1, each made the first time it is shown and at most once per displayed image
// (none at all with the fast-display flag, which shows those factors unscaled).

#include "figure/DrawSurface.h"
#include "image/Dib.h"
#include "image/Imgcb.h"
#include "imageview/FrameSamples.h"
#include "imageview/FrameSteps.h"
#include "imageview/ZoomMath.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

class CElement;
class CZorvelDoc;
using FigureList = std::vector<CElement*>;

inline constexpr int ID_TOOL_CAPTURE = 32830;
inline constexpr int ID_TOOL_EYEDROP = 32837;
inline constexpr COLORREF kDefaultPaintColor = 0x008080;
// Cursor resources chosen when the cursor snaps to a handle.
inline constexpr int IDC_CURSOR_MOVE = 167;
inline constexpr int IDC_CURSOR_ROTATE = 163;
inline constexpr int IDC_CURSOR_EXPAND = 164;

inline constexpr const char* kOutOfMemoryMessage = "Out of memory!\n";
// Said on the status line when an image could not be displayed and the canvas came back.
inline constexpr const char* kDisplayFallbackMessage =
    "The image could not be displayed; the canvas is shown instead.";

// What the logic asks of its window. Client and logical points are in view pixels; logical =
// scroll position + client point.
class CZoomViewHost {
public:
    virtual ~CZoomViewHost() = default;
    virtual ZoomSize ClientSize() const { return {0, 0}; }
    virtual ViewPoint ScrollPosition() const { return {0, 0}; }
    // New total size and steps; the window keeps its scroll position within the new limits.
    // The scroll bars the size needs are there on return: ClientSize() gives the area they leave.
    virtual void SetScrollSizes(ZoomSize total, ScrollSteps steps) {}
    virtual void ScrollTo(ViewPoint position) {}
    virtual void Invalidate(bool erase) {}
    virtual void InvalidateLogical(const ViewRect& area, bool erase) {}
    // Queues one step call after the current drawing has finished.
    virtual void PostStep() {}
    // The main window makes this view its active view.
    virtual void Activate() {}
    // The Zoom & Speed bar shows the zoom index.
    virtual void ShowZoomPosition(int index) {}
    virtual void TakeFocus() {}
    // Puts the pointer on a client point (a handle): true when it is there now, false where the
    // platform does not let a program move it.
    virtual bool PutCursorOn(ViewPoint client) { return false; }
    // The colour the window shows at a client point (image, figures and handles as drawn);
    // false when it shows nothing there.
    virtual bool ShownPixel(ViewPoint client, COLORREF& color) { return false; }
    virtual void SetCursorShape(int resource) {}
    virtual void CaptureMouse() {}
    // Lets go of a capture taken with CaptureMouse (nothing when the view holds none).
    virtual void ReleaseMouse() {}
    virtual bool HasMouseCapture() const { return false; }
    // Puts an image on the clipboard; false when the clipboard cannot be had.
    virtual bool CopyToClipboard(const CDib& image) { return false; }
    // Shows the graph window when it is hidden, without activating it.
    virtual void ShowGraphWindow() {}
};

class CZoomViewLogic {
public:
    explicit CZoomViewLogic(CZorvelDoc& doc);
    virtual ~CZoomViewLogic();
    CZoomViewLogic(const CZoomViewLogic&) = delete;
    CZoomViewLogic& operator=(const CZoomViewLogic&) = delete;

    // The window; null detaches it (a silent host stands in).
    void SetHost(CZoomViewHost* host);
    CZoomViewHost& Host() const { return *m_host; }
    CZorvelDoc& Doc() const { return m_doc; }

    // ----- images
    // Entry 4: the image every other part reads. Null before the first initial update.
    CDib* GetDisplayedImage() const { return m_zoomImages[kZoomUnity]; }
    // The entry of a zoom index, making a reduced copy when it is first needed (the image
    // itself when that fails). Null without an image.
    CDib* GetZoomImage(int index);
    CDib* GetSourceImage() const { return m_sourceImage.get(); }
    CDib* GetDisplayCopy() const { return m_displayCopy.get(); }
    CDib* GetOwnImage() const { return m_ownImage.get(); }
    CDib* GetWorkingImage() const { return m_workingImage.get(); }
    int ImageWidth() const { return m_nImageWidth; }
    int ImageHeight() const { return m_nImageHeight; }

    // Makes an image the displayed one. 0 when a reduced copy cannot be made: the message is
    // shown and the view falls back to its own image, so no entry is left on an image the
    // caller may free. `changed` is set when the size changed while a stop was requested.
    int SetDisplayImage(CDib* image, int* changed = nullptr);
    // Takes ownership of a loaded image as the source image; returns what to display (the image
    // or a new 8-bit display copy through the tone curve).
    CDib* MakeDisplayImage(std::unique_ptr<CDib> image);
    // Takes the images of a frame that went through the frame steps as the source image and
    // (when one was made) the display copy; returns the frame to display.
    CDib* AdoptFrameImages(CFrameImages images);
    // Paints the shown paint figures into a display copy: -1 nothing applies, 0 done or none
    // shown, 1 an image could not be made.
    int ApplyPaintFigures();
    const FigureList& PaintFigures() const { return m_paintFigures; }
    // Paints every figure of a list into an image-scale surface whose origin is image point
    // (x, y).
    static void FillFigureList(const FigureList& list, CDrawSurface& dc, double x, double y,
                               int grey);
    virtual const FigureList* GetVisibleFigureLists() const { return m_pVisibleFigures; }
    void SetVisibleFigureLists(const FigureList* list) { m_pVisibleFigures = list; }

    // ----- loading (ImageLoader.cpp)
    // The entry current in the document (an open movie, AVI or stack frame) or, without one,
    // the file `path` chosen by extension, normalised; null after the failure's message.
    std::unique_ptr<CDib> LoadListImage(const std::string* path, int noSizeConversion);
    // The file `path` chosen by extension, normalised, whatever the document has open; null
    // after the failure's message.
    std::unique_ptr<CDib> ReadImageFile(const std::string& path, int noSizeConversion);
    // Loads, corrects, processes and shows an image; 1 when shown, 0 when nothing changed.
    virtual int LoadImage(const std::string* path, int resetView);
    // A 720-pixel-wide frame resampled to 640 (the width-resampling choice 1); null when refused.
    std::unique_ptr<CDib> Convert720To640(std::unique_ptr<CDib> image);

    // ----- zoom
    int ZoomIndex() const { return m_zoomIndex.Get(); }
    // A print draws the whole image at the shown zoom, but never below x1, so that the paper
    // gets every pixel of the image; its size in logical units at that zoom.
    int PrintZoomIndex() const { return std::max(ZoomIndex(), kZoomUnity); }
    ZoomSize PrintSize() const;
    double Zoom() const { return ZoomFactor(m_zoomIndex.Get()); }
    void UpdateScrollArea();
    // Changes the zoom keeping an image point in place: the armed zoom point with
    // `scrollToPoint`, else the view centre.
    virtual void SetZoomIndex(int index, bool scrollToPoint);
    void OnZoomIn();
    void OnZoomOut();
    void OnZoomPreset(int commandId);
    // A wheel turn at a client point; true when it was taken as a zoom.
    bool OnMouseWheel(const WheelFlags& flags, int delta, ViewPoint client);
    // Arms the zoom point at a right click; returns the menu to show (157 or 158).
    int OnRButtonUp(ViewPoint client);
    void ArmZoomPoint(ViewPoint client);
    bool ZoomPointArmed() const { return m_bZoomPoint != 0; }
    ViewPoint ZoomPoint() const { return m_ptZoom; }
    // Forgets picked and edited figures; with a new image also chooses the fitting zoom.
    virtual void ResetView(bool newImage);

    // ----- per-frame hooks of the sequence step (the image view fills them)
    virtual void ProcessFrameSpectrum(CDib* image, FrameSampleList* results) {}
    virtual void ProcessFrameBrightness(CDib* image, FrameSampleList* results) {}
    virtual void ProcessFrameProfiles(CDib* image, FrameSampleList* results) {}

    // ----- drawing
    // The figures over the image (after the image of the area was drawn), in logical units.
    void DrawFigures(CDrawSurface& dc, const ViewRect& area) { DrawFigures(dc, area, Zoom()); }
    // The same at a zoom factor of the caller's (a print).
    void DrawFigures(CDrawSurface& dc, const ViewRect& area, double z);
    // At z > 1 with a filled figure in the area: the source part with the filled figures
    // painted into it, ready to be enlarged; null when the plain image will do.
    std::unique_ptr<CDib> PaintFilledPatch(const SourceSpan& span, const ViewRect& area)
    {
        return PaintFilledPatch(span, area, Zoom());
    }
    std::unique_ptr<CDib> PaintFilledPatch(const SourceSpan& span, const ViewRect& area, double z);
    // Takes the active handle of the figure under edit as the handle point (logical units: `dc`
    // maps logical points to themselves), puts the pointer on it and captures the mouse. True
    // when the pointer is on the handle now; false where the platform keeps it where it was, or
    // the edit mode has no handle.
    bool SnapCursorToHandle(CDrawSurface& dc, bool redraw);

    // ----- state shared with the mouse, key and tool handling
    int m_bFastDisplay = 0;
    int m_bNewFigure = 0;
    CElement* m_pEditFigure = nullptr;
    CElement* m_pPickedFigure = nullptr;
    int m_nDragWord = 0;
    int m_nTool = 32908;
    int m_nPrevTool = 32908;
    int m_nEditMode = 0;
    int m_nDragState = 0;
    ViewPoint m_ptHandle;
    int m_bCursorSnapped = 0;
    int m_nMoveState = 0;
    int m_nPaintValue = 255;
    COLORREF m_crPaint = kDefaultPaintColor;
    ZoomSize m_emptySize{360, 240};
    // Set: the next drawing of the image view queues one step.
    int m_bStepRepost = 0;
    // Trimming and placement of sequence runs: the canvas chosen at a run's first frame, the
    // destination and source corners of the area copied onto it, the output size, the offset
    // that aligns a frame on a placement-list point, and the output choices.
    std::unique_ptr<CDib> m_pPlacementCanvas;
    int m_bPlacementGrey = 0;
    struct PlacementRect {
        int dstX = 0;
        int dstY = 0;
        int srcX = 0;
        int srcY = 0;
    } m_placement;
    ZoomSize m_canvasSize;
    ViewPoint m_placementOffset;
    int m_b720x480 = 0;
    // The raw format defined by the last raw load, until the user keeps or drops it.
    std::unique_ptr<CImgcb> m_pRawFormat;
    int m_bLoadFlag = 0;

protected:
    // A reduced copy of the image at a factor below 1 (nearest pixel); null when it cannot be
    // made. Virtual so that tests can make it fail.
    virtual std::unique_ptr<CDib> MakeReducedCopy(const CDib& image, double factor);
    // The view's own image (the canvas of the image view).
    void SetOwnImage(std::unique_ptr<CDib> image) { m_ownImage = std::move(image); }
    // The loader's normalisation of a loaded image (indexed colour, colour to grey, size).
    std::unique_ptr<CDib> NormaliseImage(std::unique_ptr<CDib> image, int noSizeConversion);

    CZorvelDoc& m_doc;
    CZoomViewHost* m_host;
    std::unique_ptr<CDib> m_workingImage;
    std::unique_ptr<CDib> m_sourceImage;
    std::unique_ptr<CDib> m_displayCopy;
    std::unique_ptr<CDib> m_ownImage;
    std::array<CDib*, kZoomCount> m_zoomImages{};
    std::array<std::unique_ptr<CDib>, kZoomUnity> m_reduced;
    CClampedIndex m_zoomIndex{0, kZoomMax, 0, kZoomCount};
    ViewPoint m_ptZoom;
    int m_bZoomPoint = 0;
    int m_nImageWidth = 800;
    int m_nImageHeight = 640;
    const FigureList* m_pVisibleFigures = nullptr;
    FigureList m_paintFigures;

private:
    // The point markers of a visible list as last worked out, kept while nothing they rest on
    // changes: the list's figures, every figure's marker data (FigureEditCount), the zoom,
    // ViewOrigin and the figure under edit (drawn apart).
    struct MarkerCache {
        const FigureList* list = nullptr;
        FigureList figures;
        std::uint64_t edits = 0;
        double zoom = 0;
        Vec2 origin;
        const CElement* editFigure = nullptr;
        // The markers side by side, each with the box its pixels lie in.
        std::vector<FigureMarker> markers;
        std::vector<ViewRect> reaches;
        // Each stretch of consecutive figures of the list that draw only a marker, with the box
        // all their pixels lie in: a paint whose area holds it whole takes it in one call.
        struct Stretch {
            std::size_t begin = 0, end = 0;  // indices in the list
            std::size_t first = 0;           // index of its first marker
            ViewRect reach;
        };
        std::vector<Stretch> stretches;
    };
    // The markers of `list` at zoom z; worked out again when the cache does not hold them.
    const MarkerCache& ListedMarkers(const FigureList& list, double z);

    MarkerCache m_markerCache;
    void ClearReduced();
    // Points the entries away from an image about to be freed.
    void DetachDisplayed(const CDib* going);
    // Reduced copy for an index below 4; null when it cannot be made.
    CDib* EnsureReduced(int index);
    // The entry of an index; the image itself (with the message when `report`) when its copy
    // cannot be made.
    CDib* ZoomImageOrFallback(int index, bool report);
    std::unique_ptr<CDib> ReadFileByType(const std::string& path);
    std::unique_ptr<CDib> ReadStill(const std::string& path);
    std::unique_ptr<CDib> ReadRaw(std::FILE* file, const std::string& upperExt,
                                  std::uint64_t length);
    std::unique_ptr<CDib> ConvertSize(std::unique_ptr<CDib> image);
};

// The sampling mean over the reference layer's Sampling figures on an image, `figure` (one being
// edited, or null) counted by its own value and shown in the text; stored in the document with
// its text and both sampling flags. False when no figure counted.
bool UpdateSamplingAverage(CZorvelDoc& doc, const CDib& image, CElement* figure);
// The tone curve rebuilt around the document's sampled mean with its tone parameters.
void SetSampledToneCurve(CZorvelDoc& doc);

// Copies a rectangle of an image (8, 24 or 32 bits) into a new image of the same format.
std::unique_ptr<CDib> CropImage(const CDib& image, int x, int y, int width, int height);
// A new image of the same size as `image` and its pixels drawn through its colour table: an
// 8-bit grey-ramp image, or a 24-bit image when the table has colours.
std::unique_ptr<CDib> ExpandIndexed(CDib& image);
