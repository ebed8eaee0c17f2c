#include "platform/AtomicFile.h"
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
