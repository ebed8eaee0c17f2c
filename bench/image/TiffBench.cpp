// Reading a 2048 x 2048 16-bit TIFF page into the 16-bit plane, against libtiff reading the same
// file's strips into memory with TIFFReadEncodedStrip. Both read our own file (one row per
// strip) and a file libtiff wrote (its default strips).

#include "image/Dib.h"
#include "image/Tiff.h"

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <filesystem>
#include <random>
#include <vector>

namespace {

constexpr int kSide = 2048;

struct Files {
    std::filesystem::path ours;
    std::filesystem::path libtiff;
    Files()
    {
        const auto dir = std::filesystem::temp_directory_path();
        ours = dir / "zorvel-bench-ours16.tif";
        libtiff = dir / "zorvel-bench-libtiff16.tif";
        CDib dib(kSide, kSide, 8);
        dib.MakeGreySection();
        dib.AllocateSamples16();
        std::mt19937 rng(1);
        for (int r = 0; r < kSide; ++r)
            for (int c = 0; c < kSide; ++c)
                dib.Row16(r)[c] = static_cast<std::uint16_t>(rng());
        dib.WriteTiff(ours, 1);

        TIFF* tif = TIFFOpen(libtiff.c_str(), "w");
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kSide);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kSide);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
        for (int r = 0; r < kSide; ++r)
            TIFFWriteScanline(tif, dib.Row16(r), r, 0);
        TIFFClose(tif);
    }
    ~Files()
    {
        std::error_code ec;
        std::filesystem::remove(ours, ec);
        std::filesystem::remove(libtiff, ec);
    }
};

const Files& TheFiles()
{
    static Files files;
    return files;
}

const std::filesystem::path& Pick(const benchmark::State& state)
{
    return state.range(0) ? TheFiles().libtiff : TheFiles().ours;
}

void TiffReadOurs(benchmark::State& state)
{
    const auto& path = Pick(state);
    for (auto _ : state) {
        CDib dib;
        if (!dib.ReadTiff(path))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(dib.GetSamples16());
    }
}

void TiffReadLibtiff(benchmark::State& state)
{
    const auto& path = Pick(state);
    TIFFSetWarningHandler(nullptr);
    std::vector<std::uint16_t> plane(std::size_t(kSide) * kSide);
    for (auto _ : state) {
        TIFF* tif = TIFFOpen(path.c_str(), "r");
        auto* out = reinterpret_cast<std::uint8_t*>(plane.data());
        const tstrip_t strips = TIFFNumberOfStrips(tif);
        for (tstrip_t s = 0; s < strips; ++s) {
            const tmsize_t got = TIFFReadEncodedStrip(tif, s, out, -1);
            if (got < 0) {
                state.SkipWithError("read failed");
                break;
            }
            out += got;
        }
        TIFFClose(tif);
        benchmark::DoNotOptimize(plane.data());
    }
}

}  // namespace

// Argument 0: our file, 1: libtiff's file.
BENCHMARK(TiffReadOurs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(TiffReadLibtiff)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
