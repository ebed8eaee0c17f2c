// The menu texts and prompts ("status-bar text\ntool tip") of the shell's commands, against the
// program's string tables.

#include "shell/CommandIds.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

// One row of the expected prompts: a command id with the status-bar half and the tool-tip half
// that CommandPrompt must join with a single newline.
struct Prompt {
    int id;
    // The part before the newline; for ID_FILE_SAVE this is "作業中のﾌｧｲﾙを保存".
    std::string_view status;
    // The part after the newline; for ID_FILE_SAVE this is "Save", so the whole prompt is the
    // status text, '\n', then "Save".
    std::string_view tip;
};

// One expected menu entry: a command id and its menu text exactly as written, including any &
// marker and any tab before a shortcut.
struct Menu {
    int id;
    // Compared whole, so "開く(&O)...\tCtrl+O" must come back with its tab and shortcut, and "Zoom
    // && Speed,(&Z)" with both ampersands.
    std::string_view text;
};

// Every command whose status text or tool tip the string tables give.
constexpr Prompt kPrompts[] = {
    {ID_FILE_SAVE, "作業中のﾌｧｲﾙを保存", "Save"},
    {ID_FILE_SAVE_AS, "作業中のﾌｧｲﾙに名前を付けて保存", "Save as ..."},
    {ID_FILE_SPLIT_SAVE,
     "ムービーを指定したコマ数ごとに分割しながら，名付けて保存，[*|...]の行は総てに付加。",
     "Save as separate files"},
    {ID_EDIT_COPY, "選択範囲をｺﾋﾟｰしてｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存", "Copy"},
    {ID_END_EDIT, "左のエディトボックスは編集可（半角５文字以内）。クリックすると編集反映",
     "End edit"},
    {ID_APPLY_FIGURE, "図形の編集結果を反映", "Apply now"},
    // row list
    {32789,
     "リストの全体または選択範囲の番号を付け替える。[SHIFT] を押しながらクリックすると"
     "連続する同じ番号も順序づける。",
     "Renumber; [SHIFT]+ Ren doubling"},
    {32798, "左下のリストを昇順に並び替える。他の編集作業をするとアンドゥできなくなる。",
     "Sorting"},
    {32799, "直前の ソート を取り消す。", "取り消し(Sorting)"},
    // file lists
    {32802, "リストビュー＿左", "List (input)"},
    {32803, "レポートビュー左", "Report (input)"},
    {32809, "リストビュー＿右", "List (output)"},
    {32810, "レポートビュー＿右", "Report (output)"},
    // zoom
    {32819, "イメージを２倍に拡大する", "Zoom in"},
    {32820, "イメージを２分の１に縮小する", "Zoom out"},
    // the image view's tools and edit modes: the short names are the tips
    {32830, "Caputure", "Caputure"},
    {32831, "Select_&_Expand", "Select_&_Expand"},
    {32832, "Select_&_Move", "Select_&_Move"},
    {32833, "Select_&_Rotate", "Select_&_Rotate"},
    {32834, "Select_&_H-Expand", "Select_&_H-Expand"},
    {32835, "Select_&_V-Expand", "Select_&_V-Expand"},
    {32836, "Erase", "Erase"},
    {32837, "Eye drop", "Eye drop"},
    {32868, "Repaint", "Repaint"},
    {32869, "Copy&Move", "Copy&Move"},
    {32875, "Undo draw on bmp ", "Undo draw on bmp "},
    {32876, "Stop chain", "Stop chain"},
    {32877, "Undo draw on ref ", "Undo draw on ref "},
    // stepping, playback, tracking
    {32941, "トラッキング開始（通常モード）", "Do Track, Running"},
    {32943, "次のイメージをロードする key 'Z' でも可", "Load Nxet 'Z'"},
    {32944, "前のイメージをロードする key 'Z' でも可", "Load Previous 'X'"},
    {32945, "イメージを連続的にロードする", "Movie"},
    {32946, "逆方向にイメージ連続ロードする", "Reverse movie"},
    {32947, "連続ロードを停止する", "Stop movie"},
    {32951, "押し込むと図形登録時に確認のダイアログが出る", "登録時確認"},
    {32954, "イメージをアンロードする key [ESC] でも可", "UnLoad [ESC]"},
    {32972, "Chain による追跡を全面中止する。", "ESC chain trace"},
    {32973, "Box による追跡を全面中止する。", "ESC box trace"},
    {32974, "Box Tracing を開始する。", "Start Box Tracing"},
    {33002, "ステレオペアをベースに合わせて横に広げる", "Expand horizontally"},
    {33023, "トラッキング中止", "Stop Tracking"},
    // spreading checked rows
    {32966, "チェックした決（定）点を Chain として展開する", "Spread as chains"},
    {32968, "チェックした決（定）点を Chain として展開する", "Spread as chains"},
    {32971, "Moving Box を Box として展開する", "Spread as boxes"},
    {32977, "チェックした決（定）点を 点 として展開する", "Spread as dots"},
    {32979, "チェックした決（定）点を 細点 として展開する", "Spread as one pixel"},
    {32998, "チェックした決（定）点をチェーン対と直線として展開する", "Spread as a pair of chains"},
    // analysis on figures (33034 shares 33035's entry in the table)
    {33031, "ScanBox 内の Bitmap と Scanning Profile のグラフ表示・情報表示", "Do Scan Density"},
    {33033, "Do Scan Density + Scan Box Size 取り込み", "Do Customize Box"},
    {33034, "Circle 内の輝度分布のグラフ表示", "Do Density Histogram"},
    {33035, "Circle 内の輝度分布のグラフ表示", "Do Density Histogram"},
    {33036, "ＦＦＴ法によって鞭毛軸の方向を決める（デバッグ用）実行", "Do Direction by FFT"},
    {33037, "すべての ScanBox 内の Bitmap と Scanning Profile のグラフ表示・情報表示",
     "Do All Scan Density"},
    {33094, "描画レーヤーを変更する", "Change Layer"},
    {33095, "選択している描画図形のプロパティーを数値的に編集する", "Customize"},
    {33115, "表示されている画像に FFT をかける。", "FFT"},
};

// Every command whose menu text the menus give.
constexpr Menu kMenus[] = {
    {ID_FILE_OPEN, "開く(&O)...\tCtrl+O"},
    {ID_FILE_SAVE, "上書き保存(&S)\tCtrl+S"},
    {ID_FILE_SAVE_AS, "名前を付けて保存(&A)..."},
    {ID_FILE_ADD_POINTS, "追加読み込み(&I)"},
    {ID_FILE_ADD_POINTS_CFG, "追加読み込み；cfg も変更(&J)"},
    {ID_FILE_SPLIT_SAVE, "分割保存..."},
    {ID_CFG_READ, "読み込み(&R)"},
    {ID_CFG_SAVE, "上書き保存(&S)"},
    {ID_CFG_SAVE_AS, "名付けて保存(&A)"},
    {ID_REF_READ, "読み込み(&L)"},
    {ID_REF_ADD, "追加読込(&A)"},
    {ID_REF_SAVE_AS, "名付けて保存(&A)"},
    {ID_REF_SAVE, "上書き保存(&S)"},
    {ID_REF_CLEAR, "消去(&C)"},
    {ID_EDIT_CUT, "切り取り(&T)\tCtrl+X"},
    {ID_EDIT_COPY, "ｺﾋﾟｰ(&C)\tCtrl+C"},
    {ID_EDIT_PASTE, "貼り付け(&P)\tCtrl+V"},
    {ID_EDIT_UNDO, "元に戻す(&U)\tCtrl+Z"},
    {ID_APP_ABOUT, "ﾊﾞｰｼﾞｮﾝ情報(Zorvel) (&A)..."},
    {ID_VIEW_STATUS_BAR, "ｽﾃｰﾀｽ ﾊﾞｰ(&S)"},
    {ID_VIEW_MAIN_BAR, "ﾂｰﾙ ﾊﾞｰ(&T)"},
    {ID_VIEW_DIR_BAR, "ﾃﾞｨﾚｸﾄﾘｰ ﾊﾞｰ (&D)"},
    {ID_VIEW_DRAW_BAR, "ﾄﾞﾛｰﾊﾞｰ basic (&D)"},
    {ID_VIEW_OSCON_BAR, "ｵｽｺﾝﾂｰﾙ(&O)"},
    {ID_VIEW_MOVING_BAR, "ﾑｰﾋﾞﾝｸﾞ(&M)"},
    {ID_VIEW_TRACKING_BAR, "鞭毛ﾄﾗｯｸ ﾂｰﾙ(&R)"},
    {ID_VIEW_DIAGNOSIS_BAR, "鞭毛診断(&N)"},
    {ID_VIEW_SELECT_BAR, "範囲選択(&S)"},
    {ID_VIEW_STEREO_BAR, "ｽﾃﾚｵﾍﾟｱ(&P)"},
    {ID_VIEW_ZOOM_BAR, "ｽﾞｰﾑ(&Z)"},
    {ID_VIEW_PAGE_BAR, "ﾍﾟｰｼﾞ ﾂｰﾙ(&P)"},
    {ID_VIEW_ZOOM_SPEED, "Zoom && Speed,(&Z)"},
    {ID_VIEW_IMAGE_TOOL_UPPER, "Paint brush(&B)"},
    {ID_VIEW_IMAGE_TOOL_LOWER, "図形登録(&R)"},
    {ID_VIEW_COLOR_PLATE, "ｶﾗｰﾌﾟﾚｰﾄ(&C)"},
    {ID_DOCK_DRAW_BAR, "ﾄﾞﾛｰﾊﾞｰ basic"},
    {ID_DOCK_OSCON_BAR, "ｵｽｺﾝﾂｰﾙ"},
    {ID_DOCK_MOVING_BAR, "ﾑｰﾋﾞﾝｸﾞﾂｰﾙ"},
    {ID_DOCK_TRACKING_BAR, "鞭毛ﾄﾗｯｸ ﾂｰﾙ"},
    {ID_DOCK_DIAGNOSIS_BAR, "鞭毛診断ﾂｰﾙ"},
    {ID_DOCK_SELECT_BAR, "範囲選択"},
    {ID_DOCK_STEREO_BAR, "ｽﾃﾚｵﾍﾟｱﾂｰﾙ"},
    {ID_DOCK_ZOOM_BAR, "ｽﾞｰﾑﾂｰﾙ"},
    {ID_DOCK_PAGE_BAR, "ﾍﾟｰｼﾞ ﾂｰﾙ"},
    {ID_PANE_CALC, "繊毛・鞭毛－計算"},
    {ID_PANE_TRACK, "繊毛・鞭毛－トラッキング"},
    {ID_PANE_PROCESS, "画像処理"},
    {ID_PANE_TONE, "トーン・モノクロ化"},
    {ID_PANE_CALC_M, "遊泳－計算"},
    {ID_PANE_CALC_S, "計算－ステレオペア"},
    {ID_PANE_CALC_D, "計算ー描画図形"},
    {ID_PANE_TRACK_M, "遊泳ートラッキング"},
    {ID_COLOR_SWATCH_KIND, "[   ]"},
    {ID_COLOR_PALETTE_KIND, "パレット"},
    {ID_COLOR_SWATCH, "[   ]"},
    {ID_COLOR_PALETTE, "パレット"},
    {ID_COLOR_RESET_CYCLE, "ﾘｾｯﾄ　ｻｲｸﾙ"},
    {ID_LAYER_BMP, "レイヤーBMP"},
    {ID_LAYER_REF, "レイヤーREF"},
    {32980, "選択範囲コピー(&C)"},
    {33095, "図形編集(&C)"},
    {33145, "スタンプに設定(&S)"},
    {ID_IMAGE_READ, "読み込み"},
    {ID_IMAGE_WRITE, "書き込み(&W)"},
    {ID_IMAGE_ERASE, "消去(&C)"},
    {ID_ERASE_HEDGE, "ヘッジで消去(&H)"},
    {ID_ERASE_ZORVEL, "ゾルベルで消去"},
    {ID_ERASE_LIGHT_PAPER, "薄い壁紙で消去"},
    {ID_ERASE_DARK_PAPER, "濃い壁紙で消去"},
    {ID_ERASE_ELEPHANT, "ゾウで消去"},
    {ID_ERASE_CHLAMY, "クラミで消去"},
    {ID_REFRESH_DRIVES, "DriveView  更新"},
    {ID_BACKGROUND_LOAD, "減算用背景画像 - 読み込み"},
    {ID_BACKGROUND_SAVE, "減算用背景画像 - 書き込み"},
    {ID_BACKGROUND_CLEAR, "減算用背景画像 - 消去"},
    {ID_REFERENCE_BACKGROUND, "参照用背景画像 - 読み込み"},
    {ID_VIEW_GRAPH, "グラフ(&G)"},
    {ID_VIEW_MESSAGE, "メッセージ(&M)"},
    {ID_SHELL_FOLDERS, "エクスプローラ"},
    {ID_SHELL_CALCULATOR, "電卓"},
    {ID_SHELL_EDITOR, "Mifes"},
    {ID_SHELL_GRAPH, "Plotra"},
    {ID_SHELL_SIBLING, "Zorvel_L"},
    {ID_WEB_UPDATE, "更新（ダウンロード）(&D)"},
    {ID_WEB_CODEC, "コーデック（ダウンロード）"},
    {ID_WEB_HELP_VIEWER, "WinHlp32（ダウンロード）"},
};

}  // namespace

// Each prompt is checked three ways: joined with '\n', then each half alone, so a table that
// stored the halves under other ids or split them elsewhere fails. Entries may repeat text, as
// 32966 and 32968 do and 33034 and 33035 do, because only the text for each id is compared.
TEST(CommandTexts, PromptsFollowTheStringTable)
{
    for (const Prompt& p : kPrompts) {
        // Streaming the id names the failing command, since the texts alone can be the same for
        // several ids.
        EXPECT_EQ(CommandPrompt(p.id), std::string(p.status) + '\n' + std::string(p.tip)) << p.id;
        // The status half alone must equal what precedes the newline in the full prompt.
        EXPECT_EQ(CommandStatusText(p.id), p.status) << p.id;
        // The tip half alone must equal what follows the newline, such as "Do Track, Running" for
        // 32941.
        EXPECT_EQ(CommandToolTip(p.id), p.tip) << p.id;
    }
}

// Every listed id must give its menu text byte for byte; ids missing from this list are not
// checked.
TEST(CommandTexts, MenuTextsFollowTheMenus)
{
    // Streaming the id names the failing command, since several ids share a text, such as "[   ]"
    // for the swatch entries or "パレット" for the palette ones.
    for (const Menu& m : kMenus)
        EXPECT_EQ(CommandMenuText(m.id), m.text) << m.id;
}
