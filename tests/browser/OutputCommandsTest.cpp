/*
 * Checks the commands for output files: when each menu command is enabled, refusing to open
 * runnable files through the desktop association, and reading associations from XDG files. It also
 * covers starting outside programs with each file as one absolute argument, opening point files
 * here, and rewriting an AVI frame rate. RecordingHost stands in for the host, recording every
 * start, browse, point-file open and rate dialog, and returning answers the tests preset. The
 * fixture points the XDG variables at a private set-up and the search path at a bin folder holding
 * an xdg-open stub, then restores the variables in TearDown. ScopedRecordingUi collects messages
 * and beeps and plays back queued answers.
 */
#include "browser/OutputCommands.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"
#include "shell/AviRate.h"
#include "shell/ProgramSettings.h"

#include "support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;
using platform::Answer;
using testsupport::TempDir;

namespace {

struct Start {
    std::string program;
    std::vector<std::string> args;
    std::string folder;
};

class RecordingHost : public COutputHost {
public:
    // Each start is recorded; the return value is startResult, so a test can make a start fail.
    bool StartProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& folder) override
    {
        starts.push_back({program, args, folder});
        return startResult;
    }
    // Unknown extensions get "application/octet-stream", so only .txt and .csv have a real MIME
    // type here.
    std::string MimeType(const std::string& path) override
    {
        const std::string ext = LowerExtension(path);
        auto it = mimeTypes.find(ext);
        return it == mimeTypes.end() ? "application/octet-stream" : it->second;
    }
    // An empty browseResult acts as a cancelled dialog and returns false. Otherwise the folder is
    // everything up to and including the last '/'.
    bool BrowseForExternalProgram(std::string& path, std::string& folder,
                                  const std::string& exeName) override
    {
        browsed.push_back(exeName);
        path = browseResult;
        folder = browseResult.empty() ? "" : browseResult.substr(0, browseResult.rfind('/') + 1);
        return !browseResult.empty();
    }
    void OpenPointFile(const std::string& path, int mode) override
    {
        opened.emplace_back(path, mode);
    }
    // The dialog text is kept for the checks; an empty aviRate stands for no rate entered.
    std::optional<double> AskAviRate(const std::string&, const std::string& text) override
    {
        aviText = text;
        return aviRate;
    }

    std::vector<Start> starts;
    bool startResult = true;
    std::map<std::string, std::string> mimeTypes{{".txt", "text/plain"}, {".csv", "text/csv"}};
    std::vector<std::string> browsed;
    std::string browseResult;
    std::vector<std::pair<std::string, int>> opened;
    std::optional<double> aviRate;
    std::string aviText;
};

CFileItem Item(const std::string& name)
{
    CFileItem item;
    item.name = item.display = name;
    item.extension = LowerExtension(name);
    return item;
}

// The script only exits 0; owner read, write and execute make it count as runnable wherever a
// program is looked up.
std::string MakeProgram(const fs::path& path)
{
    testsupport::WriteFile(path, "#!/bin/sh\nexit 0\n");
    fs::permissions(path, fs::perms::owner_all);
    return path.string();
}

// A desktop set-up of its own: PATH with an opener and programs, and one association.
class OutputCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bin = dir / "bin";
        opener = MakeProgram(bin / "xdg-open");
        // Only text/plain is associated in this cache, so text/csv has no program until
        // mimeapps.list adds one.
        testsupport::WriteFile(dir / "data/applications/mimeinfo.cache",
                               "[MIME Cache]\ntext/plain=editor.desktop;\n");
        // A variable that was unset is saved as "", so TearDown sets it back as an empty variable.
        for (const char* name :
             {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"})
            saved.emplace_back(name, std::getenv(name) ? std::getenv(name) : "");
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (dir / "none").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (dir / "none").c_str(), 1);
        // Programs such as the opener and libreoffice are looked up only in bin.
        commands.SetSearchPath(bin.string());
        commands.SetFolder(dir.Path().string() + "/");
        folder = dir.Path().string() + "/";
    }
    void TearDown() override
    {
        for (const auto& [name, value] : saved)
            ::setenv(name.c_str(), value.c_str(), 1);
    }

    TempDir dir;
    fs::path bin;
    std::string opener;
    std::string folder;
    std::vector<std::pair<std::string, std::string>> saved;
    RecordingHost host;
    CProgramSettings settings;
    // commands is declared after host and settings, so it is built after them and holds references
    // to two finished objects.
    COutputCommands commands{host, settings};
    platform::ScopedRecordingUi ui;
};

}  // namespace

TEST(OutputMenu, EnablingFollowsTheSelection)
{
    // Upper-case extensions such as "b.CSV" and "m.AVI" check that enabling goes by the
    // lower-cased extension.
    CFileItem txt = Item("a.txt"), csv = Item("b.CSV"), dat = Item("c.dat"), zvh = Item("p.zvh"),
              avi = Item("m.AVI"), zvl = Item("s.zvl");
    using V = std::vector<const CFileItem*>;
    struct Case {
        int id;
        V selected;
        bool enabled;
    } cases[] = {
        {ID_FOUT_OPEN, {}, false},
        {ID_FOUT_OPEN, {&txt}, true},
        {ID_FOUT_OPEN_HERE, {&zvh}, true},
        {ID_FOUT_OPEN_HERE, {&zvh, &zvh}, false},
        {ID_FOUT_ADD_LOAD_CFG, {&txt}, false},
        {ID_FOUT_OPEN_EXCEL, {&txt, &csv}, false},
        {ID_FOUT_OPEN_EXCEL, {&csv, &csv}, true},
        {ID_FOUT_OPEN_GRAPH, {&dat, &dat}, true},
        {ID_FOUT_OPEN_GRAPH, {&txt}, true},
        {ID_FOUT_OPEN_GRAPH, {&dat, &txt}, false},
        {ID_FOUT_OPEN_EDITOR, {}, true},
        {ID_FOUT_OPEN_SIBLING, {&zvl}, true},
        {ID_FOUT_OPEN_SIBLING, {&csv}, false},
        {ID_FOUT_AVI_RATE, {&avi}, true},
        {ID_FOUT_AVI_RATE, {&avi, &avi}, false},
    };
    // The message names the command id and the selection size, since the table gives no line.
    for (const Case& c : cases)
        EXPECT_EQ(OutputCommandEnabled(c.id, c.selected), c.enabled)
            << c.id << " " << c.selected.size();
}

TEST_F(OutputCommandsTest, RunnableFilesAreNeverOpenedThroughTheAssociation)
{
    // tool.txt has the execute bit, so it is runnable whatever its extension.
    MakeProgram(dir / "tool.txt");
    // The script is never run: this test only checks that it is refused before anything starts.
    testsupport::WriteFile(dir / "script.txt", "#!/bin/sh\nrm -rf /\n");
    // The literal is split so that 'E' is not read as part of the "\x7f" hex escape; the four
    // bytes are the ELF magic.
    testsupport::WriteFile(dir / "elf.txt", std::string("\x7f"
                                                        "ELF",
                                                        4) +
                                                "rest");
    testsupport::WriteFile(dir / "app.desktop", "[Desktop Entry]\nExec=x\n");
    testsupport::WriteFile(dir / "plain.txt", "hello");
    // Each kind of runnable file reports its own reason; a plain text file reports none.
    EXPECT_EQ(RunnableReason((dir / "tool.txt").string()), "executable");
    EXPECT_EQ(RunnableReason((dir / "script.txt").string()), "script");
    EXPECT_EQ(RunnableReason((dir / "elf.txt").string()), "program");
    EXPECT_EQ(RunnableReason((dir / "app.desktop").string()), "desktop entry");
    EXPECT_EQ(RunnableReason((dir / "plain.txt").string()), "");

    for (const char* name : {"tool.txt", "script.txt", "elf.txt", "app.desktop"}) {
        ui.Clear();
        // Each runnable file is refused with one message naming it, and nothing is started.
        EXPECT_EQ(commands.OpenWithAssociation(folder + name), COutputCommands::Opened::Refused);
        ASSERT_EQ(ui.messages.size(), 1u) << name;
        EXPECT_NE(ui.messages[0].text.find(name), std::string::npos);
    }
    EXPECT_TRUE(host.starts.empty());

    // A plain file goes to the opener as one absolute argument.
    EXPECT_EQ(commands.OpenWithAssociation(folder + "plain.txt"), COutputCommands::Opened::Started);
    ASSERT_EQ(host.starts.size(), 1u);
    // The opener is the xdg-open stub found in bin.
    EXPECT_EQ(host.starts[0].program, opener);
    EXPECT_EQ(host.starts[0].args, std::vector<std::string>{folder + "plain.txt"});
}

TEST_F(OutputCommandsTest, AssociationsFromTheDesktopFiles)
{
    EXPECT_TRUE(HasAssociatedProgram("text/plain"));
    EXPECT_FALSE(HasAssociatedProgram("text/csv"));
    // mimeapps.list in the config home adds a program for text/csv and removes the one for
    // image/png.
    testsupport::WriteFile(dir / "config/mimeapps.list",
                           "[Added Associations]\ntext/csv=sheet.desktop;\n[Removed Associations]\n"
                           "image/png=x.desktop;\n");
    EXPECT_TRUE(HasAssociatedProgram("text/csv"));
    EXPECT_FALSE(HasAssociatedProgram("image/png"));
    EXPECT_FALSE(HasAssociatedProgram(""));
}

TEST_F(OutputCommandsTest, DoubleClickOnGraphDataWithoutProgram)
{
    CFileItem dat = Item("r.dat");
    // No graph program is set, so the command asks the host to browse for "PLAV81.exe". The empty
    // browseResult cancels that, which leads to the not-found message and beep 2 with the settings
    // left empty.
    commands.OnDoubleClick(dat);
    EXPECT_EQ(host.browsed, std::vector<std::string>{"PLAV81.exe"});
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kPlotraNotFound);
    EXPECT_EQ(ui.beeps, std::vector<int>{2});
    EXPECT_TRUE(settings.plaPath.empty() && settings.plaFolder.empty());
    EXPECT_TRUE(host.starts.empty());

    // With a program: started with the file and the program's folder; a failed start forgets it.
    settings.plaPath = MakeProgram(dir / "pla/PLAV81");
    settings.plaFolder = (dir / "pla").string() + "/";
    commands.OnDoubleClick(dat);
    ASSERT_EQ(host.starts.size(), 1u);
    // The file goes in as its absolute path, and the program starts in plaFolder.
    EXPECT_EQ(host.starts[0].args, std::vector<std::string>{folder + "r.dat"});
    EXPECT_EQ(host.starts[0].folder, settings.plaFolder);
    // A failed start clears plaPath and reports the file as unopenable.
    host.startResult = false;
    ui.Clear();
    commands.OnDoubleClick(dat);
    EXPECT_TRUE(settings.plaPath.empty());
    EXPECT_EQ(ui.messages.at(0).text, "File <" + folder + "r.dat> cannot be opened!\n");
}

TEST_F(OutputCommandsTest, OpenWithoutAssociationAsksForTheFileManagerEachTime)
{
    std::vector<CFileItem> items{Item("a.xyz"), Item("b.xyz"), Item("c.xyz")};
    for (const CFileItem& i : items)
        testsupport::WriteFile(dir / i.name, "x");
    std::vector<const CFileItem*> selected{&items[0], &items[1], &items[2]};
    // With no answer queued, each of the three questions is followed by a start of the opener. The
    // opener gets the folder, without its trailing '/', rather than the file.
    commands.OnOpen(selected);
    ASSERT_EQ(host.starts.size(), 3u);
    for (const Start& s : host.starts) {
        EXPECT_EQ(s.program, opener);
        EXPECT_EQ(s.args, std::vector<std::string>{dir.Path().string()});
    }
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[0].text, platform::Format(kNoAssociationQuestion, ".xyz"));
    EXPECT_EQ(ui.messages[0].buttons, platform::Buttons::YesNo);

    // "No" stops; a short extension only reports.
    host.starts.clear();
    ui.Clear();
    // A "No" to the first question stops the whole selection: one message and no start.
    ui.QueueAnswer(Answer::No);
    commands.OnOpen(selected);
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(host.starts.empty());
    // ".q" is a short extension, so the command reports the file as unopenable without asking.
    CFileItem shortExt = Item("x.q");
    testsupport::WriteFile(dir / "x.q", "x");
    ui.Clear();
    commands.OnOpen({&shortExt});
    EXPECT_EQ(ui.messages.at(0).text, "File <" + folder + "x.q> cannot be opened!\n");
}

TEST_F(OutputCommandsTest, ProgramsGetEachFileAsItsOwnAbsoluteArgument)
{
    // Names that look like options or carry shell characters stay plain arguments.
    std::vector<CFileItem> items{Item("-rf.txt"), Item("a b;$(x).txt")};
    for (const CFileItem& i : items)
        testsupport::WriteFile(dir / i.name, "t");
    std::vector<const CFileItem*> selected{&items[0], &items[1]};
    settings.editorPath = MakeProgram(dir / "ed/editor");
    settings.editorFolder = (dir / "ed").string() + "/";
    commands.OnOpenTextEditor(selected);
    ASSERT_EQ(host.starts.size(), 2u);
    // Two files give two starts, each with its own single absolute argument.
    EXPECT_EQ(host.starts[0].args, std::vector<std::string>{folder + "-rf.txt"});
    EXPECT_EQ(host.starts[1].args, std::vector<std::string>{folder + "a b;$(x).txt"});
    EXPECT_EQ(host.starts[1].folder, settings.editorFolder);

    // The spreadsheet: a well-known program on PATH, with its leading switch.
    host.starts.clear();
    // libreoffice is found in bin, and "--calc" comes before the file argument.
    const std::string office = MakeProgram(bin / "libreoffice");
    commands.OnOpenExcel(selected);
    ASSERT_EQ(host.starts.size(), 2u);
    EXPECT_EQ(host.starts[0].program, office);
    EXPECT_EQ(host.starts[0].args, (std::vector<std::string>{"--calc", folder + "-rf.txt"}));

    // The sibling editor: no working folder; a failed start keeps its path.
    host.starts.clear();
    settings.siblingPath = MakeProgram(dir / "sib/Zorvel_L");
    host.startResult = false;
    commands.OnOpenSibling(selected);
    // Only one start is recorded although two files are selected, because that start fails.
    EXPECT_EQ(host.starts.size(), 1u);
    EXPECT_EQ(host.starts[0].folder, "");
    EXPECT_FALSE(settings.siblingPath.empty());
}

TEST_F(OutputCommandsTest, PointFilesOpenInThisProgram)
{
    CFileItem zvh = Item("p.zvh");
    // Add-and-load opens the point file with mode 2, and open-here with mode 0.
    EXPECT_TRUE(commands.Execute(ID_FOUT_ADD_LOAD_CFG, {&zvh}));
    EXPECT_TRUE(commands.Execute(ID_FOUT_OPEN_HERE, {&zvh}));
    ASSERT_EQ(host.opened.size(), 2u);
    EXPECT_EQ(host.opened[0], std::make_pair(folder + "p.zvh", 2));
    EXPECT_EQ(host.opened[1].second, 0);
    CFileItem txt = Item("a.txt");
    // A .txt file is not a point file, so Execute returns false.
    EXPECT_FALSE(commands.Execute(ID_FOUT_OPEN_HERE, {&txt}));
}

TEST_F(OutputCommandsTest, AviRateCommandChecksEverything)
{
    // REQUIRE_TOOL skips the test when ffmpeg is not installed.
    REQUIRE_TOOL("ffmpeg");
    // ffmpeg writes a one-second, 30 fps MJPEG test pattern into an AVI, so the file holds 30
    // frames.
    const auto r = testsupport::RunTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                         "testsrc=size=32x24:rate=30:duration=1", "-c:v", "mjpeg",
                                         "-f", "avi", (dir / "m.avi").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    CFileItem avi = Item("m.avi");
    host.aviRate = 29.97;
    commands.OnRewriteAviRate({&avi});
    // The dialog shows the current rate and the frame count read from the file.
    EXPECT_NE(host.aviText.find("30.00 fps"), std::string::npos) << host.aviText;
    EXPECT_NE(host.aviText.find("30 frames"), std::string::npos);
    AviRateInfo info;
    // A return of 1 means the headers were read; the stream rate is now the 29.97 that was
    // entered.
    ASSERT_EQ(ReadAviFrameRate((dir / "m.avi").string(), info), 1);
    EXPECT_NEAR(info.streamRate, 29.97, 1e-3);
    EXPECT_TRUE(ui.messages.empty());

    // A rate the headers cannot hold: reported, nothing written.
    const std::string before = testsupport::ReadFile(dir / "m.avi");
    // 0.001 fps cannot be stored in the headers, so the file stays byte for byte as it was, and
    // one message names its path.
    host.aviRate = 0.001;
    commands.OnRewriteAviRate({&avi});
    EXPECT_EQ(testsupport::ReadFile(dir / "m.avi"), before);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              platform::Format(kAviRewriteFailedMessage, (folder + "m.avi").c_str()));

    // Not an AVI, or an AVI marked read-only: the plain message before any dialog, and the file
    // as it was.
    testsupport::WriteFile(dir / "bad.avi", "RIFF....AVI ");
    fs::copy_file(dir / "m.avi", dir / "ro.avi");
    // Only read permissions remain, so ro.avi cannot be written.
    fs::permissions(dir / "ro.avi", fs::perms::owner_read | fs::perms::group_read);
    for (const char* name : {"bad.avi", "ro.avi"}) {
        SCOPED_TRACE(name);
        const std::string kept = testsupport::ReadFile(dir / name);
        CFileItem refused = Item(name);
        ui.Clear();
        host.aviText.clear();
        host.aviRate = 60.0;
        commands.OnRewriteAviRate({&refused});
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, kInvalidAviMessage);
        // No beep sounds, and the empty aviText shows that the rate dialog never opened.
        EXPECT_TRUE(ui.beeps.empty());
        EXPECT_EQ(host.aviText, "");
        EXPECT_EQ(testsupport::ReadFile(dir / name), kept);
    }
}
