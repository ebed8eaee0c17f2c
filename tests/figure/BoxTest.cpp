#include "FigureTestHelpers.h"
#include "figure/Box.h"
#include "figure/RecordingSurface.h"
#include "figure/ToolTable.h"
#include "platform/Ui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace figuretest;
using Op = CRecordingSurface::Op;

TEST(Box, Construction)
{
    CBox box(10, 20, 14, 25, 0x123456, 1);
    EXPECT_EQ(box.GetKind(), ID_FIG_BOX);
    EXPECT_EQ(box.GetCorner(0), Vec2(-4, -5));
    EXPECT_EQ(box.GetCorner(1), Vec2(4, -5));
    EXPECT_EQ(box.GetCorner(2), Vec2(4, 5));
    EXPECT_EQ(box.GetCorner(3), Vec2(-4, 5));
    EXPECT_EQ(box.GetWidth(), 10.0);
    EXPECT_EQ(box.GetHeight(), 8.0);
    EXPECT_EQ(box.GetColumns(), 11);
    EXPECT_EQ(box.GetRows(), 9);
    EXPECT_EQ(box.GetSampleCount(), 99);
    EXPECT_EQ(box.GetLength(), std::sqrt(41.0));
    EXPECT_EQ(box.GetHandleOffset(), Vec2(4, 5));
    EXPECT_EQ(box.GetAngle(), 0.0);
    EXPECT_EQ(box.GetDirection(), Vec2(1, 0));
    EXPECT_EQ(box.UsesFilter(), 1);

    // Equal points: one sample at the centre.
    CBox dot(3, 4, 3, 4, 0, 1);
    EXPECT_EQ(dot.GetSampleCount(), 1);
    ASSERT_EQ(dot.BuildAreaSamples(), 1);
    EXPECT_EQ(dot.GetSamplePoints()[0], Vec2(0, 0));

    // A corner above and to the left: negative sizes, the same grid from the smallest offsets.
    CBox up(10, 20, 6.6, 15.2, 0, 1);
    EXPECT_NEAR(up.GetWidth(), -9.6, 1e-12);
    EXPECT_NEAR(up.GetHeight(), -6.8, 1e-12);
    EXPECT_EQ(up.GetColumns(), 11);
    EXPECT_EQ(up.GetRows(), 8);
    ASSERT_EQ(up.BuildAreaSamples(), 88);
    EXPECT_TRUE(Near(up.GetSamplePoints()[0], Vec2(-3.4, -4.8)));
    EXPECT_TRUE(Near(up.GetSamplePoints()[12], Vec2(-2.4, -3.8)));  // row 1, column 1
}

TEST(Box, GridSizeAndRowSamples)
{
    CBox box(0, 0, 4, -5, 0, 1);  // W = -10
    EXPECT_EQ(box.GetGridSize(0), (GridSize{11, 9}));
    EXPECT_EQ(box.GetGridSize(-7), (GridSize{7, 9}));
    EXPECT_EQ(box.GetGridSize(3), (GridSize{3, 9}));

    // n points per row from the smallest y, W / n apart (W keeps its sign).
    ASSERT_EQ(box.BuildRowSamples(4), 36);
    EXPECT_TRUE(Near(box.GetSamplePoints()[0], Vec2(-4, -5)));
    EXPECT_TRUE(Near(box.GetSamplePoints()[1], Vec2(-4, -7.5)));
    EXPECT_TRUE(Near(box.GetSamplePoints()[4], Vec2(-3, -5)));
    ASSERT_EQ(box.BuildRowSamples(0), 9);
    EXPECT_TRUE(Near(box.GetSamplePoints()[1], Vec2(-3, -5)));
    // A row build replaces the area grid, which the next area build puts back.
    EXPECT_EQ(box.BuildAreaSamples(), 99);
    EXPECT_TRUE(Near(box.GetSamplePoints()[1], Vec2(-4, -4)));
}

TEST(Box, HandlesAtCornersAndSides)
{
    CBox box(10, 20, 14, 25, 0, 1);
    box.RotateTo(10, 30);  // straight to the right: 90 degrees
    const Vec2 c = box.GetPosition();
    const Vec2 dir(0, 1);
    EXPECT_EQ(box.GetExpandHandle(1.0), ImageToView(c + VecRotate(Vec2(4, 5), dir), 1.0));
    EXPECT_EQ(box.GetHExpandHandle(1.0), ImageToView(c + VecRotate(Vec2(0, 5), dir), 1.0));
    EXPECT_EQ(box.GetVExpandHandle(1.0), ImageToView(c + VecRotate(Vec2(4, 0), dir), 1.0));
    EXPECT_EQ(box.GetMoveHandle(2.0), ImageToView(c, 2.0));
    // The rotate handle's device point is the V_Expand handle's.
    CRecordingSurface dc;
    dc.deviceOffset = {100, 200};
    EXPECT_EQ(box.GetRotateHandleDP(dc, 1.0), dc.LogicalToDevice(box.GetVExpandHandle(1.0)));

    // The invalid rectangle spans the turned corners.
    const ViewRect r = box.GetInvalidRect(1.0, 0);
    EXPECT_EQ(r, InvalidRectAround(Vec2(5, 16), Vec2(15, 24), 3.0, 1.0));
    EXPECT_EQ(box.GetInvalidRect(1.0, 1), InvalidRectAround(Vec2(5, 16), Vec2(15, 24), 10.0, 1.0));
}

TEST(Box, RotateKeepsCornerTwoTowardsTheMouse)
{
    CBox box(0, 0, 4, 5, 0, 1);
    box.RotateTo(0, 10);
    EXPECT_DOUBLE_EQ(box.GetAngleDegrees(), std::numbers::pi / 2 * 57.295708708359754);
    EXPECT_TRUE(Near(box.GetDirection(), Vec2(0, 1)));
    EXPECT_EQ(box.GetHandleOffset(), Vec2(0, 10));
    EXPECT_EQ(box.GetCorner(2), Vec2(4, 5));  // the size does not change

    CBox flipped(0, 0, -4, 5, 0, 1);  // ex < 0
    flipped.RotateTo(0, 10);
    EXPECT_DOUBLE_EQ(flipped.GetAngle(), std::numbers::pi / 2);
    EXPECT_TRUE(Near(flipped.GetDirection(), Vec2(0, -1)));
}

TEST(Box, DragHandle)
{
    CBox box(0, 0, 2, 2, 0, 1);
    box.DragHandleTo(6, 2);  // 6 along the axis, 2 across
    EXPECT_EQ(box.GetCorner(2), Vec2(6, 2));
    EXPECT_EQ(box.GetCorner(0), Vec2(-6, -2));
    EXPECT_EQ(box.GetWidth(), 4.0);
    EXPECT_EQ(box.GetHeight(), 12.0);
    EXPECT_EQ(box.GetSampleCount(), 5 * 13);
    EXPECT_EQ(box.GetHandleOffset(), Vec2(6, 2));
    EXPECT_EQ(box.GetLength(), std::hypot(6.0, 2.0));
    {
        KeysDown caps(false, true);
        box.DragHandleTo(6, 2);  // a square in "Expand" with Caps Lock
        EXPECT_EQ(box.GetCorner(2), Vec2(6, 6));
        EXPECT_EQ(box.GetWidth(), 12.0);
        EXPECT_EQ(box.GetHeight(), 12.0);
        box.DragHandleTo(-1, -3);  // the larger part is y: x takes its size, keeps its sign
        EXPECT_TRUE(Near(box.GetCorner(2), Vec2(-3, -3)));
    }

    // In a turned frame the mouse is measured along the box's own axes.
    CBox turned(0, 0, 1, 1, 0, 1);
    turned.SetAngle(std::numbers::pi / 2);
    turned.DragHandleTo(-2, 6);
    EXPECT_TRUE(Near(turned.GetCorner(2), Vec2(6, 2)));

    // H_Expand sets only the width; with Shift the height takes its size, keeping its sign.
    CBox side(0, 0, -4, 3, 0, 1);
    side.SetEditMode(EDIT_H_EXPAND);
    side.DragHandleTo(9, 5);
    EXPECT_TRUE(Near(side.GetCorner(2), Vec2(-4, 5)));
    {
        KeysDown shift(true);
        side.DragHandleTo(9, 7);
        EXPECT_TRUE(Near(side.GetCorner(2), Vec2(-7, 7)));
        // Caps Lock alone constrains only "Expand".
    }
    {
        KeysDown caps(false, true);
        side.DragHandleTo(9, 2);
        EXPECT_TRUE(Near(side.GetCorner(2), Vec2(-7, 2)));
    }
    side.SetEditMode(EDIT_V_EXPAND);
    side.DragHandleTo(3, 100);
    EXPECT_TRUE(Near(side.GetCorner(2), Vec2(3, 2)));
    side.SetEditMode(EDIT_MOVE);
    side.DragHandleTo(50, 50);
    EXPECT_TRUE(Near(side.GetCorner(2), Vec2(3, 2)));

    // Across the centre along the axis: the stored angle turns by pi, cos and sin stay.
    CBox across(0, 0, 3, 3, 0, 1);
    across.DragHandleTo(-5, 1);
    EXPECT_EQ(across.GetAngle(), std::numbers::pi);
    EXPECT_EQ(across.GetAngleDegrees(), std::numbers::pi * 57.295708708359754);
    EXPECT_EQ(across.GetDirection(), Vec2(1, 0));
}

TEST(Box, MeasuringPoints)
{
    CBox box(10, 20, 14, 25, 0, 1);
    box.SetAngle(std::numbers::pi / 2);
    const Vec2 dir = box.GetDirection();
    EXPECT_TRUE(Near(box.GetPoint(1, 0), Vec2(10, 20) + 4.0 * dir));
    EXPECT_EQ(box.GetPoint(2, 0), Vec2(14, 25));  // unturned
    EXPECT_EQ(box.GetPoint(3, 0), Vec2(0, 0));
    EXPECT_EQ(box.GetPoint(3, 7), Vec2(1, 0));
    EXPECT_TRUE(Near(box.GetPoint(4, 0), Vec2(10, 20) - 4.0 * dir));
    EXPECT_TRUE(Near(box.GetPoint(5, 0), -4.0 * dir));
    EXPECT_EQ(box.GetPoint(0, 0), Vec2(10, 20));
    EXPECT_EQ(box.GetPoint(9, 1), Vec2(10, 20));
    EXPECT_EQ(box.GetPointCount(), 0);
}

TEST(Box, DrawsItsOutlineAndMarker)
{
    CBox box(10, 20, 12, 23, 0x00FF00, 2);
    CRecordingSurface dc;
    box.Draw(dc, 1.0, nullptr, 0);
    auto polygons = dc.CallsOf(Op::Polygon);
    ASSERT_EQ(polygons.size(), 1u);
    const std::vector<ViewPoint> expected = {{17, 8}, {17, 12}, {23, 12}, {23, 8}};
    EXPECT_EQ(dc.PolygonPoints(polygons[0]), expected);
    EXPECT_EQ(polygons[0].pen, DrawPen::Solid(2, 0x00FF00));
    EXPECT_EQ(polygons[0].brush, DrawBrush::Null());
    auto markers = dc.CallsOf(Op::Ellipse);
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0].rect, (ViewRect{19, 9, 22, 12}));

    // FillRegion paints the outline at zoom 1 around the given origin.
    CRecordingSurface fill;
    box.FillRegion(fill, 10, 20, 1);
    polygons = fill.CallsOf(Op::Polygon);
    ASSERT_EQ(polygons.size(), 1u);
    const std::vector<ViewPoint> moved = {{-3, -2}, {-3, 2}, {3, 2}, {3, -2}};
    EXPECT_EQ(fill.PolygonPoints(polygons[0]), moved);
    EXPECT_EQ(polygons[0].pen, DrawPen::Null());
}

TEST(Box, SamplingLimitsAndMeans)
{
    auto image = GreyImage(40, 30, [](int r, int c) { return 2 * r + c; });
    platform::ScopedRecordingUi ui;
    CBox box(10, 20, 14, 25, 0, 1);
    box.SetUseFilter(0);
    ASSERT_EQ(box.BuildAreaSamples(), 99);
    int outside = -1, limit = 50;
    ASSERT_NE(box.SampleAreaLimited(image.get(), outside, limit), nullptr);
    EXPECT_EQ(limit, 20);  // a fifth of 99, rounded
    EXPECT_EQ(outside, 0);
    limit = 12;
    box.SampleAreaLimited(image.get(), outside, limit);
    EXPECT_EQ(limit, 12);

    // The grid is one pixel apart: the mean of a linear image is its value at the centre.
    double sum = 0;
    EXPECT_DOUBLE_EQ(box.MeanBrightness(image.get(), sum), 2 * 10 + 20);
    EXPECT_DOUBLE_EQ(sum, 99.0 * 40);
    EXPECT_EQ(box.GetLastImage(), image.get());
    EXPECT_TRUE(ui.beeps.empty());
    EXPECT_DOUBLE_EQ(box.GetTotalBrightness(image.get()), 99.0 * 40);

    // Half outside: one beep and one status text; the outside pixels count as 0.
    CBox edge(10, 0, 10, 4, 0, 1);  // columns -4 .. 4, one row
    edge.SetUseFilter(0);
    const double mean = edge.MeanBrightness(image.get(), sum);
    EXPECT_DOUBLE_EQ(mean, (20 + 21 + 22 + 23 + 24) / 9.0);
    EXPECT_EQ(edge.GetOutsideCount(), 4);
    EXPECT_EQ(ui.beeps, std::vector<int>{2});
    ASSERT_EQ(ui.statusTexts.size(), 1u);
    EXPECT_EQ(ui.statusTexts[0].second, kOutsideSamplingText);

    // SampleArea reads what the last build made; row averages give one value per column.
    int out = -1;
    const double* grey = box.SampleArea(image.get(), out);
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(box.AverageRows(), 11);
    EXPECT_DOUBLE_EQ(box.GetProfile()[0], 2 * 10 + 15);

    // Without an image: 0, the sum untouched.
    sum = 5;
    EXPECT_EQ(box.MeanBrightness(nullptr, sum), 0.0);
    EXPECT_EQ(sum, 5.0);
    EXPECT_EQ(box.GetLastImage(), nullptr);
}

TEST(Box, GridIsKeptWhileOnlyThePositionOrAngleChanges)
{
    auto image = GreyImage(80, 80, [](int r, int c) { return r + 2 * c; });
    CBox box(20, 20, 25, 23, 0, 1);
    box.SetUseFilter(0);
    double sum = 0;
    EXPECT_DOUBLE_EQ(box.MeanBrightness(image.get(), sum), 20 + 40);
    const std::vector<Vec2> grid = box.GetSamplePoints();
    box.MoveBy(10, 5);
    EXPECT_DOUBLE_EQ(box.MeanBrightness(image.get(), sum), 30 + 50);
    box.SetAngle(std::numbers::pi);  // half a turn: the same pixels
    EXPECT_DOUBLE_EQ(box.MeanBrightness(image.get(), sum), 30 + 50);
    EXPECT_EQ(box.GetSamplePoints(), grid);

    // A new size builds a new grid.
    box.DragHandleTo(29, 23);  // (1, 2) in the half-turned frame
    EXPECT_EQ(box.BuildAreaSamples(), 5 * 3);
    EXPECT_EQ(box.GetSamplePoints().size(), 15u);
    EXPECT_DOUBLE_EQ(box.MeanBrightness(image.get(), sum), 30 + 50);

    // A copy of another size replaces the grid as well.
    CBox other(0, 0, 1, 1, 0, 1);
    box.CopyFrom(other);
    EXPECT_EQ(box.BuildAreaSamples(), 9);
}

TEST(Box, CopyTakesCornersGridAndImage)
{
    auto image = GreyImage(40, 40, [](int, int) { return 9; });
    CBox a(10, 10, 13, 12, 0x10, 1);
    a.SetUseFilter(0);
    double sum;
    a.MeanBrightness(image.get(), sum);
    CBox b(0, 0, 1, 1, 0x20, 3);
    b.BuildAreaSamples();
    b.SampleGrey(image.get());
    ASSERT_FALSE(b.GetGreyBuffer().empty());
    b.CopyFrom(a);
    EXPECT_EQ(b.GetCorner(2), Vec2(3, 2));
    EXPECT_EQ(b.GetColumns(), 5);
    EXPECT_EQ(b.GetRows(), 7);
    EXPECT_EQ(b.GetSampleCount(), a.GetSampleCount());
    EXPECT_EQ(b.GetLastImage(), image.get());
    EXPECT_EQ(b.UsesFilter(), 0);
    EXPECT_TRUE(b.GetGreyBuffer().empty());
    EXPECT_EQ(b.GetOutsideCount(), 0);
}

TEST(Box, TextFields)
{
    CBox box(100, 50, 105, 60, 0, 1);
    box.SetAngle(30 * kDegToRad);
    CFigureFields f;
    box.FormatFields(f, 0, 1.0);
    EXPECT_EQ(f.hy, " 50.0");
    EXPECT_EQ(f.vx, " 100.0");
    EXPECT_EQ(f.label1, "W");
    EXPECT_EQ(f.label2, "H");
    EXPECT_EQ(f.value1, " 20.0");
    EXPECT_EQ(f.value2, " 10.0");
    EXPECT_EQ(f.angle, " 30.00");

    // Scaled: UnitScale 1000 and scale 0.5 show 20 pixels as 10000.00.
    box.FormatFields(f, 1, 0.5);
    EXPECT_EQ(f.value1, " 10000.00");
    f.value1 = "5000";
    f.value2 = "3000";
    ASSERT_EQ(box.ParseFields(f, 1, 0.5), 1);
    EXPECT_DOUBLE_EQ(box.GetWidth(), 10.0);
    EXPECT_DOUBLE_EQ(box.GetHeight(), 6.0);
    EXPECT_TRUE(Near(box.GetCorner(2), Vec2(3, 5)));
    EXPECT_EQ(box.GetColumns(), 11);
    EXPECT_EQ(box.GetRows(), 7);

    struct Case {
        const char* typed;
        double stored;
    };
    for (const Case& c : {Case{"190", 10}, Case{"-200", -20}, Case{"180", 0}, Case{"45.5", 45.5}}) {
        CFigureFields g;
        box.FormatFields(g, 0, 1.0);
        g.angle = c.typed;
        ASSERT_EQ(box.ParseFields(g, 0, 1.0), 1) << c.typed;
        EXPECT_NEAR(box.GetAngleDegrees(), c.stored, 1e-12) << c.typed;
        EXPECT_EQ(box.GetAngle(), box.GetAngleDegrees() * 0.017453314088321847);
    }

    // A broken angle marks its field; the centre read before stays applied.
    CFigureFields g;
    box.FormatFields(g, 0, 1.0);
    g.hy = "7";
    g.angle = "abc";
    EXPECT_EQ(box.ParseFields(g, 0, 1.0), 0);
    EXPECT_EQ(g.angle, "????");
    EXPECT_EQ(box.GetPosition().imag(), 7.0);

    // A broken height keeps the width and angle read before it, and the old extent.
    box.FormatFields(g, 0, 1.0);
    const Vec2 extent = box.GetCorner(2);
    g.value2 = "tall";
    EXPECT_EQ(box.ParseFields(g, 0, 1.0), 0);
    EXPECT_EQ(g.value2, "????");
    EXPECT_EQ(box.GetCorner(2), extent);
}

TEST(Box, AbsurdTypedSizesAreRefused)
{
    // Each size is a sane coordinate, but together they would ask for about 4e12 samples.
    CBox box(10, 10, 12, 13, 0, 1);
    CFigureFields f;
    box.FormatFields(f, 0, 1.0);
    f.value1 = "1000000";
    f.value2 = "999999";
    EXPECT_EQ(box.ParseFields(f, 0, 1.0), 0);
    EXPECT_EQ(f.value1, "????");
    EXPECT_EQ(f.value2, "999999");
    EXPECT_EQ(box.GetCorner(2), Vec2(2, 3));
    EXPECT_EQ(box.BuildAreaSamples(), 35);

    box.FormatFields(f, 0, 1.0);
    f.value1 = "100";
    f.value2 = "900000";
    EXPECT_EQ(box.ParseFields(f, 0, 1.0), 0);
    EXPECT_EQ(f.value2, "????");

    // Beyond a coordinate a figure holds at all.
    box.FormatFields(f, 0, 1.0);
    f.value1 = "1e300";
    EXPECT_EQ(box.ParseFields(f, 0, 1.0), 0);
    EXPECT_EQ(f.value1, "????");

    // A large but possible box still reads.
    box.FormatFields(f, 0, 1.0);
    f.value1 = "2000";
    f.value2 = "1500";
    EXPECT_EQ(box.ParseFields(f, 0, 1.0), 1);
    EXPECT_EQ(box.BuildAreaSamples(), 2001 * 1501);
}

TEST(Box, HugeGridsFromDragsOrFilesHaveNoSamples)
{
    CBox box(0, 0, 1, 1, 0, 1);
    box.DragHandleTo(400000, 400000);
    EXPECT_EQ(box.GetSampleCount(), 0);
    EXPECT_EQ(box.BuildAreaSamples(), 0);
    EXPECT_TRUE(box.GetSamplePoints().empty());
    EXPECT_EQ(box.AllocAreaBuffer(), nullptr);
    EXPECT_EQ(box.BuildRowSamples(2000000000), 0);
    auto image = GreyImage(4, 4, [](int, int) { return 1; });
    double sum = 3;
    EXPECT_EQ(box.MeanBrightness(image.get(), sum), 0.0);
    EXPECT_EQ(sum, 0.0);

    // The same extent read from a file.
    auto read = RoundTrip(box);
    EXPECT_EQ(read->GetSampleCount(), 0);
    EXPECT_EQ(read->BuildAreaSamples(), 0);
}

TEST(Box, ArchiveLoadingDerivesTheGridFromCornerTwo)
{
    // Corner 2 (5, -3) gives W = -6 and H = 10 whatever the segment part held.
    CBox box(0, 0, 5, -3, 0, 1);
    box.SetLength(99);
    auto read = RoundTrip(box);
    EXPECT_EQ(read->GetWidth(), -6.0);
    EXPECT_EQ(read->GetHeight(), 10.0);
    EXPECT_EQ(read->GetColumns(), 7);
    EXPECT_EQ(read->GetRows(), 11);
    EXPECT_EQ(read->GetSampleCount(), 77);
    EXPECT_EQ(read->GetLength(), 99.0);
    EXPECT_EQ(read->UsesFilter(), 1);

    CBoxSampling sampling(0, 0, 2, 2, 0, 1);
    EXPECT_EQ(sampling.UsesFilter(), 0);
    EXPECT_EQ(RoundTrip(sampling)->UsesFilter(), 0);
    EXPECT_EQ(sampling.GetKind(), ID_FIG_SAMPLING);
    box.SetUseFilter(0);
    EXPECT_EQ(RoundTrip(box)->UsesFilter(), 1);
}

TEST(Box, KernelSamplingShowsTheWaitCursor)
{
    auto image = GreyImage(20, 20, [](int, int) { return 50; });
    platform::ScopedRecordingUi ui;
    KernelOn kernel;
    CBox box(10, 10, 12, 12, 0, 1);
    double sum;
    EXPECT_DOUBLE_EQ(box.MeanBrightness(image.get(), sum), 50.0);
    CBoxSampling plain(10, 10, 12, 12, 0, 1);
    auto edgeImage = GreyImage(20, 20, [](int r, int) { return r == 7 ? 90 : 0; });
    // The grid covers rows 8 to 12: only the kernel reaches row 7.
    EXPECT_DOUBLE_EQ(plain.MeanBrightness(edgeImage.get(), sum), 0.0);
    EXPECT_GT(box.MeanBrightness(edgeImage.get(), sum), 0.0);
    EXPECT_EQ(ui.waitCursorDepth, 0);
}

TEST(Box, WholePixelGridsReadTheSameAsPointByPoint)
{
    // An unturned grid on whole pixels is read row by row (its mean from the integer total);
    // with the kernel on at weight 0 the same box goes point by point and must give the same
    // values, outside count, sum and mean.
    platform::ScopedRecordingUi ui;
    auto image = GreyImage(30, 20, [](int r, int c) { return (r * 31 + c * 17) % 256; });
    struct Case {
        Vec2 centre, corner;
    };
    const Case cases[] = {
        {{10, 15}, {13, 19}},     // inside
        {{1, 2}, {4, 6}},         // past the top and left
        {{18, 28}, {21, 33}},     // past the bottom and right
        {{-10, 5}, {-8, 7}},      // wholly above
        {{5.5, 7.5}, {7, 9}},     // half pixels: point by point either way
        {{9, 14}, {9, 14}},       // one pixel
        {{9.5, 14.5}, {19, 29}},  // the whole image
        {{6, 3}, {7, 8}},         // wider than high
        {{10, 15}, {10, 30}},     // one row, out past the right
    };
    for (const Case& c : cases) {
        CBox block(c.centre.real(), c.centre.imag(), c.corner.real(), c.corner.imag(), 0, 1);
        CBox points(c.centre.real(), c.centre.imag(), c.corner.real(), c.corner.imag(), 0, 1);
        block.SetUseFilter(0);
        block.BuildAreaSamples();
        points.BuildAreaSamples();
        const int outside = block.SampleGrey(image.get());
        {
            KernelOn kernel;
            theFilter.SetWeight(0.0);
            EXPECT_EQ(points.SampleGrey(image.get()), outside);
            theFilter.SetWeight(1.0);
        }
        EXPECT_EQ(block.GetGreyBuffer(), points.GetGreyBuffer()) << c.centre;
        EXPECT_EQ(block.GetOutsideCount(), outside);
        double blockSum = -1, pointsSum = -2, pointsMean = -3;
        const double blockMean = block.MeanBrightness(image.get(), blockSum);
        {
            KernelOn kernel;
            theFilter.SetWeight(0.0);
            pointsMean = points.MeanBrightness(image.get(), pointsSum);
            theFilter.SetWeight(1.0);
        }
        EXPECT_EQ(blockSum, pointsSum) << c.centre;
        EXPECT_EQ(blockMean, pointsMean) << c.centre;
        EXPECT_EQ(block.GetGreyBuffer(), points.GetGreyBuffer()) << c.centre;
    }
}
