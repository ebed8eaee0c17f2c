// The bending numerics on the pane's parameters: arc length with the nspan message, equally
// spaced traces, curvature and shear-angle courses, the common grid of courses, and the
// column layouts f(t) at s0, f(t,s) and f(s,t).

#include "calc/CalcPrompts.h"
#include "calc/CalcV.h"
#include "calc/CurveNumerics.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

using platform::Format;

namespace {

constexpr int kSizeQuestionLimit = 10000;

// The letter of a value column by item; `other` for the items the layout does not name.
const char* ValueLetter(int item, const char* other)
{
    switch (item) {
        case 1:
            return "c";
        case 2:
            return "a";
        case 3:
            return "D";
        case 4:
            return "I";
        case 5:
            return "A";
        default:
            return other;
    }
}

// The direction of a chord, or `previous` when the chord has no length.
double ChordAngle(Vec2 d, double previous)
{
    return std::abs(d) > 0.0 ? std::arg(d) : previous;
}

}  // namespace

double CCalcV::ItemArc(const CCurveRecord& item, std::vector<double>& s, std::vector<double>& c,
                       int* nspanUsed)
{
    const int n = item.Count();
    // Both vectors get at least one element, so `s.data()` and `c.data()` point at storage even
    // for an empty item. Afterwards `s` holds the cumulative arc length at each point and `c` the
    // curvature per point.
    s.assign(static_cast<std::size_t>(std::max(n, 1)), 0.0);
    c.assign(static_cast<std::size_t>(std::max(n, 1)), 0.0);
    // `ArcLengthAndCurvature` takes this local copy by reference and may change it. The configured
    // `m_params.nspan` stays as it is, and comparing the two afterwards shows whether this item
    // needed a different span.
    int nspan = m_params.nspan;
    const double length = ArcLengthAndCurvature(item.m_points.data(), s.data(), c.data(), n, nspan);
    if (nspanUsed)
        *nspanUsed = nspan;
    // `m_bNspanShown` is only ever set here, so the warning appears once per `CCalcV`. It appears
    // only for items with at least two points. It reports the item number, the point count, the
    // configured span and the span actually used.
    if (n >= 2 && nspan != m_params.nspan && !m_bNspanShown) {
        m_bNspanShown = 1;
        Prompts().Tell(
            Format("Number: %d \n\tn_points: %d\n\tnspan = %d の設定が不適切です。\n\tn_points > "
                   "2*nspan + 1 \n\tnspan を一時的に適切な値、この場合\n\tnspan = %d "
                   "に変更して計算を続行します。\n以後このメッセージを出さずに終わりまで計算を試み"
                   "ます。\n",
                   item.m_nNumber, n, m_params.nspan, nspan),
            platform::Icon::Warning);
    }
    return length;
}

int CCalcV::ResampleTraces(CurveList& items)
{
    const double ds = m_params.dstrace;
    CurveList result;
    std::vector<double> s, c;
    int tooLong = 0, firstTooLong = 0;
    for (const CCurveRecord& item : items) {
        const double length = ItemArc(item, s, c);
        // Written as a negated `>` so that a NaN length is skipped along with items too short for
        // even one step of `ds`.
        if (!(length > ds))
            continue;
        const int m = CountSteps(0.0, ds, length);
        // A negative step count is treated as an item too long for `ds`. Only the first such
        // item's number and the total are kept, for one summary warning after the loop.
        if (m < 0) {
            if (!tooLong++)
                firstTooLong = item.m_nNumber;
            continue;
        }
        std::vector<Vec2> out(static_cast<std::size_t>(m));
        const int got = ResampleAlongArc(item.m_points.data(), s.data(), c.data(), item.Count(), ds,
                                         out.data(), m);
        // Traces that come out with fewer than two points are dropped from the result, not kept
        // empty.
        if (got < 2)
            continue;
        // `ResampleAlongArc` may fill fewer than `m` slots, so the trace is shrunk to the number
        // it reports.
        out.resize(static_cast<std::size_t>(got));
        result.emplace_back(std::move(out), item.m_nNumber);
    }
    if (tooLong)
        Prompts().Tell(Format("Number: %d ほか計 %d 項目は ds = %lg に比べて長すぎるため、"
                              "計算から除きました。\n",
                              firstTooLong, tooLong, ds),
                       platform::Icon::Warning);
    // A target of -1 means no trimming. For trimming 0 to 3, every trace is cut to the shortest
    // trace's point count. With 3, the target is further capped by the step count over
    // `s_from_base_end_trace` when that count is non-negative.
    int target = -1;
    if (!result.empty() && m_params.trimming >= 0 && m_params.trimming <= 3) {
        target = INT_MAX;
        for (const CCurveRecord& r : result)
            target = std::min(target, r.Count());
        if (m_params.trimming == 3) {
            const int m0 = CountSteps(0.0, ds, m_params.s_from_base_end_trace);
            if (m0 >= 0)
                target = std::min(target, m0);
        }
    }
    if (target >= 0)
        for (CCurveRecord& r : result)
            r.m_points.resize(std::min(r.m_points.size(), static_cast<std::size_t>(target)));
    // The caller's list is replaced wholesale, so dropped items disappear from it. The return
    // value is the count that survived.
    items = std::move(result);
    return static_cast<int>(items.size());
}

namespace {

// Length bookkeeping shared by the two course builders.
struct LengthStats {
    // `any` records whether the caller's `minLength`/`maxLength` have been seeded. The first `Add`
    // overwrites whatever values they held.
    bool any = false;
    double sumLength = 0.0;
    double sumPoints = 0.0;
    void Add(double length, int n, double& minLength, double& maxLength)
    {
        // The first call seeds both bounds; each later call can move at most one of them. Example:
        // lengths 5, 3, 8 leave min 3 and max 8.
        if (!any) {
            minLength = maxLength = length;
            any = true;
        } else if (length < minLength) {
            minLength = length;
        } else if (length > maxLength) {
            maxLength = length;
        }
        sumLength += length;
        sumPoints += n;
    }
    double Spacing() const
    {
        // Returns -1 when no item was added or the total length is not positive and finite.
        // Otherwise it returns the mean length per point. Example: lengths 10 and 20 with 11 and
        // 21 points give 30/32 = 0.9375.
        if (!any || !(sumLength > 0.0) || !std::isfinite(sumLength))
            return -1.0;
        return sumLength / sumPoints;
    }
};

}  // namespace

// Builds one course of (arc position, curvature) pairs per item with at least two points. Each
// `c[k]` for k ≥ 1 is placed at the arc midpoint between points k-1 and k, and the course is
// framed by `c[0]` at 0 and `c[n-1]` at the full length, giving n+1 pairs. `minLength`/`maxLength`
// are only written when some item qualifies.
double CCalcV::CurvatureCourses(const CurveList& items, CourseList& courses, double& minLength,
                                double& maxLength)
{
    courses.clear();
    LengthStats stats;
    std::vector<double> s, c;
    for (const CCurveRecord& item : items) {
        const int n = item.Count();
        if (n < 2)
            continue;
        const double length = ItemArc(item, s, c);
        std::vector<Vec2> pairs;
        pairs.reserve(static_cast<std::size_t>(n + 1));
        // Example with s = {0, 1, 3}: the pairs are (0,c0), (0.5,c1), (2,c2), (3,c2).
        pairs.emplace_back(0.0, c[0]);
        for (int k = 1; k < n; ++k)
            pairs.emplace_back((s[k - 1] + s[k]) / 2.0, c[k]);
        pairs.emplace_back(s[n - 1], c[n - 1]);
        courses.emplace_back(std::move(pairs), item.m_nNumber);
        stats.Add(length, n, minLength, maxLength);
    }
    return stats.Spacing();
}

// Gives each item a tangent-angle course along its arc, estimated from chords spanning the `w`
// points that `ItemArc` reports. The course is then unwrapped into a continuous angle and, when
// `angel_minusdelta` is set, offset by `m_dAngleRad`.
double CCalcV::ShearAngleCourses(const CurveList& items, CourseList& courses, double& minLength,
                                 double& maxLength)
{
    courses.clear();
    LengthStats stats;
    std::vector<double> s, c;
    for (const CCurveRecord& item : items) {
        const int n = item.Count();
        if (n < 2)
            continue;
        const Vec2* p = item.m_points.data();
        int w = 0;  // the chord span the arc computation settled on (0 for 2 to 4 points)
        const double length = ItemArc(item, s, c, &w);
        // The start direction: the first chord that has a length.
        double angle = 0.0;
        // The initial angle is the direction from the first point to the first later point
        // distinct from it. This gives `ChordAngle` a fallback when the leading chords have zero
        // length. An item whose points all coincide starts at 0.
        for (int k = 1; k < n; ++k) {
            if (std::abs(p[k] - p[0]) > 0.0) {
                angle = std::arg(p[k] - p[0]);
                break;
            }
        }
        std::vector<Vec2> pairs;
        if (w == 0) {
            // Too short for a chord span: the tangent at each point from its neighbours.
            pairs.reserve(static_cast<std::size_t>(n));
            for (int k = 0; k < n; ++k) {
                // Central differences are clamped at the ends. The first point uses p[1]-p[0], the
                // last uses p[n-1]-p[n-2], and interior points use p[k+1]-p[k-1].
                const Vec2 d = p[std::min(k + 1, n - 1)] - p[std::max(k - 1, 0)];
                angle = ChordAngle(d, angle);
                pairs.emplace_back(s[k], angle);
            }
        } else {
            // With span w the course has n+w pairs: the start, w-1 chords from p[0] growing up to
            // p[w-1], n-w full-span chords placed at their arc midpoints, w-1 chords shrinking
            // towards p[n-1], and the end. Example: n=6, w=3 gives 9 pairs.
            pairs.reserve(static_cast<std::size_t>(n + w));
            angle = ChordAngle(p[1] - p[0], angle);
            pairs.emplace_back(0.0, angle);
            for (int k = 1; k < w; ++k) {
                angle = ChordAngle(p[k] - p[0], angle);
                pairs.emplace_back(s[k] / 2.0, angle);
            }
            for (int k = w; k < n; ++k) {
                angle = ChordAngle(p[k] - p[k - w], angle);
                pairs.emplace_back((s[k - w] + s[k]) / 2.0, angle);
            }
            // For k from n to n+w-2, k-w runs from n-w to n-2. Every one of these chords ends at
            // the last point and starts progressively closer to it.
            for (int k = n; k <= n + w - 2; ++k) {
                angle = ChordAngle(p[n - 1] - p[k - w], angle);
                pairs.emplace_back((s[k - w] + s[n - 1]) / 2.0, angle);
            }
            pairs.emplace_back(s[n - 1], angle);
        }
        // Unwrapped against the angle the curvature predicts.
        int i = 0;
        // Each angle is passed to `UnwrapAngle` together with a prediction: the previous pair's
        // angle plus the distance travelled times `c[i]`. Here `i` is the last point whose arc
        // position does not exceed x. `i` only advances, so the scan over `s` is linear overall.
        for (std::size_t k = 1; k < pairs.size(); ++k) {
            const double x = pairs[k].real();
            while (i + 1 < n && s[i + 1] <= x)
                ++i;
            const double predicted =
                pairs[k - 1].imag() + (x - pairs[k - 1].real()) * c[static_cast<std::size_t>(i)];
            pairs[k].imag(UnwrapAngle(pairs[k].imag(), predicted));
        }
        courses.emplace_back(std::move(pairs), item.m_nNumber);
        stats.Add(length, n, minLength, maxLength);
    }
    // The correction is added after unwrapping, so it shifts whole courses uniformly.
    // `m_dAngleRad` holds whatever `AngleCorrectionRadians` last computed.
    if (m_params.angel_minusdelta)
        for (CCourseRecord& course : courses)
            for (Vec2& pair : course.m_points)
                pair.imag(pair.imag() + m_dAngleRad);
    return stats.Spacing();
}

// Converts the per-segment curvatures into values at point indices. Interior point k gets `c[k-1]`
// and `c[k]` interpolated linearly at `s[k]`, between the midpoints of its two adjoining segments.
// The abscissa is the point index, not arc length. The return value is the number of courses
// built.
int CCalcV::PointCurvatureCourses(const CurveList& items, CourseList& courses)
{
    courses.clear();
    std::vector<double> s, c;
    for (const CCurveRecord& item : items) {
        const int n = item.Count();
        if (n < 2)
            continue;
        ItemArc(item, s, c);
        std::vector<Vec2> pairs;
        pairs.reserve(static_cast<std::size_t>(n));
        pairs.emplace_back(0.0, c[0]);
        double previous = c[0];
        for (int k = 1; k <= n - 2; ++k) {
            const double mPrev = (s[k - 1] + s[k]) / 2.0, mNext = (s[k] + s[k + 1]) / 2.0;
            // When the two midpoints coincide, the previous value is carried forward instead of
            // dividing by zero. Example: s = {0, 1, 3} at k = 1 gives midpoints 0.5 and 2, so the
            // value is (c0·1 + c1·0.5)/1.5.
            if (mNext != mPrev)
                previous = (c[k - 1] * (mNext - s[k]) + c[k] * (s[k] - mPrev)) / (mNext - mPrev);
            pairs.emplace_back(k, previous);
        }
        // The last point takes `c[n-2]`, the curvature of the final segment's interpolation
        // neighbour, not `c[n-1]`.
        pairs.emplace_back(n - 1, c[n - 2]);
        courses.emplace_back(std::move(pairs), item.m_nNumber);
    }
    return static_cast<int>(courses.size());
}

// Interpolates each course onto the grid sStart, sStart+step, … up to its last abscissa, and
// returns how many courses got a grid size. `minCount`/`maxCount` span those sizes, including
// courses later dropped because they could not be filled.
int CCalcV::ResampleCourses(CourseList& courses, double sStart, double sEnd, double step,
                            int& minCount, int& maxCount)
{
    minCount = maxCount = 0;
    CourseList result;
    int processed = 0;
    bool asked = false;
    for (const CCourseRecord& course : courses) {
        if (course.m_points.empty())
            continue;
        const double last = course.m_points.back().real();
        if (!(last > step))
            continue;
        const int count = CountSteps(sStart, step, last);
        // The question is asked at most once per call. Answering Yes returns 0 and leaves
        // `courses` unchanged.
        if ((count < 0 || count > kSizeQuestionLimit) && !asked) {
            asked = true;
            if (Prompts().Ask("出力ファイルが異様に大きくなりそうです。\nスケールファクターが設定さ"
                              "れていないか，\nds の設定が不適切である可能性があります。\n計算を"
                              "キャンセルしますか？\n",
                              platform::Icon::Question,
                              platform::Buttons::YesNo) == platform::Answer::Yes)
                return 0;
        }
        if (count < 0)
            continue;  // a grid too large to hold
        if (processed == 0) {
            minCount = maxCount = count;
        } else {
            minCount = std::min(minCount, count);
            maxCount = std::max(maxCount, count);
        }
        ++processed;
        const std::vector<Vec2>& src = course.m_points;
        const std::size_t n = src.size();
        std::vector<Vec2> grid;
        grid.reserve(static_cast<std::size_t>(count));
        double g = sStart;
        std::size_t j = 0;
        bool filled = true;
        // Grid points at or before the first sample take the first value. Points inside the
        // samples are interpolated linearly between the bracketing samples. Points past the last
        // sample are extrapolated from the two previous grid values, so a course that runs out
        // before two grid values exist is dropped.
        for (int h = 0; h < count; ++h, g += step) {
            while (j < n && src[j].real() < g)
                ++j;
            double value;
            if (j == 0) {
                value = src[0].imag();
            } else if (j < n) {
                value = LinearInterpolate(src[j - 1].imag(), src[j].imag(), src[j - 1].real(),
                                          src[j].real(), g);
            } else if (h >= 2) {
                value = 2.0 * grid[static_cast<std::size_t>(h - 1)].imag() -
                        grid[static_cast<std::size_t>(h - 2)].imag();
            } else {
                filled = false;
                break;
            }
            grid.emplace_back(g, value);
        }
        if (filled)
            result.emplace_back(std::move(grid), course.m_nNumber);
    }
    // Trimming 0 to 2 cuts every grid to the smallest grid size. Trimming 3 also caps the grids at
    // the step count from `sStart` to `sEnd`. Any other value keeps each grid as built.
    int target = -1;
    if (m_params.trimming >= 0 && m_params.trimming <= 2)
        target = minCount;
    else if (m_params.trimming == 3) {
        const int toEnd = CountSteps(sStart, step, sEnd);
        target = toEnd >= 0 ? std::min(minCount, toEnd) : minCount;
    }
    if (target >= 0)
        for (CCourseRecord& r : result)
            r.m_points.resize(std::min(r.m_points.size(), static_cast<std::size_t>(target)));
    courses = std::move(result);
    return processed;
}

// Computes, for each item, how many leading points to keep. Trimming 4 keeps all points. Trimming
// 0 to 2 cut at the shortest item's arc length, and 3 cuts at `s_from_base_end_trace`. Any other
// value leaves `counts` empty.
void CCalcV::GetFramePointCounts(const CurveList& items, std::vector<int>& counts)
{
    counts.clear();
    const int trimming = m_params.trimming;
    if (trimming < 0 || trimming > 4)
        return;
    if (trimming == 4) {
        for (const CCurveRecord& item : items)
            counts.push_back(item.Count());
        return;
    }
    std::vector<std::vector<double>> arcs;
    std::vector<double> c;
    double reference = DBL_MAX;
    for (const CCurveRecord& item : items) {
        arcs.emplace_back();
        const double length = ItemArc(item, arcs.back(), c);
        if (trimming != 3)
            reference = std::min(reference, length);
    }
    if (trimming == 3)
        reference = m_params.s_from_base_end_trace;
    for (std::size_t k = 0; k < items.size(); ++k) {
        const int n = items[k].Count();
        int count = n;
        // The count is the index of the first point whose cumulative arc exceeds the reference, so
        // every kept point lies within it. Example: arc {0, 2, 4, 6} with reference 4 gives 3.
        for (int i = 1; i < n; ++i) {
            if (arcs[k][static_cast<std::size_t>(i)] > reference) {
                count = i;
                break;
            }
        }
        counts.push_back(count);
    }
}

// Produces one row per course: its number and its value at s0. The value is the first sample when
// s0 is 0 or lies before all samples, and is otherwise interpolated between the bracketing
// samples. A course whose samples all lie below s0 is left out of both columns.
void CCalcV::AddCourseAtS0Columns(const CourseList& courses, CalcColumnList& out, double s0,
                                  int item)
{
    std::vector<double> numbers, values;
    for (const CCourseRecord& course : courses) {
        const std::vector<Vec2>& p = course.m_points;
        if (p.empty())
            continue;
        if (s0 == 0.0) {
            values.push_back(p[0].imag());
        } else {
            std::size_t j = 0;
            while (j < p.size() && p[j].real() < s0)
                ++j;
            if (j == p.size())
                continue;
            values.push_back(j == 0 ? p[0].imag()
                                    : LinearInterpolate(p[j - 1].imag(), p[j].imag(),
                                                        p[j - 1].real(), p[j].real(), s0));
        }
        numbers.push_back(course.m_nNumber);
    }
    if (numbers.empty())
        return;
    out.emplace_back("No.(time)", std::move(numbers));
    out.emplace_back(Format("%s(s=%-5.2f)", ValueLetter(item, "I"), s0), std::move(values));
}

void CCalcV::AddTimeCourseColumns(const CourseList& courses, CalcColumnList& out, int maxCount,
                                  int item)
{
    // For each index k below `maxCount`, adds a column pair listing the courses that reach index k
    // and their values. The header uses the abscissa of the first such course. The loop stops at
    // the first index no course reaches.
    for (int k = 0; k < maxCount; ++k) {
        std::vector<double> numbers, values;
        double abscissa = 0.0;
        for (const CCourseRecord& course : courses) {
            if (static_cast<std::size_t>(k) >= course.m_points.size())
                continue;
            if (numbers.empty())
                abscissa = course.m_points[static_cast<std::size_t>(k)].real();
            numbers.push_back(course.m_nNumber);
            values.push_back(course.m_points[static_cast<std::size_t>(k)].imag());
        }
        if (numbers.empty())
            break;
        out.emplace_back("No.(time)", std::move(numbers));
        out.emplace_back(Format("%s(s=%-5.2f)", ValueLetter(item, "I"), abscissa),
                         std::move(values));
    }
}

void CCalcV::AddTimeCourseMatrixColumns(const CourseList& courses, CalcColumnList& out,
                                        int minCount, int trimming, int item)
{
    if (courses.empty())
        return;
    // In the matrix layout the course numbers are written once, and only when trimming is 0. One
    // value column per index below `minCount` follows.
    if (trimming == 0) {
        std::vector<double> numbers;
        for (const CCourseRecord& course : courses)
            numbers.push_back(course.m_nNumber);
        out.emplace_back("No.(time)", std::move(numbers));
    }
    for (int k = 0; k < minCount; ++k) {
        const std::size_t index = static_cast<std::size_t>(k);
        std::vector<double> values;
        double abscissa = 0.0;
        for (const CCourseRecord& course : courses) {
            if (index >= course.m_points.size())
                continue;
            if (values.empty())
                abscissa = course.m_points[index].real();
            values.push_back(course.m_points[index].imag());
        }
        out.emplace_back(Format("%s(s=%-5.2f)", ValueLetter(item, "I"), abscissa),
                         std::move(values));
    }
}

void CCalcV::AddCurveColumnsPerTime(const CourseList& courses, CalcColumnList& out, int item)
{
    // Each non-empty course gets its own abscissa column, labelled N for item 5 and s otherwise.
    // Items without a letter get an empty header on their value column.
    for (const CCourseRecord& course : courses) {
        if (course.m_points.empty())
            continue;
        std::vector<double> xs, ys;
        for (Vec2 p : course.m_points) {
            xs.push_back(p.real());
            ys.push_back(p.imag());
        }
        out.emplace_back(Format(item == 5 ? "N(t=%d)" : "s(t=%d)", course.m_nNumber),
                         std::move(xs));
        const char* letter = ValueLetter(item, nullptr);
        out.emplace_back(letter ? Format("%s(t=%d)", letter, course.m_nNumber) : std::string(),
                         std::move(ys));
    }
}

void CCalcV::AddCurveColumnsCommonAxis(const CourseList& courses, CalcColumnList& out, int item,
                                       int trimming)
{
    if (courses.empty())
        return;
    // The first course's abscissas serve as a shared axis, written only when trimming is 0. Each
    // course contributes at most as many values as the first course has.
    const std::vector<Vec2>& first = courses.front().m_points;
    const std::size_t n = first.size();
    if (trimming == 0) {
        std::vector<double> xs;
        for (Vec2 p : first)
            xs.push_back(p.real());
        out.emplace_back(item == 5 ? "N" : "s", std::move(xs));
    }
    // Item 3 is labelled with a lower-case "d" here instead of `ValueLetter`'s "D", and unnamed
    // items fall back to "d".
    const char* letter = item == 3 ? "d" : ValueLetter(item, "d");
    for (const CCourseRecord& course : courses) {
        std::vector<double> ys;
        for (std::size_t i = 0; i < n && i < course.m_points.size(); ++i)
            ys.push_back(course.m_points[i].imag());
        out.emplace_back(Format("%s(t=%d)", letter, course.m_nNumber), std::move(ys));
    }
}

int CCalcV::AddLengthColumns(const CurveList& items, CalcColumnList& out)
{
    if (items.empty())
        return 0;
    std::vector<double> numbers, lengths;
    std::vector<double> s, c;
    double minLength = 0.0, maxLength = 0.0, sum = 0.0;
    int minNumber = 0, maxNumber = 0;
    for (const CCurveRecord& item : items) {
        const double length = ItemArc(item, s, c);
        // The comparisons are strict, so with ties the minimum and maximum keep the item number
        // that occurs first.
        if (lengths.empty() || length < minLength) {
            minLength = length;
            minNumber = item.m_nNumber;
        }
        if (lengths.empty() || length > maxLength) {
            maxLength = length;
            maxNumber = item.m_nNumber;
        }
        sum += length;
        numbers.push_back(item.m_nNumber);
        lengths.push_back(length);
    }
    const int n = static_cast<int>(lengths.size());
    const double mean = sum / n;
    std::string text;
    if (n == 1) {
        text = Format("Length: %lg (n = %d)\n", lengths[0], n);
    } else {
        double sq = 0.0;
        for (double l : lengths)
            sq += (l - mean) * (l - mean);
        // Uses the sample standard deviation with n-1. Example: lengths 2, 4, 6 give mean 4,
        // squared deviations summing to 8, and sd = sqrt(8/2) = 2.
        const double sd = std::sqrt(sq / (n - 1));
        text = Format(
            "Length\n   mean: %lg (n = %d)\n   sd:   %lg\n   max:  %lg   at no. %d\n"
            "   min:  %lg   at no. %d\n",
            mean, n, sd, maxLength, maxNumber, minLength, minNumber);
    }
    out.emplace_back("No.", std::move(numbers));
    out.emplace_back("Length", std::move(lengths));
    // The columns are added whatever the dialog returns; only the return value reflects
    // `ShowLengthDialog`.
    return Prompts().ShowLengthDialog(text, mean) ? 1 : 0;
}
