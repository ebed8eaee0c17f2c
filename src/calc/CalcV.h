#pragma once
// The window-free core of the calculation panes: the pane's edited copy of the parameter
// record, the result-file options and the writer, the column builders every calculation ends
// with, and the numerics of the bending courses. A pane (or a batch run) derives from it,
// gives it the document through a CCalcSource and its user through CCalcPrompts, and
// overrides the calculation operations.
//
// A pane on the document also attaches to its broadcast (AttachDocument): it then commits and
// reverts its edits (Settings, Cancel), takes the scale of the calibration and Length dialogs,
// asks the row list for the checked rows and writes the result file the user names (the
// output step). Its window is reached through CCalcPaneUi.

#include "calc/CalcColumn.h"
#include "calc/CurveRecord.h"
#include "calc/ResultWriter.h"
#include "document/HintBus.h"
#include "document/ImageSources.h"
#include "document/ParamRecord.h"
#include "figure/Filter.h"
#include "platform/Ui.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CCalcPrompts;
class CCalcSource;
class CDocCalcSource;
class CRefAxis;
class CRowRecord;
class CZorvelDoc;

// Control ids the calculation panes' forms share.
enum CalcControl : int {
    IDC_CANCEL_EDITS = 2,
    IDC_SCALE = 1025,
    IDC_CALCULATE = 1033,
    IDC_ANGLE_CORRECTION = 1038,
    IDC_ANGLE_UNIT = 1009,
    IDC_REFERENCE_OPTION = 1042,
    IDC_SELECT = 1050,
    IDC_MINUS_DELTA = 1058,
    IDC_REF_MIRROR = 1173,
    IDC_DIRECTION_12 = 1233,
    IDC_DIRECTION_21 = 1234,
    IDC_REFERENCE_ORIGIN = 1232,
    IDC_SMOOTHING = 1410,
    IDC_SETTINGS = 12321,
};

// The payload of HINT_CALC_LENGTH_RESULT: the Length dialog's factor for `scale`.
struct LengthResult {
    double factor = 1.0;
};

// The pane's window as the calculation core sees it. The core keeps the values (m_params and
// the program-wide settings the pane shows) and which controls are enabled; the window moves
// the values to and from its controls.
class CCalcPaneUi {
public:
    virtual ~CCalcPaneUi() = default;
    // The controls into the values; false after the message of a control out of its range
    // (nothing else happens then).
    virtual bool ReadControls() { return true; }
    // The values and the enabling into the controls.
    virtual void ShowControls() {}
    // The pane's load hint arrived: the window's once-per-creation set-up may run.
    virtual void OnPaneLoaded() {}
    // A frame run steps on the window's event loop: true when the window took it (it then
    // calls CCalcV::StepRun until that returns false, and CCalcV::EndRun); false runs it
    // through at once.
    virtual bool BeginSteppedRun() { return false; }
    // The list progress dialog: the part done in percent and the number of the row in hand.
    virtual void SetProgress(double percent, int item) {}
    // The list progress dialog's file line: the file whose rows are measured.
    virtual void SetFileLine(const std::string& name) {}
    // The list progress dialog shown (modeless) for a run or closed after it.
    virtual void ShowRunProgress(bool shown) {}
};

// The Length dialog's factor: reference length / mean length (0 without a mean length).
double LengthToScaleFactor(double referenceLength, double meanLength);

class CCalcV : public CResultOptions, public CDocObserver {
public:
    explicit CCalcV(CCalcSource* source = nullptr, CCalcPrompts* prompts = nullptr);
    ~CCalcV() override;
    CCalcV(const CCalcV&) = delete;
    CCalcV& operator=(const CCalcV&) = delete;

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

    // ----- the pane on the document
    // Attaches to the document's broadcast; the work list and row list become the source.
    void AttachDocument(CZorvelDoc& doc);
    void DetachDocument();
    CZorvelDoc* Document() const { return m_pDoc; }
    // Null: no window (every read of the controls succeeds).
    void SetUi(CCalcPaneUi* ui);
    // The window, or one whose reads always succeed.
    CCalcPaneUi& Ui() const;
    // The base's hints: the count of collected rows, the calibration scale, the Length
    // dialog's factor, and the settings command of HINT_CALC_IMPORT_XY.
    void OnUpdate(CDocObserver* sender, int hint, const HintPayload& payload) override;
    // "設定": the controls read, the changed calculation values into the document's record.
    void OnSettings();
    // "ｷｬﾝｾﾙ": the document's values back into the pane and its controls.
    void OnCancelEdits();
    // Edit 1200 lost the focus: every tap of the sampling filter weighs W (m_dFilterWeight),
    // the weight sum becomes the taps' sum + 1. False when the controls refused an entry.
    bool OnFilterWeight();
    // The calculation values that differ go into the document's record; a change sets the
    // header and parameter-file marks. The titles are refreshed in any case. True on change.
    bool CommitParams();
    // Which controls (by dialog id) the pane enables; ids not set are enabled.
    bool IsEnabled(int id) const;
    const std::map<int, bool>& Enabling() const { return m_enabled; }

    // ----- reference frames
    // The angle correction of m_params in radians ("度" converted), kept in m_dAngleRad.
    double AngleCorrectionRadians();
    // The axis and origin taken from the head rows: direction choices 1 (the row list's first
    // row) and 2 (the work list's), 4 .. 6 (absolute directions); origin choices 3 .. 5 (the
    // row list's first row: its first tracked point, reference point 1 or 2) and 6 .. 8 (the
    // work list's). Other choices leave the axis alone. The stop message, or "" when the heads
    // serve.
    std::string ApplyHeadReferences(CRefAxis& axis, int direction, int origin);

    // ----- the calculate flow's shared steps
    // HINT_COLLECT_WORK_ROWS with {m_nWorkKind, m_nWorkOption}; the number of rows collected.
    int CollectWorkRows();
    // HINT_TOGGLE_WORK_ROW_CHECKS (the row list ticks or clears the rows of the selector).
    void ToggleWorkRowChecks(CDocObserver* sender);
    // "%d items checked.\nHead item: %d\n"; false when the user cancelled.
    bool ConfirmWorkRows(platform::Buttons buttons);
    // Calculate (or CalculateWithFrames with the image sources closed and reopened), the output
    // step when there is something to write, the columns deleted. The calculation's result.
    int RunCalculation(int kind, bool withFrames);
    // The output step: the result-file dialog, the write, the folder shown in the output tree.
    // 1 when the file was written.
    int OutputResults(const CalcColumnList& columns, int kind);
    // A run of one row per step: stepped by the window when it can, else through at once.
    void DriveRun();
    // One row of the run; false when the run has ended (the window then calls EndRun).
    virtual bool StepRun() { return false; }
    // Ends the run: its columns written (or not) and everything the run changed put back.
    virtual void EndRun() {}
    // The window's end of a stepped run: the run marked as over, then EndRun.
    void EndSteppedRun();
    // A frame run for a caller that steps it itself (a batch): BeginFrameRun, StepRun until it
    // returns false, FinishFrameRun for the columns of what was measured. Nothing is written
    // and the image sources are the caller's.
    virtual bool BeginFrameRun() { return false; }
    virtual int FinishFrameRun(CalcColumnList& columns) { return 0; }
    // The list progress dialog of a run opened, its file line naming the point file being
    // measured (the batch's file in a batch), or closed.
    void OpenRunProgress();
    void CloseRunProgress();
    // "中止" of a run stepped by a batch: the frame-run flag cleared, the run ends at its next
    // step.
    void AbortFrameRun();
    // Closes the document's movie, AVI and stack sources (the movie's rate kept) and opens the
    // remembered ones again after the run.
    CImageSourcePaths CloseImageSources();
    void ReopenImageSources(const CImageSourcePaths& paths);

    // ----- image measurement over frames (FrameMeasure.h)
    // Brightness along the rows' figures of `kind` in their images, movie frames or TIFF
    // pages, run through at once on copies of the rows; `folder` is replaced when the user
    // picks another one. 1 when columns were made.
    int MeasureImageFrames(CalcColumnList& columns, const std::vector<CRowRecord*>& rows,
                           std::string& folder, int kind, int profile, int number);

    // ----- result files
    // The header lines of a calculation kind from m_params and the source's names.
    CResultHeader BuildHeader(int kind) const;
    int WriteResults(const std::string& path, std::string_view ext, const CalcColumnList& columns,
                     int kind, int silent, int append);

    // ----- scale from the calibration and Length dialogs; a value is taken only when it lies
    // strictly inside the limits of `scale`. True when `scale` changed.
    // The mean of calibrationLength * UnitScaleInverse / width over the scale figures' widths.
    // Figures that give no value (a bar distance of 0, a mean outside the limits) are told to
    // the user through Prompts(), and `scale` stays.
    bool SetScaleFromWidths(const std::vector<double>& widths, double calibrationLength);
    // scale * factor (the factor of the Length dialog, LengthToScaleFactor); a product outside
    // the limits is told to the user, and `scale` stays.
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
    // The filter weight W of edit 1200, loaded with the pane (the filter's switch is
    // theFilter.m_enabled).
    double m_dFilterWeight = 1.0;
    int m_nItemCount = 0;
    CParamRecord m_params;
    CParamRecord m_paramsSaved;
    // The row selector of the row-collection hints: row kind and option.
    int m_nWorkKind = 0;
    int m_nWorkOption = 0;

protected:
    // The document's file that `path` names ("ポイントファイル" ...), or null.
    const char* DocumentFileKind(const std::string& path) const;
    void SetEnabled(int id, bool on) { m_enabled[id] = on; }

    CCalcSource* m_pSource = nullptr;
    CCalcPrompts* m_pPrompts = nullptr;
    int m_bNspanShown = 0;
    CZorvelDoc* m_pDoc = nullptr;
    std::unique_ptr<CDocCalcSource> m_docSource;
    CCalcPaneUi* m_pUi = nullptr;
    std::map<int, bool> m_enabled;
    // The hint object of the row-collection hints (m_nWorkKind, m_nWorkOption at sending).
    WorkRowRequest m_request;
    bool m_bCountReported = false;
};
