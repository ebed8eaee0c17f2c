/*
 * Parses an AVI file by walking its chunks. One recursive walk lambda covers a byte range, and a
 * separate visitor serves each level (top, RIFF, hdrl, strl and movi) and fills AviFacts. Reader
 * reads bounds-checked values at absolute offsets. After the walk, each super-index entry is
 * checked against the standard index found at the same position. A chunk that overruns its list
 * sets error and ends that walk, and the facts gathered so far are still returned.
 */
#include "support/AviChunks.h"

#include <cstring>
#include <fstream>
#include <functional>

namespace testsupport {

namespace {

struct Reader {
    std::ifstream in;
    std::uint64_t size = 0;

    // Rejects any range past the end of the file, so callers' zero-filled buffers stay zero.
    // clear() drops a previous eof or fail state so the seek can work.
    bool Read(std::uint64_t at, void* out, std::size_t n)
    {
        if (at + n > size)
            return false;
        in.clear();
        in.seekg(static_cast<std::streamoff>(at));
        return static_cast<bool>(in.read(static_cast<char*>(out), static_cast<std::streamsize>(n)));
    }
    std::uint32_t U32(std::uint64_t at)
    {
        std::uint8_t b[4] = {};
        Read(at, b, 4);
        // Little-endian. b[3] is widened before the 24-bit shift, because shifting a promoted int
        // would overflow for bytes of 0x80 and above.
        return b[0] | b[1] << 8 | b[2] << 16 | std::uint32_t(b[3]) << 24;
    }
    // Low 32 bits first, then the high 32 bits.
    std::uint64_t U64(std::uint64_t at) { return U32(at) | std::uint64_t(U32(at + 4)) << 32; }
    std::string Tag(std::uint64_t at)
    {
        char t[4] = {};
        Read(at, t, 4);
        return std::string(t, 4);
    }
};

// Only stream 00's video chunks count as frames: "00db" and "00dc".
bool IsFrameChunk(const std::string& id)
{
    return id.size() == 4 && id[0] == '0' && id[1] == '0' && id[2] == 'd' &&
           (id[3] == 'b' || id[3] == 'c');
}

}  // namespace

AviFacts ReadAviFacts(const std::filesystem::path& path)
{
    AviFacts f;
    Reader r;
    r.in.open(path, std::ios::binary);
    std::error_code ec;
    r.size = std::filesystem::file_size(path, ec);
    if (!r.in || ec) {
        f.error = "cannot read " + path.string();
        return f;
    }
    // Walks the chunks in [from, end), calling `visit` with each one's tag, where its data
    // starts and its size; false when one does not fit.
    using Visit = std::function<void(const std::string&, std::uint64_t, std::uint32_t)>;
    std::function<bool(std::uint64_t, std::uint64_t, const Visit&)> walk =
        [&](std::uint64_t from, std::uint64_t end, const Visit& visit) {
            // Every chunk is an 8-byte header (tag, size) followed by its data. A tail shorter
            // than a header is ignored.
            for (std::uint64_t at = from; at + 8 <= end;) {
                const std::string tag = r.Tag(at);
                const std::uint32_t size = r.U32(at + 4);
                if (at + 8 + size > end) {
                    f.error = "chunk " + tag + " at " + std::to_string(at) + " runs past its list";
                    return false;
                }
                visit(tag, at + 8, size);
                // Data is padded to an even length. For example, a size of 5 puts the next chunk
                // at at + 8 + 5 + 1 = at + 14.
                at += 8 + size + (size & 1);
            }
            return true;
        };
    const Visit streamList = [&](const std::string& tag, std::uint64_t data, std::uint32_t size) {
        // dwLength sits at offset 32 of strh's data, and it is taken only from the video ("vids")
        // stream.
        if (tag == "strh" && r.Tag(data) == "vids")
            f.streamLength = r.U32(data + 32);
        // indx entries are 16 bytes (offset, size, duration) from byte 24, with the entry count at
        // byte 4. The loop stops at the chunk's end, so a size of 56 yields at most two entries
        // whatever n says.
        if (tag == "indx" && size >= 24) {
            f.superIndex = true;
            const std::uint32_t n = r.U32(data + 4);
            for (std::uint32_t i = 0; i < n && 24 + 16 * (i + 1) <= size; ++i)
                f.superEntries.push_back({r.U64(data + 24 + 16 * i), r.U32(data + 32 + 16 * i),
                                          r.U32(data + 36 + 16 * i)});
        }
    };
    const Visit header = [&](const std::string& tag, std::uint64_t data, std::uint32_t size) {
        // dwTotalFrames sits at offset 16 of avih's data.
        if (tag == "avih")
            f.mainFrames = r.U32(data + 16);
        if (tag == "LIST" && r.Tag(data) == "strl")
            walk(data + 4, data + size, streamList);
        // A LIST's data begins with its type, here "odml". The dmlh header follows, so dmlh's own
        // data, starting with dwTotalFrames, is at data + 12.
        if (tag == "LIST" && r.Tag(data) == "odml" && r.Tag(data + 4) == "dmlh") {
            f.odml = true;
            f.odmlFrames = r.U32(data + 12);
        }
    };
    const Visit movi = [&](const std::string& tag, std::uint64_t data, std::uint32_t size) {
        if (IsFrameChunk(tag))
            ++f.framesPerRiff.back();
        // An ix## holds n at byte 4, the chunk id at 8 and a 64-bit base at 12, then 8-byte
        // entries from byte 24.
        if (tag.rfind("ix", 0) == 0 && size >= 24) {
            const std::uint32_t n = r.U32(data + 4);
            const std::string id = r.Tag(data + 8);
            const std::uint64_t base = r.U64(data + 12);
            f.standardIndexes.push_back(n);
            // Stores where the ix chunk's header starts, which is where a super-index entry
            // points.
            f.standardIndexAt.push_back(data - 8);
            for (std::uint32_t i = 0; i < n && 24 + 8 * (i + 1) <= size; ++i) {
                // An entry's offset leads to the chunk's data, so 8 is subtracted to reach its
                // header. Bit 31 of the size is a flag and is masked off before comparing.
                const std::uint64_t chunk = base + r.U32(data + 24 + 8 * i) - 8;
                const std::uint32_t bytes = r.U32(data + 28 + 8 * i) & 0x7FFFFFFFu;
                if (r.Tag(chunk) != id || r.U32(chunk + 4) != bytes)
                    f.standardEntriesMatch = false;
            }
        }
    };
    const Visit riff = [&](const std::string& tag, std::uint64_t data, std::uint32_t size) {
        if (tag == "LIST" && r.Tag(data) == "hdrl")
            walk(data + 4, data + size, header);
        if (tag == "LIST" && r.Tag(data) == "movi") {
            f.framesPerRiff.push_back(0);
            walk(data + 4, data + size, movi);
        }
        if (tag == "idx1") {
            f.hasIdx1 = true;
            // idx1 entries are 16 bytes each.
            f.idx1Entries = size / 16;
        }
    };
    // Only RIFF chunks may sit at the top level. Another tag sets error, but the walk goes on to
    // the chunks after it.
    walk(0, r.size, [&](const std::string& tag, std::uint64_t data, std::uint32_t size) {
        if (tag != "RIFF") {
            f.error = "a top-level chunk " + tag;
            return;
        }
        f.riffs.push_back(r.Tag(data));
        walk(data + 4, data + size, riff);
    });
    // The super index leads to the standard indexes.
    for (std::size_t i = 0; i < f.superEntries.size(); ++i)
        if (i >= f.standardIndexAt.size() || f.superEntries[i].offset != f.standardIndexAt[i] ||
            r.Tag(f.superEntries[i].offset).rfind("ix", 0) != 0)
            f.standardEntriesMatch = false;
    return f;
}

}  // namespace testsupport
