#include "image/MovieScan.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace movie {

static_assert(CMovieFrameIndex::kNoTime == AV_NOPTS_VALUE);

std::uint32_t PacketCheck(const AVPacket& packet, CheckKind kind)
{
    switch (kind) {
        case CheckKind::Bytes:
            return PacketBytesCheck(packet.data, static_cast<std::size_t>(packet.size));
        case CheckKind::BytesAndPosition:
            return MixCheck(PacketBytesCheck(packet.data, static_cast<std::size_t>(packet.size)),
                            packet.pos);
        case CheckKind::DecodeTime:
            return MixCheck(0, packet.dts);
    }
    return 0;
}

CodecContextPtr OpenVideoDecoder(const AVStream& stream, int threads, std::int64_t maxPixels)
{
    const AVCodec* decoder = avcodec_find_decoder(stream.codecpar->codec_id);
    if (!decoder)
        return nullptr;
    CodecContextPtr codec(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), stream.codecpar) < 0)
        return nullptr;
    codec->pkt_timebase = stream.time_base;
    codec->thread_count = threads;
    if (maxPixels > 0)
        codec->max_pixels = maxPixels;
    if (avcodec_open2(codec.get(), decoder, nullptr) < 0)
        return nullptr;
    return codec;
}

namespace {

using Packet = CMovieFrameIndex::Packet;

bool IsMpegVideo(AVCodecID id)
{
    return id == AV_CODEC_ID_MPEG1VIDEO || id == AV_CODEC_ID_MPEG2VIDEO;
}

// Bits of a buffer, the first bit first; past the end they read as zeros.
class BitReader {
public:
    BitReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_bits(size * 8) {}
    std::uint32_t Get(int count)
    {
        std::uint32_t value = 0;
        for (; count > 0; --count, ++m_at)
            value =
                value << 1 | (m_at < m_bits ? (m_data[m_at >> 3] >> (7 - (m_at & 7))) & 1u : 0u);
        return value;
    }
    bool Over() const { return m_at > m_bits; }

private:
    const std::uint8_t* m_data;
    std::size_t m_bits;
    std::size_t m_at = 0;
};

// The display time of MPEG-4 Visual pictures from their VOP headers, in ticks of the time
// increment resolution the VOL header gives: a reference picture advances the clock by the
// whole seconds it carries, a B picture counts from the reference before the last one.
class Mpeg4Clock {
public:
    void Read(const std::uint8_t* data, std::size_t size, Packet& p)
    {
        for (std::size_t i = 0; i + 4 < size; ++i) {
            if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1)
                continue;
            const std::uint8_t code = data[i + 3];
            BitReader bits(data + i + 4, size - i - 4);
            if (code >= 0x20 && code <= 0x2F) {
                ReadLayer(bits);
            } else if (code == 0xB3) {
                // Group of VOPs: the time code sets the whole seconds.
                const std::int64_t hours = bits.Get(5), minutes = bits.Get(6);
                bits.Get(1);
                m_seconds = bits.Get(6) + 60 * (minutes + 60 * hours);
            } else if (code == 0xB6) {
                ReadPicture(bits, p);
                return;
            }
            i += 3;
        }
    }

private:
    void ReadLayer(BitReader& bits)
    {
        bits.Get(1);  // random_accessible_vol
        bits.Get(8);  // video_object_type_indication
        int verid = 1;
        if (bits.Get(1)) {
            verid = static_cast<int>(bits.Get(4));
            bits.Get(3);
        }
        if (bits.Get(4) == 15)  // extended pixel aspect ratio
            bits.Get(16);
        if (bits.Get(1)) {  // vol_control_parameters
            bits.Get(3);    // chroma_format, low_delay
            if (bits.Get(1)) {
                for (int field : {16, 16, 16, 15, 16})  // vbv parameters with their markers
                    bits.Get(field);
            }
        }
        const std::uint32_t shape = bits.Get(2);
        if (shape == 3 && verid != 1)
            bits.Get(4);
        bits.Get(1);
        const std::uint32_t resolution = bits.Get(16);
        if (bits.Over() || resolution == 0) {
            m_incrementBits = 0;
            return;
        }
        m_incrementBits = 1;
        while (m_incrementBits < 16 && (1u << m_incrementBits) < resolution)
            ++m_incrementBits;
        m_resolution = resolution;
    }

    void ReadPicture(BitReader& bits, Packet& p)
    {
        const std::uint32_t type = bits.Get(2);  // I, P, B, S
        p.codecKey = type == 0 ? 1 : 0;
        std::int64_t seconds = 0;
        while (bits.Get(1))  // zeros past the end stop it
            ++seconds;
        bits.Get(1);
        const std::int64_t increment = bits.Get(m_incrementBits);
        if (m_incrementBits == 0 || bits.Over())
            return;
        if (type != 2) {
            m_lastSeconds = m_seconds;
            m_seconds += seconds;
            p.display = m_seconds * m_resolution + increment;
        } else {
            p.display = (m_lastSeconds + seconds) * m_resolution + increment;
        }
    }

    int m_incrementBits = 0;  // 0 until a VOL header was read
    std::int64_t m_resolution = 0;
    std::int64_t m_seconds = 0;
    std::int64_t m_lastSeconds = 0;
};

struct ParserDeleter {
    void operator()(AVCodecParserContext* parser) const { av_parser_close(parser); }
};

// What a stream's own bitstream says where its container says too little: the display numbers
// of streams whose packets carry no display times (H.264 and HEVC through FFmpeg's parser,
// MPEG-4 Visual from its VOP headers), and the key-frame flag where the codec's packets show it
// cheaply (FFV1, PNG).
class BitstreamReader {
public:
    BitstreamReader(const AVStream& stream, bool displayNumbers)
        : m_codec(stream.codecpar->codec_id)
    {
        if (!displayNumbers)
            return;
        m_mpeg4 = m_codec == AV_CODEC_ID_MPEG4;
        if (m_codec == AV_CODEC_ID_H264 || m_codec == AV_CODEC_ID_HEVC) {
            m_context.reset(avcodec_alloc_context3(nullptr));
            if (m_context && avcodec_parameters_to_context(m_context.get(), stream.codecpar) >= 0)
                m_parser.reset(av_parser_init(m_codec));
            if (m_parser)
                m_parser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
        }
    }

    void Read(const AVPacket& packet, Packet& p)
    {
        const std::uint8_t* data = packet.data;
        const std::size_t size = static_cast<std::size_t>(packet.size);
        // FFV1 codes the flag first, with the range coder in its starting state; a PNG image
        // stands alone.
        if (m_codec == AV_CODEC_ID_FFV1 && size >= 2)
            p.codecKey = (data[0] << 8 | data[1]) >= 0x7F80 ? 1 : 0;
        else if (m_codec == AV_CODEC_ID_PNG && size >= 8)
            p.codecKey = std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0 ? 1 : 0;
        if (m_mpeg4)
            m_mpeg4Clock.Read(data, size, p);
        if (m_parser) {
            std::uint8_t* out = nullptr;
            int outSize = 0;
            av_parser_parse2(m_parser.get(), m_context.get(), &out, &outSize, data, packet.size,
                             AV_NOPTS_VALUE, AV_NOPTS_VALUE, -1);
            if (outSize > 0 && m_parser->pict_type != AV_PICTURE_TYPE_NONE) {
                p.display = m_parser->output_picture_number;
                if (m_parser->key_frame >= 0)
                    p.codecKey = m_parser->key_frame ? 1 : 0;
            }
        }
    }

private:
    AVCodecID m_codec;
    bool m_mpeg4 = false;
    Mpeg4Clock m_mpeg4Clock;
    CodecContextPtr m_context;
    std::unique_ptr<AVCodecParserContext, ParserDeleter> m_parser;
};

// A second demuxer on a fresh view of the bytes, reading the one stream; positioned where the
// reader's own demuxer starts, so both give the same packets in the same order.
struct Pass {
    std::unique_ptr<ByteSource> bytes;
    InputFormat input;
    AVStream* stream = nullptr;

    bool Open(const std::function<std::unique_ptr<ByteSource>()>& reopen,
              const std::string& fileName, int streamIndex, AVCodecID codecId)
    {
        bytes = reopen ? reopen() : nullptr;
        if (!bytes || !input.Open(bytes.get(), fileName) ||
            streamIndex >= static_cast<int>(input.context->nb_streams))
            return false;
        stream = input.context->streams[streamIndex];
        if (stream->codecpar->codec_id != codecId)
            return false;
        for (unsigned i = 0; i < input.context->nb_streams; ++i)
            input.context->streams[i]->discard =
                static_cast<int>(i) == streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        return true;
    }
};

// The container's own index, when it lists every packet of the stream and each lies wholly in
// the file: then nothing needs to be read. Packets are recognised by their decoding time.
std::optional<std::vector<Packet>> ContainerPackets(AVStream* stream, std::int64_t fileSize)
{
    const int count = avformat_index_get_entries_count(stream);
    if (count <= 0 || stream->nb_frames != count || fileSize < 0)
        return std::nullopt;
    std::vector<Packet> packets(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const AVIndexEntry* e = avformat_index_get_entry(stream, i);
        if (!e || e->size <= 0 || e->pos < 0 || e->pos > fileSize - e->size ||
            e->timestamp == AV_NOPTS_VALUE)
            return std::nullopt;
        if (i > 0 && (e->timestamp <= packets[i - 1].dts || e->pos <= packets[i - 1].pos))
            return std::nullopt;
        Packet& p = packets[static_cast<std::size_t>(i)];
        p.check = MixCheck(0, e->timestamp);
        p.pos = e->pos;
        p.pts = p.dts = e->timestamp;
        p.key = (e->flags & AVINDEX_KEYFRAME) != 0;
        p.shown = (e->flags & AVINDEX_DISCARD_FRAME) == 0;
    }
    return packets;
}

// Whether a packet the demuxer found cut short still decodes to a frame on its own (only asked
// of codecs whose every frame stands alone).
bool DecodesAlone(const AVStream& stream, AVPacket* packet, CodecContextPtr& decoder)
{
    if (!decoder)
        decoder = OpenVideoDecoder(stream, 1, 0);
    if (!decoder)
        return true;
    avcodec_flush_buffers(decoder.get());
    FramePtr frame(av_frame_alloc());
    bool decoded = false;
    if (frame && avcodec_send_packet(decoder.get(), packet) >= 0) {
        avcodec_send_packet(decoder.get(), nullptr);
        decoded = avcodec_receive_frame(decoder.get(), frame.get()) == 0;
    }
    avcodec_flush_buffers(decoder.get());
    return decoded;
}

// Whether two decoded frames hold the same picture (both none counts as the same).
bool SamePicture(const AVFrame& a, const AVFrame& b)
{
    if (!a.data[0] || !b.data[0])
        return !a.data[0] && !b.data[0];
    if (a.width != b.width || a.height != b.height || a.format != b.format)
        return false;
    const auto format = static_cast<AVPixelFormat>(a.format);
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    if (!desc)
        return false;
    for (int plane = 0; plane < 4 && a.data[plane]; ++plane) {
        const int bytes = av_image_get_linesize(format, a.width, plane);
        const int rows =
            plane == 1 || plane == 2 ? -((-a.height) >> desc->log2_chroma_h) : a.height;
        if (bytes <= 0 || !b.data[plane])
            continue;
        for (int r = 0; r < rows; ++r)
            if (std::memcmp(a.data[plane] + static_cast<std::ptrdiff_t>(r) * a.linesize[plane],
                            b.data[plane] + static_cast<std::ptrdiff_t>(r) * b.linesize[plane],
                            static_cast<std::size_t>(bytes)) != 0)
                return false;
    }
    return true;
}

// Nothing marks where a bare H.264 or HEVC stream ends, and its decoder takes a last picture cut
// short for a whole one when the data runs out near its end. A second decoder therefore decodes
// the stream's tail from the last key packet, with bytes appended to the last packet that no
// picture holds: a whole picture ends before them, one cut short reads on into them and comes
// out otherwise.
class LastPictureCheck {
public:
    static constexpr int kAppended = 64;

    LastPictureCheck(const std::vector<Packet>& packets, const AVStream& stream, int threads)
        : m_last(packets.size() - 1), m_from(packets.size() - 1)
    {
        while (m_from > 0 && !packets[m_from].key)
            --m_from;
        m_decoder = OpenVideoDecoder(stream, threads, 0);
        m_longer.reset(av_packet_alloc());
        m_frame.reset(av_frame_alloc());
        m_kept.reset(av_frame_alloc());
        m_ok = m_decoder && m_longer && m_frame && m_kept;
    }
    bool Usable() const { return m_ok; }

    // Each packet as the stream's own decoder gets it, tagged with its place.
    void Send(AVPacket* packet, std::size_t place)
    {
        if (!m_ok || place < m_from)
            return;
        AVPacket* sent = packet;
        if (place == m_last) {
            if (packet->size > INT32_MAX - kAppended ||
                av_new_packet(m_longer.get(), packet->size + kAppended) < 0) {
                m_ok = false;
                return;
            }
            std::memcpy(m_longer->data, packet->data, static_cast<std::size_t>(packet->size));
            std::memset(m_longer->data + packet->size, 0xFF, kAppended);
            m_longer->pts = packet->pts;
            sent = m_longer.get();
        }
        avcodec_send_packet(m_decoder.get(), sent);
        Take();
    }
    void Flush()
    {
        if (!m_ok)
            return;
        avcodec_send_packet(m_decoder.get(), nullptr);
        Take();
    }
    // The last picture as it comes out with the bytes appended.
    const AVFrame& Last() const { return *m_kept; }
    std::size_t LastPlace() const { return m_last; }
    std::size_t From() const { return m_from; }

private:
    void Take()
    {
        while (avcodec_receive_frame(m_decoder.get(), m_frame.get()) == 0) {
            if (m_frame->pts == static_cast<std::int64_t>(m_last)) {
                av_frame_unref(m_kept.get());
                av_frame_move_ref(m_kept.get(), m_frame.get());
            }
            av_frame_unref(m_frame.get());
        }
    }

    std::size_t m_last;
    std::size_t m_from;
    CodecContextPtr m_decoder;
    PacketPtr m_longer;
    FramePtr m_frame;
    FramePtr m_kept;
    bool m_ok = false;
};

// The last picture from the tail decoded twice on its own, with and without the appended bytes:
// the answer when the stream's own decoder, which decoded the pictures before the last key packet
// too, gave another picture (those may be referred to by the last one).
bool LastPictureWholeAlone(const std::vector<Packet>& packets, const Pass& layout,
                           const std::function<std::unique_ptr<ByteSource>()>& reopen,
                           const std::string& fileName, int streamIndex)
{
    Pass pass;
    if (!pass.Open(reopen, fileName, streamIndex, layout.stream->codecpar->codec_id))
        return true;
    LastPictureCheck extended(packets, *pass.stream, 1);
    CodecContextPtr plain = OpenVideoDecoder(*pass.stream, 1, 0);
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    FramePtr fromPlain(av_frame_alloc());
    if (!extended.Usable() || !plain || !packet || !frame || !fromPlain)
        return true;
    const std::size_t last = extended.LastPlace();
    const std::size_t from = extended.From();
    auto take = [&] {
        while (avcodec_receive_frame(plain.get(), frame.get()) == 0) {
            if (frame->pts == static_cast<std::int64_t>(last)) {
                av_frame_unref(fromPlain.get());
                av_frame_move_ref(fromPlain.get(), frame.get());
            }
            av_frame_unref(frame.get());
        }
    };
    std::size_t read = 0;
    while (read <= last && av_read_frame(pass.input.context, packet.get()) >= 0) {
        if (CountedPacket(*packet, streamIndex)) {
            const std::size_t place = read++;
            packet->pts = static_cast<std::int64_t>(place);
            packet->dts = AV_NOPTS_VALUE;
            if (place >= from) {
                avcodec_send_packet(plain.get(), packet.get());
                take();
            }
            extended.Send(packet.get(), place);
        }
        av_packet_unref(packet.get());
    }
    if (read <= last || !extended.Usable())
        return true;
    avcodec_send_packet(plain.get(), nullptr);
    take();
    extended.Flush();
    return SamePicture(*fromPlain, extended.Last());
}

// The display order as the decoder gives it: every packet is decoded once, tagged with its
// place, and the frames are taken in the order they come. For streams whose times cannot give
// the order (elementary streams, B-frames in AVI). With `checkLast` the last packet of a bare
// H.264 or HEVC stream is marked `cutShort` when its picture is cut short.
std::optional<std::vector<std::uint32_t>> OrderByDecoding(
    std::vector<Packet>& packets, const Pass& layout,
    const std::function<std::unique_ptr<ByteSource>()>& reopen, const std::string& fileName,
    int streamIndex, int threads, bool checkLast)
{
    Pass pass;
    if (!pass.Open(reopen, fileName, streamIndex, layout.stream->codecpar->codec_id))
        return std::nullopt;
    CodecContextPtr decoder = OpenVideoDecoder(*pass.stream, threads, 0);
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    FramePtr lastPicture(av_frame_alloc());
    if (!decoder || !packet || !frame || !lastPicture)
        return std::nullopt;
    std::optional<LastPictureCheck> check;
    if (checkLast && !packets.empty() && packets.back().shown)
        check.emplace(packets, *pass.stream, threads);
    std::vector<std::uint32_t> order;
    std::vector<bool> seen(packets.size(), false);
    std::size_t sent = 0;
    bool flushed = false;
    for (;;) {
        int r = avcodec_receive_frame(decoder.get(), frame.get());
        if (r == 0) {
            const std::int64_t tag = frame->pts;
            if (tag >= 0 && tag < static_cast<std::int64_t>(packets.size()) &&
                !seen[static_cast<std::size_t>(tag)] &&
                packets[static_cast<std::size_t>(tag)].shown) {
                seen[static_cast<std::size_t>(tag)] = true;
                order.push_back(static_cast<std::uint32_t>(tag));
            }
            if (check && tag == static_cast<std::int64_t>(check->LastPlace())) {
                av_frame_unref(lastPicture.get());
                av_frame_move_ref(lastPicture.get(), frame.get());
            }
            av_frame_unref(frame.get());
            continue;
        }
        if (r == AVERROR_EOF || flushed)
            break;
        if (sent == packets.size() || av_read_frame(pass.input.context, packet.get()) < 0) {
            flushed = true;
            avcodec_send_packet(decoder.get(), nullptr);
            if (check)
                check->Flush();
            continue;
        }
        if (CountedPacket(*packet, streamIndex)) {
            packet->pts = static_cast<std::int64_t>(sent++);
            packet->dts = AV_NOPTS_VALUE;
            avcodec_send_packet(decoder.get(), packet.get());
            if (check)
                check->Send(packet.get(), sent - 1);
        }
        av_packet_unref(packet.get());
    }
    for (std::size_t i = 0; i < packets.size(); ++i)
        if (!seen[i])
            packets[i].shown = false;
    if (check && check->Usable() && sent == packets.size() && packets.back().shown &&
        !SamePicture(*lastPicture, check->Last()) &&
        !LastPictureWholeAlone(packets, layout, reopen, fileName, streamIndex))
        packets.back().cutShort = true;
    return order;
}

}  // namespace

std::optional<MovieScan> ScanMovie(AVFormatContext* opened, int streamIndex,
                                   const std::function<std::unique_ptr<ByteSource>()>& reopen,
                                   const std::string& fileName, std::int64_t fileSize,
                                   int decoderThreads)
{
    AVStream* stream = opened->streams[streamIndex];
    const AVCodecID codecId = stream->codecpar->codec_id;
    const AVCodecDescriptor* codec = avcodec_descriptor_get(codecId);
    const bool reorders = !codec || (codec->props & AV_CODEC_PROP_REORDER);
    const bool intraOnly = codec && (codec->props & AV_CODEC_PROP_INTRA_ONLY);
    const int formatFlags = opened->iformat->flags;
    const bool canSeekBytes = !(formatFlags & AVFMT_NO_BYTE_SEEK);
    // Streams without an index of their own and with gaps in their times are found by bytes.
    bool byBytes = canSeekBytes && (formatFlags & (AVFMT_TS_DISCONT | AVFMT_GENERIC_INDEX));

    MovieScan scan;
    scan.endUnframed = (formatFlags & (AVFMT_TS_DISCONT | AVFMT_GENERIC_INDEX)) != 0;
    if (!reorders && !byBytes) {
        if (std::optional<std::vector<Packet>> packets = ContainerPackets(stream, fileSize)) {
            scan.check = CheckKind::DecodeTime;
            if (!scan.index.Build(*packets, CMovieFrameIndex::OrderAsDecoded(*packets), false))
                return std::nullopt;
            return scan;
        }
    }

    Pass pass;
    PacketPtr packet(av_packet_alloc());
    if (!packet || !pass.Open(reopen, fileName, streamIndex, codecId))
        return std::nullopt;
    std::vector<Packet> packets;
    CodecContextPtr trial;
    std::optional<BitstreamReader> bitstream;
    bool lastCut = false;
    bool beforeCut = false;
    while (av_read_frame(pass.input.context, packet.get()) >= 0) {
        if (CountedPacket(*packet, streamIndex)) {
            // Streams that reorder without presentation times (AVI, elementary streams) take
            // their display order from decoding; their own numbers tell whether a cut stream
            // holds every frame shown before its last ones.
            if (!bitstream)
                bitstream.emplace(*pass.stream, reorders && !IsMpegVideo(codecId) &&
                                                    packet->pts == AV_NOPTS_VALUE);
            Packet p;
            p.check = PacketBytesCheck(packet->data, static_cast<std::size_t>(packet->size));
            p.pos = packet->pos;
            p.pts = packet->pts;
            p.dts = packet->dts;
            p.key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
            p.shown = (packet->flags & AV_PKT_FLAG_DISCARD) == 0;
            if (IsMpegVideo(codecId))
                ReadMpegPicture(packet->data, static_cast<std::size_t>(packet->size), p);
            bitstream->Read(*packet, p);
            // A damaged frame counts when it decodes on its own (it still has its place).
            if ((packet->flags & AV_PKT_FLAG_CORRUPT) && intraOnly && p.shown &&
                !DecodesAlone(*pass.stream, packet.get(), trial))
                p.shown = false;
            // A parser flushes the picture a file stops in without the flag that the pictures
            // before it from the same cut-off container packet carry.
            lastCut = (packet->flags & AV_PKT_FLAG_CORRUPT) != 0 || (scan.endUnframed && beforeCut);
            beforeCut = (packet->flags & AV_PKT_FLAG_CORRUPT) != 0;
            packets.push_back(p);
        }
        av_packet_unref(packet.get());
    }
    // A file cut off in its last frame: whatever part of it decodes is not that frame. A parser
    // does not say so, but an MPEG picture whose slices stop short of the rows every other
    // picture of its kind fills is cut off too (its decoder would pass over the missing slices).
    if (!packets.empty() && IsMpegVideo(codecId)) {
        Packet& last = packets.back();
        for (std::size_t i = 0; i + 1 < packets.size() && !lastCut; ++i)
            lastCut = packets[i].picture && packets[i].structure == last.structure &&
                      packets[i].lastSlice > last.lastSlice;
    }
    if (lastCut && !packets.empty())
        packets.back().shown = false;

    // An AVI whose index does not list every packet (cut, or left by a recorder that stopped
    // short) calls every packet the index does not list a key frame. Then decoding starts only
    // where the codec's own flag allows, and where nothing reads that flag, at the file's start.
    const bool guessedKeys =
        !intraOnly && std::string_view(opened->iformat->name) == "avi" &&
        static_cast<std::size_t>(avformat_index_get_entries_count(stream)) < packets.size() &&
        packets.size() > 1 &&
        std::all_of(packets.begin(), packets.end(), [](const Packet& p) { return p.key; });
    if (guessedKeys)
        for (std::size_t i = 1; i < packets.size(); ++i)
            packets[i].key = packets[i].codecKey == 1;

    std::vector<std::uint32_t> order;
    std::int64_t frameStep = 0;  // in display numbers, where the stream gives it
    if (IsMpegVideo(codecId)) {
        order = CMovieFrameIndex::OrderByPictureTypes(packets);
    } else if (!reorders) {
        order = CMovieFrameIndex::OrderAsDecoded(packets);
    } else if (auto byTime = CMovieFrameIndex::OrderByTime(packets)) {
        order = std::move(*byTime);
        for (Packet& p : packets)
            p.display = p.pts;
        const AVRational rate = stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0
                                    ? stream->avg_frame_rate
                                    : stream->r_frame_rate;
        if (rate.num > 0 && rate.den > 0)
            frameStep = av_rescale_q(1, AVRational{rate.den, rate.num}, stream->time_base);
    } else if (auto decoded =
                   OrderByDecoding(packets, pass, reopen, fileName, streamIndex, decoderThreads,
                                   scan.endUnframed && (codecId == AV_CODEC_ID_H264 ||
                                                        codecId == AV_CODEC_ID_HEVC))) {
        order = std::move(*decoded);
    } else {
        return std::nullopt;
    }
    // The last reference pictures of a stream cut short may miss pictures shown before them
    // (MPEG-1/2 pictures tell by their temporal references, above).
    if (reorders && !IsMpegVideo(codecId)) {
        const int depth =
            std::max(CMovieFrameIndex::ReorderDepth(packets, order), stream->codecpar->video_delay);
        CMovieFrameIndex::DropUncertainEnd(packets, order, depth, frameStep);
    }
    // A picture cut short counts only where frames after it hold its place.
    while (!order.empty() && packets[order.back()].cutShort) {
        packets[order.back()].shown = false;
        order.pop_back();
    }

    // Key packets without times cannot be found by time: then by bytes, where the file allows.
    if (!byBytes && canSeekBytes) {
        for (std::size_t i = 1; i < packets.size() && !byBytes; ++i)
            byBytes = packets[i].key && packets[i].shown && packets[i].pts == AV_NOPTS_VALUE &&
                      packets[i].dts == AV_NOPTS_VALUE;
    }
    scan.byBytes = byBytes;
    scan.check = byBytes ? CheckKind::Bytes : CheckKind::BytesAndPosition;
    if (!byBytes)
        for (Packet& p : packets)
            p.check = MixCheck(p.check, p.pos);
    if (!scan.index.Build(packets, order, byBytes))
        return std::nullopt;
    return scan;
}

}  // namespace movie
