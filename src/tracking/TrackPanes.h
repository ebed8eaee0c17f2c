#pragma once
// The two tracking panes without their windows: the swimming-cell pane CTrackViewM (kind 7,
// box tracing of the checked "*Cell" rows) and the flagellum pane CTrackView (kind 1, chain
// tracing of the checked image rows). Each reads and writes its controls by dialog id; the
// window copies them to and from its widgets around every handler.

#include "document/HintBus.h"
#include "document/ParamRecord.h"
#include "imagepanes/PaneControls.h"

#include <string>
#include <vector>

class CZorvelDoc;
class CElement;

// ----- the swimming-cell tracking pane (form 249)
enum TrackMControl : int {
    IDC_TM_START = 1170,
    IDC_TM_SELECT = 1172,
    IDC_TM_DETAIL = 1187,
    IDC_TM_ANGLE = 1188,
    IDC_TM_PENALTY = 1189,
    IDC_TM_CHISQ = 1190,
    IDC_TM_GRID = 1191,
    IDC_TM_GRID_SIZE = 1192,
    IDC_TM_ER = 1193,
    IDC_TM_LIMIT_VALUE = 1194,
    IDC_TM_ELLIPSE = 1198,
    IDC_TM_FILTER = 1199,
    IDC_TM_FILTER_WEIGHT = 1200,
    IDC_TM_TRUNCATE = 1215,
    IDC_TM_THRESHOLD = 1217,
    IDC_TM_ORDER = 1221,
    IDC_TM_CENTRE_ORDER = 1223,
    IDC_TM_SUBTRACT = 1297,
    IDC_TM_WEIGHTED = 1299,
    IDC_TM_CENTRE = 1303,
    IDC_TM_FIXED = 1407,
    IDC_TM_FIXED_SET = 1408,
    IDC_TM_HEIGHT = 1409,
    IDC_TM_WIDTH = 1411,
    IDC_TM_BASE = 1533,
    IDC_TM_LIMIT = 1580,
};

// The combo texts (filled every time a pane is made).
extern const std::vector<std::string> kGridSizeTexts;   // "3x3" .. "21x21"
extern const std::vector<std::string> kThresholdTexts;  // "Low (1/4)" ..
extern const std::vector<std::string> kExponentTexts;   // "  2" .. " 12"
extern const std::vector<std::string> kTerminateTexts;  // "Tip ", "End "

class CTrackMLogic {
public:
    explicit CTrackMLogic(CZorvelDoc& doc);

    CPaneControls& Controls() { return m_controls; }
    void WriteControls();
    // False (nothing stored, the field keeps the entry as typed and takes the focus) when a
    // value is refused.
    bool ReadControls();
    // The enabling rules; `syncWeighted` first makes the weighted fit follow the subtraction.
    void ApplyEnableRules(bool syncWeighted);

    // Hints 121, 255, 265, 266, 267.
    void OnUpdate(int hint, const HintPayload& payload);
    void SetSelectCheck(int state);

    void OnStart();
    void OnSelect();
    void OnSubtract();
    void OnBase();
    void OnFilter();
    void OnFilterWeight();
    void OnEllipse();
    void OnTruncate();
    void OnFixedBox();  // 1407, 1408, 1409, 1411
    void OnWeighted();
    void OnGridOrLimit();
    void OnSave();  // the plain saves of 1187 .. 1194

    int CheckedCount() const { return m_nChecked; }

private:
    CZorvelDoc& m_doc;
    CPaneControls m_controls;
    int m_nChecked = 0;
};

// ----- the flagellum tracking pane (form 131)
enum TrackControl : int {
    IDC_TR_OK = 1,
    IDC_TR_CANCEL = 2,
    IDC_TR_TERMINATE = 1010,
    IDC_TR_STEP = 1011,
    IDC_TR_DIRECTION_STEP = 1012,
    IDC_TR_WIDTH = 1013,
    IDC_TR_LENGTH = 1014,
    IDC_TR_SIGMA = 1015,
    IDC_TR_DRIFT = 1016,
    IDC_TR_FAILURES = 1017,
    IDC_TR_FINISHED_SELECT = 1050,
    IDC_TR_BOX = 1090,
    IDC_TR_RGB_TO_MONO = 1136,
    IDC_TR_START = 1168,
    IDC_TR_SELECT = 1172,
    IDC_TR_FILTER = 1199,
    IDC_TR_FILTER_WEIGHT = 1200,
    IDC_TR_STOP = 1211,
    IDC_TR_TIP_REGISTER = 1214,
    IDC_TR_TRUNCATE = 1215,
    IDC_TR_GUIDE = 1216,
    IDC_TR_INDEX1 = 1217,
    IDC_TR_COUPLING = 1218,
    IDC_TR_SIGMA1 = 1219,
    IDC_TR_SIGMA2 = 1220,
    IDC_TR_INDEX2 = 1221,
    IDC_TR_RESTART_REGISTER = 1222,
    IDC_TR_COURSE_COUPLING = 1226,
    IDC_TR_FORCE_GUIDE = 1228,
    IDC_TR_SHADING = 1235,
    IDC_TR_L_COURSE = 1236,
    IDC_TR_AUTO_FRAMING = 1255,
    IDC_TR_SUBTRACT = 1297,
    IDC_TR_WIDTH_RESAMPLING = 1404,
    IDC_TR_BASE = 1533,
};

class CTrackLogic {
public:
    explicit CTrackLogic(CZorvelDoc& doc);

    CPaneControls& Controls() { return m_controls; }
    CParamRecord& ParamCopy() { return m_copy; }
    void WriteControls();
    bool ReadControls();

    // Hints 110, 111, 112, 121, 123, 255, 256.
    void OnUpdate(int hint, const HintPayload& payload);
    void SetSelectCheck(int state);
    void SetFinishedSelectCheck(int state);

    void Load();
    // 設定: the values committed (StoreValues) and the document's scan width and length
    // remembered for Cancel; false when a value was refused (nothing committed).
    bool Commit();
    // The controls read back and the changed tracking values copied into the document's record
    // (leaving an edit, HINT_CALC_IMPORT_XY, BOX); false when a value was refused.
    bool StoreValues();
    // ｷｬﾝｾﾙ: the scan width and length of the last load or 設定 back into the document, and
    // the document's values into the pane.
    void Cancel();
    void OnBox();
    void OnStart();
    void OnStop();
    void OnSelect(int mode);
    void OnCheck(int id);
    void OnCoupling();
    void OnFilter();
    void OnFilterWeight();
    void OnTip();
    void OnSubtract();
    void OnBase();
    void OnSigmaLeft();
    // The scan box of a hint: w = rows / 2, el = columns / 2 when strictly inside their ranges.
    void TakeScanBox(const CElement& box);

private:
    void ApplyCoupling();
    void ApplyEnabling();

    CZorvelDoc& m_doc;
    CPaneControls m_controls;
    CParamRecord m_copy;
    int m_rememberedWidth = 0;
    int m_rememberedLength = 0;
    int m_nChecked = 0;
};

// The flagellum pane's queue run: set by Start, cleared by Stop (DocExtras().queueRunFlag).
