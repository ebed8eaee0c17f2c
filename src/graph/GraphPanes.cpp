/*
 * Drives the two graph panes: the auxiliary image pane and the graph view. The auxiliary pane
 * shows an image sent by another view, a test pattern or a file, and runs a two-dimensional FFT on
 * it. The graph view draws the document's graph figures over a solid background sized to the
 * graph. Both share a zoom-view base that passes zoom and horizontal scroll between them: each
 * pane posts the hint the other listens for, and a following flag stops the echo. Each pane owns a
 * small olive image shown when it has nothing else, and the display is switched back to it before
 * any shown image is replaced or freed.
 */
#include "graph/GraphPanes.h"

#include "document/ZorvelDoc.h"
#include "figure/Element.h"
#include "figure/ToolTable.h"
#include "graph/FftSpectrum.h"
#include "image/RGBquad.h"
#include "imageview/ImageFileDialogs.h"
#include "imageview/ImageSaver.h"
#include "platform/Ui.h"

#include <algorithm>
#include <cmath>

namespace {

// COLORREF keeps red in the low byte while the rows store blue, green, red, hence the split.
// Returns null when the image cannot be made.
std::unique_ptr<CDib> SolidImage(int width, int height, COLORREF color)
{
    auto image = std::make_unique<CDib>(width, height, 24);
    if (image->IsEmpty() || !image->CreateSection())
        return nullptr;
    const std::uint8_t b = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, r = color & 0xFF;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = image->RowPtr(y);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = b;
            row[3 * x + 1] = g;
            row[3 * x + 2] = r;
        }
    }
    return image;
}

}  // namespace

// ----- shared --------------------------------------------------------------------------------

CGraphPaneLogic::CGraphPaneLogic(CZorvelDoc& doc, int zoomHint, int scrollHint)
    : CZoomViewLogic(doc), m_zoomHint(zoomHint), m_scrollHint(scrollHint)
{
    MakeOwnImage();
    doc.AddObserver(this);
}

CGraphPaneLogic::~CGraphPaneLogic()
{
    m_doc.RemoveObserver(this);
}

void CGraphPaneLogic::MakeOwnImage()
{
    SetOwnImage(SolidImage(80, 60, kGraphPaneOlive));
}

void CGraphPaneLogic::SetZoomIndex(int index, bool scrollToPoint)
{
    // A zoom applied because of the other pane's hint is applied here only and not posted back,
    // which would bounce between the panes.
    if (m_bFollowing) {
        CZoomViewLogic::SetZoomIndex(index, scrollToPoint);
        return;
    }
    // Only the zoom point's x is shared, with y set to 0, so the other pane zooms about the same
    // column.
    if (m_bZoomPoint) {
        m_doc.m_ptGraphZoom = Vec2(m_ptZoom.x, 0.0);
        m_doc.m_bGraphZoomPoint = 1;
    }
    CZoomViewLogic::SetZoomIndex(index, scrollToPoint);
    m_doc.m_nGraphZoom = ZoomIndex();
    m_doc.UpdateAllViews(this, m_zoomHint);
    if (m_relayout)
        m_relayout();
}

void CGraphPaneLogic::FollowZoom()
{
    if (m_doc.m_bGraphZoomPoint) {
        m_doc.m_bGraphZoomPoint = 0;
        // The shared point is taken once: clearing the flag keeps a later hint without a new point
        // from reusing it.
        m_ptZoom = {static_cast<int>(m_doc.m_ptGraphZoom.real()),
                    static_cast<int>(m_doc.m_ptGraphZoom.imag())};
        m_bZoomPoint = 1;
    }
    m_bFollowing = 1;
    CZoomViewLogic::SetZoomIndex(m_doc.m_nGraphZoom, false);
    m_bFollowing = 0;
}

void CGraphPaneLogic::FollowScroll(const HintPoint* point)
{
    if (!point)
        return;
    m_bFollowing = 1;
    // Only x follows the other pane; this pane keeps its own vertical position.
    const ViewPoint target{static_cast<int>(point->x), m_host->ScrollPosition().y};
    m_host->ScrollTo(target);
    // Recording x here means OnScrolled, even if it runs after the flag is cleared, finds no
    // change and posts nothing.
    m_lastScrollX = m_host->ScrollPosition().x;
    m_bFollowing = 0;
}

void CGraphPaneLogic::OnScrolled(ViewPoint position)
{
    const int before = m_lastScrollX;
    m_lastScrollX = position.x;
    // Only horizontal moves made by this pane are posted; vertical scrolling stays local.
    if (m_bFollowing || position.x == before)
        return;
    HintPoint point{static_cast<double>(position.x), static_cast<double>(position.y)};
    m_doc.UpdateAllViews(this, m_scrollHint, &point);
}

// ----- the auxiliary image and FFT pane ------------------------------------------------------

CDibViewLogic::CDibViewLogic(CZorvelDoc& doc, CGraphDialogs& dialogs)
    : CGraphPaneLogic(doc, HINT_GRAPH_ZOOM, HINT_GRAPH_RESIZE), m_dialogs(dialogs)
{
    SetVisibleFigureLists(&m_ownFigures);
}

CDibViewLogic::~CDibViewLogic()
{
    // The entries must not point at images freed before the base goes.
    SetDisplayImage(nullptr);
}

void CDibViewLogic::OnInitialUpdate()
{
    SetVisibleFigureLists(&m_ownFigures);
    if (!GetDisplayedImage()) {
        SetDisplayImage(GetOwnImage());
        // The zoom that fits the own image; the graph view below starts at it too.
        ResetView(true);
    }
    UpdateScrollArea();
    // The document records this zoom so the graph view's OnInitialUpdate starts at the same index.
    m_doc.m_nGraphZoom = ZoomIndex();
}

bool CDibViewLogic::ShowsImage() const
{
    const CDib* shown = GetDisplayedImage();
    // The own placeholder counts as no image, so FFT and save do nothing on an empty pane.
    return shown && shown != GetOwnImage();
}

void CDibViewLogic::ShowSourceImage(std::unique_ptr<CDib> image, bool newImage)
{
    // The entries leave the old source image before it goes.
    SetDisplayImage(GetOwnImage());
    m_sourceImage = std::move(image);
    // If the new image is null or cannot be displayed, the pane falls back to its own image, and
    // m_sourceImage may then hold an image that is not shown.
    if (!m_sourceImage || !SetDisplayImage(m_sourceImage.get()))
        SetDisplayImage(GetOwnImage());
    ResetView(newImage);
    m_host->Invalidate(true);
}

void CDibViewLogic::KeepInputCopy(const CDib* image)
{
    // The old input is dropped first, so a null image or a failed copy leaves no FFT input, and
    // OnFft then reads the source image.
    m_pFftInput.reset();
    if (!image)
        return;
    auto copy = std::make_unique<CDib>();
    if (copy->CopyFrom(image))
        m_pFftInput = std::move(copy);
}

void CDibViewLogic::OnUpdate(CDocObserver* sender, int hint, const HintPayload& payload)
{
    switch (hint) {
        case HINT_DIBVIEW_NEW_IMAGE:
            if (CDib* image = HintAs<CDib*>(payload)) {
                // The sender keeps its image: the pane takes a copy of its own.
                auto copy = std::make_unique<CDib>();
                if (!copy->CopyFrom(image))
                    break;
                // The FFT input is a second copy, so a spectrum later shown as the source image
                // does not replace what the FFT reads.
                KeepInputCopy(copy.get());
                ShowSourceImage(std::move(copy), false);
            }
            break;
        case HINT_DIBVIEW_ZOOM:
            FollowZoom();
            break;
        case HINT_DIBVIEW_REDRAW:
            if (int* width = HintAs<int*>(payload)) {
                m_nImageWidth = *width;
                UpdateScrollArea();
                m_host->Invalidate(true);
            }
            break;
        case HINT_DIBVIEW_RESIZE:
            FollowScroll(HintAs<HintPoint*>(payload));
            break;
        case HINT_DIBVIEW_FFT:
            if (HasTransform())
                ShowSpectrum();
            break;
        case HINT_DIBVIEW_PATTERN:
            if (CDib* image = HintAs<CDib*>(payload)) {
                KeepInputCopy(image);
                // The region starts at the first box-select figure on the reference layer, else at
                // 0, 0. The position's real part becomes top and its imaginary part becomes left.
                int top = 0, left = 0;
                if (CFigureList* list = m_doc.GetFigureList(ID_FIG_BOXSELECT, LAYER_REF);
                    list && !list->empty()) {
                    const Vec2 anchor = list->front()->GetPosition();
                    top = static_cast<int>(anchor.real());
                    left = static_cast<int>(anchor.imag());
                }
                if (m_pFftInput)
                    RunFft(m_pFftInput.get(), top, left);
            }
            break;
        case HINT_DIBVIEW_REPAINT:
            m_host->Activate();
            break;
        // Hints meant for other panes return before the repaint below.
        default:
            return;
    }
    m_host->Invalidate(false);
}

void CDibViewLogic::OnFft()
{
    if (!ShowsImage())
        return;
    // The kept input is preferred over the displayed source, which may by now be a spectrum or an
    // inverse image.
    RunFft(m_pFftInput ? m_pFftInput.get() : GetSourceImage(), 0, 0);
}

void CDibViewLogic::RunFft(const CDib* image, int top, int left)
{
    if (!image || image->GetWidth() <= 0 || image->GetHeight() <= 0)
        return;
    CFftDialogState state;
    state.SetInputSize(image->GetWidth(), image->GetHeight());
    state.m_nSizeIndex = FftPresetIndex(image->GetWidth(), image->GetHeight());
    state.m_nTop = top;
    state.m_nLeft = left;
    state.m_bExcludeAxis = g_bFftExcludeAxis;
    if (!m_dialogs.RunFftDialog(state))
        return;
    const FftSizeEntry& entry =
        kFftSizes[static_cast<std::size_t>(std::clamp(state.m_nSizeIndex, 0, kFftSizeCount - 1))];
    // A transform of another size is dropped and rebuilt. A transform of the right size only has
    // its window changed when it differs, and its factors are refilled only for window codes 0 ..
    // 3.
    if (m_pFft && m_pFft->m_size != entry.size)
        m_pFft.reset();
    platform::WaitCursor wait;
    if (!m_pFft) {
        m_pFft = CFFT2d::Create(entry.log2, g_nFftWindow);
        if (!m_pFft)
            return;
    } else if (m_pFft->m_window != g_nFftWindow) {
        m_pFft->SetWindow(g_nFftWindow);
        if (g_nFftWindow >= 0 && g_nFftWindow <= 3)
            m_pFft->FillFactors();
    }
    // The axis choice is stored globally only after the dialog was accepted and a transform
    // exists.
    g_bFftExcludeAxis = state.m_bExcludeAxis;
    m_pFft->m_bandFrom = state.m_nLowerN;
    m_pFft->m_bandTo = state.m_nUpperN;
    m_pFft->m_regionTop = state.m_nTop;
    m_pFft->m_regionLeft = state.m_nLeft;
    LoadRegion(*m_pFft, *image);
    ComputeSpectrum(*m_pFft);
    ShowSpectrum();
    PlotSpectrum();
    m_doc.UpdateAllViews(this, HINT_GRAPH_ZOOM);
}

void CDibViewLogic::ShowSpectrum()
{
    auto spectrum = RenderSpectrum(*m_pFft, theDisplaySettings.fftDisplayScale);
    if (!spectrum) {
        platform::MessageBox(kOutOfMemoryMessage);
        return;
    }
    ShowSourceImage(std::move(spectrum), false);
}

void CDibViewLogic::PlotSpectrum()
{
    SpectrumGraph graph = BuildSpectrumGraph(*m_pFft, g_bFftExcludeAxis);
    const int n = static_cast<int>(graph.x.size());
    if (n < 2)
        return;
    const int h = m_pFft->m_half;
    // The graph is n wide and 401 high, with x from -h to n-1-h and y from 0 to 100; for n = 256
    // and h = 128, x runs from -128 to 127.
    m_doc.SetGraphScale(n, 401, -h, n - 1 - h, 0.0, 100.0);
    m_doc.AddGraphCurve(graph.x.data(), graph.y.data(), n, kSpectrumCurveColor, 1);
    // Band marks over the curve: the cut-off ends beyond the upper limit, the low band.
    const int upper = m_pFft->m_bandTo;
    // With h = 128 and an upper limit of 100, m = 28: the first 28 points and the 28 points ending
    // one before the last are drawn again in the band colour. std::min caps m at h when the upper
    // limit is negative.
    if (upper < h) {
        const int m = std::min(h - upper, h);
        m_doc.AddGraphCurve(graph.x.data(), graph.y.data(), m, kSpectrumBandColor, 1);
        m_doc.AddGraphCurve(graph.x.data() + (n - m - 1), graph.y.data() + (n - m - 1), m,
                            kSpectrumBandColor, 1);
    }
    int first = 0;
    const int count = GetLowBandMarks(*m_pFft, first);
    // The low band is drawn only when it lies wholly inside the curve.
    if (count > 0 && first + count <= n)
        m_doc.AddGraphCurve(graph.x.data() + first, graph.y.data() + first, count,
                            kSpectrumBandColor, 1);
    // AddGraphCurve posts no hint of its own, so the views are told once, after all the curves are
    // added.
    m_doc.UpdateAllViews(nullptr, HINT_GRAPH_NEW_DATA);
}

void CDibViewLogic::OnIfft()
{
    if (!GetSourceImage() || !HasTransform())
        return;
    platform::WaitCursor wait;
    auto inverse = InverseTransform(*m_pFft);
    if (!inverse) {
        platform::MessageBox(kOutOfMemoryMessage);
        return;
    }
    ShowSourceImage(std::move(inverse), false);
}

void CDibViewLogic::OnTestPattern()
{
    // The dialog edits a copy; the shared settings change only when it is accepted.
    TestPatternSettings settings = g_testPattern;
    if (!m_dialogs.RunTestPatternDialog(settings))
        return;
    g_testPattern = settings;
    std::unique_ptr<CDib> pattern;
    {
        platform::WaitCursor wait;
        pattern = MakeTestPattern(settings);
    }
    if (!pattern) {
        platform::MessageBox(kOutOfMemoryMessage);
        return;
    }
    KeepInputCopy(pattern.get());
    ShowSourceImage(std::move(pattern), true);
    // A new pattern leaves no graph: the document's curves are cleared and the graph view returns
    // to its own image.
    m_doc.ClearGraph();
    m_doc.UpdateAllViews(nullptr, HINT_GRAPH_CLEAR);
}

void CDibViewLogic::OnImageRead()
{
    const std::optional<std::string> path =
        GetImageFileDialogs().ChooseImageToRead(kReadDialogTitle);
    if (!path)
        return;
    // Read straight from the file: the document's open movie or stack belongs to the image
    // view, and releasing it would also drop the image view's row and figures.
    std::unique_ptr<CDib> image;
    {
        platform::WaitCursor wait;
        image = ReadImageFile(*path, 0);
    }
    TakeReadImage(std::move(image));  // a failed read was reported and changes nothing
}

void CDibViewLogic::OnImageWrite()
{
    if (ShowsImage())
        SaveImageDialog(*this, nullptr);
}

void CDibViewLogic::TakeReadImage(std::unique_ptr<CDib> image)
{
    if (!image)
        return;
    ShowSourceImage(std::move(image), true);
    // The old transform's spectrum is marked not ready once a new image is shown.
    if (m_pFft)
        m_pFft->m_spectrumReady = 0;
    KeepInputCopy(GetSourceImage());
}

void CDibViewLogic::OnImageClear()
{
    if (!SetDisplayImage(GetOwnImage()))
        return;
    if (m_pFft)
        m_pFft->m_spectrumReady = 0;
    m_pFftInput.reset();
    ResetView(true);
    m_host->Invalidate(true);
}

// ----- the graph view ------------------------------------------------------------------------

CGraphViewLogic::CGraphViewLogic(CZorvelDoc& doc)
    : CGraphPaneLogic(doc, HINT_DIBVIEW_ZOOM, HINT_DIBVIEW_RESIZE)
{
}

CGraphViewLogic::~CGraphViewLogic()
{
    SetDisplayImage(nullptr);
}

void CGraphViewLogic::OnInitialUpdate()
{
    if (!GetDisplayedImage())
        SetDisplayImage(GetOwnImage());
    SetVisibleFigureLists(&m_doc.m_graphFigures);
    m_zoomIndex.SetClamped(m_doc.m_nGraphZoom);
    UpdateScrollArea();
}

void CGraphViewLogic::FitScale()
{
    SetVisibleFigureLists(&m_doc.m_graphFigures);
    const ZoomSize client = m_host->ClientSize();
    int index = kZoomMax;
    // Steps down from the largest zoom until the empty graph size fits inside the client area in
    // both directions, or until index 0.
    while (index > 0 && (m_emptySize.cx * ZoomFactor(index) >= client.cx ||
                         m_emptySize.cy * ZoomFactor(index) >= client.cy))
        --index;
    m_zoomIndex.SetClamped(index);
    const double f = ZoomFactor(index);
    m_host->SetScrollSizes({static_cast<int>(std::floor(m_emptySize.cx * f + 0.5)),
                            static_cast<int>(std::floor(m_emptySize.cy * f + 0.5))},
                           ScrollStepsFor(f));
    m_host->Invalidate(true);
}

void CGraphViewLogic::NewData()
{
    // The background takes the document's graph size, at least 1 x 1, so a graph not yet scaled
    // still gets an image.
    auto image = SolidImage(std::max(1, m_doc.m_nGraphWidth), std::max(1, m_doc.m_nGraphHeight),
                            kGraphBackground);
    // Display moves to the own image first, so nothing points at the old background when the
    // assignment below frees it.
    SetDisplayImage(GetOwnImage());
    m_sourceImage = std::move(image);
    if (!m_sourceImage || !SetDisplayImage(m_sourceImage.get()))
        SetDisplayImage(GetOwnImage());
    SetVisibleFigureLists(&m_doc.m_graphFigures);
    ResetView(false);
    m_host->Invalidate(true);
}

void CGraphViewLogic::OnUpdate(CDocObserver* sender, int hint, const HintPayload& payload)
{
    switch (hint) {
        case HINT_GRAPH_SCALE:
            FitScale();
            break;
        case HINT_GRAPH_NEW_DATA:
            NewData();
            break;
        case HINT_GRAPH_ZOOM:
            FollowZoom();
            break;
        case HINT_GRAPH_CLEAR:
            if (!SetDisplayImage(GetOwnImage()))
                return;
            m_host->Invalidate(true);
            break;
        case HINT_GRAPH_RESIZE:
            FollowScroll(HintAs<HintPoint*>(payload));
            break;
        default:
            return;
    }
    m_host->Invalidate(false);
}
