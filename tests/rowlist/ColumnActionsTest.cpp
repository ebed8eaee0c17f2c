// Header clicks on the row list, the context menu's commands and the values of the list's
// dialogs.

#include "RowListFixture.h"

#include "figure/ToolTable.h"
#include "rowlist/RowListDialogs.h"
#include "shell/FrameTitle.h"
#include "shell/ProgramSettings.h"

namespace {

// Four image rows in the point-file text form; the list shows its two special rows after them, so
// ItemCount() - 2 and ItemCount() - 1 are those rows.
constexpr const char* kRows =
    "data number    number of points\r\n"
    "         0              0 [a.bmp ]\r\n"
    "         1              0 [b.bmp ]\r\n"
    "         2              0 [c.bmp ]\r\n"
    "         3              0 [d.bmp ]\r\n";

// HintLog records the hints sent through the fixture's document; RowListCommands is the same
// fixture under a second name.
struct ColumnActions : RowListFixture {
    HintLog log{doc};
    // ASSERT stops the calling test when OpenText refuses the text.
    void Open(const char* text = kRows) { ASSERT_TRUE(OpenText(text)); }
};
using RowListCommands = ColumnActions;

}  // namespace

TEST_F(ColumnActions, FieldLabelsStepAndSpecialRowsRefuse)
{
    Open();
    // A field-column click on the first special row is refused with one message.
    window.selected = {list.ItemCount() - 2};
    list.OnColumnClick(kColField);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "止まり木項目は変更できません。");
    ui.Clear();
    window.selected = {list.ItemCount() - 1};
    list.ToggleFieldLabels();
    EXPECT_EQ(ui.messages[0].text, "止まり木とデルタ項目は変更できません。");

    ui.Clear();
    // Rows 0 and 2 become chain rows: ToggleFieldLabels still returns 3 for the three selected
    // rows, one refusal is shown, only row 1 takes the label fld1 and row 0 stays empty.
    Row(0).m_nKind = kRowKindChain;  // a zoom-up row: refused once
    Row(2).m_nKind = kRowKindChain;
    window.selected = {0, 1, 2};
    EXPECT_EQ(list.ToggleFieldLabels(), 3);
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(list.ItemText(1, kColField), "fld1");
    EXPECT_EQ(list.ItemText(0, kColField), "");
    EXPECT_EQ(doc.m_bRowsEdited, 1);

    ui.Clear();
    // An empty selection gets its own message.
    window.selected = {};
    list.ToggleFieldLabels();
    EXPECT_EQ(ui.messages[0].text, "飛んでいるか止まったゾルベル君の項目を選択して下さい。");
}

TEST_F(ColumnActions, DeleteAllGoesOnWithoutQuestions)
{
    Open();
    Row(0).m_dots = {{1, 1}, {2, 2}};
    Row(2).m_dots = {{3, 3}};
    window.selected = {0, 1, 2};
    // kDialogAll answers the first question for every later row, so one question is asked though
    // rows 0 and 2 both hold dots; it names row 0, its file and its 2 dots.
    host.deleteAnswers = {kDialogAll};
    list.OnColumnClick(kColDots);
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0], "Number:    0\nFilename:  a.bmp\n\n点 2 を削除しますよ！");
    EXPECT_TRUE(Row(0).m_dots.empty());
    EXPECT_TRUE(Row(2).m_dots.empty());
    // The count of selected rows is then shown.
    EXPECT_EQ(ui.messages[0].text, "3 lines are selected");
    EXPECT_EQ(doc.m_bPointModified, 1);

    // Asked row by row: a row without any is skipped, Cancel stops at its row.
    Row(0).m_lines.resize(1);
    // Answers are taken in order: OK empties row 0's line, the Cancel at row 1 stops there, so
    // rows 1 and 2 keep theirs after two questions.
    Row(1).m_lines.resize(2);
    Row(2).m_lines.resize(1);
    host.questions.clear();
    host.deleteAnswers = {kDialogOk, kDialogCancel};
    list.OnColumnClick(kColLines);
    EXPECT_EQ(host.questions.size(), 2u);
    EXPECT_TRUE(Row(0).m_lines.empty());
    EXPECT_EQ(Row(1).m_lines.size(), 2u);
    EXPECT_EQ(Row(2).m_lines.size(), 1u);
}

TEST_F(ColumnActions, ReferenceConversions)
{
    Open();
    // The midpoint of (1000, 2000) and (3000, 6000) is ((1000 + 3000) / 2, (2000 + 6000) / 2) =
    // (2000, 4000).
    Row(1).m_refPoints = {{1000, 2000}, {3000, 6000}};
    Row(1).m_dots = {{9, 9}};
    window.selected = {1};
    // The host returns choice 3 with erase 0; the dialog was shown the list's kept values (choice
    // 0, erase 1), and the list keeps 3 afterwards.
    host.convertChoice = 3;
    host.convertErase = 0;
    host.deleteAnswers = {kDialogOk};
    list.OnColumnClick(kColReference);
    // The kept choice was shown; the midpoint became a dot, the reference stays.
    EXPECT_EQ(host.shownChoice, 0);
    EXPECT_EQ(host.shownErase, 1);
    EXPECT_EQ(list.m_nConvertChoice, 3);
    ASSERT_EQ(Row(1).m_dots.size(), 2u);
    EXPECT_EQ(Row(1).m_dots[1], Vec2(2000, 4000));
    EXPECT_EQ(Row(1).RefPointCount(), 2);
    // The dots column shows the new count, 2.
    EXPECT_EQ(list.ItemText(1, kColDots), "2");

    // Choices 5 to 7 with the erase flag: nothing emptied, nothing added.
    for (int choice : {5, 6, 7}) {
        host.convertChoice = choice;
        host.convertErase = 1;
        host.deleteAnswers = {kDialogOk};
        list.OnColumnClick(kColReference);
        EXPECT_EQ(Row(1).m_dots.size(), 2u) << choice;
    }
    // A line with erase; then choice 0 deletes the reference.
    host.convertChoice = 1;
    host.deleteAnswers = {kDialogOk};
    list.OnColumnClick(kColReference);
    ASSERT_EQ(Row(1).m_lines.size(), 1u);
    EXPECT_EQ(Row(1).m_lines[0].m_points[1], Vec2(3000, 6000));
    // Choice 0 removes both reference points and the column shows empty text.
    host.convertChoice = 0;
    host.deleteAnswers = {kDialogOk};
    list.OnColumnClick(kColReference);
    EXPECT_EQ(Row(1).RefPointCount(), 0);
    EXPECT_EQ(list.ItemText(1, kColReference), "");
}

TEST_F(ColumnActions, RowsAreReclassifiedAfterADeletion)
{
    Open();
    CRowRecord& row = Row(2);
    // A "*Cell_" name with the trace-prepared kind and four S points; deleting them through the
    // base column clears the points, the low two kind bits fall back to kRowKindImage and the
    // column shows "---".
    row.m_strName = "*Cell_00001";
    row.m_nKind = kRowKindTracePrepared;
    row.m_sPoints = {{1, 1}, {2, 2}, {3, 3}, {4, 4}};
    window.selected = {2};
    host.deleteAnswers = {kDialogOk};
    list.OnColumnClick(kColBase);
    EXPECT_EQ(row.SPointCount(), 0);
    EXPECT_EQ(row.m_nKind & 3, kRowKindImage);
    EXPECT_EQ(list.ItemText(2, kColBase), "---");
}

// Comments and names through their columns: a text confirmed as it stands marks nothing; a
// changed one is the row's, and the point file is marked after the last selected row (or at the
// Cancel that ends the command), as every column's action marks it.
TEST_F(ColumnActions, CommentsAndNamesAreEditedRowByRow)
{
    Open();
    // The name confirmed unchanged: the host logs the text it showed, and neither flag is set.
    host.textAnswers = {std::string("d.bmp")};
    window.selected = {3};
    list.OnColumnClick(kColImage);
    EXPECT_EQ(host.edited.back(), (std::pair<int, std::string>{191, "d.bmp"}));
    EXPECT_EQ(doc.m_bRowsEdited, 0);
    EXPECT_EQ(doc.m_bPointModified, 0) << "nothing changed";
    EXPECT_FALSE(doc.IsModified());

    window.selected = {0, 1, 2};
    // Two answers for three rows: row 0 gets "first", the nullopt is a Cancel at row 1 that ends
    // the command, so row 2 is never asked; edited holds the earlier name entry plus these two: 1
    // + 2 = 3.
    host.textAnswers = {std::string("first"), std::nullopt};
    list.OnColumnClick(kColComment);
    EXPECT_EQ(Row(0).m_strComment, "first");
    EXPECT_EQ(Row(1).m_strComment, "");
    EXPECT_EQ(host.edited.size(), 3u);
    EXPECT_EQ(host.edited[1].first, 151);
    EXPECT_EQ(doc.m_bRowsEdited, 1);
    EXPECT_EQ(doc.m_bPointModified, 1) << "marked at the Cancel after a changed row";
    // Setting the comment back to the empty text it was read with clears the rows-edited flag,
    // while the point-file mark from the earlier change stays, so the document still counts as
    // modified.
    host.textAnswers = {std::string("")};
    window.selected = {0};
    list.OnColumnClick(kColComment);
    EXPECT_EQ(doc.m_bRowsEdited, 0) << "the comment is back as it was read";
    EXPECT_EQ(doc.m_bPointModified, 1) << "the point file's mark stays until a save";
    EXPECT_TRUE(doc.IsModified());

    // A real rename sets both flags again, and the frame title carries the (*) mark after its
    // bracket.
    host.textAnswers = {std::string("e.bmp")};
    window.selected = {3};
    list.OnColumnClick(kColImage);
    EXPECT_EQ(Row(3).m_strName, "e.bmp");
    EXPECT_EQ(doc.m_bRowsEdited, 1);
    EXPECT_EQ(doc.m_bPointModified, 1);
    EXPECT_NE(BuildFrameTitle(doc).find("](*)   Header"), std::string::npos)
        << BuildFrameTitle(doc);
}

TEST_F(RowListCommands, ContextMenuRowsAndEnables)
{
    Open();
    // Both special rows and -1 (no row) give no context menu.
    EXPECT_FALSE(list.PrepareContextMenu(list.ItemCount() - 2));
    EXPECT_FALSE(list.PrepareContextMenu(list.ItemCount() - 1));
    EXPECT_FALSE(list.PrepareContextMenu(-1));
    // A chain of one point cannot become a Curve; the next row's three points, tip 3, can.
    Row(1).m_chainPoints = {{1000, 1000}};
    Row(1).m_nChainTip = 1;
    ASSERT_TRUE(list.PrepareContextMenu(1));
    EXPECT_FALSE(list.CanChainToCurve());
    EXPECT_TRUE(list.CanSelectAll());

    // The row's chain as a Curve; the units in force come back afterwards.
    Row(2).m_chainPoints = {{1000, 1000}, {2000, 3000}, {5000, 5000}};
    Row(2).m_nChainTip = 3;
    Row(2).m_strName = "";
    ASSERT_TRUE(list.PrepareContextMenu(2));
    EXPECT_TRUE(list.CanChainToCurve());
    // UnitScale is 1000 before and after OnChainToCurve, and BlankImageMode ends at 0; the Curve
    // is registered on the reference layer.
    EXPECT_EQ(UnitScale, 1000.0);
    list.OnChainToCurve();
    EXPECT_EQ(UnitScale, 1000.0);
    EXPECT_EQ(BlankImageMode, 0);
    const CFigureList* curves = doc.GetFigureList(ID_FIG_LCHAIN, LAYER_REF);
    ASSERT_NE(curves, nullptr);
    EXPECT_FALSE(curves->empty());

    // While a frame range is started (m_nRangeFirst 0) the menu is refused; -1 clears it for the
    // later checks.
    doc.m_nRangeFirst = 0;
    EXPECT_FALSE(list.PrepareContextMenu(1));
    doc.m_nRangeFirst = -1;
}

TEST_F(RowListCommands, SelectingRowsByRange)
{
    // Twelve image rows, numbered 0 to 11, each with its own file.
    std::string text = "data number    number of points\r\n";
    for (int i = 0; i < 12; ++i)
        text += platform::Format("%10d              0 [i%d.bmp ]\r\n", i, i);
    Open(text.c_str());
    RowSelectValues answer;
    // Start 2, end 8, interval 3 select 2 + 3k up to 8: rows 2, 5 and 8.
    answer.start = 2;
    answer.end = 8;
    answer.interval = 3;
    host.selectAnswer = answer;
    list.OnSelectRows();
    // selections logs every change; the map keeps each item's last state and returns the items in
    // order.
    auto selectedAfter = [&] {
        std::vector<int> on;
        std::map<int, bool> state;
        for (auto [item, selected] : window.selections)
            state[item] = selected;
        for (auto [item, selected] : state)
            if (selected)
                on.push_back(item);
        return on;
    };
    EXPECT_EQ(selectedAfter(), (std::vector<int>{2, 5, 8}));
    EXPECT_EQ(list.m_bCanCut, 1);
    // The dialog was shown bottom 11, the last of the 12 rows, and an info text with the top and
    // bottom of all rows and of the image rows.
    EXPECT_EQ(host.selectShown[0].bottom, 11u);
    EXPECT_EQ(host.selectShown[0].info,
              "Top:                0              Bottom:               11\n"
              "Image Top:        0              Image Bottom:      11");

    window.selections.clear();
    // Inverse selects every other row of the list: 12 - 3 = 9 rows.
    answer.inverse = 1;
    host.selectAnswer = answer;
    list.OnSelectRows();
    EXPECT_EQ(selectedAfter(), (std::vector<int>{0, 1, 3, 4, 6, 7, 9, 10, 11}));
    // The values are kept for the next use.
    EXPECT_EQ(KeptRowSelectValues().interval, 3u);

    // An interval of 0 selects as 1 does.
    window.selections.clear();
    answer.inverse = 0;
    answer.interval = 0;
    answer.start = 4;
    answer.end = 6;
    host.selectAnswer = answer;
    list.OnSelectRows();
    EXPECT_EQ(selectedAfter(), (std::vector<int>{4, 5, 6}));
    // The kept values are reset so they do not carry into later tests.
    KeptRowSelectValues() = RowSelectValues{};
}

TEST_F(RowListCommands, JumpsAndLoadsWithoutImageRows)
{
    // A single track row and no image rows: ImageTop is -1, and the top and bottom loads neither
    // load nor activate the image view.
    Open(
        "data number    number of points\r\n"
        "        20              0 [*Cell_00001*a.bmp*b.bmp]<x>\r\n");
    EXPECT_EQ(list.ImageTop(), -1);
    list.OnTopLoad();
    list.OnBottomLoad();
    EXPECT_EQ(list.m_nLoadedRow, -1);
    EXPECT_EQ(log.Count(HINT_ACTIVATE_IMAGE_VIEW), 0);

    // The load boxes the user left ticked show cleared for this use; its OK keeps the ticks.
    const int loadAfterJump = theProgramSettings.loadAfterJump;
    // Both load settings are 1, yet with no image row the jump dialog shows load disabled and
    // unticked, and the settings stay 1; the saved value is restored at the end.
    theProgramSettings.loadAfterJump = 1;
    KeptRowSelectValues().loadFirst = 1;
    JumpValues jump;
    jump.line = 0;
    jump.load = 0;
    host.jumpAnswer = jump;
    list.OnJumpToLine();
    ASSERT_EQ(host.jumpShown.size(), 1u);
    EXPECT_EQ(host.jumpShown[0].enableLoad, 0);
    EXPECT_EQ(host.jumpShown[0].load, 0);
    EXPECT_EQ(theProgramSettings.loadAfterJump, 1);
    // Only a scroll, and the image view is still activated.
    EXPECT_EQ(list.m_nLoadedRow, -1);
    EXPECT_EQ(window.shown.back(), 0);
    EXPECT_EQ(log.Count(HINT_ACTIVATE_IMAGE_VIEW), 1);
    // With no answer, a Cancel, the image view is activated all the same: the count goes to 2.
    host.jumpAnswer.reset();
    list.OnJumpToLine();
    EXPECT_EQ(log.Count(HINT_ACTIVATE_IMAGE_VIEW), 2);

    // The select dialog follows the same rule for its load box and keeps loadFirst at 1.
    host.selectAnswer = RowSelectValues{};
    list.OnSelectRows();
    EXPECT_EQ(host.selectShown[0].enableLoad, 0);
    EXPECT_EQ(host.selectShown[0].loadFirst, 0);
    EXPECT_EQ(KeptRowSelectValues().loadFirst, 1);
    KeptRowSelectValues() = RowSelectValues{};
    KeptJumpLine() = 0;
    theProgramSettings.loadAfterJump = loadAfterJump;
}

TEST_F(RowListCommands, SelectAllStopsAtTheSpecialRows)
{
    Open();
    // Select All marks the four image rows 0 to 3, neither special row, and enables cut.
    list.OnSelectAll();
    std::vector<int> items;
    for (auto [item, on] : window.selections)
        if (on)
            items.push_back(item);
    EXPECT_EQ(items, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(list.m_bCanCut, 1);
}

TEST(RowListDialogValues, RowSelectRules)
{
    // Leaving the start field pulls start 30 down to bottom 20 and keeps end at or above it.
    RowSelectValues v;
    v.bottom = 20;
    v.start = 30;
    v.OnStartLeft();
    EXPECT_EQ(v.start, 20u);
    EXPECT_GE(v.end, 20u);

    v = RowSelectValues{};
    // With loadFirst on, the range is held to image rows 2 to 15: end 18 becomes 15, start 0
    // becomes 2.
    v.bottom = 20;
    v.imageTop = 2;
    v.imageBottom = 15;
    v.start = 0;
    v.end = 18;
    v.loadFirst = 1;
    v.OnLoadClicked();
    EXPECT_EQ(v.end, 15u);
    EXPECT_EQ(v.start, 2u);

    // OnOpen clamps end 9 and start 7 to bottom 5 and lifts interval 0 to 1; leaving the end field
    // then pulls start 9 back to 5.
    v = RowSelectValues{};
    v.bottom = 5;
    v.end = 9;
    v.start = 7;
    v.interval = 0;
    v.OnOpen();
    EXPECT_EQ(v.end, 5u);
    EXPECT_EQ(v.start, 5u);
    EXPECT_EQ(v.interval, 1u);
    v.start = 9;
    v.OnEndLeft();
    EXPECT_EQ(v.start, 5u);
}

TEST(RowListDialogValues, JumpAndTailRules)
{
    JumpValues j;
    j.line = 40;
    j.bottom = 25;
    j.imageTop = 3;
    j.imageBottom = 22;
    j.load = 0;
    j.OnOpen();
    EXPECT_EQ(j.line, 25u);
    j.line = 40;
    j.load = 1;
    j.OnOpen();
    EXPECT_EQ(j.line, 22u);
    j.line = 1;
    j.OnLineLeft();
    EXPECT_EQ(j.line, 3u);

    TailDialogValues t;
    t.lower = 1;
    t.upper = 4;
    // n is valid only from lower to upper inclusive: 1 and 4 pass, 0 and 5 fail.
    for (auto [n, ok] :
         std::vector<std::pair<unsigned, bool>>{{0, false}, {1, true}, {4, true}, {5, false}}) {
        t.n = n;
        EXPECT_EQ(t.Valid(), ok) << n;
    }
    // A chain too short for any cut has no valid n.
    t.lower = 1;
    t.upper = 0;
    t.n = 0;
    EXPECT_FALSE(t.Valid());
    t.n = 1;
    EXPECT_FALSE(t.Valid());
}
