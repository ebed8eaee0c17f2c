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

// dwScale and dwRate of the first stream header of an AVI file.
std::pair<std::uint32_t, std::uint32_t> StreamScaleAndRate(const fs::path& path)
{
    const std::string b = testsupport::ReadFile(path);
    const std::size_t strh = b.find("strh");
    if (strh == std::string::npos || strh + 40 > b.size())
        return {0, 0};
    std::uint32_t scale, rate;
    std::memcpy(&scale, b.data() + strh + 28, 4);
    std::memcpy(&rate, b.data() + strh + 32, 4);
    return {scale, rate};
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

TEST_F(AviOutputTest, StreamRateIsTheOutputRateOverAThousand)
{
    theAviSettings.method = 0;
    AviPlaybackRate = 29.97;
    const fs::path path = dir / "out.avi";
    auto image = MarkedImage();
    {
        CZorvelDoc doc;
        doc.m_aviOut.m_nAviOutTotal = 3;
        ASSERT_EQ(doc.WriteAviFromImages(*image, path.string()), 1);
        EXPECT_EQ(dialogs.codecAsked, 1);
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
    const auto [scale, rate] = StreamScaleAndRate(path);
    ASSERT_GT(scale, 0u);
    EXPECT_EQ(std::uint64_t(rate) * 1000, std::uint64_t(scale) * 29970) << rate << "/" << scale;
    const std::string probed = Probe(path, "stream=r_frame_rate");
    EXPECT_EQ(probed, "2997/100");
    EXPECT_EQ(Probe(path, "stream=nb_read_frames"), "3");
    EXPECT_EQ(Probe(path, "stream=codec_name,pix_fmt"), "rawvideo\nbgr24");

    // The marker of the top row is at the top of the decoded frame.
    const std::string frame = DecodeFrame(path, 0);
    ASSERT_EQ(frame.size(), 32u * 24u);
    EXPECT_EQ(static_cast<unsigned char>(frame[5]), 255);
    EXPECT_EQ(static_cast<unsigned char>(frame[23 * 32 + 5]), 40);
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

    // Cancelled codec choice: nothing open, nothing on disk.
    dialogs.codecOk = false;
    doc.m_aviOut.m_nAviOutTotal = 5;
    EXPECT_EQ(doc.WriteAviFromImages(*image, (dir / "c.avi").string()), 0);
    EXPECT_FALSE(doc.IsAviOutputOpen());
    EXPECT_EQ(doc.m_aviOut.m_nAviOutTotal, 0);
    EXPECT_EQ(doc.m_aviOut.m_nAviOutFrames, 0);
    EXPECT_FALSE(fs::exists(dir / "c.avi"));
    EXPECT_EQ(doc.AppendAviFrame(*image), 0);

    // A file that cannot be created: reported once, and the run writes no more AVI frames.
    dialogs.codecOk = true;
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
