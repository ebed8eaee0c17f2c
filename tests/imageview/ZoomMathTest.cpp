/*
 * Unit tests that fix the behaviour of the zoom helpers: index clamping and wrapping, picking a
 * zoom index that fits within 800, scroll steps and scaled sizes, wheel and right-button
 * decisions, and mapping a destination area back to the image region that covers it.
 */
#include "imageview/ZoomMath.h"

#include <gtest/gtest.h>

TEST(ZoomMath, ClampedIndexStopsAtTheEndsAndWrapsOnAdd)
{
    CClampedIndex i(0, 14, 14, 15);
    // At the upper end both increments return 14 rather than moving past it.
    EXPECT_EQ(i.PostIncrement(), 14);
    EXPECT_EQ(i.PreIncrement(), 14);
    i.Set(0);
    EXPECT_EQ(i.PreDecrement(), 0);
    EXPECT_EQ(i.PostDecrement(), 0);
    i.Set(13);
    EXPECT_EQ(i.AddWrap(3), 1);  // 16 - 15
    // From 1, subtracting 2 wraps below zero to 1 - 2 + 15 = 14.
    EXPECT_EQ(i.SubtractWrap(2), 14);
    i.SetClamped(99);
    EXPECT_EQ(i.Get(), 14);
    i.SetClamped(-3);
    EXPECT_EQ(i.Get(), 0);
}

TEST(ZoomMath, FittingZoomKeepsTheZoomedWidthWithin800)
{
    struct Case {
        int width;
        int index;
    };
    // Widths 801 and 1144 sit just past the limits that 800 and 1143 meet exactly, so each drops
    // one index.
    for (Case c : {Case{1200, 2}, Case{800, 4}, Case{801, 3}, Case{1, 4}, Case{3300, 0},
                   Case{1143, 3}, Case{1144, 2}})
        EXPECT_EQ(FittingZoomIndex(c.width), c.index) << c.width;
}

TEST(ZoomMath, ScrollStepsAndSizes)
{
    struct Case {
        double zoom;
        int page, line;
    };
    // For zooms above 1.0 the page step is five times the line step, and steps do not grow with
    // zoom: 8.0 gives half of 4.0's.
    for (Case c : {Case{0.25, 100, 10}, Case{1.0, 100, 10}, Case{1.5, 80, 16}, Case{4.0, 320, 64},
                   Case{5.0, 200, 40}, Case{7.0, 280, 56}, Case{8.0, 160, 32}}) {
        const ScrollSteps s = ScrollStepsFor(c.zoom);
        EXPECT_EQ(s.page, c.page) << c.zoom;
        EXPECT_EQ(s.line, c.line) << c.zoom;
    }
    // A 1×1 image at 0.25 still reduces to 1×1, not to zero.
    EXPECT_EQ(ReducedSize(1, 1, 0.25), (ZoomSize{1, 1}));
    EXPECT_EQ(ReducedSize(1200, 900, 0.35), (ZoomSize{420, 315}));
    // 3 × 1.5 = 4.5 and 5 × 1.5 = 7.5 both round up.
    EXPECT_EQ(ScaledSize(3, 5, 1.5), (ZoomSize{5, 8}));
}

TEST(ZoomMath, WheelAndMenuRules)
{
    struct Case {
        WheelFlags flags;
        WheelAction action;
    };
    // The third flag alone gives Zoom; without it, the first flag zooms only when the second and
    // fourth flags are false.
    const Case cases[] = {
        {{true, false, false, false}, WheelAction::Zoom},
        {{false, false, true, false}, WheelAction::Zoom},
        {{false, true, true, false}, WheelAction::Zoom},
        {{false, true, false, false}, WheelAction::ScrollHorizontal},
        {{true, true, false, false}, WheelAction::ScrollVertical},
        {{false, false, false, false}, WheelAction::ScrollVertical},
        {{true, false, false, true}, WheelAction::ScrollVertical},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WheelActionFor(c.flags), c.action);
    EXPECT_EQ(RightButtonMenu(true, 32900), IDR_MENU_EDIT);
    EXPECT_EQ(RightButtonMenu(true, 32898), IDR_MENU_VIEW);
    EXPECT_EQ(RightButtonMenu(false, 32900), IDR_MENU_VIEW);
}

TEST(ZoomMath, EnlargedSourceCoversTheAreaAndStaysInTheImage)
{
    // The origin 10/4 floors to 2 and 20/4 is 5; dest.left is 2 × 4 = 8, and the dest width is 27
    // × 4 = 108.
    const SourceSpan s = EnlargedSource({10, 20, 110, 70}, 4.0, 30, 30);
    EXPECT_EQ(s.sx, 2);
    EXPECT_EQ(s.sy, 5);
    EXPECT_EQ(s.sw, 27);  // 25 + 2, within 30 - 2 = 28
    EXPECT_EQ(s.sh, 14);
    EXPECT_EQ(s.dest.left, 8);
    EXPECT_EQ(s.dest.right, 8 + 108);
    // At zoom 2 the 100×100 area would need 50 source pixels, so width and height clamp to the
    // 10×10 image.
    const SourceSpan edge = EnlargedSource({0, 0, 100, 100}, 2.0, 10, 10);
    EXPECT_EQ(edge.sw, 10);
    EXPECT_EQ(edge.sh, 10);
}
