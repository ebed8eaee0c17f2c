#pragma once
// Measurements of the figures drawn on images and registered into the rows (points, lines,
// boxes, ellipses, T- and H-shapes, the row's reference line, chains and three-point chains
// as triangles), and their result columns in the three output layouts. The operations walk the
// source's work rows in order; each row is one frame, numbered with the row's number.
//
// Operations return 0 on success and 1 when the calculation must stop (after a message where
// the stop has one); the caller then deletes the columns made so far.

#include "calc/CalcColumn.h"
#include "calc/CurveRecord.h"
#include "document/RowRecord.h"

#include <array>
#include <vector>

class CCalcV;
class CRefAxis;

// Figure-set codes: which registered data of a row is measured.
inline constexpr int ROWFIG_POINTS = 8;
inline constexpr int ROWFIG_LINES = 16;
inline constexpr int ROWFIG_BOXES = 32;
inline constexpr int ROWFIG_ELLIPSES = 64;
inline constexpr int ROWFIG_TSHAPES = 128;
inline constexpr int ROWFIG_HSHAPES = 256;
inline constexpr int ROWFIG_REFERENCE = 512;
inline constexpr int ROWFIG_CHAINS = 1024;
inline constexpr int ROWFIG_ALL = 2040;

// Output layouts (parameter output_stack).
inline constexpr int STACK_FRAMES = 0;
inline constexpr int STACK_ALL = 1;
inline constexpr int SPREAD_FRAMES = 2;

// The row's figure list of a code (lines ... chains), null for other codes.
const PointRunList* RowFigureList(const CRowRecord& row, int code);

// What a per-drawing column holds; each entry carries up to three values.
enum class FigureQuantity {
    Length,
    Angle,
    Vector,
    Area,
    Width,
    Height,
    HeightWidth,
    Ratio,
    Asymmetry,
    ChainLength,
    ChainArea,
    TriangleSides,
    TriangleAngles,
};

// One row's entries: per drawing up to three values, or a count alone.
struct CFigureSeries {
    int m_nNumber = 0;
    int m_nCount = 0;
    std::vector<std::array<double, 3>> m_entries;
};
using FigureSeriesList = std::vector<CFigureSeries>;

class CFigureMeasure {
public:
    explicit CFigureMeasure(CCalcV& calc) : m_calc(calc) {}

    // The per-row reference step: acts for direction choice 0 or origin choice 1 or 2.
    int ApplyRowReference(const CRowRecord& row, CRefAxis& axis, int direction, int origin);

    // Start points of the kind (item 0); columns by the shared start-point builders.
    int MeasureStartPoints(CRefAxis& axis, int direction, int origin, int layout, int code,
                           CalcColumnList& out);
    // The row's reference line: item 1 vector, 2 length, 3 angle.
    int MeasureReferenceLine(CRefAxis& axis, int direction, int origin, int layout, int item,
                             CalcColumnList& out);
    // Lines and T-shapes: item 1 vector, 2 length, 3 angle.
    int MeasureSegmentVectors(CRefAxis& axis, int direction, int origin, int layout, int code,
                              int item, CalcColumnList& out);
    // Boxes, ellipses, H-shapes: item 4 area, 5 height, 6 width, 7 height and width, 8 ratio.
    int MeasureBoxExtents(CRefAxis& axis, int direction, int origin, int layout, int code, int item,
                          CalcColumnList& out);
    int CountRowPoints(int layout, CalcColumnList& out);
    int CountRowFigures(int layout, int code, CalcColumnList& out);
    int CountPercent(int layout, int code, CalcColumnList& out);
    int MeasureBeatPeriods(CRefAxis& axis, int direction, int origin, CalcColumnList& out);
    int MeasureChainLengths(CRefAxis& axis, int direction, int origin, int layout,
                            CalcColumnList& out);
    int MeasureChainAreas(CRefAxis& axis, int direction, int origin, int layout,
                          CalcColumnList& out);
    int MeasureTriangleSides(CRefAxis& axis, int direction, int origin, int layout,
                             CalcColumnList& out);
    int MeasureTriangleAngles(int layout, CalcColumnList& out);
    int MeasureAsymmetry(CRefAxis& axis, int direction, int origin, int layout, int code,
                         CalcColumnList& out);

    // Column builders of the per-drawing quantities, one per layout, and the dispatch.
    static void AddQuantitySpread(const FigureSeriesList& in, CalcColumnList& out,
                                  FigureQuantity quantity);
    static void AddQuantityTable(const FigureSeriesList& in, CalcColumnList& out,
                                 FigureQuantity quantity);
    static void AddQuantityByDrawing(const FigureSeriesList& in, CalcColumnList& out,
                                     FigureQuantity quantity);
    static void AddQuantityColumns(const FigureSeriesList& in, CalcColumnList& out,
                                   FigureQuantity quantity, int layout);
    static void AddCountSpread(const FigureSeriesList& in, CalcColumnList& out);
    static void AddCountTable(const FigureSeriesList& in, CalcColumnList& out);
    static void AddPercentSpread(const FigureSeriesList& in, CalcColumnList& out);
    static void AddPercentTable(const FigureSeriesList& in, CalcColumnList& out);
    // Beats from the accepted crossing frames: "Beat No.", "Period", "Lapse".
    static void AddPeriodColumns(const std::vector<double>& crossings, double msPerFrame,
                                 CalcColumnList& out);

private:
    using Entry = std::array<double, 3>;
    // What a gathering step found in one row.
    // Nothing ends the walk (with a note of the rows left out), Skip passes the row over,
    // Stop ends the operation silently.
    enum class Found { Data, Nothing, Skip, Stop };
    // One entry per figure of the code's list that `measure` gives one for; with `triangles`
    // rows without entries are passed over and no entry at all stops silently.
    template <typename Measure>
    int MeasureFigures(CRefAxis* axis, int direction, int origin, int code, bool triangles,
                       FigureQuantity quantity, int layout, CalcColumnList& out, Measure measure);
    template <typename Gather>
    int Walk(CRefAxis* axis, int direction, int origin, bool endsAtEmpty, Gather gather);
    // The note for rows left out after a row without data.
    void NoteRowsLeftOut(const CRowRecord& row, std::size_t rows);

    CCalcV& m_calc;
};
