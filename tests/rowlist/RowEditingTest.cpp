// Editing the list: number edits, cut, copy, paste, undo, renumber, sort and its undo; the
// point file written afterwards shows what the edits did.

#include "RowListFixture.h"

#include "document/ParamRecord.h"

#include <algorithm>
#include <functional>
#include <set>

namespace {

// Rows named r0 .. r(n-1) numbered by `numbers`.
std::string RowsText(const std::vector<int>& numbers)
{
    std::string text = "data number    number of points\r\n";
    for (std::size_t i = 0; i < numbers.size(); ++i)
        text += platform::Format("%10d              0 [r%zu.bmp ]\r\n", numbers[i], i);
    return text;
}

struct RowEditing : RowListFixture {
    void Open(const std::vector<int>& numbers)
    {
        doc.OnNewDocument();
        ASSERT_TRUE(OpenText(RowsText(numbers)));
    }
    // The names of the rows in list order (special rows left out).
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (int i = 0; i + 2 < list.ItemCount(); ++i)
            names.push_back(Row(i).m_strName.substr(0, Row(i).m_strName.find('.')));
        return names;
    }
    std::vector<int> Numbers()
    {
        std::vector<int> numbers;
        for (int i = 0; i + 2 < list.ItemCount(); ++i)
            numbers.push_back(Row(i).m_nNumber);
        return numbers;
    }
    void Select(std::vector<int> items) { window.selected = std::move(items); }
};

using NameList = std::vector<std::string>;

}  // namespace

TEST_F(RowEditing, CutPasteAndTwoUndosPutRowsBack)
{
    Open({0, 1, 2, 3, 4, 5, 6});
    Select({3, 4, 5});
    list.OnEditCut();
    EXPECT_EQ(Names(), (NameList{"r0", "r1", "r2", "r6"}));
    EXPECT_EQ(list.m_cutStack.size(), 3u);
    EXPECT_TRUE(list.CanUndo());
    EXPECT_EQ(doc.m_editCounts[0], 1);
    EXPECT_EQ(doc.m_editMarks[3], 1);

    Select({1});
    list.m_nClickedRow = 1;
    ASSERT_TRUE(list.CanPaste());
    list.OnEditPaste();
    EXPECT_EQ(Names(), (NameList{"r0", "r3", "r4", "r5", "r1", "r2", "r6"}));
    EXPECT_FALSE(list.CanPaste());

    list.OnEditUndo();
    EXPECT_EQ(Names(), (NameList{"r0", "r1", "r2", "r6"}));
    EXPECT_EQ(list.m_cutStack.size(), 3u);
    EXPECT_EQ(list.m_bCanPaste, 1);
    list.OnEditUndo();
    EXPECT_EQ(Names(), (NameList{"r0", "r1", "r2", "r3", "r4", "r5", "r6"}));
    EXPECT_FALSE(list.CanUndo());
    EXPECT_EQ(list.m_bCanPaste, 0);
    EXPECT_EQ(doc.m_editCounts[0], 0);
    EXPECT_EQ(doc.m_editMarks[3], 0);
    EXPECT_EQ(list.ItemCount(), Rows());
}

TEST_F(RowEditing, CopyThenUndoLeavesTheListAsItWas)
{
    Open({0, 1, 2, 3});
    const auto before = SavedRows();
    Select({1, 2});
    list.OnEditCopy();
    EXPECT_EQ(list.m_cutStack.size(), 2u);
    EXPECT_NE(list.m_cutStack.back().row, &Row(2));
    list.OnEditUndo();
    EXPECT_TRUE(list.m_cutStack.empty());
    EXPECT_EQ(SavedRows(), before);

    // A copy pasted twice needs a second copy: the stack empties with the first paste.
    Select({0});
    list.OnEditCopy();
    Select({3});
    list.OnEditPaste();
    EXPECT_EQ(Names(), (NameList{"r0", "r1", "r2", "r0", "r3"}));
    EXPECT_NE(&Row(0), &Row(3));
}

TEST_F(RowEditing, SpecialRowsAreNeverCutCopiedOrPastedBelow)
{
    Open({0, 1, 2});
    const int select = 3, interval = 4;
    // Only "Select Image", or "No. Intval" picked alone with Ctrl: nothing cut.
    for (std::vector<int> picked : {std::vector<int>{select}, std::vector<int>{interval},
                                    std::vector<int>{select, interval}}) {
        ui.Clear();
        Select(picked);
        list.OnEditCut();
        EXPECT_EQ(list.ItemCount(), 5);
        EXPECT_EQ(Row(select).m_strName, "Select Image");
        EXPECT_EQ(Row(interval).m_strName, "No. Intval");
        EXPECT_FALSE(ui.messages.empty());
        EXPECT_TRUE(list.m_cutStack.empty());
    }
    // A row with "No. Intval" picked too: the row is cut, the special rows stay.
    Select({1, interval});
    list.OnEditCut();
    EXPECT_EQ(Names(), (NameList{"r0", "r2"}));
    EXPECT_EQ(Row(list.ItemCount() - 1).m_strName, "No. Intval");
    EXPECT_EQ(Row(list.ItemCount() - 2).m_strName, "Select Image");
    // Pasted at "No. Intval": it goes in before "Select Image".
    Select({list.ItemCount() - 1});
    list.OnEditPaste();
    EXPECT_EQ(Names(), (NameList{"r0", "r2", "r1"}));
    EXPECT_EQ(Row(list.ItemCount() - 2).m_strName, "Select Image");

    ui.Clear();
    Select({interval - 2, interval - 1, interval});
    list.OnEditCopy();
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "止まり木とデルタ項目はコピーできません。");
    EXPECT_EQ(list.m_cutStack.size(), 1u);
    ui.Clear();
    Select({interval - 1});
    list.OnEditCopy();
    EXPECT_EQ(ui.messages[0].text, "止まり木項目はコピーできません。");
}

TEST_F(RowEditing, RenumberPlainAndDistinct)
{
    Open({5, 5, 5, 6});
    doc.m_params.m_nRenumberBase = 10;
    list.OnRenumber(true);
    EXPECT_EQ(Numbers(), (std::vector<int>{10, 11, 12, 13}));
    EXPECT_EQ(host.baseCommits, 1);
    EXPECT_EQ(doc.m_params.m_nNextNumber, Row(4).m_nNumber);
    EXPECT_EQ(doc.m_editMarks[0], 1);

    Open({5, 5, 5, 6});
    doc.m_params.m_nRenumberBase = 10;
    list.OnRenumber(false);
    EXPECT_EQ(Numbers(), (std::vector<int>{10, 10, 10, 11}));
    // Two selected rows: only they move, from the base on.
    Select({1, 3});
    doc.m_params.m_nRenumberBase = -4;
    list.OnRenumber(false);
    EXPECT_EQ(Numbers(), (std::vector<int>{10, -4, 10, -3}));
    // Numbers near the ends of int saturate instead of wrapping.
    Select({});
    Row(0).m_nNumber = INT32_MIN;
    doc.m_params.m_nRenumberBase = INT32_MAX;
    list.OnRenumber(false);
    EXPECT_EQ(Row(1).m_nNumber, INT32_MAX);
}

TEST_F(RowEditing, SortAndItsUndo)
{
    Open({1, 2, 3, 4});
    list.OnSortRows();
    EXPECT_FALSE(list.CanUndoSort());
    EXPECT_EQ(doc.m_editCounts[1], 0);

    Open({30, 10, INT32_MIN, 20, INT32_MAX, 10});
    list.OnSortRows();
    EXPECT_EQ(Numbers(), (std::vector<int>{INT32_MIN, 10, 10, 20, 30, INT32_MAX}));
    // Equal numbers keep their order.
    EXPECT_EQ(Names(), (NameList{"r2", "r1", "r5", "r3", "r0", "r4"}));
    EXPECT_TRUE(list.CanUndoSort());
    EXPECT_EQ(doc.m_editMarks[3], 1);
    list.OnUndoSort();
    EXPECT_EQ(Names(), (NameList{"r0", "r1", "r2", "r3", "r4", "r5"}));
    EXPECT_FALSE(list.CanUndoSort());
    EXPECT_EQ(doc.m_editCounts[1], 0);
}

TEST_F(RowEditing, UndoAfterASortNeverDeletesOrOwnsARowTwice)
{
    Open({5, 4, 3, 2, 1, 0});
    Select({0, 1});
    list.OnEditCut();
    Select({2});
    list.OnEditPaste();
    list.OnSortRows();
    // Undo waits: the actions' indices name other rows in the sorted list.
    EXPECT_FALSE(list.CanUndo());
    list.OnEditUndo();
    EXPECT_EQ(Numbers(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // After the undo of the sort the history is whole again: the paste, then the cut.
    list.OnUndoSort();
    EXPECT_TRUE(list.CanUndo());
    list.OnEditUndo();
    EXPECT_EQ(Names(), (NameList{"r2", "r3", "r4", "r5"}));
    list.OnEditUndo();
    EXPECT_EQ(Names(), (NameList{"r0", "r1", "r2", "r3", "r4", "r5"}));
    EXPECT_TRUE(list.m_cutStack.empty());
    const auto rows = SavedRows();
    EXPECT_EQ(rows.size(), 6u);
    EXPECT_EQ(std::set<std::string>(rows.begin(), rows.end()).size(), 6u);
}

// Cut rows outlive a first sort: paste stays enabled and puts them in the sorted list; the undo
// of the sort leaves rows pasted since then where they stand. A second sort ends the history.
TEST_F(RowEditing, CutRowsSurviveASortAndArePastedAfterIt)
{
    Open({3, 1, 2, 0});
    Select({2});
    list.m_nClickedRow = 2;
    list.OnEditCut();
    list.OnSortRows();
    EXPECT_EQ(Names(), (NameList{"r3", "r1", "r0"}));
    ASSERT_EQ(list.m_cutStack.size(), 1u);
    EXPECT_TRUE(list.CanPaste());
    EXPECT_TRUE(list.CanUndoSort());
    EXPECT_FALSE(list.CanUndo());
    EXPECT_FALSE(list.CanCut());
    Select({1});
    list.OnEditPaste();
    EXPECT_EQ(Names(), (NameList{"r3", "r2", "r1", "r0"}));
    EXPECT_TRUE(list.CanUndo());
    const auto saved = SavedRows();
    ASSERT_EQ(saved.size(), 4u);
    EXPECT_NE(saved[1].find("[r2.bmp"), std::string::npos) << saved[1];

    list.OnUndoSort();
    EXPECT_EQ(Names(), (NameList{"r0", "r2", "r1", "r3"}));
    EXPECT_EQ(list.ItemCount(), Rows());
    EXPECT_EQ(Row(list.ItemCount() - 2).m_strName, "Select Image");

    // Cut again, sort, sort again (renumbered in between): the second sort drops the cut row.
    Select({1});
    list.OnEditCut();
    list.OnSortRows();
    EXPECT_EQ(list.m_cutStack.size(), 1u);
    Row(0).m_nNumber = 9;
    list.OnSortRows();
    EXPECT_TRUE(list.m_cutStack.empty());
    EXPECT_FALSE(list.CanPaste());
    EXPECT_EQ(Names(), (NameList{"r1", "r0", "r3"}));
}

// Sorting while a row is loaded: the sort's flags wait in the parked ones, so that after the
// release undo sort is offered and undo is not.
TEST_F(RowEditing, SortWhileARowIsLoadedSetsTheParkedFlags)
{
    Open({2, 1, 0});
    Select({0});
    list.m_nClickedRow = 0;
    list.OnEditCut();
    list.MarkRowLoaded(1);
    EXPECT_FALSE(list.CanUndoSort());
    list.OnSortRows();
    EXPECT_EQ(Names(), (NameList{"r2", "r1"}));
    EXPECT_EQ(list.m_nLoadedRow, 0);
    EXPECT_FALSE(list.CanPaste()) << "parked while the row is loaded";
    list.ReleaseLoadedRow();
    EXPECT_TRUE(list.CanUndoSort());
    EXPECT_FALSE(list.CanUndo());
    EXPECT_TRUE(list.CanPaste());
    list.OnUndoSort();
    EXPECT_EQ(Names(), (NameList{"r1", "r2"}));
    EXPECT_TRUE(list.CanUndo());
}

TEST_F(RowEditing, NumberEdits)
{
    Open({1, 2});
    const int interval = list.ItemCount() - 1, select = interval - 1;
    EXPECT_TRUE(list.EndNumberEdit(interval, "+3"));
    EXPECT_EQ(list.ItemText(interval, kColNumber), "+3");
    EXPECT_EQ(doc.m_params.m_nNumberStep, 3);
    EXPECT_TRUE(list.EndNumberEdit(select, " 40"));
    EXPECT_EQ(doc.m_params.m_nNextNumber, 40);
    EXPECT_TRUE(list.EndNumberEdit(0, "-7"));
    EXPECT_EQ(Row(0).m_nNumber, -7);
    EXPECT_EQ(doc.m_editMarks[0], 1);
    EXPECT_TRUE(list.EndNumberEdit(0, ""));  // ignored
    EXPECT_EQ(Row(0).m_nNumber, -7);
    for (const char* bad : {"1a", "99999999999", "-", "1-2", "2147483648"}) {
        ui.Clear();
        EXPECT_FALSE(list.EndNumberEdit(0, bad)) << bad;
        ASSERT_EQ(ui.messages.size(), 1u) << bad;
        EXPECT_EQ(ui.messages[0].text, "整数値を入力して下さい");
        EXPECT_EQ(Row(0).m_nNumber, -7);
    }
    // Back at the saved number: the count of number edits goes down again.
    const int edits = doc.m_editCounts[3];
    EXPECT_TRUE(list.EndNumberEdit(0, "1"));
    EXPECT_EQ(doc.m_editCounts[3], edits - 1);
}

// Every command that counts row edits, from one table. A use that leaves every value as it was
// counts nothing: no mark, nothing to ask at the close, and a real edit after it marks the
// document. The way back to the saved state clears the marks. After a save the counting starts
// from what was written: the way back to the values before the save is an edit again.
TEST_F(RowEditing, EveryCountedCommandCountsFromTheSavedState)
{
    using Step = std::function<void()>;
    auto column = [&](int col, std::vector<int> items, std::vector<std::string> answers) {
        Select(std::move(items));
        for (std::string& a : answers)
            host.textAnswers.push_back(std::move(a));
        list.OnColumnClick(col);
    };
    auto renumber = [&](int base, bool distinct) {
        Select({});
        doc.m_params.m_nRenumberBase = base;
        list.OnRenumber(distinct);
    };
    auto act = [&](std::vector<int> items, void (CRowListLogic::*command)()) {
        Select(items);
        list.m_nClickedRow = items.empty() ? -1 : items.front();
        (list.*command)();
    };
    auto toggles = [&](int n) {
        for (int k = 0; k < n; ++k)
            column(kColField, {1}, {});
    };
    struct Case {
        const char* name;
        std::vector<int> numbers;
        EditCounter counter;
        int mark;
        Step unchanged;  // leaves every value as it was
        Step edit;       // a real change
        Step back;       // back to the saved state
    };
    const std::vector<Case> cases = {
        {"number edit",
         {0, 1, 2, 3, 4},
         EditCounter::Numbers,
         0,
         [&] { EXPECT_TRUE(list.EndNumberEdit(1, "1")); },
         [&] { EXPECT_TRUE(list.EndNumberEdit(1, "7")); },
         [&] { EXPECT_TRUE(list.EndNumberEdit(1, "1")); }},
        {"renumber",
         {0, 1, 2, 3, 4},
         EditCounter::Numbers,
         0,
         [&] { renumber(0, false); },
         [&] { renumber(5, false); },
         [&] { renumber(0, false); }},
        {"renumber with Shift",
         {0, 1, 2, 3, 4},
         EditCounter::Numbers,
         0,
         [&] { renumber(0, true); },
         [&] { renumber(5, true); },
         [&] { renumber(0, true); }},
        {"field labels",
         {0, 1, 2, 3, 4},
         EditCounter::Fields,
         0,
         [&] { toggles(4); },
         [&] { toggles(1); },
         [&] { toggles(3); }},
        {"comments",
         {0, 1, 2, 3, 4},
         EditCounter::Comments,
         2,
         [&] {
             column(kColComment, {0, 1}, {"", ""});
         },
         [&] { column(kColComment, {1}, {"note"}); },
         [&] { column(kColComment, {1}, {""}); }},
        {"names",
         {0, 1, 2, 3, 4},
         EditCounter::Names,
         1,
         [&] { column(kColImage, {1}, {"r1.bmp"}); },
         [&] { column(kColImage, {1}, {"other.bmp"}); },
         [&] { column(kColImage, {1}, {"r1.bmp"}); }},
        {"sort",
         {1, 0, 2, 3, 4},
         EditCounter::Sort,
         3,
         [&] {
             list.OnSortRows();
             list.OnUndoSort();
         },
         [&] { list.OnSortRows(); },
         [&] { list.OnUndoSort(); }},
        {"cut",
         {0, 1, 2, 3, 4},
         EditCounter::RowOrder,
         3,
         [&] {
             act({2}, &CRowListLogic::OnEditCopy);
             act({}, &CRowListLogic::OnEditUndo);
         },
         [&] { act({1}, &CRowListLogic::OnEditCut); },
         [&] { act({}, &CRowListLogic::OnEditUndo); }},
        {"cut and paste",
         {0, 1, 2, 3, 4},
         EditCounter::RowOrder,
         3,
         [&] {
             act({1}, &CRowListLogic::OnEditCut);
             act({}, &CRowListLogic::OnEditUndo);
         },
         [&] {
             act({1}, &CRowListLogic::OnEditCut);
             act({3}, &CRowListLogic::OnEditPaste);
         },
         [&] {
             act({}, &CRowListLogic::OnEditUndo);
             act({}, &CRowListLogic::OnEditUndo);
         }},
    };
    ScriptedFilePrompts prompts;
    // A column action that changed a text also marks the point file itself, back or not.
    auto unmarked = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(doc.m_editMarks, (std::array<int, 4>{0, 0, 0, 0}));
    };
    auto marked = [&](const Case& c, const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(doc.m_editMarks[static_cast<std::size_t>(c.mark)], 1);
        EXPECT_TRUE(doc.IsModified());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.numbers);
        const std::vector<std::string> opened = SavedRows();
        c.unchanged();
        EXPECT_EQ(SavedRows(), opened);
        EXPECT_EQ(doc.m_editCounts[static_cast<std::size_t>(c.counter)], 0);
        unmarked("unchanged");
        EXPECT_FALSE(doc.IsModified()) << "the close would ask";
        c.edit();
        EXPECT_NE(SavedRows(), opened);
        marked(c, "edited after the unchanged use");
        c.back();
        EXPECT_EQ(SavedRows(), opened);
        unmarked("back");

        c.edit();
        doc.OnSavePointFile();
        unmarked("saved");
        EXPECT_FALSE(doc.IsModified());
        c.back();
        marked(c, "back to the values before the save");
        c.edit();
        unmarked("at the saved values again");
    }
}

// Edit sequences from a table, applied to a point file; the saved file line by line.
TEST_F(RowEditing, EditSequencesGiveTheExpectedPointFile)
{
    struct Step {
        char op;  // x cut, c copy, v paste, u undo, s sort, S undo sort, r renumber, R distinct
        std::vector<int> selected;
    };
    struct Case {
        std::vector<int> numbers;
        std::vector<Step> steps;
        std::vector<std::string> expected;  // "number name"
    };
    const std::vector<Case> cases = {
        {{3, 1, 2}, {{'s', {}}}, {"1 r1", "2 r2", "3 r0"}},
        {{3, 1, 2}, {{'s', {}}, {'S', {}}}, {"3 r0", "1 r1", "2 r2"}},
        {{0, 1, 2, 3}, {{'x', {0}}, {'v', {2}}}, {"1 r1", "2 r2", "0 r0", "3 r3"}},
        {{0, 1, 2, 3},
         {{'c', {3}}, {'v', {0}}, {'r', {}}},
         {"0 r3", "-3 r0", "-2 r1", "-1 r2", "0 r3"}},
        {{0, 1, 2, 3},
         {{'x', {1, 2}}, {'u', {}}, {'x', {3}}, {'v', {0}}, {'u', {}}, {'u', {}}},
         {"0 r0", "1 r1", "2 r2", "3 r3"}},
        {{7, 7, 9}, {{'R', {}}}, {"0 r0", "1 r1", "3 r2"}},
        {{5, 6, 7, 8},
         {{'x', {0, 2}}, {'v', {1}}, {'s', {}}, {'u', {}}},
         {"5 r0", "6 r1", "7 r2", "8 r3"}},
    };
    for (std::size_t c = 0; c < cases.size(); ++c) {
        Open(cases[c].numbers);
        doc.m_params.m_nRenumberBase = 0;
        for (const Step& step : cases[c].steps) {
            Select(step.selected);
            list.m_nClickedRow = step.selected.empty() ? -1 : step.selected[0];
            switch (step.op) {
                case 'x':
                    list.OnEditCut();
                    break;
                case 'c':
                    list.OnEditCopy();
                    break;
                case 'v':
                    list.OnEditPaste();
                    break;
                case 'u':
                    list.OnEditUndo();
                    break;
                case 's':
                    list.OnSortRows();
                    break;
                case 'S':
                    list.OnUndoSort();
                    break;
                case 'r':
                    list.OnRenumber(false);
                    break;
                case 'R':
                    list.OnRenumber(true);
                    break;
            }
        }
        std::vector<std::string> got;
        for (const std::string& line : SavedRows()) {
            int number = 0;
            char name[64] = {};
            if (std::sscanf(line.c_str(), "%d %*d [%63[^ .]", &number, name) == 2)
                got.push_back(std::to_string(number) + " " + name);
        }
        EXPECT_EQ(got, cases[c].expected) << "case " << c;
    }
}

// 10^5 rows cut, pasted, sorted and renumbered: no row lost, none twice.
TEST_F(RowEditing, AHundredThousandRowsStayWhole)
{
    const int n = 100000;
    std::vector<int> numbers(n);
    for (int i = 0; i < n; ++i)
        numbers[static_cast<std::size_t>(i)] = (i * 7919) % n;
    Open(numbers);
    ASSERT_EQ(list.ItemCount(), n + 2);
    std::vector<int> every;
    for (int i = 0; i < n; i += 2)
        every.push_back(i);
    Select(every);
    list.OnEditCut();
    EXPECT_EQ(list.ItemCount(), n / 2 + 2);
    Select({100});
    list.OnEditPaste();
    EXPECT_EQ(list.ItemCount(), n + 2);
    list.OnSortRows();
    doc.m_params.m_nRenumberBase = 1;
    Select({});
    list.OnRenumber(false);
    list.OnUndoSort();
    Select({5, 6, 7});
    list.OnEditCopy();
    Select({0});
    list.OnEditPaste();
    list.OnEditUndo();

    const auto rows = SavedRows();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(n));
    std::set<std::string> names;
    for (const std::string& line : rows)
        names.insert(line.substr(line.find('[')));
    EXPECT_EQ(names.size(), static_cast<std::size_t>(n));
    EXPECT_EQ(list.ItemCount(), Rows());
}
