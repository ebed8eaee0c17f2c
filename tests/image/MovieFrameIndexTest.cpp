// The frame index without FFmpeg: display order from picture types and from times, seek points
// that never lead into the pictures shown before a key frame, large distances, packet checks.

#include "image/MovieFrameIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>

namespace {

using Packet = CMovieFrameIndex::Packet;
using Order = std::vector<std::uint32_t>;

// MPEG packets from a string of picture types in decoding order; 'c' / 'o' before a type starts a
// closed / open GOP, '-' is a packet without a picture.
std::vector<Packet> Pictures(const std::string& types)
{
    std::vector<Packet> packets;
    std::int8_t gop = -1;
    for (char c : types) {
        if (c == 'c' || c == 'o') {
            gop = c == 'c' ? 1 : 0;
            continue;
        }
        Packet p;
        p.picture = c == '-' ? 0 : c;
        p.key = c == 'I';
        p.gop = gop;
        gop = -1;
        packets.push_back(p);
    }
    return packets;
}

TEST(MovieFrameIndex, MpegDisplayOrderFollowsPictureTypes)
{
    struct Case {
        const char* types;
        Order order;
        std::vector<int> hidden;  // packets that show nothing
    };
    const Case cases[] = {
        // References wait for the next one; B pictures show at once.
        {"cIPBBPBBoIBBPBB", {0, 2, 3, 1, 5, 6, 4, 8, 9, 7, 11, 12, 10}, {}},
        // No B pictures: decoding order.
        {"cIPPIPP", {0, 1, 2, 3, 4, 5}, {}},
        // A closed GOP's first B pictures show before its I picture ...
        {"cIBBPBB", {1, 2, 0, 4, 5, 3}, {}},
        // ... an open GOP's first ones cannot be decoded at the start of the stream.
        {"oIBBPBB", {0, 4, 5, 3}, {1, 2}},
        // Without a GOP header the GOP counts as open.
        {"IBBP", {0, 3}, {1, 2}},
        // A packet without a picture shows nothing.
        {"cIP-BP", {0, 3, 1, 4}, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.types);
        std::vector<Packet> packets = Pictures(c.types);
        EXPECT_EQ(CMovieFrameIndex::OrderByPictureTypes(packets), c.order);
        for (std::size_t i = 0; i < packets.size(); ++i) {
            bool hidden = std::find(c.hidden.begin(), c.hidden.end(), int(i)) != c.hidden.end();
            EXPECT_EQ(packets[i].shown, !hidden) << i;
        }
    }
    // A reference that is decoded but not shown (discarded) keeps its place in the order.
    std::vector<Packet> discarded = Pictures("cIPBB");
    discarded[0].shown = false;
    EXPECT_EQ(CMovieFrameIndex::OrderByPictureTypes(discarded), (Order{2, 3, 1}));
}

// A stream cut short: its last reference picture is shown only after every B picture its temporal
// reference says comes before it in its GOP; without them it would pass for an earlier frame.
TEST(MovieFrameIndex, MpegCutShortKeepsTheLastReferenceOnlyWithItsBPictures)
{
    struct Case {
        const char* types;
        std::vector<int> orders;  // temporal references
        Order order;
        bool lastCutOff = false;  // the last packet shows nothing
    };
    const Case cases[] = {
        // Whole: I0 P3 B1 B2 P6 B4 B5.
        {"cIPBBPBB", {0, 3, 1, 2, 6, 4, 5}, {0, 2, 3, 1, 5, 6, 4}},
        // Cut after B4: P6 would be shown as frame 5.
        {"cIPBBPB", {0, 3, 1, 2, 6, 4}, {0, 2, 3, 1, 5}},
        // Cut right after P6.
        {"cIPBBP", {0, 3, 1, 2, 6}, {0, 2, 3, 1}},
        // A B picture left out (cut off) does not count.
        {"cIPBBPBB", {0, 3, 1, 2, 6, 4, 5}, {0, 2, 3, 1, 5}, true},
        // The first picture of an open GOP waits for nothing at the start of the stream ...
        {"oIBB", {2, 0, 1}, {0}},
        // ... and later waits for its leading B pictures (temporal references start again).
        {"cIPBBoIBB", {0, 3, 1, 2, 2, 0, 1}, {0, 2, 3, 1, 5, 6, 4}},
        {"cIPBBoIB", {0, 3, 1, 2, 2, 0}, {0, 2, 3, 1, 5}},
        // Without a GOP header the references count on, wrapping at 1024.
        {"cIPBBPBB", {1020, 1023, 1021, 1022, 2, 0, 1}, {0, 2, 3, 1, 5, 6, 4}},
        {"cIPBBPB", {1020, 1023, 1021, 1022, 2, 0}, {0, 2, 3, 1, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.types + std::string(" ") + std::to_string(c.orders.size()));
        std::vector<Packet> packets = Pictures(c.types);
        ASSERT_EQ(packets.size(), c.orders.size());
        for (std::size_t i = 0; i < packets.size(); ++i)
            packets[i].order = static_cast<std::int16_t>(c.orders[i]);
        if (c.lastCutOff)
            packets.back().shown = false;
        EXPECT_EQ(CMovieFrameIndex::OrderByPictureTypes(packets), c.order);
    }
}

TEST(MovieFrameIndex, TimesGiveTheOrderOnlyWhenTheyCan)
{
    auto withTimes = [](std::vector<std::int64_t> times) {
        std::vector<Packet> packets(times.size());
        for (std::size_t i = 0; i < times.size(); ++i)
            packets[i].pts = times[i];
        return packets;
    };
    EXPECT_EQ(CMovieFrameIndex::OrderByTime(withTimes({0, 3, 1, 2, 4})), (Order{0, 2, 3, 1, 4}));
    // Packets that show nothing need no time.
    std::vector<Packet> skipped = withTimes({0, CMovieFrameIndex::kNoTime, 1});
    skipped[1].shown = false;
    EXPECT_EQ(CMovieFrameIndex::OrderByTime(skipped), (Order{0, 2}));
    // A shown packet without a time, two with one time, or times that wrap far: no order.
    EXPECT_FALSE(CMovieFrameIndex::OrderByTime(withTimes({0, CMovieFrameIndex::kNoTime, 1})));
    EXPECT_FALSE(CMovieFrameIndex::OrderByTime(withTimes({0, 2, 2, 3})));
    std::vector<std::int64_t> wrapped;
    for (int i = 0; i < 100; ++i)
        wrapped.push_back(i < 70 ? 1000 + i : i);
    EXPECT_FALSE(CMovieFrameIndex::OrderByTime(withTimes(wrapped)));
    EXPECT_TRUE(CMovieFrameIndex::OrderByTime(withTimes(wrapped), 100));
}

// A reordered stream cut short (H.264, MPEG-4 Visual): only its last frames in display order can
// follow a picture that is missing, and they are kept while their display numbers (times, picture
// order counts) leave no room for one before them.
TEST(MovieFrameIndex, ReorderedStreamCutShortKeepsOnlyFramesInTheirPlace)
{
    constexpr std::int64_t kNone = CMovieFrameIndex::kNoTime;
    struct Case {
        const char* what;
        std::vector<std::int64_t> numbers;  // display numbers in decoding order
        Order order;                        // the packets in display order
        int depth;                          // ReorderDepth of the order
        int minimumDepth;                   // what the stream declares
        std::int64_t frameStep;
        std::size_t kept;
    };
    const Case cases[] = {
        {"whole, B pictures", {0, 6, 2, 4, 12, 8, 10}, {0, 2, 3, 1, 5, 6, 4}, 1, 0, 0, 7},
        {"last B picture missing", {0, 6, 2, 4, 12, 8}, {0, 2, 3, 1, 5, 4}, 1, 0, 0, 5},
        {"whole, a B pyramid", {0, 8, 4, 2, 6}, {0, 3, 2, 4, 1}, 2, 0, 0, 5},
        {"a pyramid without its last B", {0, 8, 4, 2}, {0, 3, 2, 1}, 2, 0, 0, 3},
        // Too short to see a step between frames that are certain: the frame rate tells ...
        {"short, a step known", {0, 8, 4}, {0, 2, 1}, 1, 2, 2, 1},
        {"short, whole", {0, 4, 2}, {0, 2, 1}, 1, 2, 2, 3},
        // ... and without it nothing does.
        {"short, no step", {0, 4, 2}, {0, 2, 1}, 1, 2, 0, 1},
        {"no numbers", {0, kNone, kNone, kNone}, {0, 2, 3, 1}, 1, 0, 0, 3},
        // Picture order counts start again at an IDR picture: its first frame is in its place.
        {"starts again", {0, 4, 2, 0}, {0, 2, 1, 3}, 1, 0, 0, 4},
        {"starts again without its first", {0, 4, 2, 2}, {0, 2, 1, 3}, 1, 0, 0, 3},
        {"no reordering", {0, 2, 6}, {0, 1, 2}, 0, 0, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Packet> packets(c.numbers.size());
        for (std::size_t i = 0; i < packets.size(); ++i)
            packets[i].display = c.numbers[i];
        Order order = c.order;
        const int depth = CMovieFrameIndex::ReorderDepth(packets, order);
        EXPECT_EQ(depth, c.depth);
        CMovieFrameIndex::DropUncertainEnd(packets, order, std::max(depth, c.minimumDepth),
                                           c.frameStep);
        ASSERT_EQ(order.size(), c.kept);
        EXPECT_TRUE(std::equal(order.begin(), order.end(), c.order.begin()));
        for (std::size_t n = 0; n < c.order.size(); ++n)
            EXPECT_EQ(packets[c.order[n]].shown, n < c.kept) << n;
    }

    // A picture cut short keeps its place in the index, with no packet to give it.
    std::vector<Packet> packets(4);
    packets[3].cutShort = true;  // a B picture, the last one decoded
    CMovieFrameIndex index;
    ASSERT_TRUE(index.Build(packets, Order{0, 2, 3, 1}, false));
    EXPECT_EQ(index.FrameCount(), 4);
    EXPECT_EQ(index.PacketOfFrame(2), -1);
    EXPECT_EQ(index.FrameOfPacket(3), -1);
    EXPECT_EQ(index.PacketOfFrame(3), 1);
}

TEST(MovieFrameIndex, SeekPointsNeverLeadIntoPicturesBeforeTheirKey)
{
    // Two GOPs, the second open: its first two B pictures (frames 7 and 8) refer to the first GOP.
    std::vector<Packet> packets = Pictures("cIPBBPBBoIBBPBB");
    Order order = CMovieFrameIndex::OrderByPictureTypes(packets);
    for (std::size_t i = 0; i < packets.size(); ++i) {
        packets[i].check = static_cast<std::uint32_t>(100 + i);
        packets[i].pts = 10 * static_cast<std::int64_t>(i) + 5;
        packets[i].dts = 10 * static_cast<std::int64_t>(i);
    }
    CMovieFrameIndex index;
    ASSERT_TRUE(index.Build(packets, order, false));
    EXPECT_EQ(index.FrameCount(), 13);
    EXPECT_EQ(index.PacketCount(), 13);
    for (std::int64_t n = 0; n < index.FrameCount(); ++n)
        EXPECT_EQ(index.FrameOfPacket(index.PacketOfFrame(n)), n);
    EXPECT_EQ(index.PacketOfFrame(9), 7);  // the second I picture
    EXPECT_EQ(index.Check(7), 107u);
    EXPECT_EQ(index.FrameOfPacket(13), -1);
    EXPECT_EQ(index.PacketOfFrame(13), -1);

    // By time: a point at the second key, found by its decoding time.
    ASSERT_EQ(index.SeekPoints().size(), 2u);
    EXPECT_EQ(index.SeekPoints()[1].key, 7u);
    EXPECT_EQ(index.SeekPoints()[1].anchor, 7u);
    EXPECT_EQ(index.SeekPoints()[1].target, 70);
    EXPECT_EQ(index.SeekPointFor(9).key, 7u);
    EXPECT_EQ(index.SeekPointFor(12).key, 7u);
    EXPECT_EQ(index.SeekPointFor(12, 1).key, 0u);  // further back: the start
    EXPECT_EQ(index.SeekPointFor(12, 2).key, 0u);
    // Frames 7 and 8 are decoded after the key but shown before it: from the start.
    EXPECT_EQ(index.SeekPointFor(8).key, 0u);
    EXPECT_EQ(index.SeekPointFor(7).key, 0u);
    EXPECT_EQ(index.SeekPointFor(6).key, 0u);
    EXPECT_EQ(index.LongestRun(), 7);

    // By bytes: a key is reached from the latest packet before it that has a position.
    for (Packet& p : packets)
        p.pos = -1;
    packets[0].pos = 0;
    packets[5].pos = 5000;
    ASSERT_TRUE(index.Build(packets, order, true));
    ASSERT_EQ(index.SeekPoints().size(), 2u);
    EXPECT_EQ(index.SeekPoints()[1].anchor, 5u);
    EXPECT_EQ(index.SeekPoints()[1].key, 7u);
    EXPECT_EQ(index.SeekPoints()[1].target, 5000);
    // Only the start has a position before the key: no point of its own.
    packets[5].pos = -1;
    ASSERT_TRUE(index.Build(packets, order, true));
    EXPECT_EQ(index.SeekPoints().size(), 1u);
    EXPECT_EQ(index.SeekPointFor(12).key, 0u);
    // By time, a key without times has no point either.
    packets[7].pts = packets[7].dts = CMovieFrameIndex::kNoTime;
    ASSERT_TRUE(index.Build(packets, order, false));
    EXPECT_EQ(index.SeekPoints().size(), 1u);

    // An order that does not fit the packets is refused.
    EXPECT_FALSE(index.Build(packets, Order{0, 0}, false));
    EXPECT_FALSE(index.Build(packets, Order{0, 40}, false));
    packets[3].shown = false;
    EXPECT_FALSE(index.Build(packets, Order{3}, false));
}

TEST(MovieFrameIndex, FarDistancesAndSize)
{
    // A frame shown 300 places from where it is decoded goes to the side table.
    const std::size_t count = 1000;
    std::vector<Packet> packets(count);
    Order order;
    for (std::uint32_t i = 1; i < count; ++i) {
        order.push_back(i);
        if (i == 300)
            order.push_back(0);
    }
    CMovieFrameIndex index;
    ASSERT_TRUE(index.Build(packets, order, false));
    EXPECT_EQ(index.PacketOfFrame(299), 300);
    EXPECT_EQ(index.PacketOfFrame(300), 0);
    EXPECT_EQ(index.FrameOfPacket(0), 300);
    EXPECT_EQ(index.PacketOfFrame(301), 301);
    EXPECT_EQ(index.FrameOfPacket(999), 999);
    // Four bytes of check and two of distances per frame, and the side table.
    EXPECT_LT(index.MemoryBytes(), count * 6 + 200);
}

TEST(MovieFrameIndex, MpegPictureHeaders)
{
    auto read = [](const std::string& bytes) {
        Packet p;
        ReadMpegPicture(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), p);
        return std::pair{p.picture, p.gop};
    };
    const std::string sequence("\0\0\1\xB3\x04\x00\x30\x13", 8);
    const std::string gopClosed("\0\0\1\xB8\x00\x08\x00\x40", 8);
    const std::string gopOpen("\0\0\1\xB8\x00\x08\x00\x00", 8);
    auto picture = [](int type) { return std::string("\0\0\1\0\x00", 5) + char(type << 3) + "xx"; };
    EXPECT_EQ(read(sequence + gopClosed + picture(1)), (std::pair<char, std::int8_t>{'I', 1}));
    EXPECT_EQ(read(gopOpen + picture(1)), (std::pair<char, std::int8_t>{'I', 0}));
    EXPECT_EQ(read(picture(2)), (std::pair<char, std::int8_t>{'P', -1}));
    EXPECT_EQ(read(picture(3) + picture(1)), (std::pair<char, std::int8_t>{'B', -1}));
    EXPECT_EQ(read(picture(7)), (std::pair<char, std::int8_t>{0, -1}));
    EXPECT_EQ(read(sequence), (std::pair<char, std::int8_t>{0, -1}));
    // Cut short inside the header: no type.
    EXPECT_EQ(read(picture(1).substr(0, 5)), (std::pair<char, std::int8_t>{0, -1}));

    // The temporal reference, the picture structure of MPEG-2 and the row of the last slice.
    auto layout = [](const std::string& bytes) {
        Packet p;
        ReadMpegPicture(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), p);
        return std::tuple{int(p.order), int(p.structure), int(p.lastSlice)};
    };
    // temporal_reference 517 = 0b1000000101: bits 9..2 in the first byte, 1..0 on top of the next.
    const std::string header = std::string("\0\0\1\0\x81", 5) + char(0x40 | 2 << 3) + "xx";
    const std::string field("\0\0\1\xB5\x81\x11\x12xx", 9);  // structure 2: bottom field
    auto slice = [](int row) { return std::string("\0\0\1", 3) + char(row) + "slice"; };
    EXPECT_EQ(layout(header + slice(1) + slice(2) + slice(3)), (std::tuple{517, 3, 3}));
    EXPECT_EQ(layout(header + field + slice(1) + slice(2)), (std::tuple{517, 2, 2}));
    EXPECT_EQ(layout(header), (std::tuple{517, 3, 0}));
    // A sequence end code after the slices is no slice.
    EXPECT_EQ(layout(header + slice(1) + std::string("\0\0\1\xB7", 4)), (std::tuple{517, 3, 1}));
}

TEST(MovieFrameIndex, PacketChecksSeeEveryByte)
{
    std::string bytes(100, 'a');
    auto check = [](const std::string& b, std::size_t n) {
        return PacketBytesCheck(reinterpret_cast<const std::uint8_t*>(b.data()), n);
    };
    for (std::size_t n : {0u, 1u, 7u, 31u, 32u, 33u, 64u, 100u}) {
        for (std::size_t at = 0; at < n; ++at) {
            std::string other = bytes;
            other[at] ^= 1;
            ASSERT_NE(check(other, n), check(bytes, n)) << n << " " << at;
        }
        if (n > 0) {
            EXPECT_NE(check(bytes, n), check(bytes, n - 1));
        }
    }
    EXPECT_EQ(check(bytes, 50), check(std::string(bytes), 50));
    EXPECT_NE(MixCheck(5, 1000), MixCheck(5, 1001));
    EXPECT_NE(MixCheck(5, 1000), MixCheck(6, 1000));
}

}  // namespace
