#include "image/MovieReader.h"

#include "image/Dib.h"
#include "image/FfmpegSupport.h"
#include "platform/Ui.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cctype>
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
#include <vector>

double MovieFrameRate = 29.97;
double MovieFrameDuration = 1e7 / 29.97;
double SavedMovieFrameRate = 29.97;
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

// More frames than this between the current frame and the asked one are reached by seeking
// when the file has no index to tell where the key frames are.
constexpr std::int64_t kDecodeOnWindow = 16;

// A short pause in a spin wait.
inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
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

struct CMovieReader::Impl {
    enum class Outcome { Match, Overshoot, Missing, End };

    std::unique_ptr<movie::ByteSource> source;
    // A second, independent view of the same bytes (for counting frames).
    std::function<std::unique_ptr<movie::ByteSource>()> reopen;
    movie::InputFormat input;
    AVStream* stream = nullptr;
    int streamIndex = -1;
    movie::CodecContextPtr codec;
    movie::PacketPtr packet;
    movie::FramePtr current;
    movie::FramePtr work;
    movie::SwsPtr sws;
    std::array<int, 6> swsKey{};  // size, formats, matrix and range it was made for
    movie::FramePtr converted;

    AVRational rate{0, 1};  // frames per second; 0 when the file gives none
    std::int64_t firstTs = 0;
    bool haveCurrent = false;
    std::int64_t currentIndex = -1;
    std::int64_t currentTs = 0;
    // The decoder continues right after the current frame (no seek needed to go on).
    bool positionValid = false;
    bool flushSent = false;
    std::int64_t lastTs = AV_NOPTS_VALUE;
    bool atStart = true;  // the decoder starts from the beginning of the stream
    std::vector<int> events;
    std::int64_t fileSeeks = 0;
    bool opened = false;

    // Decoding ahead: while the caller converts and uses a frame, a worker decodes the next
    // ones into a short queue. The worker and the caller never use the demuxer and decoder at
    // the same time: the caller pauses the worker before it seeks.
    struct Ahead {
        std::thread worker;
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<movie::FramePtr> queue;
        bool stop = false;
        bool paused = false;
        bool busy = false;
        bool ended = false;  // the decoder has nothing more until the next seek
        // Mirrors of "a frame is queued or the decoder ended", for waiting without the lock.
        std::atomic<bool> ready{false};
    } ahead;
    static constexpr std::size_t kAheadFrames = 3;

    ~Impl() { StopWorker(); }
    void StartWorker();
    void StopWorker();
    void WorkerLoop();
    void PauseWorker();
    void ResumeWorker();

    double TicksPer100ns() const { return 1e-7 / av_q2d(stream->time_base); }
    int DecodeOne(AVFrame* frame);
    int DecodeNext(AVFrame* frame);
    std::optional<std::int64_t> FrameTs(const AVFrame* frame, double spacing);
    Outcome DecodeTo(std::int64_t target, double spacing, bool afterSeek);
    bool SeekFile(std::int64_t ts);
    bool SeekAndDecodeTo(std::int64_t target, double spacing);
    bool DecodeOnIsCheaper(std::int64_t frame, std::int64_t target) const;
    std::optional<std::int64_t> CountFrames(const std::string& fileName);
    SwsContext* Converter(const AVFrame* frame, AVPixelFormat to);
    bool Convert(const AVFrame* frame, AVPixelFormat to, std::uint8_t* out, int stride, int height);
};

// The next frame of the stream: from the frames decoded ahead, else from the worker, or (when
// there is none, or it is paused) decoded here.
int CMovieReader::Impl::DecodeNext(AVFrame* frame)
{
    if (!ahead.worker.joinable())
        return DecodeOne(frame);
    std::unique_lock lock(ahead.mutex);
    if (ahead.paused && ahead.queue.empty()) {
        lock.unlock();
        return DecodeOne(frame);
    }
    if (ahead.queue.empty() && !ahead.ended) {
        // The next frame is usually a fraction of a frame time away: waiting for it awake
        // spares the worker the cost of waking a sleeping thread for every frame.
        lock.unlock();
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
        for (int i = 0; !ahead.ready.load(std::memory_order_acquire); ++i) {
            if ((i & 63) == 63 && std::chrono::steady_clock::now() > until)
                break;
            CpuRelax();
        }
        lock.lock();
    }
    ahead.changed.wait(lock, [&] { return !ahead.queue.empty() || ahead.ended; });
    if (ahead.queue.empty())
        return AVERROR_EOF;
    av_frame_unref(frame);
    av_frame_move_ref(frame, ahead.queue.front().get());
    ahead.queue.pop_front();
    ahead.ready.store(!ahead.queue.empty() || ahead.ended, std::memory_order_release);
    ahead.changed.notify_all();
    return 0;
}

void CMovieReader::Impl::WorkerLoop()
{
    std::unique_lock lock(ahead.mutex);
    for (;;) {
        ahead.changed.wait(lock, [&] {
            return ahead.stop ||
                   (!ahead.paused && !ahead.ended && ahead.queue.size() < kAheadFrames);
        });
        if (ahead.stop)
            return;
        ahead.busy = true;
        lock.unlock();
        movie::FramePtr frame(av_frame_alloc());
        int r = frame ? DecodeOne(frame.get()) : AVERROR(ENOMEM);
        lock.lock();
        ahead.busy = false;
        if (r < 0)
            ahead.ended = true;
        else
            ahead.queue.push_back(std::move(frame));
        ahead.ready.store(true, std::memory_order_release);
        ahead.changed.notify_all();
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
    ahead.changed.notify_all();
    ahead.worker.join();
}

void CMovieReader::Impl::PauseWorker()
{
    if (!ahead.worker.joinable())
        return;
    std::unique_lock lock(ahead.mutex);
    ahead.paused = true;
    ahead.changed.wait(lock, [&] { return !ahead.busy; });
}

void CMovieReader::Impl::ResumeWorker()
{
    if (!ahead.worker.joinable())
        return;
    {
        std::lock_guard lock(ahead.mutex);
        ahead.paused = false;
    }
    ahead.changed.notify_all();
}

// One frame from the decoder, reading packets as it needs them.
int CMovieReader::Impl::DecodeOne(AVFrame* frame)
{
    for (;;) {
        int r = avcodec_receive_frame(codec.get(), frame);
        if (r == 0)
            return 0;
        if (r == AVERROR_EOF)
            return r;
        if (flushSent)
            return AVERROR_EOF;
        // AVERROR(EAGAIN) asks for input; a damaged packet is skipped the same way.
        r = av_read_frame(input.context, packet.get());
        if (r < 0) {
            // The end, or a file cut short: drain what the decoder holds.
            flushSent = true;
            avcodec_send_packet(codec.get(), nullptr);
            continue;
        }
        if (packet->stream_index == streamIndex)
            avcodec_send_packet(codec.get(), packet.get());
        av_packet_unref(packet.get());
    }
}

// A frame's time. Frames without one follow the previous frame; right after a seek there is
// none to follow (except at the start), and the frame cannot be placed.
std::optional<std::int64_t> CMovieReader::Impl::FrameTs(const AVFrame* frame, double spacing)
{
    std::int64_t ts = frame->best_effort_timestamp;
    if (ts == AV_NOPTS_VALUE)
        ts = frame->pts;
    if (ts == AV_NOPTS_VALUE) {
        if (lastTs != AV_NOPTS_VALUE)
            ts = lastTs + std::llround(spacing);
        else if (atStart)
            ts = firstTs;
        else
            return std::nullopt;
    }
    lastTs = ts;
    return ts;
}

// Decodes until the frame at `target` (within half a frame spacing). Frames before it are
// dropped; a frame past it means the target is not where the decoder now stands.
CMovieReader::Impl::Outcome CMovieReader::Impl::DecodeTo(std::int64_t target, double spacing,
                                                         bool afterSeek)
{
    const double half = spacing / 2;
    bool dropped = false;
    for (;;) {
        if (DecodeNext(work.get()) < 0) {
            positionValid = false;
            return Outcome::End;
        }
        std::optional<std::int64_t> placed = FrameTs(work.get(), spacing);
        if (!placed) {
            // Where a seek landed without timestamps: start again from an earlier point.
            av_frame_unref(work.get());
            positionValid = false;
            return Outcome::Overshoot;
        }
        const std::int64_t ts = *placed;
        double offset = static_cast<double>(ts) - static_cast<double>(target);
        if (offset <= -half) {
            dropped = true;
            av_frame_unref(work.get());
            continue;
        }
        if (offset < half || (half == 0 && offset == 0)) {
            std::swap(current, work);
            av_frame_unref(work.get());
            haveCurrent = true;
            currentTs = ts;
            positionValid = true;
            return Outcome::Match;
        }
        av_frame_unref(work.get());
        positionValid = false;
        return (afterSeek && !dropped) ? Outcome::Overshoot : Outcome::Missing;
    }
}

bool CMovieReader::Impl::SeekFile(std::int64_t ts)
{
    ++fileSeeks;
    // The frames decoded ahead belong to the old position.
    PauseWorker();
    {
        std::lock_guard lock(ahead.mutex);
        ahead.queue.clear();
        ahead.ended = false;
        ahead.ready.store(false, std::memory_order_release);
    }
    avcodec_flush_buffers(codec.get());
    flushSent = false;
    haveCurrent = false;
    positionValid = false;
    lastTs = AV_NOPTS_VALUE;
    // The last key frame at or before ts.
    int r = avformat_seek_file(input.context, streamIndex, std::numeric_limits<std::int64_t>::min(),
                               ts, ts, 0);
    if (r < 0)
        r = av_seek_frame(input.context, streamIndex, ts, AVSEEK_FLAG_BACKWARD);
    return r >= 0;
}

bool CMovieReader::Impl::SeekAndDecodeTo(std::int64_t target, double spacing)
{
    // A key frame found by time may still come after the target in display order (frames
    // reordered around it); then start a little earlier, and at last from the beginning.
    const std::int64_t start =
        std::min(firstTs, stream->start_time == AV_NOPTS_VALUE ? firstTs : stream->start_time);
    const double oneSecond = 1.0 / av_q2d(stream->time_base);
    std::int64_t seekTs = target;
    double back = oneSecond;
    for (int attempt = 0; attempt < 6; ++attempt) {
        bool fromStart = seekTs <= start;
        if (fromStart)
            seekTs = start;
        atStart = fromStart;
        if (!SeekFile(seekTs)) {
            if (fromStart)
                return false;
            seekTs = start;
            continue;
        }
        Outcome outcome = DecodeTo(target, spacing, true);
        if (outcome == Outcome::Match)
            return true;
        if (outcome != Outcome::Overshoot || fromStart)
            return false;
        seekTs = static_cast<std::int64_t>(static_cast<double>(target) - back);
        back *= 4;
        if (attempt == 4)
            seekTs = start;
    }
    return false;
}

bool CMovieReader::Impl::DecodeOnIsCheaper(std::int64_t frame, std::int64_t target) const
{
    if (!positionValid || !haveCurrent || frame <= currentIndex)
        return false;
    if (frame == currentIndex + 1)
        return true;
    // Decoding on is cheaper when no key frame lies between the current frame and the target.
    const AVIndexEntry* key =
        avformat_index_get_entry_from_timestamp(stream, target, AVSEEK_FLAG_BACKWARD);
    if (key)
        return key->timestamp <= currentTs;
    return frame - currentIndex <= kDecodeOnWindow;
}

// Counts the frames of a file whose header does not: one pass over its packets with a second
// demuxer on its own view of the bytes, so the reader's position stays on frame 0.
std::optional<std::int64_t> CMovieReader::Impl::CountFrames(const std::string& fileName)
{
    std::unique_ptr<movie::ByteSource> bytes = reopen ? reopen() : nullptr;
    if (!bytes)
        return std::nullopt;
    movie::InputFormat scan;
    if (!scan.Open(bytes.get(), fileName) ||
        streamIndex >= static_cast<int>(scan.context->nb_streams))
        return std::nullopt;
    for (unsigned i = 0; i < scan.context->nb_streams; ++i)
        scan.context->streams[i]->discard =
            static_cast<int>(i) == streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    movie::PacketPtr p(av_packet_alloc());
    if (!p)
        return std::nullopt;
    std::int64_t n = 0;
    while (av_read_frame(scan.context, p.get()) >= 0) {
        if (p->stream_index == streamIndex)
            ++n;
        av_packet_unref(p.get());
    }
    return n;
}

SwsContext* CMovieReader::Impl::Converter(const AVFrame* frame, AVPixelFormat to)
{
    // Damaged streams carry values outside the enumerations: read them as plain numbers.
    int colorspace = 0, range = 0;
    static_assert(sizeof colorspace == sizeof frame->colorspace);
    static_assert(sizeof range == sizeof frame->color_range);
    std::memcpy(&colorspace, &frame->colorspace, sizeof colorspace);
    std::memcpy(&range, &frame->color_range, sizeof range);
    const std::array<int, 6> key = {frame->width, frame->height, frame->format,
                                    to,           colorspace,    range};
    if (sws && key == swsKey)
        return sws.get();
    sws.reset();
    // The conversion of ffmpeg's own scaler: bicubic, matrix and range from the frame.
    SwsContext* s = sws_alloc_context();
    if (!s)
        return nullptr;
    sws.reset(s);
    av_opt_set_int(s, "srcw", frame->width, 0);
    av_opt_set_int(s, "srch", frame->height, 0);
    av_opt_set_int(s, "src_format", frame->format, 0);
    av_opt_set_int(s, "dstw", frame->width, 0);
    av_opt_set_int(s, "dsth", frame->height, 0);
    av_opt_set_int(s, "dst_format", to, 0);
    av_opt_set_int(s, "sws_flags", SWS_BICUBIC, 0);
    if (sws_init_context(s, nullptr, nullptr) < 0) {
        sws.reset();
        return nullptr;
    }
    int* inverse = nullptr;
    int* table = nullptr;
    int srcRange = 0, dstRange = 0, brightness = 0, contrast = 0, saturation = 0;
    if (sws_getColorspaceDetails(s, &inverse, &srcRange, &table, &dstRange, &brightness, &contrast,
                                 &saturation) >= 0) {
        if (colorspace > AVCOL_SPC_RGB && colorspace < AVCOL_SPC_NB &&
            colorspace != AVCOL_SPC_UNSPECIFIED)
            inverse = const_cast<int*>(sws_getCoefficients(colorspace));
        if (range == AVCOL_RANGE_MPEG || range == AVCOL_RANGE_JPEG)
            srcRange = range == AVCOL_RANGE_JPEG;
        sws_setColorspaceDetails(s, inverse, srcRange, table, dstRange, brightness, contrast,
                                 saturation);
    }
    swsKey = key;
    return s;
}

// Converts a frame into rows of `stride` bytes. The scaler works on a padded frame of its own
// layout: its vector code writes past the ends of rows, and with tightly packed rows of some
// widths it leaves the last pixels of each row unconverted. The rows are copied from there.
bool CMovieReader::Impl::Convert(const AVFrame* frame, AVPixelFormat to, std::uint8_t* out,
                                 int stride, int height)
{
    AVFrame* staged = converted.get();
    if (staged->format != to || staged->width != frame->width || staged->height != height) {
        av_frame_unref(staged);
        staged->format = to;
        staged->width = frame->width;
        staged->height = height;
        if (av_frame_get_buffer(staged, 0) < 0)
            return false;
    }
    SwsContext* s = Converter(frame, to);
    if (!s || sws_scale_frame(s, staged, frame) < 0)
        return false;
    const std::size_t rowBytes =
        static_cast<std::size_t>(frame->width) * (to == AV_PIX_FMT_BGR24 ? 3 : 1);
    for (int r = 0; r < height; ++r)
        std::memcpy(out + static_cast<std::ptrdiff_t>(r) * stride,
                    staged->data[0] + static_cast<std::ptrdiff_t>(r) * staged->linesize[0],
                    rowBytes);
    return true;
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
    if (!d.input.Open(d.source.get(), fileName))
        return 0;
    AVFormatContext* format = d.input.context;
    const AVCodec* decoder = nullptr;
    d.streamIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (d.streamIndex < 0 || !decoder)
        return 0;
    d.stream = format->streams[d.streamIndex];
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (static_cast<int>(i) != d.streamIndex)
            format->streams[i]->discard = AVDISCARD_ALL;

    d.codec.reset(avcodec_alloc_context3(decoder));
    d.packet.reset(av_packet_alloc());
    d.current.reset(av_frame_alloc());
    d.work.reset(av_frame_alloc());
    d.converted.reset(av_frame_alloc());
    if (!d.codec || !d.packet || !d.current || !d.work || !d.converted)
        return 0;
    if (avcodec_parameters_to_context(d.codec.get(), d.stream->codecpar) < 0)
        return 0;
    d.codec->pkt_timebase = d.stream->time_base;
    d.codec->thread_count = DecoderThreads();
    d.codec->max_pixels = FramePixelLimit();
    if (avcodec_open2(d.codec.get(), decoder, nullptr) < 0)
        return 0;

    // Frame 0: the frame a paused player shows after opening.
    if (d.DecodeOne(d.current.get()) < 0) {
        ShowMovieError("MediaControl->Pause!");
        return 0;
    }
    AVFrame* first = d.current.get();
    d.firstTs = first->best_effort_timestamp != AV_NOPTS_VALUE ? first->best_effort_timestamp
                : first->pts != AV_NOPTS_VALUE                 ? first->pts
                                                               : 0;
    d.lastTs = d.firstTs;
    d.currentTs = d.firstTs;
    d.currentIndex = 0;
    d.haveCurrent = true;
    d.positionValid = true;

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
    if (!indexed && !d.Converter(first, m_bitCount == 8 ? AV_PIX_FMT_GRAY8 : AV_PIX_FMT_BGR24)) {
        ShowMovieError("MEDIASUBTYPE cannot be set RGB24!");
        return 0;
    }

    // How many frames: counted in frames when the file gives a frame rate, else in media time.
    AVRational rate = d.stream->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        rate = d.stream->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        rate = {0, 1};
    d.rate = rate;
    MovieAvgTimePerFrame = rate.num > 0 ? av_rescale(10000000, rate.den, rate.num) : 0;

    std::optional<std::int64_t> duration;
    if (rate.num > 0) {
        m_timeFormat = MovieTimeFormat::Frame;
        if (!still) {
            if (d.stream->nb_frames > 0)
                duration = d.stream->nb_frames;
            else if (auto counted = d.CountFrames(fileName); counted && *counted > 0)
                duration = *counted;
        }
    } else {
        m_timeFormat = MovieTimeFormat::MediaTime;
        if (!still) {
            if (d.stream->duration != AV_NOPTS_VALUE && d.stream->duration > 0)
                duration = av_rescale_q(d.stream->duration, d.stream->time_base, {1, 10000000});
            else if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
                duration = format->duration * 10;
        }
    }
    std::optional<std::int64_t> last = MovieLastFrameIndex(m_timeFormat, duration, still, fileName);
    if (!last)
        return 0;
    m_lastFrame = *last;

    d.opened = true;
    if (DecoderThreads() != 1)
        d.StartWorker();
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

    // Position and frame spacing in the stream's ticks.
    const double ticksPer100ns = d.TicksPer100ns();
    std::int64_t target = 0;
    double spacing = 0;
    if (m_timeFormat == MovieTimeFormat::Frame) {
        if (d.rate.num > 0) {
            target = d.firstTs + av_rescale_q(frame, av_inv_q(d.rate), d.stream->time_base);
            spacing = av_q2d(av_inv_q(d.rate)) / av_q2d(d.stream->time_base);
        }
    } else {
        double step = MovieAvgTimePerFrame != 0 ? static_cast<double>(MovieAvgTimePerFrame)
                                                : MovieFrameDuration;
        double position = std::trunc(static_cast<double>(frame) * step);
        if (std::isfinite(step) && step > 0 && std::isfinite(position)) {
            target = d.firstTs + std::llround(position * ticksPer100ns);
            spacing = step * ticksPer100ns;
        }
    }
    if (!(spacing > 0))
        return fail();

    if (d.haveCurrent && d.currentIndex == frame) {
        d.events.push_back(kMovieEventPaused);
        return kMovieSeekOk;
    }
    // The next frame comes from the worker; anything further is decoded here without handing
    // each frame over, and the worker goes on ahead of the new position afterwards.
    const bool next = d.positionValid && d.haveCurrent && frame == d.currentIndex + 1;
    if (!next)
        d.PauseWorker();
    bool ok = false;
    if (d.DecodeOnIsCheaper(frame, target))
        ok = d.DecodeTo(target, spacing, false) == Impl::Outcome::Match;
    else
        ok = d.SeekAndDecodeTo(target, spacing);
    d.ResumeWorker();
    if (!ok)
        return fail();
    d.currentIndex = frame;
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
    return d.Convert(frame, m_bitCount == 8 ? AV_PIX_FMT_GRAY8 : AV_PIX_FMT_BGR24, out, stride,
                     m_height);
}

bool CMovieReader::CopyCurrentFrame(CDib& image)
{
    if (!m_impl || !m_impl->opened || !m_impl->haveCurrent)
        return false;
    if (!image.Recreate(m_width, m_height, m_bitCount))
        return false;
    const AVFrame* frame = m_impl->current.get();
    bool palette = m_bitCount == 8 && !m_sampleBits && frame->format == AV_PIX_FMT_PAL8;
    if (m_bitCount == 8 && !palette) {
        if (!image.MakeGreySection())
            return false;
    } else if (!image.CreateSection()) {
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

bool WaitGraphMessage(CMovieReader* reader, unsigned timeoutMs)
{
    return reader && reader->DrainEvents();
}
