// The tracking engine's hot paths against bare loops over the same samples: one box-tracing
// step (grid search and Marquardt fit of a 40 x 40 box on a 640 x 480 frame), the Marquardt fit
// alone (compare bench/tracking_scipy_fit.py for scipy's least_squares on the same model), and
// chain tracing with a hand-over that does nothing.

#include "figure/Box.h"
#include "tracking/ChainTracer.h"
#include "tracking/FitModel.h"
#include "tracking/GridSearch.h"
#include "tracking/Powell.h"

#include "FigureBenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// A blob of amplitude 150 and sigma 8 on a level of 30 with a fixed pattern as noise; the
// python script makes the same frames.
std::unique_ptr<CDib> Frame(double row, double column)
{
    auto image = std::make_unique<CDib>(640, 480, 8);
    image->MakeGreySection();
    for (int r = 0; r < 480; ++r)
        for (int c = 0; c < 640; ++c) {
            const double dr = r - row, dc = c - column;
            const double v =
                30 + 150 * std::exp(-(dr * dr + dc * dc) / 128.0) + ((r * 7 + c * 13) % 11) - 5;
            image->RowPtr(r)[c] =
                static_cast<std::uint8_t>(std::clamp(std::floor(v + 0.5), 0.0, 255.0));
        }
    return image;
}

const Vec2 kStart(240, 320);

struct BoxCase {
    std::unique_ptr<CDib> first = Frame(240, 320);
    std::unique_ptr<CDib> next = Frame(241.3, 319.2);
    CBox box{kStart.real(), kStart.imag(), kStart.real() + 20, kStart.imag() + 20, 0, 1};
    std::vector<double> target;
    BoxCase()
    {
        box.SetUseFilter(0);
        const int n = box.BuildAreaSamples();
        int outside = 0;
        const double* s = box.SampleArea(first.get(), outside);
        target.assign(s, s + n);
    }
};

class CountingModel : public CBoxFitModel {
public:
    using CBoxFitModel::CBoxFitModel;
    const double* Evaluate(double x, double y) override
    {
        ++evaluations;
        return CBoxFitModel::Evaluate(x, y);
    }
    const double* EvaluateAt(const double* params) override
    {
        ++evaluations;
        return CBoxFitModel::EvaluateAt(params);
    }
    long evaluations = 0;
};

// One step as box tracing takes it: a new grid search, model and fitter, the grid search, the
// fit and the figure moved.
long BoxStep(BoxCase& c, bool grid)
{
    c.box.SetPosition(kStart.real(), kStart.imag());
    std::unique_ptr<CGridSearch> search = grid ? std::make_unique<CGridSearch>(1) : nullptr;
    CountingModel model(c.target.data(), static_cast<int>(c.target.size()), 1e-7, 2, &c.box,
                        c.next.get());
    CPowellQuiet fit(&model, 100, 0.001);
    model.Prepare(search.get());
    double chi = 0;
    if (fit.FitMarquardt(chi) == FIT_CONVERGED)
        model.ApplyToFigure();
    benchmark::DoNotOptimize(chi);
    return model.evaluations;
}

// The same number of bilinear reads of the box's points, at positions a fraction apart.
void BareBoxSamples(benchmark::State& state, bool grid)
{
    BoxCase c;
    const long evaluations = BoxStep(c, grid);
    const std::vector<Vec2> points = c.box.GetSamplePoints();
    const CDib& image = *c.next;
    for (auto _ : state) {
        double sum = 0;
        for (long e = 0; e < evaluations; ++e) {
            const Vec2 origin = kStart + Vec2(0.013 * (e % 7), 0.017 * (e % 5));
            for (const Vec2& p : points) {
                const Vec2 q = origin + p;
                sum += Bilinear(image, q.real(), q.imag());
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["evaluations"] = static_cast<double>(evaluations);
    state.SetItemsProcessed(state.iterations() * evaluations * static_cast<long>(points.size()));
}

void Box(benchmark::State& state, bool grid)
{
    BoxCase c;
    long evaluations = 0;
    for (auto _ : state)
        evaluations = BoxStep(c, grid);
    state.counters["evaluations"] = static_cast<double>(evaluations);
    state.SetItemsProcessed(state.iterations() * evaluations * static_cast<long>(c.target.size()));
}

void BM_BoxTraceStep(benchmark::State& s)
{
    Box(s, true);
}
void BM_BareBoxTraceStepSamples(benchmark::State& s)
{
    BareBoxSamples(s, true);
}
void BM_MarquardtFit(benchmark::State& s)
{
    Box(s, false);
}
void BM_BareMarquardtFitSamples(benchmark::State& s)
{
    BareBoxSamples(s, false);
}

// A sine-shaped ridge across a 1200 x 300 frame.
const CDib& RidgeFrame()
{
    static const std::unique_ptr<CDib> image = [] {
        auto dib = std::make_unique<CDib>(1200, 300, 8);
        dib->MakeGreySection();
        for (int r = 0; r < 300; ++r)
            for (int c = 0; c < 1200; ++c) {
                const double t = 2 * M_PI * c / 300;
                const double centre = 150 + 40 * std::sin(t);
                const double slope = 40 * std::cos(t) * 2 * M_PI / 300;
                const double d = (r - centre) / std::sqrt(1 + slope * slope);
                const double v = 25 + 140 * std::exp(-d * d / 4.5) + ((r * 7 + c * 13) % 9) - 4;
                dib->RowPtr(r)[c] = static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
            }
        return dib;
    }();
    return *image;
}

class NoHandOver : public CChainHandOver {
public:
    void Post(const ChainPost& post) override
    {
        if (post.message == ChainMessage::Hit || post.message == ChainMessage::Miss)
            points.push_back(post.Point());
    }
    void WaitContinue() override {}
    bool StopRequested() override { return false; }
    std::vector<Vec2> points;
};

ChainRunInputs RidgeInputs()
{
    ChainRunInputs in;
    for (double c : {5.0, 15.0, 25.0})
        in.path.emplace_back(150 + 40 * std::sin(2 * M_PI * c / 300), c);
    in.endings[0] = Vec2(-500, -500);
    in.endingCount = 1;
    return in;
}

TracerSettings RidgeSettings()
{
    TracerSettings s;
    std::string message;
    BuildTracerSettings(TracerInputs{}, theFilter, s, message);
    return s;
}

void BM_ChainTrace(benchmark::State& state)
{
    const CDib& image = RidgeFrame();
    const TracerSettings settings = RidgeSettings();
    const ChainRunInputs inputs = RidgeInputs();
    long points = 0, samples = 0;
    for (auto _ : state) {
        CChainTracer tracer(settings, image);
        NoHandOver handOver;
        tracer.Run(inputs, handOver);
        points += static_cast<long>(handOver.points.size());
        samples += tracer.Context().Scanner().samplesTaken;
    }
    state.counters["points/s"] =
        benchmark::Counter(static_cast<double>(points), benchmark::Counter::kIsRate);
    state.counters["samples/point"] = static_cast<double>(samples) / static_cast<double>(points);
    state.SetItemsProcessed(points);
}

// The run's samples as bare bilinear reads: as many per traced point as the run took, on a
// 41 x 7 lattice across and along the ridge around that point.
void BM_BareChainTraceSamples(benchmark::State& state)
{
    const CDib& image = RidgeFrame();
    CChainTracer tracer(RidgeSettings(), image);
    NoHandOver handOver;
    tracer.Run(RidgeInputs(), handOver);
    const std::vector<Vec2>& points = handOver.points;
    const long perPoint =
        tracer.Context().Scanner().samplesTaken / static_cast<long>(points.size());
    for (auto _ : state) {
        double sum = 0;
        for (const Vec2& p : points) {
            double r = p.real() - 18.3, c = p.imag() - 2.1;
            for (long k = 0, across = 0; k < perPoint; ++k) {
                sum += Bilinear(image, r, c);
                r += 0.9;
                if (++across == 41) {
                    across = 0;
                    r -= 41 * 0.9;
                    c += 0.7;
                    if (c > p.imag() + 2.8)
                        c = p.imag() - 2.1;
                }
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["points/s"] = benchmark::Counter(
        static_cast<double>(points.size()) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
    state.SetItemsProcessed(state.iterations() * static_cast<long>(points.size()));
}

BENCHMARK(BM_BoxTraceStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareBoxTraceStepSamples)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MarquardtFit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareMarquardtFitSamples)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChainTrace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareChainTraceSamples)->Unit(benchmark::kMillisecond);

}  // namespace
