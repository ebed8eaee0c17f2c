// The movie reader against ffmpeg: frame counts as ffprobe counts them, frame N as ffmpeg decodes
// it, in any order of seeks; the counting rules; still images; bad input.

#include "MovieFixtures.h"
#include "support/MovieSettingsGuard.h"
#include "image/Dib.h"
#include "image/MovieReader.h"
#include "platform/Ui.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

using namespace moviefixtures;
using testsupport::RunTool;

namespace {

// The process-wide rate settings, restored after each test.
class MovieGlobals : public ::testing::Test {
protected:
    MovieSettingsGuard m_settings;
    platform::ScopedRecordingUi ui;
};

// The image's pixels as packed BGR rows (the layout ffmpeg writes).
std::string Packed(const CDib& image)
{
    std::string out;
    std::size_t row = static_cast<std::size_t>(image.GetWidth()) * 3;
    for (int r = 0; r < image.GetHeight(); ++r)
        out.append(reinterpret_cast<const char*>(image.RowPtr(r)), row);
    return out;
}

int MaxDifference(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return 256;
    int worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, std::abs(int(std::uint8_t(a[i])) - int(std::uint8_t(b[i]))));
    return worst;
}

using MovieReading = MovieGlobals;

// Every container and codec: the count agrees with ffprobe, and frames read in a jumbled order
// (on, back, far, the last, repeated) are the frames ffmpeg decodes at those indices.
TEST_F(MovieReading, EveryContainerCountsAndSeeksLikeFfmpeg)
{
    REQUIRE_TOOL("ffmpeg");
    REQUIRE_TOOL("ffprobe");
    for (const Movie& m : Movies()) {
        SCOPED_TRACE(m.name);
        auto path = PathOf(m.name);
        int probed = ProbeFrameCount(path);
        ASSERT_EQ(probed, m.frames);
        std::vector<std::string> expected = DecodeAllFrames(path, m.width, m.height);
        ASSERT_EQ(static_cast<int>(expected.size()), m.frames);

        CMovieReader reader;
        ASSERT_EQ(reader.Open(path.string()), 1);
        EXPECT_EQ(reader.m_lastFrame + 1, probed);
        EXPECT_EQ(reader.m_width, m.width);
        EXPECT_EQ(reader.m_height, m.height);
        EXPECT_EQ(reader.m_bitCount, 24);
        EXPECT_EQ(reader.m_bufferSize, int(CDib::StrideFor(m.width, 24)) * m.height);

        const int last = m.frames - 1;
        std::vector<int> order = {0, 1, 2, last, last - 1, 5, 4, last / 2, 3, 3, 9, 8, 7, 0};
        for (int n : order) {
            n = std::min(n, last);
            SCOPED_TRACE(n);
            CDib image;
            ASSERT_TRUE(reader.ReadFrame(n, image));
            EXPECT_EQ(reader.GetCurrentFrame(), n);
            EXPECT_LE(MaxDifference(Packed(image), expected[n]), 0);
        }
    }
    EXPECT_TRUE(ui.messages.empty());
}

// Reading on frame after frame never repositions the file, and the whole movie reads in order.
TEST_F(MovieReading, NextFrameDecodesOnWithoutSeeking)
{
    REQUIRE_TOOL("ffmpeg");
    for (const char* name : {"h264.mp4", "mpeg2.mpg", "ffv1.mkv"}) {
        SCOPED_TRACE(name);
        const Movie* m = nullptr;
        for (const Movie& candidate : Movies())
            if (candidate.name == name)
                m = &candidate;
        ASSERT_NE(m, nullptr);
        std::vector<std::string> expected = DecodeAllFrames(PathOf(name), m->width, m->height);
        CMovieReader reader;
        ASSERT_EQ(reader.Open(PathOf(name).string()), 1);
        std::int64_t seeks = reader.GetFileSeekCount();
        for (int n = 0; n <= reader.m_lastFrame; ++n) {
            CDib image;
            ASSERT_TRUE(reader.ReadFrame(n, image)) << n;
            ASSERT_EQ(Packed(image), expected[n]) << n;
        }
        EXPECT_EQ(reader.GetFileSeekCount(), seeks);
        // Past the end there is nothing, and nothing stale is copied.
        EXPECT_EQ(reader.SeekFrame(reader.m_lastFrame + 1), kMovieSeekFailed);
        EXPECT_FALSE(WaitGraphMessage(&reader, 10000));
        std::vector<std::uint8_t> bits(reader.m_bufferSize);
        EXPECT_FALSE(reader.CopyCurrentBuffer(bits.data()));
    }
}

// In a program stream only some packets carry times; a seek may land on frames without one.
// Those cannot be placed, so the reader starts again earlier instead of failing.
TEST_F(MovieReading, ProgramStreamSeekLandingWithoutTimes)
{
    REQUIRE_TOOL("ffmpeg");
    testsupport::TempDir dir;
    auto path = dir / "untimed.mpg";
    auto r = RunTool({"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                      "color=c=black:s=64x48:r=25:d=1.2,format=yuv420p,"
                      "geq=lum='16+mod(N*11\\,200)+X/8':cb=128+Y/4:cr=128",
                      "-c:v", "mpeg2video", "-bf", "2", "-g", "12", "-q:v", "2", "-f", "vob",
                      path.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto expected = DecodeAllFrames(path, 64, 48);
    ASSERT_EQ(expected.size(), 30u);
    CMovieReader reader;
    ASSERT_EQ(reader.Open(path.string()), 1);
    for (int n : {0, 1, 2, 12, 29, 28, 15}) {
        CDib image;
        ASSERT_TRUE(reader.ReadFrame(n, image)) << n;
        EXPECT_EQ(Packed(image), expected[n]) << n;
    }
}

// The literal ffmpeg selection of frame N matches, B-frames included.
TEST_F(MovieReading, FrameNIsWhatSelectExtracts)
{
    REQUIRE_TOOL("ffmpeg");
    auto path = PathOf("h264.mp4");
    CMovieReader reader;
    ASSERT_EQ(reader.Open(path.string()), 1);
    for (int n : {23, 11, 12}) {
        CDib image;
        ASSERT_TRUE(reader.ReadFrame(n, image));
        EXPECT_EQ(Packed(image), SelectFrame(path, n)) << n;
    }
}

// The paused-player protocol the image loader follows: seek, wait, copy into a CDib of the
// reader's size.
TEST_F(MovieReading, SeekWaitCopyProtocol)
{
    REQUIRE_TOOL("ffmpeg");
    auto path = PathOf("raw.avi");
    auto expected = DecodeAllFrames(path, 64, 48);
    CMovieReader reader;
    ASSERT_EQ(reader.Open(path.string(), 1, 0), 1);
    // Open took its own paused event; nothing is pending now.
    EXPECT_FALSE(reader.DrainEvents());
    reader.SeekFrame(7);
    CDib image(reader.m_width, reader.m_height, reader.m_bitCount);
    ASSERT_TRUE(image.CreateSection());
    ASSERT_EQ(image.GetImageBytes(), std::size_t(reader.m_bufferSize));
    ASSERT_TRUE(WaitGraphMessage(&reader, 10000));
    ASSERT_TRUE(reader.CopyCurrentBuffer(image.GetBits()));
    EXPECT_EQ(Packed(image), expected[7]);
    // A second copy of the same frame needs no new seek.
    EXPECT_TRUE(reader.CopyCurrentBuffer(image.GetBits()));
}

// A seek that cannot reach its frame reports failure: no paused event, no copy, and the reader
// stays usable. Before, the previous frame was copied as if it were the asked one.
TEST_F(MovieReading, FailedSeekCopiesNoStaleFrame)
{
    REQUIRE_TOOL("ffmpeg");
    auto path = PathOf("mjpeg.avi");
    std::string bytes = testsupport::ReadFile(path);
    testsupport::TempDir dir;
    auto cut = dir / "cut.avi";
    // Keep the header and about half the frames; the index at the end is lost.
    testsupport::WriteFile(cut, bytes.substr(0, bytes.size() * 3 / 4));

    CMovieReader reader;
    ASSERT_EQ(reader.Open(cut.string()), 1);
    EXPECT_EQ(reader.m_lastFrame, 19);  // the header still claims every frame
    CDib image;
    ASSERT_TRUE(reader.ReadFrame(3, image));
    EXPECT_EQ(reader.SeekFrame(18), kMovieSeekFailed);
    EXPECT_TRUE(reader.HasPendingError());
    EXPECT_FALSE(WaitGraphMessage(&reader, 10000));
    std::vector<std::uint8_t> bits(reader.m_bufferSize);
    EXPECT_FALSE(reader.CopyCurrentBuffer(bits.data()));
    EXPECT_FALSE(reader.ReadFrame(19, image));
    EXPECT_EQ(reader.GetCurrentFrame(), -1);
    ASSERT_TRUE(reader.ReadFrame(2, image));
    EXPECT_EQ(Packed(image), DecodeAllFrames(path, 64, 48)[2]);
    EXPECT_TRUE(ui.messages.empty());
}

// Widths that are not a multiple of 8 or 16: the scaler's vector code writes past the rows it
// makes and, on tightly packed rows, leaves the last pixels of a row unconverted. Nothing may land
// outside the caller's buffer, and every pixel is the one ffmpeg shows.
TEST_F(MovieReading, ConversionStaysInsideTheBuffer)
{
    REQUIRE_TOOL("ffmpeg");
    testsupport::TempDir dir;
    struct Case {
        const char* format;
        int width, height;
    };
    for (const Case& c : {Case{"yuv420p", 30, 20}, Case{"yuv422p", 18, 6}, Case{"yuv420p", 2, 2},
                          Case{"gray12le", 3, 9}, Case{"yuv420p", 854, 4}}) {
        SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.width));
        auto path = dir / "odd.mkv";
        auto r = RunTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                          "testsrc2=s=" + std::to_string(c.width) + "x" + std::to_string(c.height) +
                              ":r=25,trim=end_frame=2",
                          "-c:v", "ffv1", "-pix_fmt", c.format, path.string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        CMovieReader reader;
        ASSERT_EQ(reader.Open(path.string()), 1);
        // ffmpeg may round the size to what the pixel format allows.
        const int width = reader.m_width, height = reader.m_height;
        ASSERT_LE(std::abs(width - c.width), 1);
        std::vector<std::uint8_t> bits(reader.m_bufferSize + 256, 0xA7);
        ASSERT_TRUE(reader.CopyCurrentBuffer(bits.data()));
        for (std::size_t i = reader.m_bufferSize; i < bits.size(); ++i)
            ASSERT_EQ(bits[i], 0xA7) << "written " << i - reader.m_bufferSize << " bytes past";
        if (reader.m_bitCount == 24) {
            std::string expected = DecodeAllFrames(path, width, height).at(0);
            std::size_t stride = reader.m_bufferSize / height;
            for (int row = 0; row < height; ++row)
                ASSERT_EQ(std::memcmp(bits.data() + row * stride, expected.data() + row * width * 3,
                                      width * 3),
                          0)
                    << row;
        }
    }
}

// Grey sources of 12 and 16 bits keep their samples in the 16-bit plane of an 8-bit image.
TEST_F(MovieReading, HighBitGreyKeepsSamples)
{
    REQUIRE_TOOL("ffmpeg");
    testsupport::TempDir dir;
    for (auto [format, bits] : {std::pair{"gray12le", 12}, std::pair{"gray16le", 16}}) {
        SCOPED_TRACE(format);
        auto path = dir / (std::string(format) + ".mkv");
        auto r = RunTool({"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                          std::string("color=c=black:s=40x30:r=25,trim=end_frame=6,format=") +
                              format + ",geq=lum='1000+N*37+X+3*Y'",
                          "-c:v", "ffv1", path.string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        CMovieReader reader;
        ASSERT_EQ(reader.Open(path.string()), 1);
        EXPECT_EQ(reader.m_bitCount, 8);
        EXPECT_EQ(reader.GetSampleBits(), bits);
        EXPECT_EQ(reader.m_lastFrame, 5);
        for (int n : {4, 1}) {
            CDib image;
            ASSERT_TRUE(reader.ReadFrame(n, image));
            ASSERT_TRUE(image.IsGrey());
            ASSERT_NE(image.GetSamples16(), nullptr);
            EXPECT_EQ(image.Row16(0)[0], 1000 + n * 37);
            EXPECT_EQ(image.Row16(29)[39], 1000 + n * 37 + 39 + 3 * 29);
        }
    }
}

// Still images open as one-frame movies; PICT, which nothing here decodes, says so.
TEST_F(MovieReading, StillImagesAreOneFrameMovies)
{
    REQUIRE_TOOL("ffmpeg");
    testsupport::TempDir dir;
    for (const char* name : {"still.png", "still.gif", "still.bmp", "still.tif"}) {
        SCOPED_TRACE(name);
        auto path = dir / name;
        auto r = RunTool({"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                          "color=c=0x204060:s=24x10,trim=end_frame=1", "-frames:v", "1", "-update",
                          "1", path.string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        CMovieReader reader;
        ASSERT_EQ(reader.Open(path.string()), 1);
        EXPECT_EQ(reader.m_lastFrame, 0);
        EXPECT_EQ(reader.m_width, 24);
        CDib image;
        ASSERT_TRUE(reader.ReadFrame(0, image));
        EXPECT_EQ(Packed(image), DecodeAllFrames(path, 24, 10).at(0));
        EXPECT_FALSE(reader.ReadFrame(1, image));
    }
    EXPECT_TRUE(ui.messages.empty());

    auto pict = dir / "picture.pct";
    testsupport::WriteFile(pict, std::string(600, '\0') + "\x00\x0a\x00\x00\x00\x00\x00\x10");
    CMovieReader reader;
    EXPECT_EQ(reader.Open(pict.string()), 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Movie Error: PICT images cannot be decoded here!");
}

// Missing, empty, foreign and broken files fail to open quietly (the caller names the file);
// no crash, nothing left open.
TEST_F(MovieReading, BadFilesFailToOpen)
{
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "empty.avi", "");
    testsupport::WriteFile(dir / "text.mp4", "this is not a movie at all\r\n");
    std::string noise(5000, '\0');
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<char>((i * 7919 + 13) % 251);
    testsupport::WriteFile(dir / "noise.mkv", noise);
    std::filesystem::create_directory(dir / "folder.avi");
    for (const char* name : {"missing.avi", "empty.avi", "text.mp4", "noise.mkv", "folder.avi"}) {
        SCOPED_TRACE(name);
        CMovieReader reader;
        EXPECT_EQ(reader.Open((dir / name).string()), 0);
        EXPECT_EQ(reader.SeekFrame(0), kMovieSeekFailed);
        EXPECT_FALSE(reader.DrainEvents());
        EXPECT_FALSE(WaitGraphMessage(&reader, 10));
    }
    EXPECT_FALSE(WaitGraphMessage(nullptr, 10));
    EXPECT_TRUE(ui.messages.empty());
}

// A movie whose header and index are whole but whose frames are all damaged cannot show frame 0.
TEST_F(MovieReading, MovieWithoutDecodableFramesNamesTheFailure)
{
    REQUIRE_TOOL("ffmpeg");
    std::string bytes = testsupport::ReadFile(PathOf("mjpeg.avi"));
    auto movi = bytes.find("movi");
    auto idx1 = bytes.find("idx1");
    ASSERT_NE(movi, std::string::npos);
    ASSERT_NE(idx1, std::string::npos);
    // Blank the JPEG data of every frame, keeping the chunk headers.
    for (std::size_t at = bytes.find("00dc", movi); at < idx1; at = bytes.find("00dc", at + 8)) {
        std::uint32_t size = 0;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        std::fill_n(bytes.begin() + at + 8, std::min<std::size_t>(size, idx1 - at - 8), '\0');
    }
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "blank.avi", bytes);
    CMovieReader reader;
    EXPECT_EQ(reader.Open((dir / "blank.avi").string()), 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Movie Error: MediaControl->Pause!");
}

// A movie in memory reads like the file.
TEST_F(MovieReading, OpensMovieInMemory)
{
    REQUIRE_TOOL("ffmpeg");
    std::string bytes = testsupport::ReadFile(PathOf("ffv1.mkv"));
    CMovieReader reader;
    ASSERT_EQ(reader.OpenMemory(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                                "ffv1.mkv"),
              1);
    EXPECT_EQ(reader.m_lastFrame, 29);
    CDib image;
    ASSERT_TRUE(reader.ReadFrame(17, image));
    EXPECT_EQ(Packed(image), DecodeAllFrames(PathOf("ffv1.mkv"), 64, 48)[17]);
}

// 8-bit sources can stay 8-bit with their colour table (the AVI frame reads need that).
TEST_F(MovieReading, KeepsIndexedFramesWhenAsked)
{
    REQUIRE_TOOL("ffmpeg");
    testsupport::TempDir dir;
    auto path = dir / "pal.avi";
    auto r = RunTool({"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                      "testsrc=s=30x20:r=25,trim=end_frame=4", "-c:v", "rawvideo", "-pix_fmt",
                      "pal8", path.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto expected = DecodeAllFrames(path, 30, 20);
    ASSERT_EQ(expected.size(), 4u);
    CMovieReader reader;
    reader.SetKeepIndexed(true);
    ASSERT_EQ(reader.Open(path.string()), 1);
    EXPECT_EQ(reader.m_bitCount, 8);
    CDib image;
    ASSERT_TRUE(reader.ReadFrame(3, image));
    ASSERT_EQ(image.GetBitCount(), 8);
    EXPECT_EQ(image.m_pixelKind, 1);
    // Index -> table gives the colour ffmpeg shows at every pixel.
    for (int row = 0; row < 20; ++row)
        for (int c = 0; c < 30; ++c) {
            const RGBQUAD& q = image.GetColorTable()[image.RowPtr(row)[c]];
            const char* bgr = expected[3].data() + (row * 30 + c) * 3;
            ASSERT_EQ(q.rgbBlue, std::uint8_t(bgr[0]));
            ASSERT_EQ(q.rgbGreen, std::uint8_t(bgr[1]));
            ASSERT_EQ(q.rgbRed, std::uint8_t(bgr[2]));
        }
}

// ------------------------------------------------------------------ counting rules

using MovieFrameCount = MovieGlobals;

TEST_F(MovieFrameCount, FramesAndMediaTime)
{
    struct Case {
        MovieTimeFormat format;
        std::optional<std::int64_t> duration;
        bool still;
        std::int64_t avg;
        std::optional<std::int64_t> last;
    };
    const Case cases[] = {
        {MovieTimeFormat::Frame, 30, false, 0, 29},
        {MovieTimeFormat::Frame, 1, false, 0, 0},
        {MovieTimeFormat::Frame, 0, false, 0, 0},  // -1 becomes 0
        {MovieTimeFormat::Frame, std::nullopt, true, 0, 0},
        {MovieTimeFormat::MediaTime, 100000000, false, 333667, 298},
        {MovieTimeFormat::MediaTime, 0, false, 0, 0},
        {MovieTimeFormat::MediaTime, std::nullopt, true, 0, 0},
    };
    AskMovieFrameRate = 0;
    for (const Case& c : cases) {
        MovieAvgTimePerFrame = c.avg;
        EXPECT_EQ(MovieLastFrameIndex(c.format, c.duration, c.still, "m.avi"), c.last);
    }
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(MovieLastFrameIndex(MovieTimeFormat::Frame, std::nullopt, false, "m.avi"),
              std::nullopt);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Movie Error: Abnormal number of frames!");
}

TEST_F(MovieFrameCount, AsksForTheRateWhenTheFileGivesNone)
{
    MovieAvgTimePerFrame = 0;
    MovieFrameRate = 29.97;
    MovieFrameDuration = 1e7 / 29.97;
    std::string askedName;
    std::int64_t askedDuration = 0;
    double askedFrameDuration = 0;
    std::optional<double> answer = 10.0;
    SetMovieFrameRateAsker([&](const std::string& name, std::int64_t duration, double frame) {
        askedName = name;
        askedDuration = duration;
        askedFrameDuration = frame;
        return answer;
    });
    // 12.5 s at 10 fps: 125 frames.
    EXPECT_EQ(MovieLastFrameIndex(MovieTimeFormat::MediaTime, 125000000, false, "m.mpg"), 124);
    EXPECT_EQ(askedName, "m.mpg");
    EXPECT_EQ(askedDuration, 125000000);
    EXPECT_NEAR(askedFrameDuration, 1e7 / 29.97, 1e-6);
    EXPECT_EQ(MovieFrameRateAsked, 1);
    EXPECT_DOUBLE_EQ(MovieFrameRate, 10.0);
    EXPECT_DOUBLE_EQ(MovieFrameDuration, 1e6);

    // Cancel keeps the rate, and still marks that the user was asked.
    MovieFrameRateAsked = 0;
    answer = std::nullopt;
    EXPECT_EQ(MovieLastFrameIndex(MovieTimeFormat::MediaTime, 125000000, false, "m.mpg"), 124);
    EXPECT_EQ(MovieFrameRateAsked, 1);
    EXPECT_DOUBLE_EQ(MovieFrameRate, 10.0);

    // Not asked at all: the current rate.
    AskMovieFrameRate = 0;
    MovieFrameRateAsked = 0;
    askedName.clear();
    MovieFrameDuration = 4e5;  // 25 fps
    EXPECT_EQ(MovieLastFrameIndex(MovieTimeFormat::MediaTime, 125000000, false, "m.mpg"), 311);
    EXPECT_TRUE(askedName.empty());
    EXPECT_EQ(MovieFrameRateAsked, 0);
    EXPECT_TRUE(ui.messages.empty());
}

// A rate of 0 (or an answer of 0) never divides anything: the count is refused.
TEST_F(MovieFrameCount, ZeroRateIsRefused)
{
    MovieAvgTimePerFrame = 0;
    AskMovieFrameRate = 1;
    SetMovieFrameRateAsker(
        [](const std::string&, std::int64_t, double) { return std::optional<double>(0.0); });
    MovieFrameDuration = 0;
    EXPECT_EQ(MovieLastFrameIndex(MovieTimeFormat::MediaTime, 125000000, false, "m.mpg"),
              std::nullopt);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Movie Error: Abnormal number of frames!");
}

}  // namespace
