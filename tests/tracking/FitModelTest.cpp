// The box fit models: their steps and grid, the initial guess with and without a grid search,
// the clamping of steps, the out-of-frame count, refusals, the weights of weighted box fits and
// the verdict on a fit; Marquardt fits of boxes moved by known sub-pixel offsets.

#include "TrackingTestSupport.h"

#include "figure/Box.h"
#include "figure/Ellipse.h"
#include "tracking/FitModel.h"
#include "tracking/GridSearch.h"
#include "tracking/Powell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <string>

using trackingtest::MakeGrey;

namespace {

// A Gaussian blob of amplitude 150 on a level of 30 around (row, column), with noise.
std::unique_ptr<CDib> Blob(int width, int height, Vec2 centre, double sigma, double noise,
                           unsigned seed)
{
    // The generator is seeded, so a given seed always yields the same noise; noise is drawn only
    // when `noise > 0`, so a noiseless blob is exact and repeatable.
    std::mt19937 random(seed);
    std::normal_distribution<double> n(0.0, noise);
    // Pixel value is 30 plus 150 times a radial Gaussian, e.g. 180 at the centre and about 30 +
    // 150 x exp(-0.5) ≈ 121 one sigma away.
    return MakeGrey(width, height, [&](int r, int c) {
        const double dr = r - centre.real(), dc = c - centre.imag();
        return 30 + 150 * std::exp(-(dr * dr + dc * dc) / (2 * sigma * sigma)) +
               (noise > 0 ? n(random) : 0.0);
    });
}

// Moves the box to `at`, samples the image there and copies the box's sample count of values, so
// the caller keeps a target of its own.
std::vector<double> SamplesAt(CBox& box, const CDib& image, Vec2 at)
{
    box.SetPosition(at.real(), at.imag());
    // SampleArea fills `outside`; it is not needed here.
    int outside = 0;
    const double* s = box.SampleArea(&image, outside);
    return std::vector<double>(s, s + box.GetSampleCount());
}

}  // namespace

// The position steps and grid spacing scale with the smaller of the box's row and column counts (8
// here, not 12).
TEST(BoxFitModel, StepsAndGridFollowTheSmallerGridSide)
{
    auto image = MakeGrey(100, 100, [](int, int) { return 50.0; });
    CBox box(50, 60, 53.5, 65.5, 0, 1);  // 12 columns, 8 rows
    box.SetUseFilter(0);
    // 12 columns x 8 rows = 96 samples, matching the target length passed to the model below.
    ASSERT_EQ(box.BuildAreaSamples(), 96);
    EXPECT_EQ(box.GetColumns(), 12);
    EXPECT_EQ(box.GetRows(), 8);
    const std::vector<double> target(96, 50.0);

    // Level 0.001 and two parameters (row and column); the model is ready only when these match
    // the figure.
    CBoxFitModel model(target.data(), 96, 0.001, 2, &box, image.get());
    ASSERT_TRUE(model.IsReady());
    EXPECT_EQ(model.StepScale(), 8);
    CGridSearch grid(0);
    ASSERT_EQ(model.Prepare(&grid), 0);
    // The first candidate lies one grid step of 2 pixels above and left of (50, 60), and the box
    // is left there because it wins.
    EXPECT_EQ(grid.GetCandidates()[0], Vec2(48, 58));  // step 8 x 0.25 = 2 pixels
    // A uniform image scores every candidate alike: the first one wins.
    EXPECT_EQ(grid.GetBestIndex(), 0);
    EXPECT_EQ(box.GetPosition(), Vec2(48, 58));
    // Each position step is level 0.001 x step scale 8 = 0.008, and Prepare saves a copy of the
    // steps for Restore.
    EXPECT_DOUBLE_EQ(model.GetSteps()[0], 0.008);
    EXPECT_DOUBLE_EQ(model.GetSteps()[1], 0.008);
    EXPECT_DOUBLE_EQ(model.GetSavedSteps()[1], 0.008);
    EXPECT_EQ(model.GetParams()[0], 48.0);

    CBox angled(50, 60, 53.5, 65.5, 0, 1);
    angled.SetAngle(0.3);
    CBoxAngleFitModel angleModel(target.data(), 96, 0.001, 3, &angled, image.get());
    ASSERT_TRUE(angleModel.IsReady());
    ASSERT_EQ(angleModel.Prepare(nullptr), 0);
    // Without a grid search the figure's own position and angle.
    EXPECT_EQ(angleModel.GetParams()[0], 50.0);
    EXPECT_EQ(angleModel.GetParams()[1], 60.0);
    EXPECT_DOUBLE_EQ(angleModel.GetParams()[2], 0.3);
    // With the same 8-row box, the angle step is 0.001 x pi / 40.
    EXPECT_DOUBLE_EQ(angleModel.GetSteps()[2], 0.001 * std::numbers::pi / 40);
    angleModel.SetErrorLevel(0.01);
    // A tenfold level makes the position step tenfold (0.08) but the angle step a hundredfold
    // (pi/40000 to pi/400), so the angle step does not scale linearly with the level.
    EXPECT_DOUBLE_EQ(angleModel.GetSteps()[0], 0.08);
    EXPECT_DOUBLE_EQ(angleModel.GetSteps()[2], 0.01 * std::numbers::pi / 4);

    // A box of one row: m = 1.
    CBox thin(10, 10, 10, 15, 0, 1);
    // Corners on the same row give one row, so the step scale drops to 1.
    const int n = thin.BuildAreaSamples();
    const std::vector<double> thinTarget(static_cast<std::size_t>(n), 50.0);
    CBoxFitModel thinModel(thinTarget.data(), n, 0.5, 2, &thin, image.get());
    ASSERT_TRUE(thinModel.IsReady());
    EXPECT_EQ(thinModel.StepScale(), 1);
}

TEST(BoxFitModel, PrepareClampsStepsAndRestoreGoesBack)
{
    auto image = MakeGrey(40, 40, [](int r, int c) { return r + c; });
    // Zero, negative and NaN levels all leave the steps at 2^-52 after Prepare.
    const double levels[] = {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()};
    for (double level : levels) {
        CBox box(20, 20, 23, 23, 0, 1);
        const int n = box.BuildAreaSamples();
        const std::vector<double> target(static_cast<std::size_t>(n), 0.0);
        CBoxFitModel model(target.data(), n, level, 2, &box, image.get());
        ASSERT_EQ(model.Prepare(nullptr), 0);
        EXPECT_EQ(model.GetSteps()[0], std::ldexp(1.0, -52)) << level;
        EXPECT_EQ(model.GetSteps()[1], std::ldexp(1.0, -52)) << level;
        // Restore returns both the parameters and the steps to the values saved by Prepare: 20 is
        // the box's starting row.
        model.GetParams()[0] = 99;
        model.GetSteps()[0] = 7;
        model.Restore();
        EXPECT_EQ(model.GetParams()[0], 20.0);
        EXPECT_EQ(model.GetSteps()[0], std::ldexp(1.0, -52));
    }
}

TEST(BoxFitModel, OutOfFrameCountOnlyGrows)
{
    auto image = MakeGrey(30, 30, [](int, int) { return 100.0; });
    // An ellipse figure is used through the box model's interface; only its sample count and the
    // overflow matter here.
    CEllipse ellipse(15, 15, 19, 19, 0, 1);
    const int n = ellipse.BuildAreaSamples();
    ASSERT_GT(n, 4);
    const std::vector<double> target(static_cast<std::size_t>(n), 100.0);
    CBoxFitModel model(target.data(), n, 0.001, 2, &ellipse, image.get());
    ASSERT_TRUE(model.IsReady());
    model.Evaluate(15, 15);
    EXPECT_EQ(model.GetMaxOverflow(), 0);
    // At row 2 the ellipse reaches above row 0, so some but not all of its n samples fall outside.
    model.Evaluate(2, 15);  // partly above the image
    const int partly = model.GetMaxOverflow();
    EXPECT_GT(partly, 0);
    EXPECT_LT(partly, n);
    // Returning to the centre does not lower the count: it holds the largest overflow seen over
    // all evaluations.
    model.Evaluate(15, 15);
    EXPECT_EQ(model.GetMaxOverflow(), partly);
    // Wholly outside, every sample counts, so the maximum reaches n.
    model.Evaluate(-100, -100);  // wholly outside
    EXPECT_EQ(model.GetMaxOverflow(), n);
}

TEST(BoxFitModel, ModelsThatDoNotMatchTheirFigureAreRefused)
{
    auto image = MakeGrey(30, 30, [](int, int) { return 100.0; });
    CBox box(15, 15, 18, 18, 0, 1);
    const int n = box.BuildAreaSamples();
    // Five spare values keep the `n + 5` case in bounds; it is refused because that count differs
    // from the box's sample count.
    const std::vector<double> target(static_cast<std::size_t>(n) + 5, 100.0);
    EXPECT_TRUE(CBoxFitModel(target.data(), n, 0.001, 2, &box, image.get()).IsReady());
    EXPECT_FALSE(CBoxFitModel(target.data(), n + 5, 0.001, 2, &box, image.get()).IsReady());
    // A plain box model needs two parameters and the angle model three; any other count, or a null
    // figure, image or target, leaves the model not ready.
    EXPECT_FALSE(CBoxFitModel(target.data(), n, 0.001, 3, &box, image.get()).IsReady());
    EXPECT_FALSE(CBoxAngleFitModel(target.data(), n, 0.001, 2, &box, image.get()).IsReady());
    EXPECT_FALSE(CBoxFitModel(target.data(), n, 0.001, 2, nullptr, image.get()).IsReady());
    EXPECT_FALSE(CBoxFitModel(target.data(), n, 0.001, 2, &box, nullptr).IsReady());
    EXPECT_FALSE(CBoxFitModel(nullptr, n, 0.001, 2, &box, image.get()).IsReady());
    // A figure resized after the model was made reads as lying wholly outside.
    CBoxFitModel model(target.data(), n, 0.001, 2, &box, image.get());
    CBox* figure = &box;
    figure->DragHandleTo(20, 20);
    // After the drag the rebuilt sample count no longer equals the n the model was made with.
    figure->BuildAreaSamples();
    ASSERT_NE(box.GetSampleCount(), n);
    const double* s = model.Evaluate(15, 15);
    EXPECT_EQ(s[n - 1], 0.0);
    EXPECT_EQ(model.GetMaxOverflow(), n);
}

TEST(BoxFitModel, GridSearchMovesTheFigureToTheBestCandidate)
{
    // The blob moved by one grid step up and two to the right; the grid must find it.
    const Vec2 start(30, 30);
    // Corners 4 apart give 9 x 9 samples, so the grid step is 9 x 0.25 = 2.25 pixels.
    CBox box(start.real(), start.imag(), start.real() + 4, start.imag() + 4, 0, 1);  // 9 x 9
    box.SetUseFilter(0);
    box.BuildAreaSamples();
    auto first = Blob(64, 64, start, 3.0, 0.0, 1);
    // The target is taken from the unmoved blob, then the box is put back at the start before the
    // model sees the moved frame.
    const std::vector<double> target = SamplesAt(box, *first, start);
    const double step = 9 * 0.25;
    // Shift (-2.25, 4.5) is exactly one grid step up and two to the right, so a candidate lands on
    // it.
    auto moved = Blob(64, 64, start + Vec2(-step, 2 * step), 3.0, 0.0, 1);
    box.SetPosition(start.real(), start.imag());
    CBoxFitModel model(target.data(), static_cast<int>(target.size()), 1e-6, 2, &box, moved.get());
    // Level 2 gives a 7 x 7 grid.
    CGridSearch grid(2);  // 7 x 7
    ASSERT_EQ(model.Prepare(&grid), 0);
    // Best index = centre index minus 7 (one row up) plus 2 (two columns right).
    EXPECT_EQ(grid.GetBestIndex(), GridCentreIndex[2] - 7 + 2);
    EXPECT_NEAR(std::abs(box.GetPosition() - (start + Vec2(-step, 2 * step))), 0.0, 1e-12);
}

TEST(BoxFitModel, MarquardtFindsSubPixelOffsets)
{
    const Vec2 start(60.0, 80.0);
    // Offsets go up to 2.4 pixels, beyond a sub-pixel fit alone, so the level-1 grid search runs
    // first and Marquardt refines from there.
    const Vec2 offsets[] = {{0.3, -0.4}, {-0.7, 0.25}, {1.6, 1.1}, {-2.4, 0.8}};
    for (bool weighted : {false, true}) {
        for (const Vec2 offset : offsets) {
            CBox box(start.real(), start.imag(), start.real() + 10, start.imag() + 10, 0, 1);
            box.SetUseFilter(0);
            const int n = box.BuildAreaSamples();
            // Seeds 7 and 8 give the target and the moved frame different noise, hence the
            // 0.1-pixel tolerance.
            auto first = Blob(160, 120, start, 5.0, 2.0, 7);
            const std::vector<double> target = SamplesAt(box, *first, start);
            auto next = Blob(160, 120, start + offset, 5.0, 2.0, 8);
            box.SetPosition(start.real(), start.imag());
            std::vector<double> w(static_cast<std::size_t>(n));
            // Level 30 matches the blob's background, and indices 1, 1 choose entries of the
            // weight tables.
            ComputeBoxTraceWeights(target.data(), n, 30.0, 1, 1, w.data());
            std::unique_ptr<CBoxFitModel> model;
            std::unique_ptr<CPowell> fit;
            if (weighted) {
                // A weighted model is paired with the weighted Powell fitter and a plain model
                // with the plain fitter.
                model = std::make_unique<CBoxFitModelWeighted>(target.data(), w.data(), n, 1e-5, 2,
                                                               &box, next.get());
                fit = std::make_unique<CPowellQuietWeighted>(model.get(), 100, 0.001);
            } else {
                model = std::make_unique<CBoxFitModel>(target.data(), n, 1e-5, 2, &box, next.get());
                fit = std::make_unique<CPowellQuiet>(model.get(), 100, 0.001);
            }
            CGridSearch grid(1);
            ASSERT_EQ(model->Prepare(&grid), 0);
            double chi = 0;
            const int result = fit->FitMarquardt(chi);
            ASSERT_EQ(result, FIT_CONVERGED) << offset;
            model->ApplyToFigure();
            EXPECT_NEAR(box.GetPosition().real(), (start + offset).real(), 0.1)
                << offset << " weighted " << weighted;
            EXPECT_NEAR(box.GetPosition().imag(), (start + offset).imag(), 0.1)
                << offset << " weighted " << weighted;
            // A chi below the limit of 500 keeps the converged code as the verdict.
            EXPECT_EQ(BoxFitVerdict(result, chi, 500.0), FIT_CONVERGED);
        }
    }
}

TEST(BoxFitModel, AngleModelFollowsATurnedBox)
{
    // A bright bar turned by 0.1 radian more than the box: the angle fit turns the box too.
    const Vec2 centre(50, 50);
    auto bar = [&](double angle) {
        return MakeGrey(100, 100, [&, angle](int r, int c) {
            const Vec2 d = Vec2(r, c) - centre;
            // Rotating by -angle puts `along` on the bar's long axis and `across` on its short
            // one.
            const Vec2 local = VecRotate(d, std::polar(1.0, -angle));
            const double along = local.real(), across = local.imag();
            // Across: a Gaussian with 2 sigma^2 = 8; along: a soft edge near |along| = 14, so the
            // bar is about 28 pixels long.
            return 20 + 200 * std::exp(-across * across / 8.0) *
                            (1 / (1 + std::exp(std::fabs(along) - 14)));
        });
    };
    auto first = bar(0.0), turned = bar(0.1);
    CBox box(centre.real(), centre.imag(), centre.real() + 16, centre.imag() + 5, 0, 1);
    box.SetUseFilter(0);
    const int n = box.BuildAreaSamples();
    int outside = 0;
    const double* s = box.SampleArea(first.get(), outside);
    const std::vector<double> target(s, s + n);
    // Three parameters (row, column, angle): the fit can turn the box as well as move it.
    CBoxAngleFitModel model(target.data(), n, 1e-5, 3, &box, turned.get());
    CPowellQuiet fit(&model, 100, 0.001);
    ASSERT_EQ(model.Prepare(nullptr), 0);
    double chi = 0;
    ASSERT_EQ(fit.FitMarquardt(chi), FIT_CONVERGED);
    model.ApplyToFigure();
    EXPECT_NEAR(box.GetAngle(), 0.1, 0.01);
    EXPECT_NEAR(std::abs(box.GetPosition() - centre), 0.0, 0.1);
}

TEST(BoxFitModel, BadFramesEndWithACodeAndANumber)
{
    // A uniform frame, pure noise, a 1 x 1 frame and a box wholly outside: every fit ends with
    // one of the result codes, and an accepted one leaves a position that is a number.
    std::mt19937 random(9);
    struct Case {
        const char* name;
        std::unique_ptr<CDib> image;
        Vec2 at;
    };
    Case cases[] = {
        {"uniform", MakeGrey(80, 80, [](int, int) { return 90.0; }), {40, 40}},
        {"noise", MakeGrey(80, 80, [&](int, int) { return random() % 256; }), {40, 40}},
        {"1 x 1", MakeGrey(1, 1, [](int, int) { return 200.0; }), {0, 0}},
        {"outside", MakeGrey(80, 80, [](int r, int c) { return r + c; }), {-500, 900}},
    };
    for (Case& c : cases) {
        CBox box(c.at.real(), c.at.imag(), c.at.real() + 5, c.at.imag() + 5, 0, 1);
        const int n = box.BuildAreaSamples();
        std::vector<double> target(static_cast<std::size_t>(n));
        // A fixed non-uniform pattern between 60 and 179 (60, 97, 134, 171, 88, ...), so the fit
        // has something to match whatever the frame.
        for (int k = 0; k < n; ++k)
            target[static_cast<std::size_t>(k)] = 60 + (k * 37) % 120;
        CBoxFitModel model(target.data(), n, 1e-7, 2, &box, c.image.get());
        CPowellQuiet fit(&model, 100, 0.001);
        CGridSearch grid(1);
        ASSERT_EQ(model.Prepare(&grid), 0) << c.name;
        double chi = 0;
        const int result = fit.FitMarquardt(chi);
        EXPECT_TRUE(result == FIT_CONVERGED || result == FIT_SINGULAR ||
                    result == FIT_ITERATION_LIMIT || result == FIT_LAMBDA_ABNORMAL)
            << c.name << " " << result;
        const int verdict = BoxFitVerdict(result, chi, 500.0);
        // Only these two verdicts lead to applying the fit; the position is then checked to be
        // finite.
        if (verdict == FIT_CONVERGED || verdict == FIT_ITERATION_LIMIT) {
            model.ApplyToFigure();
            EXPECT_TRUE(std::isfinite(box.GetPosition().real()) &&
                        std::isfinite(box.GetPosition().imag()))
                << c.name;
        }
        const std::string name = c.name;
        if (name == "uniform") {
            // The test's own expectation is that a uniform frame makes the fit report singular.
            EXPECT_EQ(result, FIT_SINGULAR);  // nothing in the frame moves the residuals
        }
        if (name == "outside") {
            EXPECT_EQ(model.GetMaxOverflow(), n);
        }
    }
}

TEST(BoxFitModel, TraceWeightsAndVerdict)
{
    const double target[] = {10, 20, 30, 50};
    double w[4];
    // Level 10 with table indices 1 and 0; the return value is 1 because the target varies.
    EXPECT_EQ(ComputeBoxTraceWeights(target, 4, 10.0, 1, 0, w), 1);
    // |t - L| = 0, 10, 20, 40; 1 - that / 40; times c = 2; exp(-(.)^2)
    EXPECT_DOUBLE_EQ(w[0], std::exp(-4.0));
    // t = 20: 1 - 10/40 = 0.75, times 2 gives 1.5.
    EXPECT_DOUBLE_EQ(w[1], std::exp(-std::pow(1.5, 2)));
    EXPECT_DOUBLE_EQ(w[3], 1.0);
    // Indices outside the tables are clamped into them.
    double clamped[4], last[4];
    // Indices 9 and 99 give the same weights as 2 and 5, so those are the tables' last indices.
    ComputeBoxTraceWeights(target, 4, 10.0, 9, 99, clamped);
    ComputeBoxTraceWeights(target, 4, 10.0, 2, 5, last);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(clamped[k], last[k]);
    // A target that is the level everywhere gives uniform weights, never NaN.
    const double level[] = {80, 80, 80};
    double uniform[3];
    // When every target value equals the level there is no spread to divide by: the call returns 0
    // and every weight is 1.
    EXPECT_EQ(ComputeBoxTraceWeights(level, 3, 80.0, 1, 1, uniform), 0);
    for (double v : uniform)
        EXPECT_EQ(v, 1.0);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        int result;
        double chi;
        int verdict;
    };
    // Chi above 500 turns results 1 and -4 into -5, as does an infinite chi; a NaN chi gives 0 for
    // 1, -3 and 0 but leaves -1 as it is; -3 with a small chi stays -3.
    const Case cases[] = {
        {1, 500.0, 1},  {1, 500.0001, -5}, {-3, 10.0, -3},
        {-4, 1e97, -5}, {1, nan, 0},       {-3, nan, 0},
        {0, nan, 0},    {-1, nan, -1},     {1, std::numeric_limits<double>::infinity(), -5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BoxFitVerdict(c.result, c.chi, 500.0), c.verdict) << c.result << " " << c.chi;
}
