// Box and ellipse area sampling (the grid build, then the mean) for a 40 x 40 figure against
// bare loops over the same sample points, and the cost of a figure that moves (the grid is
// kept) against one whose size changes (the grid is built again).

#include "figure/Box.h"
#include "figure/Ellipse.h"

#include "FigureBenchSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// A 40 x 40 figure (41 x 41 grid) turned by an odd angle, or unturned on whole pixels.
template <class Figure>
std::unique_ptr<Figure> TestFigure(bool turned)
{
    auto f = std::make_unique<Figure>(200.0, 220.0, 220.0, 240.0, 0, 1);
    f->SetUseFilter(0);
    if (turned) {
        f->SetPosition(200.3, 220.7);
        f->SetAngle(0.61);
    }
    return f;
}

// The same points turned and read bilinearly in a plain loop, and their mean.
template <class Figure>
void BareLoop(benchmark::State& state, bool turned)
{
    const CDib& image = FigureBenchImage();
    auto f = TestFigure<Figure>(turned);
    f->BuildAreaSamples();
    const std::vector<Vec2> points = f->GetSamplePoints();
    const Vec2 origin = f->GetPosition(), direction = f->GetDirection();
    for (auto _ : state) {
        double sum = 0;
        for (const Vec2& p : points) {
            const Vec2 q = origin + VecRotate(p, direction);
            sum += Bilinear(image, q.real(), q.imag());
        }
        benchmark::DoNotOptimize(sum / static_cast<double>(points.size()));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(points.size()));
}

template <class Figure>
void Mean(benchmark::State& state, bool turned)
{
    const CDib& image = FigureBenchImage();
    auto f = TestFigure<Figure>(turned);
    for (auto _ : state) {
        double sum = 0;
        f->BuildAreaSamples();
        benchmark::DoNotOptimize(f->MeanBrightness(&image, sum));
    }
    state.SetItemsProcessed(state.iterations() * f->GetSampleCount());
}

// Moved by a fraction of a pixel before every measurement, as in box tracing.
template <class Figure>
void MeanMoving(benchmark::State& state)
{
    const CDib& image = FigureBenchImage();
    auto f = TestFigure<Figure>(true);
    double step = 0.25;
    for (auto _ : state) {
        f->MoveBy(step, -step);
        step = -step;
        double sum = 0;
        f->BuildAreaSamples();
        benchmark::DoNotOptimize(f->MeanBrightness(&image, sum));
    }
    state.SetItemsProcessed(state.iterations() * f->GetSampleCount());
}

// Resized before every measurement: the grid is built each time.
template <class Figure>
void MeanResized(benchmark::State& state)
{
    const CDib& image = FigureBenchImage();
    auto f = TestFigure<Figure>(false);
    double corner = 20.0;
    for (auto _ : state) {
        corner = corner == 20.0 ? 20.25 : 20.0;
        f->DragHandleTo(200.0 + corner, 220.0 + corner);
        double sum = 0;
        f->BuildAreaSamples();
        benchmark::DoNotOptimize(f->MeanBrightness(&image, sum));
    }
    state.SetItemsProcessed(state.iterations() * f->GetSampleCount());
}

// The pixels of the unturned box summed as bytes.
void BM_BarePixelSum(benchmark::State& state)
{
    const CDib& image = FigureBenchImage();
    for (auto _ : state) {
        long sum = 0;
        for (int r = 180; r <= 220; ++r) {
            const std::uint8_t* row = image.RowPtr(r);
            for (int c = 200; c <= 240; ++c)
                sum += row[c];
        }
        benchmark::DoNotOptimize(static_cast<double>(sum) / (41 * 41));
    }
    state.SetItemsProcessed(state.iterations() * 41 * 41);
}

// The same sum with each pixel also kept as a double in a buffer, as the box keeps its samples
// (a scan box's row profile and the frame measurements read them after the mean): the floor
// for the box's mean over whole pixels, which cannot skip the buffer.
void BM_BarePixelSumKept(benchmark::State& state)
{
    const CDib& image = FigureBenchImage();
    std::vector<double> kept(41 * 41);
    for (auto _ : state) {
        long sum = 0;
        double* out = kept.data();
        for (int r = 180; r <= 220; ++r) {
            const std::uint8_t* row = image.RowPtr(r);
            for (int c = 200; c <= 240; ++c, ++out) {
                *out = row[c];
                sum += row[c];
            }
        }
        benchmark::DoNotOptimize(kept.data());
        benchmark::DoNotOptimize(static_cast<double>(sum) / (41 * 41));
    }
    state.SetItemsProcessed(state.iterations() * 41 * 41);
    state.SetLabel("the box keeps its samples for the row profile: this is its floor");
}

void BM_BareBoxLoop(benchmark::State& s)
{
    BareLoop<CBox>(s, true);
}
void BM_BoxMean(benchmark::State& s)
{
    Mean<CBox>(s, true);
}
void BM_BareBoxLoopWhole(benchmark::State& s)
{
    BareLoop<CBox>(s, false);
}
void BM_BoxMeanWhole(benchmark::State& s)
{
    Mean<CBox>(s, false);
}
void BM_BoxMeanMoving(benchmark::State& s)
{
    MeanMoving<CBox>(s);
}
void BM_BoxMeanResized(benchmark::State& s)
{
    MeanResized<CBox>(s);
}
void BM_BareEllipseLoop(benchmark::State& s)
{
    BareLoop<CEllipse>(s, true);
}
void BM_EllipseMean(benchmark::State& s)
{
    Mean<CEllipse>(s, true);
}
void BM_EllipseMeanMoving(benchmark::State& s)
{
    MeanMoving<CEllipse>(s);
}
void BM_EllipseMeanResized(benchmark::State& s)
{
    MeanResized<CEllipse>(s);
}

BENCHMARK(BM_BarePixelSum);
BENCHMARK(BM_BarePixelSumKept);
BENCHMARK(BM_BareBoxLoop);
BENCHMARK(BM_BoxMean);
BENCHMARK(BM_BareBoxLoopWhole);
BENCHMARK(BM_BoxMeanWhole);
BENCHMARK(BM_BoxMeanMoving);
BENCHMARK(BM_BoxMeanResized);
BENCHMARK(BM_BareEllipseLoop);
BENCHMARK(BM_EllipseMean);
BENCHMARK(BM_EllipseMeanMoving);
BENCHMARK(BM_EllipseMeanResized);

}  // namespace
