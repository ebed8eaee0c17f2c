#include "image/MovieScan.h"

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

// The display order as the decoder gives it: every packet is decoded once, tagged with its
// place, and the frames are taken in the order they come. For streams whose times cannot give
// the order (elementary streams, B-frames in AVI).
std::optional<std::vector<std::uint32_t>> OrderByDecoding(
    std::vector<Packet>& packets, const Pass& layout,
    const std::function<std::unique_ptr<ByteSource>()>& reopen, const std::string& fileName,
    int streamIndex, int threads)
{
    Pass pass;
    if (!pass.Open(reopen, fileName, streamIndex, layout.stream->codecpar->codec_id))
        return std::nullopt;
    CodecContextPtr decoder = OpenVideoDecoder(*pass.stream, threads, 0);
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    if (!decoder || !packet || !frame)
        return std::nullopt;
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
            av_frame_unref(frame.get());
            continue;
        }
        if (r == AVERROR_EOF || flushed)
            break;
        if (sent == packets.size() || av_read_frame(pass.input.context, packet.get()) < 0) {
            flushed = true;
            avcodec_send_packet(decoder.get(), nullptr);
            continue;
        }
        if (CountedPacket(*packet, streamIndex)) {
            packet->pts = static_cast<std::int64_t>(sent++);
            packet->dts = AV_NOPTS_VALUE;
            avcodec_send_packet(decoder.get(), packet.get());
        }
        av_packet_unref(packet.get());
    }
    for (std::size_t i = 0; i < packets.size(); ++i)
        if (!seen[i])
            packets[i].shown = false;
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
    bool lastCut = false;
    bool beforeCut = false;
    while (av_read_frame(pass.input.context, packet.get()) >= 0) {
        if (CountedPacket(*packet, streamIndex)) {
            Packet p;
            p.check = PacketBytesCheck(packet->data, static_cast<std::size_t>(packet->size));
            p.pos = packet->pos;
            p.pts = packet->pts;
            p.dts = packet->dts;
            p.key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
            p.shown = (packet->flags & AV_PKT_FLAG_DISCARD) == 0;
            if (IsMpegVideo(codecId))
                ReadMpegPicture(packet->data, static_cast<std::size_t>(packet->size), p);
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

    std::vector<std::uint32_t> order;
    if (IsMpegVideo(codecId)) {
        order = CMovieFrameIndex::OrderByPictureTypes(packets);
    } else if (!reorders) {
        order = CMovieFrameIndex::OrderAsDecoded(packets);
    } else if (auto byTime = CMovieFrameIndex::OrderByTime(packets)) {
        order = std::move(*byTime);
    } else if (auto decoded =
                   OrderByDecoding(packets, pass, reopen, fileName, streamIndex, decoderThreads)) {
        order = std::move(*decoded);
    } else {
        return std::nullopt;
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
