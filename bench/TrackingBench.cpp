// The tracking engine's hot paths against bare loops over the same samples: one box-tracing
// step (grid search and Marquardt fit of a 40 x 40 box on a 640 x 480 frame), the Marquardt fit
// alone (compare bench/tracking_scipy_fit.py for scipy's least_squares on the same model), and
// chain tracing with a hand-over that does nothing.

#include "document/ZorvelDoc.h"
#include "figure/Box.h"
#include "figure/ToolTable.h"
#include "platform/Ui.h"
#include "shell/ShellDoc.h"
#include "tracking/BoxTraceRun.h"
#include "tracking/ChainRun.h"
#include "tracking/ChainTracer.h"
#include "tracking/FitModel.h"
#include "tracking/GridSearch.h"
#include "tracking/Powell.h"

#include "FigureBenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// A blob of amplitude 150 and sigma 8 on a level of 30 with a fixed pattern as noise; the
// python script makes the same frames.
std::unique_ptr<CDib> Frame(double row, double column)
{
    // CDib(640, 480) is filled as 480 rows of 640 columns. The exponent -(d^2)/128 is a Gaussian
    // with sigma 8, and the noise term ranges from -5 to 5. At the centre a pixel reads 180 plus
    // noise before rounding and clamping to 0..255.
    auto image = std::make_unique<CDib>(640, 480, 8);
    image->MakeGreySection();
    for (int r = 0; r < 480; ++r)
        for (int c = 0; c < 640; ++c) {
            const double dr = r - row, dc = c - column;
            const double v =
                30 + 150 * std::exp(-(dr * dr + dc * dc) / 128.0) + ((r * 7 + c * 13) % 11) - 5;
            image->RowPtr(r)[c] =
                static_cast<std::uint8_t>(std::clamp(std::floor(v + 0.5), 0.0, 255.0));
        }
    return image;
}

// Row 240, column 320: the blob's centre in the first frame.
const Vec2 kStart(240, 320);

// first holds the blob at the box's start; next moves it 1.3 rows down and 0.8 columns left. The
// fit looks for the place in next whose samples match those taken from first.
struct BoxCase {
    std::unique_ptr<CDib> first = Frame(240, 320);
    std::unique_ptr<CDib> next = Frame(241.3, 319.2);
    CBox box{kStart.real(), kStart.imag(), kStart.real() + 20, kStart.imag() + 20, 0, 1};
    std::vector<double> target;
    BoxCase()
    {
        box.SetUseFilter(0);
        const int n = box.BuildAreaSamples();
        int outside = 0;
        // Copied into target so the model compares against values fixed at construction, whatever
        // the box samples later.
        const double* s = box.SampleArea(first.get(), outside);
        target.assign(s, s + n);
    }
};

// Counts both evaluation entry points, so the bare benchmark can repeat exactly as many passes
// over the box's samples.
class CountingModel : public CBoxFitModel {
public:
    using CBoxFitModel::CBoxFitModel;
    const double* Evaluate(double x, double y) override
    {
        ++evaluations;
        return CBoxFitModel::Evaluate(x, y);
    }
    const double* EvaluateAt(const double* params) override
    {
        ++evaluations;
        return CBoxFitModel::EvaluateAt(params);
    }
    long evaluations = 0;
};

// One step as box tracing takes it: a new grid search, model and fitter, the grid search, the
// fit and the figure moved.
long BoxStep(BoxCase& c, bool grid)
{
    // Moved back to the start every step. Otherwise ApplyToFigure would leave the box at the
    // answer, and later steps would fit from a different place.
    c.box.SetPosition(kStart.real(), kStart.imag());
    // With a search object, Prepare runs the grid search before the fit; without one, only the
    // Marquardt fit runs.
    std::unique_ptr<CGridSearch> search = grid ? std::make_unique<CGridSearch>(1) : nullptr;
    CountingModel model(c.target.data(), static_cast<int>(c.target.size()), 1e-7, 2, &c.box,
                        c.next.get());
    CPowellQuiet fit(&model, 100, 0.001);
    model.Prepare(search.get());
    double chi = 0;
    // Only a converged fit moves the box.
    if (fit.FitMarquardt(chi) == FIT_CONVERGED)
        model.ApplyToFigure();
    benchmark::DoNotOptimize(chi);
    return model.evaluations;
}

// The same number of bilinear reads of the box's points, at positions a fraction apart.
void BareBoxSamples(benchmark::State& state, bool grid)
{
    BoxCase c;
    // One untimed step fixes how many evaluations to imitate. The box's points are then read
    // unturned, relative to the start.
    const long evaluations = BoxStep(c, grid);
    const std::vector<Vec2> points = c.box.GetSamplePoints();
    const CDib& image = *c.next;
    for (auto _ : state) {
        double sum = 0;
        for (long e = 0; e < evaluations; ++e) {
            // The origin shifts by up to 0.078 rows and 0.068 columns in a 7 x 5 cycle, so
            // successive passes read at slightly different fractional positions, as a fit does.
            const Vec2 origin = kStart + Vec2(0.013 * (e % 7), 0.017 * (e % 5));
            for (const Vec2& p : points) {
                const Vec2 q = origin + p;
                sum += Bilinear(image, q.real(), q.imag());
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["evaluations"] = static_cast<double>(evaluations);
    // Items are single bilinear reads: passes times points per pass.
    state.SetItemsProcessed(state.iterations() * evaluations * static_cast<long>(points.size()));
}

void Box(benchmark::State& state, bool grid)
{
    BoxCase c;
    long evaluations = 0;
    // Every step starts from the same position and images, so the last count stands for all of
    // them.
    for (auto _ : state)
        evaluations = BoxStep(c, grid);
    state.counters["evaluations"] = static_cast<double>(evaluations);
    state.SetItemsProcessed(state.iterations() * evaluations * static_cast<long>(c.target.size()));
}

void BM_BoxTraceStep(benchmark::State& s)
{
    Box(s, true);
}
void BM_BareBoxTraceStepSamples(benchmark::State& s)
{
    BareBoxSamples(s, true);
}
void BM_MarquardtFit(benchmark::State& s)
{
    Box(s, false);
}
void BM_BareMarquardtFitSamples(benchmark::State& s)
{
    BareBoxSamples(s, false);
}

// A sine-shaped ridge across a 1200 x 300 frame.
const CDib& RidgeFrame()
{
    // CDib(1200, 300) gives 300 rows of 1200 columns. The ridge's centre row follows 150 + 40
    // sin(2 pi c / 300), four periods across the frame. slope is that curve's derivative, and
    // dividing by sqrt(1 + slope^2) gives the distance across the ridge rather than straight down
    // a column. The Gaussian has sigma 1.5, and the noise ranges from -4 to 4.
    static const std::unique_ptr<CDib> image = [] {
        auto dib = std::make_unique<CDib>(1200, 300, 8);
        dib->MakeGreySection();
        for (int r = 0; r < 300; ++r)
            for (int c = 0; c < 1200; ++c) {
                const double t = 2 * M_PI * c / 300;
                const double centre = 150 + 40 * std::sin(t);
                const double slope = 40 * std::cos(t) * 2 * M_PI / 300;
                const double d = (r - centre) / std::sqrt(1 + slope * slope);
                const double v = 25 + 140 * std::exp(-d * d / 4.5) + ((r * 7 + c * 13) % 9) - 4;
                dib->RowPtr(r)[c] = static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
            }
        return dib;
    }();
    return *image;
}

// Keeps the point of every Hit and Miss post, never waits and never asks to stop, so the run goes
// at the engine's own speed.
class NoHandOver : public CChainHandOver {
public:
    void Post(const ChainPost& post) override
    {
        if (post.message == ChainMessage::Hit || post.message == ChainMessage::Miss)
            points.push_back(post.Point());
    }
    void WaitContinue() override {}
    bool StopRequested() override { return false; }
    std::vector<Vec2> points;
};

// Three start points on the ridge centre at columns 5, 15 and 25, and a single ending far outside
// the frame.
ChainRunInputs RidgeInputs()
{
    ChainRunInputs in;
    for (double c : {5.0, 15.0, 25.0})
        in.path.emplace_back(150 + 40 * std::sin(2 * M_PI * c / 300), c);
    in.endings[0] = Vec2(-500, -500);
    in.endingCount = 1;
    return in;
}

// Default tracer inputs combined with the global filter; the message BuildTracerSettings fills is
// not used.
TracerSettings RidgeSettings()
{
    TracerSettings s;
    std::string message;
    BuildTracerSettings(TracerInputs{}, theFilter, s, message);
    return s;
}

void BM_ChainTrace(benchmark::State& state)
{
    const CDib& image = RidgeFrame();
    const TracerSettings settings = RidgeSettings();
    const ChainRunInputs inputs = RidgeInputs();
    long points = 0, samples = 0;
    for (auto _ : state) {
        // A new tracer and hand-over each iteration, so every run starts fresh and each run's
        // points and samples are added once.
        CChainTracer tracer(settings, image);
        NoHandOver handOver;
        tracer.Run(inputs, handOver);
        points += static_cast<long>(handOver.points.size());
        samples += tracer.Context().Scanner().samplesTaken;
    }
    state.counters["points/s"] =
        benchmark::Counter(static_cast<double>(points), benchmark::Counter::kIsRate);
    // Average samples per traced point over all runs, for comparison with the bare lattice below.
    state.counters["samples/point"] = static_cast<double>(samples) / static_cast<double>(points);
    state.SetItemsProcessed(points);
}

// The run's samples as bare bilinear reads: as many per traced point as the run took, on a
// 41 x 7 lattice across and along the ridge around that point.
void BM_BareChainTraceSamples(benchmark::State& state)
{
    const CDib& image = RidgeFrame();
    // One untimed run gives the traced points and the run's sample count, which sets how many bare
    // reads each point gets.
    CChainTracer tracer(RidgeSettings(), image);
    NoHandOver handOver;
    tracer.Run(RidgeInputs(), handOver);
    const std::vector<Vec2>& points = handOver.points;
    // Integer division drops the remainder, so the bare loop can do up to one read fewer per point
    // than the run.
    const long perPoint =
        tracer.Context().Scanner().samplesTaken / static_cast<long>(points.size());
    for (auto _ : state) {
        double sum = 0;
        for (const Vec2& p : points) {
            // The reads go 41 at a time across the ridge, 0.9 rows apart, from row p - 18.3 up to
            // p + 17.7. The column then steps 0.7 along the ridge and wraps back to p - 2.1 once
            // it passes p + 2.8.
            double r = p.real() - 18.3, c = p.imag() - 2.1;
            for (long k = 0, across = 0; k < perPoint; ++k) {
                sum += Bilinear(image, r, c);
                r += 0.9;
                if (++across == 41) {
                    across = 0;
                    r -= 41 * 0.9;
                    c += 0.7;
                    if (c > p.imag() + 2.8)
                        c = p.imag() - 2.1;
                }
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["points/s"] = benchmark::Counter(
        static_cast<double>(points.size()) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
    state.SetItemsProcessed(state.iterations() * static_cast<long>(points.size()));
}

BENCHMARK(BM_BoxTraceStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareBoxTraceStepSamples)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MarquardtFit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareMarquardtFitSamples)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChainTrace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareChainTraceSamples)->Unit(benchmark::kMillisecond);

// ----- the runs: their own cost over the engine's

// Posts queued for this thread, as the user-interface thread's event loop takes them.
class QueueUi : public platform::RecordingUi {
public:
    // Called from the worker's thread. The call is queued under the lock, and RunOne is woken to
    // take it.
    void Post(std::function<void()> call) override
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(call));
        m_ready.notify_one();
    }
    void RunOne()
    {
        std::unique_lock lock(m_mutex);
        // The predicate covers spurious wakeups, and also posts made before this thread started
        // waiting.
        m_ready.wait(lock, [this] { return !m_calls.empty(); });
        std::function<void()> call = std::move(m_calls.front());
        m_calls.pop_front();
        // Unlocked before the call, so the call can Post in turn and the worker is not held up
        // while it runs.
        lock.unlock();
        call();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_calls;
};

// Chain tracing with the real hand-over: the worker thread posts each point, this thread
// takes it as the user-interface thread does (a C-Restart figure in the document, then the
// continue event) until the run's report is in.
void BM_ChainTraceHandedOver(benchmark::State& state)
{
    const CDib& image = RidgeFrame();
    const TracerSettings settings = RidgeSettings();
    QueueUi ui;
    // The handler in place before is kept and put back after the loop.
    platform::UiHandler* previous = platform::SetUiHandler(&ui);
    long points = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<CZorvelDoc>();
        CShellDocExtras extras;
        CChainTracking tracking(*doc, extras, {});
        // Chain messages go to this iteration's tracking object; the handler is cleared before the
        // document is freed.
        SetChainMessageHandler(&tracking);
        int before = 0;
        state.ResumeTiming();
        // The running flag is set and both events reset before the worker starts. This thread then
        // runs posted calls one at a time until the flag reads zero.
        doc->m_bWorkerRunning = 1;
        doc->m_evStop.Reset();
        doc->m_evContinue.Reset();
        extras.chainWorker = std::make_unique<CChainWorker>(
            std::make_unique<CChainTracer>(settings, image), RidgeInputs(), ChainRunStats{},
            doc->m_evStop, doc->m_evContinue,
            [](const ChainPost& post) { PostChainMessage(post); });
        while (doc->m_bWorkerRunning)
            ui.RunOne();
        // No list means no point was posted; that run counts as zero points.
        const CFigureList* list = doc->GetFigureList(ID_FIG_CRESTART, LAYER_BMP);
        points += static_cast<long>(list ? list->size() : 0) - before;
        state.PauseTiming();
        SetChainMessageHandler(nullptr);
        doc.reset();
        state.ResumeTiming();
    }
    platform::SetUiHandler(previous);
    state.counters["points/s"] =
        benchmark::Counter(static_cast<double>(points), benchmark::Counter::kIsRate);
    state.SetItemsProcessed(points);
}

constexpr int kRunFrames = 1000;

// 1,000 frames of a 640 x 480 movie whose cell moves 0.7 rows and 0.4 columns per frame.
const std::vector<std::unique_ptr<CDib>>& RunFrames()
{
    // Built once for the program; frame n has the cell centred at row 100 + 0.25 n and column 100
    // + 0.4 n, so frame 999 has it at (349.75, 499.6).
    static const std::vector<std::unique_ptr<CDib>> frames = [] {
        std::vector<std::unique_ptr<CDib>> f;
        for (int n = 0; n < kRunFrames; ++n)
            f.push_back(Frame(100 + 0.25 * n, 100 + 0.4 * n));
        return f;
    }();
    return frames;
}

// The view as a run sees it: the frames in memory, each step's load a pointer change.
class FrameView : public CBoxTraceView, public CDocObserver {
public:
    // Registered for the document's updates from construction until destruction.
    explicit FrameView(CZorvelDoc& doc) : m_doc(doc) { doc.AddObserver(this); }
    ~FrameView() override { m_doc.RemoveObserver(this); }
    void Show(int row)
    {
        m_doc.m_nCurRow = row;
        // The last frame has no row below (-1), which ends the stepping.
        m_doc.m_nRowBelow = row + 1 < kRunFrames ? row + 1 : -1;
        m_doc.m_bImageLoaded = 1;
        m_shown = row;
    }
    // A step to the current row changes only the shown index, so loading a frame costs nothing.
    void OnUpdate(CDocObserver*, int hint, const HintPayload&) override
    {
        if (hint == HINT_SELECT_CURRENT_ROW)
            Show(m_doc.m_nCurRow);
    }
    const CDib* ShownImage() override { return RunFrames()[m_shown].get(); }
    int ZoomIndex() override { return 4; }
    void SetZoomIndex(int) override {}
    bool FastHeld() override { return true; }
    // A step that wants a successor sets this; with no timer, the loop in BM_BoxTracingRun calls
    // Step again while it is set.
    void SetRepost(bool on) override { repost = on; }
    void QueueStepIn(int) override {}
    void Invalidate() override {}
    bool repost = false;

private:
    CZorvelDoc& m_doc;
    int m_shown = 0;
};

// The whole run over the frames, pacing off: steps, track points, texts.
void BM_BoxTracingRun(benchmark::State& state)
{
    // Built before timing starts, so the frames are not counted against the first iteration.
    RunFrames();
    platform::ScopedRecordingUi ui;
    long frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Tool entries and a new document are set up untimed each iteration. The movie_ parameters
        // are set to 0 before the run starts.
        ResetToolEntries(LAYER_BMP);
        ResetToolEntries(LAYER_REF);
        auto doc = std::make_unique<CZorvelDoc>();
        doc->m_docParams.movie_message = 0;
        doc->m_docParams.movie_grid = 0;
        doc->m_docParams.movie_ellipse = 0;
        doc->m_docParams.movie_xya = 0;
        FrameView view(*doc);
        view.Show(0);
        doc->RegisterFigure(std::make_unique<CBoxTrace>(100, 100, 120, 120, 0, 1), 1, 0);
        CBoxTraceRun run(*doc);
        state.ResumeTiming();
        run.Start(view);
        if (!doc->m_bBoxTracing) {
            state.SkipWithError("the run did not start");
            break;
        }
        // Pacing is off: steps run back to back until a step no longer asks for another.
        while (view.repost) {
            view.repost = false;
            run.Step(view);
        }
        // Frames are counted as the CTRACE figures the run left in the reference layer.
        frames += static_cast<long>(doc->GetFigureList(ID_FIG_CTRACE, LAYER_REF)->size());
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.SetItemsProcessed(frames);
}

// The engine's step alone over the same frames: sample, model, Marquardt fit, move the box.
void BM_BoxEngineSteps(benchmark::State& state)
{
    RunFrames();
    long frames = 0;
    for (auto _ : state) {
        // A new box each iteration. The target is the mean of the first frame's samples and those
        // of the previous frame at the box's current place; for k = 1 both come from frame 0.
        CBox box(100, 100, 120, 120, 0, 1);
        const int n = box.BuildAreaSamples();
        int outside = 0;
        const double* s = box.SampleArea(RunFrames()[0].get(), outside);
        std::vector<double> first(s, s + n), target(first);
        for (int k = 1; k < kRunFrames; ++k) {
            s = box.SampleArea(RunFrames()[k - 1].get(), outside);
            for (int j = 0; j < n; ++j)
                target[j] = (first[j] + s[j]) * 0.5;
            // A new model and fitter each frame, as a run makes them. There is no grid search, and
            // the fit result is applied whether or not it converged.
            CBoxFitModel model(target.data(), n, 1e-7, 2, &box, RunFrames()[k].get());
            CPowellQuiet fit(&model, 100, 0.001);
            model.Prepare(nullptr);
            double chi = 0;
            fit.FitMarquardt(chi);
            model.ApplyToFigure();
        }
        frames += kRunFrames;
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.SetItemsProcessed(frames);
}

BENCHMARK(BM_ChainTraceHandedOver)->Unit(benchmark::kMillisecond)->UseRealTime();
// The same function as BM_ChainTrace, registered again under its own name to report wall-clock
// time.
BENCHMARK(BM_ChainTrace)
    ->Name("BM_ChainTraceWallClock")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Three fixed iterations, each of which processes all 1,000 frames.
BENCHMARK(BM_BoxTracingRun)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BoxEngineSteps)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
