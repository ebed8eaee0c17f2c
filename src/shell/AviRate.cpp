#include "shell/AviRate.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr off_t kMainChunk = 24;     // "avih", size, then the 56-byte main header
constexpr off_t kStreamList = 88;    // "LIST", size of the first stream list, "strl"
constexpr off_t kStreamChunk = 100;  // "strh", size, then the stream header
constexpr std::size_t kChunk = 64;   // tag, size and 56 bytes of header

// The first 164 bytes: RIFF header, hdrl list header, main header chunk, stream list header,
// stream header chunk.
using Head = std::array<unsigned char, 164>;

class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    // Closes and reports whether the close went through (a deferred write error shows here).
    bool Close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

std::uint32_t U32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void PutU32(unsigned char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

bool Tag(const unsigned char* p, const char* tag)
{
    return std::memcmp(p, tag, 4) == 0;
}

bool ReadAll(int fd, unsigned char* buffer, std::size_t size, off_t offset)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n =
            ::pread(fd, buffer + done, size - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const unsigned char* buffer, std::size_t size, off_t offset)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n =
            ::pwrite(fd, buffer + done, size - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The fixed tags and the rate fields that are divided by.
bool HeadIsValid(const Head& h)
{
    return Tag(&h[0], "RIFF") && Tag(&h[8], "AVI ") && Tag(&h[12], "LIST") && Tag(&h[20], "hdrl") &&
           Tag(&h[24], "avih") && Tag(&h[88], "LIST") && Tag(&h[96], "strl") &&
           Tag(&h[100], "strh") && Tag(&h[108], "vids") && U32(&h[32]) != 0 && U32(&h[128]) != 0 &&
           U32(&h[132]) != 0;
}

bool ReadHead(int fd, Head& h)
{
    h.fill(0);
    return ReadAll(fd, h.data(), h.size(), 0) && HeadIsValid(h);
}

// A value truncated to 32 bits unsigned, when it is finite and fits.
bool Fits32(double v, std::uint32_t& out)
{
    if (!(v >= 0) || !(v < 4294967296.0))
        return false;
    out = static_cast<std::uint32_t>(v);
    return true;
}

}  // namespace

int ReadAviFrameRate(const std::string& path, AviRateInfo& info)
{
    if (path.empty())
        return 0;
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return 0;
    Head h;
    if (!ReadHead(fd.get(), h))
        return 0;
    info.headerRate = 1000000.0 / U32(&h[32]);
    info.streamRate = static_cast<double>(U32(&h[132])) / U32(&h[128]);
    info.totalFrames = U32(&h[48]);
    info.width = U32(&h[64]);
    info.height = U32(&h[68]);
    return 1;
}

int RewriteAviFrameRate(const std::string& path, double rate, bool* partial)
{
    if (partial)
        *partial = false;
    if (path.empty() || !(rate > 0) || !std::isfinite(rate))
        return 0;
    Fd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    if (fd.get() < 0)
        return 0;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    Head h;
    if (!ReadHead(fd.get(), h))
        return 0;

    // Every new value first.
    std::uint32_t microSec = 0, scale = 0;
    if (!Fits32(1000000.0 / rate, microSec) || !Fits32(10000000.0 / rate, scale) || scale == 0 ||
        microSec == 0)
        return 0;
    const double oldRate = static_cast<double>(U32(&h[132])) / U32(&h[128]);

    // The second stream, when the main header counts one: its offset must lie inside both the
    // file and the RIFF chunk, and it must start with a stream header.
    std::array<unsigned char, kChunk> audio{};
    off_t audioAt = -1;
    if (U32(&h[56]) > 1) {
        const std::uint64_t listAt = static_cast<std::uint64_t>(kStreamList) + 8 + U32(&h[92]);
        const std::uint64_t chunkAt = listAt + 12;
        const std::uint64_t end = chunkAt + kChunk;
        const std::uint64_t riffEnd = 8 + static_cast<std::uint64_t>(U32(&h[4]));
        if (end > static_cast<std::uint64_t>(st.st_size) || end > riffEnd)
            return 0;
        if (!ReadAll(fd.get(), audio.data(), audio.size(), static_cast<off_t>(chunkAt)) ||
            !Tag(&audio[0], "strh"))
            return 0;
        if (Tag(&audio[8], "auds")) {
            std::uint32_t audioRate = 0;
            if (!Fits32(static_cast<double>(U32(&audio[32])) * rate / oldRate, audioRate))
                return 0;
            PutU32(&audio[32], audioRate);
            audioAt = static_cast<off_t>(chunkAt);
        }
    }

    PutU32(&h[32], microSec);
    PutU32(&h[128], scale);
    PutU32(&h[132], 10000000);
    struct Piece {
        const unsigned char* bytes;
        off_t at;
    };
    const Piece pieces[] = {
        {&h[kMainChunk], kMainChunk}, {&h[kStreamChunk], kStreamChunk}, {audio.data(), audioAt}};
    int writes = 0;
    bool written = true;
    for (const Piece& piece : pieces) {
        if (piece.at < 0)
            continue;
        if (!WriteAll(fd.get(), piece.bytes, kChunk, piece.at)) {
            written = false;
            break;
        }
        ++writes;
    }
    written = ::fsync(fd.get()) == 0 && written;
    written = fd.Close() && written;
    if (!written && partial)
        *partial = writes > 0;
    return written ? 1 : 0;
}
