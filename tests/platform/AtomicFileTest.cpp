#include "platform/AtomicFile.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace platform;
using testsupport::ReadFile;
using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {
std::size_t FilesIn(const std::filesystem::path& dir)
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir))
        ++n;
    return n;
}

// What a folder holds, entry by entry below it: a link by its text, anything else by its
// inode, owner, group and mode.
struct Entry {
    std::string link;
    ino_t inode = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    mode_t mode = 0;
    bool operator==(const Entry&) const = default;
    friend void PrintTo(const Entry& e, std::ostream* out)
    {
        if (!e.link.empty())
            *out << "link to " << e.link;
        else
            *out << "inode " << e.inode << " " << e.uid << ":" << e.gid << " " << std::oct << e.mode
                 << std::dec;
    }
};
using Entries = std::map<std::string, Entry>;

Entries EntriesOf(const fs::path& dir)
{
    Entries entries;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        struct stat st {};
        if (::lstat(e.path().c_str(), &st) != 0)
            continue;
        Entry entry;
        if (S_ISLNK(st.st_mode))
            entry.link = fs::read_symlink(e.path()).string();
        else
            entry = {{}, st.st_ino, st.st_uid, st.st_gid, st.st_mode & 07777};
        entries[e.path().lexically_relative(dir).string()] = entry;
    }
    return entries;
}

std::optional<std::string> Attribute(const fs::path& path, const char* name)
{
    char value[64];
    const ssize_t n = ::getxattr(path.c_str(), name, value, sizeof value);
    return n < 0 ? std::nullopt : std::optional<std::string>(std::string(value, n));
}

constexpr unsigned kNobody = 65534;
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

// A save writes the file the name stands for, as the platform's own file writing does: a link
// keeps pointing where it did and its target takes the new bytes, every hard link of the file
// sees them, owner, group, mode and extended attributes stay, and a backup holds the old bytes
// beside the name saved to. A backup leaves a writable file under the name, as a new file of
// the platform is (the old mode goes with the old bytes to the backup). Nothing else is left.
TEST(AtomicFile, ASaveKeepsWhatTheUserGaveTheFile)
{
    struct Case {
        const char* what;
        std::function<bool(const fs::path& dir)> make;  // false: not possible here
        bool backup;
        std::function<void(const fs::path& dir)> check;
    };
    const auto plain = [](mode_t mode) {
        return [mode](const fs::path& dir) {
            testsupport::WriteFile(dir / "p.zvh", "old");
            return ::chmod((dir / "p.zvh").c_str(), mode) == 0;
        };
    };
    const auto linked = [](const fs::path& dir) {
        testsupport::WriteFile(dir / "t" / "p.zvh", "old");
        fs::create_symlink("t/p.zvh", dir / "p.zvh");
        return true;
    };
    const auto hardLinked = [](const fs::path& dir) {
        testsupport::WriteFile(dir / "p.zvh", "old");
        return ::link((dir / "p.zvh").c_str(), (dir / "other.zvh").c_str()) == 0;
    };
    const auto nobodys = [](const fs::path& dir) {
        testsupport::WriteFile(dir / "p.zvh", "old");
        if (::geteuid() != 0)
            return false;  // only root can give a file away
        EXPECT_EQ(::chown((dir / "p.zvh").c_str(), kNobody, kNobody), 0);
        return ::chmod((dir / "p.zvh").c_str(), 0604) == 0;
    };
    const auto attributed = [](const fs::path& dir) {
        testsupport::WriteFile(dir / "p.zvh", "old");
        // Not every file system takes the user's own attributes.
        return ::setxattr((dir / "p.zvh").c_str(), "user.zorvel", "kept", 4, 0) == 0;
    };
    const Case cases[] = {
        {"a plain file", plain(0640), false, {}},
        {"a plain file with a backup", plain(0640), true, {}},
        {"a link into another folder", linked, false, {}},
        {"a link into another folder, with a backup", linked, true, {}},
        {"a link to a link",
         [](const fs::path& dir) {
             testsupport::WriteFile(dir / "t" / "p.zvh", "old");
             fs::create_symlink("t/p.zvh", dir / "hop.zvh");
             fs::create_symlink(dir / "hop.zvh", dir / "p.zvh");
             return true;
         },
         true,
         {}},
        {"a link to a file not there yet",
         [](const fs::path& dir) {
             fs::create_directory(dir / "t");
             fs::create_symlink("t/new.zvh", dir / "p.zvh");
             return true;
         },
         false,
         [](const fs::path& dir) { EXPECT_EQ(ReadFile(dir / "t" / "new.zvh"), "new contents"); }},
        {"a file with a second hard link", hardLinked, false, {}},
        {"a file with a second hard link, with a backup", hardLinked, true, {}},
        {"a file of nobody:nogroup saved by root", nobodys, false, {}},
        {"a file of nobody:nogroup saved by root, with a backup", nobodys, true, {}},
        {"a read-only file", plain(0444), false, {}},
        {"a read-only file with a backup", plain(0444), true, {}},
        {"a file with an extended attribute", attributed, false,
         [](const fs::path& dir) { EXPECT_EQ(Attribute(dir / "p.zvh", "user.zorvel"), "kept"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ScopedRecordingUi ui;
        const fs::path name = dir / "p.zvh", backup = dir / "p.bak";
        if (!c.make(dir.Path()))
            continue;
        fs::path file = name;
        while (fs::is_symlink(file))
            file = (file.parent_path() / fs::read_symlink(file)).lexically_normal();
        const Entries before = EntriesOf(dir.Path());
        const std::string fileKey = file.lexically_relative(dir.Path()).string();
        const std::optional<Entry> old =
            before.count(fileKey) ? std::optional<Entry>(before.at(fileKey)) : std::nullopt;

        if (c.backup)
            RequestBackup(name, backup);
        std::string error;
        ASSERT_TRUE(AtomicWrite(name, "new contents", &error)) << error;

        const Entries after = EntriesOf(dir.Path());
        EXPECT_EQ(ReadFile(file), "new contents");
        if (!after.count(fileKey)) {
            ADD_FAILURE() << fileKey << " is gone";
            continue;
        }
        const Entry now = after.at(fileKey);
        Entries expected = before;
        for (auto& [key, entry] : expected) {
            if (!entry.link.empty() || !old || entry.inode != old->inode)
                continue;
            // Every name of the file sees the new bytes.
            EXPECT_EQ(ReadFile(dir / key), "new contents") << key;
            entry = now;
        }
        if (old) {
            EXPECT_EQ(now.uid, old->uid);
            EXPECT_EQ(now.gid, old->gid);
            EXPECT_EQ(now.mode, c.backup ? old->mode | S_IWUSR : old->mode);
        } else {
            expected[fileKey] = now;
        }
        if (c.backup && !after.count("p.bak")) {
            ADD_FAILURE() << "no backup";
        } else if (c.backup) {
            EXPECT_EQ(ReadFile(backup), "old");
            Entry kept = after.at("p.bak");
            EXPECT_EQ(kept.uid, old->uid);
            EXPECT_EQ(kept.gid, old->gid);
            EXPECT_EQ(kept.mode, old->mode);
            expected["p.bak"] = kept;
        }
        // Links keep their texts, and nothing is left beside the files.
        EXPECT_EQ(after, expected);
        if (c.check)
            c.check(dir.Path());
        EXPECT_TRUE(ui.messages.empty());
    }
}

// A file the user may write in a folder the user may not: the platform writes it, so the save
// does too, keeping its old bytes aside in the temporary folder meanwhile. A backup beside it
// cannot be made there, so that save makes none, says so and leaves the file as it was.
TEST(AtomicFile, AFileInAFolderTheUserCannotWriteIsSaved)
{
    TempDir dir;
    const testsupport::PlainUser user = testsupport::UnprivilegedUser();
    const fs::path folder = dir / "locked", spare = dir / "spare", file = folder / "p.zvh";
    testsupport::WriteFile(file, "old");
    fs::create_directory(spare);
    ASSERT_EQ(::chown(file.c_str(), user.uid, user.gid), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    ASSERT_EQ(::chmod(spare.c_str(), 01777), 0);
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    const ino_t inode = st.st_ino;
    ::setenv("TMPDIR", spare.c_str(), 1);
    // 0 saved, 1 refused, 2 a message other than the one expected
    const auto save = [&](bool backup) {
        return testsupport::RunUnprivileged([&] {
            ScopedRecordingUi ui;
            if (backup)
                RequestBackup(file, folder / "p.bak");
            const bool saved = AtomicWrite(file, backup ? "newer" : "new");
            const std::string told =
                backup ? Format(kBackupNotMadeMessage, file.c_str(), (folder / "p.bak").c_str())
                       : std::string();
            if (ui.messages.size() != (told.empty() ? 0u : 1u) ||
                (!told.empty() && ui.messages[0].text != told))
                return 2;
            return saved ? 0 : 1;
        });
    };
    EXPECT_EQ(save(false), 0);
    EXPECT_EQ(save(true), 1);
    ::unsetenv("TMPDIR");
    EXPECT_EQ(ReadFile(file), "new");
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_ino, inode);
    EXPECT_EQ(st.st_uid, user.uid);
    EXPECT_EQ(FilesIn(folder), 1u);
    EXPECT_EQ(FilesIn(spare), 0u);
    ::chmod(folder.c_str(), 0755);
}

// A save that writes the file itself and then fails puts the old bytes back into it: on a full
// disk and when its writer gives up, for a link's target and a hard-linked file, with and
// without a backup. The file keeps its inode and mode, no copy is left behind, and a backup
// asked for is not made (and the user is told).
TEST(AtomicFile, AFailedSaveInPlaceGivesTheOldBytesBack)
{
    for (const bool fullDisk : {false, true}) {
        for (const bool hardLink : {false, true}) {
            for (const bool backup : {false, true}) {
                SCOPED_TRACE(std::string(fullDisk ? "full disk" : "given up") +
                             (hardLink ? ", hard link" : ", link") +
                             (backup ? ", with a backup" : ""));
                // The writer that gives up needs no small file system.
                std::optional<testsupport::SmallFileSystem> disk;
                TempDir folder;
                fs::path root = folder.Path();
                if (fullDisk) {
                    disk.emplace();
                    REQUIRE_SMALL_FILE_SYSTEM(*disk);
                    root = disk->Path();
                }
                ScopedRecordingUi ui;
                const fs::path file = root / "t" / "p.zvh", name = root / "p.zvh",
                               bak = root / "p.bak";
                testsupport::WriteFile(file, "old");
                // Read-only with a backup: the save makes it writable, a failure gives that back.
                ASSERT_EQ(::chmod(file.c_str(), backup ? 0444 : 0644), 0);
                if (hardLink) {
                    ASSERT_EQ(::link(file.c_str(), name.c_str()), 0);
                } else {
                    fs::create_symlink("t/p.zvh", name);
                }
                testsupport::WriteFile(bak, "older");
                const Entries before = EntriesOf(root);
                if (fullDisk) {
                    ASSERT_TRUE(disk->Fill());
                }
                if (backup)
                    RequestBackup(name, bak);
                if (fullDisk) {
                    EXPECT_FALSE(AtomicWrite(name, std::string(64 * 1024, 'n')));
                } else {
                    AtomicFile save(name);
                    ASSERT_TRUE(save.Open()) << save.Error();
                    ASSERT_TRUE(save.Write("partial"));
                }
                fs::remove(root / ".filler");
                EXPECT_EQ(ReadFile(file), "old");
                EXPECT_EQ(ReadFile(name), "old");
                EXPECT_EQ(ReadFile(bak), "older");
                EXPECT_EQ(EntriesOf(root), before);
                if (backup) {
                    ASSERT_EQ(ui.messages.size(), 1u);
                    EXPECT_EQ(ui.messages[0].text,
                              Format(kBackupNotMadeMessage, name.c_str(), bak.c_str()));
                } else {
                    EXPECT_TRUE(ui.messages.empty());
                }
            }
        }
    }
}

// When the old bytes cannot be put back (here the file was taken away meanwhile and a folder
// stands under its name), the copy holding them stays and the user is told where it is.
TEST(AtomicFile, OldBytesThatCannotBePutBackAreKeptAndNamed)
{
    TempDir dir;
    ScopedRecordingUi ui;
    const fs::path file = dir / "p.zvh";
    testsupport::WriteFile(file, "old");
    ASSERT_EQ(::link(file.c_str(), (dir / "other.zvh").c_str()), 0);
    {
        AtomicFile save(file);
        ASSERT_TRUE(save.Open()) << save.Error();
        ASSERT_TRUE(save.Write("partial"));
        fs::rename(file, dir / "moved.zvh");
        fs::create_directory(file);
    }
    ASSERT_EQ(ui.messages.size(), 1u);
    const std::string prefix = file.string() + "\nは書き出されませんでした。\n";
    const std::string& text = ui.messages[0].text;
    ASSERT_EQ(text.rfind(prefix, 0), 0u) << text;
    std::string kept;
    for (const auto& e : fs::directory_iterator(dir.Path()))
        if (e.path().filename().string().rfind(".p.zvh.", 0) == 0)
            kept = e.path().string();
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(text, Format(kOldBytesKeptMessage, file.c_str(), kept.c_str()));
    EXPECT_EQ(ReadFile(kept), "old");
    EXPECT_EQ(ui.messages[0].icon, Icon::Warning);
}

namespace {

// An access list in the form the file system keeps it: entries of (tag, permissions, id) in the
// order of their tags, then ids.
enum : std::uint16_t {
    kAclUserObj = 1,
    kAclUser = 2,
    kAclGroupObj = 4,
    kAclMask = 0x10,
    kAclOther = 0x20
};
struct AclEntry {
    std::uint16_t tag;
    std::uint16_t permissions;
    std::uint32_t id = ~0u;
};
std::string AccessList(std::initializer_list<AclEntry> entries)
{
    std::string bytes;
    const auto put = [&](auto value) {
        bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
    };
    put(std::uint32_t{2});
    for (const AclEntry& e : entries) {
        put(e.tag);
        put(e.permissions);
        put(e.id);
    }
    return bytes;
}
constexpr const char* kAccessListName = "system.posix_acl_access";

std::optional<std::string> WholeAttribute(const fs::path& path, const char* name)
{
    const ssize_t size = ::getxattr(path.c_str(), name, nullptr, 0);
    if (size < 0)
        return std::nullopt;
    std::string value(static_cast<std::size_t>(size), '\0');
    const ssize_t n = ::getxattr(path.c_str(), name, value.data(), value.size());
    return n < 0 ? std::nullopt : std::optional<std::string>(value.substr(0, std::size_t(n)));
}

}  // namespace

// A backup asked for keeps the old file's bytes and gives nobody access the old file did not:
// - a file with an access list and an attribute of the user's own, saved in place by its owner:
//   the backup copy carries both, so its group gets only what the list gave it, not the rw-
//   that the mode's group bits (the list's mask) show;
// - a file of another user that the user writes in place through its group: the copy the user
//   makes keeps that group (a copy in the user's own group would open it to that group);
// - a file of another user that the user may read but not write, in a folder of the user's
//   own: saved as the platform saves it, the old file renamed to the backup name as it is and
//   the new bytes in a new file of the user's own under the name.
TEST(AtomicFile, ABackupKeepsTheOldBytesAndGivesNoMoreAccess)
{
    constexpr unsigned kGroup = 4242;  // a group of the old file's, not the user's own
    const testsupport::PlainUser user = testsupport::UnprivilegedUser();
    struct Case {
        const char* what;
        bool otherUser;  // the old file belongs to root and the user saving is another
        std::function<bool(const fs::path& file)> make;  // false: the file system cannot
        std::function<void(const fs::path& file, const fs::path& backup, const Entry& old,
                           const fs::path& dir)>
            check;
    };
    const std::string list = AccessList({{kAclUserObj, 6},
                                         {kAclUser, 6, kNobody},
                                         {kAclGroupObj, 0},
                                         {kAclMask, 6},
                                         {kAclOther, 0}});
    std::optional<std::string> oldList;  // as the file system gives it back
    const Case cases[] = {
        {"an access list and an attribute, saved by the owner", false,
         [&](const fs::path& file) {
             return ::setxattr(file.c_str(), "user.zorvel", "kept", 4, 0) == 0 &&
                    ::setxattr(file.c_str(), kAccessListName, list.data(), list.size(), 0) == 0;
         },
         [&](const fs::path& file, const fs::path& backup, const Entry& old, const fs::path&) {
             ASSERT_TRUE(oldList);
             EXPECT_EQ(WholeAttribute(backup, kAccessListName), oldList);
             EXPECT_EQ(Attribute(backup, "user.zorvel"), "kept");
             EXPECT_EQ(WholeAttribute(file, kAccessListName), oldList);
             EXPECT_EQ(Attribute(file, "user.zorvel"), "kept");
             const Entry kept = EntriesOf(backup.parent_path()).at(backup.filename().string());
             EXPECT_EQ(kept.mode, old.mode);
             EXPECT_EQ(kept.uid, old.uid);
             EXPECT_EQ(kept.gid, old.gid);
         }},
        {"another user's file the user writes through its group", true,
         [&](const fs::path& file) {
             EXPECT_EQ(::chown(file.c_str(), 0, kGroup), 0);
             return ::chmod(file.c_str(), 0660) == 0;
         },
         [&](const fs::path& file, const fs::path& backup, const Entry& old, const fs::path& dir) {
             const Entries now = EntriesOf(dir);
             // Written in place: the name keeps the file with its owner, group and mode.
             EXPECT_EQ(now.at(file.filename().string()), old);
             const Entry kept = now.at(backup.filename().string());
             EXPECT_EQ(kept.uid, user.uid);  // only root could give it root's name
             EXPECT_EQ(kept.gid, kGroup);
             EXPECT_EQ(kept.mode, 0660u);
         }},
        {"another user's file the user may only read", true,
         [&](const fs::path& file) { return ::chmod(file.c_str(), 0644) == 0; },
         [&](const fs::path& file, const fs::path& backup, const Entry& old, const fs::path& dir) {
             const Entries now = EntriesOf(dir);
             // The old file itself under the backup name.
             EXPECT_EQ(now.at(backup.filename().string()), old);
             const Entry made = now.at(file.filename().string());
             EXPECT_EQ(made.uid, user.uid);
             EXPECT_EQ(made.gid, user.gid);
             EXPECT_EQ(made.mode, 0644u);
             EXPECT_EQ(now.size(), 2u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.otherUser && ::geteuid() != 0) {
            std::cout << "[  SKIPPED ] " << c.what
                      << ": only root can give a file to another user\n";
            continue;
        }
        TempDir dir;
        // A folder of the user's own.
        const fs::path folder = dir / "mine", file = folder / "p.zvh", backup = folder / "p.bak";
        fs::create_directory(folder);
        testsupport::WriteFile(file, "old");
        ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
        ASSERT_EQ(::chown(folder.c_str(), user.uid, user.gid), 0);
        if (!c.make(file)) {
            std::cout << "[  SKIPPED ] " << c.what << ": the temporary folder's file system keeps "
                      << "no access lists or attributes (" << std::strerror(errno) << ")\n";
            continue;
        }
        const Entry old = EntriesOf(folder).at("p.zvh");
        oldList = WholeAttribute(file, kAccessListName);
        // 0 saved without a word, 1 refused, 2 saved with a message
        const auto save = [&] {
            ScopedRecordingUi ui;
            RequestBackup(file, backup);
            const bool saved = AtomicWrite(file, "new");
            return !saved ? 1 : ui.messages.empty() ? 0 : 2;
        };
        const int result = c.otherUser ? testsupport::RunUnprivileged(save, {kGroup}) : save();
        EXPECT_EQ(result, 0);
        EXPECT_EQ(ReadFile(file), "new");
        EXPECT_EQ(ReadFile(backup), "old");
        if (fs::exists(backup))
            c.check(file, backup, old, folder);
    }
}
