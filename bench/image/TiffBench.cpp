// Reading a 2048 x 2048 16-bit TIFF page into the 16-bit plane, against libtiff reading the same
// file's strips into memory with TIFFReadEncodedStrip. Both read our own file (one row per
// strip) and a file libtiff wrote (its default strips).
//
// Writing the same page as a single-image file, against libtiff writing the same strips (one row
// each) from the same plane, with the same durability: argument 1 as the program saves (a
// temporary file in the folder, synced to the disk, renamed over the target) on both sides;
// argument 0 neither syncs nor renames (ours then writes through the page writer on a plain
// stream, which is what a save does between opening and committing the file).

#include "BenchTempDir.h"
#include "image/Dib.h"
#include "image/Tiff.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

namespace {

constexpr int kSide = 2048;

struct Files {
    std::filesystem::path ours;
    std::filesystem::path libtiff;
    std::filesystem::path written;  // the write benchmarks' target
    CDib dib;
    Files() : dib(kSide, kSide, 8)
    {
        const auto& dir = benchtools::ProgramTempDir().Path();
        ours = dir / "zorvel-bench-ours16.tif";
        libtiff = dir / "zorvel-bench-libtiff16.tif";
        written = dir / "zorvel-bench-written16.tif";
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
        std::filesystem::remove(written, ec);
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

void TiffWriteOurs(benchmark::State& state)
{
    const Files& files = TheFiles();
    const bool synced = state.range(0) != 0;
    for (auto _ : state) {
        if (synced) {
            if (!files.dib.WriteTiff(files.written, 1))
                state.SkipWithError("write failed");
            continue;
        }
        std::FILE* stream = std::fopen(files.written.c_str(), "wb");
        CTiffWriter writer;
        const bool ok = stream && writer.Begin(stream, 1) && files.dib.WriteTiffBody(writer);
        writer.Close();
        if (!stream || std::fclose(stream) != 0 || !ok)
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(2) * kSide * kSide);
}

void TiffWriteLibtiff(benchmark::State& state)
{
    const Files& files = TheFiles();
    const bool synced = state.range(0) != 0;
    const std::string temp = files.written.string() + ".XXXXXX";
    for (auto _ : state) {
        std::string name = temp;
        TIFF* tif = nullptr;
        int fd = -1;
        if (synced) {
            fd = mkstemp(name.data());
            tif = fd >= 0 ? TIFFFdOpen(fd, name.c_str(), "w") : nullptr;
        } else {
            tif = TIFFOpen(files.written.c_str(), "w");
        }
        if (!tif) {
            state.SkipWithError("open failed");
            break;
        }
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kSide);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kSide);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 1);
        bool ok = true;
        for (int r = 0; ok && r < kSide; ++r)
            ok = TIFFWriteEncodedStrip(tif, static_cast<tstrip_t>(r),
                                       const_cast<std::uint16_t*>(files.dib.Row16(r)),
                                       2 * kSide) == 2 * kSide;
        if (synced) {
            ok = ok && TIFFFlush(tif) == 1 && fsync(fd) == 0;
            TIFFClose(tif);  // closes fd
            ok = ok && std::rename(name.c_str(), files.written.c_str()) == 0;
        } else {
            TIFFClose(tif);
        }
        if (!ok)
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(2) * kSide * kSide);
}

}  // namespace

// Argument 0: our file, 1: libtiff's file.
BENCHMARK(TiffReadOurs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(TiffReadLibtiff)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// Argument 1: synced and renamed as a save is; 0: neither.
BENCHMARK(TiffWriteOurs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TiffWriteLibtiff)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
