#pragma once
// The swimming-path pane without its window (tool-pane kind 4): the tracked cells
// ("*Cell_nnnnn" rows) become their paths as they are or relative to their start or end,
// velocities per frame step (Cartesian, polar, in the local frame of the path with beat
// statistics, or the net velocity), cell sizes with the drag coefficient, path curvature, mean
// instantaneous and curvilinear speeds, and the brightness of the image at the tracked
// positions, measured frame by frame.

#include "calc/CalcV.h"
#include "calc/FrameMeasure.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Control ids of the swimming-path pane's form.
enum SwimControl : int {
    IDC_SWIM_FRAME_STEP_1 = 1161,  // 1161 .. 1163: frame step 1, 2, n
    IDC_SWIM_FRAME_N = 1405,
    IDC_SWIM_FRAME_RATE = 1166,
    IDC_SWIM_NSPAN_M = 1164,
    IDC_SWIM_NSPAN_M_SPIN = 1165,
    IDC_SWIM_NSPAN = 1039,
    IDC_SWIM_NSPAN_SPIN = 1035,
    IDC_SWIM_X_AXIS = 1406,
    IDC_SWIM_PERIODIC = 1167,
    IDC_SWIM_DRAG = 1210,
    IDC_SWIM_INVERT = 1171,
    IDC_SWIM_ADD_FRAME = 1463,
    IDC_SWIM_CURV_AVERAGE = 1550,
    IDC_SWIM_NET_AVERAGE = 1551,
    IDC_SWIM_SELECT_BOXES = 1172,
};

// The items of the swimming-path pane (movie_calc_item).
enum SwimItem : int {
    SWIM_PATH = 0,
    SWIM_FROM_START = 1,
    SWIM_VELOCITY_XY = 2,
    SWIM_VELOCITY_LOCAL = 3,
    SWIM_VELOCITY_POLAR = 4,
    SWIM_BOX_SIZE = 5,
    SWIM_CURVATURE = 6,
    SWIM_PATH_SPEED = 7,
    SWIM_CURVE_SPEED = 8,
    SWIM_BRIGHTNESS = 9,
    SWIM_FROM_END = 10,
};
inline constexpr int kSwimItemCount = 11;
// The radio button of an item.
int SwimItemControl(int item);

// The start and end frame of a track from its start and end texts ("name<frame>" or image
// names looked up in the row list); false when they cannot be read.
bool TrackFrameRange(const CRowRecord& track, const std::vector<const CRowRecord*>& rows, int& a,
                     int& b);
// The rows of `rows` a track runs over, from its start frame to its end frame (over two movies
// from the start movie's row of its frame to the end movie's row of its frame); empty when
// either is not found or exactly one text names a frame.
std::vector<const CRowRecord*> TrackFrameRows(std::string start, std::string end,
                                              const std::vector<const CRowRecord*>& rows);

class CSwimPane : public CCalcV {
public:
    CSwimPane();

    // HINT_CALCM_PANE_LOAD loads the pane; every hint then goes to the base.
    void OnUpdate(CDocObserver* sender, int hint, const HintPayload& payload) override;
    void LoadPane();
    void EnableControls();

    // ----- handlers (each reads the controls first and does nothing when that fails)
    // An item's radio clicked, `item` the one now ticked: "周期データのみ" is enabled with
    // "速度ﾍﾞｸﾄﾙ（局所）" before the controls are read, so also when that read fails.
    void OnItemChanged(int item);
    void OnFrameStepChanged();
    void OnSelectTraced();
    void OnSelectBoxes();
    void OnAddFrameNumber();
    void OnCalculate();

    // ----- calculation operations
    int Calculate(CalcColumnList& columns) override;
    // The brightness at the tracked positions, measured through at once.
    int CalculateWithFrames(CalcColumnList& columns) override;

    // ----- the brightness run, one frame per step
    bool StartBrightnessRun(bool fromButton);
    bool StepRun() override;
    void EndRun() override;
    // The run stepped by a batch: nothing written, the image sources the batch's.
    bool BeginFrameRun() override { return StartBrightnessRun(false); }
    int FinishFrameRun(CalcColumnList& columns) override;
    bool BrightnessRunActive() const { return m_run != nullptr; }

    // The frame step of the frame-step choice.
    int FrameStep() const;

    // "周期データのみ", "選択（トレース）", "選択（Ｂｏｘ）" and the box-in-use flag.
    int m_bPeriodicOnly = 0;
    int m_bSelectTraced = 0;
    int m_bSelectBoxes = 0;
    int m_bBoxInUse = 0;
    // The brightness-figure dialog before a brightness run; whichever button closes it, the
    // run follows (Cancel keeps the figure chosen before). Unset: the current settings serve.
    std::function<void()> m_askBrightFigure;

private:
    struct TrackCopy {
        int number = 0;
        std::string start;
        std::string end;
        std::vector<Vec2> points;
    };
    struct BrightnessRun {
        std::vector<TrackCopy> tracks;
        std::size_t next = 0;
        std::unique_ptr<CFrameMeasureRun> measure;
        std::string folder;
        CalcColumnList columns;
        int result = 0;
        int figureKind = MEASURE_DOTS;
        int savedRatiometry = 0;
        int savedForm = 0;
        bool fromButton = false;
        CImageSourcePaths sources;
        bool ended = false;
    };

    // Prepares the frame-number columns of the tracks; their offset is `offset` frames.
    void PrepareFrameColumns(int item, int step);
    // The clones of a track's frames with the figure at each tracked position; false after
    // the message of a wrong frame list.
    bool StartTrack(BrightnessRun& run);
    int StopMessage(const char* format, int number);
    std::vector<const CRowRecord*> AllRows() const;

    std::unique_ptr<BrightnessRun> m_run;
};
