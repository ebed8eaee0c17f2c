#pragma once
// The batch conversion dialog's settings and rules without the window: the range of frames to
// convert (first, last, interval, count, frames per division) kept consistent with each other,
// the check boxes that switch others off, and which controls are enabled. The dialog
// (browser/ui/FileDialogConv) shows these members and calls the rules from its handlers.

#include "platform/FieldCheck.h"

#include <string>

class CDib;

inline constexpr const char* kInputFramesFormat = "Input:  %d frames";

// What a batch conversion hands to the image view's sequence step for the whole run. Brightness
// conversion, inversion and monochrome conversion are not here: they are the colour table's
// display and load switches (theRGBquad), which the tone pane shows, so that the files written
// look as the view does. Nor is the trail's "RGB": it is the processing settings' colour coding
// (theProcessSettings.ColorCoding), which the sequence step reads and the processing pane shows.
struct CConversionOptions {
    int Trimming = 0;          // trimming and arrangement
    int DrawShownFigures = 0;  // "表示図形描画"
    int BatchRunning = 0;      // a conversion loop runs
    // The document side of the run.
    int ExistPolicy = 1;    // 0 overwrite all, 1 ask at that time, 2 stop
    int BoxCutOut = 0;      // cut the Box-Select rectangle out of every image
    int ReplaceField1 = 0;  // replace field 1 by that of the next frame
    int TiffByteOrder = 1;  // 1 "Windows" ("II"), 0 "Mac" ("MM")
    int OutputType = 1;     // 1 BMP, 2 JPEG, 3 TIFF, 4 AVI
    int BrightTrail = 0;    // mark the trail of bright objects
    int DarkTrail = 0;      // ... of dark objects
};
extern CConversionOptions theConversionOptions;

// The six width re-scaling choices of combo 1404, in order.
inline constexpr int kWidthRescaleCount = 6;
const char* WidthRescaleText(int index);

// What the enabling rule lets the user touch.
struct ConvEnabling {
    bool division = false;            // 1208 "齣区切"
    bool outputEachDivision = false;  // 1209 "区切毎に出力"
    bool framesPerDivision = false;   // 1442, the frames of a division
    bool boxCutOut = false;           // 1113
    bool background = false;          // 1297
    bool loadArrangement = false;     // 1510: trimming is on
    bool fieldOrder = false;          // 1459, 1460: field separation on
    bool fieldMode = false;           // 1461, 1462: field separation off
    bool base = false;                // 1533: background subtraction on
    bool marks = false;               // 1564, 1567 and the colour radios
    bool trailRgb = false;            // 1578
    bool fieldSplit = false;          // 1252: monochrome conversion on
    bool replaceField1 = true;        // 1227
    bool step = true;                 // 1246: every frame is taken while field 1 is replaced
};

struct CConvSettings {
    int m_bBrightTrail = 0;
    int m_bDarkTrail = 0;
    int m_bDivision = 0;
    int m_bOutputEachDivision = 0;
    int m_bBrightness = 0;
    int m_bInvert = 0;
    int m_bMonochrome = 0;
    int m_bTrimming = 0;
    int m_bBoxCutOut = 0;
    int m_bReplaceField1 = 0;
    int m_bFieldSplit = 0;
    int m_nExistPolicy = 0;  // 0 overwrite all, 1 ask at that time, 2 stop
    int m_nFrameCount = 0;
    int m_nInputFrames = 0;
    int m_nFramesUnsplit = 0;
    int m_nFramesSplit = 0;
    int m_nTiffOrder = 0;  // 0 "Windows", 1 "Mac"
    int m_bLoadArrangement = 0;
    int m_nStep = 1;
    int m_nFirstFrame = 0;
    int m_nLastFrame = 0;
    int m_nFramesPerDivision = 0;
    int m_bBoxCutOutEnabled = 0;
    int m_bBackgroundEnabled = 0;
    int m_nWidthRescale = 0;
    int m_nFieldOrder = 0;  // 0 "Fld_1 --> Fld_2", 1 "Fld_2 --> Fld_1"
    int m_nFieldMode = 0;   // 0 "フレーム", 1 "フィールド間調節 "

    // The interval last accepted: an interval below 1 goes back to it.
    int m_nLastGoodStep = 1;
    // 1208, 1209 and 1442 as the last rule that touched them left them: the trail rule, a click
    // on 齣区切, or one on the field-1 replacement.
    bool m_bDivisionEnabled = false;
    bool m_bOutputEachDivisionEnabled = false;
    bool m_bFramesPerDivisionEnabled = false;

    // 輝度変換, 反転 and モノクロ化 from the view's switches, and back into them.
    void PresetTreatmentFromView();
    void StoreTreatmentInView() const;

    int GetDivision() const { return m_bDivision == 1 ? 1 : 0; }
    int GetStep() const { return m_nStep; }
    int GetFrameCount() const { return m_nFrameCount; }
    int GetFirstFrame() const { return m_nFirstFrame; }
    int GetFramesPerDivision() const { return m_nFramesPerDivision; }

    // Presets of a run over `count` inputs: the range is every frame, the division size the
    // kept one when 1 <= kept < count.
    void PresetRange(int count, int keptFramesPerDivision);

    // ----- range rules (after an edit loses the focus)
    void OnCountChanged();
    // False (after the beep and message) when the interval is below 1: it goes back to the last
    // accepted one and the range is left as it was.
    bool OnStepChanged();
    void OnLastChanged();
    void OnFirstChanged();
    void OnFramesPerDivisionChanged();

    // ----- check boxes that change others
    void OnMonochrome(bool on);
    void OnBrightTrail(bool on);
    void OnDarkTrail(bool on);
    void OnDivisionCheck(bool on);
    void OnReplaceField1(bool on);
    // Converts the range between frames and fields, then the count rule.
    void OnFieldSplit(bool on);

    // The trail rule, at the opening and after a click on モノクロ化, 明るい物体, 暗い物体,
    // トリミング＆配置 or 背景減算: 齣区切, 区切毎に出力 and the frames of a division are
    // enabled exactly while a trail is chosen.
    void EnableByTrail();
    // What may be touched now; ApplyEnablingToGlobals clears the marks and the colour coding in
    // the process settings when they may not be used.
    ConvEnabling UpdateEnabling() const;
    void ApplyEnablingToGlobals(const ConvEnabling& enabling) const;

    // The mark threshold typed: true when it lies within 5.0 .. 90.0 (then stored), else the
    // message and the old value stays.
    static bool SetMarkThreshold(double value);

private:
    // The tail of the interval, last and first rules: the count from the range, clamped to the
    // frames there are.
    void CountFromRange();
    void FinishRange();
};
