// Line sampling against a bare bilinear loop, and chain drawing through the recording surface
// against the same primitive calls made directly.

#include "figure/Dot.h"
#include "figure/Filter.h"
#include "figure/Line.h"
#include "figure/RecordingSurface.h"

#include "FigureBenchSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// A line across the image at an odd angle, three strips wide.
std::unique_ptr<CLine> TestLine()
{
    // All four coordinates lie between whole pixels and the line runs at an odd angle, so almost
    // every sample needs a real four-pixel bilinear blend.
    auto line = std::make_unique<CLine>(20.3, 30.7, 900.1, 850.9, 0, 3);
    // The samples and their buffer are built once here, outside the timed loops, so each benchmark
    // times only the reading.
    line->BuildLineSamples(3);
    line->AllocSampleBuffer();
    return line;
}

// Each sample point is turned by the line's direction and shifted to its position, then read
// bilinearly. When kernel is set, the reads at each kNeighbourRing offset are added to the centre
// read and the sum is divided by 9, a 3 x 3 mean.
void BareLoop(benchmark::State& state, bool kernel)
{
    const CDib& image = FigureBenchImage();
    auto line = TestLine();
    const std::vector<Vec2>& points = line->GetSamplePoints();
    const Vec2 origin = line->GetPosition(), direction = line->GetDirection();
    // Allocated once so that, like the line's own buffer, the timed loop only stores values.
    std::vector<double> out(points.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Vec2 q = origin + VecRotate(points[i], direction);
            double v = Bilinear(image, q.real(), q.imag());
            if (kernel) {
                for (const Vec2& o : kNeighbourRing)
                    v += Bilinear(image, q.real() + o.real(), q.imag() + o.imag());
                v /= 9.0;
            }
            out[i] = v;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(points.size()));
}

void LineSampling(benchmark::State& state, bool kernel)
{
    const CDib& image = FigureBenchImage();
    auto line = TestLine();
    // theFilter is global state, so every later benchmark in the program sees this switch until it
    // is reset below.
    theFilter.m_enabled = kernel ? 1 : 0;
    for (auto _ : state) {
        line->SampleGrey(&image);
        benchmark::DoNotOptimize(line->GetGreyBuffer().data());
    }
    // Resets the shared filter so benchmarks that run after this one sample without the kernel.
    theFilter.m_enabled = 0;
    state.SetItemsProcessed(state.iterations() * line->GetSampleCount());
}

void BM_BareBilinear(benchmark::State& state)
{
    BareLoop(state, false);
}
void BM_LineSampleGrey(benchmark::State& state)
{
    LineSampling(state, false);
}
void BM_BareBilinearKernel(benchmark::State& state)
{
    BareLoop(state, true);
}
void BM_LineSampleGreyKernel(benchmark::State& state)
{
    LineSampling(state, true);
}

BENCHMARK(BM_BareBilinear);
BENCHMARK(BM_LineSampleGrey);
BENCHMARK(BM_BareBilinearKernel);
BENCHMARK(BM_LineSampleGreyKernel);

constexpr int kChainPoints = 10000;

std::vector<std::unique_ptr<CChain>> TestChain()
{
    std::vector<std::unique_ptr<CChain>> chain;
    CChain* previous = nullptr;
    for (int i = 0; i < kChainPoints; ++i) {
        chain.push_back(std::make_unique<CChain>(100 + 50 * std::sin(i * 0.01), i * 0.1, 0x00FF0000,
                                                 1, previous));
        previous = chain.back().get();
    }
    return chain;
}

void BM_ChainDrawThroughFigures(benchmark::State& state)
{
    auto chain = TestChain();
    CRecordingSurface dc;
    // Reserved up front so recorded calls never reallocate inside the timed loop.
    dc.calls.reserve(12 * kChainPoints);
    for (auto _ : state) {
        // Cleared every iteration so the record does not grow from one iteration to the next.
        dc.Clear();
        for (auto& point : chain)
            benchmark::DoNotOptimize(point->Draw(dc, 1.0, nullptr, 0));
    }
    state.SetItemsProcessed(state.iterations() * kChainPoints);
}

// The calls a chain point's drawing makes, made by hand on the same surface.
void BM_ChainDrawDirect(benchmark::State& state)
{
    auto chain = TestChain();
    CRecordingSurface dc;
    dc.calls.reserve(12 * kChainPoints);
    for (auto _ : state) {
        dc.Clear();
        for (auto& point : chain) {
            DrawBrush oldBrush, ignoredBrush;
            DrawPen oldPen, linkPen, ignoredPen;
            dc.SelectBrush(DrawBrush::Null(), oldBrush);
            dc.SelectPen(DrawPen::Solid(1, 0x00FF0000), oldPen);
            const ViewPoint v = ImageToView(point->GetPosition(), 1.0);
            // Only a point with a predecessor draws its link. It then switches to the second pen
            // for its own dot, so the first point's dot is drawn with the first pen.
            if (CElement* prev = point->GetPrev()) {
                dc.MoveTo(v);
                dc.LineTo(ImageToView(prev->GetPosition(), 1.0));
                dc.SelectPen(DrawPen::Solid(1, 0x0000FFFF), linkPen);
            }
            // Bounding box from v - 1 to v + 2: a dot about three pixels across around the point.
            dc.Ellipse({v.x - 1, v.y - 1, v.x + 2, v.y + 2});
            if (point->GetPrev())
                dc.SelectPen(linkPen, ignoredPen);
            // The pens and brush go back in reverse order of selection, so the surface ends each
            // point as it began.
            dc.SelectPen(oldPen, ignoredPen);
            dc.SelectBrush(oldBrush, ignoredBrush);
            benchmark::DoNotOptimize(dc.LogicalToDevice(v));
        }
    }
    state.SetItemsProcessed(state.iterations() * kChainPoints);
}

BENCHMARK(BM_ChainDrawThroughFigures);
BENCHMARK(BM_ChainDrawDirect);

}  // namespace
