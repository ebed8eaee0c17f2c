// Result files and smoothing against the usual tools: writing 10^6 values (10 columns of 10^5)
// in each layout against numpy.savetxt of the same array and against a bare fprintf("%lg")
// loop, and Savitzky-Golay smoothing of 10^6 samples at width 25 against
// scipy.signal.savgol_filter. The python timings are taken inside python (best of several
// runs) and reported as manual times, so interpreter start-up is not counted.

#include "calc/CalcPrompts.h"
#include "calc/CalcSettings.h"
#include "calc/CalcV.h"
#include "calc/Smoothing.h"

#include <benchmark/benchmark.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Times the result-file writer in seven layouts and Savitzky-Golay smoothing, against a bare
// fprintf loop and against numpy and scipy run in a python child process. Fixture builds, once per
// process, ten columns of 10^5 sine values and 10^6 samples, and also writes both to text files so
// python loads the very same numbers. The python benchmarks read python's own best time from its
// stdout and report it as manual time over one iteration. environ is declared here so posix_spawn
// hands the child this process's environment.
extern char** environ;

namespace {

constexpr int kColumns = 10;
constexpr int kRows = 100000;

class Quiet : public CCalcPrompts {
public:
    // Every prompt gets the default answer for its buttons, so writing never stops to wait for a
    // reply.
    platform::Answer Ask(std::string_view, platform::Icon, platform::Buttons buttons) override
    {
        return platform::DefaultAnswer(buttons);
    }
};

struct Fixture {
    Fixture()
    {
        dir =
            std::filesystem::temp_directory_path() / ("zorvel-calc-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        for (int c = 0; c < kColumns; ++c) {
            std::vector<double> v(kRows);
            for (int r = 0; r < kRows; ++r)
                v[static_cast<std::size_t>(r)] =
                    std::sin(0.001 * r + c) * std::pow(10.0, c % 5 - 2);
            columns.emplace_back("column_" + std::to_string(c), std::move(v));
        }
        std::FILE* f = std::fopen((dir / "values.txt").c_str(), "w");
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c)
                std::fprintf(f, "%.17g%c", columns[c].m_values[r], c + 1 < kColumns ? ' ' : '\n');
        std::fclose(f);
        samples.resize(1000000);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = std::sin(0.01 * static_cast<double>(i)) + 0.1 * std::sin(1.3 * i);
        f = std::fopen((dir / "samples.txt").c_str(), "w");
        for (double s : samples)
            std::fprintf(f, "%.17g\n", s);
        std::fclose(f);
    }
    ~Fixture() { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;
    CalcColumnList columns;
    std::vector<double> samples;
};

Fixture& Data()
{
    static Fixture fixture;
    return fixture;
}

// Runs a python script that prints the seconds of one operation; negative on failure.
double PythonSeconds(const std::string& script)
{
    // The child's stdout is redirected to the pipe's write end, and the child closes its copy of
    // the read end.
    int out[2];
    if (pipe(out) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // argv needs writable char pointers, hence the string copies; the folder reaches the script as
    // sys.argv[1].
    std::string python = "/usr/bin/python3", flag = "-c", code = script;
    std::string folder = Data().dir.string();
    char* argv[] = {python.data(), flag.data(), code.data(), folder.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, python.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end before reading, so read returns 0 once the child exits; with
    // the end still open, the loop would never see end of file.
    close(out[1]);
    std::string text;
    char buf[256];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0)
        text.append(buf, static_cast<std::size_t>(n));
    close(out[0]);
    // If the spawn failed, the write end is already closed, so the read loop above ends at once
    // before this check.
    if (rc != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    // Parses the number the script printed.
    return std::strtod(text.c_str(), nullptr);
}

void RunPython(benchmark::State& state, const std::string& script)
{
    for (auto _ : state) {
        const double seconds = PythonSeconds(script);
        if (seconds < 0) {
            state.SkipWithError("python3 with numpy and scipy is needed");
            return;
        }
        // The reported time replaces wall-clock time because these benchmarks use UseManualTime.
        state.SetIterationTime(seconds);
    }
}

// ---------------------------------------------------------------------------------------------
// Result files

struct Layout {
    const char* ext;
    int separator, transpose, grid, sibling;
};
const Layout kLayouts[] = {
    {"txt", SEP_TAB, 0, 0, 0},                                  // columns side by side
    {"csv", SEP_COMMA, 0, 0, 0},  {"txt", SEP_SPACE, 1, 0, 0},  // one line per column
    {"txt", SEP_SERIAL, 0, 0, 0}, {"dat", SEP_TAB, 0, 0, 0},    // <name>[i]=value
    {"dat", SEP_TAB, 0, 1, 0},                                  // x/y/z grid
    {"txt", SEP_TAB, 0, 0, 1},                                  // sibling x/y sets
};

void BM_WriteResults(benchmark::State& state)
{
    // DenseRange(0, 6) passes indexes 0 through 6, one per kLayouts entry.
    const Layout& l = kLayouts[state.range(0)];
    Quiet quiet;
    CCalcV calc(nullptr, &quiet);
    calc.m_bComment = 0;
    const std::string path = (Data().dir / (std::string("r.") + l.ext)).string();
    // g_bSiblingFormat is global, so it is set before the loop and reset to 0 after it; otherwise
    // later layouts and benchmarks would inherit it.
    g_bSiblingFormat = l.sibling;
    for (auto _ : state) {
        calc.m_nSeparator = l.separator;
        calc.m_bTranspose = l.transpose;
        calc.m_b3DGrid = l.grid;
        if (!calc.WriteResults(path, l.ext, Data().columns, 0, 1, 0))
            state.SkipWithError("write failed");
    }
    g_bSiblingFormat = 0;
    // Each iteration writes 10 x 100,000 = 10^6 values.
    state.SetItemsProcessed(state.iterations() * kColumns * kRows);
}

// The same table as the tab-separated layout, with nothing but fprintf.
void BM_FprintfLoop(benchmark::State& state)
{
    const std::string path = (Data().dir / "bare.txt").string();
    const CalcColumnList& columns = Data().columns;
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c)
                std::fprintf(f, c + 1 < kColumns ? "%lg\t" : "%lg\r\n", columns[c].m_values[r]);
        std::fclose(f);
    }
    state.SetItemsProcessed(state.iterations() * kColumns * kRows);
}

void BM_NumpySavetxt(benchmark::State& state)
{
    // The script loads the values written by the fixture, times savetxt three times and prints the
    // fastest run.
    RunPython(state, R"(
import sys, time, numpy as np
a = np.loadtxt(sys.argv[1] + '/values.txt')
best = 1e9
for _ in range(3):
    t = time.perf_counter()
    np.savetxt(sys.argv[1] + '/numpy.txt', a, fmt='%g', delimiter='\t', newline='\r\n')
    best = min(best, time.perf_counter() - t)
print(best)
)");
}

// ---------------------------------------------------------------------------------------------
// Smoothing

void BM_SGSmooth25(benchmark::State& state)
{
    const std::vector<double>& x = Data().samples;
    // The output buffer is allocated outside the loop, so only the smoothing itself is timed.
    std::vector<double> y(x.size());
    for (auto _ : state) {
        SGSmooth(25, x.data(), y.data(), static_cast<int>(x.size()));
        benchmark::DoNotOptimize(y.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(x.size()));
}

void BM_ScipySavgolFilter25(benchmark::State& state)
{
    // Window 25 with polynomial order 2, best of 20 runs; the load from text is not timed.
    RunPython(state, R"(
import sys, time, numpy as np
from scipy.signal import savgol_filter
x = np.loadtxt(sys.argv[1] + '/samples.txt')
best = 1e9
for _ in range(20):
    t = time.perf_counter()
    savgol_filter(x, 25, 2)
    best = min(best, time.perf_counter() - t)
print(best)
)");
}

}  // namespace

// Layout indexes 0 through 6, one benchmark per layout.
BENCHMARK(BM_WriteResults)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FprintfLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumpySavetxt)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SGSmooth25)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScipySavgolFilter25)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
