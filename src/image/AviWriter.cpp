#include "image/AviWriter.h"

#include "image/Dib.h"
#include "image/FfmpegSupport.h"
#include "platform/AtomicFile.h"
#include "platform/Ui.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>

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
constexpr int kPlainMjpegQuality = 85;

// JPEG quantiser scale (1 finest .. 31) of a quality in percent.
int QScaleOfQuality(int quality)
{
    quality = std::clamp(quality, 1, 100);
    return 1 + (100 - quality) * 30 / 99;
}

// Writes the frame rate into the main header (dwMicroSecPerFrame) and the video stream header
// (dwScale, dwRate), which the muxer puts at these offsets.
bool PatchHeaderRate(std::FILE* file, AVRational rate)
{
    auto put = [file](long offset, std::uint32_t value) {
        std::uint8_t bytes[4] = {std::uint8_t(value), std::uint8_t(value >> 8),
                                 std::uint8_t(value >> 16), std::uint8_t(value >> 24)};
        return std::fseek(file, offset, SEEK_SET) == 0 && std::fwrite(bytes, 1, 4, file) == 4;
    };
    auto microseconds = static_cast<std::uint32_t>(av_rescale(1000000, rate.den, rate.num));
    bool ok = put(32, microseconds) && put(128, static_cast<std::uint32_t>(rate.den)) &&
              put(132, static_cast<std::uint32_t>(rate.num));
    return std::fseek(file, 0, SEEK_END) == 0 && ok;
}

void ShowWriteError(const std::filesystem::path& path)
{
    platform::MessageBox("Movie Error: cannot write the AVI file!\n" + path.string());
}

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

struct CAviGraphWriter::Impl {
    ~Impl()
    {
        if (muxer)
            avformat_free_context(muxer);
    }

    bool open = false;
    bool running = false;
    bool failed = false;
    bool discard = false;  // Abandon: the target is left as it was, silently
    int width = 0;
    int height = 0;
    int bitCount = 0;
    AVRational rate{0, 1};
    AVRational streamRate{0, 1};  // set by SetStreamRate; 0 / 1 uses AviPlaybackRate
    std::filesystem::path path;
    std::unique_ptr<platform::AtomicFile> file;
    movie::IoContext io;
    AVFormatContext* muxer = nullptr;
    AVStream* stream = nullptr;
    int compressorChoice = 0;  // 0: none, frames go out uncompressed
    movie::CodecContextPtr encoder;
    bool raw = false;
    movie::FramePtr source;
    movie::FramePtr converted;
    movie::FramePtr view;
    movie::PacketPtr packet;
    movie::SwsPtr sws;
    std::array<std::uint32_t, 256> palette{};
    std::int64_t frames = 0;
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

bool CAviGraphWriter::Open(const CDib& firstImage, const std::filesystem::path& path)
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
        ShowWriteError(path);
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
    if (theAviSettings.codecChoice != kAviUncompressed)
        ChooseCodec(theAviSettings.codecChoice);
    return true;
}

void CAviGraphWriter::SetStreamRate(std::uint32_t rate, std::uint32_t scale)
{
    AVRational q{0, 1};
    if (rate > 0 && scale > 0 && rate <= 0x7FFFFFFFu && scale <= 0x7FFFFFFFu) {
        const std::uint32_t common = std::gcd(rate, scale);
        q = {static_cast<int>(rate / common), static_cast<int>(scale / common)};
    }
    m_impl->streamRate = q;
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
    c->thread_count = 0;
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
    if (!d.io.OpenWrite(d.file->Stream()))
        return fail();
    if (avformat_alloc_output_context2(&d.muxer, nullptr, "avi", nullptr) < 0 || !d.muxer)
        return fail();
    d.muxer->pb = d.io.Get();
    d.muxer->flags |= AVFMT_FLAG_CUSTOM_IO;
    d.stream = avformat_new_stream(d.muxer, nullptr);
    if (!d.stream || avcodec_parameters_from_context(d.stream->codecpar, d.encoder.get()) < 0)
        return fail();
    d.stream->time_base = d.encoder->time_base;
    d.stream->avg_frame_rate = d.encoder->framerate;
    d.stream->r_frame_rate = d.encoder->framerate;
    // DIB rows: bottom up, with a positive height in the stream format.
    if (d.raw)
        av_opt_set_int(d.muxer->priv_data, "flipped_raw_rgb", 1, 0);
    if (avformat_write_header(d.muxer, nullptr) < 0 || d.io.Failed())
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
        r = av_interleaved_write_frame(d.muxer, d.packet.get());
        av_packet_unref(d.packet.get());
        if (r < 0)
            return fail();
    }
    if (d.io.Failed())
        return fail();
    if (image)
        ++d.frames;
    return 0;
}

void CAviGraphWriter::Stop()
{
    if (!m_impl)
        return;
    Impl& d = *m_impl;
    if (d.running) {
        d.running = false;
        if (!d.failed && !d.discard)
            WriteFrame(nullptr);
        if (av_write_trailer(d.muxer) < 0)
            d.failed = true;
        avio_flush(d.io.Get());
        if (d.io.Failed())
            d.failed = true;
        if (d.patchRate && !d.failed && !PatchHeaderRate(d.file->Stream(), d.rate))
            d.failed = true;
    }
    if (d.muxer) {
        avformat_free_context(d.muxer);
        d.muxer = nullptr;
        d.stream = nullptr;
    }
    if (d.file) {
        // A failed movie is reported once, here; the previous file stays.
        if (d.frames > 0 && !d.failed && !d.discard) {
            if (!d.file->Commit())
                ShowWriteError(d.path);
        } else {
            if (d.failed && !d.discard)
                ShowWriteError(d.path);
            d.file->Abandon();
        }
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
    return m_impl->frames;
}
