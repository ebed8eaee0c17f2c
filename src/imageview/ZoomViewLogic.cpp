/*
 * Implements the window-free half of the zoom view. It keeps the fifteen zoom entries pointed at
 * the displayed image or at reduced copies of it, and swaps displayed images without leaving an
 * entry on freed memory. It changes the zoom about a point and draws figures with a cached
 * point-marker path. An image is handed over through MakeDisplayImage or AdoptFrameImages, which
 * detach the old images, and then SetDisplayImage, which repoints the entries and makes the
 * reduced copy for the current factor. Zoom changes go through SetZoomIndex, which reads the armed
 * zoom point, resizes the scroll area through the host and then scrolls. Requests to the view
 * window go through m_host, which the constructor and SetHost never leave null.
 */
#include "imageview/ZoomViewLogic.h"

#include "document/ZorvelDoc.h"
#include "figure/Element.h"
#include "figure/RasterSurface.h"
#include "figure/ToolTable.h"
#include "image/FrameTreatment.h"
#include "imageview/FrameSteps.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A shared host whose do-nothing defaults take the window's place, so m_host can be called without
// null checks. It is built once, on first use.
CZoomViewHost& SilentHost()
{
    static CZoomViewHost host;
    return host;
}

// Gives bytes per pixel for the 8-, 16-, 24- and 32-bit formats. Any other bit count gives 0,
// which callers treat as a refusal.
int BytesPerPixel(const CDib& image)
{
    const int bits = image.GetBitCount();
    return bits == 8 || bits == 16 || bits == 24 || bits == 32 ? bits / 8 : 0;
}

// A new image of the given size with the format, table and kind of `like`, pixels made.
std::unique_ptr<CDib> BlankLike(const CDib& like, int width, int height)
{
    auto image = std::make_unique<CDib>(width, height, like.GetBitCount());
    if (image->IsEmpty())
        return nullptr;
    // Only the smaller of the two colour counts is copied, so a larger source table is cut rather
    // than overrunning the new one.
    const int colours = std::min(image->GetColorCount(), like.GetColorCount());
    if (colours > 0)
        std::memcpy(image->GetColorTable(), like.GetColorTable(), sizeof(RGBQUAD) * colours);
    image->m_pixelKind = like.m_pixelKind;
    image->m_colorFlag = like.m_colorFlag;
    image->m_colorSource = like.m_colorSource;
    // The pixels are left uncleared because both callers write every pixel before the image is
    // used.
    if (!image->CreateUnclearedSection())
        return nullptr;
    return image;
}

}  // namespace

// Returns null for unsupported formats, images whose rows cannot be addressed, empty sizes and any
// rectangle that leaves the image; nothing is clipped.
std::unique_ptr<CDib> CropImage(const CDib& image, int x, int y, int width, int height)
{
    const int bytes = BytesPerPixel(image);
    if (!bytes || !image.IsAddressable() || width <= 0 || height <= 0 || x < 0 || y < 0 ||
        x + width > image.GetWidth() || y + height > image.GetHeight())
        return nullptr;
    auto crop = BlankLike(image, width, height);
    if (!crop)
        return nullptr;
    // Each row copies width * bytes starting at byte offset x * bytes. For example, a 24-bit crop
    // at x = 10 with width 5 reads bytes 30 to 44 of each source row.
    for (int r = 0; r < height; ++r)
        std::memcpy(crop->RowPtr(r), image.RowPtr(y + r) + static_cast<std::size_t>(x) * bytes,
                    static_cast<std::size_t>(width) * bytes);
    return crop;
}

// ---------------------------------------------------------------------------------------------

CZoomViewLogic::CZoomViewLogic(CZorvelDoc& doc) : m_doc(doc), m_host(&SilentHost())
{
}

CZoomViewLogic::~CZoomViewLogic() = default;

void CZoomViewLogic::SetHost(CZoomViewHost* host)
{
    // A null host is replaced by the silent one, so later calls through m_host never need a check.
    m_host = host ? host : &SilentHost();
}

// ----- images --------------------------------------------------------------------------------

std::unique_ptr<CDib> CZoomViewLogic::MakeReducedCopy(const CDib& image, double factor)
{
    // Refused for formats BytesPerPixel does not know and for images without addressable rows.
    const int bytes = BytesPerPixel(image);
    if (!bytes || !image.IsAddressable())
        return nullptr;
    const ZoomSize size = ReducedSize(image.GetWidth(), image.GetHeight(), factor);
    auto copy = BlankLike(image, size.cx, size.cy);
    if (!copy)
        return nullptr;
    // Nearest pixel: each copy pixel takes the image pixel under its centre.
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    // The source byte offsets of the columns are worked out once, since every row uses the same
    // ones. With w = 800 and a 400-pixel copy, column x reads (x + 0.5) * 2, so x = 0 reads column
    // 1 and x = 399 reads column 799.
    std::vector<std::size_t> columns(static_cast<std::size_t>(size.cx));
    for (int x = 0; x < size.cx; ++x)
        columns[static_cast<std::size_t>(x)] =
            static_cast<std::size_t>(std::min(w - 1, static_cast<int>((x + 0.5) * w / size.cx))) *
            bytes;
    for (int y = 0; y < size.cy; ++y) {
        // Rows are picked the same way: each copy row takes the source row under its centre, kept
        // at most h - 1.
        const int sy = std::min(h - 1, static_cast<int>((y + 0.5) * h / size.cy));
        const std::uint8_t* src = image.RowPtr(sy);
        std::uint8_t* dst = copy->RowPtr(y);
        // One-byte and four-byte pixels get their own loops. Two- and three-byte pixels go through
        // the general copy of `bytes` bytes each.
        switch (bytes) {
            case 1:
                for (int x = 0; x < size.cx; ++x)
                    dst[x] = src[columns[static_cast<std::size_t>(x)]];
                break;
            case 4:
                for (int x = 0; x < size.cx; ++x)
                    std::memcpy(dst + 4 * x, src + columns[static_cast<std::size_t>(x)], 4);
                break;
            default:
                for (int x = 0; x < size.cx; ++x)
                    std::memcpy(dst + static_cast<std::size_t>(x) * bytes,
                                src + columns[static_cast<std::size_t>(x)],
                                static_cast<std::size_t>(bytes));
        }
    }
    return copy;
}

void CZoomViewLogic::ClearReduced()
{
    // Entries 0 to 3 are nulled together with the copies they point at, so no entry outlives its
    // copy. Entries 4 and up are left alone.
    for (int i = 0; i < kZoomUnity; ++i) {
        m_zoomImages[static_cast<std::size_t>(i)] = nullptr;
        m_reduced[static_cast<std::size_t>(i)].reset();
    }
}

CDib* CZoomViewLogic::EnsureReduced(int index)
{
    // Indexes at or above 4 get entry 4 itself. Any index gets null when no image is displayed.
    CDib* image = m_zoomImages[kZoomUnity];
    if (!image || index >= kZoomUnity)
        return image;
    CDib*& entry = m_zoomImages[static_cast<std::size_t>(index)];
    if (entry)
        return entry;
    // With fast display the entry shares the full image, so factors below 1 show it unscaled and
    // no copy is made.
    if (m_bFastDisplay) {
        entry = image;
        return entry;
    }
    auto copy = MakeReducedCopy(*image, ZoomFactor(index));
    // A failure stores nothing, so the next call tries again. A copy that is made is owned by
    // m_reduced and freed by ClearReduced.
    if (!copy)
        return nullptr;
    entry = copy.get();
    m_reduced[static_cast<std::size_t>(index)] = std::move(copy);
    return entry;
}

CDib* CZoomViewLogic::GetZoomImage(int index)
{
    return ZoomImageOrFallback(index, false);
}

CDib* CZoomViewLogic::ZoomImageOrFallback(int index, bool report)
{
    // The index is clamped first, so an out-of-range caller gets the entry of 0 or 14.
    index = ClampZoomIndex(index);
    if (!m_zoomImages[kZoomUnity])
        return nullptr;
    if (index >= kZoomUnity)
        return m_zoomImages[static_cast<std::size_t>(index)];
    if (CDib* entry = EnsureReduced(index))
        return entry;
    // The copy could not be made: that factor shows the image unscaled. The message is not
    // shown from inside a paint (no dialog may open there).
    if (report)
        platform::MessageBox(kOutOfMemoryMessage);
    // The fallback is stored in the entry, so later paints at this factor neither retry the copy
    // nor repeat the message until ClearReduced runs for the next displayed image.
    m_zoomImages[static_cast<std::size_t>(index)] = m_zoomImages[kZoomUnity];
    return m_zoomImages[kZoomUnity];
}

int CZoomViewLogic::SetDisplayImage(CDib* image, int* changed)
{
    // The old reduced copies belong to the previous image, so they go first whatever follows.
    ClearReduced();
    // Without an image the view takes m_emptySize as its size and every entry is null. This still
    // counts as success.
    if (!image) {
        m_nImageWidth = m_emptySize.cx;
        m_nImageHeight = m_emptySize.cy;
        m_zoomImages.fill(nullptr);
        return 1;
    }
    if (image->GetWidth() != m_nImageWidth || image->GetHeight() != m_nImageHeight) {
        m_nImageWidth = image->GetWidth();
        m_nImageHeight = image->GetHeight();
        // The new size is stored either way. The caller is told of the change only while the
        // document has a stop requested.
        if (changed && m_doc.m_bStopRequest)
            *changed = 1;
    }
    for (int i = kZoomUnity; i < kZoomCount; ++i)
        m_zoomImages[static_cast<std::size_t>(i)] = image;
    // The copy the current factor shows is made now; the others when they are first shown.
    if (m_zoomIndex.Get() < kZoomUnity && !EnsureReduced(m_zoomIndex.Get())) {
        // The failure is reported here, where a dialog may open, unlike the silent fallback taken
        // inside a paint.
        platform::MessageBox(kOutOfMemoryMessage);
        // The caller may free `image` now: nothing may point at it any more.
        CDib* own = m_ownImage.get();
        m_zoomImages.fill(nullptr);
        ClearReduced();
        // The view's own image takes over unless it is the very image that just failed. Otherwise
        // the empty size is used and every entry stays null.
        if (own && own != image) {
            for (int i = kZoomUnity; i < kZoomCount; ++i)
                m_zoomImages[static_cast<std::size_t>(i)] = own;
            m_nImageWidth = own->GetWidth();
            m_nImageHeight = own->GetHeight();
        } else {
            m_nImageWidth = m_emptySize.cx;
            m_nImageHeight = m_emptySize.cy;
        }
        // Status field 0 gets the notice, and the whole view is repainted with erasing because the
        // size may have changed.
        platform::SetStatusText(kDisplayFallbackMessage, 0);
        m_host->Invalidate(true);
        return 0;
    }
    return 1;
}

void CZoomViewLogic::DetachDisplayed(const CDib* going)
{
    // Acts only when `going` is entry 4; an image that is not displayed has no entries on it. Its
    // reduced copies go too, since they were made from it, and entries 4 to 14 become null when
    // there is no own image.
    if (!going || m_zoomImages[kZoomUnity] != going)
        return;
    // The entries show the canvas until the caller makes its next image the displayed one.
    ClearReduced();
    for (int i = kZoomUnity; i < kZoomCount; ++i)
        m_zoomImages[static_cast<std::size_t>(i)] = m_ownImage.get();
}

void SetSampledToneCurve(CZorvelDoc& doc)
{
    const CParamRecord& p = doc.GetParamRecord();
    // The sampled mean is rounded to the nearest integer, so 103.33 gives 103 and 103.5 gives 104.
    theRGBquad.SetToneCurve(static_cast<int>(std::floor(doc.m_dSampledMean + 0.5)), p.tone_base_o,
                            p.tone_gamma, p.tone_noise_h, p.tone_noise_l, p.tone_amp);
}

bool UpdateSamplingAverage(CZorvelDoc& doc, const CDib& image, CElement* figure)
{
    // The figure being edited is skipped in the list and counted once below by its own value. For
    // example, with other figures at 100 and 120 and the edited one at 90, the sum is 310 over 3,
    // the mean is 103.33 and the text reads "90 / 103".
    double sum = 0.0;
    int n = 0;
    if (CFigureList* list = doc.GetFigureList(ID_FIG_SAMPLING, LAYER_REF))
        for (const auto& other : *list)
            if (other.get() != figure) {
                sum += other->GetMeanBrightness(&image);
                ++n;
            }
    double mean = 0.0;
    if (figure) {
        double total = 0.0;
        const double v = figure->MeanBrightness(&image, total);
        sum += v;
        ++n;
        mean = sum / n;
        doc.m_strSamplingText = platform::Format("%d / %d", static_cast<int>(v),
                                                 static_cast<int>(std::floor(mean + 0.5)));
    } else if (n > 0) {
        // Without an edited figure, dashes take the place of the current value in the text.
        mean = sum / n;
        doc.m_strSamplingText =
            platform::Format("--- / %d", static_cast<int>(std::floor(mean + 0.5)));
    } else {
        doc.m_strSamplingText = "val / average";
    }
    // When no figure counted, the stored mean is 0 and both flags are cleared.
    doc.m_dSampledMean = mean;
    doc.m_bSamplingActive = n > 0;
    doc.m_bSampledTone = n > 0;
    return n > 0;
}

CDib* CZoomViewLogic::MakeDisplayImage(std::unique_ptr<CDib> image)
{
    // The tone copy is asked for only when there is a source image. A null image passes through,
    // freeing the current source and returning null.
    CFrameImages images;
    images.source = std::move(image);
    if (images.source)
        images.copy = MakeToneCopy(m_doc, *images.source, FramePath::View);
    return AdoptFrameImages(std::move(images));
}

CDib* CZoomViewLogic::AdoptFrameImages(CFrameImages images)
{
    // Entries still on the old source move to the own image before assigning the new source frees
    // the old one.
    DetachDisplayed(m_sourceImage.get());
    m_sourceImage = std::move(images.source);
    // Without a new copy, the old display copy is kept and the source is returned for display.
    if (!images.copy)
        return m_sourceImage.get();
    // The displayed copy may still be shown: it goes only once its successor exists.
    DetachDisplayed(m_displayCopy.get());
    m_displayCopy = std::move(images.copy);
    return m_displayCopy.get();
}

void CZoomViewLogic::FillFigureList(const FigureList& list, CDrawSurface& dc, double x, double y,
                                    int grey)
{
    // Null figures in the list are skipped. Every other figure fills its region with the same
    // origin and grey flag.
    for (CElement* figure : list)
        if (figure)
            figure->FillRegion(dc, x, y, grey);
}

// Returns -1 when there is no source or displayed image, when the own image is displayed, or when
// the source's colour flag is set.
int CZoomViewLogic::ApplyPaintFigures()
{
    CDib* displayed = GetDisplayedImage();
    if (!m_sourceImage || !displayed || displayed == m_ownImage.get() || m_sourceImage->m_colorFlag)
        return -1;
    m_paintFigures.clear();
    const ToolLayerRange range = GetToolLayerRange(LAYER_BMP);
    // Only rows 19 to 22 of the tool table's bitmap-layer range are read, and only while they stay
    // inside that range. Figures come from the kinds whose row is shown.
    for (int row = 19; row <= 22 && range.first + row < range.end; ++row) {
        const ToolEntry& entry = theToolTable[static_cast<std::size_t>(range.first + row)];
        if (!entry.shown)
            continue;
        if (CFigureList* list = m_doc.GetFigureList(entry.kind, LAYER_BMP))
            for (const auto& figure : *list)
                m_paintFigures.push_back(figure.get());
    }
    if (m_paintFigures.empty())
        return 0;
    // Painted into the image as it is shown (a preview copy's tone is in its table).
    std::unique_ptr<CDib> colour = MakeColourCopy(*displayed);
    if (!colour) {
        platform::MessageBox(kOutOfMemoryMessage);
        return 1;
    }
    {
        CRasterSurface surface(*colour);
        // The origin (-0.5, -0.5) is the same half-pixel shift PaintFilledPatch gives its patch
        // corner. The grey flag is on when the displayed image's colour flag is 0.
        FillFigureList(m_paintFigures, surface, -0.5, -0.5, displayed->m_colorFlag == 0);
    }
    auto grey = std::make_unique<CDib>(displayed->GetWidth(), displayed->GetHeight(), 8);
    // The painted colour copy is turned into an 8-bit grey image, and that grey image is what gets
    // displayed.
    if (grey->IsEmpty() || !grey->ConvertToGrey(colour.get())) {
        platform::MessageBox(kOutOfMemoryMessage);
        return 1;
    }
    // The old copy may be the displayed image: show the new one before it goes.
    std::unique_ptr<CDib> old = std::move(m_displayCopy);
    m_displayCopy = std::move(grey);
    // If the new copy cannot be displayed, SetDisplayImage has already moved the entries off it,
    // so it can be freed here.
    if (!SetDisplayImage(m_displayCopy.get()))
        m_displayCopy.reset();
    old.reset();
    m_host->Invalidate(false);
    return 0;
}

// ----- zoom ----------------------------------------------------------------------------------

ZoomSize CZoomViewLogic::PrintSize() const
{
    // For example, at index 2 (x0.5) an 800 x 640 image still prints at index 4, giving 800 x 640;
    // at index 7 (x3.0) it gives 2400 x 1920.
    return ScaledSize(m_nImageWidth, m_nImageHeight, ZoomFactor(PrintZoomIndex()));
}

void CZoomViewLogic::UpdateScrollArea()
{
    // Above x1 the total is the scaled image size. At or below x1 it is the size of the entry
    // actually shown. So an 800 x 640 image at x0.5 scrolls over its 400 x 320 copy, but over 800
    // x 640 when fast display or a failed copy shows it unscaled.
    const double z = Zoom();
    ZoomSize total;
    // Passing true lets a failed reduced copy be reported here, outside painting.
    CDib* image = ZoomImageOrFallback(m_zoomIndex.Get(), true);
    if (z > 1.0 || !image)
        total = ScaledSize(m_nImageWidth, m_nImageHeight, z);
    else
        total = {image->GetWidth(), image->GetHeight()};
    // Status field 1 gets the total size and the factor in percent, for example 150 at x1.5.
    platform::SetStatusText(
        platform::Format("Scroll area: %d x %d; Zoom: x%lg %%", total.cx, total.cy, z * 100.0), 1);
    m_host->SetScrollSizes(total, ScrollStepsFor(z));
    m_host->Invalidate(true);
}

void CZoomViewLogic::SetZoomIndex(int index, bool scrollToPoint)
{
    const ZoomSize client = m_host->ClientSize();
    const ViewRect rect{0, 0, client.cx, client.cy};
    const ViewPoint centre = ClientCentre(rect);
    // The anchor is read and then disarmed before anything moves, so an armed point serves one
    // zoom change only.
    const ViewPoint anchor = m_bZoomPoint ? m_ptZoom : centre;
    m_bZoomPoint = 0;
    // The old factor is read before the index changes. This is why callers pass the new index
    // instead of stepping m_zoomIndex themselves.
    const double oldZoom = Zoom();
    m_zoomIndex.SetClamped(index);
    // The target is computed from the scroll position before UpdateScrollArea can change it.
    const ViewPoint target = ZoomTarget(rect, m_host->ScrollPosition(), anchor, oldZoom, Zoom());
    UpdateScrollArea();
    // The new size may have brought scroll bars or taken them away: the view is placed in the
    // client area they leave.
    const ZoomSize shown = m_host->ClientSize();
    const double z = Zoom();
    CDib* image = GetZoomImage(m_zoomIndex.Get());
    // The total repeats UpdateScrollArea's choice, so the scroll limit matches the size just given
    // to the host.
    const ZoomSize total = z > 1.0 || !image ? ScaledSize(m_nImageWidth, m_nImageHeight, z)
                                             : ZoomSize{image->GetWidth(), image->GetHeight()};
    // With `scrollToPoint` the image point comes back under the armed client point, such as the
    // wheel cursor. Otherwise it lands at the centre of the area left by the scroll bars, even
    // when an armed right-click point was the anchor.
    const ViewPoint at = scrollToPoint ? m_ptZoom : ViewPoint{shown.cx / 2, shown.cy / 2};
    m_host->ScrollTo(ScrollToPut(target, at, total, shown));
}

void CZoomViewLogic::OnZoomIn()
{
    // A copy is stepped so that m_zoomIndex still holds the old factor when SetZoomIndex reads it.
    CClampedIndex next = m_zoomIndex;
    SetZoomIndex(next.PreIncrement(), false);
}

void CZoomViewLogic::OnZoomOut()
{
    CClampedIndex next = m_zoomIndex;
    SetZoomIndex(next.PreDecrement(), false);
}

void CZoomViewLogic::OnZoomPreset(int commandId)
{
    // Command IDs map in order onto indexes: 32842 gives 0 (x0.25), 32846 gives 4 (x1.0) and 32856
    // gives 14 (x10.0). Other IDs are ignored.
    if (commandId >= ID_ZOOM_PRESET_FIRST && commandId <= ID_ZOOM_PRESET_LAST)
        SetZoomIndex(commandId - ID_ZOOM_PRESET_FIRST, false);
}

bool CZoomViewLogic::OnMouseWheel(const WheelFlags& flags, int delta, ViewPoint client)
{
    // A non-zoom turn returns false so the caller can scroll instead.
    if (WheelActionFor(flags) != WheelAction::Zoom)
        return false;
    ArmZoomPoint(client);
    CClampedIndex next = m_zoomIndex;
    // A negative delta steps out and any other delta steps in. The cursor point is armed first and
    // the zoom keeps the image under the cursor.
    SetZoomIndex(delta < 0 ? next.PreDecrement() : next.PreIncrement(), true);
    return true;
}

void CZoomViewLogic::ArmZoomPoint(ViewPoint client)
{
    m_ptZoom = client;
    m_bZoomPoint = 1;
}

int CZoomViewLogic::OnRButtonUp(ViewPoint client)
{
    // The click point is armed so that a zoom command chosen from the menu keeps this image point
    // as its anchor.
    ArmZoomPoint(client);
    return RightButtonMenu(m_host->HasMouseCapture(), m_nTool);
}

void CZoomViewLogic::ResetView(bool newImage)
{
    // Picked and edited figures are forgotten in both cases. Without a new image, only the step
    // re-post is set and the view repainted, keeping the tool and the zoom.
    m_bNewFigure = 0;
    m_pEditFigure = nullptr;
    m_pPickedFigure = nullptr;
    m_nDragWord = 0;
    m_nMoveState = 0;
    if (!newImage) {
        m_bStepRepost = 1;
        m_host->Invalidate(false);
        return;
    }
    // A new image restores the default tool, paint value, colour and edit mode, and disarms the
    // zoom point. It opens at the fitting zoom for entry 4's width (x1.0 without an image), and
    // UpdateScrollArea then resizes for that zoom.
    m_nTool = m_nPrevTool = 32908;
    m_ptZoom = {0, 0};
    m_bZoomPoint = 0;
    m_nPaintValue = 255;
    m_crPaint = kDefaultPaintColor;
    m_nEditMode = 0;
    const CDib* image = m_zoomImages[kZoomUnity];
    m_zoomIndex.SetClamped(image ? FittingZoomIndex(image->GetWidth()) : kZoomUnity);
    UpdateScrollArea();
}

// ----- drawing -------------------------------------------------------------------------------

std::unique_ptr<CDib> CZoomViewLogic::PaintFilledPatch(const SourceSpan& span, const ViewRect& area,
                                                       double z)
{
    const CDib* image = m_zoomImages[kZoomUnity];
    // Returns null when there is no image, no visible list or an empty span.
    if (!image || !m_pVisibleFigures || span.sw <= 0 || span.sh <= 0)
        return nullptr;
    FigureList filled;
    // Left out are null figures, the edited figure, unfilled figures, paint figures while the
    // document's worker runs, and any figure whose invalid rectangle misses the area.
    for (CElement* figure : *m_pVisibleFigures) {
        if (!figure || figure == m_pEditFigure || !figure->IsFilled())
            continue;
        if (figure->IsPaint() && m_doc.m_bWorkerRunning)
            continue;
        if (RectsMeet(figure->GetInvalidRect(z, 0), area))
            filled.push_back(figure);
    }
    if (filled.empty())
        return nullptr;
    auto patch = CropImage(*image, span.sx, span.sy, span.sw, span.sh);
    if (!patch)
        return nullptr;
    CRasterSurface surface(*patch);
    // Figures are painted at image scale with the patch corner as origin, shifted by the same half
    // pixel as in ApplyPaintFigures.
    FillFigureList(filled, surface, span.sx - 0.5, span.sy - 0.5, image->m_colorFlag == 0);
    return patch;
}

const CZoomViewLogic::MarkerCache& CZoomViewLogic::ListedMarkers(const FigureList& list, double z)
{
    MarkerCache& cache = m_markerCache;
    // Read before the figures, so that an edit made while they are read counts next time.
    const std::uint64_t edits = FigureEditCount();
    // The list is compared both by address and by contents, so a list refilled in place with other
    // figures still forces a rebuild.
    if (cache.list == &list && cache.edits == edits && cache.zoom == z &&
        cache.origin == ViewOrigin && cache.editFigure == m_pEditFigure && cache.figures == list)
        return cache;
    cache.markers.clear();
    cache.reaches.clear();
    cache.stretches.clear();
    FigureMarker m;
    for (std::size_t i = 0; i < list.size(); ++i) {
        CElement* figure = list[i];
        if (!figure || figure == m_pEditFigure || !figure->GetMarker(z, m))
            continue;
        // A thin marker's pixels lie within one of the centre, in its invalid rectangle; a
        // wider pen's reach the rectangle's edge.
        const ViewRect reach = m.pixel || m.penWidth <= 1 ? ViewRect{m.centre.x - 1, m.centre.y - 1,
                                                                     m.centre.x + 2, m.centre.y + 2}
                                                          : figure->GetInvalidRect(z, 0);
        // A new stretch starts whenever the previous one did not end at this figure. For example,
        // with markers at figures 0, 1 and 3 and none at 2, the stretches are [0,2) from marker 0
        // and [3,4) from marker 2.
        if (cache.stretches.empty() || cache.stretches.back().end != i) {
            cache.stretches.push_back({i, i, cache.markers.size(), reach});
        } else {
            // A figure that extends a stretch widens the stretch's reach to the union of both
            // boxes.
            ViewRect& r = cache.stretches.back().reach;
            r = {std::min(r.left, reach.left), std::min(r.top, reach.top),
                 std::max(r.right, reach.right), std::max(r.bottom, reach.bottom)};
        }
        cache.stretches.back().end = i + 1;
        cache.markers.push_back(m);
        cache.reaches.push_back(reach);
    }
    cache.list = &list;
    cache.figures = list;
    cache.edits = edits;
    cache.zoom = z;
    cache.origin = ViewOrigin;
    cache.editFigure = m_pEditFigure;
    return cache;
}

void CZoomViewLogic::DrawFigures(CDrawSurface& dc, const ViewRect& area, double z)
{
    if (!m_pVisibleFigures)
        return;
    const FigureList& figures = *m_pVisibleFigures;
    const bool editTool = m_nTool == ID_TOOL_CAPTURE;
    // Editing means the capture tool with a nonzero edit mode. The marker path is used only
    // outside editing and outside XOR drawing.
    const bool editing = editTool && m_nEditMode;
    // Figures that draw only a point marker (thousands of tracked points) go to the surface
    // in runs, in their order among the others: one call per run instead of a drawing of each.
    // Their markers are worked out once and kept while the figures stand still, so that a
    // repaint walks a dense array instead of the figures.
    const bool markers = !editing && !dc.IsXorMode();
    const MarkerCache* listed = markers ? &ListedMarkers(figures, z) : nullptr;
    std::size_t nextStretch = 0;
    CElement* picked = nullptr;
    for (std::size_t i = 0; i < figures.size(); ++i) {
        if (listed && nextStretch < listed->stretches.size() &&
            listed->stretches[nextStretch].begin == i) {
            // A stretch of markers, in one call where the area holds it whole, else in the runs
            // of it that meet the area.
            const MarkerCache::Stretch& stretch = listed->stretches[nextStretch++];
            const FigureMarker* kept = listed->markers.data();
            const ViewRect* reaches = listed->reaches.data();
            // `end` here is an index into the markers: the stretch's first marker plus its figure
            // count.
            const std::size_t end = stretch.first + (stretch.end - stretch.begin);
            if (RectContains(area, stretch.reach)) {
                dc.Markers(kept + stretch.first, static_cast<int>(end - stretch.first));
            } else if (RectsMeet(stretch.reach, area)) {
                // The reaches are walked in order, skipping markers outside the area and sending
                // each run of meeting ones in one call, so the drawing order is kept.
                std::size_t k = stretch.first;
                while (k < end) {
                    while (k < end && !RectsMeet(reaches[k], area))
                        ++k;
                    const std::size_t from = k;
                    while (k < end && RectsMeet(reaches[k], area))
                        ++k;
                    if (k > from)
                        dc.Markers(kept + from, static_cast<int>(k - from));
                }
            }
            // Jumps past the stretch: the loop increment lands on its end, so none of its figures
            // is drawn one by one.
            i = stretch.end - 1;
            continue;
        }
        CElement* figure = figures[i];
        if (!figure)
            continue;
        if (figure->IsPaint() && m_doc.m_bWorkerRunning)
            continue;
        if (!RectsMeet(figure->GetInvalidRect(z, 0), area))
            continue;
        if (figure == m_pEditFigure) {
            continue;  // drawn on top below
        } else if (editing) {
            // Dots and chains that are not lines always get EDIT_MOVE. Other chains get EDIT_MOVE
            // only under edit modes 2, 6, 9 and 10, and EDIT_H_EXPAND otherwise.
            int mode = m_nEditMode;
            if ((figure->IsDot() || figure->IsChain()) && !figure->IsLine())
                mode = EDIT_MOVE;
            else if (figure->IsChain())
                mode =
                    (m_nEditMode == 2 || m_nEditMode == 6 || m_nEditMode == 9 || m_nEditMode == 10)
                        ? EDIT_MOVE
                        : EDIT_H_EXPAND;
            figure->SetEditMode(mode);
            figure->DrawFigure(dc, z, m_pPickedFigure, 0);
            if (figure == m_pPickedFigure)
                picked = figure;
        } else {
            figure->DrawFigure(dc, z, nullptr, 0);
        }
    }
    // The picked figure is drawn once more after the loop, so it lies over the figures that follow
    // it in the list.
    if (picked)
        picked->DrawFigure(dc, z, m_pPickedFigure, 0);
    // With the capture tool, every drawable figure in the area gets its handle, whether or not an
    // edit mode is set, after all the figure bodies.
    if (editTool)
        for (CElement* figure : figures)
            if (figure && figure != m_pEditFigure &&
                !(figure->IsPaint() && m_doc.m_bWorkerRunning) &&
                RectsMeet(figure->GetInvalidRect(z, 0), area))
                figure->DrawHandle(dc, z, m_pPickedFigure);
    // The figure under edit (new or registered) on top of everything, as it is dragged.
    if (m_pEditFigure && RectsMeet(m_pEditFigure->GetInvalidRect(z, 1), area))
        m_pEditFigure->DrawFigure(dc, z, nullptr, 1);
}

bool CZoomViewLogic::SnapCursorToHandle(CDrawSurface& dc, bool redraw)
{
    CElement* figure = m_pEditFigure;
    // Returns false at once when no figure is under edit.
    if (!figure)
        return false;
    const double z = Zoom();
    // The figure under edit is drawn on top of everything else in each paint.
    if (redraw) {
        // With `redraw` the figure is put into EDIT_EXPAND and drawn before its mode is read.
        figure->SetEditMode(EDIT_EXPAND);
        figure->Draw(dc, z, nullptr, 0);
    }
    const int mode = figure->GetEditMode();
    // Every mode other than move and rotate gets the expand cursor, including modes that have no
    // handle.
    m_host->SetCursorShape(mode == EDIT_MOVE     ? IDC_CURSOR_MOVE
                           : mode == EDIT_ROTATE ? IDC_CURSOR_ROTATE
                                                 : IDC_CURSOR_EXPAND);
    bool handle = true;
    switch (mode) {
        case EDIT_EXPAND:
            m_ptHandle = figure->GetExpandHandleDP(dc, z);
            break;
        case EDIT_MOVE:
            m_ptHandle = figure->GetMoveHandleDP(dc, z);
            break;
        case EDIT_ROTATE:
            m_ptHandle = figure->GetRotateHandleDP(dc, z);
            break;
        case EDIT_H_EXPAND:
            m_ptHandle = figure->GetHExpandHandleDP(dc, z);
            break;
        case EDIT_V_EXPAND:
            m_ptHandle = figure->GetVExpandHandleDP(dc, z);
            break;
        default:
            handle = false;  // the pointer stays: the handle point kept is another mode's
            break;
    }
    // The snapped flag is set and the mouse captured even when the pointer could not be moved or
    // the mode has no handle.
    m_bCursorSnapped = 1;
    // The handle point is logical: the pointer goes to its client point.
    const ViewPoint scroll = m_host->ScrollPosition();
    // Logical to client means subtracting the scroll position. For example, a handle at (500, 300)
    // with scroll (200, 100) puts the pointer at client point (300, 200).
    const bool put =
        handle && m_host->PutCursorOn({m_ptHandle.x - scroll.x, m_ptHandle.y - scroll.y});
    m_host->CaptureMouse();
    return put;
}
