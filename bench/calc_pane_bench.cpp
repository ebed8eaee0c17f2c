// The bending pane's whole Calculate (rows collected, confirmed, put in the reference frame,
// curvature courses on the f(s,t) grid, the ".dat" file written) over 1,000 rows of 100 points,
// against the same numerics and the same write called directly. The two should differ by the
// pane's own bookkeeping only.

#include "calc/BendingPane.h"
#include "calc/CalcPrompts.h"
#include "calc/ParamFields.h"
#include "calc/RefAxis.h"
#include "calc/ResultHeader.h"
#include "document/ZorvelDoc.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// One thousand rows of 100 points each, so 100,000 chain points go through each benchmark.
constexpr int kRows = 1000;
constexpr int kPoints = 100;

// Answers every prompt without a user: each question gets platform::DefaultAnswer for the buttons
// offered, and the result-file request gets the fixed path, its parent folder with a trailing "/",
// and the request's own options unchanged.
class Answering : public CCalcPrompts {
public:
    explicit Answering(std::string path) : m_path(std::move(path)) {}
    platform::Answer Ask(std::string_view, platform::Icon, platform::Buttons buttons) override
    {
        return platform::DefaultAnswer(buttons);
    }
    std::optional<ResultFileChoice> AskResultFile(const ResultFileRequest& request) override
    {
        ResultFileChoice choice;
        choice.path = m_path;
        // For "/tmp/d/pane.dat" the folder is "/tmp/d/"; for the empty path the second benchmark
        // passes, it comes out as "/".
        choice.folder = std::filesystem::path(m_path).parent_path().string() + "/";
        choice.options = request.options;
        return choice;
    }

private:
    std::string m_path;
};

struct Rows {
    Rows()
    {
        // The directory name carries the process id, so two benchmark processes running at once
        // write to different folders.
        dir = std::filesystem::temp_directory_path() /
              ("zorvel-calc-pane-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        for (int r = 0; r < kRows; ++r) {
            auto row = std::make_unique<CRowRecord>(kRowKindImage, "f.bmp", r + 1, "");
            for (int k = 0; k < kPoints; ++k) {
                // x runs from 0 to 49.5 in steps of 0.5, and each row shifts the sine's phase by
                // 0.05; for k = 2 and r = 0 the point is stored as (101000, 1000 × (100 + 10 sin
                // 0.1)).
                const double x = 0.5 * k;
                row->m_chainPoints.emplace_back(1000.0 * (100 + x),
                                                1000.0 * (100 + 10 * std::sin(0.1 * x + 0.05 * r)));
            }
            // The raw pointer is taken before the move, because row is null afterwards; m_rowList
            // owns the record and m_workList only points at it.
            doc.m_workList.push_back(row.get());
            doc.m_rowList.push_back(std::move(row));
        }
        params = doc.m_params;
        BendingItem(params) = BEND_CURVATURE;
        BendingForm(params) = 2;
        params.trimming = 4;
        params.scale = 0.001;  // stored units to pixels
        // ds and s_from_base_end_ts match the 0.5 step and the 0 to 1000 range that the direct
        // benchmark passes to ResampleCourses, so both sides resample on the same grid.
        params.ds = 0.5;
        params.s_from_base_end_ts = 1000;
        params.reference_option = 3;
        params.reference_origin = 9;
    }
    ~Rows() { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;
    CZorvelDoc doc;
    CParamRecord params;
};

// Built on first use, outside any timed loop, and shared by both benchmarks, so they read the same
// rows.
Rows& Data()
{
    static Rows rows;
    return rows;
}

void BM_BendingPaneCalculate(benchmark::State& state)
{
    Rows& d = Data();
    Answering prompts((d.dir / "pane.dat").string());
    CBendingPane pane;
    pane.SetPrompts(&prompts);
    pane.AttachDocument(d.doc);
    pane.m_params = d.params;
    // Each pass runs the whole Calculate, prompts included, and rewrites pane.dat.
    for (auto _ : state)
        pane.OnCalculate();
    pane.DetachDocument();
    // std::filesystem::file_size throws if the file was never written; the size lets the two
    // benchmarks' outputs be compared.
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(d.dir / "pane.dat"));
}
BENCHMARK(BM_BendingPaneCalculate)->Unit(benchmark::kMillisecond);

void BM_BendingNumericsAndWriter(benchmark::State& state)
{
    Rows& d = Data();
    Answering prompts("");
    CCalcV calc(nullptr, &prompts);
    calc.m_params = d.params;
    for (auto _ : state) {
        calc.BeginCalculation();
        CRefAxis axis;
        axis.m_scale = calc.m_params.scale;
        CurveList items;
        items.reserve(kRows);
        for (const CRowRecord* row : d.doc.m_workList) {
            std::vector<Vec2> points;
            points.reserve(row->m_chainPoints.size());
            for (Vec2 p : row->m_chainPoints)
                points.push_back(axis.TransformPoint(p));
            items.emplace_back(std::move(points), row->m_nNumber);
        }
        CourseList courses;
        double shortest = 0, longest = 0;
        calc.CurvatureCourses(items, courses, shortest, longest);
        int minCount = 0, maxCount = 0;
        calc.ResampleCourses(courses, 0.0, 1000.0, 0.5, minCount, maxCount);
        CalcColumnList columns;
        calc.AddCurveColumnsPerTime(courses, columns, 1);
        // Rewrites direct.dat on every pass, as the pane rewrites pane.dat.
        calc.WriteResults((d.dir / "direct.dat").string(), "dat", columns, kCalcBending, 0, 0);
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(d.dir / "direct.dat"));
}
BENCHMARK(BM_BendingNumericsAndWriter)->Unit(benchmark::kMillisecond);

}  // namespace
