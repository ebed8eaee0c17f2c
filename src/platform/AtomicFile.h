#pragma once
// Saves that never destroy the previous file: the data goes to a temporary file in the target's
// folder, is flushed to disk and then renamed over the target. A failed or abandoned save
// removes the temporary file and leaves the target as it was.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// A backup of an existing file that the file-exists question asked for before a save: the file
// keeps its name until a save of it (an AtomicFile on the same file) has been written and
// synced completely; only then is it moved to the backup name, and the new file takes the name
// in the next step. A save that fails or is abandoned makes no backup, leaves the file as it
// was and says so. One request waits at a time: a new question replaces it, and the first save
// that opens the file takes it.
void RequestBackup(const std::filesystem::path& target, const std::filesystem::path& backup);
void DropBackupRequest();
// The backup path waiting for a save of `target`, or empty.
std::filesystem::path PendingBackup(const std::filesystem::path& target);
// What a save that made no backup tells the user: the file and the backup it did not make.
inline constexpr const char* kBackupNotMadeMessage =
    "%s\nは書き出されませんでした。\nもとのファイルはこの名前のまま残っています。\n"
    "バックアップファイル\n%s\nはつくっていません。\n";

class AtomicFile {
public:
    explicit AtomicFile(std::filesystem::path target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file; false (with Error()) when the folder cannot take it.
    bool Open();
    std::FILE* Stream() const { return m_stream; }
    bool Write(const void* data, std::size_t size);
    bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }
    // Cuts the temporary file back to its first `size` bytes after a write that failed: output
    // still buffered is dropped, the stream's error is cleared and it stands at the new end.
    // Those bytes must have been flushed to the file before the failure. False (with Error())
    // when the file cannot be cut; the file stays open either way.
    bool TruncateTo(std::uint64_t size);
    // Flushes, syncs and renames over the target, after moving the target to its backup name
    // when a backup was asked for. False (with Error()) on any failure, in which case the
    // target is untouched.
    bool Commit();
    // Drops the temporary file; a backup asked for is not made (and the user is told so).
    void Abandon();

    const std::filesystem::path& Target() const { return m_target; }
    const std::string& Error() const { return m_error; }

private:
    bool Fail(const char* what);

    std::filesystem::path m_target;
    std::filesystem::path m_backup;  // taken from the pending request by Open
    std::string m_tempPath;
    std::FILE* m_stream = nullptr;
    std::string m_error;
};

// Writes all bytes atomically; false with a reason in *error on failure.
bool AtomicWrite(const std::filesystem::path& target, std::string_view bytes,
                 std::string* error = nullptr);

// The largest file ReadWholeFile takes: no point, parameter, reference or placement file of a
// real measurement comes near it.
inline constexpr long long kMaxWholeFileBytes = 1LL << 30;

// Opens an existing regular file for reading; null for a folder, a fifo, a device or a file that
// cannot be opened. Never waits for a fifo's writer. `size`, when given, receives its size.
std::FILE* OpenRegularFile(const std::filesystem::path& path, long long* size = nullptr);
// The same as a descriptor, opened with `access` (O_RDONLY or O_RDWR); -1 when refused. The
// caller closes it.
int OpenRegularDescriptor(const std::filesystem::path& path, int access, long long* size = nullptr);

// Reads a whole regular file of at most `maxBytes`; false when it is no regular file, is larger,
// or cannot be opened or read.
bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes,
                   long long maxBytes = kMaxWholeFileBytes);

}  // namespace platform
