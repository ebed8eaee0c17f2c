// Reading and writing a 2048 x 2048 JPEG through CDib, against libjpeg-turbo called directly
// on the same file with the same settings (one scanline per call, quality 100 when writing).

#include "BenchTempDir.h"
#include "image/Dib.h"
#include "image/JpegImage.h"

#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kSide = 2048;

// Every temporary JPEG goes into the directory that benchtools::ProgramTempDir returns.
std::filesystem::path TempFile(const char* name)
{
    return benchtools::ProgramTempDir() / name;
}

// A picture with structure and some noise, as a 24-bit image.
const CDib& Source()
{
    // The immediately called lambda runs once, on the first call, and the unique_ptr keeps the
    // image alive for the rest of the program.
    static const auto dib = [] {
        auto holder = std::make_unique<CDib>(kSide, kSide, 24);
        CDib& d = *holder;
        // The pixel section is created before any row is written.
        d.CreateSection();
        std::mt19937 rng(3);
        for (int r = 0; r < kSide; ++r)
            for (int c = 0; c < kSide; ++c) {
                // Three bytes per pixel, later reordered by JpegWriteDirect for libjpeg; the
                // uint8_t casts wrap modulo 256. For r = 100 and c = 300 the bytes are 25 + noise,
                // 12 + noise and 37.
                std::uint8_t* p = d.RowPtr(r) + 3 * c;
                p[0] = static_cast<std::uint8_t>((r + c) / 16 + (rng() & 15));
                p[1] = static_cast<std::uint8_t>(r / 8 + (rng() & 7));
                p[2] = static_cast<std::uint8_t>(c / 8);
            }
        return holder;
    }();
    return *dib;
}

const std::filesystem::path& SourceFile()
{
    // The source JPEG is written once, on first use, and then read by both reading benchmarks.
    static std::filesystem::path file = [] {
        auto path = TempFile("zorvel-bench.jpg");
        Source().WriteJpeg(path, 3);
        return path;
    }();
    return file;
}

void JpegReadOurs(benchmark::State& state)
{
    const auto& path = SourceFile();
    for (auto _ : state) {
        CDib dib;
        if (!dib.ReadJpeg(path))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(dib.GetBits());
    }
}

void JpegReadDirect(benchmark::State& state)
{
    const auto& path = SourceFile();
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        jpeg_decompress_struct info;
        jpeg_error_mgr err;
        // The error manager must be set before jpeg_create_decompress; jpeg_std_error's handler
        // ends the process on a fatal error.
        info.err = jpeg_std_error(&err);
        jpeg_create_decompress(&info);
        jpeg_stdio_src(&info, f);
        jpeg_read_header(&info, TRUE);
        jpeg_start_decompress(&info);
        // Bytes per output row: 2048 × 3 = 6144 for a three-component image.
        const std::size_t rowBytes = std::size_t(info.output_width) * info.output_components;
        std::vector<std::uint8_t> buffer(rowBytes * info.output_height);
        while (info.output_scanline < info.output_height) {
            // Points at the next scanline still to be decoded, so the buffer fills from the top,
            // one row per call.
            JSAMPROW row = buffer.data() + info.output_scanline * rowBytes;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        std::fclose(f);
        benchmark::DoNotOptimize(buffer.data());
    }
}

void JpegWriteOurs(benchmark::State& state)
{
    // Each pass overwrites the same file, which is removed after the loop.
    const auto path = TempFile("zorvel-bench-ours.jpg");
    for (auto _ : state) {
        if (!Source().WriteJpeg(path, 3))
            state.SkipWithError("write failed");
    }
    std::filesystem::remove(path);
}

// Our coder on the image's rows into a plain stream: the save without its temporary file, flush
// to disk and rename.
void JpegEncodeOurs(benchmark::State& state)
{
    const auto path = TempFile("zorvel-bench-encode.jpg");
    // Hands the encoder the source image's own rows, with no copy.
    class Rows : public JpegRowSource {
    public:
        const std::uint8_t* Row(int row) override { return Source().RowPtr(row); }
    } rows;
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!CJpegImage::Encode(f, kSide, kSide, CJpegImage::Rows::Bgr, rows))
            state.SkipWithError("write failed");
        std::fclose(f);
    }
    std::filesystem::remove(path);
}

void JpegWriteDirect(benchmark::State& state)
{
    const auto path = TempFile("zorvel-bench-direct.jpg");
    // the RGB rows libjpeg takes, made once
    std::vector<std::uint8_t> rgb(std::size_t(kSide) * kSide * 3);
    // Reordered once, before the loop, so only libjpeg's compression is timed; bytes 0 and 2 swap,
    // so a pixel (25, 12, 37) becomes (37, 12, 25).
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c) {
            const std::uint8_t* p = Source().RowPtr(r) + 3 * c;
            std::uint8_t* o = &rgb[(std::size_t(r) * kSide + c) * 3];
            o[0] = p[2];
            o[1] = p[1];
            o[2] = p[0];
        }
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        jpeg_compress_struct info;
        jpeg_error_mgr err;
        info.err = jpeg_std_error(&err);
        jpeg_create_compress(&info);
        jpeg_stdio_dest(&info, f);
        info.image_width = kSide;
        info.image_height = kSide;
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        // jpeg_set_defaults reads in_color_space, so the colour space is set first.
        jpeg_set_defaults(&info);
        // TRUE also keeps the quantisation tables within baseline limits.
        jpeg_set_quality(&info, 100, TRUE);
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height) {
            JSAMPROW row = rgb.data() + std::size_t(info.next_scanline) * kSide * 3;
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        std::fclose(f);
    }
    std::filesystem::remove(path);
}

}  // namespace

// Reading, then writing through CDib, through the bare encoder and through libjpeg directly, all
// in milliseconds.
BENCHMARK(JpegReadOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(JpegReadDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(JpegWriteOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(JpegEncodeOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(JpegWriteDirect)->Unit(benchmark::kMillisecond);
