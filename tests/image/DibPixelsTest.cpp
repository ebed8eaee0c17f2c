/*
 * Tests CDib's pixel operations on small hand-built images. It covers grey conversion, mean level,
 * width resampling, threshold marks, overlays and merges, interlaced fields, pastes,
 * magnification, fills, filling from doubles and copies, and ends with a sweep over empty or
 * half-made images. The ImageTestUtil helpers build grey, 24- or 32-bit colour and indexed images,
 * and read back their bytes (Bytes) and 16-bit samples (Samples16). Every test that changes
 * theRGBquad or theDisplaySettings holds a SettingsGuard for its whole body. Colour bytes are
 * listed blue, green, red, as the FillColor test shows.
 */
#include "ImageTestUtil.h"

#include "image/Dib.h"
#include "image/RGBquad.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

using namespace imagetest;
using V = std::vector<int>;

// ---- grey conversion and mean level ----

TEST(ConvertToGrey, EveryMonoModeOn24And32BitPixels)
{
    SettingsGuard guard;
    struct Case {
        // Expected grey for the first pixel at each depth; the second pixel is black and stays 0
        // in every mode.
        int mode, grey24, grey32;
    } cases[] = {
        {0, 150, 150}, {1, 100, 100}, {2, 50, 50},   {3, 100, 100},
        {4, 109, 109}, {5, 115, 115}, {6, 138, 100}, {7, 0, 0},
    };
    // Modes 0, 1 and 2 give the third, second and first byte (150, 100, 50). Mode 3 gives 0.33 x
    // 150 + 0.34 x 100 + 0.33 x 50 = 100. Only mode 6 expects a different grey for 32-bit pixels
    // than for 24-bit ones.
    for (const Case& c : cases) {
        theRGBquad.m_monoMode = c.mode;
        for (int bits : {24, 32}) {
            auto source = MakeColour(2, 1, {50, 100, 150, 0, 0, 0}, bits);
            CDib grey(2, 1, 8);
            // The target is a header-only 8-bit image of the source's size; success returns 1 and
            // gives it pixels and a grey table.
            ASSERT_EQ(grey.ConvertToGrey(source.get()), 1) << "mode " << c.mode;
            EXPECT_TRUE(grey.IsGrey());
            EXPECT_EQ(Bytes(grey), (V{bits == 24 ? c.grey24 : c.grey32, 0}))
                << "mode " << c.mode << ", " << bits << " bits";
        }
    }
}

TEST(ConvertToGrey, RefusesWrongTargetsAndSources)
{
    auto colour = MakeColour(2, 2);
    auto grey = MakeGrey(2, 2);
    CDib target(2, 2, 8);
    EXPECT_EQ(target.ConvertToGrey(grey.get()), 0);  // 8-bit source
    CDib other(3, 2, 8);
    EXPECT_EQ(other.ConvertToGrey(colour.get()), 0);  // size differs
    EXPECT_EQ(grey->ConvertToGrey(colour.get()), 0);  // target already has pixels
    CDib rgbTarget(2, 2, 24);
    EXPECT_EQ(rgbTarget.ConvertToGrey(colour.get()), 0);  // target has no table
    // A refused conversion gives the target no pixels.
    EXPECT_FALSE(rgbTarget.HasPixels());
}

TEST(GetMeanLevel, RoundsHalfUpAndWeighsByMonoMode)
{
    SettingsGuard guard;
    EXPECT_EQ(MakeGrey(2, 1, {1, 2})->GetMeanLevel(), 2);  // 1.5 rounds up
    // (1 + 1 + 2) / 3 = 1.33 stays 1.
    EXPECT_EQ(MakeGrey(3, 1, {1, 1, 2})->GetMeanLevel(), 1);
    theRGBquad.m_monoMode = 4;
    // Only the third byte, red, is 100 in each pixel, and mode 4 weighs it down to 30.
    EXPECT_EQ(MakeColour(2, 1, {0, 0, 100, 0, 0, 100})->GetMeanLevel(), 30);
    theRGBquad.m_monoMode = 3;  // 0.33 x 10 + 0.34 x 20 + 0.33 x 30 = 20
    EXPECT_EQ(MakeColour(1, 1, {10, 20, 30})->GetMeanLevel(), 20);
    // An indexed colour image and an image with no header both give 0.
    EXPECT_EQ(MakeIndexedColour(2, 2)->GetMeanLevel(), 0);
    EXPECT_EQ(CDib().GetMeanLevel(), 0);
}

TEST(GetMeanLevel, ReadsThe16BitPlaneOnlyWithTheSwitchOn)
{
    SettingsGuard guard;
    auto image = MakeGrey(2, 1, {10, 20});
    SetSamples16(*image, {1000, 3001});
    // With the switch on, the mean comes from the 16-bit samples: (1000 + 3001) / 2 = 2000.5
    // rounds up to 2001. With it off, the mean comes from the bytes: (10 + 20) / 2 = 15.
    theDisplaySettings.useOriginalIntensity = true;
    EXPECT_EQ(image->GetMeanLevel(), 2001);
    theDisplaySettings.useOriginalIntensity = false;
    EXPECT_EQ(image->GetMeanLevel(), 15);
}

// ---- width resampling ----

struct Resizer {
    const char* name;
    // Source and target widths that each pair of methods accepts.
    int in, out;
    // Pointers to the 8-bit and 24-bit variants, called on the target through the pointer to
    // member.
    int (CDib::*grey)(const CDib*);
    int (CDib::*rgb)(const CDib*);
    bool lastIsLastSample;  // the last group has no next sample to interpolate with
    // ResizeByChoice's number for this pair; 3 selects 1440 to 1920 in the widening test, and 0
    // and 6 are refused.
    int choice;
};

// The three narrowing pairs never reach past the last source sample, while the two widening pairs
// do, so only the widening pairs set lastIsLastSample.
const Resizer kResizers[] = {
    {"720>640", 720, 640, &CDib::Resize720To640Grey, &CDib::Resize720To640Rgb, false, 1},
    {"512>640", 512, 640, &CDib::Resize512To640Grey, &CDib::Resize512To640Rgb, true, 2},
    {"1440>1920", 1440, 1920, &CDib::Resize1440To1920Grey, &CDib::Resize1440To1920Rgb, true, 3},
    {"720>512", 720, 512, &CDib::Resize720To512Grey, &CDib::Resize720To512Rgb, false, 4},
    {"352>320", 352, 320, &CDib::Resize352To320Grey, &CDib::Resize352To320Rgb, false, 5},
};

// Linear interpolation at source position k x in / out, truncated.
int ReferenceSample(const std::vector<int>& row, int in, int out, int k, bool lastIsLastSample)
{
    // The position is kept in 64 bits. For 720 to 640 and k = 9, pos = 6480, so a = 10 and f = 80,
    // weighing row[10] by 560 and row[11] by 80 over 640.
    const long long pos = static_cast<long long>(k) * in;
    const int a = static_cast<int>(pos / out), f = static_cast<int>(pos % out);
    // A whole source position copies the sample exactly; for example, k = 8 for 720 to 640 gives
    // pos = 5760 and a = 9.
    if (f == 0)
        return row[a];
    // For 512 to 640 and k = 639, a = 511 and f = 128, so there is no row[512] and widening pairs
    // repeat the last sample. The -1 matches no byte, so a narrowing pair landing here would fail
    // the comparison.
    if (a + 1 >= in)
        return lastIsLastSample ? row[in - 1] : -1;
    // The weighted sum is truncated by integer division, so the methods must round down too.
    return static_cast<int>(
        (row[a] * static_cast<long long>(out - f) + row[a + 1] * static_cast<long long>(f)) / out);
}

TEST(Resize, MatchesLinearInterpolationOnRandomRows)
{
    // Fixed seed: the random rows, and any failing k, are the same on every run.
    std::mt19937 random(7);
    for (const Resizer& z : kResizers) {
        for (bool colour : {false, true}) {
            const int px = colour ? 3 : 1;
            // Two rows are used, so a method that handles only the first row or mixes rows does
            // not pass.
            auto source = colour ? MakeColour(z.in, 2) : MakeGrey(z.in, 2);
            for (int r = 0; r < 2; ++r)
                for (int i = 0; i < z.in * px; ++i)
                    source->RowPtr(r)[i] = static_cast<std::uint8_t>(random() % 256);
            CDib target(z.out, 2, colour ? 24 : 8);
            // Chooses the grey or rgb member for this format and calls it on the target through
            // the pointer to member.
            ASSERT_EQ((target.*(colour ? z.rgb : z.grey))(source.get()), 1) << z.name;
            for (int r = 0; r < 2; ++r)
                for (int ch = 0; ch < px; ++ch) {
                    std::vector<int> row;
                    // Gathers one channel of source row r, stepping px bytes per pixel.
                    for (int i = 0; i < z.in; ++i)
                        row.push_back(source->RowPtr(r)[i * px + ch]);
                    for (int k = 0; k < z.out; ++k)
                        ASSERT_EQ(target.RowPtr(r)[k * px + ch],
                                  ReferenceSample(row, z.in, z.out, k, z.lastIsLastSample))
                            << z.name << (colour ? " colour" : " grey") << " k=" << k;
                }
        }
    }
}

TEST(Resize, FlatRowsStayFlatAndOneSampleSpreadsBySevenEighths)
{
    auto flat = MakeGrey(720, 1);
    std::fill_n(flat->RowPtr(0), 720, 160);
    CDib out(640, 1, 8);
    ASSERT_EQ(out.Resize720To640Grey(flat.get()), 1);
    // A constant row comes out constant, since each weighted pair sums back to the same value.
    EXPECT_EQ(Bytes(out), V(640, 160));

    auto spike = MakeGrey(720, 1);
    spike->RowPtr(0)[9 * 5 + 1] = 160;  // position 1 of group 5
    CDib spread(640, 1, 8);
    ASSERT_EQ(spread.Resize720To640Grey(spike.get()), 1);
    // Output 41 sits at 41 x 720 / 640 = 46.125, so a = 46 and f = 80, giving 160 x 560 / 640 =
    // 140, seven eighths of the spike.
    EXPECT_EQ(spread.RowPtr(0)[8 * 5 + 1], 140);
    // Output 42 sits at 47.25, between two zeros, so the spike reaches no further.
    EXPECT_EQ(spread.RowPtr(0)[8 * 5 + 2], 0);
}

TEST(Resize, LastOutputOfWideningRowsIsTheLastSource)
{
    for (bool colour : {false, true}) {
        // The last source pixel gets 200, 201 and 202 in its channels, so a mixed-up channel
        // shows.
        auto source = colour ? MakeColour(1440, 1) : MakeGrey(1440, 1);
        const int px = colour ? 3 : 1;
        for (int ch = 0; ch < px; ++ch)
            source->RowPtr(0)[1439 * px + ch] = static_cast<std::uint8_t>(200 + ch);
        CDib target(1920, 1, colour ? 24 : 8);
        // Choice 3 runs 1440 to 1920. Output 1919 sits at 1919 x 1440 / 1920 = 1439.25, past the
        // last pair, so it must equal source pixel 1439.
        ASSERT_EQ(target.ResizeByChoice(3, source.get(), colour), 1);
        for (int ch = 0; ch < px; ++ch)
            EXPECT_EQ(target.RowPtr(0)[1919 * px + ch], 200 + ch);
    }
}

TEST(Resize, RefusesMismatchedImages)
{
    auto grey720 = MakeGrey(720, 2);
    auto colour720 = MakeColour(720, 2);
    struct Case {
        const char* what;
        std::function<int()> run;
    } cases[] = {
        {"source width", [&] { return CDib(640, 2, 8).Resize512To640Grey(grey720.get()); }},
        {"target width", [&] { return CDib(600, 2, 8).Resize720To640Grey(grey720.get()); }},
        {"height", [&] { return CDib(640, 3, 8).Resize720To640Grey(grey720.get()); }},
        {"colour source, grey variant",
         [&] { return CDib(640, 2, 8).Resize720To640Grey(colour720.get()); }},
        {"grey source, colour variant",
         [&] { return CDib(640, 2, 24).Resize720To640Rgb(grey720.get()); }},
        {"grey target, colour variant",
         [&] { return CDib(640, 2, 8).Resize720To640Rgb(colour720.get()); }},
        {"no source", [&] { return CDib(640, 2, 8).Resize720To640Grey(nullptr); }},
        {"choice 0", [&] { return CDib(640, 2, 8).ResizeByChoice(0, grey720.get(), false); }},
        {"choice 6", [&] { return CDib(640, 2, 8).ResizeByChoice(6, grey720.get(), false); }},
    };
    // Each case builds a temporary target that breaks one rule on width, height, depth, source or
    // choice, and every case must return 0.
    for (const Case& c : cases)
        EXPECT_EQ(c.run(), 0) << c.what;
}

// ---- marks, overlays, merges ----

TEST(Mark, GreyColourAndThe16BitPlane)
{
    SettingsGuard guard;
    auto grey = MakeGrey(3, 1, {99, 100, 101});
    // Only 101 is above 100, so it becomes the mark byte 1, while 99 and the equal 100 become 255.
    grey->MarkAboveThreshold(100, 0, 0);
    EXPECT_EQ(Bytes(*grey), (V{255, 255, 1}));
    grey = MakeGrey(3, 1, {99, 100, 101});
    // Below is strict too: only 99 is marked.
    grey->MarkBelowThreshold(100, 0, 0);
    EXPECT_EQ(Bytes(*grey), (V{1, 255, 255}));

    // Each byte on its own: blue is not above 100 and takes red's blue byte 0.
    auto colour = MakeColour(1, 1, {50, 150, 200});
    colour->MarkAboveThreshold(100, 0, 0);
    EXPECT_EQ(Bytes(*colour), (V{0, 1, 1}));
    colour = MakeColour(1, 1, {50, 150, 200});
    colour->MarkBelowThreshold(100, 0, 0x123456);  // other indexes are the colour itself
    // Blue 50 is the one byte below 100 and becomes 1, while green and red take 0x34 and 0x12 from
    // 0x123456.
    EXPECT_EQ(Bytes(*colour), (V{1, 0x34, 0x12}));
    colour = MakeColour(1, 1, {50, 150, 200});
    // Index 3 gives 255 to the unmarked green and red bytes.
    colour->MarkBelowThreshold(100, 0, 3);
    EXPECT_EQ(Bytes(*colour), (V{1, 255, 255}));

    theDisplaySettings.useOriginalIntensity = true;
    grey = MakeGrey(3, 1, {10, 200, 10});
    SetSamples16(*grey, {999, 1000, 1001});
    // With the switch on, the threshold 1000 applies to the 16-bit samples. 1001 is marked as
    // sample 0 and byte 1, while 999 and 1000 become 65535 and byte 255, whatever their bytes
    // held.
    grey->MarkAboveThreshold(100, 1000, 0);
    EXPECT_EQ(Samples16(*grey), (V{65535, 65535, 0}));
    EXPECT_EQ(Bytes(*grey), (V{255, 1, 255}));
    theDisplaySettings.useOriginalIntensity = false;
    // With the switch off, the bytes are marked again but the 16-bit samples are left as they
    // were.
    grey->MarkAboveThreshold(100, 0, 0);
    EXPECT_EQ(Samples16(*grey), (V{65535, 65535, 0}));

    auto indexed = MakeIndexedColour(2, 1);
    indexed->RowPtr(0)[0] = 200;
    // An indexed colour image is not marked at all, even where its byte is above the threshold.
    indexed->MarkAboveThreshold(100, 0, 0);
    EXPECT_EQ(Bytes(*indexed), (V{200, 0}));
}

TEST(OverlayFrom, CopiesEverythingButTheMarks)
{
    SettingsGuard guard;
    theDisplaySettings.useOriginalIntensity = true;
    auto target = MakeGrey(3, 1, {7, 7, 7});
    auto source = MakeGrey(3, 1, {0, 1, 2});
    SetSamples16(*target, {5, 5, 5});
    SetSamples16(*source, {0, 1, 9});
    // Source bytes equal to 1 and samples equal to 0 are skipped, and the rest overwrite the
    // target. Bytes 0 and 2 land while 1 leaves 7 in place; sample 0 leaves 5, while 1 and 9 land.
    target->OverlayFrom(source.get());
    EXPECT_EQ(Bytes(*target), (V{0, 7, 2}));
    EXPECT_EQ(Samples16(*target), (V{5, 1, 9}));

    auto colour = MakeColour(1, 1, {7, 7, 7});
    // On colour the rule is per byte: the 1 in blue is skipped while the 0 in green lands.
    colour->OverlayFrom(MakeColour(1, 1, {1, 0, 3}).get());
    EXPECT_EQ(Bytes(*colour), (V{7, 0, 3}));
}

TEST(Merge, MaxAndMinPerByteAndPerSample)
{
    SettingsGuard guard;
    theDisplaySettings.useOriginalIntensity = true;
    auto a = MakeGrey(3, 1, {1, 50, 200});
    auto b = MakeGrey(3, 1, {9, 40, 255});
    SetSamples16(*a, {100, 2000, 7});
    SetSamples16(*b, {300, 1000, 7});
    // Per-position maximum of the bytes and, with the switch on, of the 16-bit samples: 9, 50, 255
    // and 300, 2000, 7.
    a->MaxMerge(b.get());
    EXPECT_EQ(Bytes(*a), (V{9, 50, 255}));
    EXPECT_EQ(Samples16(*a), (V{300, 2000, 7}));
    a->MinMerge(MakeGrey(3, 1, {0, 60, 100}).get());  // no plane on the source: bytes only
    EXPECT_EQ(Bytes(*a), (V{0, 50, 100}));
    EXPECT_EQ(Samples16(*a), (V{300, 2000, 7}));

    auto c = MakeColour(2, 1, {1, 2, 3, 4, 5, 6});
    // The colour minimum is per byte, not per pixel: pixel 1, 2, 3 against 0, 9, 3 gives 0, 2, 3.
    c->MinMerge(MakeColour(2, 1, {0, 9, 3, 9, 0, 9}).get());
    EXPECT_EQ(Bytes(*c), (V{0, 2, 3, 4, 0, 6}));
}

TEST(Merge, ImagesOfOtherFormatsOrSizesAreLeftAlone)
{
    // A grey image is a third the row length of a colour one: merging them would read past rows.
    auto grey = MakeGrey(4, 2, {1, 2, 3, 4, 5, 6, 7, 8});
    auto colour = MakeColour(4, 2);
    std::fill_n(colour->GetBits(), colour->GetImageBytes(), 255);
    const V before = Bytes(*grey);
    // Each of these calls pairs grey with colour or with another height, and none may change grey,
    // even though a colour image of all 255 would raise every byte under MaxMerge.
    grey->MaxMerge(colour.get());
    grey->MinMerge(colour.get());
    grey->OverlayFrom(colour.get());
    grey->MaxMerge(MakeGrey(4, 1).get());
    EXPECT_EQ(Bytes(*grey), before);
    // Colour with grey, and 24-bit with 32-bit, are refused too, so colour keeps its 24 bytes of
    // 255.
    colour->MinMerge(grey.get());
    colour->MinMerge(MakeColour(4, 2, {}, 32).get());
    EXPECT_EQ(Bytes(*colour), V(24, 255));
    auto indexed = MakeIndexedColour(4, 2);
    // An indexed target ignores the merge and keeps its 8 zero bytes.
    indexed->MaxMerge(grey.get());
    EXPECT_EQ(Bytes(*indexed), V(8, 0));
}

TEST(MaxMergeChannel, KeepsOneChannelThenMerges)
{
    // 4 is brought into 0..2 as 1: green stays, blue and red are cleared.
    auto image = MakeColour(2, 1, {10, 20, 30, 40, 50, 60});
    // Keeping green gives 0, 20, 0, 0, 50, 0, and the maximum with the source then yields 5, 25,
    // 1, 0, 50, 0.
    image->MaxMergeChannel(MakeColour(2, 1, {5, 25, 1, 0, 0, 0}).get(), 4);
    EXPECT_EQ(Bytes(*image), (V{5, 25, 1, 0, 50, 0}));
    image = MakeColour(1, 1, {10, 20, 30});
    // -1 keeps the third byte, so blue and green are cleared; with no source nothing is merged.
    image->MaxMergeChannel(nullptr, -1);  // red
    EXPECT_EQ(Bytes(*image), (V{0, 0, 30}));
    image->MaxMergeChannel(MakeColour(2, 1).get(), 0);  // other size: only the clearing
    EXPECT_EQ(Bytes(*image), (V{0, 0, 0}));
    auto grey = MakeGrey(1, 1, {9});
    // A grey image is not touched, whatever the channel.
    grey->MaxMergeChannel(nullptr, 0);
    EXPECT_EQ(Bytes(*grey), (V{9}));
}

// ---- interlaced fields ----

TEST(Fields, AddToFieldRaisesEverySecondRowUpTo255)
{
    auto image = MakeGrey(2, 5, {0, 0, 240, 10, 0, 0, 240, 100, 0, 0});
    // Field 1 is rows 1 and 3. 240 + 30 saturates at 255, 10 and 100 become 40 and 130, and rows
    // 0, 2 and 4 are untouched.
    image->AddToField(1, 30);
    EXPECT_EQ(Bytes(*image), (V{0, 0, 255, 40, 0, 0, 255, 130, 0, 0}));
    image->AddToField(5, 30);  // no such row
    // A negative field is ignored too, leaving the bytes as after the first call.
    image->AddToField(-1, 30);
    EXPECT_EQ(Bytes(*image), (V{0, 0, 255, 40, 0, 0, 255, 130, 0, 0}));
}

TEST(Fields, InterpolateFieldRebuildsFromNeighboursAndCopiesEdgeRows)
{
    // Rows 0..4 of one column; field 0 = rows 0, 2, 4 (top and bottom copy their neighbour).
    auto image = MakeGrey(1, 5, {99, 10, 99, 21, 99});
    image->InterpolateField(0);
    EXPECT_EQ(Bytes(*image), (V{10, 10, 16, 21, 21}));  // (10 + 21) / 2 = 15.5 rounds up

    image = MakeGrey(1, 4, {255, 99, 254, 99});
    // Field 1 of four rows: row 1 = (255 + 254) / 2 = 254.5, rounded up to 255. Row 3 is the
    // bottom row and copies row 2.
    image->InterpolateField(1);
    EXPECT_EQ(Bytes(*image), (V{255, 255, 254, 254}));

    image = MakeGrey(1, 1, {5});
    // With a single row there is no neighbour, and the image is left alone.
    image->InterpolateField(0);
    EXPECT_EQ(Bytes(*image), (V{5}));
}

// ---- pastes ----

TEST(Paste, StraightPastesClipAtBothImages)
{
    auto source = MakeGrey(3, 2, {1, 2, 3, 4, 5, 6});
    auto target = MakeGrey(3, 3);
    // Arguments read source row, source column, target row, target column. Source row 0 from
    // column 1 lands at target row 2, column 1, and source row 1 would fall below the target.
    ASSERT_EQ(target->PasteGrey(source.get(), 0, 1, 2, 1), 1);
    EXPECT_EQ(Bytes(*target), (V{0, 0, 0, 0, 0, 0, 0, 2, 3}));

    auto colour = MakeColour(2, 2);
    // Source row 1 from column 0 goes to row 0, column 1 of a two-pixel-wide colour target; only
    // grey 4 fits, repeated into all three bytes.
    ASSERT_EQ(colour->PasteGreyToRgb(source.get(), 1, 0, 0, 1), 1);
    EXPECT_EQ(Bytes(*colour), (V{0, 0, 0, 4, 4, 4, 0, 0, 0, 0, 0, 0}));
    auto colourSource = MakeColour(1, 1, {7, 8, 9});
    // Colour to colour copies the pixel as it is into row 1, column 0.
    ASSERT_EQ(colour->PasteRgb(colourSource.get(), 0, 0, 1, 0), 1);
    EXPECT_EQ(Bytes(*colour), (V{0, 0, 0, 4, 4, 4, 7, 8, 9, 0, 0, 0}));
}

TEST(Paste, QuarterTurnPutsSourceRowsIntoColumnsRunningUp)
{
    auto source = MakeGrey(3, 2, {1, 2, 3, 4, 5, 6});
    auto target = MakeGrey(4, 4);
    ASSERT_EQ(target->PasteGreyRotated(source.get(), 0, 0, 1, 0), 1);
    // Source row 0 in column 0 (pixels 0 and 1 at rows 1 and 0), row 1 in column 1; the third
    // column would lie above the top row.
    EXPECT_EQ(Bytes(*target), (V{2, 5, 0, 0, 1, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    auto colour = MakeColour(2, 2);
    auto colourSource = MakeColour(2, 1, {1, 2, 3, 4, 5, 6});
    // Source pixels run up column 1 from row 1: pixel 0 at row 1, pixel 1 at row 0.
    ASSERT_EQ(colour->PasteRgbRotated(colourSource.get(), 0, 0, 1, 1), 1);
    EXPECT_EQ(Bytes(*colour), (V{0, 0, 0, 4, 5, 6, 0, 0, 0, 1, 2, 3}));
    // Source row 1 from column 2 holds only 6, which is placed as grey at row 1, column 0.
    ASSERT_EQ(colour->PasteGreyToRgbRotated(source.get(), 1, 2, 1, 0), 1);
    EXPECT_EQ(Bytes(*colour), (V{0, 0, 0, 4, 5, 6, 6, 6, 6, 1, 2, 3}));
}

TEST(Paste, RefusesPositionsOutsideAndFormatsThatDoNotFit)
{
    auto grey = MakeGrey(4, 4);
    auto colour = MakeColour(4, 4);
    std::fill_n(colour->GetBits(), colour->GetImageBytes(), 9);
    auto wideColour = MakeColour(4, 4, {}, 32);
    auto indexed = MakeIndexedColour(4, 4);
    struct Case {
        const char* what;
        std::function<int()> run;
    } cases[] = {
        {"row below", [&] { return grey->PasteGrey(grey.get(), 0, 0, 4, 0); }},
        {"negative column", [&] { return grey->PasteGrey(grey.get(), 0, 0, 0, -1); }},
        {"source row", [&] { return grey->PasteGrey(grey.get(), 4, 0, 0, 0); }},
        {"huge", [&] { return grey->PasteGreyRotated(grey.get(), 0, INT_MAX, INT_MAX, 0); }},
        {"colour into grey", [&] { return grey->PasteGrey(colour.get(), 0, 0, 0, 0); }},
        {"grey as colour", [&] { return colour->PasteRgb(grey.get(), 0, 0, 0, 0); }},
        {"colour as grey", [&] { return colour->PasteGreyToRgb(colour.get(), 0, 0, 0, 0); }},
        {"24 into 32", [&] { return wideColour->PasteRgbRotated(colour.get(), 0, 0, 0, 0); }},
        {"grey into grey as colour", [&] { return grey->PasteGreyToRgb(grey.get(), 0, 0, 0, 0); }},
        {"no source", [&] { return grey->PasteGrey(nullptr, 0, 0, 0, 0); }},
    };
    // All ten refusals return 0 and none writes to grey. The INT_MAX case must be refused rather
    // than wrap its positions back into range.
    for (const Case& c : cases)
        EXPECT_EQ(c.run(), 0) << c.what;
    EXPECT_EQ(Bytes(*grey), V(16, 0));
    // An 8-bit source pastes its indexes whatever its table.
    EXPECT_EQ(grey->PasteGrey(indexed.get(), 0, 0, 0, 0), 1);
}

TEST(MagnifyRegion, BlocksOfZoomPixelsClippedToThisImage)
{
    auto source = MakeGrey(3, 2, {1, 2, 3, 4, 5, 6});
    auto target = MakeColour(4, 3);
    // The region runs from column 1, row 0 up to but not including column 3, row 2, at zoom 2.
    ASSERT_EQ(target->MagnifyRegion(source.get(), 1, 0, 3, 2, 2), 1);
    // Source columns 1 and 2, rows 0 and 1, each a 2 x 2 block; the third output row is the top
    // of the second source row's blocks.
    V expected;
    // Each grey value fills all three bytes of its output pixel.
    for (int v : {2, 2, 3, 3, 2, 2, 3, 3, 5, 5, 6, 6})
        expected.insert(expected.end(), {v, v, v});
    EXPECT_EQ(Bytes(*target), expected);

    auto colourSource = MakeColour(1, 1, {1, 2, 3});
    target = MakeColour(2, 2);
    // The region starts at -1, -1, so output pixels with no source pixel stay zero; only output
    // column 1, row 1 maps to the source pixel.
    ASSERT_EQ(target->MagnifyRegion(colourSource.get(), -1, -1, 1, 1, 1), 1);
    EXPECT_EQ(Bytes(*target), (V{0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3}));

    target = MakeColour(2, 2);
    EXPECT_EQ(
        target->MagnifyRegion(colourSource.get(), INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX), 1);
    // Zoom 0 is refused.
    EXPECT_EQ(target->MagnifyRegion(colourSource.get(), 0, 0, 1, 1, 0), 0);
    // A grey target is refused for a colour source.
    EXPECT_EQ(MakeGrey(2, 2)->MagnifyRegion(colourSource.get(), 0, 0, 1, 1, 1), 0);
    EXPECT_EQ(Bytes(*target), V(12, 0));
}

// ---- fills ----

TEST(Fill, ChannelFillsOnColourImagesOnly)
{
    auto image = MakeColour(2, 1, {1, 2, 3, 4, 5, 6});
    // Arguments follow the name: red 200 goes to the third byte and blue 100 to the first, while
    // green is kept.
    EXPECT_EQ(image->FillRedBlue(200, 100), 1);
    EXPECT_EQ(Bytes(*image), (V{100, 2, 200, 100, 5, 200}));
    EXPECT_EQ(image->FillGreenBlue(7, 8), 1);
    EXPECT_EQ(image->FillRedGreen(9, 10), 1);
    // Green and blue, then red and green, leave blue 8, green 10 and red 9.
    EXPECT_EQ(Bytes(*image), (V{8, 10, 9, 8, 10, 9}));
    EXPECT_EQ(image->FillRed(1) + image->FillGreen(2) + image->FillBlue(3), 3);
    EXPECT_EQ(Bytes(*image), (V{3, 2, 1, 3, 2, 1}));
    auto grey = MakeGrey(2, 1);
    // Grey images refuse channel fills and keep their bytes.
    EXPECT_EQ(grey->FillRed(1), 0);
    EXPECT_EQ(Bytes(*grey), (V{0, 0}));
}

TEST(Fill, FillColorByImageKind)
{
    auto colour = MakeColour(2, 1);
    // RGB takes red, green, blue, and the pixel stores them as blue, green, red.
    EXPECT_EQ(colour->FillColor(RGB(10, 20, 30)), 1);
    EXPECT_EQ(Bytes(*colour), (V{30, 20, 10, 30, 20, 10}));
    auto grey = MakeGrey(2, 1);
    EXPECT_EQ(grey->FillColor(RGB(255, 0, 0)), 1);  // 0.30 x 255 = 76.5
    EXPECT_EQ(Bytes(*grey), (V{77, 77}));
    // An equal mix maps to the same grey, 90.
    EXPECT_EQ(grey->FillColor(RGB(90, 90, 90)), 1);
    EXPECT_EQ(Bytes(*grey), (V{90, 90}));
    auto indexed = MakeIndexedColour(2, 1);
    // Indexed colour is refused and keeps its bytes.
    EXPECT_EQ(indexed->FillColor(RGB(255, 255, 255)), 0);
    EXPECT_EQ(Bytes(*indexed), (V{0, 0}));
}

// ---- images from doubles ----

TEST(FromDoubles, TruncatesAndKeepsTheLowByte)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Expected bytes: 1.9 truncates to 1, and 257.9 to 257, whose low byte is 1; -1 gives 255 and
    // -0.5 gives 0. NaN and 1e300 are pinned at 0 and 255.
    const double values[] = {1.9, 257.9, -1.0, -0.5, nan, 1e300};
    CDib grey(3, 2, 8);
    // The grey fill gives the header-only image its pixels and a grey table.
    ASSERT_EQ(grey.SetGreyFromDoubles(values), 1);
    EXPECT_TRUE(grey.IsGrey());
    EXPECT_EQ(Bytes(grey), (V{1, 1, 255, 0, 0, 255}));

    CDib colour(2, 1, 24);
    // Six doubles fill one row of two 24-bit pixels byte by byte, with the same conversions.
    ASSERT_EQ(colour.SetRgbFromDoubles(values), 1);
    EXPECT_EQ(Bytes(colour), (V{1, 1, 255, 0, 0, 255}));

    EXPECT_EQ(grey.SetGreyFromDoubles(values), 0);  // already has pixels
    EXPECT_EQ(CDib(3, 2, 8).SetGreyFromDoubles(nullptr), 0);
    // Depth must match, grey needing 8 bits and RGB 24, and an image without a size is refused.
    EXPECT_EQ(CDib(3, 2, 24).SetGreyFromDoubles(values), 0);
    EXPECT_EQ(CDib(3, 2, 8).SetRgbFromDoubles(values), 0);
    EXPECT_EQ(CDib(0, 0, 8).SetGreyFromDoubles(values), 0);
}

TEST(FromDoubles, MeanRowsAverageEachColumn)
{
    const double grey[] = {1, 10, 100, 2, 11, 101};  // two rows of three
    CDib g(3, 2, 8);
    // Every output row is written with the same row of column means.
    ASSERT_EQ(g.SetGreyMeanRows(grey), 1);
    EXPECT_EQ(Bytes(g), (V{1, 10, 100, 1, 10, 100}));  // 1.5, 10.5, 100.5 truncated

    const double rgb[] = {1, 2, 3, 5, 6, 7};  // two rows of one pixel
    CDib c(1, 2, 24);
    // Per byte: (1 + 5) / 2 = 3, (2 + 6) / 2 = 4 and (3 + 7) / 2 = 5, written to both rows.
    ASSERT_EQ(c.SetRgbMeanRows(rgb), 1);
    EXPECT_EQ(Bytes(c), (V{3, 4, 5, 3, 4, 5}));

    CDib flat(3, 0, 8);  // no rows: nothing to average
    // With no rows the call still returns 1 rather than refusing.
    EXPECT_EQ(flat.SetGreyMeanRows(grey), 1);
}

// ---- copies ----

TEST(Copy, CreateRgbFromGreyNeedsAnEmptyImage)
{
    auto grey = MakeGrey(2, 1, {5, 250});
    CDib rgb;
    // An image with no header accepts it, and each grey byte becomes a pixel of three equal bytes.
    ASSERT_EQ(rgb.CreateRgbFromGrey(grey.get()), 1);
    EXPECT_TRUE(rgb.IsColour());
    EXPECT_EQ(Bytes(rgb), (V{5, 5, 5, 250, 250, 250}));
    // A second call finds pixels already there and returns 0.
    EXPECT_EQ(rgb.CreateRgbFromGrey(grey.get()), 0);
    CDib fromColour;
    // A colour source is refused.
    EXPECT_EQ(fromColour.CreateRgbFromGrey(MakeColour(1, 1).get()), 0);
}

TEST(Copy, CopyGreyMappedFollowsTheDisplayFlags)
{
    SettingsGuard guard;
    auto source = MakeGrey(3, 1, {0, 100, 255});
    theRGBquad.m_showOriginal = 1;
    theRGBquad.m_inverted = 1;
    CDib mapped(3, 1, 8);
    // With flag 1 the display mapping is baked into the bytes: inverted, 0, 100, 255 become 255,
    // 155, 0, and the table is a plain ramp.
    ASSERT_EQ(mapped.CopyGreyMapped(source.get(), 1), 1);
    EXPECT_EQ(Bytes(mapped), (V{255, 155, 0}));
    EXPECT_EQ(mapped.GetColorTable()[10].rgbRed, 10);  // grey ramp
    EXPECT_TRUE(mapped.IsGrey());

    CDib plain(3, 1, 8);
    // With flag 0 the bytes are copied as they are and the inversion lives in the table instead,
    // entry 10 holding 255 - 10 = 245.
    ASSERT_EQ(plain.CopyGreyMapped(source.get(), 0), 1);
    EXPECT_EQ(Bytes(plain), (V{0, 100, 255}));
    EXPECT_EQ(plain.GetColorTable()[10].rgbRed, 245);  // inverted display ramp
    EXPECT_TRUE(plain.IsGrey());

    // Refused cases: a 24-bit target, a different width, a colour source and no source.
    EXPECT_EQ(CDib(3, 1, 24).CopyGreyMapped(source.get(), 1), 0);
    EXPECT_EQ(CDib(2, 1, 8).CopyGreyMapped(source.get(), 1), 0);
    EXPECT_EQ(CDib(3, 1, 8).CopyGreyMapped(MakeColour(3, 1).get(), 1), 0);
    EXPECT_EQ(CDib(3, 1, 8).CopyGreyMapped(nullptr, 1), 0);
}

TEST(Copy, CopyFromIsDeepAndKeepsTableKindAndPlane)
{
    auto source = MakeGrey(3, 2, {1, 2, 3, 4, 5, 6});
    SetSamples16(*source, {100, 200, 300, 400, 500, 600});
    CDib copy(7, 7, 24);
    // The target's own header is replaced, so 7 x 7 x 24 becomes the 3 x 2 grey source with its
    // 16-bit plane.
    ASSERT_EQ(copy.CopyFrom(source.get()), 1);
    EXPECT_TRUE(copy.IsGrey());
    EXPECT_EQ(copy.GetWidth(), 3);
    EXPECT_EQ(Bytes(copy), Bytes(*source));
    EXPECT_EQ(Samples16(copy), Samples16(*source));
    // Changing the source afterwards leaves the copy as it was, so no pixels are shared.
    source->RowPtr(0)[0] = 99;
    EXPECT_EQ(copy.RowPtr(0)[0], 1);

    auto indexed = MakeIndexedColour(2, 2);
    // An indexed source brings its table and colour flag and drops the 16-bit plane the copy held.
    ASSERT_EQ(copy.CopyFrom(indexed.get()), 1);
    EXPECT_EQ(copy.m_colorFlag, 1);
    EXPECT_EQ(copy.GetColorTable()[7].rgbBlue, 7);
    EXPECT_FALSE(copy.GetSamples16());

    auto colour = MakeColour(1, 1, {1, 2, 3});
    ASSERT_EQ(copy.CopyFrom(colour.get()), 1);
    EXPECT_TRUE(copy.IsColour());
    ASSERT_EQ(copy.CopyFrom(&copy), 1);  // onto itself: nothing to do
    EXPECT_EQ(Bytes(copy), (V{1, 2, 3}));
}

TEST(Copy, CopyFromRefusesSourcesWithoutRowsBeforeChangingAnything)
{
    auto image = MakeGrey(2, 1, {8, 9});
    CDib noPixels(4, 4, 8);
    // A header without pixels is refused.
    EXPECT_EQ(image->CopyFrom(&noPixels), 0);
    // A run-length-encoded image holds fewer bytes than its rows would.
    auto compressed = MakeGrey(4, 4);
    compressed->GetHeader()->biCompression = BI_RLE8;
    EXPECT_EQ(image->CopyFrom(compressed.get()), 0);
    EXPECT_EQ(image->CopyFrom(nullptr), 0);
    // None of the three refusals touched the image.
    EXPECT_EQ(Bytes(*image), (V{8, 9}));
}

TEST(Copy, CopyPixelsFromTakesSamplesAndPlane)
{
    auto source = MakeGrey(2, 1, {8, 9});
    SetSamples16(*source, {800, 900});
    CDib target(2, 1, 8);
    // With the same size and depth, bytes and 16-bit samples both come across.
    ASSERT_EQ(target.CopyPixelsFrom(source.get()), 1);
    EXPECT_EQ(Bytes(target), (V{8, 9}));
    EXPECT_EQ(Samples16(target), (V{800, 900}));
    // A wider target or a colour source is refused.
    EXPECT_EQ(CDib(3, 1, 8).CopyPixelsFrom(source.get()), 0);
    EXPECT_EQ(CDib(2, 1, 8).CopyPixelsFrom(MakeColour(2, 1).get()), 0);
}

// ---- empty and half-made images ----

TEST(EmptyImages, EveryOperationRefusesOrDoesNothing)
{
    SettingsGuard guard;
    theDisplaySettings.useOriginalIntensity = true;
    // Zeroed inputs for the fill calls; twelve are enough for a 2 x 2 colour image.
    const double values[12] = {};
    // Operations that read a second image.
    auto pairOps = [&](CDib& a, CDib* b) {
        a.PasteGrey(b, 0, 0, 0, 0);
        a.PasteRgbRotated(b, 0, 0, 0, 0);
        a.PasteGreyToRgb(b, 0, 0, 0, 0);
        a.MagnifyRegion(b, 0, 0, 2, 2, 2);
        a.OverlayFrom(b);
        a.MaxMerge(b);
        a.MinMerge(b);
        a.ConvertToGrey(b);
        a.Resize352To320Rgb(b);
        a.CopyGreyMapped(b, 1);
        a.CopyPixelsFrom(b);
    };
    // Runs every operation on the target, including those without a second image. Return values
    // are ignored, since the test only needs each call to finish and leave valid images alone.
    auto allOps = [&](CDib& a, CDib* b) {
        pairOps(a, b);
        a.FillGreenBlue(1, 2);
        a.FillRed(1);
        a.MaxMergeChannel(b, 1);
        a.GetMeanLevel();
        a.MarkBelowThreshold(1, 1, 0);
        a.MarkAboveThreshold(1, 1, 9);
        a.AddToField(0, 5);
        a.InterpolateField(1);
        a.FillColor(RGB(1, 2, 3));
        a.Render16To8();
        a.SetGreyMeanRows(values);
        a.SetRgbFromDoubles(values);
        a.CopyFrom(b);
        a.CreateRgbFromGrey(b);
    };
    // Empty, header only (grey and colour), and no rows or columns.
    auto makeDegenerate = [](int kind) -> std::unique_ptr<CDib> {
        switch (kind) {
            case 0:
                return std::make_unique<CDib>();
            case 1:
                return std::make_unique<CDib>(2, 2, 8);
            case 2:
                return std::make_unique<CDib>(2, 2, 24);
            case 3:
                return MakeGrey(0, 2);
            default:
                return MakeColour(0, 0);
        }
    };
    auto grey = MakeGrey(2, 2, {1, 2, 3, 4});
    auto colour = MakeColour(2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    // Each degenerate kind as target meets each degenerate kind, both valid images and null as
    // source. The valid images are then targets of pairOps with each degenerate source.
    for (int t = 0; t < 5; ++t) {
        for (int s = 0; s < 5; ++s)
            allOps(*makeDegenerate(t), makeDegenerate(s).get());
        allOps(*makeDegenerate(t), grey.get());
        allOps(*makeDegenerate(t), colour.get());
        allOps(*makeDegenerate(t), nullptr);
        pairOps(*grey, makeDegenerate(t).get());
        pairOps(*colour, makeDegenerate(t).get());
    }
    pairOps(*grey, nullptr);
    pairOps(*colour, nullptr);
    // Degenerate and null sources must leave both valid images as they were.
    EXPECT_EQ(Bytes(*grey), (V{1, 2, 3, 4}));
    EXPECT_EQ(Bytes(*colour), (V{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}
