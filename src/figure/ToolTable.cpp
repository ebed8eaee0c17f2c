/*
 * Keeps the mutable tool table, a copy of the built-in defaults, and answers lookups against it.
 * GetToolLayerRange finds a layer's rows, FindToolEntry and FindToolEntryAnyLayer search those
 * rows by kind, and the reset functions clear run-time fields or restore colours from the
 * defaults. Prompts live in a separate read-only list keyed by command id.
 */
#include "figure/ToolTable.h"

namespace {

// Field order follows ToolEntry: kind, layer, index, name, count, color, selectOnAdd, selected,
// shown. Each row's index equals its position within its layer, so image rows sit at 0 .. 28,
// reference rows at 29 .. 42 and the "None" row at 43. The run-time fields start at zero.
constexpr std::array<ToolEntry, kToolEntryCount> kDefaultTable = {{
    {32898, 0, 0, "Dot", 0, 0x008000, 1, 0, 0},
    {32907, 0, 1, "L-Chain", 0, 0x008000, 0, 0, 0},
    {32899, 0, 2, "Line", 0, 0x008000, 1, 0, 0},
    {32900, 0, 3, "Box", 0, 0x008000, 1, 0, 0},
    {32901, 0, 4, "BxPaint", 0, 0x008000, 0, 0, 0},
    {32902, 0, 5, "Ellipse", 0, 0x008000, 1, 0, 0},
    {32903, 0, 6, "ElPaint", 0, 0x008000, 0, 0, 0},
    {32905, 0, 7, "T-Shape", 0, 0x008000, 1, 0, 0},
    {32906, 0, 8, "H-Shape", 0, 0x008000, 1, 0, 0},
    {32904, 0, 9, "Chain", 0, 0x008000, 1, 0, 0},
    {32909, 0, 10, "Scale", 0, 0xff0000, 1, 0, 0},
    {32912, 0, 11, "D-End", 0, 0x00ffff, 1, 0, 0},
    {32917, 0, 12, "Links along", 0, 0x00a5ff, 1, 0, 0},
    {32918, 0, 13, "C-Base", 0, 0x008000, 1, 0, 0},
    {32919, 0, 14, "C-Restart", 0, 0x008000, 1, 0, 0},
    {32920, 0, 15, "C-Guide", 0, 0x008080, 1, 0, 0},
    {32921, 0, 16, "C-Stereo", 0, 0x00a5ff, 1, 0, 0},
    {32910, 0, 17, "L-Ref", 0, 0xff00ff, 1, 0, 0},
    {32911, 0, 18, "T-Ref", 0, 0xffff00, 1, 0, 0},
    {32913, 0, 19, "BxPaintSmpl", 0, 0x808080, 1, 0, 0},
    {32915, 0, 20, "BxPaintVal", 0, 0x808080, 1, 0, 0},
    {32914, 0, 21, "ElPaintSmpl", 0, 0x808080, 1, 0, 0},
    {32916, 0, 22, "ElPaintVal", 0, 0x808080, 1, 0, 0},
    {32922, 0, 23, "BxProfile", 0, 0x0040ff, 1, 0, 0},
    {32923, 0, 24, "ElHist", 0, 0x400080, 1, 0, 0},
    {32924, 0, 25, "L-FFT", 0, 0x000080, 0, 0, 0},
    {32925, 0, 26, "L-Peak", 0, 0x800080, 0, 0, 0},
    {32929, 0, 27, "Box-moving", 0, 0x008080, 1, 0, 0},
    {32930, 0, 28, "Ellipse-moving", 0, 0x008080, 1, 0, 0},
    {32898, 1, 0, "Dot-REF", 0, 0x800000, 0, 0, 0},
    {32907, 1, 1, "L-Chain-REF", 0, 0x800000, 0, 0, 0},
    {32899, 1, 2, "Line-REF", 0, 0x800000, 0, 0, 0},
    {32900, 1, 3, "Box-REF", 0, 0x800000, 0, 0, 0},
    {32901, 1, 4, "BxPaint-REF", 0, 0x800000, 0, 0, 0},
    {32902, 1, 5, "Ellipse-REF", 0, 0x800000, 0, 0, 0},
    {32903, 1, 6, "ElPaint-REF", 0, 0x800000, 0, 0, 0},
    {32905, 1, 7, "T-Shape-REF", 0, 0x800000, 0, 0, 0},
    {32906, 1, 8, "H-Shape-REF", 0, 0x800000, 0, 0, 0},
    {32904, 1, 9, "Chain-REF", 0, 0x800000, 0, 0, 0},
    {32926, 1, 10, "Links moving", 0, 0x008000, 1, 0, 0},
    {32928, 1, 11, "Box-Select", 0, 0x5c5ccd, 0, 0, 0},
    {32933, 1, 12, "Sampling", 0, 0x0045ff, 1, 0, 0},
    {32927, 1, 13, "T-RefRef", 0, 0x00ffff, 1, 0, 0},
    {32908, -1, 0, "None", 0, 0xffffff, 0, 0, 0},
}};

struct Prompt {
    int id;
    std::string_view text;
};

// Lookup is a linear scan, so entry order does not matter. Ids 32907, 32930 and 32933 have no
// entry and get an empty prompt.
constexpr Prompt kPrompts[] = {
    {32898, "点を描画　マウス左ボタン：down-drag-up 右ボタン：zoom/mode 変更\nDot"},
    {32899, "線を描画　マウス左ボタン：down-drag-up 右ボタン：zoom/mode 変更\nLine"},
    {32900, "箱を描画　マウス左ボタン：down-drag-up 右ボタン：zoom/mode 変更\nBox"},
    {32901,
     "箱を描画塗りつぶし　マウス左ボタン：down-drag-up 右ボタン：zoom/mode 変更\nBox painted"},
    {32902, "楕円を描画　マウス左ボタン：down-drag-up 右ボタン：zoom/mode 変更\nEllipse"},
    {32903,
     "楕円を描画塗りつぶし　マウス左ボタン：down-drag-up 右ボタン：zoom/mode 変更\nEllipse "
     "painted"},
    {32904, "点列を描画　マウス左ボタン：click & click 右ボタン：zoom/mode 変更\nChain"},
    {32905, "逆 Ｔ 字形の基準線を引く。\nT-shape"},
    {32906, "H 字形の図形を描く。\nH-shape"},
    {32908, "描画お休み　右ボタン：zoom/mode 変更\nDraw nothing"},
    {32909, "Ｈ字型の図形を描いて引いてスケール入力　Ｈの－がスケール\nScale"},
    {32910, "基準の直線を入力（精子頭部など）\nReference"},
    {32911, "基準の法線を入力（繊毛細胞など） on BMP Layer\nReference on Bmp"},
    {32912, "終点一点入力\nEnding point"},
    {32913, "除粒　傷ゴミを取り除く　サンプリングによる\nBy sampling"},
    {32914, "除粒　傷ゴミを取り除く　サンプリングによる\nBy sampling"},
    {32915, "除粒　傷ゴミを取り除く　サンプリングによる\nBy Value"},
    {32916, "除粒　傷ゴミを取り除く　サンプリングによる\nBy Value"},
    {32917, "齣内でトレース　オスコンモード入力\nTrace by Oscon-mode"},
    {32918, "開始２点以上入力\nStarting points"},
    {32919,
     "再開２点以上入力。[SHIFT] key を押しながらここをクリックすると，決点を再点に変換する。\n"
     "Restarting points"},
    {32920, "助点２点以上入力（ガイド）\nGuide points"},
    {32921, "ステレオペアをトレース\nTrace stereo pair"},
    {32922, "輝度分布スキャニング ！でボックスサイズ変更\nScan Density on Reference Layer"},
    {32923, "輝度分布のヒストグラム\nDensity Histogram on Reference Layer"},
    {32924, "ＦＦＴ法によって鞭毛軸の方向を決める（デバッグ用）\nDirection by FFT"},
    {32925,
     "尾根歩き法によって鞭毛軸の方向を決める（デバッグ用）\nDirection by peak on Reference "
     "Layerer"},
    {32926, "齣送りしながらトレース\nTrace, chain"},
    {32927, "基準の法線を入力（繊毛細胞など） on REF Layer\nReference on Ref"},
    {32928, "画像の矩形領域をコピーの対象として選択する。\nBox Select"},
    {32929, "自動トレース　始めの BOX を入力\nTrace, box "},
    {32931, "輝度のサンプリング、ToneView のｻﾝﾌﾟﾘﾝｸﾞに対応する\nBox sampling"},
    {32932, "輝度のサンプリング、ToneView のｻﾝﾌﾟﾘﾝｸﾞに対応する\nEllipse sampling"},
    {32934, "初期サイズ一定の楕円を描画　右クリックでカスタマイズ可能\nEllipse stamp"},
    {32935, "初期サイズ一定の箱を描画　右クリックでカスタマイズ可能\nBox stamp"},
    {32936, "初期サイズ一定の箱を描画　右クリックでカスタマイズ可能\nBox stamp　R"},
    {32937, "初期サイズ一定の楕円を描画　右クリックでカスタマイズ可能\nEllipse stamp  R"},
    {32938, "図形入力確定　スペースキーでも可\nDo input"},
};

}  // namespace

// This is the working copy that the lookups return pointers into. kDefaultTable stays untouched so
// colours can be restored from it.
std::array<ToolEntry, kToolEntryCount> theToolTable = kDefaultTable;

ToolLayerRange GetToolLayerRange(int layer)
{
    ToolLayerRange range;
    bool found = false;
    // The scan stops at the first LAYER_NONE row, so asking for LAYER_NONE itself never matches
    // and yields {0, 0}.
    for (int row = 0; row < kToolEntryCount && theToolTable[row].layer != LAYER_NONE; ++row) {
        if (theToolTable[row].layer != layer)
            continue;
        if (!found) {
            // first is the first matching row and end is one past the last. For LAYER_REF this
            // gives {29, 43}. Rows of another layer lying between the first and last match would
            // fall inside the range.
            range.first = row;
            found = true;
        }
        range.end = row + 1;
    }
    // Both fields are set to 0 so that callers' loops over [first, end) run zero times.
    if (!found)
        range.first = range.end = 0;
    return range;
}

ToolEntry* FindToolEntry(int kind, int layer)
{
    // Only the rows of the requested layer are searched. For example, kind 32898 on LAYER_REF
    // returns row 29, not row 0.
    ToolLayerRange range = GetToolLayerRange(layer);
    for (int row = range.first; row < range.end; ++row)
        if (theToolTable[row].kind == kind)
            return &theToolTable[row];
    return nullptr;
}

ToolEntry* FindToolEntryAnyLayer(int kind, int& layer)
{
    ToolEntry* bmp = FindToolEntry(kind, LAYER_BMP);
    ToolEntry* ref = FindToolEntry(kind, LAYER_REF);
    // A kind present on both layers, such as ID_FIG_LINE, needs the caller's layer to choose. Any
    // other layer value gives null and leaves `layer` unchanged.
    if (bmp && ref)
        return layer == LAYER_BMP ? bmp : layer == LAYER_REF ? ref : nullptr;
    // A kind on one layer only, such as ID_FIG_SCALE, returns row 10 and rewrites `layer` to 0. A
    // kind on neither layer returns null and leaves `layer` as it was.
    ToolEntry* only = bmp ? bmp : ref;
    if (only)
        layer = only->layer;
    return only;
}

void ResetToolEntries(int layer)
{
    // This walks all 44 rows, including the "None" row, so passing LAYER_NONE clears that row.
    for (auto& row : theToolTable) {
        if (row.layer == layer) {
            row.count = 0;
            row.selected = 0;
            row.shown = 0;
        }
    }
}

void ResetToolColors()
{
    // Only colour is copied back, row by row. Names, counts and flags keep their current values.
    for (int row = 0; row < kToolEntryCount; ++row)
        theToolTable[row].color = kDefaultTable[row].color;
}

COLORREF GetDefaultToolColor(int row)
{
    // This reads the built-in defaults, not theToolTable, so user colours never show here. A row
    // outside 0 .. 43 gives 0.
    return row >= 0 && row < kToolEntryCount ? kDefaultTable[row].color : 0;
}

std::string_view GetToolPrompt(int id)
{
    for (const auto& p : kPrompts)
        if (p.id == id)
            return p.text;
    return {};
}
