/*
 * Runs the image view's logic on top of the zoom view. It owns a blank canvas that is shown while
 * no file is loaded, and it answers the document's hints by loading, converting, copying or
 * tracing images. Each processing step goes first to an optional run object made by a process-wide
 * factory. The constructor registers the view as an observer and installs the sequence frame hook,
 * and the destructor undoes both. HINT_START_PROCESSING sets m_bStepRepost and posts a step, and
 * the next AfterDraw clears the flag and posts one more.
 */
#include "imageview/CiliaViewLogic.h"

#include "document/ZorvelDoc.h"
#include "figure/BoxSelect.h"
#include "figure/Dot.h"
#include "figure/Element.h"
#include "figure/ImageSurface.h"
#include "image/ProcessSettings.h"
#include "imageview/CanvasBrushes.h"
#include "imageview/SequenceStep.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"

#include <cmath>

namespace {
// A function-local static, so the factory exists before any view is constructed, whatever the
// order of static initialisation.
ViewRunFactory& RunFactory()
{
    static ViewRunFactory factory;
    return factory;
}
}  // namespace

// Only views constructed afterwards use the new factory; an empty factory gives them no run
// object.
void SetViewRunFactory(ViewRunFactory factory)
{
    RunFactory() = std::move(factory);
}

CCiliaViewLogic::CCiliaViewLogic(CZorvelDoc& doc) : CZoomViewLogic(doc)
{
    // An 800 x 600 24-bit canvas filled with the current brush; it is handed to SetOwnImage even
    // when creating it failed.
    auto canvas = std::make_unique<CDib>(800, 600, 24);
    if (!canvas->IsEmpty() && canvas->CreateSection())
        FillCanvas(*canvas, CanvasBrushIndex);
    SetOwnImage(std::move(canvas));
    doc.AddObserver(this);
    if (RunFactory())
        m_runs = RunFactory()(*this);
    InstallSequenceFrameHook();
}

// Undoes the constructor: the hook is removed, the run object freed, and the observer removed
// last.
CCiliaViewLogic::~CCiliaViewLogic()
{
    RemoveSequenceFrameHook();
    m_runs.reset();
    m_doc.RemoveObserver(this);
}

// The run object gets the first chance; the view's own OnTraceStep runs only when there is no run
// object or its TraceStep returns false.
void CCiliaViewLogic::DispatchStep()
{
    if (m_runs && m_runs->TraceStep())
        return;
    OnTraceStep();
}

void CCiliaViewLogic::ShowOwnImage()
{
    // The view is reset only when SetDisplayImage reports success.
    if (SetDisplayImage(m_ownImage.get()))
        ResetView(true);
}

void CCiliaViewLogic::OnInitialUpdate()
{
    if (m_runs)
        m_runs->OnNewDocument();
    SetVisibleFigureLists(&m_doc.m_visibleFigures);
    Edit().Bars().InitSliders(0, kZoomCount - 1);
    if (!m_bPaintColorGiven) {
        // Only the first time: later documents keep the paint colour the user chose.
        m_bPaintColorGiven = true;
        Edit().Bars().PickPaintColor(m_crPaint);
    }
    Edit().Bars().InitKindList();
    Host().ShowZoomPosition(ZoomIndex());
    // With an image already loaded, it stops after showing the zoom position. Otherwise the canvas
    // is shown, image and reference figures are cleared unless they are kept, moving-trace figures
    // are cleared, chain slot 5 is emptied and the unit scale is set to 1000.
    if (m_doc.m_bImageLoaded)
        return;
    ShowOwnImage();
    Host().ShowZoomPosition(ZoomIndex());
    m_doc.m_bImageLoaded = 0;
    if (!m_doc.m_bKeepFigures) {
        m_doc.ClearImageFigures();
        m_doc.ResetReferenceFigures();
    }
    if (ToolEntry* moving = m_doc.FindToolEntry(ID_FIG_CTRACE, LAYER_REF))
        m_doc.ClearKindFigures(moving, 0);
    m_doc.m_kindChainSlots[5] = nullptr;
    m_bStepRepost = 0;
    UnitScale = 1000.0;
    UnitScaleInverse = 0.001;
}

int CCiliaViewLogic::LoadImage(const std::string* path, int resetView)
{
    // The loaded flag follows the base class's result. On success the image figures are cleared
    // unless m_bKeepFigures is set, and the focus moves to the view.
    if (!CZoomViewLogic::LoadImage(path, resetView)) {
        m_doc.m_bImageLoaded = 0;
        return 0;
    }
    m_doc.m_bImageLoaded = 1;
    Host().ShowZoomPosition(ZoomIndex());
    if (!m_doc.m_bKeepFigures) {
        m_doc.ClearImageFigures();
        m_doc.ResetReferenceFigures();
    }
    Host().TakeFocus();
    return 1;
}

void CCiliaViewLogic::ChangeZoom(int index)
{
    SetZoomIndex(index, false);
    Host().ShowZoomPosition(ZoomIndex());
}

void CCiliaViewLogic::AfterDraw()
{
    if (!m_bStepRepost)
        return;
    m_bStepRepost = 0;
    Host().PostStep();
}

void CCiliaViewLogic::OnUnload()
{
    int one = 1;
    m_doc.UpdateAllViews(this, HINT_RELEASE_IMAGE_SOURCES, &one);
}

std::unique_ptr<const CDib> CCiliaViewLogic::CopyForWorker() const
{
    // Returns null when nothing is shown or CopyFrom fails.
    const CDib* shown = GetDisplayedImage();
    if (!shown)
        return nullptr;
    auto copy = std::make_unique<CDib>();
    if (!copy->CopyFrom(shown))
        return nullptr;
    return copy;
}

namespace {

// The colour of a pixel of an 8-, 24- or 32-bit image, blue first.
void PixelBgr(const CDib& image, int row, int column, std::uint8_t* bgr)
{
    const std::uint8_t* p = image.RowPtr(row);
    // 8-bit pixels index the colour table. Any bit count other than 8 and 32 is read as 3 bytes;
    // CopySelection admits only 8, 24 and 32 bits.
    switch (image.GetBitCount()) {
        case 8: {
            const RGBQUAD& c = image.GetColorTable()[p[column]];
            bgr[0] = c.rgbBlue;
            bgr[1] = c.rgbGreen;
            bgr[2] = c.rgbRed;
            return;
        }
        case 32:
            p += 4 * column;
            break;
        default:
            p += 3 * column;
            break;
    }
    bgr[0] = p[0];
    bgr[1] = p[1];
    bgr[2] = p[2];
}

}  // namespace

std::unique_ptr<CDib> CCiliaViewLogic::CopySelection(CElement* selection)
{
    // Copies the selection from the zoom image into a new 24-bit image, enlarged when the zoom is
    // above 1. A null selection means a box over the whole shown image. The visible figures are
    // then drawn on the copy, which goes to the auxiliary pane if that is asked for and then to
    // the clipboard.
    CDib* source = GetZoomImage(ZoomIndex());
    const CDib* shown = GetDisplayedImage();
    if (!source || !shown || !source->IsAddressable())
        return nullptr;
    const int bits = source->GetBitCount();
    if (bits != 8 && bits != 24 && bits != 32)
        return nullptr;
    std::unique_ptr<CBoxSelect> whole;
    if (!selection) {
        whole = std::make_unique<CBoxSelect>(0.0, 0.0, shown->GetHeight(), shown->GetWidth(), 0, 1);
        selection = whole.get();
    }
    const double z = Zoom();
    const ViewRect r = selection->GetImageRect(source, z);
    const int sw = std::max(0, r.right - r.left);
    const int sh = std::max(0, r.bottom - r.top);
    // For example, a zoom of 2.5 and a selection 10 pixels wide gives floor(25 + 0.5) = 25 output
    // columns; at a zoom of 1 or below the size is the selection's own.
    const int width = z > 1.0 ? FloorToInt(z * sw + 0.5) : sw;
    const int height = z > 1.0 ? FloorToInt(z * sh + 0.5) : sh;
    platform::WaitCursor wait;
    auto copy = std::make_unique<CDib>(width, height, 24);
    if (width <= 0 || height <= 0 || copy->IsEmpty() || !copy->CreateSection()) {
        platform::MessageBox(kOutOfMemoryMessage);
        return nullptr;
    }
    // Nearest pixel when enlarged, one to one otherwise.
    for (int y = 0; y < height; ++y) {
        // Output row y takes source row y * sh / height, clamped to sh - 1; with sh 10 and height
        // 25, row 24 maps to 9.
        const int sy = r.top + (z > 1.0 ? std::min(sh - 1, static_cast<int>(y * sh / height)) : y);
        std::uint8_t* out = copy->RowPtr(y);
        for (int x = 0; x < width; ++x) {
            // The product is widened to 64 bits so that x * sw cannot overflow int on large
            // images.
            const int sx =
                r.left +
                (z > 1.0 ? std::min(sw - 1, static_cast<int>(x * std::int64_t(sw) / width)) : x);
            PixelBgr(*source, sy, sx, out + 3 * x);
        }
    }
    // The figures as the view shows them, without the selection boxes.
    const Vec2 savedOrigin = ViewOrigin;
    // The figures are drawn relative to the copy's corner: the selection's top-left at a zoom of 1
    // or more, and the selection's image origin below that.
    ViewOrigin = z >= 1.0 ? Vec2(r.top, r.left) : selection->GetImageOrigin();
    ToolEntry* selectEntry = m_doc.FindToolEntry(ID_FIG_BOXSELECT, LAYER_REF);
    const int selectShown = selectEntry ? selectEntry->shown : 0;
    // The kind's shown value is saved, and the visible lists are rebuilt both when it is hidden
    // and when it is restored.
    if (selectEntry) {
        selectEntry->shown = 0;
        m_doc.RebuildVisibleFigureLists();
    }
    if (const FigureList* figures = GetVisibleFigureLists()) {
        const std::unique_ptr<CDrawSurface> surface = MakeImageSurface(*copy);
        // Handles and the picked figure's highlight appear only with the capture tool.
        const bool editTool = m_nTool == ID_TOOL_CAPTURE;
        for (CElement* figure : *figures)
            figure->Draw(*surface, z, editTool ? m_pPickedFigure : nullptr, 0);
        if (editTool)
            for (CElement* figure : *figures)
                figure->DrawHandle(*surface, z, m_pPickedFigure);
    }
    if (selectEntry) {
        selectEntry->shown = selectShown;
        m_doc.RebuildVisibleFigureLists();
    }
    ViewOrigin = savedOrigin;
    if (m_bCopyToAuxPane) {
        m_doc.UpdateAllViews(this, HINT_DIBVIEW_NEW_IMAGE, copy.get());
        // The auxiliary pane sits in the graph window: the copy is seen where it went.
        Host().ShowGraphWindow();
    }
    // A clipboard that cannot be had is passed over silently.
    Host().CopyToClipboard(*copy);
    // Set back to 1 after every copy, so clearing it affects only the next copy.
    m_bCopyToAuxPane = 1;
    return copy;
}

// ----- hints ---------------------------------------------------------------------------------

void CCiliaViewLogic::OnUpdate(CDocObserver* sender, int hint, const HintPayload& payload)
{
    switch (hint) {
        case HINT_IMAGE_ZOOM:
            // Zoom hints without an int payload are ignored.
            if (int* index = HintAs<int*>(payload))
                ChangeZoom(*index);
            break;
        case HINT_REDRAW_FIGURE:
            // With a figure, only its area is invalidated; without one, the whole view.
            if (CElement* figure = HintAs<CElement*>(payload))
                Host().InvalidateLogical(figure->GetInvalidRect(Zoom(), 0), true);
            else
                Host().Invalidate(true);
            break;
        case HINT_IMAGE_REPLACED:
            TakeNewImage(HintAs<const std::string*>(payload));
            break;
        case HINT_IMAGE_REINIT:
            ShowOwnImage();
            break;
        case HINT_SELECT_MOVE_TOOL:
            OnSelectMove();
            Host().Activate();
            break;
        case HINT_REDRAW_IMAGE:
            Host().Invalidate(false);
            break;
        case HINT_ACTIVATE_IMAGE_VIEW:
            Host().Activate();
            break;
        case HINT_TONE_PREVIEW:
            TonePreview();
            break;
        case HINT_TONE_CONVERT:
            ToneConvert();
            break;
        case HINT_RUN_IMAGE_SEQUENCE:
            if (auto* step = HintAs<SequenceStepParams*>(payload))
                // The verdict is the frame-run flag's; the playback mode is not touched.
                m_doc.m_bFrameRunFlag = step->result =
                    ProcessImageSequence(step, step->fileType, step->policy);
            break;
        case HINT_APPLY_PAINT_FIGURES:
            ApplyPaintFigures();
            break;
        case HINT_STORE_VIEW_CENTRE:
            StoreViewCentre();
            break;
        case HINT_COPY_SELECTION:
            CopySelection(HintAs<CElement*>(payload));
            break;
        case HINT_BOX_TRACE_STEP:
            OnStartBoxTracing();
            break;
        case HINT_IMAGE_READ:
            ImageReadCommand(1);
            break;
        case HINT_IMAGE_WRITE:
            ImageWriteCommand(nullptr);
            break;
        case HINT_IMAGE_ERASE:
            // Erasing refills the canvas with the current brush, redraws it, and tells the other
            // views to release their image sources.
            if (m_ownImage)
                FillCanvas(*m_ownImage, CanvasBrushIndex);
            Host().Invalidate(false);
            OnUnload();
            break;
        case HINT_SAMPLING_AVERAGE:
            SamplingAverage(HintAs<CElement*>(payload));
            Host().Activate();
            break;
        case HINT_TRACKING_PREPARE:
            m_doc.UpdateAllViews(this, HINT_MESSAGE_CLEAR);
            m_pTrackImage = CopyForWorker();
            PrepareChainTracing();
            break;
        case HINT_START_TRACKING:
            m_pTrackImage = CopyForWorker();
            if (m_pTrackImage) {
                // The limits are the last valid pixel indexes, for example 599 rows and 799
                // columns for an 800 x 600 image.
                m_dTrackLimitRow = m_pTrackImage->GetHeight() - 1.0;
                m_dTrackLimitColumn = m_pTrackImage->GetWidth() - 1.0;
            }
            StartChainTracing();
            break;
        case HINT_TRACKING_FINISHED:
            RestartPointsToChain();
            break;
        case HINT_START_PROCESSING:
            Host().Activate();
            m_bStepRepost = 1;
            Host().PostStep();
            break;
        case HINT_DROP_TRACK_IMAGE:
            if (m_pPlacementCanvas) {
                m_pPlacementCanvas.reset();
                m_bPlacementGrey = 0;
            }
            break;
        case HINT_LOAD_BACKGROUND:
            LoadBackground();
            break;
        case HINT_SAVE_BACKGROUND:
            ImageWriteCommand(m_doc.m_pRefImage.get());
            break;
        case HINT_MOVING_TOOL_KIND:
            MovingToolKind();
            break;
        case HINT_REFERENCE_BACKGROUND:
            LoadOutputReference();
            break;
        case HINT_ZOOM_SPEED_CHANGED:
            // Only a monochrome source that Render16To8 re-rendered is redrawn, through the
            // preview or conversion hint that matches the current display.
            if (m_sourceImage && m_sourceImage->m_colorFlag == 0 && m_sourceImage->Render16To8())
                OnUpdate(nullptr, theRGBquad.m_showOriginal ? HINT_TONE_PREVIEW : HINT_TONE_CONVERT,
                         {});
            break;
        default:
            break;
    }
    (void)sender;
}

void CCiliaViewLogic::TakeNewImage(const std::string* path)
{
    // The kind taken is the ellipse trace when movie_ellipse is set and the box trace otherwise.
    // If the new image is in colour, box tracing and the run stop, the chain kind is shown and the
    // view is redrawn; the taken figure is registered again in either case.
    const int kind = m_doc.m_docParams.movie_ellipse ? ID_FIG_ELLIPSETRACE : ID_FIG_BOXTRACE;
    std::unique_ptr<CElement> traced;
    if (m_doc.m_bBoxTracing)
        if (CFigureList* list = m_doc.GetFigureList(kind, LAYER_BMP); list && !list->empty())
            traced = list->Take(list->back());
    // Keep the traced figure out of the clearing of the image layer during the load.
    LoadImage(path, 0);
    if (!m_doc.m_bBoxTracing)
        return;
    const CDib* shown = GetDisplayedImage();
    if (shown && shown->m_colorFlag) {
        m_doc.m_bRunning = 0;
        m_doc.m_bBoxTracing = 0;
        m_doc.m_bStopped = 1;
        m_doc.m_bTracking = 0;
        if (ToolEntry* chain = m_doc.FindToolEntry(ID_FIG_CHAIN, LAYER_REF)) {
            chain->shown = 1;
            m_doc.Host().UpdateKind(*chain);
        }
        m_doc.RebuildVisibleFigureLists();
        m_doc.UpdateAllViews(nullptr, HINT_REDRAW_IMAGE);
    }
    if (traced)
        m_doc.RegisterFigure(std::move(traced), 0, 0);
}

void CCiliaViewLogic::TonePreview()
{
    // Nothing happens on the blank canvas or without a source; a colour source is only redrawn.
    if (!m_sourceImage || GetDisplayedImage() == m_ownImage.get())
        return;
    if (m_sourceImage->m_colorFlag == 0)
        SetDisplayImage(m_sourceImage.get());
    Host().Invalidate(false);
}

void CCiliaViewLogic::ToneConvert()
{
    if (!m_sourceImage || GetDisplayedImage() == m_ownImage.get())
        return;
    // Only an 8-bit monochrome source gets a grey-mapped copy made with the current mapping flag.
    // If that copy cannot be shown it is dropped; colour sources are only redrawn.
    if (m_sourceImage->m_colorFlag == 0 && m_sourceImage->Is8Bit()) {
        platform::WaitCursor wait;
        auto copy =
            std::make_unique<CDib>(m_sourceImage->GetWidth(), m_sourceImage->GetHeight(), 8);
        if (!copy->IsEmpty() && copy->CopyGreyMapped(m_sourceImage.get(), theRGBquad.m_mapPixels)) {
            // The old copy goes only after the new one is shown.
            std::unique_ptr<CDib> old = std::move(m_displayCopy);
            m_displayCopy = std::move(copy);
            if (!SetDisplayImage(m_displayCopy.get()))
                m_displayCopy.reset();
        }
    }
    Host().Invalidate(false);
}

void CCiliaViewLogic::StoreViewCentre()
{
    // The client centre plus the scroll position gives the centre in view coordinates, which is
    // converted to image coordinates at the current zoom. Width and height become 0 without an
    // image.
    const ZoomSize client = Host().ClientSize();
    const ViewPoint centre = ClientCentre({0, 0, client.cx, client.cy});
    const ViewPoint scroll = Host().ScrollPosition();
    m_doc.m_ptViewCentre = ViewToImage({scroll.x + centre.x, scroll.y + centre.y}, Zoom());
    const CDib* shown = GetDisplayedImage();
    m_doc.m_nViewImageWidth = shown ? shown->GetWidth() : 0;
    m_doc.m_nViewImageHeight = shown ? shown->GetHeight() : 0;
}

void CCiliaViewLogic::SamplingAverage(CElement* hintFigure)
{
    const CDib* shown = GetDisplayedImage();
    // Only monochrome images are sampled.
    if (shown && !shown->m_colorFlag)
        UpdateSamplingAverage(m_doc, *shown, hintFigure);
}

void CCiliaViewLogic::RestartPointsToChain()
{
    // Replaces the along-chain figures with a new chain, one point per restart figure in list
    // order, each linked to the one before. The restart figures are cleared afterwards unless
    // tone_tip is set.
    CFigureList* restarts = m_doc.GetFigureList(ID_FIG_CRESTART, LAYER_BMP);
    if (!restarts || restarts->empty())
        return;
    ToolEntry* along = m_doc.FindToolEntry(ID_FIG_COSCON, LAYER_BMP);
    ToolEntry* restartEntry = m_doc.FindToolEntry(ID_FIG_CRESTART, LAYER_BMP);
    if (!along || !restartEntry)
        return;
    m_doc.ClearKindFigures(along, 0);
    m_doc.m_kindChainSlots[0] = nullptr;
    // Positions first: registering may rebuild lists the chain walk would read.
    std::vector<Vec2> points;
    // The size test caps the walk at one point more than the list holds.
    for (const CElement* p = restarts->front(); p && points.size() <= restarts->size();
         p = p->GetNext())
        points.push_back(p->GetPosition());
    CElement* previous = nullptr;
    for (const Vec2& p : points) {
        auto point = std::make_unique<CChainOscon>(p.real(), p.imag(), along->color,
                                                   m_doc.m_nPenWidth, previous);
        previous = m_doc.RegisterFigure(std::move(point), 1, 0);
    }
    if (!m_doc.m_docParams.tone_tip) {
        m_doc.ClearKindFigures(restartEntry, 0);
        m_doc.m_kindChainSlots[2] = nullptr;
    }
    Host().Invalidate(false);
}

void CCiliaViewLogic::LoadBackground()
{
    // Reads the file without width resampling, restoring the setting afterwards. The image is
    // converted to 8-bit grey when the pixel kind is 3 and copied as it is otherwise, then becomes
    // the document's background.
    const int resampling = theRGBquad.m_widthResampling;
    theRGBquad.m_widthResampling = 0;
    const bool read = ImageReadCommand(0);
    theRGBquad.m_widthResampling = resampling;
    if (!read || !m_sourceImage)
        return;
    auto background =
        std::make_unique<CDib>(m_sourceImage->GetWidth(), m_sourceImage->GetHeight(), 8);
    const int ok = m_sourceImage->m_pixelKind == 3
                       ? background->ConvertToGrey(m_sourceImage.get())
                       : background->CopyPixelsFrom(m_sourceImage.get());
    if (!ok)
        return;
    m_doc.m_pRefImage = std::move(background);
    // The switch is on before the panes hear of the background, so they show it checked and
    // keep it checked when they are switched out.
    theProcessSettings.SubtractBackground = 1;
    m_doc.UpdateAllViews(nullptr, HINT_PANES_RUNNING, m_doc.m_pRefImage.get());
    // Unless a pane turned it off meanwhile, subtraction takes the background's mean; either
    // way the current row is loaded again.
    m_doc.SetReferenceSubtraction(theProcessSettings.SubtractBackground);
}

void CCiliaViewLogic::LoadOutputReference()
{
    // The reference is the file as read: neither resampled in width nor merged with the
    // reference it replaces.
    const int resampling = theRGBquad.m_widthResampling;
    const int operation = theProcessSettings.ReferenceOperation;
    theRGBquad.m_widthResampling = 0;
    theProcessSettings.ReferenceOperation = 0;
    const bool read = ImageReadCommand(0);
    theRGBquad.m_widthResampling = resampling;
    theProcessSettings.ReferenceOperation = operation;
    // Both overridden settings are already restored here, so a failed read changes neither; on
    // success the new reference is announced with HINT_PROCESS_PANE_ENABLE_C.
    if (!read || !m_sourceImage)
        return;
    auto reference = std::make_unique<CDib>();
    if (!reference->CopyFrom(m_sourceImage.get()))
        return;  // the previous reference stays
    m_doc.m_pOutputRefImage = std::move(reference);
    m_doc.UpdateAllViews(nullptr, HINT_PROCESS_PANE_ENABLE_C, m_doc.m_pOutputRefImage.get());
}

void CCiliaViewLogic::OnFftShownImage()
{
    // Sends the displayed image to the views with the pattern hint; nothing happens without an
    // image.
    if (CDib* shown = GetDisplayedImage())
        m_doc.UpdateAllViews(this, HINT_DIBVIEW_PATTERN, shown);
}

void CCiliaViewLogic::MovingToolKind()
{
    // The tool is switched to the kind movie_ellipse selects, and the view activated, only while a
    // box or ellipse trace tool is in use.
    if (m_nTool != ID_FIG_BOXTRACE && m_nTool != ID_FIG_ELLIPSETRACE)
        return;
    m_nTool = m_doc.m_docParams.movie_ellipse ? ID_FIG_ELLIPSETRACE : ID_FIG_BOXTRACE;
    Host().Activate();
}
