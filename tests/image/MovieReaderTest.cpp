// The movie reader against ffmpeg: frame counts as ffprobe counts them, frame N as ffmpeg decodes
// it, in any order of seeks; the counting rules; still images; bad input.

#include "MovieFixtures.h"
#include "support/MovieSettingsGuard.h"
#include "image/Dib.h"
#include "image/MovieReader.h"
#include "platform/Ui.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <thread>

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

// Every container and codec ffmpeg makes here, with and without B-frames: the count is the one
// `ffprobe -count_frames` gives, and reading in order, backwards, 50 random seeks, the first and
// the last frame each give frame n: the number its pixels carry, and exactly the picture ffmpeg
// decodes for n. One test per movie, so that they run side by side.
class EveryContainer : public MovieGlobals, public ::testing::WithParamInterface<Movie> {};

TEST_P(EveryContainer, GivesFrameNAfterEverySeek)
{
    REQUIRE_TOOL("ffmpeg");
    REQUIRE_TOOL("ffprobe");
    const Movie& m = GetParam();
    auto path = PathOf(m.name);
    int probed = ProbeFrameCount(path);
    ASSERT_EQ(probed, m.frames);
    std::vector<std::string> expected = DecodeAllFrames(path, m.width, m.height);
    ASSERT_EQ(static_cast<int>(expected.size()), m.frames);
    for (int n = 0; n < m.frames; ++n)
        ASSERT_EQ(NumberInPixels(expected[n], m.width, m.height), n) << "as ffmpeg made it";

    CMovieReader reader;
    ASSERT_EQ(reader.Open(path.string()), 1);
    EXPECT_EQ(reader.m_lastFrame + 1, probed);
    EXPECT_EQ(reader.m_width, m.width);
    EXPECT_EQ(reader.m_height, m.height);
    EXPECT_EQ(reader.m_bitCount, 24);
    EXPECT_EQ(reader.m_bufferSize, int(CDib::StrideFor(m.width, 24)) * m.height);

    const int last = m.frames - 1;
    std::vector<int> order;
    for (int n = 0; n <= last; ++n)
        order.push_back(n);
    for (int n = last; n >= 0; --n)
        order.push_back(n);
    std::mt19937 random(14);
    for (int i = 0; i < 50; ++i)
        order.push_back(std::uniform_int_distribution<int>(0, last)(random));
    order.insert(order.end(), {0, last, 0, last - 1, last});
    if (m.width > 64)  // large frames (DV): a short jumble keeps the test quick
        order = {0, 1, last, 3, 2, last - 1, 0};
    for (std::size_t i = 0; i < order.size(); ++i) {
        const int n = order[i];
        CDib image;
        ASSERT_TRUE(reader.ReadFrame(n, image)) << "read " << i << ", frame " << n;
        ASSERT_EQ(reader.GetCurrentFrame(), n);
        const std::string pixels = Packed(image);
        ASSERT_EQ(NumberInPixels(pixels, m.width, m.height), n) << "read " << i;
        ASSERT_EQ(MaxDifference(pixels, expected[n]), 0) << "read " << i << ", frame " << n;
    }
    // A few bytes per frame (and a few more per key frame).
    EXPECT_LE(reader.GetIndexBytes(), 40u * m.frames);
    EXPECT_TRUE(ui.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(MovieReading, EveryContainer, ::testing::ValuesIn(Movies()),
                         [](const ::testing::TestParamInfo<Movie>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// Reading on frame after frame never repositions the file, and the whole movie reads in order.
TEST_F(MovieReading, NextFrameDecodesOnWithoutSeeking)
{
    REQUIRE_TOOL("ffmpeg");
    for (const char* name : {"h264.mp4", "mpeg2.mpg", "ffv1.mkv"}) {
        SCOPED_TRACE(name);
        const Movie* m = &MovieNamed(name);
        std::vector<std::string> expected = DecodeAllFrames(PathOf(name), m->width, m->height);
        CMovieReader reader;
        ASSERT_EQ(reader.Open(PathOf(name).string()), 1);
        std::int64_t seeks = reader.GetFileSeekCount();
        for (int n = 0; n <= reader.m_lastFrame; ++n) {
            CDib image;
            ASSERT_TRUE(reader.ReadFrame(n, image)) << n;
            ASSERT_EQ(MaxDifference(Packed(image), expected[n]), 0) << n;
        }
        EXPECT_EQ(reader.GetFileSeekCount(), seeks);
        // Past the end there is nothing, and nothing stale is copied.
        EXPECT_EQ(reader.SeekFrame(reader.m_lastFrame + 1), kMovieSeekFailed);
        EXPECT_FALSE(WaitGraphMessage(&reader, 10000));
        std::vector<std::uint8_t> bits(reader.m_bufferSize);
        EXPECT_FALSE(reader.CopyCurrentBuffer(bits.data()));
    }
}

// Frames the worker decodes and converts ahead (here at once, racing the caller) are the same
// frames, whether taken as images or copied into a buffer, in order, with jumps and after seeks.
TEST_F(MovieReading, FramesDecodedAheadAreTheSameFrames)
{
    REQUIRE_TOOL("ffmpeg");
    struct Delay {
        int old = CMovieReader::SetDecodeAheadDelay(0);
        ~Delay() { CMovieReader::SetDecodeAheadDelay(old); }
    } delay;
    for (const char* name : {"h264.mp4", "mpeg2b.mpg", "mjpeg.avi", "ffv1.mkv"}) {
        SCOPED_TRACE(name);
        const Movie* m = &MovieNamed(name);
        auto path = PathOf(name);
        auto expected = DecodeAllFrames(path, m->width, m->height);
        CMovieReader reader;
        ASSERT_EQ(reader.Open(path.string()), 1);
        std::vector<int> order;
        for (int n = 0; n < m->frames; n += (n % 5 == 4) ? 3 : 1)
            order.push_back(n);
        order.insert(order.end(), {4, 5, 6, 7, 1, 2});
        std::vector<std::uint8_t> bits(reader.m_bufferSize);
        for (int n : order) {
            CDib image;
            ASSERT_TRUE(reader.ReadFrame(n, image)) << n;
            ASSERT_EQ(MaxDifference(Packed(image), expected[n]), 0) << n;
            ASSERT_TRUE(reader.CopyCurrentBuffer(bits.data()));
            ASSERT_EQ(std::memcmp(bits.data(), image.GetBits(), bits.size()), 0) << n;
        }
    }
}

TEST_F(MovieReading, APlayerGetsEveryFrameExactlyWithoutTheDelay)
{
    REQUIRE_TOOL("ffmpeg");
    for (const char* name : {"h264.mp4", "mjpeg.avi"}) {
        SCOPED_TRACE(name);
        const Movie* m = &MovieNamed(name);
        auto path = PathOf(name);
        auto expected = DecodeAllFrames(path, m->width, m->height);
        // A player slower than the worker (which then waits for room) and one faster (which
        // then waits for the frame the worker is decoding).
        for (int pauseUs : {300, 0}) {
            SCOPED_TRACE(pauseUs);
            CMovieReader reader;
            ASSERT_EQ(reader.Open(path.string()), 1);
            // Played forwards, then a jump back and played on with the player gone.
            reader.SetPlaying(true);
            std::vector<int> order;
            for (int n = 0; n < m->frames; ++n)
                order.push_back(n);
            order.insert(order.end(), {2, 3, 4});
            for (std::size_t i = 0; i < order.size(); ++i) {
                if (i == order.size() - 3)
                    reader.SetPlaying(false);
                CDib image;
                ASSERT_TRUE(reader.ReadFrame(order[i], image)) << order[i];
                ASSERT_EQ(MaxDifference(Packed(image), expected[order[i]]), 0) << order[i];
                std::this_thread::sleep_for(std::chrono::microseconds(pauseUs));
            }
        }
    }
}

// Frames shown one at a time decode on one thread; a run the user waits for decodes on frame
// threads. Both give exactly the frames ffmpeg decodes, and a reader open when a run starts or
// ends changes over at the next key frame (one repositioning of the file) or at the next seek,
// still giving the asked frame every time, whether the worker decodes ahead or not.
TEST_F(MovieReading, DecoderThreadsFollowTheReadingAndChangeOverExactly)
{
    REQUIRE_TOOL("ffmpeg");
    testsupport::TempDir dir;
    // Large enough for frame threads; B-frames, a key frame every 8 frames.
    const int width = 640, height = 368, frames = 26;
    auto path = dir / "threads.mp4";
    auto r = RunTool({"ffmpeg",
                      "-v",
                      "error",
                      "-y",
                      "-f",
                      "lavfi",
                      "-i",
                      "testsrc2=s=640x368:r=25,trim=end_frame=26",
                      "-c:v",
                      "libx264",
                      "-preset",
                      "veryfast",
                      "-g",
                      "8",
                      "-sc_threshold",
                      "0",
                      "-bf",
                      "3",
                      "-pix_fmt",
                      "yuv420p",
                      path.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> expected = DecodeAllFrames(path, width, height);
    ASSERT_EQ(expected.size(), std::size_t(frames));
    const bool severalCores = std::thread::hardware_concurrency() > 1;
    auto readAs = [&](CMovieReader& reader, int n) {
        CDib image;
        return reader.ReadFrame(n, image) && MaxDifference(Packed(image), expected[n]) == 0;
    };

    {
        CMovieReader shown;
        ASSERT_EQ(shown.Open(path.string()), 1);
        EXPECT_EQ(shown.GetDecoderThreadCount(), 1);
        CMovieReader::UnpacedRun run;
        CMovieReader bulk;
        ASSERT_EQ(bulk.Open(path.string()), 1);
        if (severalCores) {
            EXPECT_GT(bulk.GetDecoderThreadCount(), 1);
        }
        for (int n = 0; n < frames; ++n)
            ASSERT_TRUE(readAs(bulk, n)) << n;
    }

    for (int delay : {8, 0}) {
        SCOPED_TRACE(delay);
        struct Delay {
            int old;
            ~Delay() { CMovieReader::SetDecodeAheadDelay(old); }
        } restore{CMovieReader::SetDecodeAheadDelay(delay)};
        CMovieReader reader;
        ASSERT_EQ(reader.Open(path.string()), 1);
        const std::int64_t seeks = reader.GetFileSeekCount();
        std::optional<CMovieReader::UnpacedRun> run;
        for (int n = 0; n < frames; ++n) {
            // A run starts and ends in the middle of a group of pictures.
            if (n == 3)
                run.emplace();
            if (n == 19)
                run.reset();
            ASSERT_TRUE(readAs(reader, n)) << n;
            if (n == 7) {
                EXPECT_EQ(reader.GetDecoderThreadCount(), 1) << "changed over before the key";
            }
            if ((n == 8 || n == 23) && severalCores) {
                EXPECT_GT(reader.GetDecoderThreadCount(), 1) << n;
            }
        }
        EXPECT_EQ(reader.GetDecoderThreadCount(), 1) << "back at the key frame 24";
        EXPECT_EQ(reader.GetFileSeekCount(), seeks + 2);
        // A seek changes over at once.
        run.emplace();
        ASSERT_TRUE(readAs(reader, 17));
        if (severalCores) {
            EXPECT_GT(reader.GetDecoderThreadCount(), 1);
        }
        for (int n : {18, 19, 3, 25})
            ASSERT_TRUE(readAs(reader, n)) << n;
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
        EXPECT_EQ(MaxDifference(Packed(image), expected[n]), 0) << n;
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
        EXPECT_EQ(MaxDifference(Packed(image), SelectFrame(path, n)), 0) << n;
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
    EXPECT_EQ(MaxDifference(Packed(image), expected[7]), 0);
    // A second copy of the same frame needs no new seek.
    EXPECT_TRUE(reader.CopyCurrentBuffer(image.GetBits()));
}

// The offset of the data of video chunk `n` of an AVI file, and its size.
std::pair<std::size_t, std::size_t> AviChunk(const std::string& bytes, int n)
{
    std::size_t at = bytes.find("movi");
    for (int k = 0; at != std::string::npos; ++k) {
        std::size_t dc = bytes.find("00dc", at), db = bytes.find("00db", at);
        at = std::min(dc, db);
        if (at == std::string::npos || at + 8 > bytes.size())
            break;
        std::uint32_t size = 0;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        if (k == n)
            return {at + 8, size};
        at += 8 + size;
    }
    return {std::string::npos, 0};
}

// A movie cut off in a frame holds fewer frames than its header claims. It counts the frames wholly
// in the file (ffprobe also counts a frame cut short when its part decodes, but that part is not
// the frame), reads each of them exactly, and refuses frames past the cut without copying a stale
// one.
TEST_F(MovieReading, CutOffMovieCountsTheFramesItHolds)
{
    REQUIRE_TOOL("ffmpeg");
    REQUIRE_TOOL("ffprobe");
    testsupport::TempDir dir;
    struct Case {
        const char* movie;
        int chunk;     // cut in the data of this frame ...
        double share;  // ... after this share of its bytes
    };
    for (const Case& c : {Case{"raw.avi", 12, 0.5}, Case{"mjpeg.avi", 12, 0.9},
                          Case{"mjpeg.avi", 12, 0.05}, Case{"mjpeg.avi", 19, 1.0}}) {
        SCOPED_TRACE(std::string(c.movie) + " " + std::to_string(c.share));
        std::string bytes = testsupport::ReadFile(PathOf(c.movie));
        const auto whole = DecodeAllFrames(PathOf(c.movie), 64, 48);
        auto [data, size] = AviChunk(bytes, c.chunk);
        ASSERT_NE(data, std::string::npos);
        auto cut = dir / (std::to_string(c.chunk) + "-" + std::to_string(c.share) + c.movie);
        testsupport::WriteFile(cut, bytes.substr(0, data + std::size_t(size * c.share)));
        const int held = c.share < 1.0 ? c.chunk : c.chunk + 1;
        ASSERT_GE(ProbeFrameCount(cut), held);

        CMovieReader reader;
        ASSERT_EQ(reader.Open(cut.string()), 1);
        EXPECT_EQ(reader.m_lastFrame + 1, held);
        for (int n : {held - 1, 0, 5, held - 2, 3}) {
            CDib image;
            ASSERT_TRUE(reader.ReadFrame(n, image)) << n;
            EXPECT_EQ(MaxDifference(Packed(image), whole[n]), 0) << n;
        }
        EXPECT_EQ(reader.SeekFrame(held), kMovieSeekFailed);
        EXPECT_TRUE(reader.HasPendingError());
        EXPECT_FALSE(WaitGraphMessage(&reader, 10000));
        std::vector<std::uint8_t> bits(reader.m_bufferSize);
        EXPECT_FALSE(reader.CopyCurrentBuffer(bits.data()));
        EXPECT_EQ(reader.GetCurrentFrame(), -1);
        CDib image;
        ASSERT_TRUE(reader.ReadFrame(2, image));
        EXPECT_EQ(MaxDifference(Packed(image), whole[2]), 0);
    }
    EXPECT_TRUE(ui.messages.empty());
}

// A frame whose packet is in the file but does not decode: the read fails with the movie message,
// once per movie, and copies nothing; the frames around it read as before, in any order.
TEST_F(MovieReading, DamagedFrameFailsWithTheMovieMessage)
{
    REQUIRE_TOOL("ffmpeg");
    auto path = PathOf("mjpeg.avi");
    auto expected = DecodeAllFrames(path, 64, 48);
    std::string bytes = testsupport::ReadFile(path);
    auto [data, size] = AviChunk(bytes, 5);
    ASSERT_NE(data, std::string::npos);
    std::fill_n(bytes.begin() + data, size, '\0');
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "damaged.avi", bytes);

    CMovieReader reader;
    ASSERT_EQ(reader.Open((dir / "damaged.avi").string()), 1);
    EXPECT_EQ(reader.m_lastFrame, 19);  // the packet is there
    CDib image;
    for (int n = 0; n < 5; ++n)
        ASSERT_TRUE(reader.ReadFrame(n, image)) << n;
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(reader.SeekFrame(5), kMovieSeekFailed);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Movie Error: frame 5 cannot be decoded!");
    EXPECT_TRUE(reader.HasPendingError());
    EXPECT_FALSE(WaitGraphMessage(&reader, 10000));
    std::vector<std::uint8_t> bits(reader.m_bufferSize);
    EXPECT_FALSE(reader.CopyCurrentBuffer(bits.data()));
    // Said once; the other frames still read.
    EXPECT_FALSE(reader.ReadFrame(5, image));
    EXPECT_EQ(ui.messages.size(), 1u);
    for (int n : {6, 4, 19, 7}) {
        ASSERT_TRUE(reader.ReadFrame(n, image)) << n;
        EXPECT_EQ(MaxDifference(Packed(image), expected[n]), 0) << n;
    }
}

// An MPEG-2 movie cut in half: the decoder patches its last, damaged frame from the frame before
// and flags it (ffmpeg reports "corrupt decoded frame"). That frame is not counted, instead of
// passing for itself; every other frame reads as the whole movie's frame, in order and after
// seeks, without a message.
TEST_F(MovieReading, CorruptDecodedFrameIsNotCounted)
{
    REQUIRE_TOOL("ffmpeg");
    const Movie& movie = MovieNamed("mpeg2.mpg");
    const auto whole = PathOf(movie.name);
    const auto expected = DecodeAllFrames(whole, movie.width, movie.height);
    const std::string bytes = testsupport::ReadFile(whole);
    testsupport::TempDir dir;
    const auto half = dir / "half.mpg";
    testsupport::WriteFile(half, bytes.substr(0, bytes.size() / 2));
    const auto decoded =
        RunTool({"ffmpeg", "-v", "warning", "-i", half.string(), "-f", "null", "-"});
    ASSERT_NE(decoded.err.find("corrupt decoded frame"), std::string::npos) << decoded.err;
    const int frames = static_cast<int>(DecodeAllFrames(half, movie.width, movie.height).size());

    CMovieReader reader;
    ASSERT_EQ(reader.Open(half.string()), 1);
    const int last = static_cast<int>(reader.m_lastFrame);
    EXPECT_EQ(last + 1, frames - 1);
    std::vector<int> order;
    for (int n = 0; n <= last; ++n)
        order.push_back(n);
    for (int n : {last, 2, last - 1, last, 0})
        order.push_back(n);
    for (int n : order) {
        CDib image;
        ASSERT_TRUE(reader.ReadFrame(n, image)) << n;
        EXPECT_EQ(NumberInPixels(Packed(image), movie.width, movie.height), n) << n;
        EXPECT_EQ(MaxDifference(Packed(image), expected[n]), 0) << n;
    }
    EXPECT_EQ(reader.SeekFrame(last + 1), kMovieSeekFailed);
    EXPECT_TRUE(ui.messages.empty());
}

// Movies cut short (a copy stopped half way), and an AVI without its index (what a recorder that
// stopped short leaves). A cut may drop B pictures shown before the last reference picture (its
// place is then not known), stop in a picture whose missing slices the decoder passes over, or cut
// off the last frame's chunk so that its part decodes to garbage; without the index the demuxer
// calls every packet a key frame. Every frame the reader counts is the whole movie's frame n,
// exactly, in order and after seeks; the frames ffmpeg decodes right from the cut copy are
// counted, but for a few at the end whose place nothing in the file makes certain. A frame inside
// the counted stretch that does not decode keeps its number and fails with its message.
TEST_F(MovieReading, CutMovieGivesTheWholeMoviesFramesOnly)
{
    REQUIRE_TOOL("ffmpeg");
    testsupport::TempDir dir;
    struct Case {
        const char* name;
        int frames;
        std::vector<std::string> encode;
        std::vector<double> shares;  // of the file's bytes kept; 0: up to the AVI's index
        int uncertain = 0;  // frames the reader may refuse though ffmpeg decodes them right
    };
    const std::vector<std::string> b2 = {"-c:v", "mpeg2video", "-bf", "2", "-g", "12"};
    const std::vector<std::string> x264 = {"-c:v", "libx264", "-bf",      "3",
                                           "-g",   "24",      "-pix_fmt", "yuv420p"};
    const std::vector<std::string> x265 = {"-c:v",         "libx265",
                                           "-x265-params", "log-level=none:bframes=3:keyint=24",
                                           "-pix_fmt",     "yuv420p"};
    auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<Case> cases = {
        {"ps.mpg", 52, b2, {0.37, 0.50, 0.71}},
        {"ts.ts", 30, b2, {0.71, 0.90}},
        {"mpeg1.mpg", 40, {"-c:v", "mpeg1video"}, {0.90}},
        {"ffv1.avi", 80, {"-c:v", "ffv1", "-pix_fmt", "yuv420p"}, {1.0 / 3}},
        {"ffv1-keys.avi", 60, {"-c:v", "ffv1", "-g", "8", "-pix_fmt", "yuv420p"}, {0, 0.45}},
        {"msvideo1.avi", 40, {"-c:v", "msvideo1", "-g", "8"}, {0, 0.6}},
        {"h264.mkv", 60, x264, {0.45, 0.80}},
        {"h264.avi", 60, x264, {0.70, 0.90}},
        {"h264.mp4", 60, with(x264, {"-movflags", "+faststart"}), {0.65}},
        {"h264.ts", 60, with(x264, {"-f", "mpegts"}), {0.10, 0.60}},
        {"mpeg4.avi", 60, {"-c:v", "mpeg4", "-bf", "2", "-g", "12"}, {0.50, 0.75}},
        {"hevc.mkv", 60, x265, {0.75}},
        // Nothing marks where a bare stream ends: a picture cut short decodes without a word.
        // It keeps its place when frames after it are counted, and fails.
        {"h264.h264", 60, x264, {0.40, 0.75}, 3},
        {"h264-90.h264", 90, {"-c:v", "libx264", "-pix_fmt", "yuv420p"}, {0.364, 0.708}, 3},
        {"hevc.hevc", 60, x265, {0.645}, 3},
    };
    int damagedInside = 0;
    for (const Case& c : cases) {
        const auto whole = dir / c.name;
        std::vector<std::string> args = {
            "ffmpeg",   "-v",    "error", "-y",
            "-f",       "lavfi", "-i",    NumberedSource(64, 48, "25", c.frames),
            "-threads", "1"};
        args.insert(args.end(), c.encode.begin(), c.encode.end());
        args.push_back(whole.string());
        const auto made = RunTool(args);
        ASSERT_EQ(made.exitCode, 0) << made.err;
        const auto expected = DecodeAllFrames(whole, 64, 48);
        ASSERT_EQ(static_cast<int>(expected.size()), c.frames);
        const std::string bytes = testsupport::ReadFile(whole);
        for (double share : c.shares) {
            SCOPED_TRACE(std::string(c.name) + " cut at " + std::to_string(share));
            const std::size_t kept =
                share > 0 ? std::size_t(bytes.size() * share) : bytes.rfind("idx1");
            ASSERT_NE(kept, std::string::npos);
            const auto cut = dir / ("cut-" + std::string(c.name));
            testsupport::WriteFile(cut, bytes.substr(0, kept));
            // The frames of the cut copy that ffmpeg decodes right, up to the first wrong one.
            const auto decoded = DecodeAllFrames(cut, 64, 48);
            int right = 0;
            while (right < static_cast<int>(decoded.size()) &&
                   MaxDifference(decoded[right], expected[right]) == 0)
                ++right;

            ui.messages.clear();
            CMovieReader reader;
            if (reader.Open(cut.string()) != 1) {
                // Nothing to count.
                EXPECT_LE(right, c.uncertain);
                continue;
            }
            const int last = static_cast<int>(reader.m_lastFrame);
            EXPECT_GE(last + 1, right - c.uncertain);
            std::vector<int> order;
            for (int n = 0; n <= last; ++n)
                order.push_back(n);
            for (int n : {last, 0, last / 2, 1, last - 1, last / 3})
                if (n >= 0 && n <= last)
                    order.push_back(n);
            std::set<int> damaged;
            for (int n : order) {
                CDib image;
                if (!reader.ReadFrame(n, image)) {
                    // Only a frame ffmpeg gets wrong too, with frames after it that read right.
                    EXPECT_TRUE(n >= right - c.uncertain && n < last) << n << " of " << last + 1;
                    damaged.insert(n);
                    continue;
                }
                if (MaxDifference(Packed(image), expected[n]) != 0) {
                    ADD_FAILURE() << "frame " << n << " of " << last + 1 << " is not the movie's";
                    break;
                }
            }
            EXPECT_EQ(reader.SeekFrame(last + 1), kMovieSeekFailed);
            ASSERT_LE(damaged.size(), 1u);
            ASSERT_EQ(ui.messages.size(), damaged.size());
            if (!damaged.empty()) {
                ++damagedInside;
                EXPECT_EQ(ui.messages[0].text, "Movie Error: frame " +
                                                   std::to_string(*damaged.begin()) +
                                                   " cannot be decoded!");
            }
        }
    }
    EXPECT_GT(damagedInside, 0) << "no cut left a damaged frame inside the counted stretch";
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

// 4:4:4 colour (what MJPEG from RGB sources holds) converts, in place, to exactly the pixels
// ffmpeg shows, in every row.
TEST_F(MovieReading, FourFourFourColourConvertsExactly)
{
    REQUIRE_TOOL("ffmpeg");
    testsupport::TempDir dir;
    struct Case {
        const char* name;
        std::vector<std::string> encode;
    };
    for (const Case& c : {Case{"rgb.avi", {"-c:v", "mjpeg", "-q:v", "3"}},
                          Case{"yuv444.mkv", {"-c:v", "ffv1", "-pix_fmt", "yuv444p"}}}) {
        SCOPED_TRACE(c.name);
        auto path = dir / c.name;
        std::vector<std::string> args = {"ffmpeg",
                                         "-v",
                                         "error",
                                         "-f",
                                         "lavfi",
                                         "-i",
                                         "testsrc=s=320x240:r=25,trim=end_frame=4"};
        args.insert(args.end(), c.encode.begin(), c.encode.end());
        args.push_back(path.string());
        auto r = RunTool(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        auto expected = DecodeAllFrames(path, 320, 240);
        ASSERT_EQ(expected.size(), 4u);
        CMovieReader reader;
        ASSERT_EQ(reader.Open(path.string()), 1);
        for (int n : {0, 3, 1, 2}) {
            CDib image;
            ASSERT_TRUE(reader.ReadFrame(n, image));
            EXPECT_EQ(MaxDifference(Packed(image), expected[n]), 0) << n;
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
        EXPECT_EQ(MaxDifference(Packed(image), DecodeAllFrames(path, 24, 10).at(0)), 0);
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
    EXPECT_EQ(MaxDifference(Packed(image), DecodeAllFrames(PathOf("ffv1.mkv"), 64, 48)[17]), 0);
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
