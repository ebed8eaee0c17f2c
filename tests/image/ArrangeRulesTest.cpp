/*
 * Checks the option rules of the resize-and-place, bitmap arrangement and alignment settings: a
 * test fills the fields in v, calls Start, then changes a field and calls its On handler, which
 * recomputes the dependent fields. The margin cases rest on one rule: left plus effective width
 * plus right equals the output width, and top plus input height plus bottom equals the output
 * height, with the edited margin capped at the output size minus one.
 */
#include "image/ArrangeRules.h"

#include <gtest/gtest.h>

#include <climits>

TEST(ResizePlaceRules, TheMarginsKeepTheSizesTogether)
{
    // Each case gives the inputs, an edit applied after Start, and the expected effective width
    // and margins; for example Right 20 with 320 of 640 leaves left at 640 - 320 - 20 = 300.
    struct Case {
        const char* what;
        int inputWidth, inputHeight, dvToPc, outputWidth, outputHeight;
        void (*edit)(CResizePlaceRules&);
        int effective, top, bottom, left, right;
    } cases[] = {
        {"720 to 640 into 640 x 480", 720, 480, 1, 640, 480, [](CResizePlaceRules&) {}, 640, 0, 0,
         0, 0},
        {"720 kept into 640 x 480", 720, 480, 0, 640, 480, [](CResizePlaceRules&) {}, 720, 0, 0, 0,
         -80},
        {"Left 700 on 640", 640, 480, 0, 640, 480,
         [](CResizePlaceRules& r) {
             // 700 is capped at 639, one less than the output width, and right becomes 640 - 640 -
             // 639 = -639.
             r.v.left = 700;
             r.OnLeft();
         },
         640, 0, 0, 639, -639},
        {"Right 20 on a wider output", 320, 240, 0, 640, 480,
         [](CResizePlaceRules& r) {
             r.v.right = 20;
             r.OnRight();
         },
         320, 240, 0, 300, 20},
        {"Top 10, then Bottom 500", 640, 240, 0, 640, 480,
         [](CResizePlaceRules& r) {
             r.v.top = 10;
             r.OnTop();
             // Bottom 500 is capped at 479, so top becomes 480 - 240 - 479 = -239.
             r.v.bottom = 500;
             r.OnBottom();
         },
         640, -239, 479, 0, 0},
        {"a narrower output limits Right", 320, 240, 0, 640, 480,
         [](CResizePlaceRules& r) {
             // Shrinking the output caps right at 199 and moves left to 200 - 320 - 199 = -319.
             r.v.outputWidth = 200;
             r.OnOutputWidth();
         },
         320, 240, 0, -319, 199},
        {"a lower output limits Bottom", 320, 240, 0, 640, 480,
         [](CResizePlaceRules& r) {
             // Bottom is set without its handler; the output height change caps it at 99 and gives
             // top 100 - 240 - 99 = -239.
             r.v.bottom = 300;
             r.v.outputHeight = 100;
             r.OnOutputHeight();
         },
         320, -239, 99, 0, 320},
        {"sums past the int range stay in it", 640, 480, 0, INT_MAX, 480,
         [](CResizePlaceRules& r) {
             // Right would be INT_MAX - 640 - INT_MIN, past the int range; it is expected to stop
             // at INT_MAX while left keeps INT_MIN.
             r.v.left = INT_MIN;
             r.OnLeft();
         },
         640, 0, 0, INT_MIN, INT_MAX},
    };
    for (const Case& c : cases) {
        CResizePlaceRules r;
        r.v.inputWidth = c.inputWidth;
        r.v.inputHeight = c.inputHeight;
        r.v.dvToPc = c.dvToPc;
        r.v.outputWidth = c.outputWidth;
        r.v.outputHeight = c.outputHeight;
        r.Start();
        c.edit(r);
        EXPECT_EQ(r.v.effectiveWidth, c.effective) << c.what;
        EXPECT_EQ(r.v.top, c.top) << c.what;
        EXPECT_EQ(r.v.bottom, c.bottom) << c.what;
        EXPECT_EQ(r.v.left, c.left) << c.what;
        EXPECT_EQ(r.v.right, c.right) << c.what;
    }
}

TEST(ResizePlaceRules, EnablesTextAndFillColour)
{
    CResizePlaceRules r;
    r.v.inputWidth = 720;
    r.v.dvToPc = 1;
    r.Start();
    // With dvToPc on, the 720 input shows its effective 640 in brackets.
    EXPECT_EQ(r.SizeText(), "Input Image Size, Width x Height : 720(640) x 480");
    EXPECT_TRUE(r.DvToPcEnabled());
    EXPECT_TRUE(r.PcToDvEnabled());
    EXPECT_TRUE(r.OutputSizeEnabled());
    EXPECT_EQ(r.v.fillColor, 0xFF8000u);
    r.v.backgroundSource = 0;
    // With backgroundSource 0 and an output width of 641, the output size and PcToDv controls are
    // expected to be disabled.
    r.v.outputWidth = 641;
    r.OnOutputWidth();
    EXPECT_FALSE(r.OutputSizeEnabled());
    EXPECT_FALSE(r.PcToDvEnabled());

    // Monochrome: the grey level; a chosen colour gives its mean as the level.
    r.v.mono = 1;
    r.OnMono();
    EXPECT_EQ(r.v.fillColor, 0u);
    // (10 + 20 + 60) / 3 = 30, so the grey level is 30 and the fill is 0x1E1E1E.
    EXPECT_TRUE(r.TakeChosenColor(RGB(10, 20, 60)));
    EXPECT_EQ(r.v.fillGrey, 30);
    EXPECT_EQ(r.v.fillColor, 0x1E1E1Eu);
    // Taking the colour that is already the fill returns false.
    EXPECT_FALSE(r.TakeChosenColor(0x1E1E1E));
    r.v.mono = 0;
    EXPECT_TRUE(r.TakeChosenColor(RGB(1, 2, 3)));
    EXPECT_EQ(r.v.fillColor, RGB(1, 2, 3));
    EXPECT_EQ(ArrangeCustomColors(true)[2], 0x303030u);
    EXPECT_EQ(ArrangeCustomColors(true)[15], 0xFFFFFFu);
    EXPECT_EQ(ArrangeCustomColors(false)[6], 0xFF8000u);
}

TEST(BitmapArrangeRules, ColourFieldsEnablesAndResult)
{
    struct Field {
        const char* text;
        int value;
        bool clamped;
    } fields[] = {{"300", 255, true}, {"-4", 0, true}, {"17", 17, false}, {"", 0, false}};
    for (const Field& f : fields) {
        bool clamped = false;
        // Text is clamped to 0..255 and the flag tells whether clamping happened; empty text reads
        // as 0, unclamped.
        EXPECT_EQ(CBitmapArrangeRules::ColourComponent(f.text, clamped), f.value) << f.text;
        EXPECT_EQ(clamped, f.clamped) << f.text;
    }

    CBitmapArrangeRules r;
    r.Start(1);
    EXPECT_EQ(r.pattern.moveBox, 1);
    EXPECT_TRUE(r.MoveBoxEnabled());
    EXPECT_FALSE(r.DirectionEnabled());
    EXPECT_FALSE(r.DividerColourEnabled());
    r.divider.dividers = 1;
    r.divider.width = 3;
    // Dividers give a width only once a pattern is being created.
    EXPECT_EQ(r.Result().width, 0);  // no pattern, no dividers
    r.pattern.createPattern = 1;
    EXPECT_TRUE(r.DividerColourEnabled());
    r.divider.grey = 16;
    CDividerResult result = r.Result();
    EXPECT_EQ(result.width, 3);
    EXPECT_EQ(result.color, 0x101010u);
    EXPECT_EQ(result.isRgb, 0);
    r.TakeChosenColor(RGB(30, 60, 90));
    // In grey mode the chosen colour becomes its mean, (30 + 60 + 90) / 3 = 60.
    EXPECT_EQ(r.divider.grey, 60);
    r.divider.colorKind = 0;
    r.TakeChosenColor(RGB(30, 60, 90));
    result = r.Result();
    EXPECT_EQ(result.color, RGB(30, 60, 90));
    EXPECT_EQ(result.isRgb, 1);

    r.pattern.direction = 1;
    r.pattern.averageProfile = r.pattern.blockTime = r.pattern.regridSpace = 1;
    // Cancel clears the four pattern flags but keeps the direction.
    CBitmapArrangeRules::Cancel(r.pattern);
    EXPECT_EQ(r.pattern.createPattern + r.pattern.averageProfile + r.pattern.blockTime +
                  r.pattern.regridSpace,
              0);
    EXPECT_EQ(r.pattern.direction, 1);
}

TEST(ArrangeOptions, AlignmentPoints)
{
    const CAlignment expected[9] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1},
                                    {1, 2}, {2, 0}, {2, 1}, {2, 2}};
    // Point p maps to vertical p / 3 and horizontal p % 3, as the table spells out; the default
    // point 3 is vertical 1, horizontal 0.
    for (int p = 0; p < 9; ++p) {
        EXPECT_EQ(AlignmentOf(p).vertical, expected[p].vertical) << p;
        EXPECT_EQ(AlignmentOf(p).horizontal, expected[p].horizontal) << p;
    }
    EXPECT_EQ(CArrangeOptions().alignPoint, 3);
}
