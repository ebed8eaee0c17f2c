#include "image/AviWriter.h"

#include "image/AviOpenDml.h"
#include "image/Dib.h"
#include "image/FfmpegSupport.h"
#include "platform/AtomicFile.h"
#include "platform/FileReports.h"
#include "platform/Ui.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <numeric>

#include <unistd.h>

AviSettings theAviSettings;
double AviPlaybackRate = 30.0;

namespace {

AviCompressorPages& Pages()
{
    static AviCompressorPages pages;
    return pages;
}

struct Compressor {
    int choice;
    const char* friendlyName;
    const char* encoder;  // the FFmpeg encoder that stands for it
    const char* missingMessage;
};

constexpr Compressor kCompressors[] = {
    {kAviMjpeg, "MJPEG Compressor", "mjpeg", "MJPEG filter is not found!\n"},
    {kAviMjpegQuality, "MainConcept (Nikon) MJPG Video Encoder", "mjpeg",
     "MJPG (Nikon) での圧縮には Codec Ver. 1.00 以降のインストールが必要です!\n"},
    {kAviCinepak, "Cinepak Codec by Radius", "cinepak",
     "Cinepak Codec by Radius filter is not found!\n"},
    {kAviVideo1, "Microsoft Video 1", "msvideo1", "Microsoft Video 1 filter is not found!\n"},
};

constexpr const char* kNoCompressorMessage =
    "この PC には，MJPG (Nikon) あるいは AVC/H.264 (Nikon) の Encoder "
    "がインストールされていません。\nNikon ViewNX 2 をインストールしてください。\n";
constexpr const char* kNoPagesMessage = "このコーデックにはプロパティー頁がありません\n";
constexpr const char* kPagesCaption = "MJPG (Nikon) Commpression";

constexpr AviCompressor kOptionCompressors[] = {
    {"全フレーム (非圧縮)", "rawvideo", kAviUncompressed, false, false, false},
    {"Cinepak Codec by Radius", "cinepak", kAviCinepak, true, true, false},
    {"Microsoft Video 1", "msvideo1", kAviVideo1, false, true, false},
};
constexpr int kPlainMjpegQuality = 85;

// JPEG quantiser scale (1 finest .. 31) of a quality in percent.
int QScaleOfQuality(int quality)
{
    quality = std::clamp(quality, 1, 100);
    return 1 + (100 - quality) * 30 / 99;
}

// What the muxer's header says otherwise than the file should: the frame time of the main header
// (dwMicroSecPerFrame), and the video stream header's handler (fccHandler), scale and rate
// (dwScale, dwRate, which the muxer writes reduced). Each at the offset the muxer puts it; zero
// values stay as the muxer wrote them.
struct HeaderPatch {
    std::uint32_t microSecPerFrame = 0;
    std::uint32_t handler = 0;
    std::uint32_t scale = 0;
    std::uint32_t rate = 0;
};

bool PatchHeader(std::FILE* file, const HeaderPatch& patch)
{
    auto put = [file](long offset, std::uint32_t value) {
        if (value == 0)
            return true;
        std::uint8_t bytes[4] = {std::uint8_t(value), std::uint8_t(value >> 8),
                                 std::uint8_t(value >> 16), std::uint8_t(value >> 24)};
        return std::fseek(file, offset, SEEK_SET) == 0 && std::fwrite(bytes, 1, 4, file) == 4;
    };
    bool ok = put(32, patch.microSecPerFrame) && put(112, patch.handler) && put(128, patch.scale) &&
              put(132, patch.rate);
    return std::fseek(file, 0, SEEK_END) == 0 && ok;
}

constexpr std::uint32_t FourCc(const char (&code)[5])
{
    return std::uint32_t(std::uint8_t(code[0])) | std::uint32_t(std::uint8_t(code[1])) << 8 |
           std::uint32_t(std::uint8_t(code[2])) << 16 | std::uint32_t(std::uint8_t(code[3])) << 24;
}

// The write failure; `framesKept` when the file was closed with the frames written before it.
void ShowWriteError(const std::filesystem::path& path, std::int64_t framesKept = 0)
{
    std::string text = "Movie Error: cannot write the AVI file!\n" + path.string();
    if (framesKept > 0)
        text += "\nThe file was closed with the " + std::to_string(framesKept) +
                " frames written before the error.";
    platform::MessageBox(text);
}

// An AVI muxer for the encoder's stream, writing to `io`, the stream named `name` when one is
// given; null when it cannot be made.
AVFormatContext* NewAviMuxer(AVIOContext* io, const AVCodecContext* encoder, bool raw,
                             const std::string& name)
{
    AVFormatContext* muxer = nullptr;
    if (avformat_alloc_output_context2(&muxer, nullptr, "avi", nullptr) < 0 || !muxer)
        return nullptr;
    muxer->pb = io;
    muxer->flags |= AVFMT_FLAG_CUSTOM_IO;
    AVStream* stream = avformat_new_stream(muxer, nullptr);
    if (!stream || avcodec_parameters_from_context(stream->codecpar, encoder) < 0) {
        avformat_free_context(muxer);
        return nullptr;
    }
    stream->time_base = encoder->time_base;
    stream->avg_frame_rate = encoder->framerate;
    stream->r_frame_rate = encoder->framerate;
    if (!name.empty() && av_dict_set(&stream->metadata, "title", name.c_str(), 0) < 0) {
        avformat_free_context(muxer);
        return nullptr;
    }
    // DIB rows: bottom up, with a positive height in the stream format.
    if (raw)
        av_opt_set_int(muxer->priv_data, "flipped_raw_rgb", 1, 0);
    return muxer;
}

// Where the finishing muxer writes. Until Finish it only keeps the position (the file has those
// bytes already); then it writes into the file: bytes before the frames' end rewrite header
// fields and must get there, bytes after it (the index) are left out from the first that does
// not fit.
class FinisherSink {
public:
    FinisherSink() = default;
    ~FinisherSink()
    {
        if (m_io) {
            av_freep(&m_io->buffer);
            avio_context_free(&m_io);
        }
    }
    FinisherSink(const FinisherSink&) = delete;
    FinisherSink& operator=(const FinisherSink&) = delete;

    bool Open()
    {
        constexpr int kBufferSize = 64 * 1024;
        auto* buffer = static_cast<std::uint8_t*>(av_malloc(kBufferSize));
        if (!buffer)
            return false;
        m_io = avio_alloc_context(buffer, kBufferSize, 1, this, nullptr, &Write, &Seek);
        if (!m_io)
            av_free(buffer);
        return m_io != nullptr;
    }
    AVIOContext* Get() const { return m_io; }
    void Finish(int fd, std::int64_t framesEnd)
    {
        m_fd = fd;
        m_framesEnd = framesEnd;
    }
    bool Failed() const { return m_failed; }
    bool IndexLeftOut() const { return m_indexLeftOut; }

private:
    static bool WriteAt(int fd, const std::uint8_t* data, std::int64_t size, std::int64_t at)
    {
        while (size > 0) {
            const ssize_t n = ::pwrite(fd, data, static_cast<std::size_t>(size), at);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            data += n;
            size -= n;
            at += n;
        }
        return true;
    }
    static int Write(void* opaque, std::uint8_t* buffer, int size)
    {
        auto* self = static_cast<FinisherSink*>(opaque);
        const std::int64_t at = self->m_position;
        self->m_position += size;
        self->m_size = std::max(self->m_size, self->m_position);
        if (self->m_fd < 0)
            return size;
        const std::int64_t inside = std::clamp<std::int64_t>(self->m_framesEnd - at, 0, size);
        if (inside > 0 && !WriteAt(self->m_fd, buffer, inside, at))
            self->m_failed = true;
        if (inside < size && !self->m_indexLeftOut &&
            !WriteAt(self->m_fd, buffer + inside, size - inside, at + inside))
            self->m_indexLeftOut = true;
        return size;
    }
    static std::int64_t Seek(void* opaque, std::int64_t offset, int whence)
    {
        auto* self = static_cast<FinisherSink*>(opaque);
        if (whence & AVSEEK_SIZE)
            return self->m_size;
        switch (whence & ~AVSEEK_FORCE) {
            case SEEK_SET:
                break;
            case SEEK_CUR:
                offset += self->m_position;
                break;
            case SEEK_END:
                offset += self->m_size;
                break;
            default:
                return AVERROR(EINVAL);
        }
        if (offset < 0)
            return AVERROR(EINVAL);
        self->m_position = offset;
        return offset;
    }

    AVIOContext* m_io = nullptr;
    int m_fd = -1;
    std::int64_t m_framesEnd = 0;
    std::int64_t m_position = 0;
    std::int64_t m_size = 0;
    bool m_failed = false;
    bool m_indexLeftOut = false;
};

}  // namespace

double AviRateOfChoice(int choice, double customRate)
{
    switch (choice) {
        case 0:
            return 29.97;
        case 1:
            return 30.0;
        case 2:
            return 59.94;
        case 3:
            return 60.0;
        default:
            return customRate;
    }
}

void SetAviCompressorPages(AviCompressorPages pages)
{
    Pages() = std::move(pages);
}

std::span<const AviCompressor> AviCompressors()
{
    return kOptionCompressors;
}

struct CAviGraphWriter::Impl {
    ~Impl() { FreeMuxers(); }
    void FreeMuxers()
    {
        for (AVFormatContext** m : {&muxer, &finisher})
            if (*m) {
                avformat_free_context(*m);
                *m = nullptr;
            }
        stream = nullptr;
    }

    bool open = false;
    bool running = false;
    bool failed = false;
    bool discard = false;  // Abandon: the target is left as it was, silently
    int width = 0;
    int height = 0;
    int bitCount = 0;
    AVRational rate{0, 1};
    AVRational streamRate{0, 1};  // set by SetStreamHeader; 0 / 1 uses AviPlaybackRate
    // The stream header as SetStreamHeader gave it; a scale of 0 leaves the muxer's.
    std::uint32_t headerRate = 0;
    std::uint32_t headerScale = 0;
    std::string streamName;
    bool openDmlIndexes = true;
    // From the compression options: a key frame every so many frames (0: the encoder's own) and
    // the quality of each frame as the encoder takes it (0: its own).
    int keyInterval = 0;
    int frameQuality = 0;
    std::filesystem::path path;
    std::unique_ptr<platform::AtomicFile> file;
    movie::IoContext io;
    AVFormatContext* muxer = nullptr;
    AVStream* stream = nullptr;
    // A second muxer of the same stream that is given each packet only once the file holds it
    // whole, and is never told of a packet that failed: whatever fails, its trailer describes
    // exactly the frames in the file, and it is the one that finishes the file.
    AVFormatContext* finisher = nullptr;
    FinisherSink finisherSink;
    std::int64_t framesEnd = 0;     // the file's size after the last packet it holds whole
    std::int64_t framesInFile = 0;  // frames the file holds whole
    int compressorChoice = 0;       // 0: none, frames go out uncompressed
    movie::CodecContextPtr encoder;
    bool raw = false;
    movie::FramePtr source;
    movie::FramePtr converted;
    movie::FramePtr view;
    movie::PacketPtr packet;
    movie::SwsPtr sws;
    std::array<std::uint32_t, 256> palette{};
    std::int64_t frames = 0;  // frames given to the encoder
    // The AVI muxer replaces video rates above 1000 fps (other than MJPEG) by 600 fps. Such
    // movies are written at one frame per second and get their rate in the header at the end.
    bool patchRate = false;

    AVPixelFormat SourceFormat() const
    {
        return bitCount == 8    ? AV_PIX_FMT_PAL8
               : bitCount == 24 ? AV_PIX_FMT_BGR24
                                : AV_PIX_FMT_BGR0;
    }
    void LoadPalette(const CDib& image)
    {
        palette.fill(0xFF000000u);
        const RGBQUAD* table = image.GetColorTable();
        for (int i = 0; table && i < image.GetColorCount() && i < 256; ++i)
            palette[i] = 0xFF000000u | (std::uint32_t(table[i].rgbRed) << 16) |
                         (std::uint32_t(table[i].rgbGreen) << 8) | table[i].rgbBlue;
    }
};

CAviGraphWriter::CAviGraphWriter() : m_impl(std::make_unique<Impl>())
{
}

CAviGraphWriter::~CAviGraphWriter()
{
    Stop();
}

bool CAviGraphWriter::Open(const CDib& firstImage, const std::filesystem::path& path,
                           bool settingsCodec)
{
    Impl& d = *m_impl;
    if (d.open || !movie::InitFfmpeg())
        return false;
    int bits = firstImage.GetBitCount();
    if (!firstImage.HasPixels() || firstImage.IsCompressed() ||
        (bits != 8 && bits != 24 && bits != 32) || firstImage.GetWidth() <= 0 ||
        firstImage.GetHeight() <= 0) {
        platform::MessageBox("Movie Error: this image cannot be written to an AVI file!");
        return false;
    }
    AVRational rate = d.streamRate.num > 0 ? d.streamRate : movie::ExactFrameRate(AviPlaybackRate);
    if (rate.num <= 0) {
        platform::MessageBox("Movie Error: Abnormal frame rate!");
        return false;
    }
    d.width = firstImage.GetWidth();
    d.height = firstImage.GetHeight();
    d.bitCount = bits;
    d.rate = rate;
    d.path = path;
    d.file = std::make_unique<platform::AtomicFile>(path);
    if (!d.file->Open()) {
        // A movie that cannot be created or replaced is told as any picture that cannot be.
        platform::ReportLoadFailure(path);
        d.file.reset();
        return false;
    }
    d.packet.reset(av_packet_alloc());
    d.view.reset(av_frame_alloc());
    d.converted.reset(av_frame_alloc());
    d.source.reset(av_frame_alloc());
    if (!d.packet || !d.view || !d.converted || !d.source)
        return false;
    d.open = true;
    if (settingsCodec && theAviSettings.codecChoice != kAviUncompressed)
        ChooseCodec(theAviSettings.codecChoice);
    return true;
}

void CAviGraphWriter::SetStreamHeader(std::uint32_t rate, std::uint32_t scale, std::string name)
{
    Impl& d = *m_impl;
    AVRational q{0, 1};
    d.headerRate = d.headerScale = 0;
    if (rate > 0 && scale > 0 && rate <= 0x7FFFFFFFu && scale <= 0x7FFFFFFFu) {
        const std::uint32_t common = std::gcd(rate, scale);
        q = {static_cast<int>(rate / common), static_cast<int>(scale / common)};
        d.headerRate = rate;
        d.headerScale = scale;
    }
    d.streamRate = q;
    d.streamName = std::move(name);
}

void CAviGraphWriter::SetOpenDmlIndexes(bool always)
{
    m_impl->openDmlIndexes = always;
}

bool CAviGraphWriter::SetCompressOptions(const AviCompressOptions& options)
{
    Impl& d = *m_impl;
    if (!d.open || d.running)
        return false;
    d.encoder.reset();
    d.compressorChoice = 0;
    d.keyInterval = d.frameQuality = 0;
    const std::span<const AviCompressor> list = AviCompressors();
    if (options.compressor <= 0 || options.compressor >= static_cast<int>(list.size()))
        return true;
    const AviCompressor& c = list[static_cast<std::size_t>(options.compressor)];
    if (c.keyFrames)
        d.keyInterval = std::max(0, options.keyFrameEvery);
    if (c.quality) {
        // Cinepak weighs distortion against size by a lambda: the default at quality 75, four
        // times finer at 100, 64 times coarser at 0.
        const double lambda =
            2.0 * FF_LAMBDA_SCALE * std::exp2((75 - std::clamp(options.quality, 0, 100)) / 12.5);
        d.frameQuality = 1 + static_cast<int>(lambda);
    }
    if (!movie::InitFfmpeg() || !avcodec_find_encoder_by_name(c.encoder) ||
        !OpenEncoder(c.choice, c.encoder)) {
        d.keyInterval = d.frameQuality = 0;
        platform::MessageBox(std::string("Movie Error: ") + c.name +
                             " cannot compress this image!");
        return false;
    }
    d.compressorChoice = c.choice;
    return true;
}

std::string CAviGraphWriter::FindCompressor(std::string_view friendlyName) const
{
    for (const Compressor& c : kCompressors)
        if (friendlyName == c.friendlyName)
            return movie::InitFfmpeg() && avcodec_find_encoder_by_name(c.encoder) ? c.encoder : "";
    return "";
}

bool CAviGraphWriter::OpenEncoder(int codecChoice, const std::string& encoderName)
{
    Impl& d = *m_impl;
    d.encoder.reset();
    d.sws.reset();
    const AVCodec* codec = avcodec_find_encoder_by_name(encoderName.c_str());
    if (!codec)
        return false;
    movie::CodecContextPtr c(avcodec_alloc_context3(codec));
    if (!c)
        return false;
    c->width = d.width;
    c->height = d.height;
    d.patchRate = encoderName != "mjpeg" && d.rate.num > 1000LL * d.rate.den;
    c->time_base = d.patchRate ? AVRational{1, 1} : av_inv_q(d.rate);
    c->framerate = d.patchRate ? AVRational{1, 1} : d.rate;
    c->gop_size = 1;  // every frame a key frame where the codec has a choice
    // One thread: frame threads would hold frames back, so a frame that cannot be written
    // would be told at a later step, or only at the close; slice threads would change the
    // stream with the number of cores. The raw copy gains nothing from more, Cinepak and
    // Video 1 have none.
    c->thread_count = 1;
    const bool raw = encoderName == "rawvideo";
    if (raw) {
        c->pix_fmt = d.bitCount == 8 ? AV_PIX_FMT_PAL8 : AV_PIX_FMT_BGR24;
    } else if (encoderName == "mjpeg") {
        c->pix_fmt = codecChoice == kAviMjpegQuality ? AV_PIX_FMT_YUVJ422P : AV_PIX_FMT_YUVJ420P;
        c->color_range = AVCOL_RANGE_JPEG;
        c->flags |= AV_CODEC_FLAG_QSCALE;
        c->qmin = 1;
    } else if (encoderName == "cinepak") {
        c->pix_fmt = AV_PIX_FMT_RGB24;
    } else if (encoderName == "msvideo1") {
        c->pix_fmt = AV_PIX_FMT_RGB555LE;
        c->keyint_min = 0;
    } else {
        return false;
    }
    if (d.keyInterval > 0) {
        // A key frame every so many frames: Cinepak makes one every keyint_min frames, Video 1
        // one after keyint_min frames between two.
        c->gop_size = d.keyInterval;
        c->keyint_min = encoderName == "msvideo1" ? d.keyInterval - 1 : d.keyInterval;
    }
    if (avcodec_open2(c.get(), codec, nullptr) < 0)
        return false;
    d.encoder = std::move(c);
    d.raw = raw;
    return true;
}

bool CAviGraphWriter::ChooseCodec(int& codecChoice)
{
    Impl& d = *m_impl;
    d.encoder.reset();
    d.compressorChoice = 0;
    if (!d.open || d.running || codecChoice < kAviMjpeg || codecChoice > kAviVideo1)
        return false;
    const Compressor& entry = kCompressors[codecChoice - kAviMjpeg];
    std::string encoder = FindCompressor(entry.friendlyName);
    // A compressor that is missing, or that refuses this image size, is not used.
    if (encoder.empty() || !OpenEncoder(codecChoice, encoder)) {
        platform::MessageBox(entry.missingMessage);
        codecChoice = kAviCinepak;
        return false;
    }
    d.compressorChoice = codecChoice;
    return true;
}

int CAviGraphWriter::SwapCodec()
{
    Impl& d = *m_impl;
    if (!d.open || d.running)
        return 0;
    d.encoder.reset();
    d.compressorChoice = 0;
    if (theAviSettings.codecChoice != kAviUncompressed)
        ChooseCodec(theAviSettings.codecChoice);
    return 1;
}

int CAviGraphWriter::ShowCodecPropertyPages()
{
    Impl& d = *m_impl;
    if (!d.open)
        return 0;
    if (!d.compressorChoice)
        ChooseCodec(theAviSettings.codecChoice);
    if (!d.compressorChoice) {
        platform::MessageBox(kNoCompressorMessage);
        return 0;
    }
    if (d.compressorChoice != kAviMjpegQuality || !Pages()) {
        platform::MessageBox(kNoPagesMessage);
        return 0;
    }
    int quality = theAviSettings.mjpegQuality;
    if (!Pages()(kPagesCaption, quality))
        return 0;
    theAviSettings.mjpegQuality = std::clamp(quality, 1, 100);
    return 1;
}

int CAviGraphWriter::ShowVfwConfigDialog()
{
    platform::MessageBox(kNoPagesMessage);
    return -1;
}

int CAviGraphWriter::Run()
{
    Impl& d = *m_impl;
    if (!d.open || d.running || d.failed)
        return 0;
    auto fail = [&] {
        d.failed = true;
        return 0;
    };
    if (!d.encoder && !OpenEncoder(kAviUncompressed, "rawvideo"))
        return fail();
    if (!d.io.OpenWrite(d.file->Stream()) || !d.finisherSink.Open())
        return fail();
    d.muxer = NewAviMuxer(d.io.Get(), d.encoder.get(), d.raw, d.streamName);
    d.finisher = NewAviMuxer(d.finisherSink.Get(), d.encoder.get(), d.raw, d.streamName);
    if (!d.muxer || !d.finisher)
        return fail();
    d.stream = d.muxer->streams[0];
    if (avformat_write_header(d.muxer, nullptr) < 0 ||
        avformat_write_header(d.finisher, nullptr) < 0 || d.io.Failed() ||
        av_cmp_q(d.stream->time_base, d.finisher->streams[0]->time_base) != 0)
        return fail();
    d.running = true;
    return 1;
}

int CAviGraphWriter::PushBitmap(const CDib& image)
{
    Impl& d = *m_impl;
    if (!d.running || d.failed)
        return 1;
    if (!image.HasPixels() || image.GetWidth() != d.width || image.GetHeight() != d.height ||
        image.GetBitCount() != d.bitCount)
        return 1;
    return WriteFrame(&image);
}

// Encodes one image (null: drains the encoder) and writes the packets.
int CAviGraphWriter::WriteFrame(const CDib* image)
{
    Impl& d = *m_impl;
    AVCodecContext* enc = d.encoder.get();
    auto fail = [&] {
        d.failed = true;
        return 1;
    };
    AVFrame* frame = nullptr;
    if (image) {
        if (d.bitCount == 8)
            d.LoadPalette(*image);
        // The rows to encode, top down: the image's own, or converted to the encoder's format.
        const std::uint8_t* top = image->RowPtr(0);
        int stride = static_cast<int>(image->GetStride());
        if (!d.raw || d.bitCount == 32) {
            AVFrame* c = d.converted.get();
            if (!c->buf[0]) {
                c->format = enc->pix_fmt;
                c->width = d.width;
                c->height = d.height;
                if (av_frame_get_buffer(c, 0) < 0)
                    return fail();
            }
            if (av_frame_make_writable(c) < 0)
                return fail();
            SwsContext* s = sws_getCachedContext(d.sws.release(), d.width, d.height,
                                                 d.SourceFormat(), d.width, d.height, enc->pix_fmt,
                                                 SWS_BICUBIC, nullptr, nullptr, nullptr);
            d.sws.reset(s);
            if (!s)
                return fail();
            // The scaler's vector code reads past the ends of rows: it reads a padded copy.
            AVFrame* in = d.source.get();
            if (!in->buf[0]) {
                in->format = d.SourceFormat();
                in->width = d.width;
                in->height = d.height;
                if (av_frame_get_buffer(in, 0) < 0)
                    return fail();
            }
            const std::size_t rowBytes = static_cast<std::size_t>(d.width) * (d.bitCount / 8);
            for (int r = 0; r < d.height; ++r)
                std::memcpy(in->data[0] + static_cast<std::ptrdiff_t>(r) * in->linesize[0],
                            top + static_cast<std::ptrdiff_t>(r) * stride, rowBytes);
            if (d.bitCount == 8)
                std::memcpy(in->data[1], d.palette.data(), sizeof d.palette);
            sws_scale(s, in->data, in->linesize, 0, d.height, c->data, c->linesize);
            frame = c;
            top = c->data[0];
            stride = c->linesize[0];
        }
        if (d.raw) {
            // DIB rows go out last row first; the encoder takes its own copy of them.
            frame = d.view.get();
            av_frame_unref(frame);
            frame->format = enc->pix_fmt;
            frame->width = d.width;
            frame->height = d.height;
            frame->data[0] =
                const_cast<std::uint8_t*>(top) + static_cast<std::ptrdiff_t>(d.height - 1) * stride;
            frame->linesize[0] = -stride;
            if (enc->pix_fmt == AV_PIX_FMT_PAL8) {
                frame->data[1] = reinterpret_cast<std::uint8_t*>(d.palette.data());
                frame->linesize[1] = 4;
            }
        }
        frame->pts = d.frames;
        frame->pict_type = AV_PICTURE_TYPE_I;
        if (d.frameQuality > 0)
            frame->quality = d.frameQuality;
        if (enc->flags & AV_CODEC_FLAG_QSCALE) {
            int quality = d.compressorChoice == kAviMjpegQuality ? theAviSettings.mjpegQuality
                                                                 : kPlainMjpegQuality;
            frame->quality = QScaleOfQuality(quality) * FF_QP2LAMBDA;
        }
    }
    if (avcodec_send_frame(enc, frame) < 0)
        return fail();
    for (;;) {
        int r = avcodec_receive_packet(enc, d.packet.get());
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            break;
        if (r < 0)
            return fail();
        av_packet_rescale_ts(d.packet.get(), enc->time_base, d.stream->time_base);
        d.packet->stream_index = d.stream->index;
        const bool written = WritePacket(d.packet.get());
        av_packet_unref(d.packet.get());
        if (!written)
            return fail();
    }
    if (image)
        ++d.frames;
    return 0;
}

// One packet into the file, flushed through to it; only a packet the file holds whole goes on to
// the finisher.
bool CAviGraphWriter::WritePacket(AVPacket* packet)
{
    Impl& d = *m_impl;
    if (av_write_frame(d.muxer, packet) < 0)
        return false;
    avio_flush(d.io.Get());
    if (d.io.Failed() || std::fflush(d.file->Stream()) != 0)
        return false;
    const std::int64_t end = avio_seek(d.io.Get(), 0, SEEK_CUR);
    // Both muxers lay the file out alike; one that did not could not finish this file.
    if (av_write_frame(d.finisher, packet) < 0 ||
        avio_seek(d.finisherSink.Get(), 0, SEEK_CUR) != end) {
        avformat_free_context(d.finisher);
        d.finisher = nullptr;
        return false;
    }
    d.framesEnd = end;
    ++d.framesInFile;
    return true;
}

// Finishes the file with the frames it holds whole: whatever a failed packet left of itself is
// cut off and the finisher writes its trailer. When the index finds no room after the frames,
// the file keeps its frames without one (readers then walk the frames). False when the file
// cannot be finished.
bool CAviGraphWriter::FinishFile()
{
    Impl& d = *m_impl;
    if (!d.finisher || !d.file->TruncateTo(static_cast<std::uint64_t>(d.framesEnd)))
        return false;
    std::FILE* stream = d.file->Stream();
    d.finisherSink.Finish(fileno(stream), d.framesEnd);
    const bool trailer = av_write_trailer(d.finisher) >= 0;
    avio_flush(d.finisherSink.Get());
    if (!trailer || d.finisherSink.Failed())
        return false;
    if (d.finisherSink.IndexLeftOut()) {
        d.failed = true;
        if (!d.file->TruncateTo(static_cast<std::uint64_t>(d.framesEnd)))
            return false;
    } else if (CompleteOpenDml(fileno(stream), d.openDmlIndexes) == OpenDmlResult::WriteFailed) {
        // Without room for the OpenDML indexes the movie stays a whole AVI 1.0 file with its
        // frames and "idx1"; a write that failed may have damaged it.
        return false;
    }
    HeaderPatch patch;
    if (d.patchRate) {
        patch.microSecPerFrame =
            static_cast<std::uint32_t>(av_rescale(1000000, d.rate.den, d.rate.num));
        patch.scale = static_cast<std::uint32_t>(d.rate.den);
        patch.rate = static_cast<std::uint32_t>(d.rate.num);
    }
    if (d.headerScale > 0) {
        // As given, not reduced: 29970 / 1000 stays so.
        patch.scale = d.headerScale;
        patch.rate = d.headerRate;
        if (d.raw)
            patch.handler = FourCc("DIB ");
    }
    return PatchHeader(stream, patch);
}

void CAviGraphWriter::Stop()
{
    if (!m_impl)
        return;
    Impl& d = *m_impl;
    bool finished = false;
    if (d.running) {
        d.running = false;
        if (!d.failed && !d.discard)
            WriteFrame(nullptr);
        // A muxer whose packet failed is never asked for a trailer: the finisher writes it.
        finished = !d.discard && d.framesInFile > 0 && FinishFile();
    }
    d.FreeMuxers();
    if (d.file) {
        // A failed movie is reported once, here. A file that could not be finished is dropped
        // and the previous one stays.
        const bool kept = finished && d.file->Commit();
        if (!kept) {
            if (d.frames > 0 && !d.discard)
                d.failed = true;
            d.file->Abandon();
        }
        if (d.failed && !d.discard)
            ShowWriteError(d.path, kept ? d.framesInFile : 0);
        d.file.reset();
    }
    d.open = false;
}

void CAviGraphWriter::Abandon()
{
    if (m_impl)
        m_impl->discard = true;
    Stop();
}

bool CAviGraphWriter::IsOpen() const
{
    return m_impl->open;
}
bool CAviGraphWriter::IsRunning() const
{
    return m_impl->running;
}
bool CAviGraphWriter::HasCompressor() const
{
    return m_impl->compressorChoice != 0;
}
std::int64_t CAviGraphWriter::FramesWritten() const
{
    return m_impl->framesInFile;
}
