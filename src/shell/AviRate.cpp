#include "shell/AviRate.h"

#include "platform/AtomicFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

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

// Where the header lists end.
struct Layout {
    std::uint64_t hdrlEnd = 0;  // the end of the "hdrl" list
    std::uint64_t strlEnd = 0;  // the end of the first stream list
};

// A chunk of `size` bytes of data after its 8-byte header at `at` lies within `end`.
bool ChunkWithin(std::uint64_t at, std::uint64_t size, std::uint64_t end)
{
    return at + 8 + size <= end;
}

// The fixed tags, the rate fields that are divided by, and every chunk the headers are read
// from whole and in place: the "hdrl" list within the RIFF chunk and the file, a main header
// of 56 bytes, the first stream list within "hdrl" and its stream header (of at least 56 bytes)
// within that list.
bool HeadIsValid(const Head& h, std::uint64_t fileSize, Layout& layout)
{
    if (!(Tag(&h[0], "RIFF") && Tag(&h[8], "AVI ") && Tag(&h[12], "LIST") && Tag(&h[20], "hdrl") &&
          Tag(&h[24], "avih") && Tag(&h[88], "LIST") && Tag(&h[96], "strl") &&
          Tag(&h[100], "strh") && Tag(&h[108], "vids") && U32(&h[32]) != 0 && U32(&h[128]) != 0 &&
          U32(&h[132]) != 0))
        return false;
    const std::uint64_t riffEnd = std::min<std::uint64_t>(8 + U32(&h[4]), fileSize);
    layout.hdrlEnd = 20 + static_cast<std::uint64_t>(U32(&h[16]));
    layout.strlEnd = 96 + static_cast<std::uint64_t>(U32(&h[92]));
    return layout.hdrlEnd <= riffEnd && U32(&h[28]) == 56 && ChunkWithin(24, 56, layout.hdrlEnd) &&
           layout.strlEnd <= layout.hdrlEnd && U32(&h[104]) >= 56 &&
           ChunkWithin(100, U32(&h[104]), layout.strlEnd);
}

bool ReadHead(int fd, std::uint64_t fileSize, Head& h, Layout& layout)
{
    h.fill(0);
    return ReadAll(fd, h.data(), h.size(), 0) && HeadIsValid(h, fileSize, layout);
}

// A value truncated to 32 bits unsigned, when it is finite and fits.
bool Fits32(double v, std::uint32_t& out)
{
    if (!(v >= 0) || !(v < 4294967296.0))
        return false;
    out = static_cast<std::uint32_t>(v);
    return true;
}

// One field the rewrite changes: its bytes and where they go.
struct Field {
    std::uint64_t at = 0;
    std::array<unsigned char, 8> bytes{};
    std::size_t size = 0;
};

}  // namespace

int ReadAviFrameRate(const std::string& path, AviRateInfo& info)
{
    if (path.empty())
        return 0;
    // Read for a rewrite: a file that cannot be rewritten is refused here already.
    long long size = 0;
    Fd fd(platform::OpenRegularDescriptor(path, O_RDWR, &size));
    if (fd.get() < 0)
        return 0;
    Head h;
    Layout layout;
    if (!ReadHead(fd.get(), static_cast<std::uint64_t>(size), h, layout))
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
    long long size = 0;
    Fd fd(platform::OpenRegularDescriptor(path, O_RDWR, &size));
    if (fd.get() < 0)
        return 0;
    Head h;
    Layout layout;
    if (!ReadHead(fd.get(), static_cast<std::uint64_t>(size), h, layout))
        return 0;

    // Every new value first.
    std::uint32_t microSec = 0, scale = 0;
    if (!Fits32(1000000.0 / rate, microSec) || !Fits32(10000000.0 / rate, scale) || scale == 0 ||
        microSec == 0)
        return 0;
    const double oldRate = static_cast<double>(U32(&h[132])) / U32(&h[128]);

    std::vector<Field> fields;
    Field field;
    field.at = 32;  // dwMicroSecPerFrame
    field.size = 4;
    PutU32(field.bytes.data(), microSec);
    fields.push_back(field);
    field.at = 128;  // dwScale, dwRate
    field.size = 8;
    PutU32(field.bytes.data(), scale);
    PutU32(field.bytes.data() + 4, 10000000);
    fields.push_back(field);

    // The second stream, when the main header counts one: a whole stream list right after the
    // first, within "hdrl", holding a whole stream header.
    if (U32(&h[56]) > 1) {
        const std::uint64_t listAt = layout.strlEnd;
        std::array<unsigned char, 12 + 8 + 56> second{};
        if (listAt + second.size() > layout.hdrlEnd ||
            !ReadAll(fd.get(), second.data(), second.size(), static_cast<off_t>(listAt)))
            return 0;
        const std::uint64_t listEnd = listAt + 8 + U32(&second[4]);
        if (!Tag(&second[0], "LIST") || !Tag(&second[8], "strl") || !Tag(&second[12], "strh") ||
            listEnd > layout.hdrlEnd || U32(&second[16]) < 56 ||
            !ChunkWithin(listAt + 12, U32(&second[16]), listEnd))
            return 0;
        if (Tag(&second[20], "auds")) {
            std::uint32_t audioRate = 0;
            if (!Fits32(static_cast<double>(U32(&second[20 + 24])) * rate / oldRate, audioRate))
                return 0;
            field.at = listAt + 20 + 24;  // dwRate
            field.size = 4;
            PutU32(field.bytes.data(), audioRate);
            fields.push_back(field);
        }
    }
    // What is written lies in the headers checked above, each field once.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].at + fields[i].size > layout.hdrlEnd)
            return 0;
        for (std::size_t k = 0; k < i; ++k)
            if (fields[i].at < fields[k].at + fields[k].size &&
                fields[k].at < fields[i].at + fields[i].size)
                return 0;
    }

    int writes = 0;
    bool written = true;
    for (const Field& f : fields) {
        if (!WriteAll(fd.get(), f.bytes.data(), f.size, static_cast<off_t>(f.at))) {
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
