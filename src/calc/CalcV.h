#pragma once
// The window-free core of the calculation panes: the pane's edited copy of the parameter
// record, the result-file options and the writer, the column builders every calculation ends
// with, and the numerics of the bending courses. A pane (or a batch run) derives from it,
// gives it the document through a CCalcSource and its user through CCalcPrompts, and
// overrides the calculation operations.

#include "calc/CalcColumn.h"
#include "calc/CurveRecord.h"
#include "calc/ResultWriter.h"
#include "document/ParamRecord.h"

#include <string>
#include <string_view>
#include <vector>

class CCalcPrompts;
class CCalcSource;

// The Length dialog's factor: reference length / mean length (0 without a mean length).
double LengthToScaleFactor(double referenceLength, double meanLength);

class CCalcV : public CResultOptions {
public:
    explicit CCalcV(CCalcSource* source = nullptr, CCalcPrompts* prompts = nullptr);
    virtual ~CCalcV() = default;

    // The calculation operations of the panes: fill `columns`; non-zero means write a file.
    virtual int Calculate(CalcColumnList& columns);
    virtual int CalculateWithFrames(CalcColumnList& columns);
    virtual int QueryRowKinds();

    void SetSource(CCalcSource* source) { m_pSource = source; }
    CCalcSource* Source() const { return m_pSource; }
    // Null restores the default prompts (message boxes through platform::Ui).
    void SetPrompts(CCalcPrompts* prompts);
    CCalcPrompts& Prompts() const { return *m_pPrompts; }

    // Starts one calculation: the nspan message and the size question may be asked again.
    void BeginCalculation();

    // ----- result files
    // The header lines of a calculation kind from m_params and the source's names.
    CResultHeader BuildHeader(int kind) const;
    int WriteResults(const std::string& path, std::string_view ext, const CalcColumnList& columns,
                     int kind, int silent, int append);

    // ----- scale from the calibration and Length dialogs; a value is taken only when it lies
    // strictly inside the limits of `scale`. True when `scale` changed.
    // The mean of calibrationLength * UnitScaleInverse / width over the scale figures' widths.
    bool SetScaleFromWidths(const std::vector<double>& widths, double calibrationLength);
    // scale * factor (the factor of the Length dialog, LengthToScaleFactor).
    bool MultiplyScale(double factor);

    // ----- shared column builders (append to `out`; series without pairs give nothing)
    void AddStartPointColumns(const CurveList& in, CalcColumnList& out);
    void AddCellCurvatureColumns(const CourseList& in, CalcColumnList& out);
    void AddMeanCurvatureColumns(const CourseList& in, CalcColumnList& out);
    void AddHeadFlagellumColumns(const CourseList& in, CalcColumnList& out);
    void AddDrawingTableColumns(const CurveList& in, CalcColumnList& out);
    void AddDrawingXYColumns(const CurveList& in, CalcColumnList& out, int firstNumber);
    // Pairs of series (first, second); the second's number is the order flag (0 "L", 1 "R").
    void AddStereoColumns(const CurveList& in, CalcColumnList& out, double a, double b);
    void AddDensityColumns(const CourseList& in, CalcColumnList& out);
    void AddDensityTableColumns(const CourseList& in, CalcColumnList& out);
    // Quantity 5 names the columns "Wave N" and "Amplitude", others "Drawing No." and "Density".
    void AddStackedProfileColumns(const CourseList& in, CalcColumnList& out, int quantity);
    void AddDensityPerDrawingColumns(const CourseList& in, CalcColumnList& out, int firstNumber);

    // ----- frame-number columns prepared by the swimming-path pane
    // True when add_frame_number is set and one prepared column exists per series.
    bool FrameColumnsApply(std::size_t seriesCount) const;
    // Moves the prepared column of series k into `out`.
    void TakeFrameColumn(std::size_t k, CalcColumnList& out);

    // ----- bending numerics (read nspan, dstrace, trimming ... of m_params)
    // Arc length and curvature of an item; shows the nspan message once per calculation when
    // the nspan used differs from m_params.nspan. Returns the length; *nspanUsed gets the
    // span used.
    double ItemArc(const CCurveRecord& item, std::vector<double>& s, std::vector<double>& c,
                   int* nspanUsed = nullptr);
    // Replaces the items by items resampled at dstrace steps; items not longer than dstrace
    // are dropped. Returns the number kept.
    int ResampleTraces(CurveList& items);
    // One course per item of 2 or more points; the mean point spacing, or -1.0.
    double CurvatureCourses(const CurveList& items, CourseList& courses, double& minLength,
                            double& maxLength);
    double ShearAngleCourses(const CurveList& items, CourseList& courses, double& minLength,
                             double& maxLength);
    // Curvature at each point of tracks, with the point index as abscissa.
    int PointCurvatureCourses(const CurveList& items, CourseList& courses);
    // Puts every course on the grid sStart + k * step; 0 when cancelled at the size question
    // (the list unchanged) or when nothing was processed.
    int ResampleCourses(CourseList& courses, double sStart, double sEnd, double step, int& minCount,
                        int& maxCount);
    void GetFramePointCounts(const CurveList& items, std::vector<int>& counts);
    // item: 1 curvature "c", 2 shear angle "a", 3 "D"/"d", 4 brightness "I", 5 amplitude "A".
    void AddCourseAtS0Columns(const CourseList& courses, CalcColumnList& out, double s0, int item);
    void AddTimeCourseColumns(const CourseList& courses, CalcColumnList& out, int maxCount,
                              int item);
    void AddTimeCourseMatrixColumns(const CourseList& courses, CalcColumnList& out, int minCount,
                                    int trimming, int item);
    void AddCurveColumnsPerTime(const CourseList& courses, CalcColumnList& out, int item);
    void AddCurveColumnsCommonAxis(const CourseList& courses, CalcColumnList& out, int item,
                                   int trimming);
    // "No." and "Length" columns, then the Length dialog; 1 to write, 0 to stop.
    int AddLengthColumns(const CurveList& items, CalcColumnList& out);

    // ----- state
    int m_nRowKinds = 0;
    int m_nFrameRunFlag = 0;
    CalcColumnList m_frameColumns;
    // "流体力学的抵抗も計算" of the swimming-path pane.
    int m_bDragForce = 1;
    // The angle correction in radians of the last bending or drawn-figure calculation.
    double m_dAngleRad = 0.0;
    int m_nItemCount = 0;
    CParamRecord m_params;
    CParamRecord m_paramsSaved;
    // The row selector of the row-collection hints: row kind and option.
    int m_nWorkKind = 0;
    int m_nWorkOption = 0;

protected:
    CCalcSource* m_pSource = nullptr;
    CCalcPrompts* m_pPrompts = nullptr;
    int m_bNspanShown = 0;
};
