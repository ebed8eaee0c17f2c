/*
 * Gives each command id of the shell's menus and bars its menu text and its prompt, read from one
 * fixed table, with a fallback to the tool table for prompts only. Find scans that table in order.
 * CommandPrompt takes a table row when there is one and asks GetToolPrompt only otherwise.
 * CommandStatusText and CommandToolTip both cut that prompt at its first '\n', while menu text
 * never falls back. Nothing is allocated: the views returned for table rows point into string
 * literals, which last for the whole run.
 */
#include "shell/CommandIds.h"

#include "figure/ToolTable.h"

namespace {

// One table row; an empty menu text or prompt is kept as an empty view, not treated as missing.
struct CommandText {
    // Matched by plain int equality, so rows given by CommandId name and rows given by bare number
    // are looked up alike.
    int id;
    // Returned unchanged by CommandMenuText, the '&' marks and any '\t' with the key name after it
    // included.
    std::string_view menu;
    // Status-bar text, then '\n', then the tool tip; a prompt without '\n', as in the
    // bar-visibility rows, serves as both.
    std::string_view prompt;
};

// Texts of the commands on the shell's menus and bars. Figure tools are in the tool table.
constexpr CommandText kTexts[] = {
    {ID_FILE_NEW, "新規作成(&N)\tCtrl+N", "新規にファイルを作成\nNew"},
    {ID_FILE_OPEN, "開く(&O)...\tCtrl+O", "既存のファイルを開く\nOpen"},
    {ID_FILE_SAVE, "上書き保存(&S)\tCtrl+S", "作業中のﾌｧｲﾙを保存\nSave"},
    {ID_FILE_SAVE_AS, "名前を付けて保存(&A)...", "作業中のﾌｧｲﾙに名前を付けて保存\nSave as ..."},
    {ID_FILE_PRINT, "印刷(&P)...\tCtrl+P", "作業中のﾋﾞｭｰを印刷\nPrint"},
    {ID_FILE_PRINT_DIRECT, "", "現在の設定で印刷\nPrint"},
    {ID_FILE_PRINT_PREVIEW, "印刷ﾌﾟﾚﾋﾞｭｰ(&V)", "印刷イメージを表示\nPrint preview"},
    {ID_FILE_PRINT_SETUP, "ﾌﾟﾘﾝﾀの設定(&R)...", "用紙・印刷の向き・余白の変更\nPrint setup"},
    {ID_FILE_ADD_POINTS, "追加読み込み(&I)", ""},
    {ID_FILE_ADD_POINTS_CFG, "追加読み込み；cfg も変更(&J)", ""},
    {ID_FILE_SPLIT_SAVE, "分割保存...",
     "ムービーを指定したコマ数ごとに分割しながら，名付けて保存，[*|...]の行は総てに付加。"
     "\nSave as separate files"},
    {ID_FILE_CLOSE_NO_SAVE, "保存せずに閉じる(&W)",
     "変更を保存せずに新規にする\nClose without saving"},
    {ID_CFG_READ, "読み込み(&R)", ""},
    {ID_CFG_SAVE, "上書き保存(&S)", ""},
    {ID_CFG_SAVE_AS, "名付けて保存(&A)", ""},
    {ID_REF_READ, "読み込み(&L)", ""},
    {ID_REF_ADD, "追加読込(&A)", ""},
    {ID_REF_SAVE_AS, "名付けて保存(&A)", ""},
    {ID_REF_SAVE, "上書き保存(&S)", ""},
    {ID_REF_CLEAR, "消去(&C)", ""},
    {ID_APP_EXIT, "アプリケーションの終了(&X)", "アプリケーションを終了\nExit"},
    {ID_EDIT_CUT, "切り取り(&T)\tCtrl+X", "選択範囲を切り取ってクリップボードへ\nCut"},
    {ID_EDIT_COPY, "ｺﾋﾟｰ(&C)\tCtrl+C", "選択範囲をｺﾋﾟｰしてｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存\nCopy"},
    {ID_EDIT_PASTE, "貼り付け(&P)\tCtrl+V", "クリップボードの内容を貼り付け\nPaste"},
    {ID_EDIT_UNDO, "元に戻す(&U)\tCtrl+Z", "直前の操作を元に戻す\nUndo"},
    {ID_APP_ABOUT, "ﾊﾞｰｼﾞｮﾝ情報(Zorvel) (&A)...", "プログラムのバージョン情報\nAbout"},
    {ID_CONTEXT_HELP, "", "クリックした項目のヘルプ\nHelp"},
    {ID_VIEW_STATUS_BAR, "ｽﾃｰﾀｽ ﾊﾞｰ(&S)", "ステータス バーの表示・非表示\nStatus bar"},

    {ID_VIEW_MAIN_BAR, "ﾂｰﾙ ﾊﾞｰ(&T)", "Main bar"},
    {ID_VIEW_DIR_BAR, "ﾃﾞｨﾚｸﾄﾘｰ ﾊﾞｰ (&D)", "DirInp bar"},
    {ID_VIEW_DRAW_BAR, "ﾄﾞﾛｰﾊﾞｰ basic (&D)", "Draw tools"},
    {ID_VIEW_OSCON_BAR, "ｵｽｺﾝﾂｰﾙ(&O)", "Oscon tools"},
    {ID_VIEW_MOVING_BAR, "ﾑｰﾋﾞﾝｸﾞ(&M)", "For moving cells"},
    {ID_VIEW_TRACKING_BAR, "鞭毛ﾄﾗｯｸ ﾂｰﾙ(&R)", "AutoTracking"},
    {ID_VIEW_DIAGNOSIS_BAR, "鞭毛診断(&N)", "Diagnosis"},
    {ID_VIEW_SELECT_BAR, "範囲選択(&S)", "Select tools"},
    {ID_VIEW_STEREO_BAR, "ｽﾃﾚｵﾍﾟｱ(&P)", "StereoPair"},
    {ID_VIEW_ZOOM_BAR, "ｽﾞｰﾑ(&Z)", "Zoom"},
    {ID_VIEW_PAGE_BAR, "ﾍﾟｰｼﾞ ﾂｰﾙ(&P)", "ページめくり"},
    {ID_VIEW_ZOOM_SPEED, "Zoom && Speed,(&Z)", "Zoom & Speed"},
    {ID_VIEW_IMAGE_TOOL_UPPER, "Paint brush(&B)", "Paint brush"},
    {ID_VIEW_IMAGE_TOOL_LOWER, "図形登録(&R)", "図形登録"},
    {ID_VIEW_COLOR_PLATE, "ｶﾗｰﾌﾟﾚｰﾄ(&C)", "Color plate"},
    {ID_DOCK_DRAW_BAR, "ﾄﾞﾛｰﾊﾞｰ basic", ""},
    {ID_DOCK_OSCON_BAR, "ｵｽｺﾝﾂｰﾙ", ""},
    {ID_DOCK_MOVING_BAR, "ﾑｰﾋﾞﾝｸﾞﾂｰﾙ", ""},
    {ID_DOCK_TRACKING_BAR, "鞭毛ﾄﾗｯｸ ﾂｰﾙ", ""},
    {ID_DOCK_DIAGNOSIS_BAR, "鞭毛診断ﾂｰﾙ", ""},
    {ID_DOCK_SELECT_BAR, "範囲選択", ""},
    {ID_DOCK_STEREO_BAR, "ｽﾃﾚｵﾍﾟｱﾂｰﾙ", ""},
    {ID_DOCK_ZOOM_BAR, "ｽﾞｰﾑﾂｰﾙ", ""},
    {ID_DOCK_PAGE_BAR, "ﾍﾟｰｼﾞ ﾂｰﾙ", ""},

    {ID_PANE_CALC, "繊毛・鞭毛－計算", "繊毛・鞭毛の屈曲を計算するペイン\nBending"},
    {ID_PANE_TRACK, "繊毛・鞭毛－トラッキング", "鞭毛をトラッキングするペイン\nTracking"},
    {ID_PANE_PROCESS, "画像処理", "画像処理のペイン\nImage processing"},
    {ID_PANE_TONE, "トーン・モノクロ化", "トーン・モノクロ化のペイン\nTone and mono"},
    {ID_PANE_CALC_M, "遊泳－計算", "遊泳軌跡を計算するペイン\nSwimming paths"},
    {ID_PANE_CALC_S, "計算－ステレオペア", "ステレオペアを計算するペイン\nStereo pairs"},
    {ID_PANE_CALC_D, "計算ー描画図形", "描画図形を計測するペイン\nDrawn figures"},
    {ID_PANE_TRACK_M, "遊泳ートラッキング", "遊泳細胞を追跡するペイン\nBox tracking"},

    {ID_END_EDIT, "",
     "左のエディトボックスは編集可（半角５文字以内）。クリックすると編集反映\nEnd edit"},
    {ID_COLOR_SWATCH_KIND, "[   ]", ""},
    {ID_COLOR_PALETTE_KIND, "パレット", ""},
    {ID_COLOR_SWATCH, "[   ]", ""},
    {ID_COLOR_PALETTE, "パレット", ""},
    {ID_COLOR_RESET_CYCLE, "ﾘｾｯﾄ　ｻｲｸﾙ", ""},
    {ID_LAYER_BMP, "レイヤーBMP", ""},
    {ID_LAYER_REF, "レイヤーREF", ""},

    // row list (Main bar)
    {32789, "",
     "リストの全体または選択範囲の番号を付け替える。[SHIFT] を押しながらクリックすると"
     "連続する同じ番号も順序づける。\nRenumber; [SHIFT]+ Ren doubling"},
    {32798, "",
     "左下のリストを昇順に並び替える。他の編集作業をするとアンドゥできなくなる。\nSorting"},
    {32799, "", "直前の ソート を取り消す。\n取り消し(Sorting)"},
    // file bar
    {32805, "", "選択したファイルをフィールドとしてリストに格納する\nStore as fields"},
    {32801, "", "選択したファイルをリストに格納する\nStore files"},
    {32802, "", "リストビュー＿左\nList (input)"},
    {32803, "", "レポートビュー左\nReport (input)"},
    {32807, "", "選択したファイルを変換する\nConvert"},
    {32809, "", "リストビュー＿右\nList (output)"},
    {32810, "", "レポートビュー＿右\nReport (output)"},
    // zoom
    {32819, "", "イメージを２倍に拡大する\nZoom in"},
    {32820, "", "イメージを２分の１に縮小する\nZoom out"},
    // image editing tools
    {32830, "", "Caputure\nCaputure"},
    {32831, "", "Select_&_Expand\nSelect_&_Expand"},
    {32832, "", "Select_&_Move\nSelect_&_Move"},
    {32833, "", "Select_&_Rotate\nSelect_&_Rotate"},
    {32834, "", "Select_&_H-Expand\nSelect_&_H-Expand"},
    {32835, "", "Select_&_V-Expand\nSelect_&_V-Expand"},
    {32836, "", "Erase\nErase"},
    {32837, "", "Eye drop\nEye drop"},
    {32868, "", "Repaint\nRepaint"},
    {32869, "", "Copy&Move\nCopy&Move"},
    {32875, "", "Undo draw on bmp \nUndo draw on bmp "},
    {32876, "", "Stop chain\nStop chain"},
    {32877, "", "Undo draw on ref \nUndo draw on ref "},
    // runs and playback
    {32941, "", "トラッキング開始（通常モード）\nDo Track, Running"},
    {32943, "", "次のイメージをロードする key 'Z' でも可\nLoad Nxet 'Z'"},
    {32944, "", "前のイメージをロードする key 'Z' でも可\nLoad Previous 'X'"},
    {32945, "", "イメージを連続的にロードする\nMovie"},
    {32946, "", "逆方向にイメージ連続ロードする\nReverse movie"},
    {32947, "", "連続ロードを停止する\nStop movie"},
    {32951, "", "押し込むと図形登録時に確認のダイアログが出る\n登録時確認"},
    {32954, "", "イメージをアンロードする key [ESC] でも可\nUnLoad [ESC]"},
    {32966, "", "チェックした決（定）点を Chain として展開する\nSpread as chains"},
    {32968, "", "チェックした決（定）点を Chain として展開する\nSpread as chains"},
    {32971, "", "Moving Box を Box として展開する\nSpread as boxes"},
    {32972, "", "Chain による追跡を全面中止する。\nESC chain trace"},
    {32973, "", "Box による追跡を全面中止する。\nESC box trace"},
    {32974, "", "Box Tracing を開始する。\nStart Box Tracing"},
    {32977, "", "チェックした決（定）点を 点 として展開する\nSpread as dots"},
    {32979, "", "チェックした決（定）点を 細点 として展開する\nSpread as one pixel"},
    {32980, "選択範囲コピー(&C)", "選択範囲コピー\nCopy selection"},
    {32998, "",
     "チェックした決（定）点をチェーン対と直線として展開する\nSpread as a pair of chains"},
    {33002, "", "ステレオペアをベースに合わせて横に広げる\nExpand horizontally"},
    {33023, "", "トラッキング中止\nStop Tracking"},
    {33031, "", "ScanBox 内の Bitmap と Scanning Profile のグラフ表示・情報表示\nDo Scan Density"},
    {33033, "", "Do Scan Density + Scan Box Size 取り込み\nDo Customize Box"},
    {33034, "", "Circle 内の輝度分布のグラフ表示\nDo Density Histogram"},
    {33035, "", "Circle 内の輝度分布のグラフ表示\nDo Density Histogram"},
    {33037, "",
     "すべての ScanBox 内の Bitmap と Scanning Profile のグラフ表示・情報表示\nDo All Scan "
     "Density"},
    {33036, "", "ＦＦＴ法によって鞭毛軸の方向を決める（デバッグ用）実行\nDo Direction by FFT"},
    {33094, "", "描画レーヤーを変更する\nChange Layer"},
    {33095, "図形編集(&C)", "選択している描画図形のプロパティーを数値的に編集する\nCustomize"},
    {33115, "", "表示されている画像に FFT をかける。\nFFT"},
    {33145, "スタンプに設定(&S)", ""},

    // the main frame's own menus
    {ID_IMAGE_READ, "読み込み", ""},
    {ID_IMAGE_WRITE, "書き込み(&W)", ""},
    {ID_IMAGE_ERASE, "消去(&C)", ""},
    {ID_ERASE_HEDGE, "ヘッジで消去(&H)", ""},
    {ID_ERASE_ZORVEL, "ゾルベルで消去", ""},
    {ID_ERASE_LIGHT_PAPER, "薄い壁紙で消去", ""},
    {ID_ERASE_DARK_PAPER, "濃い壁紙で消去", ""},
    {ID_ERASE_ELEPHANT, "ゾウで消去", ""},
    {ID_ERASE_CHLAMY, "クラミで消去", ""},
    {ID_REFRESH_DRIVES, "DriveView  更新", ""},
    {ID_BACKGROUND_LOAD, "減算用背景画像 - 読み込み", ""},
    {ID_BACKGROUND_SAVE, "減算用背景画像 - 書き込み", ""},
    {ID_BACKGROUND_CLEAR, "減算用背景画像 - 消去", ""},
    {ID_REFERENCE_BACKGROUND, "参照用背景画像 - 読み込み", ""},
    {ID_APPLY_FIGURE, "", "図形の編集結果を反映\nApply now"},
    {ID_VIEW_GRAPH, "グラフ(&G)", ""},
    {ID_VIEW_MESSAGE, "メッセージ(&M)", ""},
    {ID_SHELL_FOLDERS, "エクスプローラ", ""},
    {ID_SHELL_CALCULATOR, "電卓", ""},
    {ID_SHELL_EDITOR, "Mifes", ""},
    {ID_SHELL_GRAPH, "Plotra", ""},
    {ID_SHELL_SIBLING, "Zorvel_L", ""},
    {ID_WEB_UPDATE, "更新（ダウンロード）(&D)", ""},
    {ID_WEB_CODEC, "コーデック（ダウンロード）", ""},
    {ID_WEB_HELP_VIEWER, "WinHlp32（ダウンロード）", ""},
};

// Linear search in table order, so if an id stood in more than one row the first row would win;
// null when the id has no row.
const CommandText* Find(int id)
{
    for (const CommandText& t : kTexts)
        if (t.id == id)
            return &t;
    // Null here sends CommandPrompt on to the tool table and makes CommandMenuText empty.
    return nullptr;
}

}  // namespace

std::string_view CommandPrompt(int id)
{
    // A row found here ends the search even when its prompt is empty: ID_FILE_ADD_POINTS, for
    // instance, gives an empty prompt and never reaches the tool table.
    if (const CommandText* t = Find(id))
        return t->prompt;
    // Only ids without a row in the table, such as the figure tools, are looked up in the tool
    // table.
    return GetToolPrompt(id);
}

// Goes through CommandPrompt, so tool-table prompts are split in the same way as the table's own.
std::string_view CommandStatusText(int id)
{
    std::string_view p = CommandPrompt(id);
    // find gives npos when there is no '\n', and substr(0, npos) keeps the whole prompt; "Stop
    // chain\nStop chain" yields "Stop chain", and "Zoom & Speed" comes back whole.
    return p.substr(0, p.find('\n'));
}

std::string_view CommandToolTip(int id)
{
    std::string_view p = CommandPrompt(id);
    // Splits at the first '\n' only; any later '\n' stays in the tool tip.
    const std::size_t nl = p.find('\n');
    // For "Stop chain\nStop chain" the '\n' is at index 10, so the tip starts at 11 and is "Stop
    // chain"; a prompt ending in '\n' gives an empty tip, since nl + 1 then equals the size, which
    // substr accepts.
    return nl == std::string_view::npos ? p : p.substr(nl + 1);
}

// Reads only the table: an id without a row, a figure tool included, gets an empty view, the same
// as a row whose menu text is empty.
std::string_view CommandMenuText(int id)
{
    if (const CommandText* t = Find(id))
        return t->menu;
    return {};
}
