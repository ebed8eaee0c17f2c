#include "platform/AtomicFile.h"
#include "support/TestSupport.h"

#include <sys/stat.h>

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
