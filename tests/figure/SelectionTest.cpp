// The selection box and the tracing seeds.

#include "FigureTestHelpers.h"
#include "figure/BoxSelect.h"
#include "figure/Ellipse.h"
#include "figure/RecordingSurface.h"
#include "figure/ToolTable.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <numbers>

using namespace figuretest;

namespace {

std::unique_ptr<CDib> Image(int width, int height)
{
    return GreyImage(width, height, [](int, int) { return 0; });
}

}  // namespace

TEST(BoxSelect, LayoutAnchoredAtACorner)
{
    CBoxSelect s(10, 20, 40, 60, 0, 1);
    EXPECT_EQ(s.GetKind(), ID_FIG_BOXSELECT);
    EXPECT_EQ(s.GetCorner(0), Vec2(0, 0));
    EXPECT_EQ(s.GetCorner(1), Vec2(30, 0));
    EXPECT_EQ(s.GetCorner(2), Vec2(30, 40));
    EXPECT_EQ(s.GetCorner(3), Vec2(0, 40));
    EXPECT_EQ(s.GetWidth(), 40.0);
    EXPECT_EQ(s.GetHeight(), 30.0);
    EXPECT_EQ(s.GetColumns(), 40);
    EXPECT_EQ(s.GetRows(), 30);
    EXPECT_EQ(s.GetSampleCount(), 1200);
    EXPECT_EQ(s.IsBox(), 1);

    auto image = Image(200, 100);
    EXPECT_EQ(s.GetImageRect(image.get(), 1.0), (ViewRect{20, 10, 60, 40}));
    EXPECT_EQ(s.GetImageOrigin(), Vec2(10, 20));
    EXPECT_EQ(s.GetImageRect(image.get(), 0.5), (ViewRect{10, 5, 30, 20}));

    // The grid starts at the anchor and has no extra column or row.
    ASSERT_EQ(s.BuildAreaSamples(), 1200);
    EXPECT_EQ(s.GetSamplePoints()[0], Vec2(0, 0));
    EXPECT_EQ(s.GetSamplePoints()[41], Vec2(1, 1));
}

TEST(BoxSelect, HandlesAndPivots)
{
    CBoxSelect s(10, 20, 40, 60, 0, 1);
    const auto v = [](Vec2 p) { return ImageToView(p, 1.0); };
    EXPECT_EQ(s.GetExpandHandle(1.0), v({40, 60}));
    EXPECT_EQ(s.GetMoveHandle(1.0), v({40, 60}));  // the opposite corner, not the anchor
    EXPECT_EQ(s.GetHExpandHandle(1.0), v({25, 60}));
    EXPECT_EQ(s.GetVExpandHandle(1.0), v({40, 40}));
    CRecordingSurface dc;
    dc.deviceOffset = {3, 3};
    EXPECT_EQ(s.GetRotateHandleDP(dc, 1.0), dc.LogicalToDevice(v({40, 20})));
    const std::pair<int, Vec2> pivots[] = {{EDIT_EXPAND, {10, 20}},   {EDIT_MOVE, {10, 20}},
                                           {EDIT_ROTATE, {40, 20}},   {EDIT_H_EXPAND, {25, 20}},
                                           {EDIT_V_EXPAND, {10, 40}}, {7, {10, 20}}};
    for (const auto& [mode, pivot] : pivots) {
        s.SetEditMode(mode);
        EXPECT_EQ(s.GetPivotPoint(1.0), v(pivot)) << mode;
    }
    // Hit-testing a handle: the 5 x 5 rectangle around the mode's handle.
    s.SetEditMode(EDIT_MOVE);
    ViewPoint handle;
    EXPECT_EQ(s.GetHandleRect(dc, 1.0, handle), (ViewRect{61, 41, 66, 46}));
    EXPECT_EQ(handle, (ViewPoint{63, 43}));
    EXPECT_EQ(s.GetHandleOffset(), Vec2(30, 40));
}

TEST(BoxSelect, DraggedAndTyped)
{
    CBoxSelect s(10, 10, 11, 11, 0, 1);
    s.DragHandleTo(20, 30);
    EXPECT_DOUBLE_EQ(s.GetWidth(), 20.0);
    EXPECT_DOUBLE_EQ(s.GetHeight(), 10.0);
    EXPECT_EQ(s.GetColumns(), 20);
    EXPECT_EQ(s.GetRows(), 10);
    EXPECT_EQ(s.GetSampleCount(), 200);
    EXPECT_TRUE(Near(s.GetCorner(1), Vec2(10, 0)));
    EXPECT_EQ(s.GetAngleDegrees(), 0.0);

    // Dragged above the anchor the angle fields turn by half a turn: no image rectangle.
    s.DragHandleTo(0, 30);
    EXPECT_NE(s.GetAngleDegrees(), 0.0);
    auto image = Image(100, 100);
    EXPECT_EQ(s.GetImageRect(image.get(), 1.0), (ViewRect{0, 0, 1, 1}));

    // Typed as W = -40, H = -30 at the anchor (40, 60): the same rectangle as from (10, 20).
    CFigureFields f;
    s.FormatFields(f, 0, 1.0);
    f.vx = "40";
    f.hy = "60";
    f.value1 = "-40";
    f.value2 = "-30";
    f.angle = "0";
    ASSERT_EQ(s.ParseFields(f, 0, 1.0), 1);
    EXPECT_EQ(s.GetCorner(2), Vec2(-30, -40));
    EXPECT_EQ(s.GetCorner(1), Vec2(-30, 0));
    EXPECT_EQ(s.GetLength(), -40.0);
    auto large = Image(200, 100);
    EXPECT_EQ(s.GetImageRect(large.get(), 1.0), (ViewRect{20, 10, 60, 40}));
    EXPECT_EQ(s.GetImageOrigin(), Vec2(10, 20));

    s.FormatFields(f, 0, 1.0);
    f.value2 = "?";
    EXPECT_EQ(s.ParseFields(f, 0, 1.0), 0);
    EXPECT_EQ(f.value2, "????");
    s.FormatFields(f, 0, 1.0);
    f.value1 = "900000";
    f.value2 = "900000";
    EXPECT_EQ(s.ParseFields(f, 0, 1.0), 0);
    EXPECT_EQ(s.GetCorner(2), Vec2(-30, -40));
}

TEST(BoxSelect, ImageRectIsClippedAndNeverInverted)
{
    auto image = Image(100, 80);
    struct Case {
        Vec2 from, to;
        ViewRect rect;
    };
    const Case cases[] = {
        {{10, 90}, {20, 130}, {90, 10, 100, 20}},    // past the right edge
        {{-5, -8}, {10, 10}, {0, 0, 10, 10}},        // past the top and left
        {{10, 150}, {20, 170}, {100, 10, 100, 20}},  // wholly to the right: empty at the edge
        {{90, 10}, {120, 20}, {10, 80, 20, 80}},     // wholly below
        {{10, -50}, {20, -20}, {0, 10, 0, 20}},      // wholly to the left
        {{-40, 10}, {-30, 20}, {10, 0, 20, 0}},      // wholly above
        {{5.4, 5.6}, {5.4, 5.6}, {6, 5, 6, 5}},      // nothing selected
    };
    for (const Case& c : cases) {
        CBoxSelect s(c.from.real(), c.from.imag(), c.to.real(), c.to.imag(), 0, 1);
        const ViewRect r = s.GetImageRect(image.get(), 1.0);
        EXPECT_EQ(r, c.rect) << c.from << c.to;
        EXPECT_LE(r.left, r.right);
        EXPECT_LE(r.top, r.bottom);
        EXPECT_GE(r.left, 0);
        EXPECT_LE(r.right, 100);
        EXPECT_LE(r.bottom, 80);
    }
    // Far beyond any image and at every zoom the rectangle stays ordered.
    CBoxSelect far(9e5, -9e5, 9.5e5, -8e5, 0, 1);
    for (double zoom : {0.25, 1.0, 4.0}) {
        const ViewRect r = far.GetImageRect(image.get(), zoom);
        EXPECT_LE(r.left, r.right);
        EXPECT_LE(r.top, r.bottom);
    }
    EXPECT_EQ(far.GetImageOrigin(), Vec2(9e5, 0));
}

TEST(BoxSelect, ArchiveImposesTheLayoutAgain)
{
    // A stored selection whose corners are not in the selection layout (its record carries
    // them as they were) comes back laid out from corner 2.
    CBox box(0, 0, 4, 6, 0, 1);
    CBoxSelect s;
    s.CopyFrom(box);
    platform::CArchive out;
    WriteFigure(out, s);
    // The record was written before the layout was imposed on the stored figure.
    EXPECT_EQ(s.GetCorner(0), Vec2(0, 0));
    EXPECT_EQ(s.GetWidth(), 6.0);
    const Bytes bytes = out.TakeBytes();
    platform::CArchive in(bytes);
    auto read = ReadFigure(in);
    EXPECT_EQ(read->GetCorner(0), Vec2(0, 0));
    EXPECT_EQ(read->GetCorner(1), Vec2(4, 0));
    EXPECT_EQ(read->GetCorner(2), Vec2(4, 6));
    EXPECT_EQ(read->GetCorner(3), Vec2(0, 6));
    EXPECT_EQ(read->GetWidth(), 6.0);
    EXPECT_EQ(read->GetHeight(), 4.0);
    EXPECT_EQ(read->GetColumns(), 6);
    EXPECT_EQ(read->GetRows(), 4);
    EXPECT_EQ(read->GetSampleCount(), 24);
}

TEST(TracingSeeds, BehaveLikeBoxesAndEllipses)
{
    // A 1 x 1 seed has 4 samples; both sizes below 0.5 give one.
    CBoxTrace seed(10, 10, 10.5, 10.5, 0, 1);
    EXPECT_EQ(seed.BuildAreaSamples(), 4);
    CBoxTrace tiny(10, 10, 10.2, 10.2, 0, 1);
    EXPECT_EQ(tiny.BuildAreaSamples(), 1);
    EXPECT_EQ(seed.GetKind(), ID_FIG_BOXTRACE);
    EXPECT_EQ(CBoxTraceFilter().GetKind(), ID_FIG_BOXTRACE);
    EXPECT_EQ(CEllipseTrace().GetKind(), ID_FIG_ELLIPSETRACE);

    // A file naming the filter class reads one that writes itself back under that name.
    CBoxTraceFilter filter(5, 5, 7, 8, 0x10, 1);
    auto read = RoundTrip(filter);
    EXPECT_STREQ(read->GetRuntimeClass()->name, "CBoxTraceFilter");
    EXPECT_EQ(read->GetKind(), ID_FIG_BOXTRACE);
    EXPECT_STREQ(read->Clone()->GetRuntimeClass()->name, "CBoxTraceFilter");
    CEllipseTraceFilter ellipse(5, 5, 7, 8, 0x10, 1);
    EXPECT_STREQ(RoundTrip(ellipse)->GetRuntimeClass()->name, "CEllipseTraceFilter");
    EXPECT_EQ(ellipse.BuildAreaSamples(), CEllipse(5, 5, 7, 8, 0, 1).BuildAreaSamples());
}
