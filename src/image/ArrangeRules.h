#pragma once
// The value rules of the three dialogs that set up image series: placing each input image on a
// background of a chosen size (247), arranging images into a spatio-temporal pattern (270), and
// interpreting arrangement data (273). The dialogs only edit and check these values; the
// image-sequence step and the batch drivers apply them.

#include "image/Dib.h"

#include <array>
#include <string>

using ColorSet = std::array<COLORREF, 16>;
// The custom colours the colour dialogs of 247 and 270 open with: 16 greys in monochrome mode,
// 16 colours otherwise.
const ColorSet& ArrangeCustomColors(bool mono);

// ---- dialog 247 "Resize and Placement of Input Images.　"

struct CResizePlaceValues {
    int inputWidth = 640;  // set by the caller
    int inputHeight = 480;
    int effectiveWidth = 640;  // input width after the DV conversion
    int outputWidth = 640;     // 1241, 1 .. 2147483647
    int outputHeight = 480;    // 1242
    // Placement of the input image on the background; negative values trim.
    int top = 0;               // 1257
    int bottom = 0;            // 1259
    int left = 0;              // 1260
    int right = 0;             // 1261
    int backgroundSource = 1;  // 0 "ファイル読み込み", 1 "指定カラーで塗りつぶし"
    int fillRed = 0;           // the fill colour's components (colour mode)
    int fillGreen = 128;
    int fillBlue = 255;
    int fillGrey = 0;  // the fill grey (monochrome mode)
    COLORREF fillColor = RGB(0, 128, 255);
    int dvToPc = 0;  // 1295 "720 ==> 640 DV-format to PC （変換）"
    int pcToDv = 0;  // 1266 "640 ==> 720 PC to DV-format （逆変換）"
    int mono = 0;    // 1296 "モノクロ化"
};

// Keeps Left + effective input width + Right = output width and Top + input height + Bottom =
// output height as the fields change. Sums are taken in wide integers and brought back into the
// int range, so no typed value can wrap them.
class CResizePlaceRules {
public:
    CResizePlaceValues v;

    // At the start: OnDvToPc and OnBackgroundSource.
    void Start();
    // 1295 changed: the effective width, Right and Top follow (Left and Bottom are kept).
    void OnDvToPc();
    // A background radio: the fill colour is recomputed.
    void OnBackgroundSource();
    void OnLeft();
    void OnRight();
    void OnTop();
    void OnBottom();
    void OnOutputWidth();
    void OnOutputHeight();
    // "モノクロ化": the fill colour from the grey level or the components.
    void OnMono();
    // The colour dialog's choice; true when it changed the fill colour.
    bool TakeChosenColor(COLORREF chosen);

    // "Input Image Size, Width x Height : %d(%d) x %d"
    std::string SizeText() const;
    bool DvToPcEnabled() const { return v.inputWidth == 720; }
    bool PcToDvEnabled() const { return v.outputWidth == 640 && v.outputHeight == 480; }
    bool OutputSizeEnabled() const { return v.backgroundSource == 1; }

private:
    void RecomputeFill();
    static void Place(int& margin, int& opposite, int outer, int inner);
};

// ---- dialog 270 "ビットマップ配置"

// The pattern settings, process-wide (the divider belongs to the dialog).
struct CPatternSettings {
    int createPattern = 0;   // 1498 "時空間パターンを作成する。"
    int averageProfile = 0;  // 1503 "ボックスの高さ方向に平均 （プロファイル）"
    int moveBox = 0;  // 1504 "ボックスを動かす（□　Cell_xxxxxxを１つチェック）"
    int direction = 0;        // 1499 "上から下へ" 0, 1500 "左から右へ" 1
    int blockTime = 0;        // 1569 "時間軸をブロック化する"
    int blockFrames = 2048;   // 1572, 2 .. 65536
    int regridSpace = 0;      // 1571 "空間軸を刻み直す"
    int regridPixels = 2048;  // 1573, 32 .. 65536
};
extern CPatternSettings thePatternSettings;

struct CDividerValues {
    int dividers = 0;   // 1505 "ビットマップの間に仕切り線を入れる。"
    int width = 0;      // 1506, 0 .. 32000
    int colorKind = 1;  // 1099 "RGB" 0, 1100 "Mono" 1
    int red = 255;      // 1096 .. 1098
    int green = 255;
    int blue = 255;
    int grey = 255;  // 1102
};

// What the caller stores on OK.
struct CDividerResult {
    int width = 0;  // 0 unless a pattern with divider lines is made
    COLORREF color = 0;
    int isRgb = 0;
};

inline constexpr const char* kColourRangeMessage = "0 - 255 の範囲で入力して下さい。!\n";

class CBitmapArrangeRules {
public:
    CPatternSettings pattern;
    CDividerValues divider;
    int allowMove = 0;  // the caller allows "ボックスを動かす"

    // The caller's allow flag also becomes the move-box setting.
    void Start(int allow);
    bool DirectionEnabled() const { return pattern.createPattern != 0; }  // 1499, 1500, 1505, 1569
    bool DividerColourEnabled() const { return pattern.createPattern && divider.dividers; }
    bool BlockFramesEnabled() const { return pattern.blockTime != 0; }     // 1572
    bool RegridPixelsEnabled() const { return pattern.regridSpace != 0; }  // 1573
    bool MoveBoxEnabled() const { return allowMove != 0; }                 // 1504

    // A colour field's text as an integer brought into 0 .. 255; `clamped` tells whether the
    // range message is due.
    static int ColourComponent(const std::string& text, bool& clamped);
    // The swatch: grey level x 0x010101 (Mono) or the RGB colour; its text in the RGB colour.
    COLORREF SwatchColor() const;
    COLORREF SwatchTextColor() const { return RGB(divider.red, divider.green, divider.blue); }
    // The colour dialog's choice: Mono takes (R + G + B) / 3 as its grey, RGB its components.
    void TakeChosenColor(COLORREF chosen);

    CDividerResult Result() const;
    // "ｷｬﾝｾﾙ": no pattern is made; the direction is kept.
    static void Cancel(CPatternSettings& settings);
};

// ---- dialog 273 "配置のオプション"

struct CArrangeOptions {
    int reference = 0;  // "基準": 0 "基準線（１→２：　Ｘ軸）", 1 "絶対座標（左下：原点）"
    int scaling = 0;     // "スケーリング": 0 "実寸", 1 "ピクセル"
    int alignPoint = 3;  // "画像位置あわせ基準点": 0 "左上" .. 8 "右下"
};

struct CAlignment {
    int vertical = 0;    // 0 top, 1 middle, 2 bottom
    int horizontal = 0;  // 0 left, 1 centre, 2 right
};
// The alignment point 0 .. 8 as a vertical and a horizontal alignment.
CAlignment AlignmentOf(int alignPoint);

// The file prompt for the arrangement data after "次へ>>".
inline constexpr const char* kArrangeDataTitle = "配置データ読み込み";
inline constexpr const char* kArrangeDataFilter =
    "Text Files(*.txt)|*.txt|CSV Files(*.csv)|*.csv|All Files(*.*)|*.*||";
