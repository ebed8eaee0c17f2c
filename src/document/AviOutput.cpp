#include "document/AviOutput.h"

#include "document/DocumentDialogs.h"
#include "image/AviWriter.h"
#include "platform/Ui.h"

#include <cmath>

namespace {

// The image as it is written: an 8-bit image as a 24-bit copy while the conversion is on.
const CDib* FrameOf(const CDib& image, std::unique_ptr<CDib>& copy)
{
    if (!theAviSettings.convertToRgb || image.GetBitCount() == 24)
        return &image;
    copy = std::make_unique<CDib>();
    return copy->CreateRgbFromGrey(&image) ? copy.get() : &image;
}

}  // namespace

CAviOutput::CAviOutput() = default;

CAviOutput::~CAviOutput()
{
    Close();
}

int CAviOutput::Start(const CDib& image, const std::string& path)
{
    m_pWriter.reset();
    m_nAviOutFrames = 0;
    std::unique_ptr<CDib> copy;
    const CDib* frame = FrameOf(image, copy);
    if (const BITMAPINFOHEADER* header = frame->GetHeader())
        m_aviOutFormat = *header;

    auto writer = std::make_unique<CAviGraphWriter>();
    bool started = false;
    if (theAviSettings.method == 0) {
        // The stream header of the old AVI 1.0 writer: rate / scale is the output rate itself,
        // 29.97 fps as 29970 / 1000, the stream named as it named its first; the compression
        // options, shown cleared, choose the compressor.
        const double rate = std::round(AviPlaybackRate * 1000.0);
        if (rate >= 1.0 && rate <= 2.0e9)
            writer->SetStreamHeader(static_cast<std::uint32_t>(rate), 1000, kAviStreamName);
        // A movie under 1 GB is a plain AVI 1.0 file, as that writer makes it.
        writer->SetOpenDmlIndexes(false);
        AviCompressOptions options;
        started = writer->Open(*frame, path, false) &&
                  GetDocumentDialogs().ChooseAviCompression(options) &&
                  writer->SetCompressOptions(options);
    } else {
        started = writer->Open(*frame, path) && GetDocumentDialogs().ChooseAviCodec(*writer);
    }
    // A movie that cannot be started (the writer has said why), or whose compression choice is
    // cancelled, ends the run's AVI output.
    if (!started || !writer->Run() || writer->PushBitmap(*frame) != 0) {
        writer->Stop();
        m_nAviOutTotal = 0;
        return 0;
    }
    m_nAviOutFrames = 1;
    m_pWriter = std::move(writer);
    return 1;
}

int CAviOutput::Append(const CDib& image)
{
    if (!m_pWriter)
        return 0;
    std::unique_ptr<CDib> copy;
    const CDib* frame = FrameOf(image, copy);
    if (frame->GetWidth() != m_aviOutFormat.biWidth ||
        frame->GetHeight() != m_aviOutFormat.biHeight ||
        frame->GetBitCount() != m_aviOutFormat.biBitCount) {
        platform::Beep(0);
        platform::MessageBox(kAviFormatChangedMessage, platform::kAppCaption,
                             platform::Icon::Warning);
        Close();
        return 0;
    }
    if (m_nAviOutFrames < m_nAviOutTotal) {
        if (m_pWriter->PushBitmap(*frame) != 0) {
            Close();
            return 0;
        }
        ++m_nAviOutFrames;
    }
    if (m_nAviOutFrames >= m_nAviOutTotal)
        Close();
    return 1;
}

void CAviOutput::Close()
{
    if (m_pWriter) {
        m_pWriter->Stop();
        m_pWriter.reset();
    }
    m_nAviOutTotal = 0;
}

void CAviOutput::Abandon()
{
    if (m_pWriter) {
        m_pWriter->Abandon();
        m_pWriter.reset();
    }
    m_nAviOutTotal = 0;
}

bool CAviOutput::FitsFormat(const CDib& image) const
{
    int bits = image.GetBitCount();
    if (theAviSettings.convertToRgb && bits == 8)
        bits = 24;
    return image.GetWidth() == m_aviOutFormat.biWidth &&
           image.GetHeight() == m_aviOutFormat.biHeight && bits == m_aviOutFormat.biBitCount;
}
