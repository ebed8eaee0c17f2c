#include "image/MovieReader.h"

#include "image/Dib.h"
#include "image/MovieFrameConverter.h"
#include "image/MovieScan.h"
#include "platform/Ui.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

double MovieFrameRate = 29.97;
double MovieFrameDuration = 1e7 / 29.97;
int AskMovieFrameRate = 1;
int MovieFrameRateAsked = 0;
std::int64_t MovieAvgTimePerFrame = 0;

namespace {

MovieFrameRateAsker& Asker()
{
    static MovieFrameRateAsker asker;
    return asker;
}

void ShowMovieError(std::string_view what)
{
    platform::MessageBox(std::string("Movie Error: ") + std::string(what));
}

std::string UpperExtension(const std::string& fileName)
{
    std::string ext = std::filesystem::path(fileName).extension().string();
    for (char& c : ext)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

// Frames larger than this are refused before the decoder allocates them.
std::int64_t& FramePixelLimit()
{
    static std::int64_t limit = static_cast<std::int64_t>(CDib::kMaxImageBytes / 3);
    return limit;
}

int& DecoderThreads()
{
    static int threads = 0;
    return threads;
}

// How long the caller must be away before the worker decodes ahead: longer than converting a
// frame, so that a caller reading frame after frame does not wait for the worker.
std::atomic<int>& AheadDelayMs()
{
    static std::atomic<int> delay{8};
    return delay;
}

// Runs that read as fast as they can (CMovieReader::UnpacedRun) now living.
std::atomic<int>& UnpacedRuns()
{
    static std::atomic<int> runs{0};
    return runs;
}

// Threads for decoding a stream (0: as many as the decoder likes). Small pictures decode fastest
// on one: handing a picture of a few thousand pixels between threads costs more than decoding
// it, above all after each seek. Frames that are shown one at a time decode on one up to full
// HD, where one thread still gives well over a hundred frames a second: frame threads would
// take about a third more processor time for a pace nobody sees. Only a run that waits for
// every frame of the movie gains by them.
int DecoderThreadsFor(const AVCodecParameters& parameters, bool unpaced)
{
    constexpr std::int64_t kThreadedPixels = 640 * 360;
    constexpr std::int64_t kOneThreadShownPixels = 1920 * 1088;
    if (DecoderThreads() != 0)
        return DecoderThreads();
    const std::int64_t pixels = std::int64_t(parameters.width) * parameters.height;
    if (pixels < kThreadedPixels || (!unpaced && pixels <= kOneThreadShownPixels))
        return 1;
    return 0;
}

// Grey formats with more than 8 bits per sample keep them in the 16-bit plane.
int HighBitGreyDepth(AVPixelFormat format)
{
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    if (!desc || (desc->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BAYER |
                                 AV_PIX_FMT_FLAG_HWACCEL)))
        return 0;
    bool alpha = (desc->flags & AV_PIX_FMT_FLAG_ALPHA) != 0;
    if (desc->nb_components != (alpha ? 2 : 1))
        return 0;
    int depth = desc->comp[0].depth;
    return depth > 8 && depth <= 16 ? depth : 0;
}

}  // namespace

void SetMovieFrameRateAsker(MovieFrameRateAsker asker)
{
    Asker() = std::move(asker);
}

bool IsStillMovieKind(std::string_view ext)
{
    for (std::string_view still : {".GIF", ".PNG", ".TIF", ".TIFF", ".PCT", ".PICT", ".BMP"})
        if (ext == still)
            return true;
    return false;
}

std::optional<std::int64_t> MovieLastFrameIndex(MovieTimeFormat format,
                                                std::optional<std::int64_t> duration,
                                                bool stillKind, const std::string& fileName)
{
    if (!duration) {
        if (!stillKind) {
            ShowMovieError("Abnormal number of frames!");
            return std::nullopt;
        }
        duration = 0;
    }
    if (*duration < 0) {
        ShowMovieError("Abnormal number of frames!");
        return std::nullopt;
    }
    std::int64_t last = 0;
    if (format == MovieTimeFormat::Frame) {
        last = *duration - 1;
    } else if (MovieAvgTimePerFrame > 0) {
        last = *duration / MovieAvgTimePerFrame - 1;
    } else if (*duration == 0) {
        last = 0;
    } else {
        if (AskMovieFrameRate != 0) {
            MovieFrameRateAsked = 1;
            if (Asker()) {
                std::optional<double> fps = Asker()(fileName, *duration, MovieFrameDuration);
                if (fps && std::isfinite(*fps) && *fps > 0) {
                    MovieFrameDuration = 1e7 / *fps;
                    MovieFrameRate = 1e7 / MovieFrameDuration;
                }
            }
        }
        // A rate of 0 (or a broken one) set anywhere must not divide the duration.
        double frames = static_cast<double>(*duration) / MovieFrameDuration - 1.0;
        if (!(MovieFrameDuration > 0) || !std::isfinite(frames) || frames > 9.0e18) {
            ShowMovieError("Abnormal number of frames!");
            return std::nullopt;
        }
        last = static_cast<std::int64_t>(std::trunc(frames));
    }
    if (last == -1)
        last = 0;
    return last;
}

// ---------------------------------------------------------------------------------------------

// Frames are found through the movie's frame index: every packet sent to the decoder is tagged
// with its place in the file (as its presentation time), so each frame the decoder gives names
// the packet it came from, and the index names the frame. Time stamps of the file never place a
// frame; after a seek the packets read are recognised by their checks before any is decoded.
struct CMovieReader::Impl {
    enum class Step { Frame, End, Lost };
    enum class Outcome { Match, Skipped, Lost };

    std::function<std::unique_ptr<movie::ByteSource>()> reopen;
    std::unique_ptr<movie::ByteSource> source;
    std::unique_ptr<movie::InputFormat> input;
    std::string fileName;
    AVStream* stream = nullptr;
    int streamIndex = -1;
    movie::CodecContextPtr codec;
    int codecThreads = 0;  // the threads the decoder was opened with (0: its choice)
    movie::PacketPtr packet;
    movie::FramePtr current;
    movie::FramePtr work;
    // Rows of the current frame (and of the one taken with it) when the worker converted them:
    // rowStride * rowCount bytes, copied to the caller's image.
    using Rows = std::unique_ptr<std::uint8_t[]>;
    Rows currentRows;
    Rows workRows;
    movie::FrameConverter convert;              // the caller's
    movie::FrameConverter aheadConvert;         // the worker's
    AVPixelFormat rowFormat = AV_PIX_FMT_NONE;  // what the worker converts frames to, if anything
    int rowWidth = 0;
    int rowStride = 0;
    int rowCount = 0;

    CMovieFrameIndex index;
    movie::CheckKind checkKind = movie::CheckKind::Bytes;
    bool byBytes = false;

    // Decoding since the last seek point: the demuxer gives packet `nextPacket` next, and the
    // packets sent to the decoder since that point were the index's, in order.
    std::int64_t nextPacket = 0;
    bool flushSent = false;
    std::int64_t lastOut = -1;  // the last frame the decoder gave since the seek point
    bool haveCurrent = false;
    std::int64_t currentIndex = -1;
    bool positionValid = false;  // the decoder goes on right after the current frame
    std::vector<int> events;
    std::int64_t fileSeeks = 0;
    bool opened = false;
    bool reportedBrokenFrame = false;

    // Decoding ahead: while the caller is away using a frame, a worker decodes (and for a run,
    // converts) the next ones into a short queue. A frame found there (or the next one, which the
    // busy worker is decoding) the caller takes while the worker goes on; otherwise the caller
    // holds the demuxer and decoder (the worker paused) and decodes on or seeks itself. The worker
    // starts only once the caller has been away a while. A caller reading frame after frame in a
    // tight loop thus decodes them itself, with no hand-over between threads; one that does real
    // work between frames finds them ready. Each side sleeps on its own condition and is woken only
    // when it sleeps there.
    struct Decoded {
        movie::FramePtr frame;
        std::int64_t index = -1;
        Rows rows;  // converted by the worker; null when not
    };
    struct Ahead {
        std::thread worker;
        std::mutex mutex;
        std::condition_variable callerWake;  // the worker finished a frame
        std::condition_variable workerWake;  // resumed or stopped
        std::deque<Decoded> queue;
        std::vector<Rows> spareRows;  // row buffers to use again
        bool stop = false;
        bool paused = true;
        bool busy = false;
        bool ended = false;  // the decoder has nothing more until the next seek
        Step endedBy = Step::End;
        bool callerWaiting = false;
        bool workerWaiting = false;  // until resumed (not in the timed wait before starting)
        bool playing = false;        // decode ahead without the delay (SetPlaying)
        std::chrono::steady_clock::time_point releasedAt;
    } ahead;
    static constexpr std::size_t kAheadFrames = 3;

    ~Impl() { StopWorker(); }
    void StartWorker();
    void StopWorker();
    void WorkerLoop();
    void PauseWorker();
    void ResumeWorker();
    void DropAhead();

    Step DecodeStep(AVFrame* frame, std::int64_t& shown);
    Step TakeNext(std::int64_t& shown);
    Outcome DecodeUntil(std::int64_t frame);
    bool DecodeOnPays(std::int64_t frame) const;
    bool TakeAhead(std::int64_t frame);
    bool ReadFrameAt(std::int64_t frame);
    std::int64_t LastDecodableFrame();
    bool ChangeOverIsCheap(std::int64_t frame) const;
    void ChangeDecoder(int threads);
    bool PositionAt(const CMovieFrameIndex::SeekPoint& point);
    bool SkipTo(std::int64_t packetIndex);
    void SendTagged(std::int64_t packetIndex);
    bool Rewind();
    bool ReadCounted();
    void SpareRows(Rows& rows);
    std::size_t RowBytes() const { return static_cast<std::size_t>(rowStride) * rowCount; }
};

void CMovieReader::Impl::WorkerLoop()
{
    std::unique_lock lock(ahead.mutex);
    for (;;) {
        if (ahead.stop)
            return;
        if (ahead.paused || ahead.ended || ahead.queue.size() >= kAheadFrames) {
            ahead.workerWaiting = true;
            ahead.workerWake.wait(lock);
            ahead.workerWaiting = false;
            continue;
        }
        const auto start =
            ahead.releasedAt + std::chrono::milliseconds(ahead.playing ? 0 : AheadDelayMs().load());
        if (std::chrono::steady_clock::now() < start) {
            ahead.workerWake.wait_until(lock, start);
            continue;
        }
        ahead.busy = true;
        // Frames that are shown one at a time (a player, a user stepping) are converted by the
        // caller, straight into its image: converting here too would add a copy of every frame
        // to spare a user a fraction of a millisecond. Only a run the user waits for, busy with
        // each frame, gains by finding the next one converted.
        const bool convertHere = !ahead.playing && UnpacedRuns().load() > 0;
        Decoded decoded;
        if (convertHere && !ahead.spareRows.empty()) {
            decoded.rows = std::move(ahead.spareRows.back());
            ahead.spareRows.pop_back();
        }
        lock.unlock();
        decoded.frame.reset(av_frame_alloc());
        Step step = decoded.frame ? DecodeStep(decoded.frame.get(), decoded.index) : Step::End;
        // Converted here, a caller that is not playing has only to copy the rows.
        if (step == Step::Frame && convertHere && rowFormat != AV_PIX_FMT_NONE &&
            decoded.frame->width == rowWidth && decoded.frame->height == rowCount) {
            if (!decoded.rows)
                decoded.rows.reset(new (std::nothrow) std::uint8_t[RowBytes()]);
            if (decoded.rows && !aheadConvert.Convert(decoded.frame.get(), rowFormat,
                                                      decoded.rows.get(), rowStride, rowCount))
                decoded.rows.reset();
        } else {
            decoded.rows.reset();
        }
        lock.lock();
        ahead.busy = false;
        if (step == Step::Frame) {
            ahead.queue.push_back(std::move(decoded));
        } else {
            ahead.ended = true;
            ahead.endedBy = step;
        }
        if (ahead.callerWaiting)
            ahead.callerWake.notify_one();
    }
}

void CMovieReader::Impl::StartWorker()
{
    try {
        ahead.worker = std::thread([this] { WorkerLoop(); });
    } catch (const std::system_error&) {
        // Without a thread the frames are decoded when asked for.
    }
}

void CMovieReader::Impl::StopWorker()
{
    if (!ahead.worker.joinable())
        return;
    {
        std::lock_guard lock(ahead.mutex);
        ahead.stop = true;
    }
    ahead.workerWake.notify_one();
    ahead.worker.join();
}

void CMovieReader::Impl::PauseWorker()
{
    std::unique_lock lock(ahead.mutex);
    ahead.paused = true;
    while (ahead.busy) {
        ahead.callerWaiting = true;
        ahead.callerWake.wait(lock);
        ahead.callerWaiting = false;
    }
}

void CMovieReader::Impl::ResumeWorker()
{
    std::lock_guard lock(ahead.mutex);
    ahead.paused = false;
    ahead.releasedAt = std::chrono::steady_clock::now();
    if (ahead.workerWaiting)
        ahead.workerWake.notify_one();
}

// The frames decoded ahead belong to the old position. Only while the worker is paused.
void CMovieReader::Impl::DropAhead()
{
    std::lock_guard lock(ahead.mutex);
    for (Decoded& decoded : ahead.queue)
        if (decoded.rows && ahead.spareRows.size() < kAheadFrames + 2)
            ahead.spareRows.push_back(std::move(decoded.rows));
    ahead.queue.clear();
    ahead.ended = false;
}

// Keeps a row buffer for the worker to fill again.
void CMovieReader::Impl::SpareRows(Rows& rows)
{
    if (!rows)
        return;
    std::lock_guard lock(ahead.mutex);
    if (ahead.spareRows.size() < kAheadFrames + 2)
        ahead.spareRows.push_back(std::move(rows));
    rows.reset();
}

// Reads the next packet of the stream that the index counts; false at the end of the file.
bool CMovieReader::Impl::ReadCounted()
{
    for (;;) {
        if (!input || av_read_frame(input->context, packet.get()) < 0)
            return false;
        if (movie::CountedPacket(*packet, streamIndex))
            return true;
        av_packet_unref(packet.get());
    }
}

void CMovieReader::Impl::SendTagged(std::int64_t packetIndex)
{
    packet->pts = packetIndex;
    packet->dts = AV_NOPTS_VALUE;
    // A packet the decoder refuses (damaged) shows no frame; the frames after it tell.
    avcodec_send_packet(codec.get(), packet.get());
    av_packet_unref(packet.get());
}

// The next frame from the decoder and the index of the frame it is, reading packets as it
// needs them. Frames the index cannot name (or names out of order, as a decoder may for a
// damaged stream) are dropped, and so are frames the decoder flags as damaged: their pictures
// are patched from their neighbours, so that frame is one the reader cannot give. Lost: a
// packet read is not the one the index has there.
CMovieReader::Impl::Step CMovieReader::Impl::DecodeStep(AVFrame* frame, std::int64_t& shown)
{
    for (;;) {
        int r = avcodec_receive_frame(codec.get(), frame);
        if (r == 0) {
            const std::int64_t n =
                frame->pts == AV_NOPTS_VALUE ? -1 : index.FrameOfPacket(frame->pts);
            if (n <= lastOut || (frame->flags & AV_FRAME_FLAG_CORRUPT) ||
                frame->decode_error_flags != 0) {
                av_frame_unref(frame);
                continue;
            }
            lastOut = shown = n;
            return Step::Frame;
        }
        // AVERROR(EAGAIN) asks for input; a decoding error is passed over the same way.
        if (r == AVERROR_EOF || flushSent)
            return Step::End;
        if (!ReadCounted()) {
            // The end, or a file cut short: drain what the decoder holds.
            flushSent = true;
            avcodec_send_packet(codec.get(), nullptr);
            continue;
        }
        if (nextPacket >= index.PacketCount() ||
            movie::PacketCheck(*packet, checkKind) != index.Check(nextPacket)) {
            av_packet_unref(packet.get());
            return Step::Lost;
        }
        SendTagged(nextPacket++);
    }
}

// The next decoded frame into `work`: from the frames decoded ahead, else decoded here. Only
// while the worker is paused.
CMovieReader::Impl::Step CMovieReader::Impl::TakeNext(std::int64_t& shown)
{
    av_frame_unref(work.get());
    SpareRows(workRows);
    std::unique_lock lock(ahead.mutex);
    if (ahead.queue.empty()) {
        // Where the worker stopped (at the end, or lost), the caller stops too.
        if (ahead.ended)
            return ahead.endedBy;
        lock.unlock();
        return DecodeStep(work.get(), shown);
    }
    Decoded next = std::move(ahead.queue.front());
    ahead.queue.pop_front();
    lock.unlock();
    av_frame_move_ref(work.get(), next.frame.get());
    workRows = std::move(next.rows);
    shown = next.index;
    return Step::Frame;
}

// Decodes on until `frame`; frames before it are dropped. A later frame coming first means the
// frame cannot be had from where decoding started.
CMovieReader::Impl::Outcome CMovieReader::Impl::DecodeUntil(std::int64_t frame)
{
    for (;;) {
        std::int64_t shown = -1;
        Step step = TakeNext(shown);
        if (step != Step::Frame) {
            positionValid = false;
            return step == Step::Lost ? Outcome::Lost : Outcome::Skipped;
        }
        if (shown < frame)
            continue;
        if (shown > frame) {
            positionValid = false;
            return Outcome::Skipped;
        }
        std::swap(current, work);
        std::swap(currentRows, workRows);
        av_frame_unref(work.get());
        SpareRows(workRows);
        haveCurrent = true;
        positionValid = true;
        return Outcome::Match;
    }
}

// Decoding on is cheaper unless a seek point lies between the packets read so far and the asked
// frame's packet (for frames that are all key frames, anything but the next one). Only while the
// worker is paused.
bool CMovieReader::Impl::DecodeOnPays(std::int64_t frame) const
{
    if (!positionValid || !haveCurrent || frame <= currentIndex)
        return false;
    return index.SeekPointFor(frame).key <= nextPacket;
}

// Reopens the file: the demuxer then gives the packets exactly as the counting pass saw them.
bool CMovieReader::Impl::Rewind()
{
    std::unique_ptr<movie::ByteSource> bytes = reopen ? reopen() : nullptr;
    if (!bytes)
        return false;
    auto fresh = std::make_unique<movie::InputFormat>();
    if (!fresh->Open(bytes.get(), fileName) ||
        streamIndex >= static_cast<int>(fresh->context->nb_streams) ||
        fresh->context->streams[streamIndex]->codecpar->codec_id != stream->codecpar->codec_id)
        return false;
    for (unsigned i = 0; i < fresh->context->nb_streams; ++i)
        fresh->context->streams[i]->discard =
            static_cast<int>(i) == streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    input = std::move(fresh);
    source = std::move(bytes);
    stream = input->context->streams[streamIndex];
    return true;
}

// Reads on, without decoding, until the packet `packetIndex` is the next one.
bool CMovieReader::Impl::SkipTo(std::int64_t packetIndex)
{
    while (nextPacket < packetIndex) {
        if (!ReadCounted())
            return false;
        const bool expected = movie::PacketCheck(*packet, checkKind) == index.Check(nextPacket);
        av_packet_unref(packet.get());
        if (!expected)
            return false;
        ++nextPacket;
    }
    return true;
}

// Repositions the file at a seek point: recognises a packet from the anchor on among the first
// ones read there and reads on to the key packet, from which decoding starts.
bool CMovieReader::Impl::PositionAt(const CMovieFrameIndex::SeekPoint& point)
{
    ++fileSeeks;
    DropAhead();
    avcodec_flush_buffers(codec.get());
    flushSent = false;
    lastOut = -1;
    haveCurrent = false;
    positionValid = false;
    if (point.anchor == 0) {
        nextPacket = 0;
        return Rewind() && SkipTo(point.key);
    }
    if (!input)
        return false;
    AVFormatContext* format = input->context;
    int r = byBytes
                ? av_seek_frame(format, streamIndex, point.target, AVSEEK_FLAG_BYTE)
                : avformat_seek_file(format, streamIndex, std::numeric_limits<std::int64_t>::min(),
                                     point.target, point.target, 0);
    if (r < 0 && !byBytes)
        r = av_seek_frame(format, streamIndex, point.target, AVSEEK_FLAG_BACKWARD);
    if (r < 0)
        return false;
    // A seek by bytes may first give the tail of the packet before; a seek by time may land on
    // an earlier key packet.
    const std::int64_t limit = index.LongestRun() + 64;
    for (std::int64_t read = 0; read < limit; ++read) {
        if (!ReadCounted())
            return false;
        const std::uint32_t check = movie::PacketCheck(*packet, checkKind);
        for (std::int64_t i = point.anchor; i <= point.key; ++i) {
            if (index.Check(i) != check)
                continue;
            nextPacket = i + 1;
            if (i == point.key) {
                SendTagged(i);
                return true;
            }
            av_packet_unref(packet.get());
            return SkipTo(point.key);
        }
        av_packet_unref(packet.get());
    }
    return false;
}

// Makes `frame` the current frame when the worker has decoded it already, the frames before it
// being dropped, without pausing the worker: a player then never waits for the frame the worker
// is busy with, nor the worker for the player. The queue follows the current frame, so the frame
// taken is the one decoding on would give.
bool CMovieReader::Impl::TakeAhead(std::int64_t frame)
{
    if (!positionValid || !haveCurrent || frame <= currentIndex)
        return false;
    std::unique_lock lock(ahead.mutex);
    auto found = std::find_if(ahead.queue.begin(), ahead.queue.end(),
                              [frame](const Decoded& d) { return d.index == frame; });
    // The next frame the worker is decoding now is waited for, the worker going on after it.
    while (found == ahead.queue.end() && ahead.busy && !ahead.paused &&
           frame == (ahead.queue.empty() ? currentIndex : ahead.queue.back().index) + 1) {
        ahead.callerWaiting = true;
        ahead.callerWake.wait(lock);
        ahead.callerWaiting = false;
        found = std::find_if(ahead.queue.begin(), ahead.queue.end(),
                             [frame](const Decoded& d) { return d.index == frame; });
    }
    if (found == ahead.queue.end())
        return false;
    Decoded taken = std::move(*found);
    for (auto it = ahead.queue.begin(); it != found; ++it)
        if (it->rows && ahead.spareRows.size() < kAheadFrames + 2)
            ahead.spareRows.push_back(std::move(it->rows));
    if (currentRows && ahead.spareRows.size() < kAheadFrames + 2)
        ahead.spareRows.push_back(std::move(currentRows));
    ahead.queue.erase(ahead.queue.begin(), found + 1);
    ahead.releasedAt = std::chrono::steady_clock::now();
    if (ahead.workerWaiting)
        ahead.workerWake.notify_one();
    lock.unlock();
    av_frame_unref(current.get());
    av_frame_move_ref(current.get(), taken.frame.get());
    currentRows = std::move(taken.rows);
    currentIndex = frame;
    return true;
}

// A decoder with other threads starts at a seek point: cheaply when `frame` is the one its key
// packet shows, for then nothing decoded is decoded again but the few packets read ahead.
bool CMovieReader::Impl::ChangeOverIsCheap(std::int64_t frame) const
{
    return index.PacketOfFrame(frame) == index.SeekPointFor(frame).key;
}

// Opens the decoder anew with other threads; the caller then positions the file. Without a new
// decoder the old one goes on (and is not asked again).
void CMovieReader::Impl::ChangeDecoder(int threads)
{
    movie::CodecContextPtr fresh = movie::OpenVideoDecoder(*stream, threads, FramePixelLimit());
    codecThreads = threads;
    if (!fresh)
        return;
    DropAhead();
    codec = std::move(fresh);
    positionValid = false;
}

// Makes `frame` the current frame: from the frames decoded ahead, by decoding on where that
// pays, else from the latest seek point before it; when the file is not where the index says,
// from an earlier point and at last from the start of the file. A decoder whose threads no
// longer fit the reading changes over where that is cheap, or where the file is positioned
// anyway.
bool CMovieReader::Impl::ReadFrameAt(std::int64_t frame)
{
    if (index.PacketOfFrame(frame) < 0)
        return false;
    const int threads = DecoderThreadsFor(*stream->codecpar, UnpacedRuns().load() > 0);
    const bool changeNow = threads != codecThreads && ChangeOverIsCheap(frame);
    if (!changeNow && TakeAhead(frame))
        return true;
    PauseWorker();
    if (!changeNow && DecodeOnPays(frame) && DecodeUntil(frame) == Outcome::Match) {
        currentIndex = frame;
        ResumeWorker();
        return true;
    }
    if (threads != codecThreads)
        ChangeDecoder(threads);
    haveCurrent = false;
    const CMovieFrameIndex::SeekPoint first = index.SeekPointFor(frame, 0);
    const CMovieFrameIndex::SeekPoint earlier = index.SeekPointFor(frame, 1);
    const CMovieFrameIndex::SeekPoint fromStart{0, 0, first.key};
    Outcome outcome = Outcome::Lost;
    for (int attempt = 0; attempt < 3 && outcome != Outcome::Match; ++attempt) {
        const CMovieFrameIndex::SeekPoint& point = attempt == 0   ? first
                                                   : attempt == 1 ? earlier
                                                                  : fromStart;
        if (attempt == 1 && earlier.key == first.key && earlier.anchor == first.anchor)
            continue;
        // Reading from the start only helps when the file was not where the index said.
        if (attempt == 2 && (outcome != Outcome::Lost || first.anchor == 0 || earlier.anchor == 0))
            continue;
        outcome = PositionAt(point) ? DecodeUntil(frame) : Outcome::Lost;
    }
    if (outcome != Outcome::Match)
        return false;
    currentIndex = frame;
    ResumeWorker();
    return true;
}

// The last frame that decodes, trying the frames from the last seek point to the end. A file cut
// short in a picture that a parser found ends in frames that do not decode: they are not counted.
// A frame that fails before a later one that decodes keeps its place (and fails when asked for).
std::int64_t CMovieReader::Impl::LastDecodableFrame()
{
    const std::int64_t last = index.FrameCount() - 1;
    std::int64_t from = last;
    for (std::int64_t p = index.SeekPointFor(last).key; p < index.PacketCount(); ++p)
        if (const std::int64_t f = index.FrameOfPacket(p); f >= 0)
            from = std::min(from, f);
    std::int64_t decodable = from - 1;
    for (std::int64_t n = from; n <= last; ++n)
        if (ReadFrameAt(n))
            decodable = n;
    return decodable;
}

// ---------------------------------------------------------------------------------------------

CMovieReader::CMovieReader() = default;
CMovieReader::~CMovieReader() = default;

int CMovieReader::Open(std::string path, int useNullRenderer, int withAudio)
{
    platform::WaitCursor wait;
    platform::SetStatusText("ムービーを開いています...");
    m_impl = std::make_unique<Impl>();
    std::filesystem::path filePath(path);
    m_impl->source = movie::OpenFileSource(filePath);
    m_impl->reopen = [filePath] { return movie::OpenFileSource(filePath); };
    std::string fileName = filePath.filename().string();
    if (!m_impl->source) {
        m_impl.reset();
        return 0;
    }
    return OpenCommon(std::move(fileName));
}

int CMovieReader::OpenMemory(const std::uint8_t* data, std::size_t size, std::string name)
{
    m_impl = std::make_unique<Impl>();
    m_impl->source = movie::MemorySource(data, size);
    m_impl->reopen = [data, size] { return movie::MemorySource(data, size); };
    return OpenCommon(std::move(name));
}

int CMovieReader::OpenCommon(std::string fileName)
{
    Impl& d = *m_impl;
    const std::string ext = UpperExtension(fileName);
    const bool still = IsStillMovieKind(ext);

    if (ext == ".PCT" || ext == ".PICT") {
        // No decoder for them exists here; say so rather than fail without a word.
        ShowMovieError("PICT images cannot be decoded here!");
        return 0;
    }
    d.fileName = fileName;
    d.input = std::make_unique<movie::InputFormat>();
    if (!d.input->Open(d.source.get(), fileName))
        return 0;
    AVFormatContext* format = d.input->context;
    const AVCodec* decoder = nullptr;
    d.streamIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (d.streamIndex < 0 || !decoder)
        return 0;
    d.stream = format->streams[d.streamIndex];
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (static_cast<int>(i) != d.streamIndex)
            format->streams[i]->discard = AVDISCARD_ALL;

    d.codecThreads = DecoderThreadsFor(*d.stream->codecpar, UnpacedRuns().load() > 0);
    d.codec = movie::OpenVideoDecoder(*d.stream, d.codecThreads, FramePixelLimit());
    d.packet.reset(av_packet_alloc());
    d.current.reset(av_frame_alloc());
    d.work.reset(av_frame_alloc());
    if (!d.codec || !d.packet || !d.current || !d.work)
        return 0;

    // Which packet shows which frame: the frame count is the number of frames the file holds.
    // The user waits for it, so a pass that decodes every packet does so on frame threads.
    std::optional<movie::MovieScan> scan =
        movie::ScanMovie(format, d.streamIndex, d.reopen, fileName, d.source->Size(),
                         DecoderThreadsFor(*d.stream->codecpar, true));
    if (!scan || scan->index.FrameCount() == 0) {
        ShowMovieError("Abnormal number of frames!");
        return 0;
    }
    d.index = std::move(scan->index);
    d.checkKind = scan->check;
    d.byBytes = scan->byBytes;

    // Frame 0: the frame a paused player shows after opening. The demuxer stands at the first
    // packet, as the counting pass started.
    d.nextPacket = 0;
    if (d.DecodeUntil(0) != Impl::Outcome::Match) {
        ShowMovieError("MediaControl->Pause!");
        return 0;
    }
    d.currentIndex = 0;
    const AVFrame* first = d.current.get();

    m_width = first->width;
    m_height = first->height;
    auto pixelFormat = static_cast<AVPixelFormat>(first->format);
    m_sampleBits = HighBitGreyDepth(pixelFormat);
    bool indexed =
        m_keepIndexed && (pixelFormat == AV_PIX_FMT_PAL8 || pixelFormat == AV_PIX_FMT_GRAY8);
    m_bitCount = (m_sampleBits || indexed) ? 8 : 24;
    std::uint64_t stride = CDib::StrideFor(m_width, m_bitCount);
    std::uint64_t bytes = stride * static_cast<std::uint64_t>(std::max(m_height, 0));
    if (m_width <= 0 || m_height <= 0 || bytes == 0 || bytes > CDib::kMaxImageBytes) {
        platform::MessageBox(kImageSizeMessage, kImageErrorCaption);
        return 0;
    }
    m_bufferSize = static_cast<std::int32_t>(bytes);
    if (!indexed) {
        d.rowFormat = m_bitCount == 8 ? AV_PIX_FMT_GRAY8 : AV_PIX_FMT_BGR24;
        d.rowWidth = m_width;
        d.rowStride = static_cast<int>(stride);
        d.rowCount = m_height;
        if (!d.convert.Accepts(first, d.rowFormat)) {
            ShowMovieError("MEDIASUBTYPE cannot be set RGB24!");
            return 0;
        }
    }

    // Positions count in frames when the file gives a frame rate, else in media time; then the
    // user is asked for the rate (the rows keep it). Either way the index counts the frames.
    AVRational rate = d.stream->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        rate = d.stream->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        rate = {0, 1};
    MovieAvgTimePerFrame = rate.num > 0 ? av_rescale(10000000, rate.den, rate.num) : 0;
    m_timeFormat = rate.num > 0 ? MovieTimeFormat::Frame : MovieTimeFormat::MediaTime;
    if (m_timeFormat == MovieTimeFormat::MediaTime && !still) {
        std::int64_t duration = 0;
        if (d.stream->duration != AV_NOPTS_VALUE && d.stream->duration > 0)
            duration = av_rescale_q(d.stream->duration, d.stream->time_base, {1, 10000000});
        else if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
            duration = format->duration * 10;
        if (duration > 0)
            MovieLastFrameIndex(m_timeFormat, duration, still, fileName);
    }
    m_lastFrame = d.index.FrameCount() - 1;
    if (scan->endUnframed && m_lastFrame > 0) {
        m_lastFrame = d.LastDecodableFrame();
        if (m_lastFrame < 0 || !d.ReadFrameAt(0)) {
            ShowMovieError("Abnormal number of frames!");
            return 0;
        }
    }

    d.opened = true;
    if (DecoderThreads() != 1)
        d.StartWorker();
    d.ResumeWorker();
    d.events.push_back(kMovieEventPaused);
    WaitGraphMessage(this, 1000);
    return 1;
}

int CMovieReader::SeekFrame(std::int64_t frame)
{
    if (!m_impl || !m_impl->opened)
        return kMovieSeekFailed;
    Impl& d = *m_impl;
    // Whatever was pending belongs to the previous position.
    d.events.clear();
    auto fail = [&] {
        d.haveCurrent = false;
        d.currentIndex = -1;
        d.events.push_back(kMovieEventErrorAbort);
        return kMovieSeekFailed;
    };
    if (frame < 0 || frame > m_lastFrame)
        return fail();
    if (!(d.haveCurrent && d.currentIndex == frame) && !d.ReadFrameAt(frame)) {
        // The frame's packet is in the file but gives no frame: the movie is damaged there.
        // Said once per movie, so that a run over the damage is not stopped at every frame.
        if (!d.reportedBrokenFrame) {
            d.reportedBrokenFrame = true;
            ShowMovieError("frame " + std::to_string(frame) + " cannot be decoded!");
        }
        return fail();
    }
    d.events.push_back(kMovieEventPaused);
    return kMovieSeekOk;
}

bool CMovieReader::CopyCurrentBuffer(void* bits)
{
    if (!m_impl || !m_impl->opened || !m_impl->haveCurrent || !bits)
        return false;
    Impl& d = *m_impl;
    const AVFrame* frame = d.current.get();
    if (frame->width != m_width || frame->height != m_height)
        return false;
    const int stride = m_bufferSize / m_height;
    auto* out = static_cast<std::uint8_t*>(bits);
    auto format = static_cast<AVPixelFormat>(frame->format);
    if (m_bitCount == 8 && !m_sampleBits) {
        if (format != AV_PIX_FMT_PAL8 && format != AV_PIX_FMT_GRAY8)
            return false;
        for (int r = 0; r < m_height; ++r)
            std::memcpy(out + static_cast<std::size_t>(r) * stride,
                        frame->data[0] + static_cast<std::ptrdiff_t>(r) * frame->linesize[0],
                        static_cast<std::size_t>(m_width));
        return true;
    }
    // Rows the worker converted are copied; a frame decoded here is converted here.
    if (d.currentRows && d.RowBytes() == static_cast<std::size_t>(m_bufferSize)) {
        std::memcpy(out, d.currentRows.get(), d.RowBytes());
        return true;
    }
    return d.convert.Convert(frame, m_bitCount == 8 ? AV_PIX_FMT_GRAY8 : AV_PIX_FMT_BGR24, out,
                             stride, m_height);
}

bool CMovieReader::CopyCurrentFrame(CDib& image)
{
    if (!m_impl || !m_impl->opened || !m_impl->haveCurrent)
        return false;
    if (!image.Recreate(m_width, m_height, m_bitCount))
        return false;
    Impl& d = *m_impl;
    const AVFrame* frame = d.current.get();
    bool palette = m_bitCount == 8 && !m_sampleBits && frame->format == AV_PIX_FMT_PAL8;
    if (m_bitCount == 8 && !palette) {
        if (!image.MakeGreySection())
            return false;
    } else if (!image.CreateUnclearedSection()) {  // the copy writes every pixel
        return false;
    }
    if (image.GetImageBytes() != static_cast<std::size_t>(m_bufferSize) ||
        !CopyCurrentBuffer(image.GetBits())) {
        image.Reset();
        return false;
    }
    if (palette) {
        // The palette travels with the frame as 0xAARRGGBB words.
        const auto* words = reinterpret_cast<const std::uint32_t*>(frame->data[1]);
        RGBQUAD* table = image.GetColorTable();
        for (int i = 0; i < image.GetColorCount() && i < 256; ++i) {
            table[i].rgbRed = static_cast<std::uint8_t>(words[i] >> 16);
            table[i].rgbGreen = static_cast<std::uint8_t>(words[i] >> 8);
            table[i].rgbBlue = static_cast<std::uint8_t>(words[i]);
            table[i].rgbReserved = 0;
        }
        image.m_pixelKind = 1;
        image.ApplyGreyTest();
    }
    if (m_sampleBits) {
        if (!image.AllocateSamples16()) {
            image.Reset();
            return false;
        }
        const AVPixFmtDescriptor* desc =
            av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
        for (int r = 0; r < m_height; ++r)
            av_read_image_line2(image.Row16(r), const_cast<const std::uint8_t**>(frame->data),
                                frame->linesize, desc, 0, r, 0, m_width, 0, 2);
        // The 8-bit pixels show the samples by the display shift, as for 16-bit TIFF images;
        // the scaled copy above stands until that rendering is available.
        image.Render16To8();
    }
    return true;
}

bool CMovieReader::ReadFrame(std::int64_t frame, CDib& image)
{
    SeekFrame(frame);
    return WaitGraphMessage(this, 10000) && CopyCurrentFrame(image);
}

void CMovieReader::SetPlaying(bool playing)
{
    if (!m_impl)
        return;
    {
        std::lock_guard lock(m_impl->ahead.mutex);
        m_impl->ahead.playing = playing;
    }
    // A worker in its timed wait looks at the flag again.
    m_impl->ahead.workerWake.notify_one();
}

bool CMovieReader::DrainEvents()
{
    if (!m_impl || !m_impl->opened)
        return false;
    bool paused = std::find(m_impl->events.begin(), m_impl->events.end(), kMovieEventPaused) !=
                  m_impl->events.end();
    m_impl->events.clear();
    return paused;
}

bool CMovieReader::HasPendingError() const
{
    return m_impl && std::find(m_impl->events.begin(), m_impl->events.end(),
                               kMovieEventErrorAbort) != m_impl->events.end();
}

std::size_t CMovieReader::GetIndexBytes() const
{
    return m_impl ? m_impl->index.MemoryBytes() : 0;
}

std::int64_t CMovieReader::GetFileSeekCount() const
{
    return m_impl ? m_impl->fileSeeks : 0;
}

std::int64_t CMovieReader::GetCurrentFrame() const
{
    return m_impl && m_impl->haveCurrent ? m_impl->currentIndex : -1;
}

void CMovieReader::SetFramePixelLimit(std::int64_t pixels)
{
    FramePixelLimit() = pixels;
}
void CMovieReader::SetDecoderThreads(int threads)
{
    DecoderThreads() = std::max(threads, 0);
}
int CMovieReader::GetDecoderThreadCount() const
{
    return m_impl && m_impl->codec ? m_impl->codec->thread_count : 0;
}

CMovieReader::UnpacedRun::UnpacedRun()
{
    ++UnpacedRuns();
}
CMovieReader::UnpacedRun::~UnpacedRun()
{
    if (m_active)
        --UnpacedRuns();
}
CMovieReader::UnpacedRun::UnpacedRun(UnpacedRun&& other) noexcept
    : m_active(std::exchange(other.m_active, false))
{
}
CMovieReader::UnpacedRun& CMovieReader::UnpacedRun::operator=(UnpacedRun&& other) noexcept
{
    if (this != &other) {
        if (m_active)
            --UnpacedRuns();
        m_active = std::exchange(other.m_active, false);
    }
    return *this;
}
int CMovieReader::SetDecodeAheadDelay(int milliseconds)
{
    return AheadDelayMs().exchange(std::max(milliseconds, 0));
}

bool WaitGraphMessage(CMovieReader* reader, unsigned timeoutMs)
{
    return reader && reader->DrainEvents();
}
