#pragma once
// The drawn-figure pane without its window (tool-pane kind 6, "計算ー描画図形"): the user
// chooses a figure kind (point, line, box, ellipse, T-shape, H-shape, reference line, chain,
// triangle) and an item (start point, vector, length, angle, area, height, width, height and
// width, axis ratio, count, period, asymmetry, three brightness items, percentage count); the
// pane checks the head rows' references and runs the measurement of that kind and item over
// the checked rows. "描画" asks the row list to draw the stored figures of the kind.

#include "calc/CalcV.h"
#include "calc/FrameMeasure.h"
#include "figure/Vec2.h"

#include <memory>
#include <string>

class CRefAxis;

// Control ids of the drawn-figure pane's form.
enum FigureControl : int {
    IDC_FIG_KIND_FIRST = 1267,  // 1267 .. 1275: the figure kinds 0 .. 8
    IDC_FIG_ITEM_FIRST = 1276,  // 1276 .. 1290: the items 0 .. 14
    IDC_FIG_ITEM_PERCENT = 1292,
    IDC_FIG_FRAME_RATE = 1166,
    IDC_FIG_LINE_WIDTH = 1450,
    IDC_FIG_X_REAL_SIZE = 1522,
    IDC_FIG_RATIOMETRY = 1532,
    IDC_FIG_OUTPUT_STACK = 1540,
    IDC_FIG_DRAW = 1034,
};

// The items of the drawn-figure pane.
enum FigureItemCode : int {
    FIG_START_POINT = 0,
    FIG_VECTOR = 1,
    FIG_LENGTH = 2,
    FIG_ANGLE = 3,
    FIG_AREA = 4,
    FIG_HEIGHT = 5,
    FIG_WIDTH = 6,
    FIG_HEIGHT_WIDTH = 7,
    FIG_RATIO = 8,
    FIG_COUNT = 9,
    FIG_PERIOD = 10,
    FIG_ASYMMETRY = 11,
    FIG_BRIGHTNESS_MEAN = 12,
    FIG_BRIGHTNESS_PROFILE = 13,
    FIG_BRIGHTNESS_TOTAL = 14,
    FIG_PERCENT = 15,
};
inline constexpr int kFigureItemCount = 16;
inline constexpr int kFigureKindCount = 9;

// This pane's origin list (reference_origin): its absolute entries stand where the bending
// pane names the flagellar base.
inline constexpr const char* kFigureOriginTexts[] = {
    "絶対座標",  "個別基準１", "個別基準２", "絶対座標",   "ﾘｽﾄ基準１",
    "ﾘｽﾄ基準２", "絶対座標",   "選択基準１", "選択基準２", "絶対座標"};

// One figure kind of the pane: its figure-set code, the drawing tool of its figures, the items
// offered (bit i for item i) and the item taken when the current one is not offered.
struct FigureKindInfo {
    int code;
    int tool;
    unsigned items;
    int fallback;
};
// Kinds 0 .. 8; an index outside gives the point kind.
const FigureKindInfo& FigureKindOf(int index);
// The control id of an item's radio button.
int FigureItemControl(int item);

class CFigurePane : public CCalcV {
public:
    CFigurePane();
    ~CFigurePane() override;

    // HINT_CALCD_PANE_LOAD loads the pane; every hint then goes to the base.
    void OnUpdate(CDocObserver* sender, int hint, const HintPayload& payload) override;
    void LoadPane();
    // The drawing tool and the items of the kind (an item not offered becomes the kind's
    // fallback), the brightness controls by the item; the controls refreshed.
    void UpdateControls();

    // ----- handlers (each reads the controls first and does nothing when that fails)
    void OnFigureKind();   // 1267 .. 1275
    void OnItem();         // 1276 .. 1290, 1292
    void OnFilterCheck();  // 1199
    void OnSelectRows();   // 1050 "Selected"
    void OnCalculate();    // 1033 "計算"
    void OnDrawStored();   // 1034 "描画"

    // ----- calculation operations
    // The measurement of the kind and item; 1 when it succeeded (also without columns).
    int Calculate(CalcColumnList& columns) override;
    // The brightness items measured in the rows' frames, through at once; with Ratiometry the
    // head row's reference direction must be set first.
    int CalculateWithFrames(CalcColumnList& columns) override;

    // ----- the brightness run, one row per step ("計算" steps it on the window's event loop
    // under the list progress dialog and writes what was measured when it ends)
    bool BeginFrameRun() override;
    bool StepRun() override;
    int FinishFrameRun(CalcColumnList& columns) override;
    void EndRun() override;
    bool FrameRunActive() const { return m_measure != nullptr; }
    // The axis and origin of the head rows (direction 1, 2, 4 .. 6; origin 3 .. 8); 1 after
    // the stop message.
    int CheckHeadReferences(CRefAxis& axis, int direction, int origin);
    // The reference vector of the head row of direction choice 1 or 2 in stored units; 1 after
    // the stop message.
    int GetHeadDirection(Vec2& direction, int choice);

    // The drawing tool of the chosen kind (the row list draws its stored figures on "描画").
    int m_nToolId;

private:
    std::unique_ptr<CFrameMeasureRun> m_measure;
    // The run's image folder (replaced when the user picks another one).
    std::string m_runFolder;
    bool m_bRunFromButton = false;
    CImageSourcePaths m_runSources;

    // The selector of the row collection: every kind for item 15 when `percent`, else the
    // kind's figure-set code.
    int WorkOption(bool percent) const;
};
