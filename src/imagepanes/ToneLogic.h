#pragma once
// The tone pane without its window: brightness conversion of the displayed image (original,
// tone-converted or tracking image), the six tone-curve parameters, how colour images become
// monochrome when loaded, the smoothing kernel, brightness sampling, background subtraction and
// the MAX-trajectory run. Its settings live in the document, the colour table, the kernel and
// the processing settings; the pane keeps only a copy of the parameter record and three display
// states. The window feeds its controls into Controls(), calls a handler, and shows Controls()
// again.

#include "document/HintBus.h"
#include "document/ParamRecord.h"
#include "figure/Filter.h"
#include "imagepanes/PaneControls.h"

#include <string>

class CZorvelDoc;

// Control ids of the tone pane (form 175).
enum ToneControl : int {
    IDC_TONE_BASE_I = 1122,       // "原画ベース", spin 1123
    IDC_TONE_BASE_O = 1124,       // "出力ベースレベル", spin 1125
    IDC_TONE_NOISE_H = 1126,      // "+Δ", spin 1127
    IDC_TONE_NOISE_L = 1128,      // "-Δ", spin 1129
    IDC_TONE_GAMMA = 1130,        // "ガンマ　γ"
    IDC_TONE_AMP = 1131,          // "増幅　a"
    IDC_TONE_INVERT = 1118,       // "反転"
    IDC_TONE_CONVERTED = 1133,    // "変換画": radio group 1133, 1132, 1179
    IDC_TONE_ORIGINAL = 1132,     // "原画"
    IDC_TONE_TRACKING = 1179,     // "追跡画"
    IDC_TONE_PREVIEW = 1178,      // "PreView"
    IDC_WIDTH_RESAMPLING = 1404,  // the width-resampling combo box
    IDC_TONE_SAMPLING = 1203,     // "ｻﾝﾌﾟﾘﾝｸﾞ"
    IDC_TONE_REFERENCE_TEXT = 1205,
    IDC_TONE_TRACE_MAX = 1204,  // "画像処理 MAX 演算→軌跡"
    IDC_RGB_TO_MONO = 1136,     // "RGB ⇒ モノクロ（読み込み時）"
    IDC_MONO_MODE = 1137,       // radio group 1137 .. 1143
    IDC_TONE_ADJUST = 1229,     // "adjust での限界輝度差"
    IDC_SUBTRACT = 1297,        // "背景減算"
    IDC_SUBTRACT_BASE = 1533,
    IDC_TONE_START = 1253,
    IDC_TONE_RESTART = 1254,
};

// The six texts of the mono-mode radios 1137 .. 1143.
extern const char* const kMonoModeTexts[7];

class CToneLogic {
public:
    // `self` is the pane as the sender of its own broadcasts.
    CToneLogic(CZorvelDoc& doc, CDocObserver* self);

    CPaneControls& Controls() { return m_controls; }
    const CPaneControls& Controls() const { return m_controls; }
    CParamRecord& Params() { return m_params; }

    // The data exchange: settings into the controls, and the controls into the settings. A
    // value out of its range is refused with the library's message; then nothing is stored,
    // the field keeps the entry as typed and takes the focus.
    void WriteControls();
    bool ReadControls();

    // Control handlers.
    void OnConverted();  // "変換画"
    void OnOriginal();   // "原画"
    void OnTracking();   // "追跡画"
    void OnInvert();
    void OnPreview();
    void OnToneEdit(int id);  // kill focus of one of the six tone edits
    void OnReadOnly();        // mono presets, the combo box, 1229: the controls are stored
    void OnRgbToMono();
    void OnFilterSwitch();
    void OnFilterWeight();
    void OnSampling();
    void OnTraceMax();
    void OnSubtract();
    void OnSubtractBase();
    void OnStart();
    void OnRestart();

    // The sampling check box and the reference text ("Val / Average" at first); the idle pass
    // calls it with the document's sampling text and sampled-value-valid flag.
    void UpdateReferenceControls(const std::string& text, int allowed);
    // Hints 250 .. 256.
    void OnUpdate(int hint, const HintPayload& payload);

    // The common tail of the tone handlers: the curve into the colour table, the converted
    // display shown (HINT_TONE_CONVERT).
    void ApplyTone();

    int Display() const { return m_display; }

private:
    void Load();
    void SetDisplayFromFlags();

    CZorvelDoc& m_doc;
    CDocObserver* m_self;
    CParamRecord m_params;
    CPaneControls m_controls;
    int m_invert = 0;
    int m_display = 1;  // 0 converted, 1 original, 2 tracking image
    int m_preview = 0;
};
