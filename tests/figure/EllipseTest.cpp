#include "FigureTestHelpers.h"
#include "figure/Ellipse.h"
#include "figure/EllipsePaint.h"
#include "figure/RecordingSurface.h"
#include "figure/ToolTable.h"
#include "figure/UnitCircle.h"
#include "platform/Ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <thread>

using namespace figuretest;
using Op = CRecordingSurface::Op;

namespace {

std::vector<Vec2> Sorted(std::vector<Vec2> points)
{
    std::sort(points.begin(), points.end(), [](Vec2 a, Vec2 b) {
        return a.real() != b.real() ? a.real() < b.real() : a.imag() < b.imag();
    });
    return points;
}

}  // namespace

TEST(Ellipse, PointsInside)
{
    // A circle of diameter 5: a 6 x 6 grid at +-0.5, +-1.5, +-2.5 keeps the 16 inner points.
    CEllipse circle(0, 0, 2.5, 2.5, 0, 1);
    EXPECT_EQ(circle.GetColumns(), 6);
    EXPECT_EQ(circle.GetRows(), 6);
    ASSERT_EQ(circle.BuildAreaSamples(), 16);
    for (const Vec2& p : circle.GetSamplePoints()) {
        EXPECT_LE(std::fabs(p.real()), 1.5);
        EXPECT_LE(std::fabs(p.imag()), 1.5);
    }
    EXPECT_EQ(circle.GetSampleCount(), 16);

    // Extent (0, 5): one row of 11; the centre and both ends are left out.
    CEllipse flat(0, 0, 0, 5, 0, 1);
    EXPECT_EQ(flat.GetColumns(), 11);
    EXPECT_EQ(flat.GetRows(), 1);
    ASSERT_EQ(flat.BuildAreaSamples(), 8);
    const std::vector<Vec2> expected = {{0, -4}, {0, -3}, {0, -2}, {0, -1},
                                        {0, 1},  {0, 2},  {0, 3},  {0, 4}};
    EXPECT_EQ(flat.GetSamplePoints(), expected);

    CEllipse none(0, 0, 0, 0, 0, 1);
    EXPECT_EQ(none.BuildAreaSamples(), 0);

    // The inside rule uses the point's polar angle t: on an ellipse of semi-axes 4 and 2 the
    // point (3, 2) (distance 3.61) lies beyond |(4 cos t, 2 sin t)| = 3.51.
    CEllipse wide(0, 0, 4, 2, 0, 1);
    wide.BuildAreaSamples();
    const auto& kept = wide.GetSamplePoints();
    EXPECT_EQ(std::count(kept.begin(), kept.end(), Vec2(2, 1)), 1);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), Vec2(3, 2)), 0);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), Vec2(0, 2)), 0);  // on the boundary

    // A point exactly on the boundary is outside, whatever rounding an angle would bring: on
    // semi-axes 5 and 8, (4, 6) has |s|^4 = 52^2 = 5^2 4^2 + 8^2 6^2.
    CEllipse exact(0, 0, 5, 8, 0, 1);
    exact.BuildAreaSamples();
    const auto& inside = exact.GetSamplePoints();
    for (Vec2 p : {Vec2(4, 6), Vec2(-4, 6), Vec2(4, -6), Vec2(-4, -6)})
        EXPECT_EQ(std::count(inside.begin(), inside.end(), p), 0) << p;
    EXPECT_EQ(std::count(inside.begin(), inside.end(), Vec2(4, 5)), 1);
    EXPECT_EQ(std::count(inside.begin(), inside.end(), Vec2(0, 0)), 1);  // the centre

    // The rows are no longer full: row averages are refused and the old profile stays.
    EXPECT_EQ(wide.AverageRows(), 0);
    EXPECT_EQ(wide.GetProfile(), nullptr);
}

TEST(Ellipse, KindsTypeTestAndLabels)
{
    CEllipse e(10, 10, 13, 15, 0, 1);
    EXPECT_EQ(e.GetKind(), ID_FIG_ELLIPSE);
    EXPECT_EQ(e.IsBox(), 0);
    EXPECT_EQ(CEllipseHist(0, 0, 1, 1, 0, 1).IsBox(), 0);
    EXPECT_EQ(CEllipseTraceFilter(0, 0, 1, 1, 0, 1).IsBox(), 0);
    EXPECT_EQ(CEllipseTraceFilter(0, 0, 1, 1, 0, 1).GetKind(), ID_FIG_ELLIPSETRACE);
    EXPECT_EQ(CEllipseSampling(0, 0, 1, 1, 0, 1).GetKind(), ID_FIG_SAMPLING);
    EXPECT_EQ(CEllipseSampling(0, 0, 1, 1, 0, 1).UsesFilter(), 0);
    CFigureFields f;
    e.FormatFields(f, 0, 1.0);
    EXPECT_EQ(f.label1, "D1");
    EXPECT_EQ(f.label2, "D2");
    EXPECT_EQ(f.value1, " 10.0");
    EXPECT_EQ(f.value2, " 6.0");
    f.value1 = "8";
    f.value2 = "4";
    ASSERT_EQ(e.ParseFields(f, 0, 1.0), 1);
    EXPECT_EQ(e.GetCorner(2), Vec2(2, 4));
}

TEST(Ellipse, OutlineGuideAndFill)
{
    CEllipse e(50, 60, 40, 52, 0x0000FF, 1);  // extent (-10, -8)
    e.SetAngle(0.3);
    CRecordingSurface dc;
    e.Draw(dc, 1.5, nullptr, 0);
    auto polygons = dc.CallsOf(Op::Polygon);
    ASSERT_EQ(polygons.size(), 1u);
    const auto outline = dc.PolygonPoints(polygons[0]);
    ASSERT_EQ(outline.size(), 360u);
    // The outline of a negative extent is that of its absolute values.
    CUnitCircle::ViewPoints expected;
    theUnitCircle.ToViewPoints(50, 60, std::cos(0.3), std::sin(0.3), 10, 8, 1.5, expected);
    EXPECT_TRUE(std::equal(outline.begin(), outline.end(), expected.begin()));
    EXPECT_EQ(dc.CallsOf(Op::Ellipse).size(), 1u);  // the centre marker

    // The guide of the selected ellipse: the dotted rectangle of the turned corners and the line.
    CRecordingSurface guide;
    e.SetEditMode(EDIT_ROTATE);
    e.Draw(guide, 1.0, &e, 0);
    polygons = guide.CallsOf(Op::Polygon);
    ASSERT_EQ(polygons.size(), 2u);
    EXPECT_EQ(polygons[1].pen.style, PenStyle::Dot);
    const auto rectangle = guide.PolygonPoints(polygons[1]);
    ASSERT_EQ(rectangle.size(), 4u);
    const Vec2 dir(std::cos(0.3), std::sin(0.3));
    EXPECT_EQ(rectangle[0], ImageToView(Vec2(50, 60) + VecRotate(Vec2(10, 8), dir), 1.0));
    EXPECT_EQ(rectangle[2], ImageToView(Vec2(50, 60) + VecRotate(Vec2(-10, -8), dir), 1.0));
    EXPECT_EQ(guide.Lines().size(), 1u);

    // A filled ellipse fills its outline and draws no marker.
    CEllipsePaint paint(20, 20, 25, 23, 0, 1, 0x00303030);
    CRecordingSurface filled;
    paint.Draw(filled, 1.0, nullptr, 0);
    polygons = filled.CallsOf(Op::Polygon);
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0].pen, DrawPen::Null());
    EXPECT_EQ(polygons[0].brush.style, BrushStyle::Solid);
    EXPECT_TRUE(filled.CallsOf(Op::Ellipse).empty());
}

TEST(Ellipse, WithoutSamplesTheMeanIsZeroAndQuiet)
{
    auto image = GreyImage(10, 10, [](int, int) { return 200; });
    platform::ScopedRecordingUi ui;
    CEllipse none(-50, -50, -50, -50, 0, 1);  // no point, and far outside the image
    double sum = 7;
    EXPECT_EQ(none.MeanBrightness(image.get(), sum), 0.0);
    EXPECT_EQ(sum, 0.0);
    EXPECT_EQ(none.GetMeanBrightness(image.get()), 0.0);
    EXPECT_EQ(none.GetTotalBrightness(image.get()), 0.0);
    int outside = -1, limit = 9;
    EXPECT_EQ(none.SampleAreaLimited(image.get(), outside, limit), nullptr);
    EXPECT_EQ(outside, -1);
    EXPECT_EQ(limit, 9);
    EXPECT_TRUE(ui.beeps.empty());
    EXPECT_TRUE(ui.statusTexts.empty());

    CEllipse some(5, 5, 7, 7, 0, 1);
    some.SetUseFilter(0);
    EXPECT_DOUBLE_EQ(some.MeanBrightness(image.get(), sum), 200.0);
    EXPECT_DOUBLE_EQ(sum, 200.0 * some.GetSampleCount());
}

TEST(Ellipse, GridFollowsTheSizeNotThePosition)
{
    CEllipse e(20, 20, 24, 23, 0, 1);
    const int n = e.BuildAreaSamples();
    const auto grid = Sorted(e.GetSamplePoints());
    e.MoveBy(3, -4);
    e.RotateTo(40, 40);
    EXPECT_EQ(e.BuildAreaSamples(), n);
    EXPECT_EQ(Sorted(e.GetSamplePoints()), grid);
    e.DragHandleTo(e.GetPosition().real() + 1, e.GetPosition().imag() + 1);
    EXPECT_NE(e.BuildAreaSamples(), n);
}

TEST(Ellipse, DrawingAndSamplingOnTwoThreadsDoNotShareBuffers)
{
    // Drawing on the user-interface thread and sampling the outline elsewhere at the same time
    // must each see their own points.
    auto image = GreyImage(64, 64, [](int r, int c) { return (r * 5 + c * 3) % 256; });
    CEllipse drawn(30, 30, 40, 35, 0, 1);
    CUnitCircle::ViewPoints expected;
    theUnitCircle.ToViewPoints(30, 30, 1, 0, 10, 5, 1.0, expected);
    CEllipsePaintSmpl sampled(32, 28, 36, 31, 0, 1, 0);
    sampled.SampleFillColor(image.get());
    const COLORREF value = sampled.GetFillColor();

    std::atomic<int> wrongOutlines{0}, wrongValues{0};
    std::thread worker([&] {
        CEllipsePaintSmpl mine(32, 28, 36, 31, 0, 1, 0);
        for (int i = 0; i < 300; ++i) {
            mine.SampleFillColor(image.get());
            wrongValues += mine.GetFillColor() != value;
        }
    });
    for (int i = 0; i < 300; ++i) {
        CRecordingSurface dc;
        drawn.DrawOutline(dc, 1.0);
        const auto points = dc.PolygonPoints(dc.CallsOf(Op::Polygon).at(0));
        wrongOutlines += !std::equal(points.begin(), points.end(), expected.begin());
    }
    worker.join();
    EXPECT_EQ(wrongOutlines, 0);
    EXPECT_EQ(wrongValues, 0);
}
