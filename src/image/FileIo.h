#pragma once
// Row-wise reads and writes of image files. With a real file descriptor the kernel scatters
// straight into (or gathers from) the image rows; streams without one (memory streams) go
// through stdio.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace imageio {

// How much WriteRows writes in one call before it sends that part on to the disk.
inline constexpr std::size_t kWriteBackBytes = std::size_t(1) << 20;

// Size of the whole file; -1 when it cannot be told. Keeps the stream position.
long long FileSize(std::FILE* file);

// `size` bytes at `offset`; false when the file ends first or a read fails.
bool ReadAt(std::FILE* file, std::uint64_t offset, void* buffer, std::size_t size);

// Adds `bytes` at `data` to a gather or scatter list, as part of the last entry when they follow
// it in memory: rows that lie one after another go to the kernel as one span.
inline void AppendSpan(std::vector<iovec>& iov, void* data, std::size_t bytes)
{
    if (!iov.empty() && static_cast<std::uint8_t*>(iov.back().iov_base) + iov.back().iov_len ==
                            static_cast<std::uint8_t*>(data))
        iov.back().iov_len += bytes;
    else
        iov.push_back({data, bytes});
}

// Reads `count` rows of `rowBytes` from `offset`, row i at offset + i * fileStride, into the
// buffers rowAt(i) gives (each rowBytes long). Gaps between rows are skipped.
template <typename RowAt>
bool ReadRowsAt(std::FILE* file, std::uint64_t offset, std::size_t count, std::size_t rowBytes,
                std::size_t fileStride, RowAt rowAt)
{
    if (count == 0 || rowBytes == 0)
        return true;
    const int fd = fileno(file);
    if (fd < 0) {
        for (std::size_t i = 0; i < count; ++i)
            if (!ReadAt(file, offset + i * fileStride, rowAt(i), rowBytes))
                return false;
        return true;
    }
    // Gaps (fileStride > rowBytes) land in a scratch buffer.
    const std::size_t gap = fileStride - rowBytes;
    std::vector<std::uint8_t> scratch(gap);
    std::vector<iovec> iov;
    const std::size_t perCall = gap ? IOV_MAX / 2 : IOV_MAX;
    std::size_t row = 0;
    off_t at = static_cast<off_t>(offset);
    while (row < count) {
        const std::size_t n = std::min(count - row, perCall);
        iov.clear();
        for (std::size_t i = 0; i < n; ++i) {
            if (gap == 0) {
                AppendSpan(iov, rowAt(row + i), rowBytes);
                continue;
            }
            iov.push_back({rowAt(row + i), rowBytes});
            if (i + 1 < n)
                iov.push_back({scratch.data(), gap});
        }
        std::size_t first = 0;
        while (first < iov.size()) {
            ssize_t r = preadv(fd, iov.data() + first, static_cast<int>(iov.size() - first), at);
            if (r <= 0)
                return false;
            at += r;
            std::size_t left = static_cast<std::size_t>(r);
            while (first < iov.size() && left >= iov[first].iov_len)
                left -= iov[first++].iov_len;
            if (first < iov.size()) {
                iov[first].iov_base = static_cast<std::uint8_t*>(iov[first].iov_base) + left;
                iov[first].iov_len -= left;
            }
        }
        at += static_cast<off_t>(gap);  // the gap after the last row of this call
        row += n;
    }
    return true;
}

// Starts writing the file's pages from the one that holds `from` to the last one that ends by
// `to` on to the disk, without waiting, so that the sync at the end of a save finds most of it
// done. A page still being written stays: sent now, its next bytes would make the sync wait for
// it and send it again. Returns where the next call goes on. A hint: files that cannot take it
// are left as they are.
std::uint64_t StartWriteBack(int fd, std::uint64_t from, std::uint64_t to);

// Writes `count` rows of `rowBytes` from rowAt(i) at the stream's position, in order. Each
// megabyte or so goes on to the disk while the next is written.
template <typename RowAt>
bool WriteRows(std::FILE* file, std::size_t count, std::size_t rowBytes, RowAt rowAt)
{
    const int fd = fileno(file);
    off_t at = -1;
    if (fd >= 0 && std::fflush(file) == 0 && (at = lseek(fd, 0, SEEK_CUR)) >= 0) {
        std::uint64_t unsent = static_cast<std::uint64_t>(at);
        const std::size_t perCall = std::clamp<std::size_t>(
            kWriteBackBytes / std::max<std::size_t>(rowBytes, 1), 1, IOV_MAX);
        std::vector<iovec> iov;
        std::size_t row = 0;
        while (row < count) {
            iov.clear();
            const std::size_t n = std::min(count - row, perCall);
            for (std::size_t i = 0; i < n; ++i)
                AppendSpan(iov, const_cast<std::uint8_t*>(rowAt(row + i)), rowBytes);
            std::size_t first = 0;
            while (first < iov.size()) {
                ssize_t w = writev(fd, iov.data() + first, static_cast<int>(iov.size() - first));
                if (w <= 0)
                    return false;
                std::size_t left = static_cast<std::size_t>(w);
                while (first < iov.size() && left >= iov[first].iov_len)
                    left -= iov[first++].iov_len;
                if (first < iov.size()) {
                    iov[first].iov_base = static_cast<std::uint8_t*>(iov[first].iov_base) + left;
                    iov[first].iov_len -= left;
                }
            }
            at += static_cast<off_t>(n * rowBytes);
            unsent = StartWriteBack(fd, unsent, static_cast<std::uint64_t>(at));
            row += n;
        }
        // The descriptor moved; let the stream know where it stands.
        return std::fseek(file, 0, SEEK_CUR) == 0;
    }
    for (std::size_t i = 0; i < count; ++i)
        if (std::fwrite(rowAt(i), 1, rowBytes, file) != rowBytes)
            return false;
    return true;
}

}  // namespace imageio
