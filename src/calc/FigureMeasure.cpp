/*
 * Measures the figures traced on the calculation source's working rows and turns them into named
 * output columns. Walk visits the rows in order. When an axis is given, ApplyRowReference first
 * moves it to the row's reference; then a per-row gatherer runs, and its Found result decides
 * whether to record the row, skip it, stop with failure, or end the walk at an empty row with a
 * notice. MeasureFigures wraps Walk for measures that give up to three values per drawing, while
 * the other methods gather their own series. The column builders then lay the collected series out
 * according to the layout code, and measure methods return 1 when the calculation must stop.
 */
#include "calc/FigureMeasure.h"

#include "calc/CalcPrompts.h"
#include "calc/CalcSource.h"
#include "calc/CalcV.h"
#include "calc/RefAxis.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>

using platform::Format;

namespace {

constexpr double kPi = 3.141592653589793;

// The program's own degrees-per-radian times 100, for angles rounded to 0.01 degree.
constexpr double kCentidegreesPerRadian = 5729.570870835975;

// Column naming for one quantity. values is how many of the three entries per drawing are written.
// The spread and byDrawing names are formats taking the row number or the drawing number, the
// table names are plain, tableIndex heads the per-row drawing index column, and byDrawingBase is
// added to the zero-based drawing index.
struct QuantityNames {
    int values;
    const char* spread[3];
    const char* table[3];
    const char* byDrawing[3];
    const char* tableIndex;
    int byDrawingBase;
};

const QuantityNames& NamesOf(FigureQuantity q)
{
    // The table is indexed by the FigureQuantity value, so its rows must follow the enumeration's
    // order. A value past the last row would read outside the array.
    static const QuantityNames names[] = {
        {1, {"Length_%d"}, {"Length"}, {"L_%d"}, "Drawing No.", 0},
        {1, {"Theta_%d"}, {"Theta(rad)"}, {"A(rad)_%d"}, "Drawing No.", 0},
        {2,
         {"Length_%d", "Theta_%d"},
         {"Length", "Theta(rad)"},
         {"Roh_%d", "Theta_%d"},
         "Drawing No.",
         0},
        {1, {"Area_%d"}, {"Area"}, {"Area_%d"}, "Drawing No.", 0},
        {1, {"Width_%d"}, {"Width"}, {"W_%d"}, "Drawing No.", 0},
        {1, {"Height_%d"}, {"Height"}, {"H_%d"}, "Drawing No.", 0},
        {2, {"Height_%d", "Width_%d"}, {"Height", "Width"}, {"H_%d", "W_%d"}, "Drawing No.", 0},
        {1, {"Ratio_%d"}, {"Ratio"}, {"Ratio_%d"}, "Drawing No.", 0},
        {1, {"AsymIndex_%d"}, {"AsymIndex"}, {"AI_%d"}, "Object No.", 0},
        {1, {"Length_%d"}, {"Length"}, {"Length_%d"}, "Drawing No.", 1},
        {1, {"Area_%d"}, {"Area"}, {"Area_%d"}, "Drawing No.", 1},
        {3,
         {"L1_%d", "L2_%d", "L3_%d"},
         {"L1", "L2", "L3"},
         {"L1_%d", "L2_%d", "L3_%d"},
         "Drawing No.",
         1},
        {3,
         {"A1_%d", "A2_%d", "A3_%d"},
         {"A1", "A2", "A3"},
         {"A1_%d", "A2_%d", "A3_%d"},
         "Drawing No.",
         1},
    };
    return names[static_cast<int>(q)];
}

// The values of one drawing from its vector v in the axis frame.
std::array<double, 3> VectorValues(FigureQuantity q, Vec2 v, int code)
{
    const double x = v.real(), y = v.imag();
    // Only the entries the quantity's names use are filled. The unused entries, and every entry in
    // the default case, are zero from value-initialisation.
    switch (q) {
        case FigureQuantity::Length:
            return {std::abs(v)};
        case FigureQuantity::Angle:
            return {std::atan2(y, x)};
        case FigureQuantity::Vector:
            return {std::abs(v), std::atan2(y, x)};
        case FigureQuantity::Area:
            // Taking x and y as half-extents, 4|xy| is a box's area and pi|xy| an ellipse's.
            return {code == ROWFIG_BOXES ? std::fabs(4.0 * x * y) : std::fabs(kPi * x * y)};
        case FigureQuantity::Height:
            return {std::fabs(2.0 * x)};
        case FigureQuantity::Width:
            // H-shapes take |y| itself as the width; every other figure doubles it, as Height does
            // with x.
            return {code == ROWFIG_HSHAPES ? std::fabs(y) : std::fabs(2.0 * y)};
        case FigureQuantity::HeightWidth:
            return {std::fabs(2.0 * x), std::fabs(2.0 * y)};
        case FigureQuantity::Ratio:
            // A zero denominator gives DBL_MAX instead of infinity or NaN.
            return {y == 0.0 ? DBL_MAX : std::fabs(x / y)};
        default:
            return {};
    }
}

FigureQuantity SegmentQuantity(int item)
{
    // Item 1 gives length and angle, item 3 the angle alone, and any other item the length.
    return item == 1   ? FigureQuantity::Vector
           : item == 3 ? FigureQuantity::Angle
                       : FigureQuantity::Length;
}

FigureQuantity BoxQuantity(int item)
{
    // Any item other than 5 to 8 measures area.
    switch (item) {
        case 5:
            return FigureQuantity::Height;
        case 6:
            return FigureQuantity::Width;
        case 7:
            return FigureQuantity::HeightWidth;
        case 8:
            return FigureQuantity::Ratio;
        default:
            return FigureQuantity::Area;
    }
}

// The argument of a / b without forming the quotient (no overflow).
double ArgOfQuotient(Vec2 a, Vec2 b)
{
    // atan2 of the cross and dot products gives the signed angle from b to a, in (-pi, pi].
    return std::atan2(a.imag() * b.real() - a.real() * b.imag(),
                      a.real() * b.real() + a.imag() * b.imag());
}

double Centidegrees(double angle)
{
    // Only the magnitude is kept: the sign is dropped before rounding to the nearest 0.01 degree.
    return std::floor(std::fabs(angle) * kCentidegreesPerRadian + 0.5) * 0.01;
}

// Three points with sides of some length.
bool IsTriangle(const std::vector<Vec2>& p)
{
    // Only the first three points are checked; further points are allowed and ignored.
    return p.size() >= 3 && std::abs(p[1] - p[0]) != 0.0 && std::abs(p[2] - p[1]) != 0.0 &&
           std::abs(p[0] - p[2]) != 0.0;
}

int FigureCount(const CRowRecord& row)
{
    // Counts every figure kind, dots included; CountPercent uses it as the denominator.
    return static_cast<int>(row.m_dots.size() + row.m_lines.size() + row.m_boxes.size() +
                            row.m_ellipses.size() + row.m_tshapes.size() + row.m_hshapes.size() +
                            row.m_chains.size());
}

}  // namespace

// Only point-run kinds map to a list. Dots, the reference and unknown codes return null, so
// callers handle those codes themselves.
const PointRunList* RowFigureList(const CRowRecord& row, int code)
{
    switch (code) {
        case ROWFIG_LINES:
            return &row.m_lines;
        case ROWFIG_BOXES:
            return &row.m_boxes;
        case ROWFIG_ELLIPSES:
            return &row.m_ellipses;
        case ROWFIG_TSHAPES:
            return &row.m_tshapes;
        case ROWFIG_HSHAPES:
            return &row.m_hshapes;
        case ROWFIG_CHAINS:
            return &row.m_chains;
        default:
            return nullptr;
    }
}

int CFigureMeasure::ApplyRowReference(const CRowRecord& row, CRefAxis& axis, int direction,
                                      int origin)
{
    // A direction other than 0 with an origin that is neither 1 nor 2 needs nothing from the row,
    // so no check or warning is made.
    if (direction != 0 && origin != 1 && origin != 2)
        return 0;
    // A reference kind of 2 or more means ref[0] and ref[1] are read below.
    const Vec2* ref = row.GetReferenceKind() >= 2 ? row.m_refPoints.data() : nullptr;
    if (ref && direction == 0) {
        // A source ReferenceDirection of 1 swaps the two points, so the axis runs from the second
        // point to the first.
        const bool reverse = m_calc.Source() && m_calc.Source()->ReferenceDirection() == 1;
        reverse ? axis.RotateToAxis(ref[1], ref[0]) : axis.RotateToAxis(ref[0], ref[1]);
        // A reference line without length gives no direction.
        if (!axis.HasAxis())
            ref = nullptr;
    }
    // This is reached when the row has no reference, or when direction 0 met a zero-length line.
    // The warning names the row, and returning 1 makes Walk stop.
    if (!ref) {
        m_calc.Prompts().Tell(
            Format("原点基準　設定エラー！！\nNumber: %d の基準が設定されていません。\n計算を中止"
                   "します。\nこの項目の基準を設定するか、\n原点基準を「個別に設定」以外にして下"
                   "さい。\n",
                   row.m_nNumber),
            platform::Icon::Warning);
        return 1;
    }
    // The origin moves to the chosen reference point, scaled by the axis scale. For other origin
    // values the origin is left as it was.
    if (origin == 1 || origin == 2)
        axis.m_origin = axis.m_scale * ref[origin - 1];
    return 0;
}

void CFigureMeasure::NoteRowsLeftOut(const CRowRecord& row, std::size_t rows)
{
    // rows counts this row and every row after it; none of them reach the output.
    m_calc.Prompts().Tell(Format("Number: %d に計算する図形がありません。\nこの項目から後の %d "
                                 "項目は計算に含めませんでした。\n",
                                 row.m_nNumber, static_cast<int>(rows)),
                          platform::Icon::Information);
}

template <typename Gather>
int CFigureMeasure::Walk(CRefAxis* axis, int direction, int origin, bool endsAtEmpty, Gather gather)
{
    // Without a source there is nothing to walk, and that counts as success.
    if (!m_calc.Source())
        return 0;
    const std::vector<CRowRecord*>& rows = m_calc.Source()->WorkRows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const CRowRecord& row = *rows[i];
        // The axis is updated before gather, so every transform in the gatherer uses this row's
        // reference.
        if (axis && ApplyRowReference(row, *axis, direction, origin))
            return 1;
        const Found found = gather(row);
        if (found == Found::Stop)
            return 1;
        // Skip and Data both continue. Only Nothing ends the walk, and only when endsAtEmpty is
        // set.
        if (found == Found::Nothing && endsAtEmpty) {
            NoteRowsLeftOut(row, rows.size() - i);
            break;
        }
    }
    return 0;
}

template <typename Measure>
int CFigureMeasure::MeasureFigures(CRefAxis* axis, int direction, int origin, int code,
                                   bool triangles, FigureQuantity quantity, int layout,
                                   CalcColumnList& out, Measure measure)
{
    FigureSeriesList series;
    // Figures the measure rejects with nullopt are left out, so entry i need not be figure i of
    // the row.
    const int stop = Walk(axis, direction, origin, true, [&](const CRowRecord& row) {
        const PointRunList* list = RowFigureList(row, code);
        if (!list || list->empty())
            return Found::Nothing;
        CFigureSeries s{row.m_nNumber, 0, {}};
        for (const CPointRun& figure : *list)
            if (std::optional<Entry> entry = measure(figure.m_points))
                s.m_entries.push_back(*entry);
        // a row whose chains hold no triangle gives no record but does not end the walk
        if (triangles && s.m_entries.empty())
            return Found::Skip;
        // For non-triangle measures, a row whose figures all fail still gives a series with count
        // 0.
        s.m_nCount = static_cast<int>(s.m_entries.size());
        series.push_back(std::move(s));
        return Found::Data;
    });
    // Triangle measures fail when no row held a triangle.
    if (stop || (triangles && series.empty()))
        return 1;
    AddQuantityColumns(series, out, quantity, layout);
    return 0;
}

int CFigureMeasure::MeasureStartPoints(CRefAxis& axis, int direction, int origin, int layout,
                                       int code, CalcColumnList& out)
{
    CurveList series;
    const int stop = Walk(&axis, direction, origin, true, [&](const CRowRecord& row) {
        std::vector<Vec2> points;
        // Each dot gives one point, the reference gives its first point, and other kinds give the
        // first point of each non-empty figure.
        if (code == ROWFIG_POINTS) {
            for (Vec2 p : row.m_dots)
                points.push_back(axis.TransformPoint(p));
        } else if (code == ROWFIG_REFERENCE) {
            if (row.GetReferenceKind() >= 2)
                points.push_back(axis.TransformPoint(row.m_refPoints[0]));
        } else if (const PointRunList* list = RowFigureList(row, code)) {
            for (const CPointRun& figure : *list)
                if (!figure.m_points.empty())
                    points.push_back(axis.TransformPoint(figure.m_points[0]));
        }
        if (points.empty())
            return Found::Nothing;
        series.emplace_back(std::move(points), row.m_nNumber);
        return Found::Data;
    });
    if (stop)
        return 1;
    // The layout chooses among the calculation's own point column builders.
    if (layout == STACK_FRAMES)
        m_calc.AddDrawingXYColumns(series, out, 0);
    else if (layout == STACK_ALL)
        m_calc.AddDrawingTableColumns(series, out);
    else
        m_calc.AddStartPointColumns(series, out);
    return 0;
}

int CFigureMeasure::MeasureReferenceLine(CRefAxis& axis, int direction, int origin, int layout,
                                         int item, CalcColumnList& out)
{
    const FigureQuantity q = SegmentQuantity(item);
    FigureSeriesList series;
    const int stop = Walk(&axis, direction, origin, true, [&](const CRowRecord& row) {
        // A row without a reference line counts as empty and ends the walk.
        if (row.GetReferenceKind() < 2)
            return Found::Nothing;
        const Vec2 v =
            axis.TransformPoint(row.m_refPoints[1]) - axis.TransformPoint(row.m_refPoints[0]);
        // Each row gives one drawing: the reference vector from its first point to its second.
        series.push_back({row.m_nNumber, 1, {VectorValues(q, v, ROWFIG_REFERENCE)}});
        return Found::Data;
    });
    if (stop)
        return 1;
    AddQuantityColumns(series, out, q, layout);
    return 0;
}

int CFigureMeasure::MeasureSegmentVectors(CRefAxis& axis, int direction, int origin, int layout,
                                          int code, int item, CalcColumnList& out)
{
    const FigureQuantity q = SegmentQuantity(item);
    return MeasureFigures(&axis, direction, origin, code, false, q, layout, out,
                          [&](const std::vector<Vec2>& p) -> std::optional<Entry> {
                              // Only the first two points of a figure are used, and shorter
                              // figures are left out.
                              if (p.size() < 2)
                                  return std::nullopt;
                              return VectorValues(
                                  q, axis.TransformPoint(p[1]) - axis.TransformPoint(p[0]), code);
                          });
}

int CFigureMeasure::MeasureBoxExtents(CRefAxis& axis, int direction, int origin, int layout,
                                      int code, int item, CalcColumnList& out)
{
    const FigureQuantity q = BoxQuantity(item);
    return MeasureFigures(&axis, direction, origin, code, false, q, layout, out,
                          [&](const std::vector<Vec2>& p) -> std::optional<Entry> {
                              // Box extents use the vector from point 0 to point 2; figures with
                              // fewer than three points are left out.
                              if (p.size() < 3)
                                  return std::nullopt;
                              return VectorValues(
                                  q, axis.TransformPoint(p[2]) - axis.TransformPoint(p[0]), code);
                          });
}

int CFigureMeasure::CountRowPoints(int layout, CalcColumnList& out)
{
    FigureSeriesList series;
    // No axis is passed, so direction and origin are unused. The gatherer never returns Stop, so
    // this count always succeeds.
    Walk(nullptr, 3, 9, true, [&](const CRowRecord& row) {
        if (row.m_dots.empty())
            return Found::Nothing;
        series.push_back({row.m_nNumber, static_cast<int>(row.m_dots.size()), {}});
        return Found::Data;
    });
    layout == SPREAD_FRAMES ? AddCountSpread(series, out) : AddCountTable(series, out);
    return 0;
}

int CFigureMeasure::CountRowFigures(int layout, int code, CalcColumnList& out)
{
    FigureSeriesList series;
    Walk(nullptr, 3, 9, true, [&](const CRowRecord& row) {
        const PointRunList* list = RowFigureList(row, code);
        if (!list || list->empty())
            return Found::Nothing;
        series.push_back({row.m_nNumber, static_cast<int>(list->size()), {}});
        return Found::Data;
    });
    layout == SPREAD_FRAMES ? AddCountSpread(series, out) : AddCountTable(series, out);
    return 0;
}

int CFigureMeasure::CountPercent(int layout, int code, CalcColumnList& out)
{
    FigureSeriesList series;
    // endsAtEmpty is false and gather always returns Data, so every row gives a record, including
    // rows with no figures.
    Walk(nullptr, 3, 9, false, [&](const CRowRecord& row) {
        const PointRunList* list = RowFigureList(row, code);
        // Dots are counted from m_dots because RowFigureList has no list for them. Unknown codes
        // count 0.
        const double n = code == ROWFIG_POINTS ? static_cast<double>(row.m_dots.size())
                         : list                ? static_cast<double>(list->size())
                                               : 0.0;
        const double all = FigureCount(row);
        // Each row holds three values: this kind's count, all figures, and the percentage. A row
        // with no figures at all gives 100; for example, 3 of 12 gives 25.
        series.push_back({row.m_nNumber, 1, {{{n, all, all == 0.0 ? 100.0 : n / all * 100.0}}}});
        return Found::Data;
    });
    layout == SPREAD_FRAMES ? AddPercentSpread(series, out) : AddPercentTable(series, out);
    return 0;
}

int CFigureMeasure::MeasureBeatPeriods(CRefAxis& axis, int direction, int origin,
                                       CalcColumnList& out)
{
    // Fewer than four working rows fail at once.
    if (!m_calc.Source() || m_calc.Source()->WorkRows().size() < 4)
        return 1;
    std::vector<double> angles;
    std::vector<int> frames;
    const int stop = Walk(&axis, direction, origin, true, [&](const CRowRecord& row) {
        // Only the last line of each row is measured, and a row without a usable line ends the
        // walk.
        if (row.m_lines.empty() || row.m_lines.back().m_points.size() < 2)
            return Found::Nothing;
        const std::vector<Vec2>& p = row.m_lines.back().m_points;
        const Vec2 v = axis.TransformPoint(p[1]) - axis.TransformPoint(p[0]);
        angles.push_back(std::atan2(v.imag(), v.real()));
        frames.push_back(row.m_nNumber);
        return Found::Data;
    });
    if (stop)
        return 1;
    // Zero crossings between consecutive frames, where the angle changes sign.
    std::vector<double> accepted;
    for (std::size_t k = 0; k + 1 < angles.size(); ++k) {
        // Only pairs of consecutive frame numbers are compared, so no crossing is looked for
        // across a gap.
        if (frames[k + 1] - frames[k] != 1)
            continue;
        const double a = angles[k], b = angles[k + 1];
        // The negated test skips NaN angles, and a product of exactly zero counts as a crossing.
        if (!(a * b <= 0.0))
            continue;
        // The zero is placed by linear interpolation: a 0.2 and b -0.6 give frames[k] + 0.25. a ==
        // b can only happen here when both are zero, where the division would be 0/0.
        const double m = a == b ? frames[k] : frames[k] + a / (a - b);
        // A crossing within one frame of the last accepted one is dropped, so a zero touched by
        // two adjacent pairs counts only once.
        if (accepted.empty() || m > accepted.back() + 1.0)
            accepted.push_back(m);
    }
    // At least two crossings are needed to form one period.
    if (accepted.size() < 2)
        return 1;
    // The frame-to-time factor is 1000 / framing_rate; a rate of 200 gives 5 per frame.
    AddPeriodColumns(accepted, 1000.0 / m_calc.m_params.framing_rate, out);
    return 0;
}

int CFigureMeasure::MeasureChainLengths(CRefAxis& axis, int direction, int origin, int layout,
                                        CalcColumnList& out)
{
    return MeasureFigures(
        &axis, direction, origin, ROWFIG_CHAINS, false, FigureQuantity::ChainLength, layout, out,
        [&](const std::vector<Vec2>& p) -> std::optional<Entry> {
            // This is the open polyline length in axis coordinates; the second entry is unused.
            double length = 0.0;
            for (std::size_t k = 1; k < p.size(); ++k)
                length += std::abs(axis.TransformPoint(p[k]) - axis.TransformPoint(p[k - 1]));
            return Entry{length, 0.0};
        });
}

int CFigureMeasure::MeasureChainAreas(CRefAxis& axis, int direction, int origin, int layout,
                                      CalcColumnList& out)
{
    return MeasureFigures(&axis, direction, origin, ROWFIG_CHAINS, false, FigureQuantity::ChainArea,
                          layout, out, [&](const std::vector<Vec2>& p) -> std::optional<Entry> {
                              // This is the shoelace sum over the closed polygon, where the modulo
                              // joins the last point back to the first. The sign follows the
                              // winding, positive when counter-clockwise, and it is kept; an empty
                              // chain gives 0.
                              double twice = 0.0;
                              for (std::size_t k = 0; k < p.size(); ++k) {
                                  const Vec2 a = axis.TransformPoint(p[k]);
                                  const Vec2 b = axis.TransformPoint(p[(k + 1) % p.size()]);
                                  twice += a.real() * b.imag() - b.real() * a.imag();
                              }
                              return Entry{0.5 * twice, 0.0};
                          });
}

int CFigureMeasure::MeasureTriangleSides(CRefAxis& axis, int direction, int origin, int layout,
                                         CalcColumnList& out)
{
    return MeasureFigures(&axis, direction, origin, ROWFIG_CHAINS, true,
                          FigureQuantity::TriangleSides, layout, out,
                          [&](const std::vector<Vec2>& p) -> std::optional<Entry> {
                              if (!IsTriangle(p))
                                  return std::nullopt;
                              // The sides come in the order p0 to p1, p1 to p2, then p2 to p0.
                              return Entry{std::abs(axis.TransformPoint(p[1] - p[0])),
                                           std::abs(axis.TransformPoint(p[2] - p[1])),
                                           std::abs(axis.TransformPoint(p[0] - p[2]))};
                          });
}

int CFigureMeasure::MeasureTriangleAngles(int layout, CalcColumnList& out)
{
    // No axis is applied here; the angles are taken from the raw points.
    return MeasureFigures(
        nullptr, 3, 9, ROWFIG_CHAINS, true, FigureQuantity::TriangleAngles, layout, out,
        [](const std::vector<Vec2>& p) -> std::optional<Entry> {
            if (!IsTriangle(p))
                return std::nullopt;
            // a1 is the angle at p1 between the sides to p2 and p0, and a2 is the angle at p2
            // between the sides from p0 and p1, both in degrees rounded to 0.01.
            const double a1 = Centidegrees(ArgOfQuotient(p[2] - p[1], p[0] - p[1]));
            const double a2 = Centidegrees(ArgOfQuotient(p[2] - p[0], p[2] - p[1]));
            // The third angle is the remainder to 180, floored at 0 in case rounding the other two
            // overshoots.
            return Entry{a1, a2, std::max(0.0, 180.0 - a1 - a2)};
        });
}

int CFigureMeasure::MeasureAsymmetry(CRefAxis& axis, int direction, int origin, int layout,
                                     int code, CalcColumnList& out)
{
    FigureSeriesList series;
    const int stop = Walk(&axis, direction, origin, true, [&](const CRowRecord& row) {
        const PointRunList* list = RowFigureList(row, code);
        if (!list || list->empty())
            return Found::Nothing;
        // An odd number of figures cannot be paired, so the walk stops and the method fails
        // without a message.
        if (list->size() % 2 != 0)
            return Found::Stop;
        CFigureSeries s{row.m_nNumber, 0, {}};
        // Figures are paired in order. A pair is left out when either figure has fewer than two
        // points.
        for (std::size_t k = 0; k + 1 < list->size(); k += 2) {
            const std::vector<Vec2>& a = (*list)[k].m_points;
            const std::vector<Vec2>& b = (*list)[k + 1].m_points;
            if (a.size() < 2 || b.size() < 2)
                continue;
            const Vec2 o = axis.TransformPoint(a[0]);
            const Vec2 e1 = axis.TransformPoint(a[1]) - o;
            const Vec2 e2 = axis.TransformPoint(b[0]) - o;
            const Vec2 e3 = axis.TransformPoint(b[1]) - o;
            // A zero-length first figure gives index 1. For e1 (2,0), e2 (1,1), e3 (3,0) the index
            // is 0.5 * (2 + 6) / 4 = 1.
            const double l1 = std::abs(e1);
            // projections of e2 and e3 on e1, as fractions of e1's length
            const double index = l1 == 0.0 ? 1.0
                                           : 0.5 *
                                                 (e2.real() * e1.real() + e2.imag() * e1.imag() +
                                                  e3.real() * e1.real() + e3.imag() * e1.imag()) /
                                                 (l1 * l1);
            s.m_entries.push_back({index});
        }
        s.m_nCount = static_cast<int>(s.m_entries.size());
        series.push_back(std::move(s));
        return Found::Data;
    });
    if (stop)
        return 1;
    AddQuantityColumns(series, out, FigureQuantity::Asymmetry, layout);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Column builders

void CFigureMeasure::AddQuantitySpread(const FigureSeriesList& in, CalcColumnList& out,
                                       FigureQuantity quantity)
{
    // Writes one column per row and value, named with the row number; rows with no entries write
    // nothing.
    const QuantityNames& names = NamesOf(quantity);
    for (const CFigureSeries& s : in) {
        if (s.m_entries.empty())
            continue;
        for (int v = 0; v < names.values; ++v) {
            std::vector<double> values;
            for (const auto& e : s.m_entries)
                values.push_back(e[static_cast<std::size_t>(v)]);
            out.emplace_back(Format(names.spread[v], s.m_nNumber), std::move(values));
        }
    }
}

void CFigureMeasure::AddQuantityTable(const FigureSeriesList& in, CalcColumnList& out,
                                      FigureQuantity quantity)
{
    // Stacks all rows into long columns: the row number, the 1-based drawing index within the row,
    // then one column per value.
    const QuantityNames& names = NamesOf(quantity);
    std::vector<double> frames, index;
    std::vector<std::vector<double>> values(static_cast<std::size_t>(names.values));
    for (const CFigureSeries& s : in) {
        for (std::size_t i = 0; i < s.m_entries.size(); ++i) {
            frames.push_back(s.m_nNumber);
            index.push_back(static_cast<double>(i + 1));
            for (int v = 0; v < names.values; ++v)
                values[static_cast<std::size_t>(v)].push_back(
                    s.m_entries[i][static_cast<std::size_t>(v)]);
        }
    }
    out.emplace_back("Frame No.", std::move(frames));
    out.emplace_back(names.tableIndex, std::move(index));
    for (int v = 0; v < names.values; ++v)
        out.emplace_back(names.table[v], std::move(values[static_cast<std::size_t>(v)]));
}

void CFigureMeasure::AddQuantityByDrawing(const FigureSeriesList& in, CalcColumnList& out,
                                          FigureQuantity quantity)
{
    const QuantityNames& names = NamesOf(quantity);
    // m is the largest number of drawings in any row. Group i collects drawing i from every row
    // that has one; rows with 2 and 3 drawings give three groups, the last from the second row
    // only.
    std::size_t m = 0;
    for (const CFigureSeries& s : in)
        m = std::max(m, s.m_entries.size());
    for (std::size_t i = 0; i < m; ++i) {
        std::vector<double> frames;
        std::vector<std::vector<double>> values(static_cast<std::size_t>(names.values));
        for (const CFigureSeries& s : in) {
            if (i >= s.m_entries.size())
                continue;
            frames.push_back(s.m_nNumber);
            for (int v = 0; v < names.values; ++v)
                values[static_cast<std::size_t>(v)].push_back(
                    s.m_entries[i][static_cast<std::size_t>(v)]);
        }
        out.emplace_back("Frame No.", std::move(frames));
        // byDrawingBase shifts the number in the names; with a base of 1 the first drawing is
        // named _1.
        const int number = static_cast<int>(i) + names.byDrawingBase;
        for (int v = 0; v < names.values; ++v)
            out.emplace_back(Format(names.byDrawing[v], number),
                             std::move(values[static_cast<std::size_t>(v)]));
    }
}

void CFigureMeasure::AddQuantityColumns(const FigureSeriesList& in, CalcColumnList& out,
                                        FigureQuantity quantity, int layout)
{
    // Any layout other than SPREAD_FRAMES and STACK_ALL is laid out by drawing.
    if (layout == SPREAD_FRAMES)
        AddQuantitySpread(in, out, quantity);
    else if (layout == STACK_ALL)
        AddQuantityTable(in, out, quantity);
    else
        AddQuantityByDrawing(in, out, quantity);
}

void CFigureMeasure::AddCountSpread(const FigureSeriesList& in, CalcColumnList& out)
{
    // Count methods carry their count in m_nCount and leave the entries empty.
    for (const CFigureSeries& s : in)
        out.emplace_back(Format("Number_%d", s.m_nNumber), std::vector<double>{double(s.m_nCount)});
}

void CFigureMeasure::AddCountTable(const FigureSeriesList& in, CalcColumnList& out)
{
    std::vector<double> frames, counts;
    for (const CFigureSeries& s : in) {
        frames.push_back(s.m_nNumber);
        counts.push_back(s.m_nCount);
    }
    out.emplace_back("Frame No.", std::move(frames));
    out.emplace_back("Number", std::move(counts));
}

void CFigureMeasure::AddPercentSpread(const FigureSeriesList& in, CalcColumnList& out)
{
    for (const CFigureSeries& s : in) {
        // Only the first entry of each row is read.
        if (s.m_entries.empty())
            continue;
        const auto& e = s.m_entries[0];
        out.emplace_back(Format("N_%d", s.m_nNumber), std::vector<double>{e[0]});
        out.emplace_back(Format("N_all_%d", s.m_nNumber), std::vector<double>{e[1]});
        out.emplace_back(Format("%%N_%d", s.m_nNumber), std::vector<double>{e[2]});
    }
}

void CFigureMeasure::AddPercentTable(const FigureSeriesList& in, CalcColumnList& out)
{
    std::vector<double> frames, n, all, percent;
    for (const CFigureSeries& s : in) {
        if (s.m_entries.empty())
            continue;
        frames.push_back(s.m_nNumber);
        n.push_back(s.m_entries[0][0]);
        all.push_back(s.m_entries[0][1]);
        percent.push_back(s.m_entries[0][2]);
    }
    out.emplace_back("Frame No.", std::move(frames));
    out.emplace_back("N", std::move(n));
    out.emplace_back("N_all", std::move(all));
    // The %% passes through Format so that the header reads %N.
    out.emplace_back(Format("%%N"), std::move(percent));
}

void CFigureMeasure::AddPeriodColumns(const std::vector<double>& crossings, double msPerFrame,
                                      CalcColumnList& out)
{
    // n crossings give n - 1 beats. The period is the gap to the next crossing and the lapse is
    // the time of the beat's first crossing, both scaled by msPerFrame. Crossings 10.25 and 14.5
    // at 5 per frame give a period of 21.25 and a lapse of 51.25.
    std::vector<double> beats, periods, lapses;
    for (std::size_t j = 0; j + 1 < crossings.size(); ++j) {
        beats.push_back(static_cast<double>(j + 1));
        periods.push_back(msPerFrame * (crossings[j + 1] - crossings[j]));
        lapses.push_back(msPerFrame * crossings[j]);
    }
    out.emplace_back("Beat No.", std::move(beats));
    out.emplace_back("Period", std::move(periods));
    out.emplace_back("Lapse", std::move(lapses));
}
