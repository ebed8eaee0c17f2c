#pragma once
// The frame index of an open movie: which packet of the file (in the order the demuxer gives them)
// shows which frame (in display order), how a packet read after a seek is recognised, and where
// decoding may start for a frame. The movie reader builds it in one pass over the packets when it
// opens a movie and finds frame n through it, so a frame is never placed by its time stamp.
//
// Memory is a few bytes per packet: a 32-bit check and two one-byte distances between a packet's
// place in decoding order and its frame's place in display order (larger distances, which real
// streams do not have, go to a small side table), plus 16 bytes per seek point.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

class CMovieFrameIndex {
public:
    static constexpr std::int64_t kNoTime = INT64_MIN;

    // One packet as the counting pass saw it, in decoding order.
    struct Packet {
        std::uint32_t check = 0;     // recognises the packet when it is read again
        std::int64_t pos = -1;       // byte position the demuxer gives, -1 when none
        std::int64_t pts = kNoTime;  // stream time base
        std::int64_t dts = kNoTime;
        bool key = false;            // decoding may start here
        bool shown = true;           // the decoder makes a frame of it
        bool cutShort = false;       // its frame keeps its place but has no whole picture
        char picture = 0;            // MPEG-1/2 picture type ('I', 'P', 'B', 'D'), 0 none
        std::int8_t gop = -1;        // MPEG-1/2 GOP header in the packet: 1 closed, 0 open
        std::int16_t order = -1;     // MPEG-1/2 temporal reference: display place in its GOP
        std::uint8_t structure = 3;  // MPEG-2 picture structure: 1, 2 a field, 3 a frame
        std::uint8_t lastSlice = 0;  // MPEG-1/2 macroblock row (from 1) of the last slice
        std::int8_t codecKey = -1;   // the codec's own key-frame flag: 1, 0, -1 not read
        // A number that grows in display order, where one is known: a presentation time, or the
        // codec's own (H.264/HEVC picture order count, MPEG-4 Visual VOP time). Picture order
        // counts start again from 0 at an IDR picture.
        std::int64_t display = kNoTime;
    };

    // Where decoding starts: reposition the file to `target` (a byte position or a time stamp,
    // as the reader seeks that container), recognise packet `anchor` among the first packets
    // read there, read on without decoding to packet `key` and decode from it. Anchor 0 means
    // reading the file again from its start.
    struct SeekPoint {
        std::int64_t target = 0;
        std::uint32_t anchor = 0;
        std::uint32_t key = 0;
    };

    // Display order from the packets' presentation times: every shown packet needs one and no
    // two may share one; a frame shown further than `maxShift` places from its decoding place
    // means the times are not to be trusted. Nothing when they cannot give the order.
    static std::optional<std::vector<std::uint32_t>> OrderByTime(const std::vector<Packet>& packets,
                                                                 std::int64_t maxShift = 64);
    // Display order of MPEG-1/2 video by its picture types, as its decoder shows them: B pictures
    // at once, each I or P picture when the next one arrives (or at the end). B pictures that
    // follow the first picture of an open GOP at the start cannot be decoded and show nothing
    // (their packets' `shown` is cleared). Nor does the last reference picture of a stream cut
    // short before all the B pictures shown ahead of it: its temporal reference tells, and in
    // their place it would pass for a frame it is not.
    static std::vector<std::uint32_t> OrderByPictureTypes(std::vector<Packet>& packets);
    // Decoding order is display order.
    static std::vector<std::uint32_t> OrderAsDecoded(const std::vector<Packet>& packets);

    // The most frames decoded before one frame and shown after it: how far the stream reorders.
    static int ReorderDepth(const std::vector<Packet>& packets,
                            const std::vector<std::uint32_t>& displayOrder);
    // A stream cut short may stop before pictures shown ahead of the last ones it holds, which
    // would then pass for the missing frames. Only the last `depth` frames of the order can be
    // shown after a picture decoded after every packet there is: each is kept while the display
    // numbers leave no room for a frame between it and the one before, that is while the gap is
    // less than twice the step (the smallest gap between the frames before them, else
    // `frameStep`, the frame duration the stream gives, 0 none). From the first that cannot be
    // shown to be in its place on, they are dropped (their packets' `shown` is cleared).
    static void DropUncertainEnd(std::vector<Packet>& packets,
                                 std::vector<std::uint32_t>& displayOrder, int depth,
                                 std::int64_t frameStep);

    // Builds the index from the packets, the packets of the frames in display order (each
    // packet at most once, only shown packets) and whether the file is repositioned by byte
    // positions (else by time stamps, and to a key packet that has one). A packet cut short
    // leaves a frame without a packet. False when the order does not fit the packets.
    bool Build(const std::vector<Packet>& packets, const std::vector<std::uint32_t>& displayOrder,
               bool byBytes);

    std::int64_t FrameCount() const { return static_cast<std::int64_t>(m_toPacket.Size()); }
    std::int64_t PacketCount() const { return static_cast<std::int64_t>(m_check.size()); }
    std::uint32_t Check(std::int64_t packet) const
    {
        return m_check[static_cast<std::size_t>(packet)];
    }
    // The packet that shows a frame, -1 when it has none or is out of range.
    std::int64_t PacketOfFrame(std::int64_t frame) const;
    // The frame a packet shows, -1 when it shows none or is out of range.
    std::int64_t FrameOfPacket(std::int64_t packet) const;
    // The latest seek point from which `frame` can be decoded, `back` points further back;
    // the start of the file when there is none.
    SeekPoint SeekPointFor(std::int64_t frame, int back = 0) const;
    const std::vector<SeekPoint>& SeekPoints() const { return m_seekPoints; }
    // The most packets between two seek points in a row (a bound on how far a repositioned
    // file may be from the packet looked for).
    std::int64_t LongestRun() const { return m_longestRun; }
    // Bytes the index holds.
    std::size_t MemoryBytes() const;

private:
    // Signed distances kept in one byte each, larger ones in a side table.
    class Shifts {
    public:
        static constexpr std::int8_t kNone = INT8_MIN;
        void Assign(std::size_t n)
        {
            m_small.assign(n, kNone);
            m_large.clear();
        }
        std::size_t Size() const { return m_small.size(); }
        void Set(std::size_t i, std::int64_t shift);
        std::optional<std::int64_t> Get(std::size_t i) const;
        std::size_t MemoryBytes() const;

    private:
        std::vector<std::int8_t> m_small;
        std::map<std::size_t, std::int64_t> m_large;
    };

    std::vector<std::uint32_t> m_check;
    Shifts m_toFrame;   // per packet: frame - packet
    Shifts m_toPacket;  // per frame: packet - frame
    std::vector<SeekPoint> m_seekPoints;
    std::int64_t m_longestRun = 0;
};

// The MPEG-1/2 picture type, temporal reference and structure of the first picture in a packet,
// the kind of GOP header before it and the row of the packet's last slice, into `picture`,
// `order`, `structure`, `gop` and `lastSlice`.
void ReadMpegPicture(const std::uint8_t* data, std::size_t size, CMovieFrameIndex::Packet& packet);
// A 32-bit check of a packet's bytes.
std::uint32_t PacketBytesCheck(const std::uint8_t* data, std::size_t size);
// A check mixed with another value (a byte position or a time stamp).
std::uint32_t MixCheck(std::uint32_t check, std::int64_t value);
