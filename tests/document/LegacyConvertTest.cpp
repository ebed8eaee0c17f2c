/*
 * Checks the legacy conversions that rewrite a row's stored points: the digitizer-unit change for
 * one digitizer type, and the aspect stretch applied to reference points, box runs, H-shaped runs
 * and whole rows. Each test builds rows or point lists by hand, runs one converter and compares
 * the results with fixed expected points. Points are complex numbers, so real() is x and imag() is
 * y. ExpectNear is used wherever the aspect factor leaves the results inexact.
 */
#include "document/LegacyConvert.h"

#include <gtest/gtest.h>

namespace {
// Compares both coordinates within 1e-9 and prints the two points on failure, since aspect results
// are not exact in binary.
void ExpectNear(Vec2 a, Vec2 b)
{
    EXPECT_NEAR(a.real(), b.real(), 1e-9) << a << " vs " << b;
    EXPECT_NEAR(a.imag(), b.imag(), 1e-9) << a << " vs " << b;
}
}  // namespace

TEST(LegacyConvert, DigitizerUnits)
{
    // Only chain, reference and dot points are expected to change; the S points and the point run
    // in m_lines must come through untouched.
    CRowRecord row(kRowKindChain, "a", 1, "");
    row.m_chainPoints = {Vec2{6000, 200}, Vec2{5000, 0}};
    row.m_nChainTip = 2;
    row.m_refPoints = {Vec2{6000, 0}, Vec2{0, 0}, Vec2{7, 7}, Vec2{8, 8}};
    row.m_sPoints = {Vec2{6000, 6000}};
    row.m_dots = {Vec2{0, 0}};
    row.m_lines = {CPointRun{{Vec2{6000, 0}, Vec2{1, 1}}}};
    ConvertRowDigitizer(row, 1);
    // Traced from the expectations: (6000,200) becomes (-600000,240000), and the dot (0,0) becomes
    // (200000,200000).
    EXPECT_EQ(row.m_chainPoints[0], Vec2(-600000, 240000));
    EXPECT_EQ(row.m_chainPoints[1], Vec2(1200000, 200000));
    EXPECT_EQ(row.m_refPoints[0], Vec2(-600000, 200000));
    EXPECT_EQ(row.m_refPoints[2], Vec2(7, 7));  // only the first two reference points
    EXPECT_EQ(row.m_sPoints[0], Vec2(6000, 6000));
    EXPECT_EQ(row.m_dots[0], Vec2(200000, 200000));
    EXPECT_EQ(row.m_lines[0].m_points[0], Vec2(6000, 0));

    CRowRecord other = row;
    ConvertRowDigitizer(other, 2);  // only the marker 1 converts
    EXPECT_EQ(other.m_dots[0], row.m_dots[0]);
}

// Only factors for types 1, 4 and 9 are pinned; type 9 gives 1.0, so it leaves points unchanged.
TEST(LegacyConvert, AspectRules)
{
    EXPECT_DOUBLE_EQ(AspectFactor(1), 8.0 / 9.0);
    EXPECT_DOUBLE_EQ(AspectFactor(4), 32.0 / 45.0);
    EXPECT_DOUBLE_EQ(AspectFactor(9), 1.0);
    const double f = AspectFactor(2);

    std::vector<Vec2> ref = {Vec2{0, 0}, Vec2{10, 8}};
    // Only the second reference point moves: (10,8) becomes (10,10), so its y is divided by f,
    // which makes f equal to 0.8 here.
    ConvertReferenceAspect(ref, f);
    ExpectNear(ref[1], Vec2(10, 10));

    PointRunList boxes = {CPointRun{{Vec2{0, 0}, Vec2{10, 0}, Vec2{10, 4}}},
                          CPointRun{{Vec2{0, 0}, Vec2{0, 10}, Vec2{10, 4}}},
                          CPointRun{{Vec2{3, 3}, Vec2{3, 3}, Vec2{5, 5}}}, CPointRun{{Vec2{1, 1}}}};
    // In the first run, whose first edge is horizontal, the third point's y goes from 4 to 5. In
    // the second run, whose first edge is vertical, the second point's y goes from 10 to 12.5 and
    // the third point's x from 10 to 12.5. A run with a single point stays as it was.
    ConvertBoxRunsAspect(boxes, f);
    ExpectNear(boxes[0].m_points[1], Vec2(10, 0));
    ExpectNear(boxes[0].m_points[2], Vec2(10, 5));
    ExpectNear(boxes[1].m_points[1], Vec2(0, 12.5));
    ExpectNear(boxes[1].m_points[2], Vec2(12.5, 4));
    EXPECT_EQ(boxes[2].m_points[2], Vec2(5, 5));  // coinciding first points: unchanged
    EXPECT_EQ(boxes[3].m_points[0], Vec2(1, 1));

    PointRunList h = {CPointRun{{Vec2{0, 0}, Vec2{0, 10}, Vec2{5, -3}}}};
    // The second point's y goes from 10 to 12.5, and the third point's y is expected to become
    // -12.5, not -3/0.8.
    ConvertHshapeRunsAspect(h, f);
    ExpectNear(h[0].m_points[1], Vec2(0, 12.5));
    ExpectNear(h[0].m_points[2], Vec2(5, -12.5));
}

TEST(LegacyConvert, AspectOfARowKeepsTheRunIntegers)
{
    CRowRecord row(kRowKindImage, "a", 1, "");
    row.m_runsM = {CPointRunEx{{Vec2{0, 0}, Vec2{10, 0}, Vec2{10, 4}}, 17, 23}};
    row.m_tePoints = {Vec2{1, 8}};
    row.m_refPoints = {Vec2{0, 0}, Vec2{10, 0}, Vec2{10, 4}, Vec2{2, 2}};
    // With 1.25 the stretch multiplies y: (10,4) becomes (10,5) and the TE point (1,8) becomes
    // (1,10). The two integers carried by each extended run must survive.
    ConvertRowAspect(row, 1.25);
    EXPECT_EQ(row.m_runsM[0].m_nValue1, 17);
    EXPECT_EQ(row.m_runsM[0].m_nValue2, 23);
    ExpectNear(row.m_runsM[0].m_points[2], Vec2(10, 5));
    EXPECT_EQ(row.m_tePoints[0], Vec2(1, 10));
    ExpectNear(row.m_refPoints[2], Vec2(10, 5));
    // Reference points past the third stay as they were.
    EXPECT_EQ(row.m_refPoints[3], Vec2(2, 2));

    CRowRecord empty(kRowKindImage, "b", 1, "");
    // A row with no points must still have none afterwards.
    ConvertRowAspect(empty, 1.25);
    EXPECT_EQ(empty.PointTotal(), 0);
}
