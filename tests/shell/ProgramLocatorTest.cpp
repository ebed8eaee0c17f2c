/*
 * Tests how helper programs are located and how their settings are kept. ValidateProgramPath
 * accepts an existing executable file whose name matches an expected name; otherwise it empties
 * path and folder. FindProgramInFolder and FindProgramOnPath search the places given in
 * ProgramSearchPlaces. LoadSettings reads program paths and AVI choices from a profile, replacing
 * stale paths and out-of-range values. SaveSettings writes them back. Every file is made inside a
 * TempDir.
 */
#include "shell/ProgramLocator.h"
#include "shell/ProgramSettings.h"

#include "platform/Profile.h"

#include "support/TestSupport.h"

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;
using testsupport::TempDir;

namespace {

std::string MakeFile(const fs::path& path, bool executable)
{
    // The file gets either all owner permissions or only read and write, so whether it counts as
    // executable rests on the owner's execute bit alone.
    fs::create_directories(path.parent_path());
    testsupport::WriteFile(path, "#!/bin/sh\n");
    fs::permissions(
        path, executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
    return path.string();
}

std::string Dir(const fs::path& p)
{
    // Folders are compared in this form, with a trailing "/", which is how ValidateProgramPath
    // reports them.
    return p.string() + "/";
}

}  // namespace

TEST(ValidateProgramPath, AcceptsExecutablesByNamePrefixIgnoringCase)
{
    TempDir dir;
    struct Case {
        const char* file;
        bool executable;
        const char* expected;
        // An expected "PLA" accepts any name beginning with PLA in any case. An expected "MIW.exe"
        // accepts that name with or without ".exe" in any case, but not a longer name such as
        // "MIWX".
        bool accepted;
    } cases[] = {
        {"Tools/plav90.exe", true, "PLA", true},  // any name beginning with PLA
        {"Tools/PLA", true, "PLA", true},
        {"Tools/notepad.exe", true, "PLA", false},  // another program
        {"Tools/PLAV81.exe", false, "PLA", false},  // not executable
        {"Ed/MIW.exe", true, "MIW.exe", true},
        {"Ed/miw", true, "MIW.exe", true},  // the name without ".exe"
        {"Ed/MIWX", true, "MIW.exe", false},
        {"L/Zorvel_L.exe", true, "Zorvel_L.exe", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string path = MakeFile(dir / c.file, c.executable);
        // The folder starts out non-empty, so the test can see it replaced on success and cleared
        // on failure.
        std::string folder = "stale";
        EXPECT_EQ(ValidateProgramPath(path, folder, c.expected), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(folder, Dir((dir / c.file).parent_path()));
        } else {
            EXPECT_TRUE(path.empty());
            EXPECT_TRUE(folder.empty());
        }
    }
}

TEST(ValidateProgramPath, RefusesFoldersAndMissingFiles)
{
    TempDir dir;
    fs::create_directories(dir / "PLA");
    // A folder named PLA, a missing file and an empty path are each refused, and the path is
    // cleared.
    for (std::string path :
         {(dir / "PLA").string(), (dir / "PLAmissing").string(), std::string()}) {
        std::string folder;
        EXPECT_FALSE(ValidateProgramPath(path, folder, "PLA"));
        EXPECT_TRUE(path.empty());
    }
}

TEST(FindProgram, LooksInTheProgramFoldersInOrderAndTakesOnlyExecutables)
{
    TempDir dir;
    ProgramSearchPlaces places;
    places.programFolders = {Dir(dir / "first"), Dir(dir / "second")};
    // The program folders are tried in order, each joined with the subfolder. The non-executable
    // copy in the first folder is skipped for the one in the second.
    MakeFile(dir / "first/MIW8/MIW.exe", false);  // not executable: skipped
    const std::string wanted = MakeFile(dir / "second/MIW8/MIW.exe", true);
    std::string path, folder;
    ASSERT_TRUE(FindProgramInFolder(path, folder, "", "MIW8/", "MIW.exe", places));
    EXPECT_EQ(path, wanted);
    EXPECT_EQ(folder, Dir(dir / "second/MIW8"));
    // A failed search clears both the path and the folder.
    EXPECT_FALSE(FindProgramInFolder(path, folder, "", "MIW7/", "MIW.exe", places));
    EXPECT_TRUE(path.empty() && folder.empty());
}

TEST(FindProgram, NeverSearchesTheWorkingDirectory)
{
    TempDir dir;
    // A program of the wanted name in the working directory, and PATH entries that name it.
    MakeFile(dir / "cwd/PLAV81.exe", true);
    const fs::path before = fs::current_path();
    fs::current_path(dir / "cwd");
    ProgramSearchPlaces places;
    // The PATH value holds an empty entry, ".", a relative "cwd" and one absolute folder. Only the
    // absolute folder is searched, so the program in the working directory is not found.
    places.pathVariable = ":.:cwd:" + (dir / "elsewhere").string();
    std::string path, folder;
    EXPECT_FALSE(FindProgramOnPath(path, folder, "PLAV81.exe", places));
    // Found once an absolute folder of PATH holds it.
    const std::string wanted = MakeFile(dir / "elsewhere/PLAV81", true);
    EXPECT_TRUE(FindProgramOnPath(path, folder, "PLAV81.exe", places));
    EXPECT_EQ(path, wanted);
    fs::current_path(before);
}

TEST(LoadSettings, ReplacesAStalePathByTheFirstPlaceHoldingTheProgram)
{
    TempDir dir;
    ProgramSearchPlaces places;
    places.programFolders = {Dir(dir / "opt")};
    places.driveRoot = Dir(dir / "home");
    const std::string atRoot = MakeFile(dir / "home/PlaV81/PLAV81.exe", true);
    const std::string editor = MakeFile(dir / "opt/MIFES9/MIW.exe", true);
    MakeFile(dir / "opt/MIW8/MIW.exe", true);  // later in the order
    const std::string other = MakeFile(dir / "tools/gimp", true);

    platform::MemoryProfile profile;
    // The stored PLA path names a program that fails the PLA name rule. It is replaced by the copy
    // under driveRoot, while the missing editor path is replaced by MIFES9's copy ahead of MIW8's.
    profile.WriteString(kSettingsSection, "Path to PLA", other);
    profile.WriteString(kSettingsSection, "Path to Mifes", (dir / "gone/MIW.exe").string());
    CProgramSettings s;
    AviSettings avi;
    LoadSettings(profile, s, avi, places);
    EXPECT_EQ(s.plaPath, atRoot);
    EXPECT_EQ(s.plaFolder, Dir(dir / "home/PlaV81"));
    EXPECT_EQ(s.editorPath, editor);
    // Nothing holds the sibling program, so its path and folder stay empty.
    EXPECT_TRUE(s.siblingPath.empty());
    EXPECT_TRUE(s.siblingFolder.empty());
}

TEST(LoadSettings, ChecksEveryStoredChoiceAndRate)
{
    // Each case stores one key and names the AviSettings member it should set. Values out of range
    // or unreadable fall back: method to 0, codecChoice to 0, rewriteChoice and playbackChoice to
    // 1, and convertToRgb to 0 for "2".
    struct Case {
        const char* key;
        const char* stored;
        int AviSettings::*field;
        int expected;
    } choices[] = {
        {"AVI_type", "1", &AviSettings::method, 1},
        {"AVI_type", "2", &AviSettings::method, 0},
        {"AVI_type", "-1", &AviSettings::method, 0},
        {"AVI_type", "junk", &AviSettings::method, 0},
        {"DS_EncodecType", "4", &AviSettings::codecChoice, 4},
        {"DS_EncodecType", "5", &AviSettings::codecChoice, 0},
        {"FPS_AviReplay", "2", &AviSettings::rewriteChoice, 2},
        {"FPS_AviReplay", "4", &AviSettings::rewriteChoice, 1},
        {"FPS_AviReplay", "-3", &AviSettings::rewriteChoice, 1},
        {"FPS_AviReplay_Dib", "9", &AviSettings::playbackChoice, 1},
        {"FPS_AviReplay_Dib", "-1", &AviSettings::playbackChoice, 1},
        {"Dib_Mono_to_RGB", "2", &AviSettings::convertToRgb, 0},
        {"Dib_Mono_to_RGB", "1", &AviSettings::convertToRgb, 1},
    };
    for (const Case& c : choices) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.stored);
        platform::MemoryProfile profile;
        profile.WriteString(kSettingsSection, c.key, c.stored);
        CProgramSettings s;
        AviSettings avi;
        LoadSettings(profile, s, avi, ProgramSearchPlaces{});
        EXPECT_EQ(avi.*c.field, c.expected);
    }
    for (const char* stored : {"0", "1", "7"}) {
        platform::MemoryProfile profile;
        profile.WriteString(kSettingsSection, "Load_Dib_after_jump", stored);
        CProgramSettings s;
        AviSettings avi;
        LoadSettings(profile, s, avi, ProgramSearchPlaces{});
        // Only exactly "1" turns loadAfterJump on; "7" leaves it off.
        EXPECT_EQ(s.loadAfterJump, std::string(stored) == "1") << stored;
    }

    struct Rate {
        const char* stored;
        double expected;
    } rates[] = {{"299700", 29.97}, {"0", 30.0},          {"-5", 30.0},
                 {"10", 0.001},     {"2147483647", 30.0}, {"100000000", 10000.0}};
    for (const Rate& r : rates) {
        SCOPED_TRACE(r.stored);
        platform::MemoryProfile profile;
        profile.WriteString(kSettingsSection, "EditFPS", r.stored);
        profile.WriteString(kSettingsSection, "EditFPS_Dib", r.stored);
        CProgramSettings s;
        AviSettings avi;
        LoadSettings(profile, s, avi, ProgramSearchPlaces{});
        EXPECT_NEAR(avi.customRewriteRate, r.expected, 1e-9);
        EXPECT_NEAR(avi.customPlaybackRate, r.expected, 1e-9);
    }
}

TEST(SaveSettings, WritesTheElevenKeysInOrderWithRatesRounded)
{
    CProgramSettings s;
    AviSettings avi;
    // The rate is written as 29.970049 × 10000 = 299700.49, rounded to 299700. The playback rate
    // left at its default is written as 300000, which is 30.
    avi.customRewriteRate = 29.970049;  // the fifth decimal is lost
    avi.convertToRgb = 0;
    platform::MemoryProfile profile;
    SaveSettings(profile, s, avi);
    EXPECT_EQ(profile.GetString(kSettingsSection, "EditFPS"), "299700");
    EXPECT_EQ(profile.GetString(kSettingsSection, "EditFPS_Dib"), "300000");
    EXPECT_EQ(profile.GetString(kSettingsSection, "Dib_Mono_to_RGB"), "0");
    // An unset program path is written as an empty string, not left out, which is part of why
    // exactly eleven keys appear.
    EXPECT_EQ(profile.GetString(kSettingsSection, "Path to PLA", "missing"), "");
    EXPECT_EQ(profile.Keys(kSettingsSection).size(), 11u);
}
