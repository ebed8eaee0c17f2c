/*
 * Drives CRowListLogic over a real CZorvelDoc, with fakes standing in for the window and the host.
 * RecordingWindow logs each call the list makes on it into public vectors, and ScriptedListHost
 * answers each dialog from queues that a test fills before it acts. HintLog attaches to the
 * document as an observer and keeps every hint, along with its int payload when it has one.
 * RowListFixture builds the members in declaration order: docHost before doc takes its address,
 * then doc, host and window before list receives them. Its helpers open point-file text from a
 * temporary directory, read back the saved rows and find items by name.
 */
#pragma once
// The row list's logic on a document, with a window and a host that record what they are told
// and answer from a script.

#include "document/DocFakes.h"
#include "document/ZorvelDoc.h"
#include "figure/Dot.h"
#include "figure/FigureGlobals.h"
#include "platform/Numbers.h"
#include "platform/Text.h"
#include "platform/Ui.h"
#include "rowlist/RowListLogic.h"
#include "support/TestSupport.h"

#include <deque>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Each method stores its arguments, so a test can compare the list's calls with the expected
// sequence afterwards.
class RecordingWindow : public CRowListWindow {
public:
    void BeginResetItems() override { events.push_back("reset"); }
    void BeginRemoveItems(int first, int count) override
    {
        // Recorded as "remove first+count", for example "remove 24+2".
        events.push_back("remove " + std::to_string(first) + "+" + std::to_string(count));
    }
    void BeginInsertItems(int first, int count) override
    {
        events.push_back("insert " + std::to_string(first) + "+" + std::to_string(count));
    }
    void ItemsChanged(int first, int last) override { changed.emplace_back(first, last); }
    void InvalidateList() override { ++invalidations; }
    // Returns whatever the test put in `selected`.
    std::vector<int> SelectedItems() const override { return selected; }
    void SetItemSelected(int item, bool on) override { selections.emplace_back(item, on); }
    // Records every item asked for, and reports success only for items in [0, itemCount). Because
    // itemCount starts at 1 << 30, any item that is not negative counts as visible until a test
    // lowers it.
    bool EnsureVisible(int item, bool) override
    {
        shown.push_back(item);
        return item >= 0 && item < itemCount;
    }
    int TopIndex() const override { return top; }
    void ApplyColumnOrder(const std::array<int, kRowColumnCount>& o) override
    {
        orders.push_back(o);
    }

    std::vector<std::string> events;
    std::vector<std::pair<int, int>> changed;
    int invalidations = 0;
    std::vector<int> selected;
    std::vector<std::pair<int, bool>> selections;
    std::vector<int> shown;
    int itemCount = 1 << 30;
    int top = 0;
    std::vector<std::array<int, kRowColumnCount>> orders;
};

// A dialog reports cancel when its queue is empty or its next entry is empty. Otherwise it writes
// the scripted values into the caller's struct and reports OK.
class ScriptedListHost : public CRowListHost {
public:
    int ToolPaneKind() const override { return pane; }
    void PromoteInputDirectory() override { ++promotions; }
    void ResetRenumberBase() override { ++renumberResets; }
    int RegisterSelectedKinds(int tracked) override
    {
        registrations.push_back(tracked);
        return registerAnswer;
    }
    // The settings are recorded as the list offered them. A scripted answer changes only
    // pieceFrames, method and askEach.
    bool AskChainSever(ChainSeverSettings& settings) override
    {
        asked.push_back(settings);
        if (severAnswers.empty())
            return false;
        std::optional<ChainSeverSettings> answer = severAnswers.front();
        severAnswers.pop_front();
        if (!answer)
            return false;
        settings.pieceFrames = answer->pieceFrames;
        settings.method = answer->method;
        settings.askEach = answer->askEach;
        return true;
    }

    // Only `n` is taken from the script, and the rest of the values stay as the list passed them.
    bool AskTail(TailDialogValues& values) override
    {
        tails.push_back(values);
        if (tailAnswers.empty())
            return false;
        const std::optional<unsigned> answer = tailAnswers.front();
        tailAnswers.pop_front();
        if (!answer)
            return false;
        values.n = *answer;
        return true;
    }
    int AskFigureDelete(const std::string& message) override
    {
        questions.push_back(message);
        return Next(deleteAnswers, kDialogCancel);
    }
    // Shares deleteAnswers with AskFigureDelete, so one queue serves both questions in the order
    // they are asked. The choice and erase values are replaced even when the answer is cancel.
    int AskFigureConvert(FigureConvertValues& values) override
    {
        questions.push_back(values.message);
        shownChoice = values.choice;
        shownErase = values.erase;
        values.choice = convertChoice;
        values.erase = convertErase;
        return Next(deleteAnswers, kDialogCancel);
    }
    // Records the dialog number and the text before any edit.
    bool EditRowText(int dialog, const CRowRecord&, std::string& text) override
    {
        edited.emplace_back(dialog, text);
        if (textAnswers.empty())
            return false;
        std::optional<std::string> answer = textAnswers.front();
        textAnswers.pop_front();
        if (!answer)
            return false;
        text = *answer;
        return true;
    }
    // The scripted answer replaces every field except info, bottom, imageTop, imageBottom and
    // enableLoad. Those five keep the values the list passed in.
    bool AskSelectRows(RowSelectValues& values) override
    {
        selectShown.push_back(values);
        if (!selectAnswer)
            return false;
        const RowSelectValues given = values;
        values = *selectAnswer;
        values.info = given.info;
        values.bottom = given.bottom;
        values.imageTop = given.imageTop;
        values.imageBottom = given.imageBottom;
        values.enableLoad = given.enableLoad;
        return true;
    }
    bool AskJump(JumpValues& values) override
    {
        jumpShown.push_back(values);
        if (!jumpAnswer)
            return false;
        values.line = jumpAnswer->line;
        values.load = jumpAnswer->load;
        return true;
    }
    // An empty filePaths means cancel. Either way, the filter the list showed is recorded.
    bool AskImageFiles(int& filter, std::vector<std::string>& paths, int& split) override
    {
        filterShown = filter;
        if (filePaths.empty())
            return false;
        paths = filePaths;
        filter = fileFilter;
        split = fileSplit;
        return true;
    }
    void CommitRenumberBase() override { ++baseCommits; }
    void ShowReferenceLayerTools() override { ++referenceTools; }
    // Pops the next scripted int, or returns `fallback` when the queue has run dry.
    static int Next(std::deque<int>& answers, int fallback)
    {
        if (answers.empty())
            return fallback;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }

    std::deque<std::optional<unsigned>> tailAnswers;
    std::vector<TailDialogValues> tails;
    std::deque<int> deleteAnswers;
    std::vector<std::string> questions;
    // The value -9 stays in shownChoice and shownErase until AskFigureConvert runs.
    int convertChoice = 0, convertErase = 0, shownChoice = -9, shownErase = -9;
    std::deque<std::optional<std::string>> textAnswers;
    std::vector<std::pair<int, std::string>> edited;
    std::optional<RowSelectValues> selectAnswer;
    std::vector<RowSelectValues> selectShown;
    std::optional<JumpValues> jumpAnswer;
    std::vector<JumpValues> jumpShown;
    std::vector<std::string> filePaths;
    // filterShown stays -1 until AskImageFiles is called.
    int fileFilter = 1, fileSplit = 0, filterShown = -1;
    int baseCommits = 0, referenceTools = 0;

    int pane = 0;
    int promotions = 0;
    int renumberResets = 0;
    // RegisterSelectedKinds returns this value, which is 1 unless a test changes it.
    int registerAnswer = 1;
    std::vector<int> registrations;
    std::deque<std::optional<ChainSeverSettings>> severAnswers;
    std::vector<ChainSeverSettings> asked;
};

// Records the hints the list sends (or any observer receives).
class HintLog : public CDocObserver {
public:
    // Attaches in the constructor and detaches in the destructor, so the log must not outlive the
    // document it watches.
    explicit HintLog(CZorvelDoc& doc) : m_doc(doc) { doc.AddObserver(this); }
    ~HintLog() override { m_doc.RemoveObserver(this); }
    // Every hint is kept. Only hints whose payload yields an int pointer also store the pointed-to
    // value.
    void OnUpdate(CDocObserver*, int hint, const HintPayload& payload) override
    {
        hints.push_back(hint);
        if (const int* value = HintAs<int*>(payload))
            values.emplace_back(hint, *value);
    }
    std::vector<int> hints;
    std::vector<std::pair<int, int>> values;
    int Count(int hint) const
    {
        return static_cast<int>(std::count(hints.begin(), hints.end(), hint));
    }
    // The int a hint carried last, or nothing.
    std::optional<int> ValueOf(int hint) const
    {
        // Searches from the back, so the most recent value of that hint wins.
        for (auto it = values.rbegin(); it != values.rend(); ++it)
            if (it->first == hint)
                return it->second;
        return std::nullopt;
    }

private:
    CZorvelDoc& m_doc;
};

struct RowListFixture : ::testing::Test {
    platform::ScopedRecordingUi ui;
    testsupport::TempDir dir;
    FakeHost docHost;
    CZorvelDoc doc{&docHost};
    ScriptedListHost host;
    RecordingWindow window;
    CRowListLogic list{doc, &host, &window};

    // Sets the global scale and blank-image mode, starts a new document, and clears the recorded
    // UI. A test then sees only its own messages and beeps.
    RowListFixture()
    {
        UnitScale = 1000.0;
        UnitScaleInverse = 0.001;
        BlankImageMode = 0;
        doc.OnNewDocument();
        ui.Clear();
    }
    // Restores the same globals, so a test that changes them does not affect the next test.
    ~RowListFixture() override
    {
        UnitScale = 1000.0;
        UnitScaleInverse = 0.001;
        BlankImageMode = 0;
    }

    // Opens point-file text as the document (its initial update resets the list).
    bool OpenText(std::string_view text, const char* name = "rows.zvh")
    {
        // Writes the text to a file with the given name in the temporary directory and opens it
        // with mode 0.
        const auto path = dir / name;
        testsupport::WriteFile(path, text);
        return Opened(doc.OpenDocumentFile(path.string(), 0));
    }
    // Opens a copy of a data file, so that nothing ever writes over the original; the rows
    // open before are dropped without a question.
    bool OpenData(const char* name)
    {
        // Starting a new document first is what drops the earlier rows.
        doc.OnNewDocument();
        return OpenText(
            testsupport::ReadFile(testsupport::DataPath(std::string("rowlist/") + name)), name);
    }
    // The read's report is no part of what a test looks at.
    bool Opened(bool ok)
    {
        ui.Clear();
        return ok;
    }
    // The rows of the point file the document writes: the lines after the header line.
    std::vector<std::string> SavedRows()
    {
        // The write is expected to return 1. Its text is decoded and split into rows.
        const auto path = dir / "saved.zvh";
        EXPECT_EQ(doc.WritePointFile(path.string(), nullptr, 0), 1);
        return RowLines(platform::DecodeText(testsupport::ReadFile(path)));
    }
    // Skips every line up to and including the header, drops a trailing '\r' from each line, and
    // removes trailing empty lines. Without the header line, no rows are returned.
    static std::vector<std::string> RowLines(const std::string& text)
    {
        std::vector<std::string> rows;
        bool header = false;
        for (std::string_view line : platform::SplitLines(text)) {
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            if (header)
                rows.emplace_back(line);
            else
                header = line == "data number    number of points";
        }
        while (!rows.empty() && rows.back().empty())
            rows.pop_back();
        return rows;
    }
    int Item(std::string_view name) const
    {
        // Returns the first item with that name, or -1 if there is none.
        for (int i = 0; i < list.ItemCount(); ++i)
            if (list.ItemRow(i)->m_strName == name)
                return i;
        return -1;
    }
    // Matches both name and frame, since rows from one movie can share a name.
    int ItemOf(std::string_view name, int frame) const
    {
        for (int i = 0; i < list.ItemCount(); ++i)
            if (list.ItemRow(i)->m_strName == name && list.ItemRow(i)->m_nFrame == frame)
                return i;
        return -1;
    }
    // The item must exist, because the row pointer is dereferenced without a check.
    CRowRecord& Row(int item) { return *list.ItemRow(item); }
    // Counts the document's rows, which tests compare with the list's item count.
    int Rows() const { return static_cast<int>(doc.m_rowList.size()); }
};
