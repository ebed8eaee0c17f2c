// The pixels a frame ends with, through the image view's loader (shown) and through the sequence
// step (written), over the tone pane's display (原画, 反転, the tone curve centred on the
// sampled mean) × the processing (none, MAX, MIN, marks, colour coding) × the display channel,
// for 8-bit grey, 24-bit colour and 16-bit grey frames, with the display copy's tone in its
// samples or, in the tone pane's PreView, in its colour table. The expected pixels are worked
// out here from the order the frames are made in: the display copy through the tone curve or
// the inversion first, then the processing, then the channel. A 16-bit frame keeps its 16-bit
// samples whatever becomes of its 8-bit pixels.

#include "ImageViewTestSupport.h"

#include "../image/ImageFileUtil.h"
#include "calc/BendingPane.h"
#include "calc/CalcSettings.h"
#include "calc/FigurePane.h"
#include "calc/PaneTestSupport.h"
#include "calc/ParamFields.h"
#include "document/ParamRecord.h"
#include "document/ZorvelDoc.h"
#include "figure/BoxPaint.h"
#include "figure/Dot.h"
#include "figure/ToolTable.h"
#include "image/ProcessSettings.h"
#include "image/RGBquad.h"
#include "image/Tiff.h"
#include "imageview/CiliaViewLogic.h"
#include "imageview/ImageSaver.h"
#include "imageview/SequenceStep.h"
#include "platform/Ui.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

enum class Tone { Original, Inverted, SampledCurve };
enum class Mode { None, Max, Min, Marks, ColourCoding };
enum class Input { Grey8, Colour24, Grey16 };
enum class Path { View, Sequence };

const char* Name(Tone t)
{
    return t == Tone::Original ? "原画" : t == Tone::Inverted ? "反転" : "tone curve";
}
const char* Name(Mode m)
{
    static const char* names[] = {"none", "MAX", "MIN", "marks", "colour coding"};
    return names[int(m)];
}
const char* Name(Input i)
{
    return i == Input::Grey8 ? "8-bit" : i == Input::Colour24 ? "24-bit" : "16-bit";
}

constexpr int kWidth = 16, kHeight = 8;
// The left half of every frame is its background, which the sampling point measures; the right
// half holds one value per column.
constexpr int kBackground[3] = {60, 100, 140};
constexpr int kObjects[3][8] = {
    {60, 200, 10, 130, 250, 90, 0, 255},
    {200, 60, 240, 30, 128, 181, 255, 0},
    {20, 170, 100, 220, 45, 140, 5, 251},
};
constexpr int kToneCentreOut = 128;
constexpr int kMarkBase = 100;
constexpr double kMarkPercent = 50.0;

// Grey value of frame i at column c.
int GreyAt(int frame, int column)
{
    return column < kWidth / 2 ? kBackground[frame] : kObjects[frame][column - kWidth / 2];
}

using Bgr = std::array<int, 3>;

// The frame's pixel as loaded: grey on all three, or the colour frame's bytes.
Bgr LoadedAt(Input input, int frame, int column)
{
    const int v = GreyAt(frame, column);
    if (input == Input::Colour24)
        return {v, 255 - v, (v * 7 + 3) & 255};
    return {v, v, v};
}

// The tone curve with gamma 1, gain 1 and no spans: straight from (0, 0) through
// (centre, 128) to (255, 255), rounded to the nearest level.
int ToneCurve(int centre, int v)
{
    if (v == centre)
        return kToneCentreOut;
    if (v < centre)
        return kToneCentreOut -
               int(std::floor(double(kToneCentreOut) * (centre - v) / centre + 0.5));
    return kToneCentreOut +
           int(std::floor(double(255 - kToneCentreOut) * (v - centre) / (255 - centre) + 0.5));
}

struct Case {
    Tone tone;
    Mode mode;
    int channel;
    Input input;
    bool preview = false;  // the view's display copy keeps its samples, its table shows the tone
};

// The display copy: grey frames through the inversion or the tone curve; colour frames, and
// 16-bit frames in the sequence step (whose 16-bit samples are in use), as they are.
Bgr Displayed(const Case& c, Path path, int frame, int column)
{
    const Bgr loaded = LoadedAt(c.input, frame, column);
    const bool copied = c.input == Input::Grey8 || (c.input == Input::Grey16 && path == Path::View);
    if (!copied || c.tone == Tone::Original)
        return loaded;
    const int v = loaded[0];
    const int shown = c.tone == Tone::Inverted ? 255 - v : ToneCurve(kBackground[frame], v);
    return {shown, shown, shown};
}

// The MAX run's threshold of a mark: between the base and the frame's largest byte.
int MarkThreshold(const Case& c, Path path, int frame)
{
    int largest = 0;
    for (int column = 0; column < kWidth; ++column)
        for (int v : Displayed(c, path, frame, column))
            largest = std::max(largest, v);
    if (largest <= kMarkBase)
        return kMarkBase;
    return std::min(255, kMarkBase + int(std::trunc((largest - kMarkBase) * kMarkPercent / 100)));
}

// The pixel at a column after all three frames.
Bgr Expected(const Case& c, Path path, int column)
{
    Bgr out = Displayed(c, path, 0, column);
    for (int f = 1; f < 3; ++f) {
        const Bgr d = Displayed(c, path, f, column);
        for (int k = 0; k < 3; ++k) {
            switch (c.mode) {
                case Mode::None:
                    out[k] = d[k];
                    break;
                case Mode::Max:
                case Mode::Marks:
                    out[k] = std::max(out[k], d[k]);
                    break;
                case Mode::Min:
                    out[k] = std::min(out[k], d[k]);
                    break;
                case Mode::ColourCoding: {
                    // Frame 1 keeps only red (byte 2), frame 2 only green (byte 1).
                    const int kept = f == 1 ? 2 : 1;
                    out[k] = std::max(out[k], k == kept ? d[k] : 0);
                    break;
                }
            }
        }
    }
    if (c.mode == Mode::Marks) {
        // The start mark (red) from the first frame, the end mark (blue) from the last, laid
        // over in that order: the bytes at or above the frame's threshold take the colour.
        const Bgr red = {0, 0, 255}, blue = {255, 0, 0};
        for (const auto& [frame, colour] : {std::pair{0, red}, std::pair{2, blue}}) {
            const Bgr d = Displayed(c, path, frame, column);
            const int t = MarkThreshold(c, path, frame);
            for (int k = 0; k < 3; ++k)
                if (d[k] >= t)
                    out[k] = colour[k];
        }
    }
    // The channel keeps its colours: 2 R, 3 G, 4 B, 5 RG, 6 RB, 7 GB (bytes are B, G, R).
    static constexpr std::array<std::array<bool, 3>, 8> kKept = {{{true, true, true},
                                                                  {true, true, true},
                                                                  {false, false, true},
                                                                  {false, true, false},
                                                                  {true, false, false},
                                                                  {false, true, true},
                                                                  {true, false, true},
                                                                  {true, true, false}}};
    for (int k = 0; k < 3; ++k)
        if (!kKept[std::size_t(c.channel)][std::size_t(k)])
            out[k] = 0;
    return out;
}

// The B, G, R bytes at (row 3, column) of an image, through its colour table when it has one.
Bgr Pixel(const CDib& image, int column)
{
    const std::string rgb = imagefile::ToRgb(image);
    const std::size_t at = (std::size_t(3) * kWidth + std::size_t(column)) * 3;
    return {std::uint8_t(rgb[at + 2]), std::uint8_t(rgb[at + 1]), std::uint8_t(rgb[at])};
}

std::string Describe(const Bgr& p)
{
    std::ostringstream s;
    s << "R:" << p[2] << " G:" << p[1] << " B:" << p[0];
    return s.str();
}

// A document with an image view on a recording window.
struct Rig {
    Rig()
    {
        view.SetHost(&host);
        view.OnInitialUpdate();
    }
    ~Rig() { view.SetHost(nullptr); }
    CZorvelDoc doc;
    RecordingZoomHost host;
    CCiliaViewLogic view{doc};
};

struct FrameOrderFixture : ::testing::Test {
    FrameOrderFixture()
    {
        for (Input input : {Input::Grey8, Input::Colour24, Input::Grey16})
            for (int f = 0; f < 3; ++f) {
                const fs::path path = dir / (std::string(Name(input)) + std::to_string(f) + ".tif");
                EXPECT_EQ(MakeFrame(input, f)->WriteTiff(path, 1), 1);
                frames[int(input)][f] = path.string();
            }
    }
    ~FrameOrderFixture() override
    {
        theRGBquad.m_showOriginal = savedShow;
        theRGBquad.m_inverted = savedInverted;
        theRGBquad.m_mapPixels = 1;
        theRGBquad.SetToneCurve(savedCurve[0], savedCurve[1], savedGamma, savedCurve[2],
                                savedCurve[3], savedGain);
        theProcessSettings = CProcessSettings();
        theSequenceRun = {};
        theImageOutput = {};
        Tiff16BitOption = 1;
    }

    static std::unique_ptr<CDib> MakeFrame(Input input, int f)
    {
        if (input == Input::Colour24) {
            auto image = std::make_unique<CDib>(kWidth, kHeight, 24);
            image->CreateSection();
            for (int r = 0; r < kHeight; ++r)
                for (int c = 0; c < kWidth; ++c) {
                    const Bgr p = LoadedAt(input, f, c);
                    for (int k = 0; k < 3; ++k)
                        image->RowPtr(r)[3 * c + k] = std::uint8_t(p[std::size_t(k)]);
                }
            return image;
        }
        auto image = GreyImage(kWidth, kHeight, 0);
        if (input == Input::Grey16)
            image->AllocateSamples16();
        for (int r = 0; r < kHeight; ++r)
            for (int c = 0; c < kWidth; ++c) {
                const int v = GreyAt(f, c);
                image->RowPtr(r)[c] = std::uint8_t(v);
                // 12-bit samples that the display shift of 4 shows as v.
                if (input == Input::Grey16)
                    image->Row16(r)[c] = std::uint16_t(16 * v + (r + c) % 16);
            }
        return image;
    }

    // The settings of the panes and the document for one case.
    static void Configure(CZorvelDoc& doc, const Case& c)
    {
        theRGBquad.m_showOriginal = c.tone == Tone::SampledCurve ? 0 : 1;
        theRGBquad.m_inverted = c.tone == Tone::Inverted ? 1 : 0;
        theRGBquad.m_mapPixels = c.preview ? 0 : 1;
        theRGBquad.m_rgbToMonoOnLoad = 0;
        theRGBquad.m_widthResampling = 0;
        theDisplaySettings.useOriginalIntensity = true;
        theDisplaySettings.displayShift = 4;
        CParamRecord& p = doc.GetParamRecord();
        p.tone_base_o = kToneCentreOut;
        p.tone_gamma = 1.0;
        p.tone_noise_h = 0;
        p.tone_noise_l = 0;
        p.tone_amp = 1.0;
        if (c.tone == Tone::SampledCurve) {
            doc.GetFigureList(ID_FIG_SAMPLING, LAYER_REF)
                ->Append(std::make_unique<CDot>(3.0, 4.0, 0, 1));
            doc.m_bSamplingActive = 1;
        }
        theProcessSettings = CProcessSettings();
        theProcessSettings.OutputChannel = c.channel;
        theProcessSettings.SubtractBase = kMarkBase;
        theProcessSettings.MarkThreshold = kMarkPercent;
        if (c.mode == Mode::Marks) {
            theProcessSettings.MarkStart = 1;
            theProcessSettings.MarkStartColor = MARK_RED;
            theProcessSettings.MarkEnd = 1;
            theProcessSettings.MarkEndColor = MARK_BLUE;
        }
        theProcessSettings.ColorCoding = c.mode == Mode::ColourCoding ? 1 : 0;
    }

    // The three frames read into the view during a processing run; what the view shows.
    std::string ShownByView(const Case& c)
    {
        Rig rig;
        CZorvelDoc& doc = rig.doc;
        CCiliaViewLogic& view = rig.view;
        Configure(doc, c);
        const bool run = c.mode != Mode::None;
        theProcessSettings.ProcessMode = c.mode == Mode::Min ? PROCESS_MIN
                                         : run               ? PROCESS_MAX
                                                             : PROCESS_NONE;
        doc.m_bRunning = run ? 2 : 0;
        for (int f = 0; f < 3; ++f) {
            theProcessSettings.MarkEndPending = f == 2;
            if (view.LoadImage(&frames[int(c.input)][f], 0) != 1)
                return "not loaded";
        }
        doc.m_bRunning = 0;
        std::string report = Compare(c, Path::View, *view.GetDisplayedImage());
        // The readout of the original intensity reads the source image's 16-bit samples.
        if (report.empty() && KeepsSamples16(c, Path::View))
            report = Samples16(*view.GetSourceImage());
        return report;
    }

    // The three frames through the sequence step; what it wrote for the last: its pixels, or
    // as a TIFF (16-bit where it can be) its 16-bit samples.
    std::string WrittenBySequence(const Case& c, int type = kImageBmp)
    {
        Rig rig;
        CZorvelDoc& doc = rig.doc;
        Configure(doc, c);
        theSequenceRun = {};
        theImageOutput = {};
        theSequenceRun.brightTrajectory =
            c.mode == Mode::Max || c.mode == Mode::Marks || c.mode == Mode::ColourCoding;
        theSequenceRun.darkTrajectory = c.mode == Mode::Min;
        BeginSequenceRun(doc);
        fs::path out;
        for (int f = 0; f < 3; ++f) {
            theSequenceRun.lastFrame = f == 2;
            out = dir / ("out" + std::to_string(f) + (type == kImageTiff ? ".tif" : ".bmp"));
            SequenceStepParams params{frames[int(c.input)][f], out.string(), type, 0};
            doc.UpdateAllViews(nullptr, HINT_RUN_IMAGE_SEQUENCE, &params);
            if (params.result != 1) {
                EndSequenceRun(doc, true);
                return "step failed";
            }
        }
        EndSequenceRun(doc, false);
        CDib written;
        std::string report;
        if (type == kImageTiff)
            report = written.ReadTiff(out) ? Samples16(written) : "not written";
        else
            report = written.ReadBmpFile(out) ? Compare(c, Path::Sequence, written) : "not written";
        rig.view.OnUpdate(nullptr, HINT_DROP_TRACK_IMAGE, {});
        return report;
    }

    // The pixel the view shows at (top row, column), through its colour table.
    static std::string Shown(const CCiliaViewLogic& view, int column)
    {
        const std::string rgb = imagefile::ToRgb(*view.GetDisplayedImage());
        const std::size_t at = std::size_t(3) * std::size_t(column);
        return Describe(
            Bgr{std::uint8_t(rgb[at + 2]), std::uint8_t(rgb[at + 1]), std::uint8_t(rgb[at])});
    }

    // "" when every column of the image is what the order gives, else the first difference.
    static std::string Compare(const Case& c, Path path, const CDib& image)
    {
        if (image.GetWidth() != kWidth || image.GetHeight() != kHeight)
            return "wrong size";
        for (int column = 0; column < kWidth; ++column) {
            const Bgr want = Expected(c, path, column), got = Pixel(image, column);
            if (want != got)
                return "column " + std::to_string(column) + ": " + Describe(got) + ", want " +
                       Describe(want);
        }
        return "";
    }

    // A 16-bit frame whose pixels are not a copy through the tone keeps its 16-bit samples,
    // whether it stays grey or becomes 24-bit (the channel): the view's source image has them,
    // and the step writes them. (Merged trajectories have samples of their own.)
    static bool KeepsSamples16(const Case& c, Path path)
    {
        return c.input == Input::Grey16 && c.mode == Mode::None &&
               (path == Path::Sequence || c.tone == Tone::Original);
    }
    // "" when the image holds the last frame's 16-bit samples, else the first difference.
    static std::string Samples16(const CDib& image)
    {
        if (!image.GetSamples16())
            return "no 16-bit samples";
        for (int r = 0; r < kHeight; ++r)
            for (int column = 0; column < kWidth; ++column) {
                const int want = 16 * GreyAt(2, column) + (r + column) % 16;
                if (image.Row16(r)[column] != want)
                    return "16-bit sample at row " + std::to_string(r) + ", column " +
                           std::to_string(column) + ": " + std::to_string(image.Row16(r)[column]) +
                           ", want " + std::to_string(want);
            }
        return "";
    }

    platform::ScopedRecordingUi ui;
    testsupport::TempDir dir;
    std::string frames[3][3];
    int savedShow = theRGBquad.m_showOriginal;
    int savedInverted = theRGBquad.m_inverted;
    int savedCurve[4] = {theRGBquad.m_centreIn, theRGBquad.m_centreOut, theRGBquad.m_upperSpan,
                         theRGBquad.m_lowerSpan};
    double savedGamma = theRGBquad.m_gamma;
    double savedGain = theRGBquad.m_gain;
};

}  // namespace

// The view and the sequence step make every frame in the same order, so the display copy's
// tone curve or inversion reaches the trajectory, the marks, the colour coding and the channel.
TEST_F(FrameOrderFixture, ShownAndWrittenFramesFollowTheOrderOfTheSteps)
{
    int checked = 0;
    for (Input input : {Input::Grey8, Input::Colour24, Input::Grey16})
        for (Tone tone : {Tone::Original, Tone::Inverted, Tone::SampledCurve})
            for (Mode mode : {Mode::None, Mode::Max, Mode::Min, Mode::Marks, Mode::ColourCoding})
                for (int channel = 0; channel < 8; ++channel)
                    for (bool preview : {false, true}) {
                        // 16-bit frames: their marks' thresholds and sampled means are taken on
                        // the 16-bit samples, another table's matter.
                        if (input == Input::Grey16 &&
                            (mode == Mode::Marks || mode == Mode::ColourCoding ||
                             tone == Tone::SampledCurve))
                            continue;
                        // PreView: the copy's samples are as loaded and its table shows the
                        // tone, so a 24-bit frame made from it (colours, the channel) is drawn
                        // through the table. Runs that merge the copy's samples themselves or
                        // take thresholds on them are not the view's picture of the tone.
                        if (preview &&
                            (input == Input::Colour24 || tone == Tone::Original ||
                             mode == Mode::Max || mode == Mode::Min || mode == Mode::Marks))
                            continue;
                        const Case c{tone, mode, channel, input, preview};
                        SCOPED_TRACE(std::string(Name(input)) + ", " + Name(tone) +
                                     (preview ? " (PreView)" : "") + ", " + Name(mode) +
                                     ", channel " + std::to_string(channel));
                        EXPECT_EQ(ShownByView(c), "") << "view";
                        EXPECT_EQ(WrittenBySequence(c), "") << "sequence step";
                        if (KeepsSamples16(c, Path::Sequence))
                            EXPECT_EQ(WrittenBySequence(c, kImageTiff), "") << "16-bit TIFF";
                        ++checked;
                    }
    EXPECT_GT(checked, 0);
    EXPECT_TRUE(ui.messages.empty());
}

// The example of the tone pane: with 反転 and channel B a point of grey 65 shows as B:190, and
// the MAX trajectory over grey 60 then grey 200 keeps what is bright on screen (195).
TEST_F(FrameOrderFixture, InvertedGreyShowsInvertedInChannelBAndInTheTrajectory)
{
    Rig rig;
    CZorvelDoc& doc = rig.doc;
    CCiliaViewLogic& view = rig.view;
    theRGBquad.m_showOriginal = 1;
    theRGBquad.m_inverted = 1;
    theRGBquad.m_mapPixels = 1;
    auto load = [&](int grey) {
        const fs::path path = dir / ("grey" + std::to_string(grey) + ".bmp");
        EXPECT_EQ(GreyImage(8, 8, grey)->SaveByType(path, 1, kImageBmp, 1), 1);
        const std::string name = path.string();
        EXPECT_EQ(view.LoadImage(&name, 0), 1);
        return Shown(view, 0);
    };
    theProcessSettings.OutputChannel = 4;
    EXPECT_EQ(load(65), "R:0 G:0 B:190");
    theProcessSettings.OutputChannel = 0;
    EXPECT_EQ(load(65), "R:190 G:190 B:190");

    theProcessSettings.ProcessMode = PROCESS_MAX;
    doc.m_bRunning = 2;
    load(60);
    EXPECT_EQ(load(200), "R:195 G:195 B:195");
    doc.m_bRunning = 0;
}

// PreView: the inversion is in the display copy's colour table, and what is made from the copy
// is made as it is shown: channel B of grey 65 is B:190, and the tracking image (追跡画), the
// copy with a By Value box painted in, stays inverted around the box.
TEST_F(FrameOrderFixture, PreViewKeepsTheInversionInChannelBAndInTheTrackingImage)
{
    Rig rig;
    CZorvelDoc& doc = rig.doc;
    CCiliaViewLogic& view = rig.view;
    theRGBquad.m_showOriginal = 1;
    theRGBquad.m_inverted = 1;
    theRGBquad.m_mapPixels = 0;
    const fs::path path = dir / "grey65.bmp";
    ASSERT_EQ(GreyImage(16, 16, 65)->SaveByType(path, 1, kImageBmp, 1), 1);
    const std::string name = path.string();
    auto shown = [&](int column) { return Shown(view, column); };

    theProcessSettings.OutputChannel = 4;
    ASSERT_EQ(view.LoadImage(&name, 0), 1);
    EXPECT_EQ(shown(0), "R:0 G:0 B:190");
    theProcessSettings.OutputChannel = 0;
    ASSERT_EQ(view.LoadImage(&name, 0), 1);
    EXPECT_EQ(shown(0), "R:190 G:190 B:190");

    // The box covers rows and columns 8 .. 12; the top row's first columns are outside it.
    ASSERT_NE(
        doc.RegisterFigure(
            std::make_unique<CBoxPaintVal>(8.0, 8.0, 12.0, 12.0, 0, 1, RGB(30, 30, 30)), 0, 0),
        nullptr);
    doc.UpdateAllViews(nullptr, HINT_APPLY_PAINT_FIGURES);
    ASSERT_EQ(view.PaintFigures().size(), 1u);
    EXPECT_EQ(shown(0), "R:190 G:190 B:190");
    EXPECT_EQ(shown(7), "R:190 G:190 B:190");
    EXPECT_TRUE(ui.messages.empty());
}

namespace {

enum class RunPane { Bending, Figure };
enum class Lead { None, Stack, Movie };

// A pane of the calculation on a document whose image view measures every frame.
template <class Pane>
struct PaneRun : calctest::PaneOnDocument<Pane> {
    explicit PaneRun(const fs::path& images)
    {
        this->doc->m_strInputDir = images.string() + "/";
        this->pane.m_params = this->doc->m_params;
        this->pane.m_params.scale = 0.001;  // pixels
    }
    // The value written for each row number.
    std::map<int, double> Values(void (Pane::*calculate)(), const std::string& header)
    {
        if (!this->Press(calculate, "r.csv"))
            return {};
        return ValuesByNumber(testsupport::ReadFile(this->dir / "r.csv"), header);
    }
    CCiliaViewLogic view{*this->doc};
};

}  // namespace

// A calculation run over a document that mixes a TIFF stack or a movie row with still rows
// measures the stills as the view shows them, whichever row came first: the inversion and the
// tone curve reach the bending pane's 輝度 (平均) and the drawn-figure pane's 点 / 輝度平均 on
// every still row, as in a document of stills alone.
TEST_F(FrameOrderFixture, CalculationRunsMeasureStillsAlikeBesideStacksAndMovies)
{
    REQUIRE_TOOL("convert");
    REQUIRE_TOOL("ffmpeg");
    const fs::path images = dir / "images";
    fs::create_directories(images);
    // Four stills: a bright square (200, rows and columns 5 .. 24) on 40, where the points lie.
    for (int k = 1; k <= 4; ++k) {
        ASSERT_EQ(BrightSquareStill()->SaveByType(images / ("b" + std::to_string(k) + ".bmp"), 1,
                                                  kImageBmp, 1),
                  1);
    }
    const auto stack = testsupport::RunTool({"convert", "-size", "64x48", "xc:gray(120)",
                                             "xc:gray(130)", "-type", "Grayscale", "-depth", "8",
                                             "-compress", "none", (images / "s.tif").string()});
    ASSERT_EQ(stack.exitCode, 0) << stack.err;
    const auto movie = testsupport::RunTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                             "color=c=0x787878:s=64x48:r=25:d=0.12", "-c:v", "ffv1",
                                             "-pix_fmt", "gray", (images / "m.avi").string()});
    ASSERT_EQ(movie.exitCode, 0) << movie.err;

    const CParamRecord defaults;
    const struct {
        const char* name;
        int showOriginal, inverted;
        int expected;  // what the view shows of 200
    } tones[] = {{"反転", 1, 1, 55}, {"tone curve (gamma 0.7)", 0, 0, 213}};
    for (const auto& tone : tones)
        for (RunPane which : {RunPane::Bending, RunPane::Figure})
            for (Lead lead : {Lead::None, Lead::Stack, Lead::Movie}) {
                SCOPED_TRACE(std::string(tone.name) + ", " +
                             (which == RunPane::Bending ? "bending 輝度 平均" : "点 輝度平均") +
                             (lead == Lead::Stack   ? ", after a stack row"
                              : lead == Lead::Movie ? ", after a movie row"
                                                    : ", stills only"));
                theRGBquad.m_showOriginal = tone.showOriginal;
                theRGBquad.m_inverted = tone.inverted;
                theRGBquad.m_mapPixels = 1;
                theRGBquad.SetToneCurve(defaults.tone_base_i, defaults.tone_base_o,
                                        defaults.tone_gamma, defaults.tone_noise_h,
                                        defaults.tone_noise_l, defaults.tone_amp);
                ASSERT_EQ(theRGBquad.DisplayTable()[200], tone.expected);
                const char* leadName = lead == Lead::Stack ? "s.tif" : "m.avi";
                std::map<int, double> values;
                if (which == RunPane::Bending) {
                    PaneRun<CBendingPane> run(images);
                    run.pane.m_params.nspan = 1;
                    BendingItem(run.pane.m_params) = BEND_BRIGHTNESS;
                    BendingForm(run.pane.m_params) = 2;
                    run.pane.m_params.trimming = 4;
                    theProcessParams.average_along_flagellum = 1;
                    const std::vector<Vec2> chain = {{10, 12}, {12, 12}, {14, 12}, {16, 12}};
                    if (lead != Lead::None)
                        run.SetChain(run.AddRow(0, true, leadName), chain);
                    for (int k = 1; k <= 4; ++k)
                        run.SetChain(run.AddRow(k, true, "b" + std::to_string(k) + ".bmp"), chain);
                    values = run.Values(&CBendingPane::OnCalculate, "frame no.,flagellum");
                } else {
                    PaneRun<CFigurePane> run(images);
                    FigureKind(run.pane.m_params) = 0;
                    FigureItem(run.pane.m_params) = FIG_BRIGHTNESS_MEAN;
                    run.pane.m_params.output_stack = 0;
                    if (lead != Lead::None)
                        run.AddRow(0, true, leadName).m_dots = {Vec2(12000, 14000)};
                    for (int k = 1; k <= 4; ++k)
                        run.AddRow(k, true, "b" + std::to_string(k) + ".bmp").m_dots = {
                            Vec2(12000, 14000)};
                    values = run.Values(&CFigurePane::OnCalculate, "Frame No.,I_0");
                }
                for (int k = 1; k <= 4; ++k)
                    EXPECT_EQ(values[k], tone.expected) << "row " << k;
                if (lead != Lead::None)
                    EXPECT_EQ(values.count(0), 1u);
            }
    theProcessParams.average_along_flagellum = 1;
    theCalcSettings.m_nBrightnessForm = 0;
    EXPECT_TRUE(ui.messages.empty());
}
