// The chain tracers: the small numerics they use, the guided phase's steps, hand-over and ends,
// the automatic phase on a straight ridge and on a flat image, stops, and inputs that must end
// a run cleanly (no path, no ending point, points that are not numbers, tiny or unsuitable
// images, noise); the settings they are built from; a run on a worker thread with the event
// hand-over.

#include "TrackingTestSupport.h"

#include "tracking/ChainTracer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <mutex>
#include <random>
#include <thread>

using trackingtest::MakeGrey;
using trackingtest::RecordingHandOver;
using trackingtest::Settings;

namespace {

// A bright ridge along row `row` (Gaussian cross-section of sigma 1.5) on a dark level.
std::unique_ptr<CDib> RowRidge(int width, int height, double row)
{
    return MakeGrey(width, height, [row](int r, int) {
        const double d = r - row;
        return 20 + 150 * std::exp(-d * d / (2 * 1.5 * 1.5));
    });
}

TracerInputs GuideOff()
{
    TracerInputs in;
    in.windowGuide = 0;
    return in;
}

ChainRunInputs Inputs(std::vector<Vec2> path, std::vector<Vec2> endings, int pointCount = 1)
{
    ChainRunInputs in;
    in.path = std::move(path);
    in.endingCount = static_cast<int>(endings.size());
    for (std::size_t i = 0; i < endings.size() && i < 2; ++i)
        in.endings[i] = endings[i];
    in.pointCount = pointCount;
    return in;
}

}  // namespace

TEST(ChainNumerics, SavitzkyGolayAndRegression)
{
    // The 7-point value is exact for cubics, and so is the slope.
    const auto cubic = [](double x) { return 2 - 0.5 * x + 0.25 * x * x + 0.1 * x * x * x; };
    double v[7];
    for (int j = 0; j < 7; ++j)
        v[j] = cubic(j - 3);
    EXPECT_NEAR(SGPoint7(v), 2 - 0.0 + 0.25 * 0 + 0, 1e-12 + std::fabs(cubic(0) - 2));
    EXPECT_NEAR(SGSlope7(v), -0.5, 1e-12);
    const double quadratic[7] = {9, 4, 1, 0, 1, 4, 9};
    EXPECT_NEAR(SGPoint7(quadratic), 0.0, 1e-12);

    const double line[7] = {-1, 0, 1, 2, 3, 4, 5};  // 2 + x
    const int some[7] = {1, 0, 1, 0, 1, 1, 0};
    double a = 0, b = 0;
    EXPECT_EQ(FitLineFlagged(some, line, -3, 7, a, b), 1);
    EXPECT_NEAR(a, 2.0, 1e-12);
    EXPECT_NEAR(b, 1.0, 1e-12);
    const int one[7] = {0, 0, 0, 1, 0, 0, 0};
    const int none[7] = {0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(FitLineFlagged(one, line, -3, 7, a, b), 0);
    EXPECT_EQ(FitLineFlagged(none, line, -3, 7, a, b), 0);

    EXPECT_EQ(ChainCoordinate(1.2345), 1235);
    EXPECT_EQ(ChainCoordinate(-0.0004), 0);
    EXPECT_EQ(ChainCoordinate(-1.0006), -1001);
    EXPECT_EQ(ChainCoordinate(std::nan("")), 0);
    EXPECT_GT(ChainCoordinate(1e300), 0);
    const ChainPost post{ChainMessage::Hit, 12345, -500};
    EXPECT_EQ(post.Point(), Vec2(12.345, -0.5));
}

TEST(ChainTracer, EndPointIsPassedAfterTheClosestApproach)
{
    auto image = RowRidge(64, 64, 30);
    CChainTracer tracer(Settings(), *image);  // end approach max(2 x 3, 1) = 6
    ASSERT_TRUE(tracer.IsReady());
    ASSERT_EQ(tracer.Begin(Inputs({{30, 0}}, {{30, 20}, {30, 40}})), 1);
    // From column 10: 15 comes near (d 5 < 6), 18 and 20 closer, 21 is the first step away.
    const double columns[] = {10, 15, 18, 20, 21, 22};
    const int expected[] = {0, 0, 0, 0, 1, 0};
    for (int k = 0; k < 6; ++k) {
        tracer.SetCurrentPoint(Vec2(30, columns[k]));
        EXPECT_EQ(tracer.PassedEndPoint(0), expected[k]) << columns[k];
    }
    // An ending point never approached within the end approach is never passed.
    ASSERT_EQ(tracer.Begin(Inputs({{30, 0}}, {{23.5, 30}})), 1);
    for (int c = 0; c < 64; ++c) {
        tracer.SetCurrentPoint(Vec2(30, c));
        EXPECT_EQ(tracer.PassedEndPoint(0), 0) << c;
    }

    // Zero sums keep the direction; others set it and its normal.
    tracer.SetDirection(Vec2(0, 1));
    EXPECT_EQ(tracer.AverageDirection(Vec2(0, 0)), 1);
    EXPECT_EQ(tracer.Direction(), Vec2(0, 1));
    EXPECT_EQ(tracer.AverageDirection(Vec2(0, 1) + Vec2(1, 0)), 0);
    EXPECT_NEAR(std::abs(tracer.Direction() - Vec2(M_SQRT1_2, M_SQRT1_2)), 0, 1e-15);
    EXPECT_NEAR(std::abs(tracer.Normal() - Vec2(M_SQRT1_2, -M_SQRT1_2)), 0, 1e-15);
}

TEST(ChainTracer, GuidedStepsAlongThePath)
{
    auto flat = MakeGrey(64, 64, [](int, int) { return 60.0; });
    // Two path points 0.4 step apart: nothing is scanned, the run ends at once.
    {
        CChainTracer tracer(Settings(), *flat);
        RecordingHandOver h;
        EXPECT_EQ(tracer.Run(Inputs({{30, 30}, {30, 30.4}}, {{10, 10}}), h), -1);
        ASSERT_EQ(h.posts.size(), 1u);
        EXPECT_EQ(h.posts[0].message, ChainMessage::Done);
        EXPECT_EQ(tracer.Report().pointCount, 1);
    }
    // A segment of exactly 2.5 steps gives two scans; without a ridge both are misses at the
    // scan points, and the automatic phase is to follow.
    {
        CChainTracer tracer(Settings(), *flat);
        RecordingHandOver h;
        ChainRunInputs in = Inputs({{30, 30}, {30, 32.5}}, {{10, 10}});
        ASSERT_EQ(tracer.Begin(in), 1);
        EXPECT_EQ(
            tracer.TraceChainGuided(h, tracer.Path(), tracer.Context().Settings().windowA.data()),
            0);
        EXPECT_EQ(h.Count(ChainMessage::Miss), 2);
        EXPECT_EQ(h.Points(), (std::vector<Vec2>{{30, 31}, {30, 32}}));
        EXPECT_EQ(h.waits, 2);
        EXPECT_EQ(tracer.Report().pointCount, 3);
        EXPECT_EQ(tracer.CurrentPoint(), Vec2(30, 32));
        EXPECT_EQ(tracer.Direction(), Vec2(0, 1));
    }
}

TEST(ChainTracer, HandoverToTheAutomaticPhase)
{
    auto ridge = RowRidge(96, 64, 30.4);
    // Window guide off: the handover comes at the first hit that is the third in a row and
    // lies more than 3 x direction step + ceil S = 6 from the first path point (column 17).
    {
        CChainTracer tracer(Settings(GuideOff()), *ridge);
        RecordingHandOver h;
        ASSERT_EQ(tracer.Begin(Inputs({{30, 10}, {30, 40}}, {{5, 90}})), 1);
        EXPECT_EQ(
            tracer.TraceChainGuided(h, tracer.Path(), tracer.Context().Settings().windowA.data()),
            0);
        EXPECT_EQ(h.Count(ChainMessage::Hit), 7);
        EXPECT_EQ(h.waits, 6);  // the handover point is not waited for
        EXPECT_EQ(tracer.Report().pointCount, 8);
        EXPECT_EQ(tracer.Report().handoverText, "\tguide → auto at 8");
        EXPECT_NEAR(tracer.CurrentPoint().real(), 30.4, 0.05);
        EXPECT_NEAR(tracer.CurrentPoint().imag(), 17, 1e-12);
    }
    // Window guide on: the whole path is walked first.
    {
        CChainTracer tracer(Settings(), *ridge);
        RecordingHandOver h;
        ASSERT_EQ(tracer.Begin(Inputs({{30, 10}, {30, 40}}, {{5, 90}})), 1);
        EXPECT_EQ(
            tracer.TraceChainGuided(h, tracer.Path(), tracer.Context().Settings().windowA.data()),
            0);
        EXPECT_EQ(h.Count(ChainMessage::Hit), 29);
        EXPECT_EQ(tracer.Report().handoverText, "");
        for (const Vec2& p : h.Points())
            EXPECT_NEAR(p.real(), 30.4, 0.05);
    }
}

TEST(ChainTracer, EndingPointsEndTheRun)
{
    auto ridge = RowRidge(96, 64, 30);
    // One ending point on the path: the run ends at the first step past it.
    {
        CChainTracer tracer(Settings(), *ridge);
        RecordingHandOver h;
        EXPECT_EQ(tracer.Run(Inputs({{30, 10}, {30, 60}}, {{30, 25}}), h), -1);
        EXPECT_EQ(tracer.Report().firstEndPass, 17);  // the start point and columns 11 .. 26
        EXPECT_EQ(tracer.Report().secondEndPass, -1);
        EXPECT_EQ(h.Points().back().imag(), 26.0);
        EXPECT_EQ(h.posts.back().message, ChainMessage::Done);
    }
    // Two: passing the first only records it; the second ends the run.
    {
        CChainTracer tracer(Settings(), *ridge);
        RecordingHandOver h;
        EXPECT_EQ(tracer.Run(Inputs({{30, 10}, {30, 60}}, {{30, 20}, {30, 35}, {1, 1}}), h), -1);
        EXPECT_EQ(tracer.Report().firstEndPass, 12);
        EXPECT_EQ(tracer.Report().secondEndPass, 27);
        EXPECT_EQ(h.Points().back().imag(), 36.0);
    }
    // An ending point the trace never comes near: the automatic phase follows the ridge to
    // the border of the image and ends there.
    {
        CChainTracer tracer(Settings(), *ridge);
        RecordingHandOver h;
        EXPECT_EQ(tracer.Run(Inputs({{30, 10}, {30, 20}}, {{5, 5}}), h), 0);
        const ChainReport& r = tracer.Report();
        EXPECT_EQ(r.frameOut, 1);
        EXPECT_EQ(r.endText, "\tフレームアウトしました!\n");
        EXPECT_EQ(r.firstEndPass, 0);
        EXPECT_EQ(r.misses, 0);
        const std::vector<Vec2> points = h.Points();
        ASSERT_GT(points.size(), 60u);
        for (const Vec2& p : points)
            EXPECT_NEAR(p.real(), 30.0, 0.05) << p;
        EXPECT_GT(points.back().imag(), 85);
        EXPECT_EQ(r.hits, static_cast<int>(points.size()));
        EXPECT_EQ(r.pointCount, 1 + static_cast<int>(points.size()));
        // The sums cover the automatic phase's points only.
        const int automatic = static_cast<int>(points.size()) - 9;
        EXPECT_NEAR(r.peakSum / automatic, 170, 2);
        EXPECT_GT(r.sigmaSum, 0);
        EXPECT_GT(r.baseSum, 0);
        EXPECT_FALSE(h.Notices().empty());
    }
}

TEST(ChainTracer, AutomaticPhaseEndsAfterTooManyFailures)
{
    auto flat = MakeGrey(200, 64, [](int, int) { return 60.0; });
    CChainTracer tracer(Settings(), *flat);  // failure limit 7
    RecordingHandOver h;
    EXPECT_EQ(tracer.Run(Inputs({{30, 10}, {30, 13}}, {{5, 5}}), h), 0);
    const ChainReport& r = tracer.Report();
    EXPECT_EQ(r.endText, "\t連続失敗回数が 7 を越えました!\n");
    EXPECT_EQ(r.frameOut, 0);
    // Two guided misses, then eight automatic ones handed over; the ninth ends the run.
    EXPECT_EQ(h.Count(ChainMessage::Miss), 2 + 8);
    EXPECT_EQ(r.misses, 2 + 9);
    EXPECT_EQ(r.hits, 0);
    EXPECT_EQ(r.sigmaSum, 0.0);  // no peak: nothing under the square root
    EXPECT_EQ(r.baseSum, 8 * 60.0);
    EXPECT_EQ(h.Points().back(), Vec2(30, 20));  // predictions straight ahead
}

TEST(ChainTracer, StopRequestEndsTheRunAfterTheNextPoint)
{
    auto ridge = RowRidge(96, 64, 30);
    CChainTracer tracer(Settings(), *ridge);
    RecordingHandOver h;
    h.stopAfter = 3;
    EXPECT_EQ(tracer.Run(Inputs({{30, 10}, {30, 60}}, {{5, 5}}), h), -1);
    EXPECT_EQ(h.PointCount(), 3);
    ASSERT_GE(h.posts.size(), 2u);
    EXPECT_EQ(h.posts[h.posts.size() - 2].message, ChainMessage::Stopped);
    EXPECT_EQ(h.posts.back().message, ChainMessage::Done);
    EXPECT_EQ(tracer.Report().stopped, 1);
    // In the automatic phase too.
    CChainTracer later(Settings(GuideOff()), *ridge);
    RecordingHandOver h2;
    h2.stopAfter = 20;
    EXPECT_EQ(later.Run(Inputs({{30, 10}, {30, 60}}, {{5, 5}}), h2), -1);
    EXPECT_EQ(h2.PointCount(), 20);
    EXPECT_EQ(h2.Count(ChainMessage::Stopped), 1);
}

TEST(ChainTracer, InputsThatEndARunCleanly)
{
    auto ridge = RowRidge(64, 64, 30);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        ChainRunInputs inputs;
    };
    const Case cases[] = {
        {"no path", Inputs({}, {{5, 5}})},
        {"no ending point", Inputs({{30, 10}, {30, 40}}, {})},
        {"only points that are not numbers", Inputs({{nan, 1}, {2, nan}}, {{5, 5}})},
    };
    for (const Case& c : cases) {
        CChainTracer tracer(Settings(), *ridge);
        RecordingHandOver h;
        EXPECT_EQ(tracer.Run(c.inputs, h), -1) << c.name;
        ASSERT_EQ(h.posts.size(), 1u) << c.name;
        EXPECT_EQ(h.posts[0].message, ChainMessage::Done) << c.name;
    }
    // Points that are not numbers are left out of the path.
    CChainTracer tracer(Settings(), *ridge);
    ASSERT_EQ(tracer.Begin(Inputs({{30, 10}, {nan, 0}, {30, 40}}, {{30, 30}})), 1);
    EXPECT_EQ(tracer.Path().size(), 2u);

    // Images without 8-bit pixels cannot be traced.
    CDib empty;
    EXPECT_EQ(CChainTracer(Settings(), empty).GetStatus(), ChainTracerStatus::UnsuitableImage);
    CDib colour(8, 8, 24);
    colour.CreateSection();
    CChainTracer onColour(Settings(), colour);
    EXPECT_EQ(onColour.GetStatus(), ChainTracerStatus::UnsuitableImage);
    RecordingHandOver h;
    EXPECT_EQ(onColour.Run(Inputs({{3, 3}, {3, 6}}, {{5, 5}}), h), -1);
    EXPECT_EQ(h.posts.size(), 1u);
}

TEST(ChainTracer, TinyFlatAndNoisyImages)
{
    // A 1 x 1 image: the first scan lies outside, the run ends as a frame-out.
    {
        auto dot = MakeGrey(1, 1, [](int, int) { return 99.0; });
        CChainTracer tracer(Settings(), *dot);
        RecordingHandOver h;
        EXPECT_EQ(tracer.Run(Inputs({{0, 0}, {0, 5}}, {{0, 9}}), h), -1);
        EXPECT_EQ(tracer.Report().frameOut, 1);
        EXPECT_EQ(h.Notices(), (std::vector<TrackingNotice>{TrackingNotice::ScanOutOfArea}));
    }
    // Pure noise: the run ends by itself, with every point a number inside reach.
    for (unsigned seed = 1; seed <= 3; ++seed) {
        std::mt19937 random(seed);
        auto noise = MakeGrey(80, 80, [&](int, int) { return random() % 256; });
        CChainTracer tracer(Settings(GuideOff()), *noise);
        RecordingHandOver h;
        h.stopAfter = 20000;  // a guard: the run must end long before
        tracer.Run(Inputs({{40, 20}, {40, 40}}, {{5, 5}}), h);
        EXPECT_EQ(tracer.Report().stopped, 0) << seed;
        for (const Vec2& p : h.Points())
            ASSERT_TRUE(std::isfinite(p.real()) && std::isfinite(p.imag())) << seed;
        EXPECT_EQ(h.posts.back().message, ChainMessage::Done);
    }
}

TEST(ChainTracer, SettingsFromTheDocumentValues)
{
    TracerSettings s;
    std::string message;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Refusal {
        const char* key;
        TracerInputs inputs;
    };
    std::vector<Refusal> refusals;
    auto refuse = [&](const char* key, auto change) {
        TracerInputs in;
        change(in);
        refusals.push_back({key, in});
    };
    refuse("flagellar_radius_u_limit", [&](TracerInputs& in) { in.sigmaLimit = nan; });
    refuse("flagellar_radius_u_limit", [&](TracerInputs& in) { in.sigmaLimit = 0; });
    refuse("scan_drift_limit", [&](TracerInputs& in) { in.driftLimit = nan; });
    refuse("advance_in_tracking", [&](TracerInputs& in) { in.step = 0; });
    refuse("advance_in_tracking", [&](TracerInputs& in) { in.step = nan; });
    refuse("direction step", [&](TracerInputs& in) { in.directionStep = -1; });
    refuse("scan_l_course", [&](TracerInputs& in) { in.scanLCourse = nan; });
    refuse("window_guide_sigma2", [&](TracerInputs& in) { in.windowSigma2 = 0; });
    for (const Refusal& r : refusals) {
        s.halfLength = 77;
        EXPECT_EQ(BuildTracerSettings(r.inputs, theFilter, s, message), 0) << r.key;
        EXPECT_NE(message.find(r.key), std::string::npos) << message;
        EXPECT_EQ(s.halfLength, 77);  // left as it was
    }

    TracerInputs in;
    ASSERT_EQ(BuildTracerSettings(in, theFilter, s, message), 1);
    EXPECT_EQ(s.profileCount, 41);
    EXPECT_EQ(s.ridgeHalfLength, 20);  // course 1 x S 3 = 3, raised to L
    EXPECT_EQ(s.ceilSigma, 3);
    EXPECT_EQ(s.varianceLimit, 9.0);
    EXPECT_EQ(s.endApproach, 6.0);
    EXPECT_DOUBLE_EQ(s.windowA[20], 1.0);
    EXPECT_DOUBLE_EQ(s.windowA[23], std::exp(-0.5));  // ((3) / 3)^4
    EXPECT_EQ(s.windowA[41], 0.0);

    in.sigmaLimit = 30;  // V = 30: window C peaks at sample L, 10 before its middle
    ASSERT_EQ(BuildTracerSettings(in, theFilter, s, message), 1);
    EXPECT_EQ(s.ridgeHalfLength, 30);
    EXPECT_DOUBLE_EQ(s.windowC[20], 1.0);
    EXPECT_LT(s.windowC[30], 1.0);
    EXPECT_EQ(s.windowC[61], 0.0);

    // Lengths beyond the arrays are held to them.
    in.scanLength = 5000;
    in.scanWidth = 5000;
    in.sigmaLimit = 1000;
    in.scanLCourse = 10;
    ASSERT_EQ(BuildTracerSettings(in, theFilter, s, message), 1);
    EXPECT_EQ(s.halfLength, 512);
    EXPECT_EQ(s.profileCount, kProfileSamples);
    EXPECT_EQ(s.ridgeHalfLength, 512);
    EXPECT_EQ(s.bandHalfWidth, 512);

    // Window guide off: every window is 1 over its length; the routine from the switches.
    in = TracerInputs{};
    in.windowGuide = 0;
    in.kernel = 1;
    in.shading = 1;
    ASSERT_EQ(BuildTracerSettings(in, theFilter, s, message), 1);
    EXPECT_EQ(s.windowB[0], 1.0);
    EXPECT_EQ(s.windowC[40], 1.0);
    EXPECT_EQ(s.windowC[41], 0.0);
    EXPECT_EQ(s.scanRoutine, 3);
    EXPECT_EQ(s.kernelNormaliser, theFilter.WeightSum());
}

TEST(ChainTracer, WorkerThreadWithTheEventHandOver)
{
    // The tracer on its own thread; this thread plays the receiver: it takes each point, then
    // releases the worker, and asks it to stop after ten points.
    auto ridge = RowRidge(200, 64, 30);
    CChainTracer tracer(Settings(), *ridge);
    platform::Event stop, resume;
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<ChainPost> queue;
    CEventHandOver handOver(
        [&](const ChainPost& post) {
            std::lock_guard lock(mutex);
            queue.push_back(post);
            arrived.notify_one();
        },
        stop, resume);
    const ChainRunInputs inputs = Inputs({{30, 10}, {30, 20}}, {{5, 5}});
    int result = 0;
    std::thread worker([&] { result = tracer.Run(inputs, handOver); });
    std::vector<ChainPost> received;
    for (;;) {
        std::unique_lock lock(mutex);
        arrived.wait(lock, [&] { return !queue.empty(); });
        const ChainPost post = queue.front();
        queue.pop_front();
        lock.unlock();
        received.push_back(post);
        if (post.message == ChainMessage::Done)
            break;
        if (post.message == ChainMessage::Hit || post.message == ChainMessage::Miss) {
            if (received.size() == 10)
                stop.Set();
            resume.Set();
        }
    }
    worker.join();
    EXPECT_EQ(result, -1);
    ASSERT_GE(received.size(), 12u);
    EXPECT_EQ(received[received.size() - 2].message, ChainMessage::Stopped);
    EXPECT_EQ(received.size(), 12u);
    EXPECT_EQ(tracer.Report().stopped, 1);
}
