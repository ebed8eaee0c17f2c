#pragma once
// Saves that never lose the previous file and write the file the name stands for, as the
// platform's own file writing does: a link is followed to its target, every hard link of the
// file sees the new bytes, and its owner, group, mode and extended attributes stay.
//
// Two ways, chosen per save:
// - a new file: the bytes go to a temporary file beside the file, which is synced and then
//   renamed over it. Taken for a new file, and for a plain file of one link without extended
//   attributes whose owner and group the temporary file can take, in a folder that can hold it
//   (and a backup asked for beside it).
// - in place: otherwise. The old bytes are kept first (as the backup asked for, or as a copy
//   beside the file or in the temporary folder), then the file itself is emptied and written.
//   A save that fails or is abandoned puts the old bytes back and drops the copy.
// A backup of a file the user may not write in place (another user's file in the user's folder)
// is made as the platform makes it: the new bytes go to a new file of the user's own, and the
// old file is renamed to the backup name as it is once they are complete.
// Either way a save that fails leaves the file with its old bytes and makes no backup, and no
// file a save makes gives anyone access the old file did not.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// A backup of an existing file that the file-exists question asked for before a save: the old
// bytes take the backup name (an older backup gives way) only once the save of the file (an
// AtomicFile on the same file) has written and synced the new ones completely. The backup keeps
// the old file's mode, owner, group, extended attributes (its access list among them) and
// times, or, as a copy made by another user, no more access than the old file gave; the file
// under the name becomes writable for its owner, as a new file is. A save that fails or is
// abandoned makes no backup, leaves the file as it was and says so. One request waits at a time: a
// new question replaces it, and the first save that opens the file takes it.
void RequestBackup(const std::filesystem::path& target, const std::filesystem::path& backup);
void DropBackupRequest();
// The backup path waiting for a save of `target`, or empty.
std::filesystem::path PendingBackup(const std::filesystem::path& target);
// What a save that made no backup tells the user: the file and the backup it did not make.
inline constexpr const char* kBackupNotMadeMessage =
    "%s\nは書き出されませんでした。\nもとのファイルはこの名前のまま残っています。\n"
    "バックアップファイル\n%s\nはつくっていません。\n";
// What a failed save in place tells the user when the old bytes could not be put back: where
// they are kept.
inline constexpr const char* kOldBytesKeptMessage =
    "%s\nは書き出されませんでした。\nもとの内容を戻せなかったため、もとの内容は\n%s\n"
    "に残してあります。\n";

class AtomicFile {
public:
    explicit AtomicFile(std::filesystem::path target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Makes ready to write: a temporary file, or the file itself emptied after its old bytes
    // were kept. False (with Error()) when neither can be done; the file is then untouched.
    bool Open();
    std::FILE* Stream() const { return m_stream; }
    bool Write(const void* data, std::size_t size);
    bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }
    // Cuts the file being written back to its first `size` bytes after a write that failed: output
    // still buffered is dropped, the stream's error is cleared and it stands at the new end.
    // Those bytes must have been flushed to the file before the failure. False (with Error())
    // when the file cannot be cut; the file stays open either way.
    bool TruncateTo(std::uint64_t size);
    // Flushes and syncs the new bytes, makes the backup asked for, and renames the temporary file
    // over the file or drops the kept copy. False (with Error()) on any failure, in which case
    // the file holds its old bytes.
    bool Commit();
    // Drops what was written and gives the file back its old bytes; a backup asked for is not
    // made (and the user is told so).
    void Abandon();

    const std::filesystem::path& Target() const { return m_target; }
    const std::string& Error() const { return m_error; }

private:
    // The file as it was before the save.
    struct OldFile {
        unsigned long long device = 0, inode = 0;
        unsigned uid = 0, gid = 0, mode = 0;
        long long times[4] = {};  // access and modification: seconds, nanoseconds
    };
    bool Fail(const char* what);
    // A way of saving that cannot be taken: what it began is undone, the reason and errno kept,
    // and nobody told yet (another way may still serve).
    bool Refuse(const char* what);
    // Gives a file this save made (the new file, or the backup copy) the old file's owner, group
    // and extended attributes, and `mode`, narrowed where one of them could not be given so that
    // nobody reaches the file further than they reached the old one.
    bool GiveOldIdentity(int fd, unsigned mode);
    // With `ownerMayChange`, a file of the user's own where the old owner cannot be given.
    bool OpenNewFile(const OldFile* old, unsigned mode, bool ownerMayChange = false);
    bool OpenInPlace(unsigned mode);
    bool KeepOldBytes();
    void GiveBackOldBytes();

    std::filesystem::path m_target;  // as given
    std::filesystem::path m_file;    // the file written: the target with its links followed
    std::filesystem::path m_backup;  // taken from the pending request by Open
    std::string m_tempPath;          // a new file: where it is written
    std::string m_keptPath;          // in place: the old bytes
    bool m_inPlace = false;
    bool m_emptied = false;      // in place: the file no longer holds its old bytes
    bool m_modeChanged = false;  // in place: made writable for the backup asked for
    OldFile m_old;
    std::FILE* m_stream = nullptr;
    std::string m_error;
};

// Saves all bytes as AtomicFile does; false with a reason in *error on failure.
bool AtomicWrite(const std::filesystem::path& target, std::string_view bytes,
                 std::string* error = nullptr);

// The largest file ReadWholeFile takes: no point, parameter, reference or placement file of a
// real measurement comes near it.
inline constexpr long long kMaxWholeFileBytes = 1LL << 30;

// Opens an existing regular file for reading; null for a folder, a fifo, a device or a file that
// cannot be opened. Never waits for a fifo's writer. `size`, when given, receives its size.
std::FILE* OpenRegularFile(const std::filesystem::path& path, long long* size = nullptr);
// The same as a descriptor, opened with `access` (O_RDONLY or O_RDWR); -1 when refused. The
// caller closes it. A file with the read-only mark (platform/ReadOnlyMark.h) is refused for
// writing, whoever runs the program.
int OpenRegularDescriptor(const std::filesystem::path& path, int access, long long* size = nullptr);

// Reads a whole regular file of at most `maxBytes`; false when it is no regular file, is larger,
// or cannot be opened or read.
bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes,
                   long long maxBytes = kMaxWholeFileBytes);

}  // namespace platform
