#include "DocFakes.h"

#include "image/AviWriter.h"
#include "platform/Ui.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

namespace fs = std::filesystem;
using testsupport::RunTool;

namespace {

// An 8-bit grey image, 32 x 24, dark grey with one white pixel in the top row, left of centre.
std::unique_ptr<CDib> MarkedImage(int width = 32, int height = 24)
{
    auto image = std::make_unique<CDib>(width, height, 8);
    EXPECT_TRUE(image->MakeGreySection());
    for (int r = 0; r < height; ++r)
        std::memset(image->RowPtr(r), 40, static_cast<std::size_t>(width));
    image->RowPtr(0)[5] = 255;
    return image;
}

// The first video stream header of an AVI file as its bytes hold it: fccHandler, dwScale and
// dwRate of "strh", and the text of the stream's "strn" chunk.
struct StreamHeader {
    std::string handler;
    std::uint32_t scale = 0;
    std::uint32_t rate = 0;
    std::string name;
};

StreamHeader ReadStreamHeader(const fs::path& path)
{
    StreamHeader h;
    const std::string b = testsupport::ReadFile(path);
    const std::size_t strh = b.find("strh");
    if (strh == std::string::npos || strh + 40 > b.size())
        return h;
    h.handler = b.substr(strh + 12, 4);
    std::memcpy(&h.scale, b.data() + strh + 28, 4);
    std::memcpy(&h.rate, b.data() + strh + 32, 4);
    const std::size_t strn = b.find("strn", strh);
    if (strn != std::string::npos && strn + 8 <= b.size()) {
        std::uint32_t size = 0;
        std::memcpy(&size, b.data() + strn + 4, 4);
        h.name = b.substr(strn + 8, size);
        h.name = h.name.substr(0, h.name.find('\0'));
    }
    return h;
}

std::string Probe(const fs::path& path, const std::string& entries)
{
    auto r = RunTool({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                      "-show_entries", entries, "-of", "default=nw=1:nk=1", path.string()});
    std::string out = r.out;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// The grey values of frame `n` as ffmpeg decodes it, top row first.
std::string DecodeFrame(const fs::path& path, int n)
{
    auto r = RunTool({"ffmpeg", "-v", "error", "-i", path.string(), "-vf",
                      "select=eq(n\\," + std::to_string(n) + ")", "-frames:v", "1", "-f",
                      "rawvideo", "-pix_fmt", "gray", "-"});
    return r.out;
}

class AviOutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_TOOL("ffprobe");
        REQUIRE_TOOL("ffmpeg");
        m_settings = theAviSettings;
        m_rate = AviPlaybackRate;
        theAviSettings.codecChoice = kAviUncompressed;
        theAviSettings.convertToRgb = 1;
    }
    void TearDown() override
    {
        theAviSettings = m_settings;
        AviPlaybackRate = m_rate;
    }

    ScopedProfile profile;
    platform::ScopedRecordingUi ui;
    ScriptedDialogs dialogs;
    testsupport::TempDir dir;

private:
    AviSettings m_settings;
    double m_rate = 30.0;
};

// The AVI 1.0 path: the compression options are asked (cleared: full frames), not the codec
// dialog, and the stream header holds the rate as rate / scale over a scale of 1000 exactly,
// "DIB " as the handler of full frames and the name "Video #1".
TEST_F(AviOutputTest, StreamRateIsTheOutputRateOverAThousand)
{
    theAviSettings.method = 0;
    // The codec of the other path plays no part here.
    theAviSettings.codecChoice = kAviMjpeg;
    AviPlaybackRate = 29.97;
    const fs::path path = dir / "out.avi";
    auto image = MarkedImage();
    {
        CZorvelDoc doc;
        doc.m_aviOut.m_nAviOutTotal = 3;
        ASSERT_EQ(doc.WriteAviFromImages(*image, path.string()), 1);
        EXPECT_EQ(dialogs.codecAsked, 0);
        ASSERT_EQ(dialogs.compressionAsked, 1);
        EXPECT_EQ(dialogs.compressionShown[0].compressor, 0);
        EXPECT_TRUE(doc.IsAviOutputOpen());
        EXPECT_EQ(doc.m_aviOut.m_nAviOutFrames, 1);
        // Written as a 24-bit frame; the image itself stays as it was.
        EXPECT_EQ(doc.m_aviOut.m_aviOutFormat.biBitCount, 24);
        EXPECT_EQ(image->GetBitCount(), 8);
        EXPECT_EQ(image->RowPtr(0)[5], 255);
        EXPECT_EQ(doc.AppendAviFrame(*image), 1);
        EXPECT_EQ(doc.AppendAviFrame(*image), 1);
        // The total reached closes the movie.
        EXPECT_FALSE(doc.IsAviOutputOpen());
        EXPECT_EQ(doc.m_aviOut.m_nAviOutTotal, 0);
    }
    const StreamHeader header = ReadStreamHeader(path);
    EXPECT_EQ(header.rate, 29970u);
    EXPECT_EQ(header.scale, 1000u);
    EXPECT_EQ(header.handler, "DIB ");
    EXPECT_EQ(header.name, "Video #1");
    EXPECT_EQ(Probe(path, "stream=r_frame_rate"), "2997/100");
    EXPECT_EQ(Probe(path, "stream_tags=title"), "Video #1");
    EXPECT_EQ(Probe(path, "stream=nb_read_frames"), "3");
    EXPECT_EQ(Probe(path, "stream=codec_name,pix_fmt"), "rawvideo\nbgr24");

    // The marker of the top row is at the top of the decoded frame.
    const std::string frame = DecodeFrame(path, 0);
    ASSERT_EQ(frame.size(), 32u * 24u);
    EXPECT_EQ(static_cast<unsigned char>(frame[5]), 255);
    EXPECT_EQ(static_cast<unsigned char>(frame[23 * 32 + 5]), 40);
}

// The compressor the options choose writes the movie, with a key frame as often as they say; the
// stream header keeps its rate and name, the handler is the compressor's.
TEST_F(AviOutputTest, TheCompressionOptionsChooseTheCompressor)
{
    theAviSettings.method = 0;
    AviPlaybackRate = 29.97;
    const struct {
        int compressor;
        const char* codec;
        const char* handler;
    } cases[] = {{1, "cinepak", "cvid"}, {2, "msvideo1", "MSVC"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codec);
        ASSERT_EQ(AviCompressors()[static_cast<std::size_t>(c.compressor)].encoder,
                  std::string(c.codec));
        const fs::path path = dir / (std::string(c.codec) + ".avi");
        dialogs.compression = AviCompressOptions{c.compressor, 90, 3, 0};
        auto image = MarkedImage();
        {
            CZorvelDoc doc;
            doc.m_aviOut.m_nAviOutTotal = 7;
            ASSERT_EQ(doc.WriteAviFromImages(*image, path.string()), 1);
            for (int i = 1; i < 7; ++i)
                ASSERT_EQ(doc.AppendAviFrame(*image), 1);
        }
        EXPECT_EQ(Probe(path, "stream=codec_name"), c.codec);
        const StreamHeader header = ReadStreamHeader(path);
        EXPECT_EQ(header.handler, c.handler);
        EXPECT_EQ(header.rate, 29970u);
        EXPECT_EQ(header.scale, 1000u);
        EXPECT_EQ(header.name, "Video #1");
        // The key frames as the file's index marks them.
        const auto r = RunTool({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                "packet=flags", "-of", "csv=p=0", path.string()});
        EXPECT_EQ(r.out, "K_\n__\n__\nK_\n__\n__\nK_\n");
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(AviOutputTest, TheOtherWriterKeepsItsOwnRate)
{
    theAviSettings.method = 1;
    AviPlaybackRate = 29.97;
    const fs::path path = dir / "ds.avi";
    auto image = MarkedImage();
    {
        CZorvelDoc doc;
        doc.m_aviOut.m_nAviOutTotal = 2;
        ASSERT_EQ(doc.WriteAviFromImages(*image, path.string()), 1);
        doc.CloseAviOutput();
    }
    EXPECT_EQ(Probe(path, "stream=r_frame_rate"), "30000/1001");
    EXPECT_EQ(Probe(path, "stream=nb_read_frames"), "1");
}

TEST_F(AviOutputTest, CancelledOrFailedStartsEndTheRunsOutput)
{
    theAviSettings.method = 0;
    auto image = MarkedImage();
    CZorvelDoc doc;

    // Cancelled compression options: nothing open, nothing on disk.
    dialogs.compressionOk = false;
    doc.m_aviOut.m_nAviOutTotal = 5;
    EXPECT_EQ(doc.WriteAviFromImages(*image, (dir / "c.avi").string()), 0);
    EXPECT_FALSE(doc.IsAviOutputOpen());
    EXPECT_EQ(doc.m_aviOut.m_nAviOutTotal, 0);
    EXPECT_EQ(doc.m_aviOut.m_nAviOutFrames, 0);
    EXPECT_FALSE(fs::exists(dir / "c.avi"));
    EXPECT_EQ(doc.AppendAviFrame(*image), 0);

    // A file that cannot be created: reported once, and the run writes no more AVI frames.
    dialogs.compressionOk = true;
    for (int method : {0, 1}) {
        theAviSettings.method = method;
        ui.messages.clear();
        doc.m_aviOut.m_nAviOutTotal = 5;
        EXPECT_EQ(doc.WriteAviFromImages(*image, (dir / "no" / "such" / "x.avi").string()), 0);
        EXPECT_EQ(ui.messages.size(), 1u) << method;
        EXPECT_EQ(doc.m_aviOut.m_nAviOutTotal, 0) << method;
        EXPECT_EQ(doc.AppendAviFrame(*image), 0);
        EXPECT_EQ(ui.messages.size(), 1u);
    }
}

TEST_F(AviOutputTest, AFrameOfAnotherFormatClosesAMovieThatPlays)
{
    const fs::path path = dir / "f.avi";
    auto image = MarkedImage();
    auto other = MarkedImage(16, 24);
    CZorvelDoc doc;
    doc.m_aviOut.m_nAviOutTotal = 10;
    ASSERT_EQ(doc.WriteAviFromImages(*image, path.string()), 1);
    ASSERT_EQ(doc.AppendAviFrame(*image), 1);
    EXPECT_EQ(doc.AppendAviFrame(*other), 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text.rfind("ビットマップのフォーマットが変化しました。", 0), 0u);
    EXPECT_EQ(ui.beeps.size(), 1u);
    EXPECT_FALSE(doc.IsAviOutputOpen());
    EXPECT_EQ(doc.m_aviOut.m_nAviOutTotal, 0);
    EXPECT_EQ(Probe(path, "stream=nb_read_frames"), "2");
}

TEST_F(AviOutputTest, ClosingTheDocumentFinishesTheMovie)
{
    const fs::path path = dir / "closed.avi";
    auto image = MarkedImage();
    {
        CZorvelDoc doc;
        doc.m_aviOut.m_nAviOutTotal = 100;
        ASSERT_EQ(doc.WriteAviFromImages(*image, path.string()), 1);
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(doc.AppendAviFrame(*image), 1);
        EXPECT_FALSE(fs::exists(path));  // written aside until finished
    }
    EXPECT_EQ(Probe(path, "stream=nb_read_frames"), "5");
    auto r = RunTool({"ffmpeg", "-v", "error", "-i", path.string(), "-f", "null", "-"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
}

}  // namespace
