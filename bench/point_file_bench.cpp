// Reading and writing a point file of 100,000 rows of 10 points, against reading and writing
// the same bytes with nothing but a line splitter.

#include "document/PointDocument.h"
#include "document/PointFile.h"
#include "platform/AtomicFile.h"
#include "platform/Text.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace {

// The file holds 100,000 rows of 10 points each.
constexpr int kRows = 100000;
constexpr int kPoints = 10;

// The file is written once through WritePointFile, and its bytes and split lines are kept, so the
// bare benchmarks read and write exactly the content the point file code produced.
struct Fixture {
    Fixture()
    {
        dir =
            std::filesystem::temp_directory_path() / ("zorvel-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        doc.m_rowList.clear();
        for (int r = 0; r < kRows; ++r) {
            auto row = std::make_unique<CRowRecord>(
                kRowKindChain, "frame_" + std::to_string(r) + ".bmp", r, r % 7 ? "" : "comment");
            for (int p = 0; p < kPoints; ++p)
                row->m_chainPoints.push_back(Vec2(1000.0 * p + r % 1000, 2000.0 * p + 0.5));
            // The tip is set to the number of points in the chain.
            row->m_nChainTip = kPoints;
            doc.m_rowList.push_back(std::move(row));
        }
        path = (dir / "bench.zvh").string();
        doc.WritePointFile(path, nullptr, 0);
        platform::ReadWholeFile(path, bytes);
        for (std::string_view line : platform::SplitLines(bytes))
            lines.emplace_back(line);
    }
    ~Fixture() { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;
    std::string path;
    std::string bytes;
    std::vector<std::string> lines;
    CPointDocument doc;
};

// Built on first call and shared, so the file is written only once for all four benchmarks.
Fixture& Data()
{
    static Fixture fixture;
    return fixture;
}

void BM_ReadPointFile(benchmark::State& state)
{
    Fixture& f = Data();
    for (auto _ : state) {
        CParamRecord record;
        CDocParams doc;
        // A fresh record and fresh parameters each time, so nothing read in one pass carries over
        // to the next.
        auto content = ReadPointFile(f.path, record, doc, PointFileKeyTable);
        benchmark::DoNotOptimize(content->rows.size());
        state.PauseTiming();  // freeing what was read is not reading
        content.reset();
        state.ResumeTiming();
    }
    // All four benchmarks report the fixture's byte count, so their throughputs can be compared
    // directly.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.bytes.size()));
}

void BM_ReadLinesBare(benchmark::State& state)
{
    Fixture& f = Data();
    for (auto _ : state) {
        std::string bytes;
        platform::ReadWholeFile(f.path, bytes);
        auto lines = platform::SplitLines(bytes);
        benchmark::DoNotOptimize(lines.size());
        // As in BM_ReadPointFile, freeing the data is kept out of the timing.
        state.PauseTiming();
        lines = {};
        bytes = {};
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.bytes.size()));
}

void BM_WritePointFile(benchmark::State& state)
{
    Fixture& f = Data();
    // A separate output file leaves the fixture's file, which the read benchmarks use, unchanged.
    const std::string out = (f.dir / "out.zvh").string();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.doc.WritePointFile(out, nullptr, 0));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.bytes.size()));
}

void BM_WriteLinesBare(benchmark::State& state)
{
    Fixture& f = Data();
    const std::string out = (f.dir / "bare.zvh").string();
    for (auto _ : state) {
        // Each line is written followed by CR LF, the last one included.
        std::FILE* file = std::fopen(out.c_str(), "wb");
        for (const std::string& line : f.lines) {
            std::fwrite(line.data(), 1, line.size(), file);
            std::fwrite("\r\n", 1, 2, file);
        }
        // fflush and then fsync, so the timing also covers moving the bytes to the disk.
        std::fflush(file);
        ::fsync(fileno(file));
        std::fclose(file);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.bytes.size()));
}

}  // namespace

BENCHMARK(BM_ReadPointFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLinesBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePointFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteLinesBare)->Unit(benchmark::kMillisecond);
