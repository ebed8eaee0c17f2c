#include "image/AviOpenDml.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t U32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

void Put16(Bytes& out, std::uint16_t v)
{
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

void Put32(Bytes& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}

void Put64(Bytes& out, std::uint64_t v)
{
    Put32(out, std::uint32_t(v));
    Put32(out, std::uint32_t(v >> 32));
}

void PutTag(Bytes& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}

bool ReadAt(int fd, std::uint64_t at, void* data, std::size_t size)
{
    auto* p = static_cast<std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::pread(fd, p, size, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<std::size_t>(n);
        at += static_cast<std::uint64_t>(n);
    }
    return true;
}

bool WriteAt(int fd, std::uint64_t at, const void* data, std::size_t size)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, p, size, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<std::size_t>(n);
        at += static_cast<std::uint64_t>(n);
    }
    return true;
}

bool Write32At(int fd, std::uint64_t at, std::uint32_t v)
{
    Bytes b;
    Put32(b, v);
    return WriteAt(fd, at, b.data(), b.size());
}

// A chunk: where its tag stands, its data's size, and for a list its type.
struct Chunk {
    std::uint64_t at = 0;
    std::uint32_t size = 0;
    char tag[5] = {};
    char type[5] = {};  // a "LIST" or "RIFF" chunk's type
    std::uint64_t Data() const { return at + 8; }
    std::uint64_t End() const { return at + 8 + size + (size & 1); }
    bool Is(const char* t) const { return std::memcmp(tag, t, 4) == 0; }
    bool IsList(const char* t) const
    {
        return (Is("LIST") || Is("RIFF")) && std::memcmp(type, t, 4) == 0;
    }
};

// The chunks between `from` and `end`, each whole within `end`; nullopt when one is not.
std::optional<std::vector<Chunk>> Chunks(int fd, std::uint64_t from, std::uint64_t end)
{
    std::vector<Chunk> chunks;
    for (std::uint64_t at = from; at + 8 <= end;) {
        std::uint8_t head[12] = {};
        if (!ReadAt(fd, at, head, 8))
            return std::nullopt;
        Chunk c;
        c.at = at;
        std::memcpy(c.tag, head, 4);
        c.size = U32(head + 4);
        if (at + 8 + c.size > end)
            return std::nullopt;
        if ((c.Is("LIST") || c.Is("RIFF")) && c.size >= 4) {
            if (!ReadAt(fd, at + 8, c.type, 4))
                return std::nullopt;
        }
        chunks.push_back(c);
        at = std::min(c.End(), end);
    }
    return chunks;
}

// What the muxer's layout of one RIFF holds for the completion.
struct Layout {
    Chunk riff;
    std::optional<Chunk> avih, indxJunk, odmlJunk, movi, idx1;
    bool odml = false;   // an "odml" list is there already
    bool riffs = false;  // a second RIFF ("AVIX") follows the first
};

bool StartsWith(int fd, const Chunk& c, const Bytes& prefix)
{
    if (c.size < prefix.size())
        return false;
    Bytes b(prefix.size());
    return ReadAt(fd, c.Data(), b.data(), b.size()) && b == prefix;
}

std::optional<Layout> ReadLayout(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size < 12)
        return std::nullopt;
    const auto fileSize = static_cast<std::uint64_t>(st.st_size);
    const auto top = Chunks(fd, 0, fileSize);
    if (!top || top->empty() || !top->front().IsList("AVI "))
        return std::nullopt;
    Layout l;
    l.riff = top->front();
    l.riffs = top->size() > 1 && (*top)[1].IsList("AVIX");
    const auto inner = Chunks(fd, l.riff.Data() + 4, l.riff.Data() + l.riff.size);
    if (!inner)
        return std::nullopt;
    // The placeholder of the file's frame count: "odml", then "dmlh" with its size.
    Bytes odmlSign;
    PutTag(odmlSign, "odml");
    PutTag(odmlSign, "dmlh");
    for (const Chunk& c : *inner) {
        if (c.IsList("hdrl")) {
            const auto header = Chunks(fd, c.Data() + 4, c.Data() + c.size);
            if (!header)
                return std::nullopt;
            for (const Chunk& h : *header) {
                if (h.Is("avih") && h.size >= 56 && !l.avih)
                    l.avih = h;
                else if (h.IsList("odml"))
                    l.odml = true;
                else if (h.Is("JUNK") && StartsWith(fd, h, odmlSign) && h.size >= 12 + 4)
                    l.odmlJunk = h;
                else if (h.IsList("strl") && !l.indxJunk) {
                    // The placeholder of the stream's super index: 4 longs an entry, an index of
                    // indexes, no entry in use.
                    const auto stream = Chunks(fd, h.Data() + 4, h.Data() + h.size);
                    if (!stream)
                        return std::nullopt;
                    for (const Chunk& s : *stream)
                        if (s.Is("JUNK") && s.size >= 24 + 16 &&
                            StartsWith(fd, s, {4, 0, 0, 0, 0, 0, 0, 0}))
                            l.indxJunk = s;
                }
            }
        } else if (c.IsList("movi") && !l.movi) {
            l.movi = c;
        } else if (c.Is("idx1") && !l.idx1) {
            l.idx1 = c;
        }
    }
    return l;
}

// The one-RIFF movie's standard index, made from its "idx1" (offsets from the "movi" tag to
// each chunk's header), and written before it: the new tail of the movie.
OpenDmlResult AddIndexes(int fd, const Layout& l)
{
    const Chunk& movi = *l.movi;
    const Chunk& idx1 = *l.idx1;
    // The muxer's order: the frames, then idx1 at the end of the RIFF and of the file.
    if (idx1.at != movi.End() || idx1.End() != l.riff.End() || idx1.size % 16 != 0)
        return OpenDmlResult::Unchanged;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || static_cast<std::uint64_t>(st.st_size) != idx1.End())
        return OpenDmlResult::Unchanged;
    Bytes entries(idx1.size);
    if (!ReadAt(fd, idx1.Data(), entries.data(), entries.size()))
        return OpenDmlResult::Unchanged;
    const std::uint32_t n = idx1.size / 16;
    if (n == 0)
        return OpenDmlResult::Unchanged;
    // One stream, whose chunk id the super index names too.
    Bytes chunkId(entries.begin(), entries.begin() + 4);
    Bytes superId(4);
    if (!ReadAt(fd, l.indxJunk->Data() + 8, superId.data(), 4) || superId != chunkId)
        return OpenDmlResult::Unchanged;
    const std::uint64_t base = movi.Data();  // the "movi" tag
    Bytes ix;
    PutTag(ix, "ix00");
    Put32(ix, 24 + 8 * n);
    Put16(ix, 2);     // longs per entry
    ix.push_back(0);  // sub type: frames
    ix.push_back(1);  // an index of chunks
    Put32(ix, n);
    ix.insert(ix.end(), chunkId.begin(), chunkId.end());
    Put64(ix, base);
    Put32(ix, 0);
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint8_t* e = &entries[16 * static_cast<std::size_t>(i)];
        if (std::memcmp(e, chunkId.data(), 4) != 0)
            return OpenDmlResult::Unchanged;
        const std::uint32_t flags = U32(e + 4), offset = U32(e + 8), size = U32(e + 12);
        if (i == 0) {
            // The offsets count from the "movi" tag: the first one leads to its chunk.
            std::uint8_t head[8] = {};
            if (!ReadAt(fd, base + offset, head, 8) || std::memcmp(head, e, 4) != 0 ||
                U32(head + 4) != size)
                return OpenDmlResult::Unchanged;
        }
        Put32(ix, offset + 8);  // to the data, from the base
        Put32(ix, (size & 0x7FFFFFFFu) | ((flags & 0x10u) ? 0u : 0x80000000u));
    }
    const auto ixBytes = static_cast<std::uint32_t>(ix.size());
    const std::uint64_t ixAt = idx1.at;
    Bytes tail = ix;
    Bytes idx1Head;
    PutTag(idx1Head, "idx1");
    Put32(idx1Head, idx1.size);
    tail.insert(tail.end(), idx1Head.begin(), idx1Head.end());
    tail.insert(tail.end(), entries.begin(), entries.end());
    if (movi.size + std::uint64_t(ixBytes) > 0xFFFFFFFFu ||
        l.riff.size + std::uint64_t(ixBytes) > 0xFFFFFFFFu)
        return OpenDmlResult::Unchanged;
    // The room first: a write into it cannot then fail for want of space, and the file is as it
    // was when there is none.
    if (::posix_fallocate(fd, static_cast<off_t>(ixAt), static_cast<off_t>(tail.size())) != 0)
        return OpenDmlResult::NoRoom;

    // The super index's one entry: where the standard index is, its size and its frames.
    Bytes superEntry;
    Put64(superEntry, ixAt);
    Put32(superEntry, ixBytes);
    Put32(superEntry, n);
    const bool ok =
        WriteAt(fd, ixAt, tail.data(), tail.size()) &&
        Write32At(fd, movi.at + 4, movi.size + ixBytes) &&
        Write32At(fd, l.riff.at + 4, l.riff.size + ixBytes) &&
        WriteAt(fd, l.indxJunk->at, "indx", 4) && Write32At(fd, l.indxJunk->Data() + 4, 1) &&
        WriteAt(fd, l.indxJunk->Data() + 24, superEntry.data(), superEntry.size()) &&
        // The "odml" list with the file's frame count.
        WriteAt(fd, l.odmlJunk->at, "LIST", 4) && Write32At(fd, l.odmlJunk->Data() + 12, n);
    return ok ? OpenDmlResult::Done : OpenDmlResult::WriteFailed;
}

}  // namespace

OpenDmlResult CompleteOpenDml(int fd, bool indexesAlways)
{
    const std::optional<Layout> layout = ReadLayout(fd);
    if (!layout || !layout->avih || !layout->idx1 || layout->idx1->size % 16 != 0)
        return OpenDmlResult::Unchanged;
    const Layout& l = *layout;
    if (l.riffs) {
        // The main header counts what idx1 lists: the frames of the first RIFF.
        return Write32At(fd, l.avih->Data() + 16, l.idx1->size / 16) ? OpenDmlResult::Done
                                                                     : OpenDmlResult::WriteFailed;
    }
    if (!indexesAlways || l.odml)
        return OpenDmlResult::Done;
    if (!l.movi || !l.indxJunk || !l.odmlJunk)
        return OpenDmlResult::Unchanged;
    return AddIndexes(fd, l);
}
