/*
 * Gathers what is shown about a file that is about to be overwritten, and arranges its backup.
 * SetFileStatus must come first: it sets the name parts, path and attributes, and the date and
 * size texts, that BackupPath, MakeWritable and MakeBackup then read. It refuses folders,
 * non-regular files and names starting with a dot. A missing file is accepted with no dates and a
 * size of 0. MakeBackup only checks the files and registers the backup with the platform layer;
 * nothing is copied here.
 */
#include "browser/OverwriteStatus.h"

#include "platform/AtomicFile.h"
#include "platform/Numbers.h"
#include "platform/ReadOnlyMark.h"
#include "platform/Ui.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string TimeText(std::int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    // A time that cannot be converted gives ""; so does strftime returning 0.
    if (!localtime_r(&t, &local))
        return {};
    char text[32];
    const std::size_t n = std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &local);
    return std::string(text, n);
}

std::string NameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Anything neither a folder nor a regular file (FIFO, socket, device) is marked System, and a
// leading dot marks a name Hidden.
int AttributesOfMode(unsigned mode, const std::string& name)
{
    int attributes = 0;
    if (S_ISDIR(mode))
        attributes |= kAttrDirectory;
    else if (!S_ISREG(mode))
        attributes |= kAttrSystem;
    if (platform::IsReadOnlyMode(mode))
        attributes |= kAttrReadOnly;
    if (!name.empty() && name[0] == '.')
        attributes |= kAttrHidden;
    return attributes;
}

// Folders, volumes and non-regular files cannot be overwritten or used as backups.
bool Unfit(int attributes)
{
    return (attributes & (kAttrSystem | kAttrVolume | kAttrDirectory)) != 0;
}

void ReportFileError(const std::string& path, int error)
{
    platform::MessageBox(path + "\n" + std::strerror(error), platform::kAppCaption,
                         platform::Icon::Warning);
}

}  // namespace

// -1 when stat fails, so a result of zero or more means the path exists.
int COverwriteStatus::AttributesOf(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return -1;
    return AttributesOfMode(st.st_mode, NameOf(path));
}

bool COverwriteStatus::SetFileStatus(const std::string& name, const std::string& folder)
{
    // A backup asked for at an earlier question and never saved is forgotten.
    platform::DropBackupRequest();
    m_strName = name;
    const std::size_t dot = name.rfind('.');
    const std::string path = folder + name;
    struct statx stx {};
    const bool found =
        ::statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &stx) == 0;
    // A missing file gets attributes 0, so it passes the check and is treated as a new file.
    m_nAttributes = found ? AttributesOfMode(stx.stx_mode, name) : 0;
    // `dot == 0` refuses names such as ".profile", whose stem would be empty.
    if (Unfit(m_nAttributes) || dot == 0) {
        platform::MessageBox(kUnfitFileMessage);
        return false;
    }
    m_strFolder = folder;
    m_strStem = dot == std::string::npos ? name : name.substr(0, dot);
    m_strExt = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    m_strPath = path;
    m_strCreated.clear();
    m_strModified.clear();
    m_strAccessed.clear();
    std::uint64_t size = 0;
    if (found) {
        // Not every file system keeps the creation time.
        if (stx.stx_mask & STATX_BTIME)
            m_strCreated = TimeText(stx.stx_btime.tv_sec);
        m_strModified = TimeText(stx.stx_mtime.tv_sec);
        m_strAccessed = TimeText(stx.stx_atime.tv_sec);
        size = stx.stx_size;
    }
    m_strAttributes = AttributeText(m_nAttributes);
    m_strSize = SizeText(size);
    return true;
}

bool COverwriteStatus::MakeWritable() const
{
    // Uses the read-only bit seen by SetFileStatus, not the file's current mode.
    if (!(m_nAttributes & kAttrReadOnly))
        return true;
    return platform::ClearReadOnlyMark(m_strPath);
}

// For "data.csv": choice 0 gives "data.bak". Choice 1 gives "data.$sv" and choice 2 "data.#sv",
// because the extension's first letter is dropped. A name with no extension gives "data.$" or
// "data.#".
std::string COverwriteStatus::BackupPath(int choice) const
{
    std::string ext;
    if (choice == 0)
        ext = ".bak";
    else
        ext = std::string(choice == 1 ? ".$" : ".#") + (m_strExt.empty() ? "" : m_strExt.substr(1));
    return m_strFolder + m_strStem + ext;
}

bool COverwriteStatus::BackupExists(int choice) const
{
    return AttributesOf(BackupPath(choice)) >= 0;
}

COverwriteStatus::Backup COverwriteStatus::MakeBackup(int choice) const
{
    const std::string backup = BackupPath(choice);
    const int attributes = AttributesOf(backup);
    // An existing backup that is a folder or non-regular file refuses the backup; a missing backup
    // is fine.
    if (attributes >= 0 && Unfit(attributes)) {
        platform::MessageBox(kUnfitFileMessage);
        return Backup::Refused;
    }
    // The file to back up must still exist; otherwise ENOENT is reported and nothing is
    // registered.
    if (AttributesOf(m_strPath) < 0) {
        ReportFileError(m_strPath, ENOENT);
        return Backup::Failed;
    }
    // The file keeps its name until the save that follows has written the new one completely;
    // a save that fails leaves it where it is.
    platform::RequestBackup(m_strPath, backup);
    return Backup::Asked;
}

// Groups of three from the right: 1234567 gives "1,234,567 バイト". At most three groups are split
// off, so 1234567890123 gives "1234,567,890,123 バイト".
std::string COverwriteStatus::SizeText(std::uint64_t bytes)
{
    std::uint64_t groups[4];
    int count = 0;
    // The leading group keeps what does not fit into three more groups of three digits.
    while (count < 3 && bytes >= 1000) {
        groups[count++] = bytes % 1000;
        bytes /= 1000;
    }
    std::string text = platform::Format("%llu", static_cast<unsigned long long>(bytes));
    while (count > 0)
        text += platform::Format(",%03llu", static_cast<unsigned long long>(groups[--count]));
    return text + " バイト";
}

// Only ReadOnly, Hidden and Archive are named, each followed by two spaces; any other bit alone
// yields "".
std::string COverwriteStatus::AttributeText(int attributes)
{
    if (attributes == 0)
        return "Normal";
    std::string text;
    if (attributes & kAttrReadOnly)
        text += "ReadOnly  ";
    if (attributes & kAttrHidden)
        text += "Hidden  ";
    if (attributes & kAttrArchive)
        text += "Archive  ";
    return text;
}
