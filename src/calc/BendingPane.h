#pragma once
// The bending pane without its window (tool-pane kind 0, "繊毛・鞭毛－計算"): from the checked
// rows (traced flagella, base to tip, with optional reference figures) it computes the trace
// in a reference frame, the curvature, the shear angle, the length or the brightness along the
// flagellum in the rows' frames, laid out as f(t) at s0, f(t,s) or f(s,t) columns, and hands
// them to the output step. The window (CCalcView) binds its controls to m_params and to the
// program-wide values named below; controls are named by their dialog ids.

#include "calc/CalcV.h"
#include "figure/Vec2.h"
#include "image/MovieReader.h"

#include <optional>
#include <string>
#include <vector>

class CRowRecord;

// The points of a row the calculation takes: base to tip (tip label "Tip "), or base to the
// End label (tip label "End "; 0 when the row has no End label).
int RowTipPointCount(const CRowRecord& row);
int RowEndPointCount(const CRowRecord& row);

// Control ids of the bending pane's form (besides the shared ones of CalcV.h).
enum BendingControl : int {
    IDC_BEND_ITEM_TRACE = 1002,  // 1002 .. 1006: the items Trace .. 輝度
    IDC_BEND_EQUIDIVISION = 1057,
    IDC_BEND_CILIUM = 1175,
    IDC_BEND_TRACE_SEND = 1040,
    IDC_BEND_TRACE_DS = 1036,
    IDC_BEND_AVERAGE = 1467,
    IDC_BEND_FORM_T = 1027,
    IDC_BEND_FORM_TS = 1029,
    IDC_BEND_FORM_ST = 1031,
    IDC_BEND_S0 = 1037,
    IDC_BEND_TS_BASE = 1046,
    IDC_BEND_TS_END = 1047,
    IDC_BEND_TS_DS = 1007,
    IDC_BEND_ST_BASE = 1048,
    IDC_BEND_ST_END = 1049,
    IDC_BEND_ST_DS = 1008,
    IDC_BEND_NSPAN = 1039,
    IDC_BEND_NSPAN_SPIN = 1035,
    IDC_BEND_TRIMMING = 1041,
    IDC_BEND_TIP_LABEL = 1010,
    IDC_BEND_MOVIE_SELECT = 1197,
};

// Bending items and function forms (m_params' BendingItem and BendingForm).
enum BendingItemCode : int {
    BEND_TRACE = 0,
    BEND_CURVATURE = 1,
    BEND_SHEAR_ANGLE = 2,
    BEND_LENGTH = 3,
    BEND_BRIGHTNESS = 4,
};

class CBendingPane : public CCalcV {
public:
    CBendingPane();
    ~CBendingPane() override;

    // HINT_CALC_PANE_LOAD loads the pane; every hint then goes to the base.
    void OnUpdate(CDocObserver* sender, int hint, const HintPayload& payload) override;
    // The document's bending values into m_params, the enabling, the controls.
    void LoadPane();
    // The f() radios and the smoothing combo for curvature, shear angle and brightness without
    // "平均"; for brightness "選択(Movie)" is parked and disabled, "平均" and the filter
    // offered.
    void EnableByItem();

    // ----- handlers
    void OnItem();         // 1002 .. 1006, 1467
    void OnSelect();       // 1050 "選択"
    void OnSelectMovie();  // 1197 "選択(Movie)"
    void OnTipLabel();     // 1010 lost the focus
    void OnFilterCheck();  // 1199
    void OnCalculate();    // 1033 "計算"

    // ----- calculation operations
    // Items Trace .. Length into `columns`; 1 (or the Length dialog's answer) to write.
    int Calculate(CalcColumnList& columns) override;
    // Brightness along the flagellum in the rows' frames; runs through at once.
    int CalculateWithFrames(CalcColumnList& columns) override;
    // 1 when a work row has a reference line or T-shape.
    int QueryRowKinds() override;

    // ----- the brightness run, one row per step
    // Prepares the run over the work rows; false when there is nothing to measure.
    bool StartFrameRun();
    bool BeginFrameRun() override { return StartFrameRun(); }
    bool StepRun() override;
    // The columns of what was measured; 0 when the run ended without output or a check
    // stopped it.
    int FinishFrameRun(CalcColumnList& columns) override;
    void EndRun() override;
    bool FrameRunActive() const { return m_run.has_value(); }

    // "選択(Movie)" and the copy it is parked in while the item is brightness.
    int m_bMovieSelect = 0;
    int m_bMovieSelectSaved = 0;

private:
    // One row of a brightness run, copied at its start.
    struct FrameRow {
        int number = 0;
        std::string imageName;
        int field = 0;
        std::vector<Vec2> points;  // stored units, the measured leading points
        bool hasReference = false;
        Vec2 ref1, ref2;
    };
    struct FrameRun {
        std::vector<FrameRow> rows;
        std::vector<std::vector<double>> arcs;  // per row, "平均" off
        double longest = 0.0;
        double sumLength = 0.0;
        double sumPoints = 0.0;
        bool average = false;
        std::string folder;
        std::size_t next = 0;
        bool noOutput = false;
        CourseList courses;
        // The pane's own run (the "計算" button): its sources and work kind to put back.
        bool fromButton = false;
        CImageSourcePaths sources;
        int savedWorkKind = 0;
        // The user waits for the run: movies decode on frame threads meanwhile.
        CMovieReader::UnpacedRun unpaced;
    };

    // The stop of a calculation: the wait cursor ended, the message shown, result 0.
    int Stop(std::optional<platform::WaitCursor>& wait, const std::string& text);
    // The courses of items 1, 2 and 4 laid out by the function form (smoothing first); the
    // calculation's result.
    int LayOutCourses(std::optional<platform::WaitCursor>& wait, CourseList& courses,
                      double spacing, double longest, int item, CalcColumnList& out);
    // Measures one row's frame; false ends the run.
    bool MeasureRow(std::size_t k);

    std::optional<FrameRun> m_run;
};
