/*
 * Checks how the shell's saved state goes to and from a profile: folder histories that end at
 * their first empty entry, a brush index and pane kind held in range on load, the order of writes
 * at close, user image formats that drop broken entries, and a recent file list capped at sixteen.
 * Each test fills a MemoryProfile, or a RecordingProfile that also logs reads and writes, loads it
 * into the object under test, and checks what is held or written back. StoreScope empties the
 * global format list for a test and afterwards restores it and CanvasBrushIndex, so no test leaves
 * formats or a brush behind.
 */
#include "shell/AppState.h"
#include "shell/FolderHistory.h"
#include "shell/ProgramSettings.h"
#include "shell/RecentFileList.h"
#include "image/Imgcb.h"

#include "RecordingProfile.h"

#include <gtest/gtest.h>

namespace {

// Writes one user format section under UserDef\name; leaving out Stream gives an entry the loader
// drops, as the UserFormats test shows.
void WriteFormat(platform::Profile& p, const std::string& name, const char* ext, bool withStream)
{
    const std::string s = "UserDef\\" + name;
    p.WriteString(s, "Header", "16");
    p.WriteString(s, "Height", "480");
    p.WriteString(s, "Width", "640");
    if (withStream)
        p.WriteString(s, "Stream", "0");
    p.WriteString(s, "FileSize", "307216");
    p.WriteString(s, "FileExt", ext);
}

// The program's format list, empty for a test and given back afterwards.
struct StoreScope {
    ImageFormatList saved;
    int brush = CanvasBrushIndex;
    // Swapping in the empty member leaves the global list empty for the test; the destructor swaps
    // back, so whatever the test loaded is discarded along with saved.
    StoreScope() { std::swap(saved, UserImageFormats()); }
    ~StoreScope()
    {
        std::swap(saved, UserImageFormats());
        CanvasBrushIndex = brush;
    }
};

}  // namespace

TEST(FolderHistory, LoadStopsAfterTheFirstEmptyEntry)
{
    RecordingProfile p;
    p.WriteString(kVersionSection, "DirHistCal_0", "/data/a/");
    p.WriteString(kVersionSection, "DirHistCal_1", "/data/b/");
    p.WriteString(kVersionSection, "DirHistCal_2", "");
    p.WriteString(kVersionSection, "DirHistCal_3", "/stale/");
    CFolderHistories h;
    h.Load(p);
    const FolderHistory& cal = h.Get(CFolderHistories::Cal);
    // Entries 0 and 1 load; the empty entry 2 ends the list, so entry 3 is never even read, which
    // WasRead proves.
    EXPECT_EQ(HistoryLength(cal), 2);
    EXPECT_EQ(cal[1], "/data/b/");
    EXPECT_TRUE(p.WasRead(std::string(kVersionSection) + "/DirHistCal_2"));
    EXPECT_FALSE(p.WasRead(std::string(kVersionSection) + "/DirHistCal_3"));
    // Find takes the key prefix used in the profile and gives null for a prefix no list uses.
    EXPECT_EQ(h.Find("DirHistCal"), &h.Get(CFolderHistories::Cal));
    EXPECT_EQ(h.Find("DirHistNone"), nullptr);
}

TEST(FolderHistory, SaveEndsTheListSoStaleEntriesAreNeverReadBack)
{
    platform::MemoryProfile p;
    p.WriteString(kVersionSection, "DirHistDoc_0", "/x/");
    p.WriteString(kVersionSection, "DirHistDoc_1", "");
    p.WriteString(kVersionSection, "DirHistDoc_2", "/stale/");
    CFolderHistories h;
    h.Load(p);
    // The list grows by one during the run.
    FolderHistory& doc = h.Get(CFolderHistories::Doc);
    // After Load the list holds /x/ and empties; inserting /new/ and cutting back to capacity
    // leaves two entries, so Save must write an empty entry 2 over /stale/ for the next Load to
    // stop there.
    doc.insert(doc.begin(), "/new/");
    doc.resize(kHistoryCapacity);
    h.Save(p);
    CFolderHistories again;
    again.Load(p);
    EXPECT_EQ(HistoryLength(again.Get(CFolderHistories::Doc)), 2);
    EXPECT_EQ(p.GetString(kVersionSection, "DirHistDoc_2", "missing"), "");

    // A full list writes all ten and nothing after them.
    CFolderHistories full;
    // Every slot is filled, so there is no empty entry to end on and Save writes _0 through _9
    // only.
    for (int i = 0; i < kHistoryCapacity; ++i)
        full.Get(CFolderHistories::Ref)[static_cast<std::size_t>(i)] =
            "/r" + std::to_string(i) + "/";
    platform::MemoryProfile q;
    full.Save(q);
    EXPECT_EQ(q.GetString(kVersionSection, "DirHistRef_9"), "/r9/");
    EXPECT_FALSE(q.ReadString(kVersionSection, "DirHistRef_10").has_value());
}

TEST(AppState, ClampsTheBrushAndThePaneKind)
{
    struct Case {
        const char* stored;
        int brush;
        int pane;
    } cases[] = {{"-3", 0, 0}, {"9", 6, 0}, {"7", 6, 7}, {"3", 3, 3}, {"8", 6, 0}, {"x", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // A fresh scope per case restores CanvasBrushIndex, so one case's clamped brush does not
        // carry into the next.
        StoreScope store;
        platform::MemoryProfile p;
        p.WriteString(kVersionSection, "Brush_Index", c.stored);
        p.WriteString(kVersionSection, "Pane_Calc", c.stored);
        CAppState state;
        state.LoadProfile(p, ProgramSearchPlaces{});
        EXPECT_EQ(CanvasBrushIndex, c.brush);
        EXPECT_EQ(CAppState::ReadPaneKind(p), c.pane);
    }
}

TEST(AppState, WritesItsPartsOfTheCloseInOrder)
{
    StoreScope store;
    RecordingProfile p;
    WriteFormat(p, "307216_16_640_480_0.RAW", ".RAW", true);
    CAppState state;
    state.LoadProfile(p, ProgramSearchPlaces{});
    state.m_histories.Get(CFolderHistories::Doc)[0] = "/doc/";
    state.m_histories.Get(CFolderHistories::Ref)[0] = "/ref/";
    // Clearing the log after loading means FirstWrite indexes only writes made by SaveProfile.
    p.writes.clear();
    state.SaveProfile(p, 5);
    const int doc = p.FirstWrite(std::string(kVersionSection) + "/DirHistDoc_0");
    const int ref = p.FirstWrite(std::string(kVersionSection) + "/DirHistRef_0");
    const int brush = p.FirstWrite(std::string(kVersionSection) + "/Brush_Index");
    const int pane = p.FirstWrite(std::string(kVersionSection) + "/Pane_Calc");
    // The UserDef section is removed as a whole before the formats are written again, after the
    // pane kind and before the settings section.
    const int formats = p.FirstWrite("remove UserDef");
    EXPECT_EQ(UserImageFormats().size(), 1u);
    const int settings = p.FirstWrite(std::string(kSettingsSection) + "/Path to PLA");
    EXPECT_GE(doc, 0);
    EXPECT_LT(doc, ref);
    EXPECT_LT(ref, brush);
    EXPECT_LT(brush, pane);
    EXPECT_LT(pane, formats);
    EXPECT_LT(formats, settings);
    EXPECT_EQ(p.GetString(kVersionSection, "Pane_Calc"), "5");
}

TEST(UserFormats, BrokenEntriesAreGoneAfterTheCloseAndTheFormatsStayHeld)
{
    StoreScope store;
    platform::MemoryProfile p;
    WriteFormat(p, "307216_16_640_480_0.RAW", ".RAW", true);
    WriteFormat(p, "nostream", ".NS", false);
    WriteFormat(p, "longext", std::string(300, 'x').c_str(), true);
    CAppState state;
    state.LoadProfile(p, ProgramSearchPlaces{});
    // Of three entries only the first loads: one lacks Stream and one has a 300-character
    // extension.
    ASSERT_EQ(UserImageFormats().size(), 1u);
    state.SaveProfile(p, 0);
    // Save rewrites UserDef from the held list, so the broken entries are gone from the profile.
    EXPECT_EQ(p.SubSections("UserDef"), std::vector<std::string>{"307216_16_640_480_0.RAW"});
    // A cancelled close keeps the formats usable; the next close writes them again.
    EXPECT_EQ(UserImageFormats().size(), 1u);
    state.SaveProfile(p, 0);
    EXPECT_EQ(p.GetString("UserDef\\307216_16_640_480_0.RAW", "Width"), "640");
    state.FreeUserFormats();
    EXPECT_TRUE(UserImageFormats().empty());
}

TEST(RecentFiles, KeepsSixteenMostRecentFirstWithoutDuplicates)
{
    CRecentFileList list;
    for (int i = 0; i < 20; ++i)
        list.Add("/p/" + std::to_string(i) + ".zvh");
    // Adding a path already held moves it to the front instead of keeping a copy; with sixteen
    // kept, 0 to 3 have fallen off and 4 is last.
    list.Add("/p/10.zvh");
    ASSERT_EQ(list.Size(), 16);
    EXPECT_EQ(list.Entries()[0], "/p/10.zvh");
    EXPECT_EQ(list.Entries()[1], "/p/19.zvh");
    EXPECT_EQ(list.Entries()[15], "/p/4.zvh");

    platform::MemoryProfile p;
    // A stale File17 past the list is removed by Save, so a later Load cannot pick it up.
    p.WriteString(CRecentFileList::kSection, "File17", "/old");
    list.Save(p);
    CRecentFileList back;
    back.Load(p);
    EXPECT_EQ(back.Entries(), list.Entries());
    EXPECT_FALSE(p.ReadString(CRecentFileList::kSection, "File17").has_value());
}
