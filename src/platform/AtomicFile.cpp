#include "platform/AtomicFile.h"

#include "platform/Numbers.h"
#include "platform/Ui.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The file a backup was asked for, by its path with links and ".." resolved, so that any
// spelling of the path finds it.
struct BackupRequest {
    std::filesystem::path file;
    std::filesystem::path backup;
};

std::mutex g_backupMutex;
std::optional<BackupRequest> g_backup;

std::filesystem::path Resolved(const std::filesystem::path& path)
{
    std::error_code ec;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ec);
    return ec ? path.lexically_normal() : resolved;
}

bool IsRegularFile(const std::filesystem::path& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsRequested(const BackupRequest& request, const std::filesystem::path& path)
{
    return IsRegularFile(path) && Resolved(path) == request.file;
}

}  // namespace

void RequestBackup(const std::filesystem::path& target, const std::filesystem::path& backup)
{
    std::lock_guard lock(g_backupMutex);
    g_backup.reset();
    if (IsRegularFile(target))
        g_backup = BackupRequest{Resolved(target), backup};
}

void DropBackupRequest()
{
    std::lock_guard lock(g_backupMutex);
    g_backup.reset();
}

std::filesystem::path PendingBackup(const std::filesystem::path& target)
{
    std::lock_guard lock(g_backupMutex);
    return g_backup && IsRequested(*g_backup, target) ? g_backup->backup : std::filesystem::path();
}

AtomicFile::AtomicFile(std::filesystem::path target) : m_target(std::move(target))
{
}

AtomicFile::~AtomicFile()
{
    Abandon();
}

bool AtomicFile::Fail(const char* what)
{
    m_error = std::string(what) + ": " + std::strerror(errno);
    Abandon();
    return false;
}

bool AtomicFile::Open()
{
    Abandon();
    std::filesystem::path folder = m_target.parent_path();
    if (folder.empty())
        folder = ".";
    std::string name = ".";
    name += m_target.filename().string();
    name += ".XXXXXX";
    std::string pattern = (folder / name).string();
    int fd = mkstemp(pattern.data());
    if (fd < 0)
        return Fail("cannot create a temporary file");
    m_tempPath = pattern;
    // mkstemp makes the file private; give it the target's mode, or the usual one for new files.
    struct stat st {};
    mode_t mode;
    if (stat(m_target.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);
    m_stream = fdopen(fd, "wb");
    if (!m_stream) {
        close(fd);
        return Fail("cannot open the temporary file");
    }
    {
        std::lock_guard lock(g_backupMutex);
        if (g_backup && IsRequested(*g_backup, m_target)) {
            m_backup = g_backup->backup;
            g_backup.reset();
        }
    }
    return true;
}

bool AtomicFile::Write(const void* data, std::size_t size)
{
    if (!m_stream)
        return false;
    if (size && std::fwrite(data, 1, size, m_stream) != size)
        return Fail("write failed");
    return true;
}

bool AtomicFile::TruncateTo(std::uint64_t size)
{
    if (!m_stream)
        return false;
    // What a failed write left in the buffer would land after the cut when flushed.
    __fpurge(m_stream);
    std::clearerr(m_stream);
    if (::ftruncate(fileno(m_stream), static_cast<off_t>(size)) != 0 ||
        ::fseeko(m_stream, static_cast<off_t>(size), SEEK_SET) != 0) {
        m_error = std::string("cannot cut the file back: ") + std::strerror(errno);
        return false;
    }
    return true;
}

bool AtomicFile::Commit()
{
    if (!m_stream) {
        if (m_error.empty())
            m_error = "nothing to save";
        return false;
    }
    if (std::fflush(m_stream) != 0 || std::ferror(m_stream))
        return Fail("write failed");
    if (fsync(fileno(m_stream)) != 0 && errno != EINVAL)
        return Fail("sync failed");
    std::FILE* f = m_stream;
    m_stream = nullptr;
    if (std::fclose(f) != 0)
        return Fail("close failed");
    // The new file is complete on disk: only now does the old one give up its name.
    if (!m_backup.empty() && std::rename(m_target.c_str(), m_backup.c_str()) != 0)
        return Fail("cannot make the backup");
    if (std::rename(m_tempPath.c_str(), m_target.c_str()) != 0) {
        const int error = errno;
        if (!m_backup.empty())
            std::rename(m_backup.c_str(), m_target.c_str());
        errno = error;
        return Fail("cannot replace the file");
    }
    m_tempPath.clear();
    m_backup.clear();
    return true;
}

void AtomicFile::Abandon()
{
    if (m_stream) {
        std::fclose(m_stream);
        m_stream = nullptr;
    }
    if (!m_tempPath.empty()) {
        ::unlink(m_tempPath.c_str());
        m_tempPath.clear();
    }
    if (!m_backup.empty()) {
        const std::filesystem::path backup = std::move(m_backup);
        m_backup.clear();
        MessageBox(Format(kBackupNotMadeMessage, m_target.c_str(), backup.c_str()), kAppCaption,
                   Icon::Warning);
    }
}

bool AtomicWrite(const std::filesystem::path& target, std::string_view bytes, std::string* error)
{
    AtomicFile file(target);
    bool ok = file.Open() && file.Write(bytes) && file.Commit();
    if (!ok && error)
        *error = file.Error();
    return ok;
}

int OpenRegularDescriptor(const std::filesystem::path& path, int access, long long* size)
{
    // Without O_NONBLOCK opening a fifo would wait for a writer; the flag is dropped again once
    // the file is known to be a regular one.
    const int fd = ::open(path.c_str(), access | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat st {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    if (size)
        *size = st.st_size;
    return fd;
}

std::FILE* OpenRegularFile(const std::filesystem::path& path, long long* size)
{
    const int fd = OpenRegularDescriptor(path, O_RDONLY, size);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file)
        ::close(fd);
    return file;
}

bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes, long long maxBytes)
{
    long long size = 0;
    std::FILE* file = OpenRegularFile(path, &size);
    if (!file)
        return false;
    if (size < 0 || size > maxBytes) {
        std::fclose(file);
        return false;
    }
    bytes.resize(static_cast<std::size_t>(size));
    const bool ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    std::fclose(file);
    return ok;
}

}  // namespace platform
