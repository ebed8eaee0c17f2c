#include "platform/AtomicFile.h"

#include "platform/Numbers.h"
#include "platform/ReadOnlyMark.h"
#include "platform/Ui.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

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

std::filesystem::path FolderOf(const std::filesystem::path& path)
{
    const std::filesystem::path folder = path.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// The file a path stands for: its links followed, the last of which may name a file that does
// not exist yet. False (with errno) on a loop of links or an unreadable link.
bool FollowLinks(const std::filesystem::path& path, std::filesystem::path& file)
{
    std::filesystem::path at = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            file = at;
            return true;
        }
        std::string text(PATH_MAX, '\0');
        const ssize_t n = ::readlink(at.c_str(), text.data(), text.size());
        if (n < 0)
            return false;
        text.resize(static_cast<std::size_t>(n));
        const std::filesystem::path to(text);
        at = to.is_absolute() ? to : at.parent_path() / to;
    }
    errno = ELOOP;
    return false;
}

bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b)
{
    std::error_code ec;
    return std::filesystem::equivalent(FolderOf(a), FolderOf(b), ec) && !ec;
}

// Extended attributes (access lists, security labels, the user's own) stay with the file only
// when it is written in place.
bool HasExtendedAttributes(const std::filesystem::path& path)
{
    return ::listxattr(path.c_str(), nullptr, 0) > 0;
}

unsigned DefaultMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A new private file ".<name>.XXXXXX" in `folder`; its descriptor, or -1 (with errno).
int MakeTemporary(const std::filesystem::path& folder, const std::string& name, std::string& path)
{
    // Room for the dot and the suffix within the longest name a folder takes.
    path = (folder / ("." + name.substr(0, 200) + ".XXXXXX")).string();
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0)
        path.clear();
    return fd;
}

bool WriteAllAt(int fd, const char* data, std::size_t size, off_t at)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        at += n;
    }
    return true;
}

// Copies every byte of `from` into `to`, both from their starts.
bool CopyBytes(int from, int to)
{
    std::vector<char> buffer(1 << 20);
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(from, buffer.data(), buffer.size(), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (!WriteAllAt(to, buffer.data(), static_cast<std::size_t>(n), at))
            return false;
        at += n;
    }
}

// Gives the file `to` every extended attribute of the file `from` (access lists and security
// labels among them); false when one of them could not be given.
bool CopyExtendedAttributes(const std::filesystem::path& from, int to)
{
    const ssize_t size = ::listxattr(from.c_str(), nullptr, 0);
    if (size <= 0)
        return size == 0 || errno == ENOTSUP;
    std::vector<char> names(static_cast<std::size_t>(size));
    const ssize_t listed = ::listxattr(from.c_str(), names.data(), names.size());
    if (listed < 0)
        return false;
    bool all = true;
    std::vector<char> value;
    for (std::size_t at = 0; at < static_cast<std::size_t>(listed);) {
        const char* name = names.data() + at;
        at += std::strlen(name) + 1;
        const ssize_t length = ::getxattr(from.c_str(), name, nullptr, 0);
        if (length < 0) {
            all = false;
            continue;
        }
        value.resize(static_cast<std::size_t>(length));
        const ssize_t got = ::getxattr(from.c_str(), name, value.data(), value.size());
        all = got >= 0 &&
              ::fsetxattr(to, name, value.data(), static_cast<std::size_t>(got), 0) == 0 && all;
    }
    return all;
}

// The mode of a file that holds the old file's bytes or takes its place but could not take all of
// its identity: nobody may reach it further than they reached the old file. The old owner now
// counts among the group or the others, the old group's members among the others, and anyone in
// the file's new group could have been the old file's owner, in its group or among its others.
// Without the old file's access list or labels, only the owner keeps access.
unsigned NoWiderMode(unsigned mode, unsigned oldMode, bool sameOwner, bool sameGroup,
                     bool attributesKept)
{
    if (sameOwner && sameGroup && attributesKept)
        return mode;
    mode &= 0777;  // the set-id bits belong to the old owner and group
    if (!attributesKept)
        return mode & 0700;
    const unsigned owner = (oldMode >> 6) & 7, group = (oldMode >> 3) & 7, other = oldMode & 7;
    unsigned newGroup = (mode >> 3) & 7, newOther = mode & 7;
    if (!sameOwner) {
        newGroup &= owner;
        newOther &= owner;
    }
    if (!sameGroup) {
        newGroup &= owner & group & other;
        newOther &= group;
    }
    return (mode & 0700) | (newGroup << 3) | newOther;
}

std::array<timespec, 2> OldTimes(const long long (&times)[4])
{
    std::array<timespec, 2> t{};
    t[0].tv_sec = static_cast<time_t>(times[0]);
    t[0].tv_nsec = static_cast<long>(times[1]);
    t[1].tv_sec = static_cast<time_t>(times[2]);
    t[1].tv_nsec = static_cast<long>(times[3]);
    return t;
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

bool AtomicFile::Refuse(const char* what)
{
    const int error = errno;
    m_error = std::string(what) + ": " + std::strerror(error);
    if (m_inPlace)
        GiveBackOldBytes();
    errno = error;
    return false;
}

bool AtomicFile::GiveOldIdentity(int fd, unsigned mode)
{
    // The owner first: a change of owner drops the set-id bits the mode may give. Where the owner
    // cannot be given, the group still may be.
    if (::fchown(fd, m_old.uid, m_old.gid) != 0) {
        [[maybe_unused]] const int grouped = ::fchown(fd, static_cast<uid_t>(-1), m_old.gid);
    }
    const bool attributesKept = CopyExtendedAttributes(m_file, fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    return ::fchmod(fd, NoWiderMode(mode, m_old.mode, st.st_uid == m_old.uid,
                                    st.st_gid == m_old.gid, attributesKept)) == 0;
}

bool AtomicFile::Open()
{
    Abandon();
    m_error.clear();
    if (!FollowLinks(m_target, m_file))
        return Fail("cannot follow the link");
    {
        std::lock_guard lock(g_backupMutex);
        if (g_backup && IsRequested(*g_backup, m_target)) {
            m_backup = g_backup->backup;
            g_backup.reset();
        }
    }
    struct stat st {};
    if (::lstat(m_file.c_str(), &st) != 0) {
        if (errno != ENOENT)
            return Fail("cannot read the file's status");
        m_backup.clear();  // nothing to back up
        return OpenNewFile(nullptr, DefaultMode()) || Fail("cannot create a temporary file");
    }
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return Fail("not a plain file");
    }
    m_old.device = st.st_dev;
    m_old.inode = st.st_ino;
    m_old.uid = st.st_uid;
    m_old.gid = st.st_gid;
    m_old.mode = st.st_mode & 07777;
    m_old.times[0] = st.st_atim.tv_sec;
    m_old.times[1] = st.st_atim.tv_nsec;
    m_old.times[2] = st.st_mtim.tv_sec;
    m_old.times[3] = st.st_mtim.tv_nsec;
    // With a backup the old bytes keep the old mode there, and the name gets a writable file.
    const unsigned mode = m_backup.empty() ? m_old.mode : m_old.mode | S_IWUSR;
    const bool renameKeepsIt = st.st_nlink == 1 && !HasExtendedAttributes(m_file) &&
                               (m_backup.empty() || SameFolder(m_backup, m_file));
    if (renameKeepsIt && OpenNewFile(&m_old, mode))
        return true;
    if (OpenInPlace(mode))
        return true;
    // A backup of a file the user may not write (another user's, say) is made as the platform
    // makes it: the old file takes the backup name as it is, and a new file of the user's own
    // takes the name, with as much of the old file's identity as the user may give it.
    const int error = errno;
    const std::string refused = m_error;
    if (!m_backup.empty() && (error == EACCES || error == EPERM) && OpenNewFile(&m_old, mode, true))
        return true;
    errno = error;
    m_error = refused;
    Abandon();
    return false;
}

bool AtomicFile::OpenNewFile(const OldFile* old, unsigned mode, bool ownerMayChange)
{
    const int fd = MakeTemporary(FolderOf(m_file), m_file.filename().string(), m_tempPath);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && old && ownerMayChange) {
        ok = GiveOldIdentity(fd, mode);
    } else {
        // The owner first: a change of owner drops the set-id bits the mode may give.
        if (ok && old && (st.st_uid != old->uid || st.st_gid != old->gid))
            ok = ::fchown(fd, old->uid, old->gid) == 0;
        ok = ok && ::fchmod(fd, mode) == 0;
    }
    if (ok)
        m_stream = ::fdopen(fd, "wb");
    if (!m_stream) {
        const int error = errno;
        ::close(fd);
        ::unlink(m_tempPath.c_str());
        m_tempPath.clear();
        errno = error;
        return false;
    }
    return true;
}

bool AtomicFile::OpenInPlace(unsigned mode)
{
    m_inPlace = true;
    if (mode != m_old.mode) {
        if (::chmod(m_file.c_str(), mode) != 0)
            return Refuse("cannot make the file writable");
        m_modeChanged = true;
    }
    const int fd = ::open(m_file.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return Refuse("cannot open the file for writing");
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_dev != m_old.device || st.st_ino != m_old.inode) {
        ::close(fd);
        errno = EAGAIN;
        return Refuse("the file was replaced meanwhile");
    }
    // Nothing is written before the old bytes are safely kept.
    if (!KeepOldBytes()) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return Refuse(m_backup.empty() ? "cannot keep a copy of the file"
                                       : "cannot make the backup");
    }
    if (::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return Refuse("cannot empty the file");
    }
    m_emptied = true;
    m_stream = ::fdopen(fd, "wb");
    if (!m_stream) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return Refuse("cannot write the file");
    }
    return true;
}

bool AtomicFile::KeepOldBytes()
{
    const int from = OpenRegularDescriptor(m_file, O_RDONLY);
    if (from < 0)
        return false;
    // A backup is made where it is asked for; a plain copy is kept beside the file, else in the
    // temporary folder (a folder the user cannot write may still hold a file the user can).
    std::vector<std::filesystem::path> folders;
    std::string name;
    if (!m_backup.empty()) {
        folders.push_back(FolderOf(m_backup));
        name = m_backup.filename().string();
    } else {
        folders.push_back(FolderOf(m_file));
        std::error_code ec;
        std::filesystem::path temporary = std::filesystem::temp_directory_path(ec);
        if (!ec)
            folders.push_back(temporary);
        name = m_file.filename().string();
    }
    int error = 0;
    for (const std::filesystem::path& folder : folders) {
        std::string path;
        const int fd = MakeTemporary(folder, name, path);
        if (fd < 0) {
            error = errno;
            continue;
        }
        bool ok = CopyBytes(from, fd);
        if (ok && !m_backup.empty()) {
            // The backup is the old file as it was: owner, group, access list and other extended
            // attributes, mode and times, or no more access than the old file gave where the
            // owner, group or attributes cannot be given.
            ok = GiveOldIdentity(fd, m_old.mode) &&
                 ::futimens(fd, OldTimes(m_old.times).data()) == 0;
        }
        ok = ok && (::fsync(fd) == 0 || errno == EINVAL);
        if (!ok)
            error = errno;
        ok = ::close(fd) == 0 && ok;
        if (ok) {
            ::close(from);
            m_keptPath = path;
            return true;
        }
        ::unlink(path.c_str());
    }
    ::close(from);
    errno = error;
    return false;
}

void AtomicFile::GiveBackOldBytes()
{
    bool back = true;
    if (m_emptied) {
        const int kept = ::open(m_keptPath.c_str(), O_RDONLY | O_CLOEXEC);
        const int fd = ::open(m_file.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        struct stat st {};
        back = kept >= 0 && fd >= 0 && ::fstat(kept, &st) == 0 && CopyBytes(kept, fd) &&
               ::ftruncate(fd, st.st_size) == 0 && (::fsync(fd) == 0 || errno == EINVAL);
        if (back)
            ::futimens(fd, OldTimes(m_old.times).data());
        if (fd >= 0)
            back = ::close(fd) == 0 && back;
        if (kept >= 0)
            ::close(kept);
    }
    if (m_modeChanged)
        ::chmod(m_file.c_str(), m_old.mode);
    if (back) {
        if (!m_keptPath.empty())
            ::unlink(m_keptPath.c_str());
    } else {
        MessageBox(Format(kOldBytesKeptMessage, m_file.c_str(), m_keptPath.c_str()), kAppCaption,
                   Icon::Warning);
    }
    m_keptPath.clear();
    m_inPlace = false;
    m_emptied = false;
    m_modeChanged = false;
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
    if (m_inPlace) {
        // The new bytes are in the file: the old ones become the backup, or go.
        if (!m_backup.empty() && std::rename(m_keptPath.c_str(), m_backup.c_str()) != 0)
            return Fail("cannot make the backup");
        if (m_backup.empty())
            ::unlink(m_keptPath.c_str());
        m_keptPath.clear();
        m_inPlace = false;
        m_emptied = false;
        m_modeChanged = false;
        m_backup.clear();
        return true;
    }
    // The new file is complete on disk: only now does the old one give up its name.
    if (!m_backup.empty() && std::rename(m_file.c_str(), m_backup.c_str()) != 0)
        return Fail("cannot make the backup");
    if (std::rename(m_tempPath.c_str(), m_file.c_str()) != 0) {
        const int error = errno;
        if (!m_backup.empty())
            std::rename(m_backup.c_str(), m_file.c_str());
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
    if (m_inPlace)
        GiveBackOldBytes();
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
    const bool writing = (access & O_ACCMODE) != O_RDONLY;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (writing && IsReadOnlyMode(st.st_mode)) ||
        flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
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
