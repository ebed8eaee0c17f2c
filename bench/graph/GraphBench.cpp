// The FFT pane: load a 2048 x 2048 region, transform, amplitudes, scale and spectrum image,
// against FFTW (plan made once, not timed) with a bare magnitude-and-scale loop. The graph: 10
// curves of 10,000 points plotted into the document and drawn as the graph view draws them,
// against a bare QPainter::drawPolyline of the same points.

#include "document/ZorvelDoc.h"
#include "figure/Element.h"
#include "graph/FftSpectrum.h"
#include "imageview/ZoomViewLogic.h"
#include "widgets/ui/PainterSurface.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <memory>
#include <random>

namespace {

constexpr int kLog2 = 11, kSize = 1 << kLog2;

// The fixed seed 5 gives both FFT benchmarks the same pixels on every run; each pixel is the low 8
// bits of one generator output.
std::unique_ptr<CDib> RandomImage()
{
    auto image = MakeGreyImage(kSize, kSize);
    std::mt19937 random(5);
    for (int r = 0; r < kSize; ++r)
        for (int c = 0; c < kSize; ++c)
            image->RowPtr(r)[c] = static_cast<std::uint8_t>(random());
    return image;
}

void FftPaneOurs(benchmark::State& state)
{
    auto image = RandomImage();
    auto fft = CFFT2d::Create(kLog2, 0);
    for (auto _ : state) {
        // The region is reset to the top-left corner before every pass; it is then loaded,
        // transformed and rendered as the pane does.
        fft->m_regionTop = fft->m_regionLeft = 0;
        LoadRegion(*fft, *image);
        ComputeSpectrum(*fft);
        auto shown = RenderSpectrum(*fft, 2);
        benchmark::DoNotOptimize(shown->GetBits());
    }
}

void FftPaneFftw(benchmark::State& state)
{
    auto image = RandomImage();
    const std::size_t cells = std::size_t(kSize) * kSize;
    auto* in = fftw_alloc_complex(cells);
    auto* out = fftw_alloc_complex(cells);
    // FFTW_MEASURE overwrites in and out while it plans, so the input can only be filled after
    // planning; here it is filled inside the loop, on each pass.
    fftw_plan plan = fftw_plan_dft_2d(kSize, kSize, in, out, FFTW_FORWARD, FFTW_MEASURE);
    std::vector<double> a(cells);
    auto shown = MakeGreyImage(kSize, kSize);
    for (auto _ : state) {
        for (int r = 0; r < kSize; ++r)
            for (int c = 0; c < kSize; ++c) {
                // Multiplying by (-1)^(r+c) moves the zero frequency to the centre of the
                // spectrum: pixel (0,1) is negated and pixel (1,1) is kept.
                in[std::size_t(r) * kSize + c][0] =
                    image->RowPtr(r)[c] * (((r + c) & 1) ? -1.0 : 1.0);
                in[std::size_t(r) * kSize + c][1] = 0;
            }
        fftw_execute(plan);
        double top = 0;
        for (std::size_t i = 0; i < cells; ++i) {
            a[i] = std::sqrt(out[i][0] * out[i][0] + out[i][1] * out[i][1]) / kSize;
            top = std::max(top, a[i]);
        }
        // The largest amplitude maps to 262143, and values are capped at 1023 and divided by 4; an
        // amplitude of top / 512 gives 511.998 / 4, stored as 127.
        const double scale = 262143.0 / top;
        for (int r = 0; r < kSize; ++r)
            for (int c = 0; c < kSize; ++c)
                shown->RowPtr(r)[c] = static_cast<std::uint8_t>(
                    std::min(a[std::size_t(r) * kSize + c] * scale, 1023.0) / 4);
        benchmark::DoNotOptimize(shown->GetBits());
    }
    // The plan is destroyed before the arrays it was made for are freed.
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
}

constexpr int kCurves = 10, kPoints = 10000;

// Curve k is 128 + 100 sin(0.001 i (k + 1)), so every value stays between 28 and 228, and curve k
// runs k + 1 times as fast as curve 0.
std::vector<std::vector<double>> CurveValues()
{
    std::vector<std::vector<double>> y(kCurves, std::vector<double>(kPoints));
    for (int k = 0; k < kCurves; ++k)
        for (int i = 0; i < kPoints; ++i)
            y[k][i] = 128 + 100 * std::sin(0.001 * i * (k + 1));
    return y;
}

void GraphPlotOurs(benchmark::State& state)
{
    CZorvelDoc doc;
    const auto y = CurveValues();
    std::vector<double> x(kPoints);
    for (int i = 0; i < kPoints; ++i)
        x[i] = i;
    // One pixel column per point, and 256 rows for the 0 to 255 value range.
    QImage target(kPoints, 256, QImage::Format_RGB32);
    for (auto _ : state) {
        doc.SetGraphScale(kPoints, 256, 0, kPoints - 1, 0, 255);
        for (int k = 0; k < kCurves; ++k)
            doc.AddGraphCurve(x.data(), y[k].data(), kPoints, 0x00FFFF, 1);
        QPainter painter(&target);
        CPainterSurface surface(painter, {0, 0});
        // Draws every figure in m_graphFigures at factor 1.0, as the graph view does.
        for (CElement* figure : doc.m_graphFigures)
            figure->Draw(surface, 1.0, nullptr, 0);
        benchmark::DoNotOptimize(target.bits());
    }
}

void GraphPlotBare(benchmark::State& state)
{
    const auto y = CurveValues();
    QImage target(kPoints, 256, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.setPen(QColor(255, 255, 0));
        for (int k = 0; k < kCurves; ++k) {
            // The polygon is built inside the timed loop, so converting the values counts on this
            // side too.
            QPolygonF line(kPoints);
            for (int i = 0; i < kPoints; ++i)
                line[i] = QPointF(i, 255 - y[k][i]);
            painter.drawPolyline(line);
        }
        benchmark::DoNotOptimize(target.bits());
    }
}

}  // namespace

BENCHMARK(FftPaneOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(FftPaneFftw)->Unit(benchmark::kMillisecond);
BENCHMARK(GraphPlotOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(GraphPlotBare)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // QApplication takes argc by reference and removes the Qt options it recognises before the
    // benchmark library parses the rest; it lives until main returns, through every benchmark.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
