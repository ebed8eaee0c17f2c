// The run-wide parts of the image-sequence step: its state, the output-over-input refusal, and
// the multi-page TIFF output.

#include "imageview/SequenceStep.h"

#include "document/ZorvelDoc.h"
#include "image/DibKymograph.h"
#include "image/Tiff.h"
#include "imageview/FrameHooks.h"
#include "imageview/ImageFileDialogs.h"
#include "imageview/ImageSaver.h"
#include "imageview/ZoomViewLogic.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <optional>
#include <system_error>

#include <sys/stat.h>

CSequenceRun theSequenceRun;

CSequenceRun::CSequenceRun() = default;
CSequenceRun::~CSequenceRun() = default;
CSequenceRun::CSequenceRun(CSequenceRun&&) noexcept = default;
CSequenceRun& CSequenceRun::operator=(CSequenceRun&&) noexcept = default;

bool SamePath(const std::string& a, const std::string& b)
{
    if (a.empty() || b.empty())
        return false;
    std::error_code ea, eb;
    const auto ca = std::filesystem::weakly_canonical(a, ea);
    const auto cb = std::filesystem::weakly_canonical(b, eb);
    if (ea || eb)
        return a == b;
    return ca == cb;
}

bool CheckOutputsAgainstInputs(const std::vector<std::string>& inputs,
                               const std::vector<std::string>& outputs)
{
    for (const std::string& out : outputs)
        for (const std::string& in : inputs)
            if (SamePath(in, out)) {
                platform::MessageBox(platform::Format(kOutputIsInputMessage, out.c_str()),
                                     kImageErrorCaption, platform::Icon::Warning);
                return false;
            }
    return true;
}

namespace {

// The file's device and inode; nothing when it does not exist.
std::optional<std::pair<std::uint64_t, std::uint64_t>> FileId(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return std::pair<std::uint64_t, std::uint64_t>(st.st_dev, st.st_ino);
}

}  // namespace

bool SequenceOutputAllowed(CSequenceRun& run, const std::string& input, const std::string& output)
{
    if (run.checkedInputs != run.inputs.size() || run.inputs.empty()) {
        run.checkedInputs = run.inputs.size();
        run.inputIds.clear();
        for (const std::string& in : run.inputs)
            if (const auto id = FileId(in))
                run.inputIds.push_back(*id);
        std::sort(run.inputIds.begin(), run.inputIds.end());
    }
    if (!output.empty() && output == run.absentOutput)
        return true;
    const auto out = FileId(output);
    if (!out) {
        run.absentOutput = output;
        return true;
    }
    run.absentOutput.clear();
    const auto in = FileId(input);
    if (!(in && *in == *out) && !std::binary_search(run.inputIds.begin(), run.inputIds.end(), *out))
        return true;
    platform::MessageBox(platform::Format(kOutputIsInputMessage, output.c_str()),
                         kImageErrorCaption, platform::Icon::Warning);
    return false;
}

void BeginSequenceRun(CZorvelDoc& doc)
{
    CSequenceRun& run = theSequenceRun;
    run.trace.Reset();
    run.kymograph.reset();
    run.stripIndex = 0;
    run.groupCounter = 0;
    run.groupBoundary = 1;
    run.boxMoveIndex = 0;
    run.checkedInputs = 0;
    run.absentOutput.clear();
    run.stackPath.clear();
    run.heldFrame.reset();
    theMeasureTargets.emptyTold = false;
    doc.m_pWorkImage.reset();
    doc.m_pStartMarkImage.reset();
    doc.m_pEndMarkImage.reset();
}

void EndSequenceRun(CZorvelDoc& doc, bool /*failed*/)
{
    // A run that stopped early keeps what it wrote: every page and frame is complete when it is
    // in (a page that failed has closed the stack already).
    if (theTiffWriter.IsOpen() && !theTiffWriter.Close())
        platform::MessageBox(
            platform::Format(kTiffOpenMessage.data(), theSequenceRun.stackPath.c_str()),
            kImageErrorCaption, platform::Icon::Warning);
    doc.CloseAviOutput();
    theSequenceRun.stackPath.clear();
    theSequenceRun.absentOutput.clear();
    theSequenceRun.kymograph.reset();
    theSequenceRun.heldFrame.reset();
}

int AppendStackPage(const CDib& image, const std::string& path)
{
    CSequenceRun& run = theSequenceRun;
    // Every page carries its own size and format: frames of other sizes make a valid stack.
    if (!theTiffWriter.IsOpen()) {
        if (!theTiffWriter.Open(path, theImageOutput.tiffByteOrder))
            return 0;
        run.stackPath = path;
    }
    if (!image.WriteTiffBody(theTiffWriter)) {
        // The writer has closed the stack with the pages before this one.
        run.stackPath.clear();
        return 0;
    }
    return 1;
}

// ----- trimming and placement ----------------------------------------------------------------

namespace {

int ClampToInt(long long v)
{
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// A 24-bit image filled with a colour; null when it cannot be made.
std::unique_ptr<CDib> FilledCanvas(int width, int height, COLORREF colour)
{
    auto canvas = std::make_unique<CDib>(width, height, 24);
    if (canvas->IsEmpty() || !canvas->CreateSection() || !canvas->FillColor(colour))
        return nullptr;
    return canvas;
}

// The pixels of an image with three bytes each (blue, green, red), grey samples repeated.
std::unique_ptr<CDib> AsColour(const CDib& image)
{
    if (image.GetBitCount() == 24 && image.IsColour()) {
        auto copy = std::make_unique<CDib>();
        return copy->CopyFrom(&image) ? std::move(copy) : nullptr;
    }
    auto colour = FilledCanvas(image.GetWidth(), image.GetHeight(), 0);
    if (!colour || !image.IsAddressable())
        return nullptr;
    for (int r = 0; r < image.GetHeight(); ++r) {
        std::uint8_t* d = colour->RowPtr(r);
        for (int c = 0; c < image.GetWidth(); ++c, d += 3) {
            const RGBQUAD q = image.PixelColor(r, c);
            d[0] = q.rgbBlue;
            d[1] = q.rgbGreen;
            d[2] = q.rgbRed;
        }
    }
    return colour;
}

// Copies the frame from (srcX, srcY) to (dstX, dstY) of a 24-bit canvas: an area of at most
// width x height, clipped to both images (what lies outside is trimmed).
void CopyOntoCanvas(CDib& canvas, const CDib& frame, const CZoomViewLogic::PlacementRect& at,
                    int width, int height)
{
    const long long w =
        std::min({static_cast<long long>(width), static_cast<long long>(frame.GetWidth()) - at.srcX,
                  static_cast<long long>(canvas.GetWidth()) - at.dstX});
    const long long h = std::min({static_cast<long long>(height),
                                  static_cast<long long>(frame.GetHeight()) - at.srcY,
                                  static_cast<long long>(canvas.GetHeight()) - at.dstY});
    if (w <= 0 || h <= 0 || !frame.IsAddressable() || !canvas.IsAddressable())
        return;
    const int bits = frame.GetBitCount();
    const int px = frame.IsColour() && (bits == 24 || bits == 32) ? bits / 8 : 0;
    const bool grey = frame.IsGrey() && frame.Is8Bit();
    for (long long r = 0; r < h; ++r) {
        const int sr = static_cast<int>(at.srcY + r);
        std::uint8_t* d = canvas.RowPtr(static_cast<int>(at.dstY + r)) + std::size_t(at.dstX) * 3;
        const std::uint8_t* s = frame.RowPtr(sr);
        for (long long c = 0; c < w; ++c, d += 3) {
            const long long sc = at.srcX + c;
            if (px) {
                const std::uint8_t* p = s + sc * px;
                d[0] = p[0];
                d[1] = p[1];
                d[2] = p[2];
            } else if (grey) {
                d[0] = d[1] = d[2] = s[sc];
            } else {
                const RGBQUAD q = frame.PixelColor(sr, static_cast<int>(sc));
                d[0] = q.rgbBlue;
                d[1] = q.rgbGreen;
                d[2] = q.rgbRed;
            }
        }
    }
}

// A 24-bit image stretched to another size (nearest pixel); null when it cannot be made.
std::unique_ptr<CDib> Stretch(const CDib& image, int width, int height)
{
    auto out = FilledCanvas(width, height, 0);
    if (!out)
        return nullptr;
    const long long iw = image.GetWidth(), ih = image.GetHeight();
    for (int r = 0; r < height; ++r) {
        const std::uint8_t* s = image.RowPtr(static_cast<int>(r * ih / height));
        std::uint8_t* d = out->RowPtr(r);
        for (int c = 0; c < width; ++c, d += 3) {
            const std::uint8_t* p = s + (c * iw / width) * 3;
            d[0] = p[0];
            d[1] = p[1];
            d[2] = p[2];
        }
    }
    return out;
}

// The offset that puts a frame's alignment point on a placement-list point.
int AlignmentOffset(int alignment, int size)
{
    return alignment == 1 ? -(size / 2) : alignment == 2 ? -size : 0;
}

CZoomViewLogic::PlacementRect RectAt(long long x, long long y)
{
    return {ClampToInt(std::max(x, 0LL)), ClampToInt(std::max(y, 0LL)),
            ClampToInt(std::max(-x, 0LL)), ClampToInt(std::max(-y, 0LL))};
}

// The placement dialog at the run's first frame and the canvas it chooses; false when cancelled
// or when an image could not be made.
bool SetUpPlacement(CZoomViewLogic& view, std::unique_ptr<CDib>& frame)
{
    const CSequenceRun& run = theSequenceRun;
    view.m_placement = {};
    // The dialog opens at its defaults with the frame's size and the loader's conversions (the
    // DV one shows checked while the loader applies it, even where it cannot be chosen).
    CResizePlaceRules rules;
    CResizePlaceValues& v = rules.v;
    v.inputWidth = frame->GetWidth();
    v.inputHeight = frame->GetHeight();
    v.effectiveWidth = v.inputWidth;
    v.mono = theRGBquad.m_rgbToMonoOnLoad ? 1 : 0;
    v.dvToPc = theRGBquad.m_widthResampling == 1 ? 1 : 0;
    rules.Start();
    view.m_placementOffset = {AlignmentOffset(run.placeAlignH, frame->GetWidth()),
                              AlignmentOffset(run.placeAlignV, frame->GetHeight())};
    if (!GetImageFileDialogs().AskPlacement(v))
        return false;
    view.m_placement = RectAt(v.left, v.top);
    view.m_canvasSize = {v.outputWidth, v.outputHeight};
    // The DV conversions apply only to the sizes they are for (a choice kept from an earlier
    // run may not fit this one).
    view.m_b720x480 = v.pcToDv && rules.PcToDvEnabled();
    view.m_bPlacementGrey = v.mono;
    if (v.dvToPc && rules.DvToPcEnabled() && theRGBquad.m_widthResampling != 1) {
        frame = view.Convert720To640(std::move(frame));
        if (!frame)
            return false;
    }
    std::unique_ptr<CDib> canvas;
    if (v.backgroundSource == 0) {
        std::unique_ptr<CDib> background = OpenBackgroundImage(view);
        if (!background)
            return false;
        canvas = AsColour(*background);
        if (canvas) {
            view.m_canvasSize = {canvas->GetWidth(), canvas->GetHeight()};
            view.m_b720x480 = v.pcToDv && canvas->GetWidth() == 640 && canvas->GetHeight() == 480;
        }
    } else {
        canvas = FilledCanvas(v.outputWidth, v.outputHeight, v.fillColor);
    }
    if (!canvas) {
        platform::MessageBox(kOutOfMemoryMessage);
        return false;
    }
    view.m_pPlacementCanvas = std::move(canvas);
    return true;
}

}  // namespace

int PlaceSequenceFrame(CZoomViewLogic& view, std::unique_ptr<CDib>& frame)
{
    if (!frame)
        return 0;
    if (!view.m_pPlacementCanvas && !SetUpPlacement(view, frame)) {
        frame.reset();
        return 0;
    }
    CZorvelDoc& doc = view.Doc();
    auto placed = std::make_unique<CDib>();
    if (!placed->CopyFrom(view.m_pPlacementCanvas.get())) {
        platform::MessageBox(kOutOfMemoryMessage);
        frame.reset();
        return 0;
    }
    CZoomViewLogic::PlacementRect at = view.m_placement;
    // The next entry of the placement list, while there is one, says where this frame goes.
    if (doc.m_nPlacementIndex >= 0 &&
        static_cast<std::size_t>(doc.m_nPlacementIndex) < doc.m_placements.size()) {
        const Vec2 p = doc.m_placements[static_cast<std::size_t>(doc.m_nPlacementIndex++)];
        const auto round = [](double d) {
            return std::isfinite(d) ? std::llround(std::clamp(d, -1e15, 1e15)) : 0LL;
        };
        at = RectAt(round(p.real()) + view.m_placementOffset.x,
                    round(p.imag()) + view.m_placementOffset.y);
    }
    CopyOntoCanvas(*placed, *frame, at, view.m_canvasSize.cx, view.m_canvasSize.cy);
    if (view.m_b720x480) {
        placed = Stretch(*placed, 720, 480);
        if (!placed) {
            platform::MessageBox(kOutOfMemoryMessage);
            frame.reset();
            return 0;
        }
    }
    if (view.m_bPlacementGrey) {
        auto grey = std::make_unique<CDib>(placed->GetWidth(), placed->GetHeight(), 8);
        if (!grey->IsEmpty() && grey->ConvertToGrey(placed.get()))
            placed = std::move(grey);
    }
    frame = std::move(placed);
    return 1;
}
