/*
 * Helpers under the row readers and writers of FileIo.h: file size, positioned reads and
 * write-back hints. FileSize trusts fstat for regular files and otherwise seeks to the end and
 * back. ReadAt uses pread on the descriptor, which leaves the stream position alone, and falls
 * back to stdio seeking.
 */
#include "image/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace imageio {

long long FileSize(std::FILE* file)
{
    if (!file)
        return -1;
    const int fd = fileno(file);
    struct stat st {};
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        return st.st_size;
    const off_t here = ftello(file);
    if (here < 0 || fseeko(file, 0, SEEK_END) != 0)
        return -1;
    const off_t end = ftello(file);
    fseeko(file, here, SEEK_SET);
    return end;
}

bool ReadAt(std::FILE* file, std::uint64_t offset, void* buffer, std::size_t size)
{
    if (size == 0)
        return true;
    // Keeps offset + size within the off_t range.
    if (offset > static_cast<std::uint64_t>(INT64_MAX) - size)
        return false;
    const int fd = fileno(file);
    if (fd >= 0) {
        auto* p = static_cast<std::uint8_t*>(buffer);
        std::size_t done = 0;
        while (done < size) {
            // pread may return fewer bytes, so it loops; 0 means the file ended first.
            ssize_t r = pread(fd, p + done, size - done, static_cast<off_t>(offset + done));
            if (r <= 0)
                return false;
            done += static_cast<std::size_t>(r);
        }
        return true;
    }
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0 &&
           std::fread(buffer, 1, size, file) == size;
}

std::uint64_t StartWriteBack(int fd, std::uint64_t from, std::uint64_t to)
{
    static const std::uint64_t page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    // Both ends round down to pages. Example, 4096-byte pages, from 5000, to 13000: bytes 4096 to
    // 12288 are sent and 12288 is returned; the partial page follows next call.
    const std::uint64_t first = from / page * page;
    const std::uint64_t end = to / page * page;
    if (end <= first)
        return from;
    sync_file_range(fd, static_cast<off64_t>(first), static_cast<off64_t>(end - first),
                    SYNC_FILE_RANGE_WRITE);
    return end;
}

}  // namespace imageio
