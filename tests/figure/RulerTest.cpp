// T- and H-shaped rulers: geometry, sign conventions, editing and text fields.

#include "FigureTestHelpers.h"
#include "figure/Hshape.h"
#include "figure/RecordingSurface.h"
#include "figure/ToolTable.h"
#include "figure/Tshape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace figuretest;
using Op = CRecordingSurface::Op;

namespace {

constexpr double kPi = std::numbers::pi;

std::vector<std::pair<ViewPoint, ViewPoint>> Segments(const CRecordingSurface& dc)
{
    std::vector<std::pair<ViewPoint, ViewPoint>> out;
    for (const auto& line : dc.Lines())
        out.emplace_back(line.from, line.to);
    return out;
}

ViewPoint V(Vec2 p)
{
    return ImageToView(p, 1.0);
}

}  // namespace

TEST(Tshape, ConstructionTable)
{
    struct Case {
        Vec2 p1, p2;
        double w, h;  // m_width, m_height
        int columns, rows;
        Vec2 stemEnd, barFrom, barTo;
    };
    const Case cases[] = {
        // Stem down to the second point's row, bar as wide as the column distance, twice.
        {{10, 10}, {30, 15}, 10, 40, 11, 41, {30, 10}, {10, 5}, {10, 15}},
        // Second point above: the stem points up.
        {{30, 10}, {10, 15}, 10, -40, 11, 41, {10, 10}, {30, 5}, {30, 15}},
        // Up and to the left: both sizes negative, the bar runs the other way.
        {{10, 10}, {5, 2}, -16, -10, 17, 11, {5, 10}, {10, 18}, {10, 2}},
    };
    for (const Case& c : cases) {
        CTshape t(c.p1.real(), c.p1.imag(), c.p2.real(), c.p2.imag(), 0, 1);
        EXPECT_EQ(t.GetWidth(), c.w);
        EXPECT_EQ(t.GetHeight(), c.h);
        EXPECT_EQ(t.GetColumns(), c.columns);
        EXPECT_EQ(t.GetRows(), c.rows);
        EXPECT_EQ(t.GetSampleCount(), c.columns * c.rows);
        EXPECT_EQ(t.GetAngle(), 0.0);
        EXPECT_EQ(t.GetLength(), std::abs(c.p2 - c.p1));
        EXPECT_EQ(t.GetHandleOffset(), c.p2 - c.p1);
        EXPECT_EQ(t.GetCorner(0), Vec2(0, -c.w / 2));
        EXPECT_EQ(t.GetCorner(2), Vec2(c.h / 2, c.w / 2));
        EXPECT_EQ(t.GetPoint(1, 0), c.stemEnd);

        CRecordingSurface dc;
        t.DrawShape(dc, 1.0, nullptr);
        const auto lines = Segments(dc);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], std::make_pair(V(c.p1), V(c.stemEnd)));
        EXPECT_EQ(lines[1], std::make_pair(V(c.barFrom), V(c.barTo)));
        EXPECT_EQ(dc.CallsOf(Op::Ellipse).size(), 1u);
    }

    CTshape t(10, 10, 30, 15, 0, 1);
    CFigureFields f;
    t.FormatFields(f, 0, 1.0);
    EXPECT_EQ(f.label1, "W");
    EXPECT_EQ(f.value1, " 10.0");
    EXPECT_EQ(f.label2, "L");
    EXPECT_EQ(f.value2, " 20.0");
    EXPECT_EQ(f.angle, " 0.00");
    EXPECT_EQ(t.GetKind(), ID_FIG_TSHAPE);
    EXPECT_EQ(CTshapeRef().GetKind(), ID_FIG_TREF);
    EXPECT_EQ(CTshapeRefRef().GetKind(), ID_FIG_TREFREF);
}

TEST(Tshape, DragsTable)
{
    struct Case {
        int mode;
        bool shift, caps;
        Vec2 mouse;    // the T starts at the origin with corner 2 (10, 4), unturned
        Vec2 corner2;  // afterwards
        double angle;  // stored radians
    };
    const Case cases[] = {
        {EDIT_EXPAND, false, false, {6, 3}, {6, 3}, 0},
        {EDIT_EXPAND, false, true, {6, 3}, {6, 6}, 0},
        {EDIT_EXPAND, true, false, {-2, 7}, {-7, 7}, kPi},
        {EDIT_H_EXPAND, false, false, {20, 7}, {10, 7}, 0},   // only the bar
        {EDIT_H_EXPAND, true, false, {20, -7}, {7, -7}, 0},   // the stem takes its size
        {EDIT_H_EXPAND, false, true, {20, -7}, {10, -7}, 0},  // Caps Lock alone: bar only
        {EDIT_V_EXPAND, false, false, {3, 50}, {3, 4}, 0},    // only the stem
        {EDIT_V_EXPAND, true, false, {-3, 50}, {-3, 3}, kPi},
        {EDIT_MOVE, true, true, {50, 50}, {10, 4}, 0},
    };
    for (const Case& c : cases) {
        CTshape t(0, 0, 10, 2, 0, 1);
        t.DragHandleTo(10, 4);
        ASSERT_TRUE(Near(t.GetCorner(2), Vec2(10, 4)));
        t.SetEditMode(c.mode);
        KeysDown keys(c.shift, c.caps);
        t.DragHandleTo(c.mouse.real(), c.mouse.imag());
        const Vec2 e = c.corner2;
        EXPECT_TRUE(Near(t.GetCorner(2), e)) << c.mode << " " << c.mouse;
        EXPECT_TRUE(Near(t.GetCorner(0), Vec2(0, -e.imag())));
        EXPECT_TRUE(Near(t.GetCorner(1), Vec2(e.real(), -e.imag())));
        EXPECT_TRUE(Near(t.GetCorner(3), Vec2(0, e.imag())));
        EXPECT_NEAR(t.GetWidth(), 2 * e.imag(), 1e-12);
        EXPECT_NEAR(t.GetHeight(), 2 * e.real(), 1e-12);
        EXPECT_EQ(t.GetAngle(), c.angle) << c.mode << " " << c.mouse;
        EXPECT_EQ(t.GetDirection(), Vec2(1, 0));
        EXPECT_EQ(t.GetHandleOffset(), c.mouse);
    }

    // In a turned T the mouse counts along the T's own axes: at 90 degrees the stem points
    // right, so a mouse 12 to the right and 3 up is (12, 3) in the T's frame.
    CTshape turned(0, 0, 1, 1, 0, 1);
    turned.SetAngle(kPi / 2);
    turned.DragHandleTo(-3, 12);
    EXPECT_TRUE(Near(turned.GetCorner(2), Vec2(12, 3)));
    EXPECT_TRUE(Near(turned.GetPoint(1, 0), Vec2(0, 12)));  // the stem's end
}

TEST(Tshape, RotationHandlesAndPivots)
{
    // A T whose stem points up (L < 0) turns its stem itself towards the mouse.
    CTshape t(30, 10, 10, 15, 0, 1);
    t.RotateTo(30, 40);
    EXPECT_DOUBLE_EQ(t.GetAngle(), kPi / 2);
    EXPECT_TRUE(Near(t.GetDirection(), Vec2(0, -1)));
    EXPECT_TRUE(Near(t.GetPoint(1, 0), Vec2(30, 30)));  // stem end to the right, towards the mouse

    CTshape u(0, 0, 8, 3, 0, 1);
    const ViewPoint stemEnd = V(Vec2(8, 0)), barEnd = V(Vec2(0, 3));
    EXPECT_EQ(u.GetExpandHandle(1.0), V(Vec2(8, 3)));
    EXPECT_EQ(u.GetHExpandHandle(1.0), barEnd);
    EXPECT_EQ(u.GetVExpandHandle(1.0), stemEnd);
    CRecordingSurface dc;
    dc.deviceOffset = {4, 9};
    EXPECT_EQ(u.GetRotateHandleDP(dc, 1.0), dc.LogicalToDevice(stemEnd));
    const std::pair<int, ViewPoint> pivots[] = {{EDIT_EXPAND, V(0)},
                                                {EDIT_MOVE, V(0)},
                                                {EDIT_ROTATE, stemEnd},
                                                {EDIT_H_EXPAND, barEnd},
                                                {EDIT_V_EXPAND, stemEnd}};
    for (const auto& [mode, pivot] : pivots) {
        u.SetEditMode(mode);
        EXPECT_EQ(u.GetPivotPoint(1.0), pivot) << mode;
    }

    // The guide: three sides of the T's rectangle, then the line to the handle.
    CRecordingSurface guide;
    u.DrawGuideLine(guide, {1, 2}, {3, 4}, 1.0);
    const auto lines = Segments(guide);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], std::make_pair(V(Vec2(0, -3)), V(Vec2(8, -3))));
    EXPECT_EQ(lines[2], std::make_pair(V(Vec2(8, 3)), V(Vec2(0, 3))));
    EXPECT_EQ(lines[3], std::make_pair(ViewPoint{1, 2}, ViewPoint{3, 4}));
}

TEST(Tshape, MeasuringPoints)
{
    CTshape t(10, 20, 18, 23, 0, 1);  // L = 8, h = 3
    t.SetAngle(kPi / 2);
    const Vec2 dir = t.GetDirection();
    struct Case {
        int selector, flag;
        Vec2 point;
    };
    const Case cases[] = {
        {0, 0, {10, 20}}, {1, 0, Vec2(10, 20) + 8.0 * dir}, {2, 0, {18, 23}},   {3, 0, {0, 0}},
        {3, 1, {1, 0}},   {4, 0, Vec2(10, 20) - 8.0 * dir}, {5, 0, -8.0 * dir}, {6, 0, {10, 20}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Near(t.GetPoint(c.selector, c.flag), c.point)) << c.selector;
    EXPECT_EQ(t.GetPointCount(), 4);
    CTshapeRef ref(10, 20, 18, 23, 0, 1);
    CTshapeRefRef refRef(10, 20, 18, 23, 0, 1);
    EXPECT_EQ(ref.GetPoint(3, 1), Vec2(0, 0));
    EXPECT_EQ(refRef.GetPoint(3, 0), Vec2(1, 0));
    EXPECT_EQ(ref.GetPoint(2, 0), Vec2(18, 23));
    EXPECT_EQ(refRef.GetPoint(1, 0), Vec2(18, 20));
}

TEST(Tshape, TextFields)
{
    CTshape t(10, 10, 30, 15, 0, 1);
    CFigureFields f;
    t.FormatFields(f, 0, 1.0);
    f.value1 = "12";
    f.value2 = "7";
    ASSERT_EQ(t.ParseFields(f, 0, 1.0), 1);
    EXPECT_EQ(t.GetWidth(), 12.0);
    EXPECT_EQ(t.GetHeight(), 14.0);
    EXPECT_EQ(t.GetCorner(2), Vec2(7, 6));
    EXPECT_EQ(t.GetCorner(0), Vec2(0, -6));
    EXPECT_EQ(t.GetLength(), 12.0);
    EXPECT_EQ(t.GetColumns(), 13);
    EXPECT_EQ(t.GetRows(), 15);

    // A failing apply leaves the stem field as typed, so the next apply does not double it.
    t.FormatFields(f, 0, 1.0);
    f.value2 = "9.123456789";
    f.angle = "east";
    EXPECT_EQ(t.ParseFields(f, 0, 1.0), 0);
    EXPECT_EQ(f.angle, "????");
    EXPECT_EQ(f.value2, "9.123456789");
    f.angle = "0";
    ASSERT_EQ(t.ParseFields(f, 0, 1.0), 1);
    EXPECT_EQ(t.GetHeight(), 2 * 9.123456789);  // every typed digit kept

    t.FormatFields(f, 0, 1.0);
    f.value2 = "long";
    EXPECT_EQ(t.ParseFields(f, 0, 1.0), 0);
    EXPECT_EQ(f.value2, "????");

    // Scaled: UnitScale 1000, scale 0.5.
    t.FormatFields(f, 1, 0.5);
    f.value1 = "3000";
    f.value2 = "2000";
    ASSERT_EQ(t.ParseFields(f, 1, 0.5), 1);
    EXPECT_DOUBLE_EQ(t.GetWidth(), 6.0);
    EXPECT_DOUBLE_EQ(t.GetHeight(), 8.0);
}

TEST(Hshape, Construction)
{
    CHshape h(0, 0, 0, 20, 0, 1);
    EXPECT_EQ(h.GetPosition(), Vec2(0, 10));
    EXPECT_EQ(h.GetHandleOffset(), Vec2(0, 10));
    EXPECT_EQ(h.GetLength(), 10.0);
    EXPECT_EQ(h.GetHeight(), 10.0);
    EXPECT_EQ(h.GetWidth(), 0.0);
    EXPECT_EQ(h.GetAngle(), kPi / 2);
    EXPECT_EQ(h.GetAngleDegrees(), kPi / 2 * 57.295708708359754);
    EXPECT_LT(h.GetAngleDegrees(), 90.0);
    EXPECT_EQ(h.GetColumns(), 0);
    EXPECT_EQ(h.GetRows(), 10);
    EXPECT_EQ(h.GetCorner(0), Vec2(-10, 0));
    EXPECT_EQ(h.GetCorner(3), Vec2(-10, 0));
    EXPECT_EQ(h.GetCorner(1), Vec2(10, 0));
    EXPECT_EQ(h.GetCorner(2), Vec2(10, 0));
    CFigureFields f;
    h.FormatFields(f, 0, 1.0);
    EXPECT_EQ(f.angle, " 90.00");
    EXPECT_EQ(f.label1, "L");
    EXPECT_EQ(f.value1, " 0.0");
    EXPECT_EQ(f.label2, "h");
    EXPECT_EQ(f.value2, " 20.0");
    EXPECT_EQ(h.GetKind(), ID_FIG_HSHAPE);
    EXPECT_EQ(CHshapeScale().GetKind(), ID_FIG_SCALE);
    EXPECT_EQ(h.IsBox(), 1);
    EXPECT_EQ(h.GetPointCount(), 0);

    // With the bars together: one bar, a connector of no length, and the marker.
    CRecordingSurface dc;
    h.DrawShape(dc, 1.0, nullptr);
    const auto lines = Segments(dc);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::make_pair(V(Vec2(0, 0)), V(Vec2(0, 20))));
    EXPECT_EQ(lines[1], std::make_pair(V(Vec2(0, 10)), V(Vec2(0, 10))));
    EXPECT_EQ(h.GetHExpandHandle(1.0), V(Vec2(0, 10)));
}

TEST(Hshape, DragsTable)
{
    // The H lies along the image's y axis at (0, 10), bars of half length 10; its second bar
    // goes up the image (local (0, W) turned by (0, 1) is (-W, 0)).
    struct Case {
        int mode;
        bool shift;
        Vec2 mouse;
        double w, h;           // afterwards
        double angle;          // radians
        Vec2 secondBarMiddle;  // image point
    };
    const Case cases[] = {
        {EDIT_H_EXPAND, false, {-15, 10}, 15, 10, kPi / 2, {-15, 10}},
        // The other side: the same distance, the bar stays on its side.
        {EDIT_H_EXPAND, false, {15, 10}, 15, 10, kPi / 2, {-15, 10}},
        // With Shift the H turns so that its second bar lies at the mouse along the axis.
        {EDIT_H_EXPAND, true, {15, 11}, 15, 10, -kPi / 2, {15, 10}},
        {EDIT_H_EXPAND, true, {-3, 16}, 6, 10, 0, {0, 16}},
        // Expand turns the first bar to the mouse and sets its half length.
        {EDIT_EXPAND, false, {6, 18}, 0, 10, std::atan2(8.0, 6.0), {0, 10}},
        // V_Expand only sizes it.
        {EDIT_V_EXPAND, false, {3, 14}, 0, 5, kPi / 2, {0, 10}},
        {EDIT_ROTATE, false, {30, 30}, 0, 10, kPi / 2, {0, 10}},
    };
    for (const Case& c : cases) {
        CHshape h(0, 0, 0, 20, 0, 1);
        h.SetEditMode(c.mode);
        KeysDown keys(c.shift);
        h.DragHandleTo(c.mouse.real(), c.mouse.imag());
        EXPECT_NEAR(h.GetWidth(), c.w, 1e-12) << c.mode << c.mouse;
        EXPECT_NEAR(h.GetHeight(), c.h, 1e-12) << c.mode << c.mouse;
        EXPECT_NEAR(h.GetAngle(), c.angle, 1e-12) << c.mode << c.mouse;
        EXPECT_TRUE(Near(h.GetPoint(1, 0), c.secondBarMiddle)) << c.mode << c.mouse;
        EXPECT_EQ(h.GetCorner(0), Vec2(-h.GetHeight(), 0));
        EXPECT_EQ(h.GetCorner(1), Vec2(h.GetHeight(), 0));
        EXPECT_EQ(h.GetCorner(2), Vec2(h.GetHeight(), h.GetWidth()));
        EXPECT_EQ(h.GetCorner(3), Vec2(-h.GetHeight(), h.GetWidth()));
    }
    CHshape h(0, 0, 0, 20, 0, 1);
    h.SetEditMode(EDIT_H_EXPAND);
    h.DragHandleTo(-15.4, 10);
    EXPECT_EQ(h.GetColumns(), 15);  // a drag counts the grid without the + 1
    h.SetEditMode(EDIT_EXPAND);
    h.DragHandleTo(0, 22.6);
    EXPECT_EQ(h.GetRows(), 13);
}

TEST(Hshape, RotationHandlesPointsAndGuide)
{
    CHshape h(0, 0, 0, 20, 0, 1);
    h.SetEditMode(EDIT_H_EXPAND);
    h.DragHandleTo(-6, 10);  // W = 6, second bar up
    // Turning puts the middle of the second bar towards the mouse.
    h.RotateTo(0, 30);
    EXPECT_DOUBLE_EQ(h.GetAngle(), 0.0);
    EXPECT_TRUE(Near(h.GetPoint(1, 0), Vec2(0, 16)));

    const Vec2 p = h.GetPosition();
    EXPECT_EQ(h.GetExpandHandle(1.0), V(p + Vec2(10, 0)));
    EXPECT_EQ(h.GetVExpandHandle(1.0), V(p + Vec2(10, 0)));
    EXPECT_EQ(h.GetHExpandHandle(1.0), V(p + Vec2(0, 6)));
    h.SetEditMode(EDIT_MOVE);
    EXPECT_EQ(h.GetMoveHandle(1.0), V(p));
    CRecordingSurface dc;
    dc.deviceOffset = {2, 2};
    EXPECT_EQ(h.GetRotateHandleDP(dc, 1.0), dc.LogicalToDevice(V(p + Vec2(0, 6))));

    struct Case {
        int selector, flag;
        Vec2 point;
    };
    const Case cases[] = {
        {0, 0, p},      {1, 0, p + Vec2(0, 6)},  {2, 0, p + Vec2(10, 6)}, {3, 1, {1, 0}},
        {3, 0, {0, 0}}, {4, 0, p - Vec2(10, 0)}, {5, 0, {-10, 0}},        {-1, 0, p}};
    for (const Case& c : cases)
        EXPECT_TRUE(Near(h.GetPoint(c.selector, c.flag), c.point)) << c.selector;

    EXPECT_EQ(h.GetPivotPoint(1.0), V(p));
    h.SetEditMode(EDIT_ROTATE);
    EXPECT_EQ(h.GetPivotPoint(1.0), V(p + Vec2(0, 6)));
    CRecordingSurface guide;
    h.DrawGuideLine(guide, {1, 1}, {5, 5}, 1.0);
    EXPECT_EQ(guide.Lines().size(), 3u);  // both closing sides and, rotating, the line
    h.SetEditMode(EDIT_EXPAND);
    guide.Clear();
    h.DrawGuideLine(guide, {1, 1}, {5, 5}, 1.0);
    EXPECT_EQ(guide.Lines().size(), 2u);

    // Both bars and the connector to the middle of the second.
    CRecordingSurface shape;
    h.DrawShape(shape, 1.0, nullptr);
    const auto lines = Segments(shape);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], std::make_pair(V(p), V(p + Vec2(0, 6))));
}

TEST(Hshape, TextFieldsAndArchive)
{
    CHshape h(0, 0, 0, 20, 0, 1);
    CFigureFields f;
    h.FormatFields(f, 0, 1.0);
    f.value2 = "30";
    f.value1 = "8";
    ASSERT_EQ(h.ParseFields(f, 0, 1.0), 1);
    EXPECT_EQ(h.GetHeight(), 15.0);
    EXPECT_EQ(h.GetWidth(), 8.0);
    EXPECT_EQ(h.GetLength(), 8.0);
    EXPECT_EQ(h.GetColumns(), 9);
    EXPECT_EQ(h.GetRows(), 16);
    EXPECT_EQ(h.GetCorner(2), Vec2(15, 8));
    EXPECT_EQ(f.value2, "30");

    // Stored and read back, an H keeps its sizes (corner 2 holds them as they are).
    auto read = RoundTrip(h);
    EXPECT_EQ(read->GetWidth(), 8.0);
    EXPECT_EQ(read->GetHeight(), 15.0);
    CFigureFields g;
    read->FormatFields(g, 0, 1.0);
    EXPECT_EQ(g.value1, " 8.0");
    EXPECT_EQ(g.value2, " 30.0");
    // A later drag works from the sizes read.
    read->SetEditMode(EDIT_H_EXPAND);
    read->DragHandleTo(h.GetPosition().real() - 5, h.GetPosition().imag());
    EXPECT_EQ(read->GetHeight(), 15.0);
    EXPECT_EQ(read->GetCorner(1), Vec2(15, 0));

    CHshapeScale scale(0, 0, 0, 20, 0, 1);
    scale.SetEditMode(EDIT_H_EXPAND);
    scale.DragHandleTo(-12, 10);
    EXPECT_EQ(RoundTrip(scale)->GetWidth(), 12.0);

    // A failing apply keeps the bar field as typed.
    h.FormatFields(f, 0, 1.0);
    f.value2 = "31";
    f.value1 = "x";
    EXPECT_EQ(h.ParseFields(f, 0, 1.0), 0);
    EXPECT_EQ(f.value1, "????");
    EXPECT_EQ(f.value2, "31");
}
