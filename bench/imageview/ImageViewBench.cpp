// The image view's two hot paths against what they stand on:
// - repainting a 1600 x 1000 viewport of a 2048 x 2048 8-bit image (and one with a 16-bit
//   sample plane) at each of the fifteen factors, with 0, 1,000 and 10,000 figures, against a
//   bare QPainter::drawImage of the same region at the same scale;
// - loading a 640 x 480 image into the view (BMP, TIFF, JPEG, a frame of an MJPEG AVI) against
//   decoding the same file alone.

#include "document/ZorvelDoc.h"
#include "figure/Dot.h"
#include "image/AviWriter.h"
#include "image/MovieReader.h"
#include "imageview/ui/CiliaView.h"
#include "imageview/ui/DibImage.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>

namespace {

namespace fs = std::filesystem;
constexpr int kSide = 2048;
const QRect kViewport(0, 0, 1600, 1000);

std::unique_ptr<CDib> GreyPicture(int width, int height, bool plane)
{
    auto d = std::make_unique<CDib>(width, height, 8);
    d->SetColorTable(nullptr, 0);
    d->m_pixelKind = 1;
    d->m_colorFlag = 0;
    d->CreateSection();
    std::mt19937 rng(7);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            d->RowPtr(r)[c] = static_cast<std::uint8_t>((r + c) / 16 + (rng() & 15));
    if (plane) {
        d->AllocateSamples16();
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c)
                d->Row16(r)[c] = static_cast<std::uint16_t>(d->RowPtr(r)[c] << 4);
    }
    return d;
}

// A view of 1600 x 1000 showing the picture, with `figures` dots spread over the image.
struct RepaintSetup {
    CZorvelDoc doc;
    std::unique_ptr<CCiliaView> view;
    std::vector<std::unique_ptr<CElement>> owned;
    FigureList figures;

    RepaintSetup(bool plane, int count)
    {
        view = std::make_unique<CCiliaView>(doc);
        view->setFrameStyle(QFrame::NoFrame);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->resize(kViewport.size());
        CCiliaViewLogic& logic = view->Cilia();
        logic.OnInitialUpdate();
        logic.SetDisplayImage(logic.MakeDisplayImage(GreyPicture(kSide, kSide, plane)));
        std::mt19937 rng(11);
        for (int i = 0; i < count; ++i) {
            owned.push_back(std::make_unique<CDot>(rng() % kSide, rng() % kSide, 0x0000FF, 1));
            figures.push_back(owned.back().get());
        }
        logic.SetVisibleFigureLists(&figures);
    }
    ~RepaintSetup() { view->Cilia().SetVisibleFigureLists(nullptr); }
};

void Repaint(benchmark::State& state)
{
    const int index = static_cast<int>(state.range(0));
    RepaintSetup setup(state.range(2) != 0, static_cast<int>(state.range(1)));
    CCiliaViewLogic& logic = setup.view->Cilia();
    logic.SetZoomIndex(index, false);
    QImage target(kViewport.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&target);
        setup.view->PaintArea(painter, kViewport);
    }
}

void BareDrawImage(benchmark::State& state)
{
    const int index = static_cast<int>(state.range(0));
    const double z = ZoomFactor(index);
    auto image = GreyPicture(kSide, kSide, false);
    // At the small factors the bare drawing scales the whole picture each time (what the view
    // avoids with its reduced copies); both draw the same pixels.
    QImage wrapped = WrapDib(*image);
    QImage target(kViewport.size(), QImage::Format_RGB32);
    const QRectF source(0, 0, std::min<double>(kSide, kViewport.width() / z + 2),
                        std::min<double>(kSide, kViewport.height() / z + 2));
    const QRectF dest(0, 0, source.width() * z, source.height() * z);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.drawImage(dest, wrapped, source);
    }
}

void RepaintArgs(benchmark::internal::Benchmark* b)
{
    for (int plane : {0, 1})
        for (int figures : {0, 1000, 10000})
            for (int index = 0; index < kZoomCount; ++index)
                b->Args({index, figures, plane});
    b->ArgNames({"zoom", "figures", "plane16"});
}

BENCHMARK(Repaint)->Apply(RepaintArgs)->Unit(benchmark::kMillisecond)->MinTime(0.1);
BENCHMARK(BareDrawImage)
    ->DenseRange(0, kZoomCount - 1)
    ->ArgName("zoom")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.1);

// ----- loading ---------------------------------------------------------------------------------

struct Files {
    fs::path dir;
    fs::path bmp, tif, jpg, avi;
    Files()
    {
        dir = fs::temp_directory_path() / ("zorvel-view-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        CDib picture(640, 480, 24);
        picture.CreateSection();
        std::mt19937 rng(5);
        for (int r = 0; r < 480; ++r)
            for (int c = 0; c < 3 * 640; ++c)
                picture.RowPtr(r)[c] = static_cast<std::uint8_t>((r + c / 3) / 4 + (rng() & 7));
        bmp = dir / "p.bmp";
        tif = dir / "p.tif";
        jpg = dir / "p.jpg";
        avi = dir / "p.avi";
        picture.SaveAsMappedBmp(bmp);
        picture.WriteTiff(tif, 1);
        picture.WriteJpeg(jpg, 3);
        theAviSettings.codecChoice = kAviMjpeg;
        CAviGraphWriter writer;
        if (writer.Open(picture, avi) && writer.Run()) {
            for (int i = 0; i < 100; ++i) {
                picture.RowPtr(i)[0] = static_cast<std::uint8_t>(i);
                writer.PushBitmap(picture);
            }
        }
        writer.Stop();
    }
    ~Files()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

const Files& TheFiles()
{
    static Files files;
    return files;
}

const fs::path& FileOf(int kind)
{
    const Files& f = TheFiles();
    return kind == 0 ? f.bmp : kind == 1 ? f.tif : f.jpg;
}

void LoadIntoView(benchmark::State& state)
{
    const std::string path = FileOf(static_cast<int>(state.range(0))).string();
    CZorvelDoc doc;
    CCiliaView view(doc);
    view.Cilia().OnInitialUpdate();
    for (auto _ : state)
        if (!view.Cilia().LoadImage(&path, 0))
            state.SkipWithError("load failed");
}

void DecodeAlone(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    const fs::path& path = FileOf(kind);
    for (auto _ : state) {
        CDib dib;
        const int ok = kind == 0   ? dib.ReadBmpFile(path)
                       : kind == 1 ? dib.ReadTiff(path)
                                   : dib.ReadJpeg(path);
        if (!ok)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(dib.GetBits());
    }
}

BENCHMARK(LoadIntoView)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("bmp_tif_jpg")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(DecodeAlone)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("bmp_tif_jpg")
    ->Unit(benchmark::kMicrosecond);

// Frames of the MJPEG AVI in order, as playback steps through them.
void LoadMovieFrameIntoView(benchmark::State& state)
{
    CZorvelDoc doc;
    CCiliaView view(doc);
    view.Cilia().OnInitialUpdate();
    const std::int64_t frames = doc.OpenMovieReader(TheFiles().avi.string());
    if (frames < 2) {
        state.SkipWithError("no movie");
        return;
    }
    std::int64_t n = 0;
    for (auto _ : state) {
        doc.SeekMovieFrame(n);
        if (!view.Cilia().LoadImage(nullptr, 0))
            state.SkipWithError("load failed");
        n = (n + 1) % frames;
    }
}

void DecodeMovieFrameAlone(benchmark::State& state)
{
    CMovieReader reader;
    if (!reader.Open(TheFiles().avi.string()) || reader.m_lastFrame < 1) {
        state.SkipWithError("no movie");
        return;
    }
    const std::int64_t frames = reader.m_lastFrame + 1;
    std::int64_t n = 0;
    for (auto _ : state) {
        CDib dib;
        if (!reader.ReadFrame(n, dib))
            state.SkipWithError("decode failed");
        n = (n + 1) % frames;
    }
}

BENCHMARK(LoadMovieFrameIntoView)->Unit(benchmark::kMicrosecond);
BENCHMARK(DecodeMovieFrameAlone)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
