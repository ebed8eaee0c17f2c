/*
 * Tests how the frame starts outside programs. It finds the executable through a PATH-like list of
 * folders, a stored path or a browse dialog, then asks the host to start it with an argument list
 * and a folder. Each test gets a temporary folder whose bin directory is on the list. The host
 * records every start and answers browses from browseAnswer, and the UI records messages and beeps
 * instead of showing them. Programs builds a fresh CFramePrograms over the same host, settings and
 * places.
 */
#include "shell/FramePrograms.h"

#include "platform/Ui.h"
#include "shell/CommandIds.h"
#include "shell/ProgramSettings.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

struct Start {
    std::string program;
    std::vector<std::string> arguments;
    std::string folder;
};

// startResult lets a test make every start fail; browses and browseTitle record how often the
// dialog came up and for which executable name.
struct RecordingHost : CProgramHost {
    std::vector<Start> starts;
    bool startResult = true;
    int browses = 0;
    std::string browseAnswer;
    std::string browseTitle;
    bool StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& folder) override
    {
        starts.push_back({program, arguments, folder});
        return startResult;
    }
    bool BrowseForExternalProgram(std::string& path, std::string& folder,
                                  const std::string& exeName) override
    {
        ++browses;
        browseTitle = exeName;
        path = browseAnswer;
        // The folder is the path up to and including its last slash, or empty when the browse is
        // cancelled.
        folder = path.empty() ? std::string() : path.substr(0, path.rfind('/') + 1);
        return !path.empty();
    }
};

void MakeExecutable(const fs::path& path)
{
    // A two-line shell script; the owner gets all permissions on it.
    testsupport::WriteFile(path, "#!/bin/sh\nexit 0\n");
    fs::permissions(path, fs::perms::owner_all);
}

struct Fixture : ::testing::Test {
    testsupport::TempDir dir;
    RecordingHost host;
    CProgramSettings settings;
    platform::ScopedRecordingUi ui;
    ProgramSearchPlaces places;
    void SetUp() override
    {
        fs::create_directories(dir / "bin");
        // A relative entry and an empty one come before the temporary bin folder, so the search
        // must pass over both to find anything.
        places.pathVariable = "relative/bin::" + (dir / "bin").string();
    }
    CFramePrograms Programs() { return CFramePrograms(host, settings, places); }
    std::string Bin(const char* name) { return (dir / "bin" / name).string(); }
};

}  // namespace

using FramePrograms = Fixture;

TEST_F(FramePrograms, FoldersAndWebPagesGoToTheDesktopsOpener)
{
    MakeExecutable(dir / "bin" / "xdg-open");
    CFramePrograms programs = Programs();
    // The folder text goes on as a single argument with its trailing slash removed, and a relative
    // or empty folder is refused.
    EXPECT_TRUE(programs.Execute(ID_SHELL_FOLDERS, "/data/my cells; rm -rf ~/"));
    ASSERT_EQ(host.starts.size(), 1u);
    EXPECT_EQ(host.starts[0].program, Bin("xdg-open"));
    EXPECT_EQ(host.starts[0].arguments, std::vector<std::string>{"/data/my cells; rm -rf ~"});
    // A relative folder could be read as an option or an address: not started.
    EXPECT_FALSE(programs.OpenFolder("-n"));
    EXPECT_FALSE(programs.OpenFolder(""));

    EXPECT_TRUE(programs.OpenWebPage(ID_WEB_CODEC));
    EXPECT_EQ(host.starts.back().arguments, std::vector<std::string>{settings.codecUrl});
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(FramePrograms, AFailedWebPageAsksForTheInternet)
{
    CFramePrograms programs = Programs();  // no opener on PATH
    // With no opener, or when the start fails, the connect message and a beep follow; an address
    // that is not https is refused before any start.
    EXPECT_FALSE(programs.OpenWebPage(ID_WEB_UPDATE));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kConnectMessage);
    EXPECT_EQ(ui.beeps, std::vector<int>{2});
    MakeExecutable(dir / "bin" / "xdg-open");
    host.startResult = false;
    EXPECT_FALSE(programs.OpenWebPage(ID_WEB_HELP_VIEWER));
    EXPECT_EQ(ui.messages.size(), 2u);
    // Only https addresses are handed on.
    host.startResult = true;
    settings.updateUrl = "file:///etc/passwd";
    EXPECT_FALSE(programs.OpenWebPage(ID_WEB_UPDATE));
    EXPECT_EQ(host.starts.size(), 1u);
}

TEST_F(FramePrograms, CalculatorAndEditorAreFoundOnPathSilently)
{
    CFramePrograms programs = Programs();
    // A missing calculator or editor fails without a message or beep; once in bin, each starts
    // with no arguments, and a stored editor path comes before the search.
    EXPECT_FALSE(programs.StartCalculator());
    EXPECT_FALSE(programs.StartTextEditor());
    EXPECT_TRUE(host.starts.empty());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(ui.beeps.empty());

    MakeExecutable(dir / "bin" / "kcalc");
    MakeExecutable(dir / "bin" / "gedit");
    EXPECT_TRUE(programs.StartCalculator());
    EXPECT_EQ(host.starts.back().program, Bin("kcalc"));
    EXPECT_TRUE(host.starts.back().arguments.empty());
    EXPECT_TRUE(programs.StartTextEditor());
    EXPECT_EQ(host.starts.back().program, Bin("gedit"));
    // The stored editor goes first.
    MakeExecutable(dir / "mine");
    settings.editorPath = (dir / "mine").string();
    EXPECT_TRUE(programs.StartTextEditor());
    EXPECT_EQ(host.starts.back().program, settings.editorPath);
}

TEST_F(FramePrograms, GraphProgramWithACancelledBrowseIsNotFound)
{
    CFramePrograms programs = Programs();
    // With nothing stored, the browse runs once; cancelling it reports not found with an
    // information message and a beep, and starts nothing.
    EXPECT_FALSE(programs.StartGraphProgram());
    EXPECT_EQ(host.browses, 1);
    EXPECT_EQ(host.browseTitle, "PLAV81.exe");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "<Plotra> not found!\n");
    EXPECT_EQ(ui.messages[0].icon, platform::Icon::Information);
    EXPECT_EQ(ui.beeps, std::vector<int>{2});
    EXPECT_TRUE(host.starts.empty());
}

TEST_F(FramePrograms, StoredProgramsStartInTheirFolderAndAreForgottenWhenTheyFail)
{
    MakeExecutable(dir / "tools dir" / "PlaV81");
    host.browseAnswer = (dir / "tools dir" / "PlaV81").string();
    CFramePrograms programs = Programs();
    EXPECT_TRUE(programs.StartGraphProgram());
    EXPECT_EQ(settings.plaPath, host.browseAnswer);
    ASSERT_EQ(host.starts.size(), 1u);
    // The program starts in its own folder, the path up to its last slash, whose name here
    // contains a space.
    EXPECT_EQ(host.starts[0].folder, (dir / "tools dir").string() + "/");
    EXPECT_TRUE(host.starts[0].arguments.empty());
    // Kept: no second question.
    EXPECT_TRUE(programs.StartGraphProgram());
    EXPECT_EQ(host.browses, 1);
    // A failed start forgets the path silently; the next use asks again.
    host.startResult = false;
    // A failed start clears the stored path and folder without a message; the sibling editor does
    // the same, after its start was tried in its stored folder.
    EXPECT_FALSE(programs.StartGraphProgram());
    EXPECT_TRUE(settings.plaPath.empty());
    EXPECT_TRUE(settings.plaFolder.empty());
    EXPECT_TRUE(ui.messages.empty());

    settings.siblingPath = "/nowhere/Zorvel_L";
    settings.siblingFolder = "/nowhere/";
    EXPECT_FALSE(programs.StartSiblingEditor());
    EXPECT_TRUE(settings.siblingPath.empty());
    EXPECT_EQ(host.starts.back().folder, "/nowhere/");
}

TEST(WebAddresses, OnlyHttpsTokens)
{
    EXPECT_TRUE(IsHttpsAddress("https://www.zorvelsoft.example/download/update"));
    EXPECT_FALSE(IsHttpsAddress("http://example.org/"));
    EXPECT_FALSE(IsHttpsAddress("https://"));
    EXPECT_FALSE(IsHttpsAddress("https://a b"));
    EXPECT_FALSE(IsHttpsAddress("/etc/passwd"));
    EXPECT_FALSE(IsHttpsAddress("--help"));
}
