// Editing the list: number edits, cut, copy, paste, undo, renumber, sort and its undo; the
// point file written afterwards shows what the edits did.

#include "RowListFixture.h"

#include "document/ParamRecord.h"
#include "shell/FrameTitle.h"
#include "support/TypedIntegers.h"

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
    EXPECT_EQ(doc.m_bRowsEdited, 1);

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
    EXPECT_EQ(doc.m_bRowsEdited, 0);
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
    EXPECT_EQ(doc.m_bRowsEdited, 1);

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
    EXPECT_EQ(doc.m_bRowsEdited, 0);

    Open({30, 10, INT32_MIN, 20, INT32_MAX, 10});
    list.OnSortRows();
    EXPECT_EQ(Numbers(), (std::vector<int>{INT32_MIN, 10, 10, 20, 30, INT32_MAX}));
    // Equal numbers keep their order.
    EXPECT_EQ(Names(), (NameList{"r2", "r1", "r5", "r3", "r0", "r4"}));
    EXPECT_TRUE(list.CanUndoSort());
    EXPECT_EQ(doc.m_bRowsEdited, 1);
    list.OnUndoSort();
    EXPECT_EQ(Names(), (NameList{"r0", "r1", "r2", "r3", "r4", "r5"}));
    EXPECT_FALSE(list.CanUndoSort());
    EXPECT_EQ(doc.m_bRowsEdited, 0);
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
    const int step = Row(interval).m_nNumber, next = Row(select).m_nNumber;
    EXPECT_TRUE(list.EndNumberEdit(interval, "+3"));
    EXPECT_EQ(list.ItemText(interval, kColNumber), "+3");
    EXPECT_EQ(doc.m_params.m_nNumberStep, 3);
    EXPECT_TRUE(list.EndNumberEdit(select, " 40"));
    EXPECT_EQ(doc.m_params.m_nNextNumber, 40);
    EXPECT_TRUE(list.EndNumberEdit(0, "-7"));
    EXPECT_EQ(Row(0).m_nNumber, -7);
    EXPECT_EQ(doc.m_bRowsEdited, 1);
    EXPECT_TRUE(list.EndNumberEdit(0, ""));  // ignored
    EXPECT_EQ(Row(0).m_nNumber, -7);
    // Every typed text as the typed-integer reading takes it: a refused one gets the message
    // and keeps the number the row had.
    for (const testsupport::TypedInteger& c : testsupport::TypedIntegers()) {
        if (!*c.text)
            continue;
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        ASSERT_TRUE(list.EndNumberEdit(0, "-7"));
        ui.Clear();
        EXPECT_EQ(list.EndNumberEdit(0, c.text), c.value.has_value());
        if (c.value) {
            EXPECT_TRUE(ui.messages.empty());
            EXPECT_EQ(Row(0).m_nNumber, *c.value);
        } else {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].text, "整数値を入力して下さい");
            EXPECT_EQ(Row(0).m_nNumber, -7);
        }
    }
    // Back at the saved number, the two special rows still edited; then they too.
    EXPECT_TRUE(list.EndNumberEdit(0, "1"));
    EXPECT_EQ(doc.m_bRowsEdited, 1);
    EXPECT_TRUE(list.EndNumberEdit(interval, platform::Format("%+d", step)));
    EXPECT_EQ(doc.m_bRowsEdited, 1);
    EXPECT_TRUE(list.EndNumberEdit(select, std::to_string(next)));
    EXPECT_EQ(doc.m_bRowsEdited, 0);
    EXPECT_FALSE(doc.IsModified());
}

namespace {

// Rows d e f g h numbered 0 1 2 4 3: g and h out of order, so that a sort moves them. e holds a
// chain of two points, which a column action can delete.
const char* const kFiveRows =
    "data number    number of points\r\n"
    "         0              0 [d.bmp ]\r\n"
    "         1              2 [e.bmp ]\r\n0: 1000 1000 B\r\n1: 2000 2000 T\r\n"
    "         2              0 [f.bmp ]\r\n"
    "         4              0 [g.bmp ]\r\n"
    "         3              0 [h.bmp ]\r\n";

// The edit mark after any edits and undos, judged against what the list shows: the lines a
// save would write and the numbers of the two special rows, compared with those at the open or
// the last save.
struct EditMark : RowEditing {
    using Step = std::function<void()>;
    // A command that edits rows, and the command that takes its change back; `copies` when
    // the edit puts a new copy of a row into the list.
    struct Command {
        const char* name;
        Step edit;
        Step back;
        bool copies = false;
    };

    void OpenFive()
    {
        doc.OnNewDocument();
        ASSERT_TRUE(OpenText(kFiveRows));
        baseline = Shown();
        pointMarked = false;
    }
    std::vector<std::string> Shown()
    {
        std::vector<std::string> shown = SavedRows();
        for (int i = std::max(list.ItemCount() - 2, 0); i < list.ItemCount(); ++i)
            shown.push_back(Row(i).m_strName + " " + std::to_string(Row(i).m_nNumber));
        return shown;
    }
    void Save()
    {
        doc.OnSavePointFile();
        baseline = Shown();
        pointMarked = false;
    }
    // The title's mark and the close question say whether the rows differ from the file (or
    // `other`, where a row stands that is not the one saved, with the same values); the point
    // file's own mark, once a column action changed a text, stays until a save and the close
    // asks then too.
    void Check(const std::string& after, std::optional<bool> other = std::nullopt)
    {
        SCOPED_TRACE("after " + after);
        const bool differs = other.value_or(Shown() != baseline);
        EXPECT_EQ(BuildFrameTitle(doc).substr(0, 9), differs ? "  EDIT(*)" : "  EDIT( )");
        EXPECT_EQ(doc.m_bPointModified != 0, pointMarked) << "the point file's mark";
        EXPECT_EQ(doc.IsModified(), differs || pointMarked) << "the close asks";
    }
    // The rows named (absent rows left out), selected and clicked as the user does.
    void Pick(std::vector<const char*> names)
    {
        std::vector<int> items;
        for (const char* name : names)
            if (const int item = name ? Item(name) : -1; item >= 0)
                items.push_back(item);
        Select(items);
        list.m_nClickedRow = items.empty() ? -1 : items.front();
    }
    void Act(const char* row, void (CRowListLogic::*command)())
    {
        Pick({row});
        (list.*command)();
    }
    void Number(const char* row, const char* typed)
    {
        if (const int item = Item(row); item >= 0) {
            EXPECT_TRUE(list.EndNumberEdit(item, typed));
        }
    }
    void Column(int column, const char* row, std::vector<std::string> answers = {})
    {
        const std::vector<std::string> before = Shown();
        Pick({row});
        for (std::string& a : answers)
            host.textAnswers.push_back(std::move(a));
        list.OnColumnClick(column);
        host.textAnswers.clear();
        if ((column == kColComment || column == kColImage) && Shown() != before)
            pointMarked = true;
    }
    void Renumber(int base, bool distinct = false)
    {
        Pick({});
        doc.m_params.m_nRenumberBase = base;
        list.OnRenumber(distinct);
    }

    // Every command that edits rows and has a way back.
    std::vector<Command> Commands()
    {
        return {
            {"e's number 1 to 7", [this] { Number("e.bmp", "7"); },
             [this] { Number("e.bmp", "1"); }},
            {"Renumber from 5",
             [this] {
                 renumberedFrom = Row(0).m_nNumber;
                 Renumber(5);
             },
             [this] { Renumber(renumberedFrom); }},
            {"Renumber with Shift from 5",
             [this] {
                 renumberedFrom = Row(0).m_nNumber;
                 Renumber(5, true);
             },
             [this] { Renumber(renumberedFrom, true); }},
            {"d's field label", [this] { Column(kColField, "d.bmp"); },
             [this] {
                 for (int i = 0; i < 3; ++i)
                     Column(kColField, "d.bmp");
             }},
            {"h's comment", [this] { Column(kColComment, "h.bmp", {"note"}); },
             [this] { Column(kColComment, "h.bmp", {""}); }},
            {"g's name", [this] { Column(kColImage, "g.bmp", {"x.bmp"}); },
             [this] { Column(kColImage, "x.bmp", {"g.bmp"}); }},
            {"f cut", [this] { Act("f.bmp", &CRowListLogic::OnEditCut); },
             [this] { Act(nullptr, &CRowListLogic::OnEditUndo); }},
            {"f cut and pasted before d",
             [this] {
                 Act("f.bmp", &CRowListLogic::OnEditCut);
                 Act("d.bmp", &CRowListLogic::OnEditPaste);
             },
             [this] {
                 Act(nullptr, &CRowListLogic::OnEditUndo);
                 Act(nullptr, &CRowListLogic::OnEditUndo);
             }},
            {"e copied and pasted before h",
             [this] {
                 Act("e.bmp", &CRowListLogic::OnEditCopy);
                 Act("h.bmp", &CRowListLogic::OnEditPaste);
             },
             [this] { Act(nullptr, &CRowListLogic::OnEditUndo); }, true},
            {"Sorting", [this] { list.OnSortRows(); }, [this] { list.OnUndoSort(); }},
        };
    }

    std::vector<std::string> baseline;
    // A text changed through its column since the open or the last save.
    bool pointMarked = false;
    int renumberedFrom = 0;
    ScriptedFilePrompts prompts;
};

}  // namespace

// Each command alone: a use that leaves every value as it was marks nothing and hides nothing;
// the edit marks the document, the way back clears the mark. After a save the written rows are
// the saved ones: the way back to the values before the save is an edit then.
TEST_F(EditMark, EachCommandAloneAgainstTheSavedRows)
{
    const struct {
        const char* name;
        Step unchanged;
    } unchanged[] = {
        {"e's number typed as it stands", [this] { Number("e.bmp", "1"); }},
        {"Renumber from the first number", [this] { Renumber(0); }},
        {"Renumber with Shift from the first number", [this] { Renumber(0, true); }},
        {"d's field label round to its own",
         [this] {
             for (int i = 0; i < 4; ++i)
                 Column(kColField, "d.bmp");
         }},
        {"h's comment confirmed as it stands", [this] { Column(kColComment, "h.bmp", {""}); }},
        {"g's name confirmed as it stands", [this] { Column(kColImage, "g.bmp", {"g.bmp"}); }},
        {"d cut and undone",
         [this] {
             Act("d.bmp", &CRowListLogic::OnEditCut);
             Act(nullptr, &CRowListLogic::OnEditUndo);
         }},
        {"f cut and pasted back before g",
         [this] {
             Act("f.bmp", &CRowListLogic::OnEditCut);
             Act("g.bmp", &CRowListLogic::OnEditPaste);
         }},
        {"e copied and the copy undone",
         [this] {
             Act("e.bmp", &CRowListLogic::OnEditCopy);
             Act(nullptr, &CRowListLogic::OnEditUndo);
         }},
        {"Sorting and its undo",
         [this] {
             list.OnSortRows();
             list.OnUndoSort();
         }},
    };
    const std::vector<Command> commands = Commands();
    ASSERT_EQ(std::size(unchanged), commands.size());
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const Command& c = commands[i];
        SCOPED_TRACE(c.name);
        OpenFive();
        unchanged[i].unchanged();
        Check(unchanged[i].name);
        EXPECT_EQ(Shown(), baseline);
        c.edit();
        ASSERT_NE(Shown(), baseline) << "no edit";
        Check("the edit after the unchanged use");
        c.back();
        Check("the way back");
        EXPECT_EQ(Shown(), baseline);

        c.edit();
        Save();
        Check("the save");
        c.back();
        Check("the way back to the values before the save");
        EXPECT_NE(Shown(), baseline);
        c.edit();
        // A new copy is another row than the copy saved, though it shows the same values.
        Check("the edit again", c.copies ? std::optional<bool>(true) : std::nullopt);
    }
}

// Every ordered pair of commands, each taken back in either order, and with a save between the
// two: whatever edits and undos came before, the mark and the close question say whether the
// rows differ from the file; edits of different kinds and rows never cancel each other.
TEST_F(EditMark, EveryPairOfCommandsInAnyOrderOfTheirWaysBack)
{
    const std::vector<Command> commands = Commands();
    for (const Command& a : commands)
        for (const Command& b : commands) {
            if (&a == &b)
                continue;
            SCOPED_TRACE(std::string(a.name) + ", then " + b.name);
            const std::string an = a.name, bn = b.name;
            const std::vector<std::pair<std::string, Step>> orders[] = {
                {{an, a.edit}, {bn, b.edit}, {bn + " back", b.back}, {an + " back", a.back}},
                {{an, a.edit}, {bn, b.edit}, {an + " back", a.back}, {bn + " back", b.back}},
                {{an, a.edit},
                 {"the save", [this] { Save(); }},
                 {bn, b.edit},
                 {bn + " back", b.back},
                 {an + " back", a.back}},
            };
            for (const auto& steps : orders) {
                OpenFive();
                for (const auto& [name, step] : steps) {
                    step();
                    Check(name);
                }
            }
        }
}

// The edits that once cancelled each other, as they were found: each leaves the rows other
// than the file, and a save writes them as shown.
TEST_F(EditMark, EditsThatOnceCancelledEachOther)
{
    const struct {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> saved;  // "number name" of the rows written
    } cases[] = {
        {"e's number, then d's field label round to its own",
         {[this] { Number("e.bmp", "7"); },
          [this] {
              for (int i = 0; i < 4; ++i)
                  Column(kColField, "d.bmp");
          }},
         {"0 d.bmp", "7 e.bmp", "2 f.bmp", "4 g.bmp", "3 h.bmp"}},
        {"d's field label fld1, then e's number 1 to 7 to 1",
         {[this] { Column(kColField, "d.bmp"); }, [this] { Number("e.bmp", "7"); },
          [this] { Number("e.bmp", "1"); }},
         {"0 d.bmp fld1", "1 e.bmp", "2 f.bmp", "4 g.bmp", "3 h.bmp"}},
        {"d's field label fld1, then Renumber from 5 and back from the first number",
         {[this] { Column(kColField, "d.bmp"); }, [this] { Renumber(5); }, [this] { Renumber(0); }},
         {"0 d.bmp fld1", "1 e.bmp", "2 f.bmp", "4 g.bmp", "3 h.bmp"}},
        {"f cut and pasted before d, Sorting, its undo",
         {[this] { Act("f.bmp", &CRowListLogic::OnEditCut); },
          [this] { Act("d.bmp", &CRowListLogic::OnEditPaste); }, [this] { list.OnSortRows(); },
          [this] { list.OnUndoSort(); }},
         {"2 f.bmp", "0 d.bmp", "1 e.bmp", "4 g.bmp", "3 h.bmp"}},
        {"e 1 to 7, copied before h, the copy back to 1, the paste undone",
         {[this] { Number("e.bmp", "7"); }, [this] { Act("e.bmp", &CRowListLogic::OnEditCopy); },
          [this] { Act("h.bmp", &CRowListLogic::OnEditPaste); },
          [this] { EXPECT_TRUE(list.EndNumberEdit(Item("h.bmp") - 1, "1")); },
          [this] { Act(nullptr, &CRowListLogic::OnEditUndo); }},
         {"0 d.bmp", "7 e.bmp", "2 f.bmp", "4 g.bmp", "3 h.bmp"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenFive();
        for (std::size_t k = 0; k < c.steps.size(); ++k) {
            c.steps[k]();
            Check("step " + std::to_string(k + 1));
        }
        EXPECT_EQ(BuildFrameTitle(doc).substr(0, 9), "  EDIT(*)");
        std::vector<std::string> rows;
        for (const std::string& line : SavedRows()) {
            int number = 0;
            char name[64] = {};
            if (std::sscanf(line.c_str(), "%d %*d [%63[^]]", &number, name) == 2) {
                std::string text = name;
                while (!text.empty() && text.back() == ' ')
                    text.pop_back();
                rows.push_back(std::to_string(number) + " " + text);
            }
        }
        EXPECT_EQ(rows, c.saved);
        Save();
        Check("the save");
    }
}

// Figures deleted by a column action, figures registered into a row, rows added: the point
// file's mark stays until a save, whatever list edits come and go around them, so the close
// asks; the edit mark goes on saying whether the list differs.
TEST_F(EditMark, FiguresAndAddedRowsStayMarkedThroughOtherEdits)
{
    testsupport::WriteFile(dir / "k.bmp", "");
    const struct {
        const char* name;
        Step edit;
    } marking[] = {
        {"e's chain deleted",
         [this] {
             host.deleteAnswers = {kDialogOk};
             Column(kColChain, "e.bmp");
         }},
        {"a dot registered into e",
         [this] {
             CDot dot(1, 1, 0, 1);
             list.StoreDotFigures({&dot}, Item("e.bmp"));
         }},
        {"a row added from an image file",
         [this] {
             host.filePaths = {(dir / "k.bmp").string()};
             list.AddImageFiles();
         }},
    };
    for (const auto& m : marking)
        for (const Command& c : Commands()) {
            SCOPED_TRACE(std::string(m.name) + " and " + c.name);
            for (int order = 0; order < 2; ++order) {
                OpenFive();
                const auto marked = [&](const char* when) {
                    SCOPED_TRACE(when);
                    EXPECT_NE(Shown(), baseline);
                    EXPECT_TRUE(doc.IsModified()) << "the close asks";
                    EXPECT_EQ(doc.m_bPointModified, 1);
                };
                if (order == 0) {
                    m.edit();
                    marked(m.name);
                    c.edit();
                    marked(c.name);
                } else {
                    c.edit();
                    m.edit();
                    marked(m.name);
                }
                c.back();
                marked("the way back");
                Save();
                Check("the save");
                c.edit();
                Check(c.name);
                c.back();
                Check("the way back after the save");
            }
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
