/*
 * Reads and clears a file's owner write bit through stat and chmod, both following links.
 */
#include "platform/ReadOnlyMark.h"

#include <sys/stat.h>

namespace platform {

bool IsReadOnlyMode(unsigned mode)
{
    return (mode & S_IWUSR) == 0;
}

bool HasReadOnlyMark(const std::filesystem::path& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && IsReadOnlyMode(st.st_mode);
}

bool ClearReadOnlyMark(const std::filesystem::path& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    if (!IsReadOnlyMode(st.st_mode))
        return true;
    // 07777 keeps the permission and set-id bits and drops the file-type bits chmod does not take.
    return ::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

}  // namespace platform
