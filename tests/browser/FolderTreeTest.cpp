/*
 * Checks the folder-tree helpers: listing subfolders in name order without case, splitting a path
 * into levels under a root, and building roots from a mounts-format file. It also covers finding a
 * level by name and removing a folder from the recent-folder history. Paths are handled with a
 * trailing '/' throughout, and WithSlash supplies one.
 */
#include "browser/FolderTree.h"

#include "support/TestSupport.h"

#include <filesystem>

namespace fs = std::filesystem;
using testsupport::TempDir;

TEST(FolderTree, SubfoldersInNameOrderWithoutCase)
{
    TempDir dir;
    for (const char* name : {"b", "A", "c", "b/inner"})
        fs::create_directories(dir / name);
    testsupport::WriteFile(dir / "file.txt", "");
    // d-link resolves to a folder and counts as one; e-dangling resolves to nothing, and file.txt
    // is not a folder, so neither is listed.
    fs::create_symlink("c", dir / "d-link");
    fs::create_symlink("nowhere", dir / "e-dangling");
    std::vector<SubFolder> folders;
    ASSERT_TRUE(ListSubfolders(dir.Path().string() + "/", folders));
    std::vector<std::string> names;
    for (const SubFolder& f : folders)
        names.push_back(f.name);
    // The order ignores case, so "A" sorts before "b".
    EXPECT_EQ(names, (std::vector<std::string>{"A", "b", "c", "d-link"}));
    // b holds inner and A is empty, which gives the two answers.
    EXPECT_TRUE(HasSubfolder((dir / "b").string()));
    EXPECT_FALSE(HasSubfolder((dir / "A").string()));
    int error = 0;
    // On failure the optional error pointer receives the errno.
    EXPECT_FALSE(ListSubfolders((dir / "missing").string(), folders, &error));
    EXPECT_EQ(error, ENOENT);
}

TEST(FolderTree, LevelsRootsAndLookups)
{
    // Each level after the root ends with '/'.
    EXPECT_EQ(PathLevels("/data/cells/", "/"), (std::vector<std::string>{"data/", "cells/"}));
    // A last part without its '/' is no level.
    EXPECT_EQ(PathLevels("/data", "/"), std::vector<std::string>{});
    // The root prefix is stripped first; a path outside the root gives no levels.
    EXPECT_EQ(PathLevels("/home/u/x/", "/home/u/"), std::vector<std::string>{"x/"});
    EXPECT_TRUE(PathLevels("/other/", "/home/u/").empty());

    TempDir dir;
    // The lines use the /proc/mounts layout, where "\040" stands for a space. The same mount point
    // appears twice, and the proc line is not a root.
    testsupport::WriteFile(dir / "mounts",
                           "proc /proc proc rw 0 0\n"
                           "/dev/sdb1 /media/user/My\\040Disk vfat rw 0 0\n"
                           "/dev/sdc1 /mnt/usb ext4 rw 0 0\n"
                           "/dev/sdd1 /media/user/My\\040Disk vfat rw 0 0\n");
    const auto roots = FolderRoots("/home/u", (dir / "mounts").string());
    // The four roots are "/", the home folder, one entry for the twice-listed mount, and /mnt/usb.
    ASSERT_EQ(roots.size(), 4u);
    EXPECT_EQ(roots[0].path, "/");
    EXPECT_EQ(roots[1].path, "/home/u/");
    EXPECT_EQ(roots[2].path, "/media/user/My Disk/");
    // path carries the decoded space and a trailing '/'; display drops the '/'.
    EXPECT_EQ(roots[2].display, "/media/user/My Disk");
    EXPECT_EQ(roots[3].path, "/mnt/usb/");
    // RootOf picks the root whose path starts the given path; "/home/other/" matches only "/",
    // index 0.
    EXPECT_EQ(RootOf(roots, "/home/u/data/"), 1);
    EXPECT_EQ(RootOf(roots, "/home/other/"), 0);
    EXPECT_EQ(RootOf(roots, "/mnt/usb/x/"), 3);

    // The exact name first; a name differing in case only when no exact one exists.
    const std::vector<std::string> names{"data", "Data", "Cells"};
    EXPECT_EQ(FindLevel(names, "Data/"), 1);
    EXPECT_EQ(FindLevel(names, "data/"), 0);
    // "cells/" has no exact match, so the case-blind match "Cells" at index 2 is used.
    EXPECT_EQ(FindLevel(names, "cells/"), 2);
    EXPECT_EQ(FindLevel(names, "other/"), -1);
}

TEST(FolderTree, RemovingARecentFolder)
{
    // The history has a fixed size, with "" marking an empty slot.
    std::vector<std::string> history{"/A/", "/B/", "/C/", ""};
    EXPECT_TRUE(RemoveFromHistory(history, "/B/"));
    // Later entries move up, and an empty slot is added at the end, so the size stays 4.
    EXPECT_EQ(history, (std::vector<std::string>{"/A/", "/C/", "", ""}));
    EXPECT_FALSE(RemoveFromHistory(history, "/a/"));  // case matters
    // Asking to remove "" returns false even though the history holds empty slots.
    EXPECT_FALSE(RemoveFromHistory(history, ""));
    EXPECT_EQ(WithSlash("/x"), "/x/");
    EXPECT_EQ(WithSlash("/x/"), "/x/");
}
