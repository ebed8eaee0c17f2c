/*
 * Tests CFigureAnalysis against a live CZorvelDoc: density histograms of an ellipse, profile scans
 * and plots of boxes, and ridge walks along a line. Each test checks the graph the document ends
 * up with, the hints its observers receive and the message boxes the recording UI collects. The
 * Analysis fixture gives the analysis its image through a lambda, so a test can swap `image`
 * before calling and the analysis reads the new one. Several results are checked against numpy or
 * scipy scripts run through RunPython; those tests are skipped when the module is absent.
 */
#include "document/ZorvelDoc.h"
#include "figure/Box.h"
#include "figure/Ellipse.h"
#include "figure/Line.h"
#include "figure/ToolTable.h"
#include "graph/FigureAnalysis.h"
#include "imageview/ImageViewTestSupport.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"
#include "shell/ShellDoc.h"
#include "support/TestSupport.h"
#include "tracking/ViewRuns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <sstream>

namespace {

// Observer that records every hint in arrival order, and also each hint whose payload holds a
// string, paired with that text. Tests count hints such as HINT_TRACK_PANE_LOAD from `hints` and
// look for message text in `lines`.
struct MessageLog : CDocObserver {
    std::vector<std::pair<int, std::string>> lines;
    std::vector<int> hints;
    void OnUpdate(CDocObserver*, int hint, const HintPayload& payload) override
    {
        hints.push_back(hint);
        if (const std::string* text = HintAs<const std::string*>(payload))
            lines.emplace_back(hint, *text);
    }
    // Substring match, so a test can look for one fragment of a formatted message line, such as
    // the level column "   77\t", without knowing the rest of the line.
    bool Has(int hint, const std::string& text) const
    {
        for (const auto& [h, t] : lines)
            if (h == hint && t.find(text) != std::string::npos)
                return true;
        return false;
    }
};

// Members are destroyed in reverse declaration order, so `log` dies before `doc`. The destructor
// body unregisters it first, so the document is not left holding a pointer to a destroyed
// observer.
struct Analysis : ::testing::Test {
    platform::ScopedRecordingUi ui;
    CZorvelDoc doc;
    CFigureAnalysis analysis{doc};
    MessageLog log;
    // Default 120 x 100 grey image; the numpy profile test relies on this 100-row by 120-column
    // shape.
    std::unique_ptr<CDib> image = GreyImage(120, 100);
    Analysis()
    {
        // The lambda reads `image` at call time rather than capturing the pointer, so reassigning
        // `image` inside a test takes effect.
        analysis.m_image = [this] { return image.get(); };
        doc.AddObserver(&log);
    }
    ~Analysis() override { doc.RemoveObserver(&log); }
};

// The 2000 samples from seed 11 cover -20 .. 300, so some fall below level 0 and some above 255.
// That exercises the clamping on both sides against numpy's truncate, clip and 256 unit-bin
// histogram.
TEST(DensityHistogram, AgreesWithNumpyAndClampsLevels)
{
    REQUIRE_PYTHON_MODULE("numpy");
    std::mt19937 random(11);
    std::uniform_real_distribution<double> value(-20.0, 300.0);
    std::vector<double> samples(2000);
    std::string text;
    for (double& s : samples) {
        s = value(random);
        // %.17g round-trips each double exactly, so numpy bins exactly the same values.
        text += platform::Format("%.17g ", s);
    }
    const DensityHistogram h = BuildDensityHistogram(samples.data(), int(samples.size()));
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "s.txt", text);
    auto result = testsupport::RunPython(R"(
import sys, numpy as np
v = np.loadtxt(sys.argv[1])
c, _ = np.histogram(np.clip(np.trunc(v), 0, 255), bins=256, range=(0, 256))
print(' '.join(str(int(x)) for x in c))
)",
                                         {(dir / "s.txt").string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::istringstream in(result.out);
    for (int level = 0; level < 256; ++level) {
        // Starting at -1 means a short numpy output fails the comparison instead of reading as a
        // zero count.
        int expected = -1;
        in >> expected;
        EXPECT_EQ(h.counts[level], expected) << level;
    }
    // 256.7 counts at 255, never at 0 (no wrap-around).
    const double edge[2] = {256.7, -0.5};
    // -0.5 truncates toward zero to 0 rather than flooring to -1, so it is counted at level 0
    // without needing the clamp.
    const DensityHistogram e = BuildDensityHistogram(edge, 2);
    EXPECT_EQ(e.counts[255], 1);
    EXPECT_EQ(e.counts[0], 1);
    // An empty input with a null pointer must give a histogram with no samples.
    EXPECT_EQ(BuildDensityHistogram(nullptr, 0).samples, 0);
}

// y is exactly linear (1.5 + 0.25 k for k = -3 .. 3), so any least-squares line through the chosen
// points returns intercept 1.5 at k = 0 and slope 0.25.
TEST(RidgeFit, SavitzkyGolayAndLine)
{
    std::array<double, 7> y{};
    for (int k = -3; k <= 3; ++k)
        y[k + 3] = 1.5 + 0.25 * k;
    std::array<bool, 7> all{};
    all.fill(true);
    double a = 0, b = 0;
    ASSERT_TRUE(FitRidgeDrifts(y, all, a, b));
    EXPECT_NEAR(a, 1.5, 1e-12);
    EXPECT_NEAR(b, 0.25, 1e-12);
    std::array<bool, 7> four{true, false, true, false, true, false, true};
    ASSERT_TRUE(FitRidgeDrifts(y, four, a, b));
    EXPECT_NEAR(a, 1.5, 1e-12);
    EXPECT_NEAR(b, 0.25, 1e-12);
    // Positions 0, 3 and 6 are chosen here; this three-point mask is rejected, while the
    // four-point one above is accepted.
    std::array<bool, 7> three{true, false, false, true, false, false, true};
    EXPECT_FALSE(FitRidgeDrifts(y, three, a, b));
}

// Every pixel is 77, so all of the ellipse's samples fall at level 77. The graph is 256 levels
// wide and 101 units tall, and its curve has a second point at (77, 100).
TEST_F(Analysis, UniformEllipseGivesOneBarOfAHundredPercent)
{
    image = GreyImage(100, 100, 77);
    CEllipseHist ellipse(40, 40, 60, 70, 0x400080, 1);
    analysis.ShowDensityHistogram(&ellipse);
    ASSERT_TRUE(doc.m_pPlotScale);
    EXPECT_EQ(doc.m_nGraphWidth, 256);
    EXPECT_EQ(doc.m_nGraphHeight, 101);
    ASSERT_EQ(doc.m_graphList.size(), 1u);
    ASSERT_EQ(doc.m_graphList[0].Count(), 2);
    EXPECT_EQ(doc.m_graphList[0].m_points[1].x, 77);
    EXPECT_DOUBLE_EQ(doc.m_graphList[0].m_points[1].y, 100.0);
    EXPECT_EQ(doc.m_curveFigures.size(), 1u);
    EXPECT_TRUE(log.Has(HINT_MESSAGE_HIT, "   77\t"));
    EXPECT_TRUE(log.Has(HINT_MESSAGE_HIT, "100.0"));
    // A successful histogram raises no message box; its results go only to the HINT_MESSAGE_HIT
    // text.
    EXPECT_TRUE(ui.messages.empty());
}

// L is half the box's width rounded, at least 2, and w is half its height rounded, at least 0. For
// example, a width of 10 gives L = 5 and a curve of 11 points.
TEST_F(Analysis, ScanDensityKeepsOrTakesTheBoxSize)
{
    CParamRecord& p = doc.GetParamRecord();
    p.scan_length = 20;
    p.scan_width = 4;
    CBoxProfile box(48, 60, 52, 70, 0x0040ff, 1);
    const double width = box.GetWidth(), height = box.GetHeight();
    const int L = std::max(2, int(std::floor(width * 0.5 + 0.5)));
    const int w = std::max(0, int(std::floor(height * 0.5 + 0.5)));
    // With true, the stored scan length and width (20 and 4) are left alone, yet the profile still
    // takes its 2L + 1 points from the box.
    analysis.ScanDensity(&box, true);
    EXPECT_EQ(p.scan_length, 20);
    EXPECT_EQ(p.scan_width, 4);
    ASSERT_FALSE(doc.m_graphList.empty()) << width << " x " << height;
    EXPECT_EQ(doc.m_graphList[0].Count(), 2 * L + 1);
    EXPECT_EQ(doc.m_nGraphWidth, 2 * L + 1);
    EXPECT_TRUE(log.Has(HINT_MESSAGE_APPEND, "Display profile\n"));
    EXPECT_EQ(std::count(log.hints.begin(), log.hints.end(), HINT_TRACK_PANE_LOAD), 0);
    // With false, the box's halves are written into the parameters and the tracking pane is loaded
    // exactly once.
    analysis.ScanDensity(&box, false);
    EXPECT_EQ(p.scan_length, L);
    EXPECT_EQ(p.scan_width, w);
    EXPECT_EQ(std::count(log.hints.begin(), log.hints.end(), HINT_TRACK_PANE_LOAD), 1);
    // The box's area went to the auxiliary image pane.
    EXPECT_GE(std::count(log.hints.begin(), log.hints.end(), HINT_DIBVIEW_NEW_IMAGE), 1);
}

// The graph width only grows: a longer profile widens the graph and adds curves, but a shorter one
// afterwards leaves the width as it was.
TEST_F(Analysis, LongerProfileWidensTheGraphAndReplots)
{
    CBoxProfile small(48, 60, 52, 66, 0x0040ff, 1);
    CBoxProfile large(48, 40, 52, 90, 0x00ff00, 1);
    analysis.ScanDensity(&small, true);
    const int firstWidth = doc.m_nGraphWidth;
    const std::size_t curves = doc.m_graphList.size();
    analysis.ScanDensity(&large, true);
    EXPECT_GT(doc.m_nGraphWidth, firstWidth);
    EXPECT_GT(doc.m_graphList.size(), curves);
    const int wide = doc.m_nGraphWidth;
    analysis.ScanDensity(&small, true);
    EXPECT_EQ(doc.m_nGraphWidth, wide);
}

TEST_F(Analysis, BoxProfileMakesOrWidensTheGraphByItsColumns)
{
    // The B key's part: the box sampled and its rows averaged before the plot.
    const auto sampled = [this](CElement& box) {
        // The limit passed is the box's own sample count; `outside` receives how many samples fell
        // off the image.
        int outside = 0, limit = box.GetSampleCount();
        ASSERT_GT(box.BuildAreaSamples(), 0);
        ASSERT_NE(box.SampleAreaLimited(image.get(), outside, limit), nullptr);
        ASSERT_EQ(box.AverageRows(), box.GetColumns());
    };
    CBoxProfile narrow(40, 30, 48, 50, 0x0040ff, 1);
    CBoxProfile wide(40, 20, 48, 70, 0x00ff00, 1);
    sampled(narrow);
    sampled(wide);
    const int a = narrow.GetColumns(), b = wide.GetColumns();
    ASSERT_GT(b, a);
    ASSERT_GT(a, 1);

    // No graph yet: columns x 256, x over 0 .. columns - 1.
    analysis.PlotBoxProfile(&narrow);
    ASSERT_NE(doc.m_pPlotScale, nullptr);
    EXPECT_EQ(doc.m_nGraphWidth, a);
    EXPECT_EQ(doc.m_nGraphHeight, 256);
    // The first graph's x axis ends at the last column index (a - 1), whereas a widened graph ends
    // at the column count b.
    EXPECT_DOUBLE_EQ(doc.m_pPlotScale->x1, a - 1.0);
    ASSERT_EQ(doc.m_graphList.size(), 1u);
    const CGraphCurve& first = doc.m_graphList[0];
    ASSERT_EQ(first.Count(), a);
    EXPECT_EQ(first.m_color, 0x0040ffu);
    for (int i = 0; i < a; ++i) {
        EXPECT_DOUBLE_EQ(first.m_points[i].x, i);
        EXPECT_DOUBLE_EQ(first.m_points[i].y, narrow.GetProfile()[i]);
    }
    EXPECT_EQ(doc.m_curveFigures.size(), 1u);  // one polyline per curve

    // A wider box widens the graph (x over 0 .. columns) and plots the first curve again.
    log.hints.clear();
    analysis.PlotBoxProfile(&wide);
    EXPECT_EQ(doc.m_nGraphWidth, b);
    EXPECT_DOUBLE_EQ(doc.m_pPlotScale->x1, double(b));
    EXPECT_EQ(doc.m_graphList.size(), 2u);
    // Each new curve's id is one more than the previous curve's.
    EXPECT_EQ(doc.m_graphList[1].m_nId, doc.m_graphList[0].m_nId + 1);
    EXPECT_EQ(doc.m_curveFigures.size(), 2u);
    // Exactly one redraw per plot; the count here is cumulative from the clear above, so it
    // reaches 2 after the next plot.
    EXPECT_EQ(std::count(log.hints.begin(), log.hints.end(), HINT_DIBVIEW_REDRAW), 1);

    // A narrower one keeps the graph and its axes.
    const std::size_t axes = doc.m_axisFigures.size();
    analysis.PlotBoxProfile(&narrow);
    EXPECT_EQ(doc.m_nGraphWidth, b);
    // The axis figures are not rebuilt when the graph keeps its size, so their count stays the
    // same.
    EXPECT_EQ(doc.m_axisFigures.size(), axes);
    EXPECT_EQ(doc.m_graphList.size(), 3u);
    EXPECT_EQ(std::count(log.hints.begin(), log.hints.end(), HINT_DIBVIEW_REDRAW), 2);

    // A box that was never sampled has no profile: nothing is plotted.
    CBoxProfile bare(10, 10, 20, 20, 0xff, 1);
    // Neither an unsampled box nor a null figure adds a curve; the count stays at 3.
    analysis.PlotBoxProfile(&bare);
    analysis.PlotBoxProfile(nullptr);
    EXPECT_EQ(doc.m_graphList.size(), 3u);
}

// The box corners are fractional, so the samples fall between pixels and bilinear interpolation
// matters. In the numpy reference, profile point k in -L .. L is the mean of 2w + 1 order-1
// samples at a + k·n + j·u for j in -w .. w, with the real part as the row and the imaginary part
// as the column.
TEST_F(Analysis, ProfileEqualsNumpyBandMeans)
{
    REQUIRE_PYTHON_MODULE("scipy");
    // The window guide is disabled for this comparison.
    doc.m_docParams.window_guide_enable = 0;
    CBoxProfile box(50.5, 60.25, 57.5, 70.75, 0x0040ff, 1);
    analysis.ScanDensity(&box, true);
    ASSERT_FALSE(doc.m_graphList.empty());
    const CGraphCurve& curve = doc.m_graphList[0];
    // The curve has 2L + 1 points, so integer division recovers L.
    const int L = curve.Count() / 2;
    const Vec2 a = analysis.m_ptMeasureA, d = analysis.m_ptMeasureB - a;
    // n is u multiplied by (0, -1), which rotates it a quarter turn as complex numbers.
    const Vec2 u = d / std::abs(d), n = u * Vec2(0, -1);
    const int w = std::max(0, int(std::floor(box.GetHeight() * 0.5 + 0.5)));
    testsupport::TempDir dir;
    std::string bytes;
    // Rows are written without padding, in the 100 x 120 shape the script's reshape expects.
    for (int r = 0; r < image->GetHeight(); ++r)
        bytes.append(reinterpret_cast<const char*>(image->RowPtr(r)), image->GetWidth());
    testsupport::WriteFile(dir / "img.raw", bytes);
    auto result = testsupport::RunPython(
        R"(
import sys, numpy as np
from scipy.ndimage import map_coordinates
p = [float(v) for v in sys.argv[2:]]
ar, ac, nr, nc, ur, uc, L, w = p
L = int(L); w = int(w)
img = np.fromfile(sys.argv[1], dtype=np.uint8).reshape(100, 120).astype(float)
k = np.arange(-L, L + 1)[:, None]; j = np.arange(-w, w + 1)[None, :]
rows = ar + k * nr + j * ur; cols = ac + k * nc + j * uc
s = map_coordinates(img, [rows.ravel(), cols.ravel()], order=1).reshape(rows.shape)
print(' '.join(repr(float(v)) for v in s.mean(axis=1)))
)",
        {(dir / "img.raw").string(), platform::Format("%.17g", a.real()),
         platform::Format("%.17g", a.imag()), platform::Format("%.17g", n.real()),
         platform::Format("%.17g", n.imag()), platform::Format("%.17g", u.real()),
         platform::Format("%.17g", u.imag()), std::to_string(L), std::to_string(w)});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::istringstream in(result.out);
    for (int i = 0; i < curve.Count(); ++i) {
        double expected = 0;
        ASSERT_TRUE(in >> expected);
        EXPECT_NEAR(curve.m_points[i].y, expected, 1e-9) << i;
        // Curve x values run from -L to L, centred on the measure point A.
        EXPECT_EQ(curve.m_points[i].x, i - L);
    }
}

// Degenerate figures must not crash. Any message a zero-size box raises must be the invalid-points
// one, and any curve it leaves must hold only finite values.
TEST_F(Analysis, ZeroSizeFiguresAndMissingImage)
{
    CBoxProfile flat(50, 60, 50, 60, 0x0040ff, 1);
    analysis.ScanDensity(&flat, true);
    for (const auto& m : ui.messages)
        EXPECT_EQ(m.text, kInputPointsInvalid);
    for (const CGraphCurve& c : doc.m_graphList)
        for (const GraphPoint& p : c.m_points)
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    CEllipseHist dot(30, 30, 30, 30, 0x400080, 1);
    analysis.ShowDensityHistogram(&dot);
    CLinePeak still(40, 40, 40, 40, 0x800080, 1);
    ui.Clear();
    // A zero-length line is reported with exactly one invalid-points message.
    analysis.WalkRidge(&still);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kInputPointsInvalid);
    // With no image, the scan must simply return, and the box-profile command is reported as
    // unable to run.
    analysis.m_image = [] { return static_cast<const CDib*>(nullptr); };
    analysis.ScanDensity(&flat, true);
    EXPECT_FALSE(analysis.CanRun(ID_FIG_BXPROFILE));
}

// 120 x 120 grey, a bright vertical ridge along column 60.
std::unique_ptr<CDib> RidgeImage()
{
    // Base level 20 plus a Gaussian peak of 200 with a width of 1.5 columns. Column 60 reads 220;
    // column 63, two widths away, reads about 20 + 200·e^-2 ≈ 47.
    auto ridge = GreyImage(120, 120, 0);
    for (int r = 0; r < 120; ++r)
        for (int c = 0; c < 120; ++c)
            ridge->RowPtr(r)[c] =
                static_cast<std::uint8_t>(20 + 200 * std::exp(-0.5 * std::pow((c - 60) / 1.5, 2)));
    return ridge;
}

// Wherever the image view scans a profile, one that lies mostly outside the image says so
// before "Input points invalid!"; during the tracking pane's queue run only the second shows.
TEST_F(Analysis, ScansOutOfTheImageSayWhy)
{
    image = RidgeImage();
    doc.SetActiveLayer(LAYER_BMP);
    CParamRecord& p = doc.GetParamRecord();
    const int savedLength = p.scan_length;
    // Each case has a label for the trace and a closure that triggers one kind of out-of-image
    // scan.
    struct Case {
        const char* scan;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"scan density of a box beyond the image's corner",
         [&] {
             CBoxProfile box(300, 300, 310, 340, 0x0040ff, 1);
             analysis.ScanDensity(&box, true);
         }},
        {"ridge walk beyond the image",
         [&] {
             CLinePeak line(400, 461, 430, 461, 0x800080, 1);
             analysis.WalkRidge(&line);
         }},
        {"the ridge walk's last profile, longer than the image is wide",
         [&] {
             // This line lies inside the image, but a scan length of 500 exceeds the image's
             // 120-pixel width, so the walk's last profile runs off the image.
             p.scan_length = 500;
             CLinePeak line(50, 61, 80, 61, 0x800080, 1);
             analysis.WalkRidge(&line);
         }},
    };
    const std::string outOfArea(TrackingNoticeText(TrackingNotice::ScanOutOfArea));
    // The notice text is pinned here, so the per-case comparison below checks the exact wording.
    ASSERT_EQ(outOfArea, "Scanning out of area!\n\nAdjust the size of tracking box.\n");
    for (int queueRun : {0, 1})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.scan) + (queueRun ? ", queue run" : ""));
            // Restored on every pass, because the third case raises scan_length and would
            // otherwise affect the cases after it.
            p.scan_length = savedLength;
            DocExtras().queueRunFlag = queueRun;
            ui.Clear();
            c.run();
            // The flag is cleared straight after the run, so a queue-run pass cannot leak into the
            // next case.
            DocExtras().queueRunFlag = 0;
            std::vector<std::string> said;
            for (const auto& m : ui.messages)
                said.push_back(m.text);
            std::vector<std::string> expected;
            if (!queueRun)
                expected.push_back(outOfArea);
            expected.push_back(kInputPointsInvalid);
            EXPECT_EQ(said, expected);
        }
    p.scan_length = savedLength;
}

// On the ridge image the walk reports a found ridge and leaves 15 profile boxes and 14 chain
// points in the bitmap layer.
TEST_F(Analysis, RidgeWalkFollowsAClearRidge)
{
    image = RidgeImage();
    doc.SetActiveLayer(LAYER_BMP);
    CLinePeak line(50, 61, 80, 61, 0x800080, 1);
    analysis.WalkRidge(&line);
    EXPECT_TRUE(log.Has(HINT_MESSAGE_HIT, kRidgeFound))
        << (ui.messages.empty() ? "" : ui.messages[0].text);
    CFigureList* boxes = doc.GetFigureList(ID_FIG_BXPROFILE, LAYER_BMP);
    CFigureList* chains = doc.GetFigureList(ID_FIG_CHAIN, LAYER_BMP);
    ASSERT_TRUE(boxes && chains);
    EXPECT_EQ(boxes->size(), 15u);
    EXPECT_EQ(chains->size(), 14u);
    // The chain points lie on the ridge.
    for (const auto& point : *chains)
        EXPECT_NEAR(point->GetPosition().imag(), 60.0, 0.5);
}

TEST_F(Analysis, RidgeWalkStepsByTheCourseStep)
{
    // The ridge of the test above; the course step (the tracking pane's 方向歩幅, half the
    // sigma limit by default) differs from the tracer's step.
    image = RidgeImage();
    doc.SetActiveLayer(LAYER_BMP);
    const double saved = TrackingValues().directionStep;
    // The course step (1.5) is set apart from the tracker's advance (1.0) so the two cannot be
    // mistaken for each other. It is restored right after the walk, before any assertion can
    // return early.
    TrackingValues().directionStep = 1.5;
    doc.m_params.advance_in_tracking = 1.0;
    CLinePeak line(50, 61, 80, 61, 0x800080, 1);
    analysis.WalkRidge(&line);
    TrackingValues().directionStep = saved;
    EXPECT_TRUE(log.Has(HINT_MESSAGE_HIT, kRidgeFound));
    CFigureList* boxes = doc.GetFigureList(ID_FIG_BXPROFILE, LAYER_BMP);
    ASSERT_TRUE(boxes);
    ASSERT_GE(boxes->size(), 14u);
    // Each pass scans seven positions one course step apart along the line's direction.
    for (std::size_t pass = 0; pass < 2; ++pass)
        for (std::size_t k = 1; k < 7; ++k) {
            // Only neighbours within a pass are compared (k starts at 1), so the gap between the
            // two passes, boxes 6 and 7, is not checked.
            const std::size_t i = pass * 7 + k;
            EXPECT_NEAR(std::abs((*boxes)[i]->GetPosition() - (*boxes)[i - 1]->GetPosition()), 1.5,
                        1e-9)
                << i;
        }
}

}  // namespace
