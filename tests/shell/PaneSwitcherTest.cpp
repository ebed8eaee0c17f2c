/*
 * Tests CPaneSwitcher, which replaces the tool pane a host shows. A switch saves the layout and
 * has the old pane store its controls. It then commits values from the pane's record copy into
 * doc.m_params, destroys the old pane and creates the new kind. Finally it sends
 * HINT_TRACK_PANE_LOAD, restores the layout and sends HINT_TOOL_PANE_SWITCHED. TestHost and
 * TestPane write every step into g_log, so a test can compare the exact order.
 */
#include "shell/PaneSwitcher.h"

#include "document/ZorvelDoc.h"
#include "shell/AppState.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// The log is shared by host, panes and hint observer. SetUp clears it last, so the initial pane's
// creation is not in it.
std::vector<std::string> g_log;

struct TestPane : CToolPane {
    int kind;
    std::unique_ptr<CParamRecord> copy;
    // The pane keeps its own copy of the document's record. Tests edit this copy to stand for
    // values changed in the pane's controls.
    TestPane(int k, const CParamRecord* from) : kind(k)
    {
        if (from)
            copy = std::make_unique<CParamRecord>(*from);
    }
    // The destructor logs, so a test can see the old pane go before the new one is created.
    ~TestPane() override { g_log.push_back("destroy " + std::to_string(kind)); }
    void StoreControls() override { g_log.push_back("store " + std::to_string(kind)); }
    CParamRecord* ParamCopy() override { return copy.get(); }
};

struct TestHost : CPaneHost {
    CZorvelDoc& doc;
    std::unique_ptr<TestPane> pane;
    explicit TestHost(CZorvelDoc& d) : doc(d) {}
    CToolPane* CurrentPane() override { return pane.get(); }
    void SaveLayout() override { g_log.push_back("save layout"); }
    void DestroyPane() override { pane.reset(); }
    CToolPane* CreatePane(int kind) override
    {
        g_log.push_back("create " + std::to_string(kind));
        // Panes 2 and 7 keep no record copy.
        pane = std::make_unique<TestPane>(kind, kind == 2 || kind == 7 ? nullptr : &doc.m_params);
        return pane.get();
    }
    void RestoreLayout() override { g_log.push_back("restore layout"); }
};

struct HintLog : CDocObserver {
    CPaneSwitcher* switcher = nullptr;
    CAppState* app = nullptr;
    void OnUpdate(CDocObserver*, int hint, const HintPayload& payload) override
    {
        // Kind is read while the hint is handled, showing whether the switcher already reports the
        // new kind.
        std::string entry =
            "hint " + std::to_string(hint) + " kind " + std::to_string(switcher->Kind());
        if (int* k = HintAs<int*>(payload))
            entry += " payload " + std::to_string(*k);
        // For every hint but the switched one, kind 1's just-created flag is appended. This shows
        // it is set before the load hint goes out.
        if (hint != HINT_TOOL_PANE_SWITCHED)
            entry +=
                " created " + std::to_string(app->m_bPaneJustCreated[static_cast<std::size_t>(1)]);
        g_log.push_back(entry);
    }
};

struct PaneSwitching : ::testing::Test {
    CZorvelDoc doc;
    CAppState app;
    TestHost host{doc};
    std::unique_ptr<CPaneSwitcher> switcher;
    HintLog hints;
    void SetUp() override
    {
        doc.OnNewDocument();
        switcher = std::make_unique<CPaneSwitcher>(doc, host, app);
        switcher->CreateInitialPane(0);
        hints.switcher = switcher.get();
        hints.app = &app;
        doc.AddObserver(&hints);
        g_log.clear();
    }
    void TearDown() override { doc.RemoveObserver(&hints); }
};

}  // namespace

TEST_F(PaneSwitching, StartPaneIsCreatedWithItsFlagAndNoHint)
{
    // A separate state and host leave the fixture's pane untouched. Creating the initial pane sets
    // its flag, logs one creation and sends no hint.
    CAppState fresh;
    TestHost other(doc);
    CPaneSwitcher s(doc, other, fresh);
    g_log.clear();
    s.CreateInitialPane(4);
    EXPECT_EQ(s.Kind(), 4);
    EXPECT_EQ(fresh.m_bPaneJustCreated[4], 1);
    EXPECT_EQ(g_log, std::vector<std::string>{"create 4"});
}

TEST_F(PaneSwitching, SameKindDoesNothing)
{
    // Switching to the kind already shown returns 0 at once: nothing is logged and nothing is
    // marked.
    EXPECT_EQ(switcher->SwitchToolPane(0), 0);
    EXPECT_TRUE(g_log.empty());
    EXPECT_FALSE(doc.m_bHeaderModified);
}

TEST_F(PaneSwitching, CommitsBeforeTheOldPaneGoesAndHintsInOrder)
{
    EXPECT_EQ(switcher->SwitchToolPane(1), 0);
    EXPECT_EQ(switcher->Kind(), 1);
    const std::vector<std::string> expected = {
        "save layout", "store 0", "destroy 0", "create 1",
        // the load hint: the shown kind still reads the old one, the flag is already set
        "hint " + std::to_string(HINT_TRACK_PANE_LOAD) + " kind 0 created 1", "restore layout",
        "hint " + std::to_string(HINT_TOOL_PANE_SWITCHED) + " kind 1 payload 1"};
    EXPECT_EQ(g_log, expected);
}

TEST_F(PaneSwitching, AnEditedValueMarksHeaderAndParameterFile)
{
    // A changed nspan marks the header and the parameter file, the document as modified and the
    // title for redrawing.
    const int edited = doc.m_params.nspan + 3;
    host.pane->copy->nspan = edited;
    switcher->SwitchToolPane(2);
    EXPECT_EQ(doc.m_params.nspan, edited);
    EXPECT_EQ(doc.m_bHeaderModified, 1);
    EXPECT_EQ(doc.m_bCfgModified, 1);
    EXPECT_EQ(doc.m_bModifiedFlag, 1);
    EXPECT_EQ(doc.m_bTitleDirty, 1);
}

TEST_F(PaneSwitching, ValuesCopiedWithoutComparingSetNoMark)
{
    // These two values are copied back without comparing them to the old ones, so changing them
    // sets no mark.
    const int item = doc.m_params.movie_calc_item + 1;
    const int division = doc.m_params.frame_div_index + 1;
    host.pane->copy->movie_calc_item = item;
    host.pane->copy->frame_div_index = division;
    switcher->SwitchToolPane(3);
    EXPECT_EQ(doc.m_params.movie_calc_item, item);
    EXPECT_EQ(doc.m_params.frame_div_index, division);
    EXPECT_EQ(doc.m_bHeaderModified, 0);
    EXPECT_EQ(doc.m_bCfgModified, 0);
}

TEST_F(PaneSwitching, PanesWithoutARecordNeverMark)
{
    switcher->SwitchToolPane(7);
    g_log.clear();
    switcher->SwitchToolPane(2);
    // Pane 7 keeps no record copy. Switching away from it still stores its controls, logged after
    // "save layout", but commits and marks nothing.
    EXPECT_EQ(g_log.at(1), "store 7");
    EXPECT_EQ(doc.m_bHeaderModified, 0);
    EXPECT_EQ(doc.m_bCfgModified, 0);
}

TEST_F(PaneSwitching, ToneAndTrackingPanesCommitTheirGroups)
{
    switcher->SwitchToolPane(3);
    // Pane 3 commits its tone values and marks the parameter file. Pane 1 commits tracking values
    // such as scan_length but leaves nspan unchanged.
    host.pane->copy->tone_gamma = 2.5;
    switcher->SwitchToolPane(1);
    EXPECT_DOUBLE_EQ(doc.m_params.tone_gamma, 2.5);
    EXPECT_EQ(doc.m_bCfgModified, 1);
    doc.SetHeaderModified(0);
    doc.SetCfgModified(0);
    host.pane->copy->scan_length = doc.m_params.scan_length + 1;
    host.pane->copy->nspan = doc.m_params.nspan + 1;  // not a tracking value
    const int nspan = doc.m_params.nspan;
    switcher->SwitchToolPane(0);
    EXPECT_EQ(doc.m_params.nspan, nspan);
    EXPECT_EQ(doc.m_bCfgModified, 1);
}

TEST_F(PaneSwitching, PaneKindsAndCommands)
{
    // Every kind's command maps back to that kind. An unknown command gives -1, and kind 8 has no
    // entry, so switching to it returns 0 and logs nothing.
    for (int kind = 0; kind < kPaneKindCount; ++kind)
        EXPECT_EQ(PaneKindOfCommand(FindPaneKind(kind)->command), kind);
    EXPECT_EQ(PaneKindOfCommand(32808), -1);
    EXPECT_EQ(FindPaneKind(8), nullptr);
    EXPECT_EQ(switcher->SwitchToolPane(8), 0);
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(ShownPaneSwitcher(), switcher.get());
}
