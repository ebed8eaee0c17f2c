#pragma once
// A calculation pane on a real document without windows: the row list stood in for by an
// observer that collects the ticked rows, a window that records what the pane asks of it, and
// scripted prompts.

#include "calc/CalcV.h"
#include "calc/CalcTestSupport.h"
#include "document/ZorvelDoc.h"
#include "platform/Ui.h"
#include "support/TestSupport.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace calctest {

// The row list's part: HINT_COLLECT_WORK_ROWS puts the ticked rows into the work list and
// reports their count; the other hints the panes send are recorded.
class FakeRowList : public CDocObserver {
public:
    explicit FakeRowList(CZorvelDoc& doc) : m_doc(doc) { doc.AddObserver(this); }
    ~FakeRowList() override { m_doc.RemoveObserver(this); }

    void OnUpdate(CDocObserver*, int hint, const HintPayload& payload) override
    {
        hints.push_back(hint);
        if (hint == HINT_COLLECT_WORK_ROWS) {
            if (const WorkRowRequest* r = HintAs<WorkRowRequest*>(payload))
                requests.push_back(*r);
            m_doc.m_workList.clear();
            for (const auto& row : m_doc.m_rowList)
                if (ticked.count(row.get()))
                    m_doc.m_workList.push_back(row.get());
            int count = static_cast<int>(m_doc.m_workList.size());
            m_doc.UpdateAllViews(this, HINT_CALC_SET_COUNT, &count);
        } else if (hint == HINT_TOGGLE_WORK_ROW_CHECKS) {
            if (const WorkRowRequest* r = HintAs<WorkRowRequest*>(payload))
                toggles.push_back(*r);
        } else if (hint == HINT_DOUT_SELECT_FOLDER) {
            if (const TextPair* p = HintAs<const TextPair*>(payload))
                folders.push_back(*p);
        } else if (hint == HINT_SPREAD_ROW_FIGURES) {
            if (const int* tool = HintAs<int*>(payload))
                drawnTools.push_back(*tool);
        }
    }
    int Count(int hint) const
    {
        int n = 0;
        for (int h : hints)
            n += h == hint;
        return n;
    }

    std::set<const CRowRecord*> ticked;
    std::vector<int> hints;
    std::vector<WorkRowRequest> requests;
    std::vector<WorkRowRequest> toggles;
    std::vector<TextPair> folders;
    std::vector<int> drawnTools;

private:
    CZorvelDoc& m_doc;
};

// The pane's window: reads succeed unless told otherwise; calls are counted.
class FakePaneUi : public CCalcPaneUi {
public:
    bool ReadControls() override
    {
        ++reads;
        if (onRead)
            onRead();
        return readsSucceed;
    }
    void ShowControls() override { ++shows; }
    void OnPaneLoaded() override { ++loads; }
    bool BeginSteppedRun() override { return stepped; }
    void SetProgress(double percent, int item) override { progress.push_back({percent, item}); }
    void SetFileLine(const std::string& name) override { fileLines.push_back(name); }

    bool readsSucceed = true;
    bool stepped = false;
    std::function<void()> onRead;
    int reads = 0;
    int shows = 0;
    int loads = 0;
    std::vector<std::pair<double, int>> progress;
    std::vector<std::string> fileLines;
};

// A document with rows, a pane attached to it, and its stand-ins.
template <class Pane>
struct PaneOnDocument {
    PaneOnDocument()
    {
        // Only the rows a test adds (a new document holds the two special rows).
        doc->m_rowList.clear();
        pane.SetUi(&window);
        pane.SetPrompts(&prompts);
        pane.AttachDocument(*doc);
    }
    ~PaneOnDocument() { pane.DetachDocument(); }

    // A row appended to the document's list (ticked unless told not to).
    CRowRecord& AddRow(int number, bool tick = true, std::string name = "r.bmp")
    {
        doc->m_rowList.push_back(
            std::make_unique<CRowRecord>(kRowKindImage, std::move(name), number, ""));
        CRowRecord& row = *doc->m_rowList.back();
        if (tick)
            rowList.ticked.insert(&row);
        return row;
    }
    // A chain of points (pixels) stored in the row's units (pixels times UnitScale, 1000: a
    // pane's `scale` of 0.001 calculates in pixels).
    static void SetChain(CRowRecord& row, const std::vector<Vec2>& pixels, int tip = 0)
    {
        row.m_chainPoints.clear();
        for (Vec2 p : pixels)
            row.m_chainPoints.push_back(p * 1000.0);
        row.m_nChainTip = tip;
    }
    static void SetReference(CRowRecord& row, Vec2 p1, Vec2 p2)
    {
        row.m_refPoints = {p1 * 1000.0, p2 * 1000.0};
    }
    // The result-file dialog answers OK on `name` in the temporary folder.
    std::filesystem::path ChooseFile(const std::string& name)
    {
        const std::filesystem::path path = dir / name;
        prompts.resultFiles.push_back(ScriptedPrompts::ResultFileAnswer{path, std::nullopt});
        return path;
    }

    // Runs a button's handler with the result-file dialog answering OK on `file`; true when
    // the file was written.
    bool Press(void (Pane::*handler)(), const std::string& file)
    {
        prompts.texts.clear();
        const std::filesystem::path path = ChooseFile(file);
        (pane.*handler)();
        prompts.resultFiles.clear();
        return std::filesystem::exists(path);
    }

    platform::ScopedRecordingUi ui;
    testsupport::TempDir dir;
    std::unique_ptr<CZorvelDoc> doc = std::make_unique<CZorvelDoc>();
    FakeRowList rowList{*doc};
    FakePaneUi window;
    ScriptedPrompts prompts;
    Pane pane;
};

}  // namespace calctest
