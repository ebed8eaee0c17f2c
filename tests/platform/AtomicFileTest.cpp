#include "platform/AtomicFile.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
using testsupport::ReadFile;
using testsupport::TempDir;

namespace {
std::size_t FilesIn(const std::filesystem::path& dir)
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir))
        ++n;
    return n;
}
}  // namespace

TEST(AtomicFile, ReplacesTargetAndKeepsItsMode)
{
    TempDir dir;
    auto target = dir / "points.zvh";
    testsupport::WriteFile(target, "old");
    chmod(target.c_str(), 0640);
    std::string error;
    ASSERT_TRUE(AtomicWrite(target, "new contents", &error)) << error;
    EXPECT_EQ(ReadFile(target), "new contents");
    struct stat st {};
    stat(target.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(FilesIn(dir.Path()), 1u);
}

TEST(AtomicFile, AbandonedSaveLeavesOldFile)
{
    TempDir dir;
    auto target = dir / "a.cfg";
    testsupport::WriteFile(target, "keep me");
    {
        AtomicFile file(target);
        ASSERT_TRUE(file.Open());
        ASSERT_TRUE(file.Write("partial"));
        // destroyed without Commit, as when a writer fails half way
    }
    EXPECT_EQ(ReadFile(target), "keep me");
    EXPECT_EQ(FilesIn(dir.Path()), 1u);
}

// A save cut back after a write failed keeps the bytes flushed before it: what was still
// buffered never reaches the file, and the save goes on from the cut.
TEST(AtomicFile, CutBackDropsWhatWasStillBuffered)
{
    TempDir dir;
    auto target = dir / "stack.tif";
    testsupport::WriteFile(target, "old");
    AtomicFile file(target);
    ASSERT_TRUE(file.Open());
    ASSERT_TRUE(file.Write("abc"));
    ASSERT_EQ(std::fflush(file.Stream()), 0);
    ASSERT_TRUE(file.Write("defgh"));  // still in the stream's buffer
    ASSERT_TRUE(file.TruncateTo(3));
    ASSERT_TRUE(file.Write("XY"));
    ASSERT_TRUE(file.Commit()) << file.Error();
    EXPECT_EQ(ReadFile(target), "abcXY");
    EXPECT_EQ(FilesIn(dir.Path()), 1u);
}

TEST(AtomicFile, MissingFolderFailsWithReason)
{
    TempDir dir;
    std::string error;
    EXPECT_FALSE(AtomicWrite(dir / "no-such-folder" / "x.txt", "data", &error));
    EXPECT_FALSE(error.empty());
    AtomicFile never(dir / "y.txt");
    EXPECT_FALSE(never.Commit());
}

TEST(AtomicFile, ReadWholeFile)
{
    TempDir dir;
    std::string bytes;
    EXPECT_FALSE(ReadWholeFile(dir / "missing", bytes));
    testsupport::WriteFile(dir / "f", std::string("a\0b", 3));
    ASSERT_TRUE(ReadWholeFile(dir / "f", bytes));
    EXPECT_EQ(bytes, std::string("a\0b", 3));
}

// A folder, a fifo without a writer, a device and a file of an absurd size are refused at once:
// no wait for a writer, no allocation of the size the system reports.
TEST(AtomicFile, OnlyRegularFilesOfASaneSizeAreRead)
{
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    {
        std::FILE* big = std::fopen((dir / "big").c_str(), "wb");
        ASSERT_NE(big, nullptr);
        ASSERT_EQ(ftruncate(fileno(big), kMaxWholeFileBytes + 1), 0);  // sparse: no disk used
        std::fclose(big);
    }
    for (const std::filesystem::path& path :
         {dir.Path(), dir / "fifo", std::filesystem::path("/dev/zero"), dir / "big"}) {
        std::string bytes = "kept";
        EXPECT_FALSE(ReadWholeFile(path, bytes)) << path;
        EXPECT_EQ(bytes, "kept") << path;
    }
    long long size = -1;
    for (const std::filesystem::path& path :
         {dir.Path(), dir / "fifo", std::filesystem::path("/dev/zero")})
        EXPECT_EQ(OpenRegularFile(path, &size), nullptr) << path;
    std::FILE* big = OpenRegularFile(dir / "big", &size);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(size, kMaxWholeFileBytes + 1);
    std::fclose(big);
}

// A backup asked for before a save is made by the save itself, once the new file is complete:
// the old bytes move to the backup name (an older backup gives way) and the new ones take the
// file's name. The request is found under any spelling of the file's path, and only once.
TEST(AtomicFile, AskedBackupIsMadeWhenTheSaveCompletes)
{
    TempDir dir;
    ScopedRecordingUi ui;
    const auto target = dir / "run.zvh", backup = dir / "run.bak";
    testsupport::WriteFile(target, "old");
    testsupport::WriteFile(backup, "older");
    RequestBackup(target, backup);
    EXPECT_EQ(PendingBackup(dir.Path() / "." / "run.zvh"), backup);
    EXPECT_EQ(ReadFile(target), "old");  // nothing moves before the save

    ASSERT_TRUE(AtomicWrite(dir.Path() / "." / "run.zvh", "new"));
    EXPECT_EQ(ReadFile(target), "new");
    EXPECT_EQ(ReadFile(backup), "old");
    EXPECT_TRUE(PendingBackup(target).empty());
    ASSERT_TRUE(AtomicWrite(target, "newer"));
    EXPECT_EQ(ReadFile(backup), "old");
    EXPECT_EQ(FilesIn(dir.Path()), 2u);
    EXPECT_TRUE(ui.messages.empty());

    // Another file's save leaves the request waiting; a new question takes its place.
    RequestBackup(target, backup);
    ASSERT_TRUE(AtomicWrite(dir / "other.zvh", "x"));
    EXPECT_EQ(PendingBackup(target), backup);
    RequestBackup(target, backup);
    DropBackupRequest();
    ASSERT_TRUE(AtomicWrite(target, "final"));
    EXPECT_EQ(ReadFile(backup), "old");
}

// A save that cannot be completed makes no backup: on a full disk, and when the writer gives
// up. The file keeps its old bytes under its name, an older backup stays, and the user is told
// what was kept.
TEST(AtomicFile, FailedSaveMakesNoBackupAndKeepsTheFile)
{
    testsupport::SmallFileSystem disk;
    REQUIRE_SMALL_FILE_SYSTEM(disk);
    ScopedRecordingUi ui;
    const auto target = disk / "run.zvh", backup = disk / "run.bak";
    testsupport::WriteFile(target, "old");
    testsupport::WriteFile(backup, "older");
    ASSERT_TRUE(disk.Fill());
    const std::string kept = Format(kBackupNotMadeMessage, target.c_str(), backup.c_str());

    RequestBackup(target, backup);
    std::string error;
    EXPECT_FALSE(AtomicWrite(target, std::string(64 * 1024, 'n'), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadFile(target), "old");
    EXPECT_EQ(ReadFile(backup), "older");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kept);
    EXPECT_EQ(ui.messages[0].icon, Icon::Warning);

    // Given up half way by its writer.
    std::filesystem::remove(disk / ".filler");
    ui.messages.clear();
    RequestBackup(target, backup);
    {
        AtomicFile file(target);
        ASSERT_TRUE(file.Open());
        ASSERT_TRUE(file.Write("partial"));
    }
    EXPECT_EQ(ReadFile(target), "old");
    EXPECT_EQ(ReadFile(backup), "older");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kept);
    EXPECT_EQ(FilesIn(disk.Path()), 2u);
}
