/*
 * Turns point tracks and box figures into numeric result columns. These are net and stepwise
 * velocities, velocities along and across the path with beat periods found from sign changes, mean
 * speeds, and box half sizes with a drag coefficient. The mean and sample standard deviation feed
 * the summary rows. Every column goes to the caller's list as a named vector. The velocity methods
 * share the pane's frame columns: FrameColumnsApply decides per call whether a track's frame
 * column comes before its own columns, and the pending frame columns are cleared at the end. Time
 * columns use Ms() as the sample interval, and m_dRate scales point differences into speeds.
 */
#include "calc/PathNumerics.h"

#include "calc/CalcPrompts.h"
#include "calc/CalcV.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

using platform::Format;

namespace {

// Times start at zero: n = 3 and dt = 2 give 0, 2, 4.
std::vector<double> Steps(std::size_t n, double dt)
{
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<double>(i) * dt;
    return v;
}

// Numbers start at one, e.g. n = 3 gives 1, 2, 3; they number beats and cells.
std::vector<double> Counting(std::size_t n)
{
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<double>(i + 1);
    return v;
}

// A column holding a single value, used for the summary rows.
void AddOne(CalcColumnList& out, const char* name, double value)
{
    out.emplace_back(name, std::vector<double>{value});
}

// Mean, sd, mean + sd and mean - sd of the per-track values, one row each.
void AddStatRow(CalcColumnList& out, const std::vector<double>& values, const char* meanName,
                const char* sdName, const char* plusName, const char* minusName)
{
    double mean = 0.0, sd = 0.0;
    ListMeanSD(values, mean, sd);
    AddOne(out, meanName, mean);
    AddOne(out, sdName, sd);
    AddOne(out, plusName, mean + sd);
    AddOne(out, minusName, mean - sd);
}

}  // namespace

// Returns the count and gives the sample standard deviation (divisor n - 1): {1, 3} gives mean 2
// and sd √2 ≈ 1.414. An empty list leaves both at 0, and a single value gives sd 0.
int ListMeanSD(const std::vector<double>& values, double& mean, double& sd)
{
    const int n = static_cast<int>(values.size());
    mean = sd = 0.0;
    if (n == 0)
        return 0;
    double sum = 0.0;
    for (double v : values)
        sum += v;
    mean = sum / n;
    if (n > 1) {
        double sq = 0.0;
        for (double v : values)
            sq += (v - mean) * (v - mean);
        sd = std::sqrt(sq / (n - 1));
    }
    return n;
}

double SpheroidDragFactor(double w, double h)
{
    // NaN and infinite inputs, and DBL_MAX itself, fail these comparisons and return DBL_MAX.
    if (!(w < DBL_MAX) || !(h < DBL_MAX))
        return DBL_MAX;
    // A zero h returns a fixed value before the ratio below would divide by zero.
    if (h == 0.0)
        return 0.84882639;
    const double r = w / h;
    // Ratios within a small tolerance of 1 return exactly 1, which also keeps the square roots
    // below away from zero.
    if (std::fabs(1.0 - r) <= 1.1920928955078125e-7)
        return 1.0;
    // Above 1 the arctangent form is used: w/h = 2 gives a = 1/√3 and atan(1/a) = π/3, for a
    // result of about 0.906.
    if (r > 1.0) {
        const double a = 1.0 / std::sqrt(r * r - 1.0);
        return 4.0 / (3.0 * std::sqrt(a * a + 1.0) * (a - (a * a - 1.0) * std::atan(1.0 / a)));
    }
    // Below 1 the logarithm form is used, with a > 1.
    const double a = 1.0 / std::sqrt(1.0 - r * r);
    return 4.0 / (3.0 * std::sqrt(a * a - 1.0) *
                  ((a * a + 1.0) / 2.0 * std::log((a + 1.0) / (a - 1.0)) - a));
}

void CPathNumerics::AddNetVelocityColumns(const CurveList& tracks, CalcColumnList& out)
{
    if (tracks.empty())
        return;
    // One row per track, in track order: these columns carry no track number. A one-point
    // track has a zero interval and its speed is 0/0, not a number.
    std::vector<double> interval, speed, angle;
    // Example: eleven points from (0, 0) to (3, 4) with m_dRate 1000 give interval 10, speed 5 · 1
    // / 10 = 0.5 and angle atan2(4, 3).
    for (const CCurveRecord& t : tracks) {
        const int n = t.Count();
        const Vec2 d = n > 0 ? t.m_points.back() - t.m_points.front() : Vec2(0.0, 0.0);
        const double steps = n - 1;
        interval.push_back(steps);
        speed.push_back(std::abs(d) * (m_dRate * 0.001) / steps);
        angle.push_back(std::atan2(d.imag(), d.real()));
    }
    out.emplace_back("Interval", std::move(interval));
    out.emplace_back("R_v", std::move(speed));
    out.emplace_back("Theta_v", std::move(angle));
}

void CPathNumerics::AddVelocityColumns(const CurveList& tracks, CalcColumnList& out, int step,
                                       int polar)
{
    // A step below 1 is raised to 1. The Time column is as long as the longest track minus the
    // step, and nothing is added unless that length is at least 1.
    step = std::max(step, 1);
    int largest = 0;
    for (const CCurveRecord& t : tracks)
        largest = std::max(largest, t.Count());
    if (largest == 0 || largest - step < 1)
        return;
    const bool frames = m_calc.FrameColumnsApply(tracks.size());
    out.emplace_back("Time(ms)", Steps(static_cast<std::size_t>(largest - step), Ms()));
    // Each velocity is the point difference over `step` samples times m_dRate / (1000 · step):
    // step 2, m_dRate 500 and x positions 0 and 4 give Vx = 4 · 0.25 = 1.
    const double factor = m_dRate / (1000.0 * step);
    bool silenced = false;
    for (std::size_t k = 0; k < tracks.size(); ++k) {
        const CCurveRecord& t = tracks[k];
        const int m = t.Count() - step;
        // Tracks with no more points than the step are always skipped. The question only decides
        // whether later short tracks are skipped silently, with Yes meaning silent.
        if (m < 1) {
            if (!silenced &&
                m_calc.Prompts().Ask(
                    Format("Number:\t\t%d \nポイント数:\t%d \n齣間隔:\t\t%d \nこの項目は計算しませ"
                           "ん。\n\nポイント数 > 齣間隔　となるようにしてください。\n\n以降，メッ"
                           "セージなしにスキップしますけどいいですか？\n",
                           t.m_nNumber, t.Count(), step),
                    platform::Icon::Question, platform::Buttons::YesNo) == platform::Answer::Yes)
                silenced = true;
            continue;
        }
        // When it applies, the frame column comes before the track's two velocity columns.
        if (frames)
            m_calc.TakeFrameColumn(k, out);
        std::vector<double> a(static_cast<std::size_t>(m)), b(static_cast<std::size_t>(m));
        for (int j = 0; j < m; ++j) {
            const Vec2 v = (t.m_points[static_cast<std::size_t>(j + step)] -
                            t.m_points[static_cast<std::size_t>(j)]) *
                           factor;
            // With `polar` the pair is magnitude and angle (V_r, V_a); otherwise it is the x and y
            // components.
            a[static_cast<std::size_t>(j)] = polar ? std::abs(v) : v.real();
            b[static_cast<std::size_t>(j)] = polar ? std::atan2(v.imag(), v.real()) : v.imag();
        }
        out.emplace_back(Format(polar ? "V_r%d" : "Vx%d", t.m_nNumber), std::move(a));
        out.emplace_back(Format(polar ? "V_a%d" : "Vy%d", t.m_nNumber), std::move(b));
    }
    if (frames)
        m_calc.m_frameColumns.clear();
}

void CPathNumerics::AddLocalVelocityColumns(const CurveList& tracks, CalcColumnList& out, int step,
                                            int directionStep, int periodicOnly)
{
    step = std::max(step, 1);
    const int S = std::max(directionStep, 1);
    // Nothing is added, not even the summary columns, when no track has more points than the step.
    if (std::none_of(tracks.begin(), tracks.end(),
                     [step](const CCurveRecord& t) { return t.Count() > step; }))
        return;
    const bool frames = m_calc.FrameColumnsApply(tracks.size());
    const double dt = Ms();
    const double factor = m_dRate / (1000.0 * step);
    std::vector<double> tMeans, tSds, plusMeans, plusSds, minusMeans, minusSds, beatCounts;
    for (std::size_t k = 0; k < tracks.size(); ++k) {
        const CCurveRecord& t = tracks[k];
        const std::vector<Vec2>& P = t.m_points;
        const int m = t.Count() - step;
        if (m < 1)
            continue;
        const std::size_t um = static_cast<std::size_t>(m);
        if (!periodicOnly) {
            // Each track gets its own Time column, sized to its own samples, ahead of its frame
            // column.
            out.emplace_back("Time(ms)", Steps(um, dt));
            if (frames)
                m_calc.TakeFrameColumn(k, out);
        }
        // Direction of the path: a chord S points long ahead of each sample.
        Vec2 e = P[static_cast<std::size_t>(std::min(S, m - 1))] - P[0];
        // A zero chord falls back to the x direction.
        e = std::abs(e) > 0.0 ? e / std::abs(e) : Vec2(1.0, 0.0);
        std::vector<double> vx(um), vy(um);
        for (int i = 0; i < m; ++i) {
            // The direction chord starts half a chord ahead of the sample and is updated only
            // while it fits inside the first m points; otherwise the last direction is kept. With
            // S = 4 and m = 10, i = 0 uses P[6] - P[2], and i = 5 keeps the direction from i = 3.
            const int j = i + S / 2;
            if (j > 0 && j + S < m) {
                const Vec2 chord =
                    P[static_cast<std::size_t>(j + S)] - P[static_cast<std::size_t>(j)];
                if (std::abs(chord) > 0.0)
                    e = chord / std::abs(chord);
            }
            const Vec2 d = P[static_cast<std::size_t>(i + step)] - P[static_cast<std::size_t>(i)];
            // vx is the step's component along the direction and vy the component across it,
            // positive when the step turns counterclockwise from the direction in x-y axes.
            vx[static_cast<std::size_t>(i)] = (d.real() * e.real() + d.imag() * e.imag()) * factor;
            vy[static_cast<std::size_t>(i)] = (d.imag() * e.real() - d.real() * e.imag()) * factor;
        }
        // Beats: up-crossings of the forward component.
        std::vector<double> periods, plus, minus;
        bool started = false;
        double previous = 0.0, posSum = 0.0, negSum = 0.0;
        int samples = 0;
        // The scan stops at m - 4 so that i + 2 stays in range. An up-crossing needs a negative
        // sample followed by a non-negative one and a positive one. Its time is interpolated
        // linearly: x0 = -1 and x1 = 3 at i = 4 give (4 + 0.25) · dt.
        for (int i = 0; i <= m - 4; ++i) {
            const double x0 = vx[static_cast<std::size_t>(i)];
            const double x1 = vx[static_cast<std::size_t>(i + 1)];
            const double x2 = vx[static_cast<std::size_t>(i + 2)];
            if (x0 < 0.0 && x1 >= 0.0 && x2 > 0.0) {
                const double time = (i - x0 / (x1 - x0)) * dt;
                // The sums and the sample count are zeroed only at the first crossing. Each later
                // crossing records the time since the previous crossing and the averages of all
                // samples counted so far.
                if (!started) {
                    started = true;
                    posSum = negSum = 0.0;
                    samples = 0;
                } else {
                    periods.push_back(time - previous);
                    if (samples > 0) {
                        plus.push_back(posSum / samples);
                        minus.push_back(negSum / samples);
                    }
                }
                previous = time;
            } else if (started) {
                // Samples of exactly zero are counted but add to neither sum.
                if (x0 > 0.0)
                    posSum += x0;
                else if (x0 < 0.0)
                    negSum += x0;
                ++samples;
            }
        }
        const int number = t.m_nNumber;
        if (!periodicOnly) {
            out.emplace_back(Format("Vx%d", number), std::move(vx));
            out.emplace_back(Format("Vy%d", number), std::move(vy));
        }
        // Placeholder columns without values. A track with no beat gets them from both branches
        // below, so four empty columns in all.
        auto dummy = [&] {
            if (!periodicOnly) {
                out.emplace_back(Format("N (dummy)%d", number), std::vector<double>{});
                out.emplace_back(Format("T (none)%d", number), std::vector<double>{});
            }
        };
        if (!periods.empty()) {
            double mean, sd;
            ListMeanSD(periods, mean, sd);
            tMeans.push_back(mean);
            tSds.push_back(sd);
            beatCounts.push_back(static_cast<double>(periods.size()));
            if (!periodicOnly) {
                out.emplace_back(Format("N%d", number), Counting(periods.size()));
                out.emplace_back(Format("T%d", number), std::move(periods));
            }
        } else {
            dummy();
        }
        if (!plus.empty()) {
            double mean, sd;
            ListMeanSD(plus, mean, sd);
            plusMeans.push_back(mean);
            plusSds.push_back(sd);
            ListMeanSD(minus, mean, sd);
            minusMeans.push_back(mean);
            minusSds.push_back(sd);
            if (!periodicOnly) {
                out.emplace_back(Format("N%d", number), Counting(plus.size()));
                out.emplace_back(Format("V(+)%d", number), std::move(plus));
                out.emplace_back(Format("V(-)%d", number), std::move(minus));
            }
        } else {
            dummy();
        }
    }
    if (frames)
        m_calc.m_frameColumns.clear();
    // The summary columns list only tracks with at least one beat period, numbered from 1 in the
    // order found.
    const std::size_t r = tMeans.size();
    if (r == 0)
        return;
    // Adds or subtracts b element by element over the length of a.
    auto offset = [](const std::vector<double>& a, const std::vector<double>& b, double sign) {
        std::vector<double> v(a.size());
        for (std::size_t i = 0; i < a.size(); ++i)
            v[i] = a[i] + sign * b[i];
        return v;
    };
    out.emplace_back("Cell No.", Counting(r));
    out.emplace_back("T_mean (ms)", tMeans);
    out.emplace_back("T_sd (ms)", tSds);
    out.emplace_back("T+sd (ms)", offset(tMeans, tSds, 1.0));
    out.emplace_back("T-sd (ms)", offset(tMeans, tSds, -1.0));
    out.emplace_back("V(+)_mean ", plusMeans);
    out.emplace_back("V(+)_sd (ms)", plusSds);
    out.emplace_back("V(+)+sd (ms)", offset(plusMeans, plusSds, 1.0));
    out.emplace_back("V(+)-sd (ms)", offset(plusMeans, plusSds, -1.0));
    out.emplace_back("V(-)_mean ", minusMeans);
    out.emplace_back("V(-)_sd (ms)", minusSds);
    out.emplace_back("V(-)+sd (ms)", offset(minusMeans, minusSds, 1.0));
    out.emplace_back("V(-)-sd (ms)", offset(minusMeans, minusSds, -1.0));
    out.emplace_back("N beats", std::move(beatCounts));
    // Rows across tracks: the mean and sd of the per-track means.
    AddStatRow(out, tMeans, "T_MEAN (ms)", "T_SD", "MEAN + SD", "MEAN - SD");
    AddStatRow(out, plusMeans, "V(+)_MEAN", "V(+)_SD", "MEAN + SD", "MEAN - SD");
    AddStatRow(out, minusMeans, "V(-)_MEAN", "V(-)_SD", "MEAN + SD", "MEAN - SD");
    AddOne(out, "N cells", static_cast<double>(r));
    // Frequency in Hz from a period in ms: 250 ms gives 4 Hz. A zero mean period gets -1 and is
    // left out of the statistics and of the cell count that follows.
    std::vector<double> freq(r), valid;
    for (std::size_t i = 0; i < r; ++i) {
        freq[i] = tMeans[i] == 0.0 ? -1.0 : 1000.0 / tMeans[i];
        if (tMeans[i] != 0.0)
            valid.push_back(freq[i]);
    }
    out.emplace_back("Freq (Hz)", std::move(freq));
    AddStatRow(out, valid, "Mean of Freq (Hz)", "SD", "Mean + SD", "Mean - SD");
    AddOne(out, "N cells", static_cast<double>(valid.size()));
}

int CPathNumerics::AddMeanSpeedColumns(const CalcColumnList& scratch, CalcColumnList& out,
                                       int instantaneous, int directionStep)
{
    // Columns whose names start with the prefix, as "Vx%d" and "V_r%d" are written above, are
    // averaged, and the number is parsed from the rest of the name.
    const std::string prefix = instantaneous ? "V_r" : "Vx";
    std::vector<double> numbers, means;
    for (const CCalcColumn& column : scratch) {
        if (column.m_strName.rfind(prefix, 0) != 0)
            continue;
        const int number =
            platform::ToInt(std::string_view(column.m_strName).substr(prefix.size()));
        // An empty column gives a NaN mean.
        double mean = std::numeric_limits<double>::quiet_NaN();
        if (!column.m_values.empty()) {
            double sum = 0.0;
            for (double v : column.m_values)
                sum += v;
            mean = sum / static_cast<double>(column.m_values.size());
        }
        // For the curvilinear speed, a negative or NaN mean stops with a warning and returns 0.
        // `out` is left unchanged, because columns are appended only after the loop.
        if (!instantaneous && !(mean >= 0.0)) {
            m_calc.Prompts().Tell(
                Format("Number: %d 曲線速度が負になります。\n方向歩幅を現在の値（%d）より小さくし，"
                       "再計算することをすすめます。\nあるいは，Number: %d を削除するか、\nこれ以"
                       "外の項目をチェックしてください。\n",
                       number, directionStep, number),
                platform::Icon::Warning);
            return 0;
        }
        numbers.push_back(number);
        means.push_back(mean);
    }
    out.emplace_back("No.", std::move(numbers));
    out.emplace_back(instantaneous ? "V_inst" : "V_curv", std::move(means));
    return 1;
}

void CPathNumerics::AddBoxSizeColumns(const CurveList& tracks, CalcColumnList& out)
{
    std::vector<double> widths, heights, drags;
    for (const CCurveRecord& t : tracks) {
        // Tracks with fewer than three points are skipped. The width comes from the y difference
        // and the height from the x difference between points 0 and 2.
        if (t.Count() < 3)
            continue;
        const Vec2 d = t.m_points[2] - t.m_points[0];
        const double w = std::fabs(d.imag()), h = std::fabs(d.real());
        widths.push_back(w);
        heights.push_back(h);
        // A box without width has no shape factor (4 / (0 inf)), so no drag coefficient either.
        drags.push_back(SpheroidDragFactor(w, h) * w * 18.84955592153876);
    }
    if (widths.empty())
        return;
    out.emplace_back("half width", std::move(widths));
    out.emplace_back("half height", std::move(heights));
    // The drag values are computed for every box but added only when the pane's drag-force switch
    // is on.
    if (m_calc.m_bDragForce)
        out.emplace_back("Drag coef", std::move(drags));
}
