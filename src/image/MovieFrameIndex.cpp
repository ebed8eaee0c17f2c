#include "image/MovieFrameIndex.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

std::uint64_t Mix64(std::uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

std::uint64_t Word(const std::uint8_t* p)
{
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

}  // namespace

std::uint32_t PacketBytesCheck(const std::uint8_t* data, std::size_t size)
{
    // Four independent lanes keep the multiplier busy; a packet is hashed at memory speed.
    constexpr std::uint64_t kPrime = 0x9E3779B97F4A7C15ULL;
    std::uint64_t lane[4] = {0x243F6A8885A308D3ULL ^ size, 0x13198A2E03707344ULL,
                             0xA4093822299F31D0ULL, 0x082EFA98EC4E6C89ULL};
    std::size_t i = 0;
    for (; i + 32 <= size; i += 32)
        for (int k = 0; k < 4; ++k) {
            lane[k] = (lane[k] ^ Word(data + i + 8 * k)) * kPrime;
            lane[k] ^= lane[k] >> 29;
        }
    std::uint8_t tail[32] = {};
    if (i < size)
        std::memcpy(tail, data + i, size - i);
    for (int k = 0; k < 4; ++k)
        lane[k] = (lane[k] ^ Word(tail + 8 * k)) * kPrime;
    std::uint64_t h = Mix64(lane[0] ^ Mix64(lane[1] ^ Mix64(lane[2] ^ Mix64(lane[3]))));
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

std::uint32_t MixCheck(std::uint32_t check, std::int64_t value)
{
    std::uint64_t h =
        Mix64(static_cast<std::uint64_t>(value) ^ (std::uint64_t(check) << 32 | check));
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

void ReadMpegPicture(const std::uint8_t* data, std::size_t size, CMovieFrameIndex::Packet& packet)
{
    packet.picture = 0;
    packet.gop = -1;
    packet.order = -1;
    packet.structure = 3;
    packet.lastSlice = 0;
    auto startCode = [data](std::size_t i) {
        return data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1;
    };
    std::size_t i = 0;
    for (; i + 3 < size; ++i) {
        if (!startCode(i))
            continue;
        const std::uint8_t code = data[i + 3];
        if (code == 0xB8 && i + 7 < size) {
            // time_code (25 bits), closed_gop, broken_link
            packet.gop = (data[i + 7] & 0x40) ? 1 : 0;
        } else if (code == 0x00 && i + 5 < size) {
            // temporal_reference (10 bits), picture_coding_type (3 bits)
            static constexpr char kTypes[8] = {0, 'I', 'P', 'B', 'D', 0, 0, 0};
            packet.picture = kTypes[(data[i + 5] >> 3) & 7];
            packet.order = static_cast<std::int16_t>(data[i + 4] << 2 | data[i + 5] >> 6);
            break;
        }
        i += 3;
    }
    if (!packet.picture)
        return;
    // The picture coding extension (MPEG-2) before the first slice: identifier 8, four f_codes,
    // intra_dc_precision, picture_structure.
    for (i += 4; i + 6 < size; ++i) {
        if (!startCode(i))
            continue;
        if (data[i + 3] >= 0x01 && data[i + 3] <= 0xAF)
            break;
        if (data[i + 3] == 0xB5 && (data[i + 4] >> 4) == 8) {
            packet.structure = data[i + 6] & 3;
            break;
        }
    }
    // The last slice, searched back from the end, where it is near.
    for (std::size_t k = size; k-- > 3 && k > i;) {
        if (data[k] >= 0x01 && data[k] <= 0xAF && startCode(k - 3)) {
            packet.lastSlice = data[k];
            break;
        }
    }
}

// ---------------------------------------------------------------------------------------------

std::optional<std::vector<std::uint32_t>> CMovieFrameIndex::OrderByTime(
    const std::vector<Packet>& packets, std::int64_t maxShift)
{
    std::vector<std::uint32_t> order;
    for (std::size_t i = 0; i < packets.size(); ++i) {
        if (!packets[i].shown)
            continue;
        if (packets[i].pts == kNoTime)
            return std::nullopt;
        order.push_back(static_cast<std::uint32_t>(i));
    }
    // The decoding rank of each frame, before sorting turns ranks into display places.
    std::vector<std::uint32_t> rank(packets.size(), 0);
    for (std::size_t r = 0; r < order.size(); ++r)
        rank[order[r]] = static_cast<std::uint32_t>(r);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return packets[a].pts < packets[b].pts;
    });
    for (std::size_t n = 0; n < order.size(); ++n) {
        if (n > 0 && packets[order[n]].pts == packets[order[n - 1]].pts)
            return std::nullopt;
        const std::int64_t shift = static_cast<std::int64_t>(n) - rank[order[n]];
        if (shift > maxShift || shift < -maxShift)
            return std::nullopt;
    }
    return order;
}

std::vector<std::uint32_t> CMovieFrameIndex::OrderByPictureTypes(std::vector<Packet>& packets)
{
    std::vector<std::uint32_t> order;
    std::optional<std::uint32_t> held;  // the reference picture shown when the next one comes
    int references = 0;
    bool closed = false;
    // Temporal references: of the reference before the held one in its GOP (-1 when the held
    // one opens a GOP), and the B pictures shown that came after the held one.
    int before = -1;
    int heldOrder = -1;
    int bAfterHeld = 0;
    for (std::size_t i = 0; i < packets.size(); ++i) {
        Packet& p = packets[i];
        if (p.gop >= 0)
            closed = p.gop == 1;
        if (p.picture == 0) {
            p.shown = false;
            continue;
        }
        if (p.picture == 'B') {
            // Without two references a B picture of an open GOP is skipped by the decoder.
            if (references < 2 && !closed) {
                p.shown = false;
            } else if (p.shown) {
                order.push_back(static_cast<std::uint32_t>(i));
                ++bAfterHeld;
            }
            continue;
        }
        if (held && packets[*held].shown)
            order.push_back(*held);
        before = p.gop >= 0 ? -1 : heldOrder;
        held = static_cast<std::uint32_t>(i);
        heldOrder = p.order;
        bAfterHeld = 0;
        ++references;
    }
    // The stream ends: its last reference comes after the B pictures shown before it, unless the
    // stream stops short of one of them (or it is cut off); the first picture of a stream has no
    // such B pictures to wait for (those of an open GOP are skipped).
    if (held && references > 1 && heldOrder >= 0) {
        const int missing = ((heldOrder - before - 1) & 1023) - bAfterHeld;
        if (missing > 0)
            packets[*held].shown = false;
    }
    if (held && packets[*held].shown)
        order.push_back(*held);
    return order;
}

std::vector<std::uint32_t> CMovieFrameIndex::OrderAsDecoded(const std::vector<Packet>& packets)
{
    std::vector<std::uint32_t> order;
    for (std::size_t i = 0; i < packets.size(); ++i)
        if (packets[i].shown)
            order.push_back(static_cast<std::uint32_t>(i));
    return order;
}

int CMovieFrameIndex::ReorderDepth(const std::vector<Packet>& packets,
                                   const std::vector<std::uint32_t>& displayOrder)
{
    // Packets in decoding order; a tree over display places counts the frames already decoded
    // that are shown after each one.
    const std::size_t frames = displayOrder.size();
    std::vector<std::int64_t> place(packets.size(), -1);
    for (std::size_t n = 0; n < frames; ++n)
        if (displayOrder[n] < packets.size())
            place[displayOrder[n]] = static_cast<std::int64_t>(n);
    std::vector<std::uint32_t> tree(frames + 1, 0);
    std::int64_t decoded = 0;
    int depth = 0;
    for (std::int64_t n : place) {
        if (n < 0)
            continue;
        std::int64_t before = 0;  // decoded and shown at or before place n
        for (std::size_t i = static_cast<std::size_t>(n) + 1; i > 0; i -= i & (~i + 1))
            before += tree[i];
        depth =
            std::max(depth, static_cast<int>(std::min<std::int64_t>(decoded - before, 1 << 20)));
        for (std::size_t i = static_cast<std::size_t>(n) + 1; i <= frames; i += i & (~i + 1))
            ++tree[i];
        ++decoded;
    }
    return depth;
}

void CMovieFrameIndex::DropUncertainEnd(std::vector<Packet>& packets,
                                        std::vector<std::uint32_t>& displayOrder, int depth,
                                        std::int64_t frameStep)
{
    const std::size_t frames = displayOrder.size();
    if (depth <= 0 || frames < 2)
        return;
    auto number = [&](std::size_t n) { return packets[displayOrder[n]].display; };
    const std::size_t uncertain = frames - std::min<std::size_t>(std::size_t(depth), frames - 1);
    // The smallest gap between frames shown one after the other where none can be missing
    // between them, or the frame duration the stream gives.
    std::int64_t step = 0;
    for (std::size_t n = 1; n < uncertain; ++n) {
        const std::int64_t a = number(n - 1), b = number(n);
        if (a != kNoTime && b != kNoTime && b > a && (step == 0 || b - a < step))
            step = b - a;
    }
    if (step == 0)
        step = std::max<std::int64_t>(frameStep, 0);
    std::size_t keep = uncertain;
    for (; keep < frames; ++keep) {
        const std::int64_t before = number(keep - 1), at = number(keep);
        if (step == 0 || before == kNoTime || at == kNoTime || at == before)
            break;
        // Numbering that starts again (a picture order count after an IDR picture) leaves room
        // unless the frame is the first of its run.
        const std::int64_t gap = at > before ? at - before : at + step;
        if (gap / 2 >= step)
            break;
    }
    for (std::size_t n = keep; n < frames; ++n)
        packets[displayOrder[n]].shown = false;
    displayOrder.resize(keep);
}

bool CMovieFrameIndex::Build(const std::vector<Packet>& packets,
                             const std::vector<std::uint32_t>& displayOrder, bool byBytes)
{
    const std::size_t count = packets.size();
    if (count > UINT32_MAX || displayOrder.size() > count)
        return false;
    m_check.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        m_check[i] = packets[i].check;
    m_toFrame.Assign(count);
    m_toPacket.Assign(displayOrder.size());
    for (std::size_t n = 0; n < displayOrder.size(); ++n) {
        const std::size_t p = displayOrder[n];
        if (p >= count || !packets[p].shown || m_toFrame.Get(p))
            return false;
        if (packets[p].cutShort)
            continue;
        m_toFrame.Set(p, static_cast<std::int64_t>(n) - static_cast<std::int64_t>(p));
        m_toPacket.Set(n, static_cast<std::int64_t>(p) - static_cast<std::int64_t>(n));
    }

    // The start of the file is always a seek point; then every key packet that shows a frame
    // and can be reached.
    m_seekPoints.assign(1, SeekPoint{});
    std::optional<std::uint32_t> placed;  // the latest packet with a byte position
    for (std::size_t i = 0; i < count; ++i) {
        const Packet& p = packets[i];
        if (p.pos >= 0)
            placed = static_cast<std::uint32_t>(i);
        if (i == 0 || !p.key || FrameOfPacket(static_cast<std::int64_t>(i)) < 0)
            continue;
        SeekPoint point;
        point.key = static_cast<std::uint32_t>(i);
        if (byBytes) {
            if (!placed || *placed == 0)
                continue;
            point.anchor = *placed;
            point.target = packets[*placed].pos;
        } else {
            std::int64_t t =
                p.dts != kNoTime && (p.pts == kNoTime || p.dts < p.pts) ? p.dts : p.pts;
            if (t == kNoTime)
                continue;
            point.anchor = point.key;
            point.target = t;
        }
        m_seekPoints.push_back(point);
    }
    m_seekPoints.shrink_to_fit();
    m_longestRun = 0;
    for (std::size_t k = 0; k < m_seekPoints.size(); ++k) {
        const std::int64_t next = k + 1 < m_seekPoints.size()
                                      ? static_cast<std::int64_t>(m_seekPoints[k + 1].key)
                                      : static_cast<std::int64_t>(count);
        m_longestRun = std::max(m_longestRun, next - m_seekPoints[k].anchor);
    }
    return true;
}

std::int64_t CMovieFrameIndex::PacketOfFrame(std::int64_t frame) const
{
    if (frame < 0 || frame >= FrameCount())
        return -1;
    std::optional<std::int64_t> shift = m_toPacket.Get(static_cast<std::size_t>(frame));
    return shift ? frame + *shift : -1;
}

std::int64_t CMovieFrameIndex::FrameOfPacket(std::int64_t packet) const
{
    if (packet < 0 || packet >= PacketCount())
        return -1;
    std::optional<std::int64_t> shift = m_toFrame.Get(static_cast<std::size_t>(packet));
    return shift ? packet + *shift : -1;
}

CMovieFrameIndex::SeekPoint CMovieFrameIndex::SeekPointFor(std::int64_t frame, int back) const
{
    const std::int64_t packet = PacketOfFrame(frame);
    if (packet < 0)
        return m_seekPoints.empty() ? SeekPoint{} : m_seekPoints.front();
    auto it = std::upper_bound(m_seekPoints.begin(), m_seekPoints.end(), packet,
                               [](std::int64_t p, const SeekPoint& point) {
                                   return p < static_cast<std::int64_t>(point.key);
                               });
    while (it != m_seekPoints.begin()) {
        --it;
        // A key shown after the frame cannot lead to it (the frame is one of the pictures
        // shown before the key that may refer to pictures before it).
        if (it->key != 0 && FrameOfPacket(it->key) > frame)
            continue;
        if (back-- == 0)
            return *it;
    }
    return m_seekPoints.empty() ? SeekPoint{} : m_seekPoints.front();
}

std::size_t CMovieFrameIndex::MemoryBytes() const
{
    return m_check.capacity() * sizeof(std::uint32_t) + m_toFrame.MemoryBytes() +
           m_toPacket.MemoryBytes() + m_seekPoints.capacity() * sizeof(SeekPoint);
}

void CMovieFrameIndex::Shifts::Set(std::size_t i, std::int64_t shift)
{
    if (shift > INT8_MIN && shift <= INT8_MAX) {
        m_small[i] = static_cast<std::int8_t>(shift);
    } else {
        m_small[i] = kNone;
        m_large[i] = shift;
    }
}

std::optional<std::int64_t> CMovieFrameIndex::Shifts::Get(std::size_t i) const
{
    if (m_small[i] != kNone)
        return m_small[i];
    auto it = m_large.find(i);
    if (it == m_large.end())
        return std::nullopt;
    return it->second;
}

std::size_t CMovieFrameIndex::Shifts::MemoryBytes() const
{
    // A map node holds the pair and about four words of its own.
    return m_small.capacity() +
           m_large.size() * (sizeof(std::pair<const std::size_t, std::int64_t>) + 32);
}
