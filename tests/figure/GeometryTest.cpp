#include "figure/FigureGlobals.h"
#include "figure/Filter.h"
#include "figure/UnitCircle.h"
#include "figure/Vec2.h"
#include "figure/ViewTransform.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

TEST(Vec2, OperationsFollowTheComplexProduct)
{
    // A quarter turn takes a downward step to a rightward step.
    EXPECT_EQ(VecRotate({1, 0}, {0, 1}), Vec2(0, 1));
    EXPECT_EQ(VecRotate({2, 3}, {4, 5}), Vec2(2 * 4 - 3 * 5, 2 * 5 + 3 * 4));
    EXPECT_EQ(VecDiff({5, 7}, {2, 10}), Vec2(3, -3));
    EXPECT_EQ(VecNeg({1, -2}), Vec2(-1, 2));
    EXPECT_EQ(VecEqual({1, 2}, {1, 2}), 1);
    EXPECT_EQ(VecEqual({1, 2}, {1, 2.0000001}), 0);
    Vec2 p = VecFromPolar(2.0, std::atan2(1.0, 0.0));
    EXPECT_NEAR(p.real(), 0.0, 1e-15);
    EXPECT_NEAR(p.imag(), 2.0, 1e-15);
}

TEST(Vec2, AngleFactorsAreTheProgramsOwn)
{
    EXPECT_EQ(kRadToDeg, 57.295708708359754);
    EXPECT_EQ(kDegToRad, 0.017453314088321847);
    EXPECT_NE(kRadToDeg, 180.0 / M_PI);
    // A typed 90 degrees shows as 90 again.
    EXPECT_NEAR(90.0 * kDegToRad * kRadToDeg, 90.0, 1e-12);
}

TEST(ViewTransform, ImagePointsToViewPoints)
{
    // y gives the horizontal view coordinate, x the vertical one.
    EXPECT_EQ(ImageToView({10.4, 3.6}, 1.0), (ViewPoint{4, 10}));
    // Above zoom 1 half a pixel is added first: floor(2 * 4.1 + 0.5), floor(2 * 10.9 + 0.5).
    EXPECT_EQ(ImageToView({10.4, 3.6}, 2.0), (ViewPoint{8, 22}));
    EXPECT_EQ(ImageToView({10.0, 20.0}, 0.5), (ViewPoint{10, 5}));

    ViewOrigin = {5.0, 2.0};
    EXPECT_EQ(ImageToView({10.4, 3.6}, 1.0), (ViewPoint{2, 5}));
    ViewOrigin = {0.0, 0.0};

    // The reverse, for handles and the mouse.
    EXPECT_EQ(ViewToImage({10, 4}, 1.0), Vec2(4.0, 10.0));
    EXPECT_EQ(ViewToImage({22, 8}, 2.0), Vec2(3.5, 10.5));
    EXPECT_EQ(ViewToImage({22, 8}, 0.0), Vec2(8.0, 22.0));

    // Broken values never make the conversion undefined.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(ImageToView({nan, 1e300}, 1.0), (ViewPoint{INT_MAX, 0}));
}

TEST(ViewTransform, FloorToIntIsTheFloorLimitedToInt)
{
    // The quick path within the int range against std::floor, at the edges where truncation
    // and floor part and at the ends of the range; outside it and for NaN, the limits and 0.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double v : {0.0, -0.0, 0.5, -0.5, 1.0, -1.0, 2.999999, -2.000001, -3.0, 1e-300, -1e-300,
                     123456.5, -123456.5, 2147483646.5, -2147483647.5, 2147483647.0, -2147483648.0,
                     -2147483647.0, std::nextafter(-2147483648.0, 0.0)})
        EXPECT_EQ(FloorToInt(v), static_cast<int>(std::floor(v))) << v;
    EXPECT_EQ(FloorToInt(2147483647.5), INT_MAX);
    EXPECT_EQ(FloorToInt(1e20), INT_MAX);
    EXPECT_EQ(FloorToInt(inf), INT_MAX);
    EXPECT_EQ(FloorToInt(-2147483648.5), INT_MIN);
    EXPECT_EQ(FloorToInt(-inf), INT_MIN);
    EXPECT_EQ(FloorToInt(nan), 0);
}

TEST(ViewTransform, InvalidRectTruncatesTowardZero)
{
    // left trunc(4.9) = 4, top trunc(-5.5) = -5, right 10, bottom 0.
    EXPECT_EQ(InvalidRectAround({-2.5, 7.9}, {-2.5, 7.9}, 3.0, 1.0), (ViewRect{4, -5, 10, 0}));
    EXPECT_EQ(InvalidRectAround({-2.5, 7.9}, {-2.5, 7.9}, 3.0, 2.0), (ViewRect{8, -10, 20, 0}));
}

TEST(UnitCircle, TableAndTransforms)
{
    const auto& circle = theUnitCircle.Circle();
    EXPECT_EQ(theUnitCircle.Count(), 360);
    EXPECT_EQ(circle[0], Vec2(1.0, 0.0));
    EXPECT_EQ(circle[90],
              Vec2(std::cos(90 * 0.017453292519943295), std::sin(90 * 0.017453292519943295)));

    CUnitCircle::ImagePoints image;
    EXPECT_EQ(theUnitCircle.ToImagePoints(10, 20, 0, 1, 4, 2, image), 360);
    // A quarter turn: (4, 0) becomes (0, 4), (0, 2) becomes (-2, 0).
    EXPECT_NEAR(image[0].real(), 10.0, 1e-12);
    EXPECT_NEAR(image[0].imag(), 24.0, 1e-12);
    EXPECT_NEAR(image[90].real(), 8.0, 1e-12);
    EXPECT_NEAR(image[90].imag(), 20.0, 1e-12);

    CUnitCircle::ViewPoints view;
    theUnitCircle.ToViewPoints(10, 20, 0, 1, 4, 2, 1.0, view);
    for (int i = 0; i < 360; ++i)
        ASSERT_EQ(view[i], ImageToView(image[i], 1.0));

    const Vec2 points[2] = {{1, 0}, {0, 3}};
    EXPECT_EQ(theUnitCircle.PointsToView(10, 20, 1, 0, points, 2, 1.0, view), 2);
    EXPECT_EQ(view[0], (ViewPoint{20, 11}));
    EXPECT_EQ(view[1], (ViewPoint{23, 10}));
    // A longer list is cut to the 360 entries of the buffer.
    const std::vector<Vec2> many(400, Vec2(1, 1));
    EXPECT_EQ(theUnitCircle.PointsToView(0, 0, 1, 0, many.data(), 400, 1.0, view), 360);
}

TEST(Filter, WeightsAndPlacement)
{
    CFilter filter(8);
    EXPECT_EQ(filter.m_enabled, 0);
    EXPECT_EQ(filter.Weight(), 1.0);
    EXPECT_EQ(filter.WeightSum(), 9.0);
    filter.SetWeight(0.5);
    EXPECT_EQ(filter.TapWeight(7), 0.5);
    EXPECT_EQ(filter.WeightSum(), 5.0);
    filter.SetWeightClamped(1.5);
    EXPECT_EQ(filter.Weight(), 1.0);
    filter.SetWeightClamped(-0.2);
    EXPECT_EQ(filter.Weight(), 0.0);
    EXPECT_EQ(filter.WeightSum(), 1.0);

    Vec2 taps[8];
    filter.Place(10, 20, taps);
    EXPECT_EQ(taps[0], Vec2(9, 19));
    EXPECT_EQ(taps[3], Vec2(10, 19));
    EXPECT_EQ(taps[7], Vec2(11, 21));
}

TEST(Filter, PlacementsOnTwoThreadsNeverMix)
{
    // The worker and the user-interface thread place taps at the same time, each in its own
    // buffer.
    auto run = [](double x, bool& ok) {
        ok = true;
        for (int i = 0; i < 20000; ++i) {
            Vec2 taps[8];
            theFilter.Place(x, x, taps);
            for (int k = 0; k < 8; ++k)
                if (std::fabs(taps[k].real() - x) > 1.0)
                    ok = false;
        }
    };
    bool a = false, b = false;
    std::thread worker(run, 100.0, std::ref(a));
    run(-100.0, b);
    worker.join();
    EXPECT_TRUE(a);
    EXPECT_TRUE(b);
}
