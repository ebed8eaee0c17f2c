// The image view's two hot paths against what they stand on:
// - repainting a 1600 x 1000 viewport of a 2048 x 2048 8-bit image (and one with a 16-bit
//   sample plane) at each of the fifteen factors, with 0, 1,000 and 10,000 figures, against a
//   bare QPainter::drawImage of the same 32-bit picture over the same region;
// - loading a 640 x 480 image into the view (BMP, TIFF, JPEG, a frame of an MJPEG AVI) against
//   decoding the same file alone.

#include "document/ZorvelDoc.h"
#include "figure/Dot.h"
#include "image/AviWriter.h"
#include "image/MovieReader.h"
#include "imageview/ui/CiliaView.h"
#include "imageview/ZoomMath.h"
#include "widgets/ui/DibImage.h"

#include "NoisyPicture.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <benchmark/benchmark.h>

#include <chrono>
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

// Both drawings in turn in one loop, so that a busy machine slows both alike: the counters
// give each one's mean time and their ratio. The bare drawing is a QPainter::drawImage of the
// same 32-bit picture the view paints (the image of the zoom level below 1, the full image
// scaled above it), made once before the loop, over the same region of the viewport, and the
// grey fill of the viewport the picture leaves uncovered (below x1); ours also checks its kept
// 32-bit copy against the 8-bit rows on each paint, and draws the figures.
void RepaintAgainstBare(benchmark::State& state)
{
    const int index = static_cast<int>(state.range(0));
    const double z = ZoomFactor(index);
    RepaintSetup setup(state.range(2) != 0, static_cast<int>(state.range(1)));
    CCiliaViewLogic& logic = setup.view->Cilia();
    logic.SetZoomIndex(index, false);
    QImage target(kViewport.size(), QImage::Format_RGB32);
    {
        // The zoom level's image is made on the first paint; that is not a repaint.
        QPainter painter(&target);
        setup.view->PaintArea(painter, kViewport);
    }
    CDib* shown = logic.GetZoomImage(z <= 1.0 ? index : kZoomUnity);
    if (!shown) {
        state.SkipWithError("no image");
        return;
    }
    const QImage picture = WrapDib(*shown).convertToFormat(QImage::Format_RGB32);
    const ViewPoint scroll = setup.view->ScrollPosition();
    const QRect logical = kViewport.translated(scroll.x, scroll.y);
    QRectF source, dest;
    if (z <= 1.0) {
        source = logical & picture.rect();
        dest = source.translated(-scroll.x, -scroll.y);
    } else {
        const ViewRect area{logical.left(), logical.top(), logical.right() + 1,
                            logical.bottom() + 1};
        const SourceSpan span = EnlargedSource(area, z, picture.width(), picture.height());
        source = QRectF(span.sx, span.sy, span.sw, span.sh);
        dest = QRectF(z * span.sx - scroll.x, z * span.sy - scroll.y, z * span.sw, z * span.sh);
    }
    const QRegion rest = QRegion(kViewport).subtracted(QRegion(dest.toAlignedRect() & kViewport));
    using Clock = std::chrono::steady_clock;
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        {
            QPainter painter(&target);
            setup.view->PaintArea(painter, kViewport);
        }
        const auto t1 = Clock::now();
        {
            QPainter painter(&target);
            painter.drawImage(dest, picture, source);
            for (const QRect& r : rest)
                painter.fillRect(r, QColor(0x80, 0x80, 0x80));
        }
        const auto t2 = Clock::now();
        ours += std::chrono::duration<double, std::milli>(t1 - t0).count();
        theirs += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["view_ms"] = ours / n;
    state.counters["bare_ms"] = theirs / n;
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
}

void RepaintArgs(benchmark::internal::Benchmark* b)
{
    for (int plane : {0, 1})
        for (int figures : {0, 1000, 10000})
            for (int index = 0; index < kZoomCount; ++index)
                b->Args({index, figures, plane});
    b->ArgNames({"zoom", "figures", "plane16"});
}

BENCHMARK(RepaintAgainstBare)->Apply(RepaintArgs)->Unit(benchmark::kMillisecond)->MinTime(0.2);

// ----- loading ---------------------------------------------------------------------------------

struct Files {
    fs::path dir;
    fs::path bmp, tif, jpg, avi;
    Files()
    {
        dir = fs::temp_directory_path() / ("zorvel-view-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        CDib picture;
        FillNoisyPicture(picture);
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

// Loading and decoding in turn in one loop (0 BMP, 1 TIFF, 2 JPEG, 3 frames of the MJPEG AVI
// in order): the counters give each one's mean time and their ratio.
void LoadAgainstDecode(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    CZorvelDoc doc;
    CCiliaView view(doc);
    view.Cilia().OnInitialUpdate();
    CMovieReader reader;
    std::int64_t frames = 0;
    if (kind == 3) {
        frames = doc.OpenMovieReader(TheFiles().avi.string());
        if (frames < 2 || !reader.Open(TheFiles().avi.string())) {
            state.SkipWithError("no movie");
            return;
        }
    }
    const fs::path path = kind == 3 ? TheFiles().avi : FileOf(kind);
    const std::string name = path.string();
    using Clock = std::chrono::steady_clock;
    double ours = 0, theirs = 0;
    std::int64_t n = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (kind == 3)
            doc.SeekMovieFrame(n);
        if (!view.Cilia().LoadImage(kind == 3 ? nullptr : &name, 0))
            state.SkipWithError("load failed");
        const auto t1 = Clock::now();
        {
            CDib dib;
            const int ok = kind == 0   ? dib.ReadBmpFile(path)
                           : kind == 1 ? dib.ReadTiff(path)
                           : kind == 2 ? dib.ReadJpeg(path)
                                       : reader.ReadFrame(n, dib);
            if (!ok)
                state.SkipWithError("decode failed");
        }
        const auto t2 = Clock::now();
        ours += std::chrono::duration<double, std::micro>(t1 - t0).count();
        theirs += std::chrono::duration<double, std::micro>(t2 - t1).count();
        if (frames)
            n = (n + 1) % frames;
    }
    state.SetLabel(
        "the decode is our own reader: measures the view's overhead, not standing "
        "against a peer");
    const double count = static_cast<double>(state.iterations());
    state.counters["view_us"] = ours / count;
    state.counters["decode_us"] = theirs / count;
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
}

BENCHMARK(LoadAgainstDecode)
    ->DenseRange(0, 3)
    ->ArgName("bmp_tif_jpg_mjpeg")
    ->Unit(benchmark::kMicrosecond);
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
