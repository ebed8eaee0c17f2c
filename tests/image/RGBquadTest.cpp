/*
 * Checks how CRGBquad's SetToneCurve fills a forward tone table, its inverse, the colour ramps
 * built from them and an inverted copy of each. It also checks that the m_showOriginal and
 * m_inverted flags pick which ramp and table are shown. Expected entries are fixed sample points.
 * Identity arguments must give identity tables, spans too wide for the byte range are clamped, and
 * a call with a zero third or sixth argument changes nothing.
 */
#include "image/RGBquad.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<int, int>>;

// Each mismatch is reported with the table's name and index, so a failing sample point can be
// found directly.
void ExpectEntries(const ByteTable& table, const Pairs& expected, const char* name)
{
    for (auto [i, v] : expected)
        EXPECT_EQ(table[i], v) << name << "(" << i << ")";
}

}  // namespace

TEST(ToneCurve, InitialParameters)
{
    CRGBquad q;
    q.SetToneCurve(128, 128, 0.7, 0, 0, 1.0);
    // With both centre arguments at 128, input 128 maps to 128 and the ends stay at 0 and 255,
    // while points between bend about the centre.
    ExpectEntries(q.m_toneLut,
                  {{0, 0},
                   {64, 49},
                   {100, 84},
                   {127, 124},
                   {128, 128},
                   {129, 132},
                   {160, 176},
                   {192, 207},
                   {255, 255}},
                  "F");
    // Indices 127 and 129 both give 128 here, so the inverse table is not one-to-one near the
    // centre.
    ExpectEntries(
        q.m_inverseToneLut,
        {{64, 80}, {100, 113}, {127, 128}, {129, 128}, {160, 146}, {192, 176}, {255, 255}}, "G");
    // The ramps and inverted tables follow the same curve.
    EXPECT_EQ(q.m_toneRamp[64].rgbGreen, 49);
    // Inverted variants hold 255 minus the plain value at the same index, for example 255 − 49 =
    // 206 at index 64.
    EXPECT_EQ(q.m_invToneRamp[64].rgbRed, 255 - 49);
    EXPECT_EQ(q.m_invToneLut[160], 255 - 176);
    EXPECT_EQ(q.m_invInverseToneLut[160], 255 - 146);
}

TEST(ToneCurve, SlopesAroundAShiftedCentre)
{
    CRGBquad q;
    // Centre input 100 maps to 128, and from 90 to 120 the points move one-to-one with offset 28
    // (95→123, 110→138). Points farther out, such as 50→66 and 200→211, follow another slope.
    q.SetToneCurve(100, 128, 1.0, 20, 10, 1.0);
    ExpectEntries(q.m_toneLut,
                  {{50, 66}, {90, 118}, {95, 123}, {100, 128}, {110, 138}, {120, 148}, {200, 211}},
                  "F");
    // Within that span the inverse undoes the forward table exactly: 118→90, 138→110 and 148→120.
    ExpectEntries(q.m_inverseToneLut, {{50, 38}, {118, 90}, {138, 110}, {148, 120}}, "G");
}

TEST(ToneCurve, IdentitySpanLimitsAndIgnoredCalls)
{
    CRGBquad q;
    q.SetToneCurve(128, 128, 1.0, 0, 0, 1.0);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(q.m_toneLut[i], i);
        ASSERT_EQ(q.m_inverseToneLut[i], i);
        // With an identity curve, the tone ramp equals the grey ramp entry by entry.
        ASSERT_EQ(q.m_toneRamp[i].rgbBlue, q.m_greyRamp[i].rgbBlue);
    }
    // Spans of 300 and 200 are cut to what fits around centre 100: 255 − 100 = 155 above and 100
    // below.
    q.SetToneCurve(100, 128, 0.7, 300, 200, 1.0);
    EXPECT_EQ(q.m_upperSpan, 155);
    EXPECT_EQ(q.m_lowerSpan, 100);

    const ByteTable before = q.m_toneLut;
    // A zero as the last or the third argument leaves the call without effect, so the table and
    // m_centreIn keep what the 100-centred call set.
    q.SetToneCurve(10, 200, 0.5, 5, 5, 0.0);
    q.SetToneCurve(10, 200, 0.0, 5, 5, 1.0);
    EXPECT_EQ(q.m_toneLut, before);
    EXPECT_EQ(q.m_centreIn, 100);
}

TEST(ToneCurve, DisplayRampAndTableByFlags)
{
    CRGBquad q;
    q.SetToneCurve(128, 128, 0.7, 0, 0, 1.0);
    // Pointers are compared, so GetColorTable and DisplayTable must return the members themselves
    // for each flag pair.
    struct Case {
        int showOriginal, inverted;
        const RGBQUAD* ramp;
        const ByteTable* table;
    } cases[] = {
        {1, 0, q.m_greyRamp.data(), &q.m_identityLut},
        {1, 1, q.m_invGreyRamp.data(), &q.m_invIdentityLut},
        {0, 0, q.m_toneRamp.data(), &q.m_toneLut},
        {0, 1, q.m_invToneRamp.data(), &q.m_invToneLut},
    };
    for (const Case& c : cases) {
        q.m_showOriginal = c.showOriginal;
        q.m_inverted = c.inverted;
        EXPECT_EQ(q.GetColorTable(), c.ramp);
        EXPECT_EQ(&q.DisplayTable(), c.table);
    }
}
