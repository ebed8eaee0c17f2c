/*
 * Checks the overwrite-status panel: size text in groups of three, attribute text, and reading an
 * existing file's path, stem, extension, size, attributes and times. It also covers refusing
 * entries that cannot be written over, backup names, and the pending backup carried out by the
 * next atomic save. SetFileStatus takes a name and a folder ending in '/', and it must succeed
 * before MakeWritable, BackupPath or MakeBackup are used.
 */
#include "browser/OverwriteStatus.h"
#include "platform/AtomicFile.h"
#include "platform/Ui.h"

#include "support/TestSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

std::string Folder(const testsupport::TempDir& dir)
{
    // The folder is returned with its trailing '/', as SetFileStatus takes it.
    return dir.Path().string() + "/";
}

}  // namespace

TEST(OverwriteStatus, SizesInGroupsOfThree)
{
    // Digits are grouped by threes from the right, so 1005 becomes "1,005".
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0 バイト"},
        {999, "999 バイト"},
        {1005, "1,005 バイト"},
        {1000000, "1,000,000 バイト"},
        {1234567890, "1,234,567,890 バイト"},
        // Four groups at most: the leading one takes the rest.
        {12345678901234, "12345,678,901,234 バイト"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(COverwriteStatus::SizeText(bytes), text) << bytes;
    EXPECT_EQ(COverwriteStatus::AttributeText(0), "Normal");
    // Each flag is followed by two spaces, in the order ReadOnly, Hidden, Archive.
    EXPECT_EQ(COverwriteStatus::AttributeText(kAttrReadOnly | kAttrHidden | kAttrArchive),
              "ReadOnly  Hidden  Archive  ");
    EXPECT_EQ(COverwriteStatus::AttributeText(kAttrHidden), "Hidden  ");
}

TEST(OverwriteStatus, AnExistingFileAsTheSystemReportsIt)
{
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "cell.bmp", std::string(1005, 'x'));
    COverwriteStatus status;
    ASSERT_TRUE(status.SetFileStatus("cell.bmp", Folder(dir)));
    // m_strPath joins folder and name; the stem and the extension come without the dot.
    EXPECT_EQ(status.m_strPath, (dir / "cell.bmp").string());
    EXPECT_EQ(status.m_strStem, "cell");
    EXPECT_EQ(status.m_strExt, "bmp");
    EXPECT_EQ(status.m_strSize, "1,005 バイト");
    EXPECT_EQ(status.m_strAttributes, "Normal");
    // The times as date(1) shows them in local time.
    REQUIRE_TOOL("date");
    const auto date =
        testsupport::RunTool({"date", "-r", (dir / "cell.bmp").string(), "+%Y/%m/%d %H:%M:%S"});
    ASSERT_EQ(date.exitCode, 0);
    // The modified time reads YYYY/MM/DD HH:MM:SS in local time; date adds a newline.
    EXPECT_EQ(status.m_strModified + "\n", date.out);
    EXPECT_FALSE(status.m_strAccessed.empty());

    // Read-only: shown, and writable again after "上書き" with its time kept.
    fs::permissions(dir / "cell.bmp", fs::perms::owner_write, fs::perm_options::remove);
    const auto written = fs::last_write_time(dir / "cell.bmp");
    ASSERT_TRUE(status.SetFileStatus("cell.bmp", Folder(dir)));
    EXPECT_EQ(status.m_strAttributes, "ReadOnly  ");
    // MakeWritable gives back owner write and keeps the modified time unchanged.
    EXPECT_TRUE(status.MakeWritable());
    EXPECT_NE(fs::status(dir / "cell.bmp").permissions() & fs::perms::owner_write, fs::perms::none);
    EXPECT_EQ(fs::last_write_time(dir / "cell.bmp"), written);
}

TEST(OverwriteStatus, EntriesThatMustNotBeWrittenOver)
{
    testsupport::TempDir dir;
    fs::create_directory(dir / "sub.zvh");
    ASSERT_EQ(::mkfifo((dir / "pipe.zvh").c_str(), 0600), 0);
    testsupport::WriteFile(dir / ".hidden", "x");
    testsupport::WriteFile(dir / ".a.zvh", "x");
    // A folder, a FIFO and ".hidden" are each refused with one kUnfitFileMessage.
    for (const char* name : {"sub.zvh", "pipe.zvh", ".hidden"}) {
        platform::ScopedRecordingUi ui;
        COverwriteStatus status;
        EXPECT_FALSE(status.SetFileStatus(name, Folder(dir))) << name;
        ASSERT_EQ(ui.messages.size(), 1u) << name;
        EXPECT_EQ(ui.messages[0].text, kUnfitFileMessage);
    }
    platform::ScopedRecordingUi ui;
    COverwriteStatus status;
    EXPECT_TRUE(status.SetFileStatus(".a.zvh", Folder(dir)));
    // A leading dot shows as the Hidden attribute, and ".a.zvh" is still accepted.
    EXPECT_EQ(status.m_strAttributes, "Hidden  ");
    EXPECT_TRUE(ui.messages.empty());
}

TEST(OverwriteStatus, BackupsUnderTheChosenExtension)
{
    testsupport::TempDir dir;
    COverwriteStatus status;
    testsupport::WriteFile(dir / "cell.bmp", "new");
    testsupport::WriteFile(dir / "data", "d");
    ASSERT_TRUE(status.SetFileStatus("cell.bmp", Folder(dir)));
    // Choice 0 gives ".bak"; choices 1 and 2 put '$' or '#' in place of the extension's first
    // character, so "bmp" becomes "$mp" and "#mp".
    EXPECT_EQ(status.BackupPath(0), (dir / "cell.bak").string());
    EXPECT_EQ(status.BackupPath(1), (dir / "cell.$mp").string());
    EXPECT_EQ(status.BackupPath(2), (dir / "cell.#mp").string());
    COverwriteStatus plain;
    ASSERT_TRUE(plain.SetFileStatus("data", Folder(dir)));
    // With no extension, choice 1 gives just "$".
    EXPECT_EQ(plain.BackupPath(1), (dir / "data.$").string());

    // The backup is made by the save that follows, and replaces an older read-only one; the
    // file keeps its name until then.
    testsupport::WriteFile(dir / "cell.bak", "old");
    fs::permissions(dir / "cell.bak", fs::perms::owner_write, fs::perm_options::remove);
    // MakeBackup renames nothing yet; it records a pending backup for the file, returns Asked, and
    // the next AtomicWrite of the file carries it out.
    EXPECT_EQ(status.MakeBackup(0), COverwriteStatus::Backup::Asked);
    EXPECT_EQ(testsupport::ReadFile(dir / "cell.bmp"), "new");
    EXPECT_EQ(platform::PendingBackup(dir / "cell.bmp"), dir / "cell.bak");
    // The save moves the current content to cell.bak, over the older read-only copy.
    ASSERT_TRUE(platform::AtomicWrite(dir / "cell.bmp", "newer"));
    EXPECT_EQ(testsupport::ReadFile(dir / "cell.bak"), "new");
    EXPECT_EQ(testsupport::ReadFile(dir / "cell.bmp"), "newer");

    // A new question forgets a backup asked for and never saved.
    EXPECT_EQ(status.MakeBackup(1), COverwriteStatus::Backup::Asked);
    // Reading the status again drops the pending backup.
    ASSERT_TRUE(status.SetFileStatus("cell.bmp", Folder(dir)));
    EXPECT_TRUE(platform::PendingBackup(dir / "cell.bmp").empty());

    // A folder under the backup name: refused, the file keeps its name.
    fs::create_directory(dir / "data.#");
    platform::ScopedRecordingUi ui;
    EXPECT_EQ(plain.MakeBackup(2), COverwriteStatus::Backup::Refused);
    EXPECT_EQ(ui.messages.at(0).text, kUnfitFileMessage);
    EXPECT_EQ(testsupport::ReadFile(dir / "data"), "d");
}
