/*
 * Tests the image classes built on CDib: CDibProc's frame accumulation, CDibKymograph's assembly
 * of strips into one image, the conversion of the 16-bit sample plane to 8-bit pixels through the
 * display shift, and CDib16bit's value access. An accumulator starts from a copy of its first
 * frame. Each later Accumulate adds a matching frame to per-pixel sums and writes the floored mean
 * back into both the accumulator and the frame. Tests that change theDisplaySettings hold a
 * SettingsGuard while they do.
 */
#include "ImageTestUtil.h"

#include "image/Dib16bit.h"
#include "image/DibKymograph.h"
#include "image/DibProc.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>

using namespace imagetest;
using V = std::vector<int>;

// ---- accumulation ----

// An accumulator made from its first frame, as the image view makes it.
std::unique_ptr<CDibProc> StartAccumulator(const CDib& first)
{
    // The accumulator has the first frame's size and depth and is filled by CopyFrom before
    // BeginAccumulate, so its sums start from that frame with a count of 1.
    auto proc =
        std::make_unique<CDibProc>(first.GetWidth(), first.GetHeight(), first.GetBitCount());
    EXPECT_EQ(proc->CopyFrom(&first), 1);
    EXPECT_EQ(proc->BeginAccumulate(), 1);
    return proc;
}

TEST(Accumulate, RunningMeanGoesIntoBothImages)
{
    auto proc = StartAccumulator(*MakeGrey(2, 1, {10, 0}));
    ASSERT_EQ(proc->IsAccumulator(), 1);
    ASSERT_NE(proc->GetSums(), nullptr);
    auto second = MakeGrey(2, 1, {11, 255});
    // The mean is the floored sum over the frame count, written into the incoming frame as well as
    // the accumulator.
    proc->Accumulate(second.get());
    EXPECT_EQ(Bytes(*proc), (V{10, 127}));  // 21 / 2, 255 / 2
    EXPECT_EQ(Bytes(*second), (V{10, 127}));
    auto third = MakeGrey(2, 1, {13, 255});
    proc->Accumulate(third.get());
    EXPECT_EQ(Bytes(*proc), (V{11, 170}));  // 34 / 3, 510 / 3
    EXPECT_EQ(Bytes(*third), (V{11, 170}));
    EXPECT_EQ(proc->GetFrameCount(), 3);
    // The sums hold totals, not means: 10 + 11 + 13 = 34.
    EXPECT_EQ(proc->GetSums()[0], 34u);

    auto colour = StartAccumulator(*MakeColour(1, 1, {1, 2, 3}));
    auto frame = MakeColour(1, 1, {4, 4, 4});
    // Colour means are taken per byte: (1 + 4) / 2 = 2, (2 + 4) / 2 = 3, (3 + 4) / 2 = 3.
    colour->Accumulate(frame.get());
    EXPECT_EQ(Bytes(*colour), (V{2, 3, 3}));
    EXPECT_EQ(Bytes(*frame), (V{2, 3, 3}));
}

// After every one of 400 random frames, each pixel must equal the exact floored total over the
// count, with the totals kept here in 64-bit sums.
TEST(Accumulate, MeansStayExactOverManyFrames)
{
    std::mt19937 random(3);
    auto first = MakeGrey(16, 4);
    std::vector<std::uint64_t> sums(64);
    for (int i = 0; i < 64; ++i)
        sums[i] = first->RowPtr(i / 16)[i % 16] = static_cast<std::uint8_t>(random());
    auto proc = StartAccumulator(*first);
    for (int n = 2; n <= 400; ++n) {
        auto frame = MakeGrey(16, 4);
        for (int i = 0; i < 64; ++i)
            sums[i] += frame->RowPtr(i / 16)[i % 16] = static_cast<std::uint8_t>(random());
        proc->Accumulate(frame.get());
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(proc->RowPtr(i / 16)[i % 16], sums[i] / n) << "frame " << n << " i " << i;
    }
}

TEST(Accumulate, SixteenBitSamplesWhenTheSwitchIsOn)
{
    SettingsGuard guard;
    theDisplaySettings.useOriginalIntensity = true;
    auto first = MakeGrey(1, 1, {255});
    SetSamples16(*first, {65535});
    // With useOriginalIntensity on, the accumulator also keeps sums of the 16-bit samples.
    auto proc = StartAccumulator(*first);
    ASSERT_NE(proc->GetSums16(), nullptr);
    // Beyond 32768 frames the 16-bit sums no longer fit 31 bits; the mean must stay exact.
    auto frame = MakeGrey(1, 1, {255});  // the mean written back keeps it at the maximum
    SetSamples16(*frame, {65535});
    // 65535 * 32768 = 2147450880 still fits in 31 bits but 65535 * 32769 = 2147516415 does not, so
    // the checks straddle frames 32768 and 32769.
    for (int n = 2; n <= 33000; ++n) {
        proc->Accumulate(frame.get());
        if (n == 2 || n == 32768 || n == 32769 || n == 33000) {
            ASSERT_EQ(proc->Row16(0)[0], 65535) << n;
            ASSERT_EQ(frame->Row16(0)[0], 65535) << n;
            ASSERT_EQ(proc->RowPtr(0)[0], 255) << n;
        }
    }

    // With the switch off no 16-bit sums exist: the frame's 16-bit sample stays at 1 while its
    // byte becomes (255 + 1) / 2 = 128.
    theDisplaySettings.useOriginalIntensity = false;
    auto second = StartAccumulator(*first);
    EXPECT_EQ(second->GetSums16(), nullptr);
    auto low = MakeGrey(1, 1, {1});
    SetSamples16(*low, {1});
    second->Accumulate(low.get());
    EXPECT_EQ(Samples16(*low), V{1});
    EXPECT_EQ(Bytes(*low), V{128});
}

TEST(Accumulate, FramesThatDoNotMatchChangeNothing)
{
    // Each mismatched or missing frame must leave the count at 1 and both images unchanged. The
    // cases are another size, a colour or indexed-colour frame against a grey accumulator, a frame
    // without pixels, a null pointer, and a 32-bit frame against a 24-bit accumulator.
    auto proc = StartAccumulator(*MakeGrey(2, 2, {10, 10, 10, 10}));
    auto check = [&](CDib* frame, const char* what) {
        const V before = frame ? Bytes(*frame) : V{};
        proc->Accumulate(frame);
        EXPECT_EQ(proc->GetFrameCount(), 1) << what;
        EXPECT_EQ(Bytes(*proc), V(4, 10)) << what;
        if (frame) {
            EXPECT_EQ(Bytes(*frame), before) << what;
        }
    };
    check(MakeGrey(2, 1).get(), "other size");
    check(MakeColour(2, 2).get(), "colour frame");
    check(MakeIndexedColour(2, 2).get(), "indexed colour frame");
    CDib noPixels(2, 2, 8);
    noPixels.SetColorTable(nullptr, 0);
    check(&noPixels, "no pixels");
    check(nullptr, "no frame");
    auto colourProc = StartAccumulator(*MakeColour(2, 2));
    auto wide = MakeColour(2, 2, {}, 32);  // same kind, other pixel size
    colourProc->Accumulate(wide.get());
    EXPECT_EQ(colourProc->GetFrameCount(), 1);

    // Accumulate before BeginAccumulate counts nothing, and BeginAccumulate refuses both an
    // indexed-colour image and an empty one.
    CDibProc notStarted(2, 2, 8);
    notStarted.MakeGreySection();
    notStarted.Accumulate(MakeGrey(2, 2).get());
    EXPECT_EQ(notStarted.GetFrameCount(), 0);
    CDibProc indexed(2, 2, 8);
    ASSERT_EQ(indexed.CopyFrom(MakeIndexedColour(2, 2).get()), 1);
    EXPECT_EQ(indexed.BeginAccumulate(), 0);
    CDibProc empty;
    EXPECT_EQ(empty.BeginAccumulate(), 0);
}

TEST(Accumulate, ResetDropsTheSums)
{
    auto proc = StartAccumulator(*MakeGrey(2, 2));
    // Reset drops the sums and the count; a later CopyFrom reloads pixels without starting
    // accumulation again.
    proc->Reset();
    EXPECT_EQ(proc->GetSums(), nullptr);
    EXPECT_EQ(proc->GetFrameCount(), 0);
    ASSERT_EQ(proc->CopyFrom(MakeGrey(3, 3).get()), 1);
    EXPECT_EQ(proc->GetSums(), nullptr);
}

// ---- kymograph ----

TEST(Kymograph, StackedGeometryAndGapColour)
{
    // Four 100 x 20 strips with 2-row gaps stack to 4 * 20 + 3 * 2 = 86 rows, one strip every 22
    // rows; slot 3 starts at row 66, and rows 64 and 65 are gap.
    auto strip = MakeGrey(100, 20);
    std::fill_n(strip->GetBits(), strip->GetImageBytes(), 7);
    CDibKymograph kymo(strip.get(), 4, 0, nullptr, 2, RGB(255, 255, 255));
    ASSERT_EQ(kymo.GetWidth(), 100);
    ASSERT_EQ(kymo.GetHeight(), 86);
    EXPECT_TRUE(kymo.IsGrey());
    EXPECT_EQ(kymo.GetStripPitch(), 22);
    int index = 3;
    // AppendStrip fills the slot given by index and advances it, even on the refusal below, which
    // takes index from 4 to 5.
    ASSERT_EQ(kymo.AppendStrip(strip.get(), 0, index), 1);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(kymo.RowPtr(65)[50], 255);  // gap
    EXPECT_EQ(kymo.RowPtr(66)[50], 7);
    EXPECT_EQ(kymo.RowPtr(85)[99], 7);
    // A fifth strip has no slot left.
    EXPECT_EQ(kymo.AppendStrip(strip.get(), 0, index), 0);
    EXPECT_EQ(index, 5);
}

TEST(Kymograph, SideBySideTurnsStripsAQuarterTurn)
{
    // In layout 1 the strips lie across the 86 columns: slot 3 spans columns 66 to 85, strip row r
    // goes to column 66 + r and strip column c goes to image row 99 - c, so the two marked pixels
    // land at opposite corners.
    auto strip = MakeGrey(100, 20);
    strip->RowPtr(0)[0] = 1;    // top left: bottom row, first column of the slot
    strip->RowPtr(19)[99] = 2;  // bottom right: top row, last column
    CDibKymograph kymo(strip.get(), 4, 1, nullptr, 2, RGB(0, 0, 0));
    ASSERT_EQ(kymo.GetWidth(), 86);
    ASSERT_EQ(kymo.GetHeight(), 100);
    int index = 3;
    ASSERT_EQ(kymo.AppendStrip(strip.get(), 1, index), 1);
    EXPECT_EQ(kymo.RowPtr(99)[66], 1);
    EXPECT_EQ(kymo.RowPtr(0)[85], 2);
}

TEST(Kymograph, FormatsOfStripAndImage)
{
    auto grey = MakeGrey(2, 1, {5, 6});
    auto colour = MakeColour(2, 1, {1, 2, 3, 4, 5, 6});
    CDibKymograph greyKymo(grey.get(), 2, 0, nullptr, 0, 0);
    int index = 0;
    // A grey kymograph refuses a colour strip and leaves index where it was.
    EXPECT_EQ(greyKymo.AppendStrip(colour.get(), 0, index), 0);
    EXPECT_EQ(index, 0);

    // A colour image makes it 24-bit; grey strips then fill all three bytes.
    CDibKymograph colourKymo(grey.get(), 2, 0, colour.get(), 1, RGB(10, 20, 30));
    ASSERT_EQ(colourKymo.GetBitCount(), 24);
    EXPECT_EQ(colourKymo.AppendStrip(grey.get(), 0, index), 1);
    EXPECT_EQ(colourKymo.AppendStrip(colour.get(), 0, index), 1);
    EXPECT_EQ(Bytes(colourKymo), (V{5, 5, 5, 6, 6, 6, 30, 20, 10, 30, 20, 10, 1, 2, 3, 4, 5, 6}));

    // An 8-bit source with colours lends its table.
    auto indexed = MakeIndexedColour(2, 1);
    CDibKymograph indexedKymo(indexed.get(), 1, 0, nullptr, 0, 0);
    EXPECT_EQ(indexedKymo.m_colorFlag, 1);
    EXPECT_EQ(indexedKymo.GetColorTable()[9].rgbBlue, 9);
}

TEST(Kymograph, ImpossibleSizesLeaveItEmpty)
{
    // Each of these leaves the kymograph empty: no slots, a size that overflows int, a negative
    // gap, and a null strip. On a valid kymograph, indexes INT_MAX and -1 are refused.
    auto strip = MakeGrey(4, 20);
    EXPECT_TRUE(CDibKymograph(strip.get(), 0, 0, nullptr, 0, 0).IsEmpty());
    EXPECT_TRUE(CDibKymograph(strip.get(), INT_MAX, 0, nullptr, INT_MAX, 0).IsEmpty());
    EXPECT_TRUE(CDibKymograph(strip.get(), 2, 1, nullptr, -30, 0).IsEmpty());
    EXPECT_TRUE(CDibKymograph(nullptr, 2, 0, nullptr, 0, 0).IsEmpty());
    CDibKymograph ok(strip.get(), 2, 0, nullptr, 0, 0);
    int index = INT_MAX;
    EXPECT_EQ(ok.AppendStrip(strip.get(), 0, index), 0);
    index = -1;
    EXPECT_EQ(ok.AppendStrip(strip.get(), 1, index), 0);
}

// ---- the 16-bit plane ----

TEST(Render16To8, ShiftTableOfTheDisplayShift)
{
    SettingsGuard guard;
    static int hookCalls = 0;
    // The hook counts builds of the shift tables; it must fire once if they were not yet built and
    // never otherwise, whatever shifts are used.
    SetShiftTablesBuiltHook([] { ++hookCalls; });
    const bool builtBefore = theRGBquad.ShiftTablesBuilt();
    auto image = MakeGrey(4, 1);
    // Samples are shifted right and clamped. At shift 4, 4095 gives 255, 4096 gives 256 clamped to
    // 255, 2048 gives 128 and 300 gives 18; at shift 8, 256 gives 1 and 255 gives 0.
    SetSamples16(*image, {4095, 4096, 2048, 300});
    theDisplaySettings.displayShift = 4;
    ASSERT_EQ(image->Render16To8(), 1);
    EXPECT_EQ(Bytes(*image), (V{255, 255, 128, 18}));
    theDisplaySettings.displayShift = 0;
    ASSERT_EQ(image->Render16To8(), 1);
    EXPECT_EQ(Bytes(*image), (V{255, 255, 255, 255}));
    theDisplaySettings.displayShift = 8;
    SetSamples16(*image, {65535, 256, 255, 0});
    ASSERT_EQ(image->Render16To8(), 1);
    EXPECT_EQ(Bytes(*image), (V{255, 1, 0, 0}));
    EXPECT_EQ(hookCalls, builtBefore ? 0 : 1);
    SetShiftTablesBuiltHook(nullptr);

    // Render16To8 returns 0 when there is no 16-bit plane, including on an empty CDib.
    EXPECT_EQ(MakeGrey(2, 1)->Render16To8(), 0);  // no plane
    EXPECT_EQ(CDib().Render16To8(), 0);
}

TEST(Render16To8, AgreesWithTheShiftTablesForEverySampleAndShift)
{
    SettingsGuard guard;
    // A 256 x 256 plane holds each 16-bit value exactly once, and the result is compared with
    // theRGBquad's table for every shift from -1 through 9.
    auto image = MakeGrey(256, 256);
    ASSERT_TRUE(image->AllocateSamples16());
    for (int v = 0; v < 65536; ++v)
        image->Row16(v / 256)[v % 256] = static_cast<std::uint16_t>(v);
    for (int shift = -1; shift <= 9; ++shift) {
        theDisplaySettings.displayShift = shift;
        ASSERT_EQ(image->Render16To8(), 1);
        const std::uint8_t* table = theRGBquad.ShiftTable(shift);
        for (int v = 0; v < 65536; ++v)
            ASSERT_EQ(image->RowPtr(v / 256)[v % 256], table[v]) << "shift " << shift << " v " << v;
    }
}

TEST(Dib16bit, ReadsAndWritesThePlane)
{
    auto source = MakeGrey(2, 2, {1, 2, 3, 4});
    SetSamples16(*source, {1000, 2000, 3000, 4000});
    CDib16bit image;
    ASSERT_EQ(image.CopyFrom(source.get()), 1);
    // GetValue reads the 16-bit plane, not the 8-bit pixels; GetValueChecked sets outside to 1 and
    // returns 0 for a position off the image.
    EXPECT_EQ(image.GetValue(1, 0), 3000);
    int outside = 0;
    EXPECT_EQ(image.GetValueChecked(0, 1, outside), 2000);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(image.GetValueChecked(-1, 0, outside), 0);
    EXPECT_EQ(outside, 1);

    struct Case {
        double value;
        int returned, stored;
    } cases[] = {{65536, 65536, 0}, {65537.9, 65537, 1}, {-1, -1, 65535}, {1234.5, 1234, 1234}};
    for (const Case& c : cases) {
        EXPECT_EQ(image.SetValue(1, 1, c.value), c.returned) << c.value;
        EXPECT_EQ(image.GetValue(1, 1), c.stored) << c.value;
    }
    EXPECT_EQ(image.RowPtr(1)[1], 4);  // the 8-bit pixels are left alone

    CDib16bit plain;
    // Without a plane the value calls use the 8-bit pixels: GetValue reads 9, and SetValue(300)
    // returns 300 while storing 300 - 256 = 44.
    ASSERT_EQ(plain.CopyFrom(MakeGrey(1, 1, {9}).get()), 1);
    EXPECT_EQ(plain.GetValue(0, 0), 9);
    EXPECT_EQ(plain.SetValue(0, 0, 300), 300);
    EXPECT_EQ(plain.RowPtr(0)[0], 44);
}
