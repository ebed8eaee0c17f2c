/*
 * Tests ReadAviFrameRate and RewriteAviFrameRate on AVI files made by ffmpeg and checked with
 * ffprobe, skipping where the tools are missing. Bytes are read and patched at fixed offsets of
 * the header ffmpeg writes: 32 for dwMicroSecPerFrame, 128 and 132 for the first stream's dwScale
 * and rate, and 92 for the size of the first stream list, from which the second stream's header is
 * found. A rewrite changes these fields in place and, for an audio second stream, scales its
 * sample rate by the ratio of new to old video rate. Every refusal, of bad headers, bad rates,
 * read-only files or fifos, must return 0 and leave the bytes unchanged.
 */
#include "shell/AviRate.h"

#include "support/TestSupport.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::RunTool;
using testsupport::TempDir;

namespace {

// Copies four bytes at `at` into a value in host byte order, which matches the little-endian AVI
// fields on a little-endian host.
std::uint32_t U32At(const std::string& bytes, std::size_t at)
{
    std::uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

// Overwrites four bytes in place; the string keeps its length, so `at` + 4 must lie within it.
void PutU32At(std::string& bytes, std::size_t at, std::uint32_t v)
{
    std::memcpy(bytes.data() + at, &v, 4);
}

// A one-second AVI at `rate` fps made by ffmpeg, with PCM audio at 44100 Hz when asked.
fs::path MakeAvi(const TempDir& dir, const std::string& name, const std::string& rate, bool audio)
{
    const fs::path out = dir / name;
    // The lavfi test source gives 32x24 MJPEG video, so one second at 25 fps holds 25 frames, as
    // the reader test expects.
    std::vector<std::string> args{
        "ffmpeg", "-v",    "error", "-y",
        "-f",     "lavfi", "-i",    "testsrc=size=32x24:rate=" + rate + ":duration=1"};
    // Audio is a second lavfi input, a 440 Hz sine stored as 16-bit PCM, so the file gets a second
    // stream whose strh has type auds.
    if (audio)
        args.insert(args.end(),
                    {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=1", "-c:a",
                     "pcm_s16le"});
    args.insert(args.end(), {"-c:v", "mjpeg", "-f", "avi", out.string()});
    const auto r = RunTool(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return out;
}

// ffprobe's view of the video stream's rate as a number.
double ProbedRate(const fs::path& path)
{
    const auto r = RunTool({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                            "stream=r_frame_rate", "-of", "csv=p=0", path.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // ffprobe prints the rate as numerator/denominator; a plain number is parsed whole.
    const auto slash = r.out.find('/');
    if (slash == std::string::npos)
        return std::stod(r.out);
    return std::stod(r.out.substr(0, slash)) / std::stod(r.out.substr(slash + 1));
}

std::string ProbedSampleRate(const fs::path& path)
{
    const auto r = RunTool({"ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                            "stream=sample_rate", "-of", "csv=p=0", path.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::string out = r.out;
    // Trailing line ends are cut so the result compares equal to a plain string such as 44100.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

}  // namespace

TEST(AviRate, ReadsAndRewritesFfmpegFilesCheckedByFfprobe)
{
    REQUIRE_TOOL("ffmpeg");
    REQUIRE_TOOL("ffprobe");
    TempDir dir;
    const fs::path video = MakeAvi(dir, "video.avi", "25", false);
    AviRateInfo info;
    ASSERT_EQ(ReadAviFrameRate(video.string(), info), 1);
    EXPECT_DOUBLE_EQ(info.streamRate, 25.0);
    EXPECT_NEAR(info.headerRate, 25.0, 0.01);
    EXPECT_EQ(info.width, 32u);
    EXPECT_EQ(info.height, 24u);
    EXPECT_EQ(info.totalFrames, 25u);

    const std::uint64_t size = fs::file_size(video);
    struct Case {
        double rate;
        std::uint32_t microSec, scale;
    } cases[] = {{30.0, 33333, 333333}, {29.97, 33366, 333667}, {60.0, 16666, 166666}};
    for (const Case& c : cases) {
        ASSERT_EQ(RewriteAviFrameRate(video.string(), c.rate), 1) << c.rate;
        const std::string bytes = ReadFile(video);
        EXPECT_EQ(U32At(bytes, 32), c.microSec);
        EXPECT_EQ(U32At(bytes, 128), c.scale);
        EXPECT_EQ(U32At(bytes, 132), 10000000u);
        // dwScale is truncated: 60 fps reads back as 60.00024.
        EXPECT_NEAR(ProbedRate(video), c.rate, c.rate * 1e-5) << c.rate;
        // The rewrite patches fields in place, so the file size never changes.
        EXPECT_EQ(fs::file_size(video), size);
    }
}

TEST(AviRate, AudioStreamFollowsTheVideoRate)
{
    REQUIRE_TOOL("ffmpeg");
    REQUIRE_TOOL("ffprobe");
    TempDir dir;
    const fs::path avi = MakeAvi(dir, "sound.avi", "30", true);
    ASSERT_EQ(ProbedSampleRate(avi), "44100");
    std::string bytes = ReadFile(avi);
    // The first stream list starts at 88 with its size at 92; skipping its 8-byte header and body,
    // then the next list's 12 bytes of LIST, size and strl, lands on the second stream's strh.
    const std::size_t second = 88 + 8 + U32At(bytes, 92) + 12;
    ASSERT_EQ(bytes.compare(second, 4, "strh"), 0);
    ASSERT_EQ(bytes.compare(second + 8, 4, "auds"), 0);
    ASSERT_EQ(U32At(bytes, second + 28), 1u);  // dwScale
    // With dwScale 1 and dwRate 44100 at +32, the audio stream runs at 44100 samples per second.
    ASSERT_EQ(U32At(bytes, second + 32), 44100u);

    // 30 -> 29.97: 44100 x 29.97 / 30 = 44055.9, truncated.
    ASSERT_EQ(RewriteAviFrameRate(avi.string(), 29.97), 1);
    EXPECT_EQ(U32At(ReadFile(avi), second + 32), 44055u);
    EXPECT_NEAR(ProbedRate(avi), 29.97, 1e-4);

    // 29.97 -> 30 of a 44100 Hz stream: 44144.
    bytes = ReadFile(avi);
    // Restoring 44100 under the 29.97 fps header makes the next step start from an exact value:
    // 44100 x 30 / 29.97 = 44144.1.
    PutU32At(bytes, second + 32, 44100);
    testsupport::WriteFile(avi, bytes);
    ASSERT_EQ(RewriteAviFrameRate(avi.string(), 30.0), 1);
    bytes = ReadFile(avi);
    EXPECT_EQ(U32At(bytes, second + 32), 44144u);
    EXPECT_EQ(U32At(bytes, 32), 33333u);
    // The file stays one ffprobe reads, audio included.
    EXPECT_EQ(ProbedSampleRate(avi), "44100");
    EXPECT_NEAR(ProbedRate(avi), 30.0, 1e-4);
}

TEST(AviRate, RefusalsLeaveTheBytesAsTheyWere)
{
    REQUIRE_TOOL("ffmpeg");
    TempDir dir;
    const fs::path good = MakeAvi(dir, "good.avi", "30", true);
    const std::string original = ReadFile(good);

    struct Case {
        const char* name;
        std::string bytes;
        double rate;
    };
    std::vector<Case> cases;
    // The cases up to the dwMicroSecPerFrame one break the main or first stream header, which both
    // functions read; the later ones matter only to the rewrite.
    cases.push_back({"truncated", original.substr(0, 120), 30.0});
    cases.push_back({"not an avi", std::string(4096, 'x'), 30.0});
    cases.push_back({"empty", std::string(), 30.0});
    std::string junk = original;  // a chunk before "avih"
    // Twelve bytes, the tag, a size of 4 and four bytes of data, inserted at 24 where avih is
    // expected; the explicit length keeps the zero bytes of the size.
    junk.insert(24, std::string("JUNK\x04\0\0\0abcd", 12));
    cases.push_back({"junk before avih", junk, 30.0});
    std::string zeroScale = original;
    PutU32At(zeroScale, 128, 0);
    cases.push_back({"dwScale 0", zeroScale, 30.0});
    std::string zeroRate = original;
    PutU32At(zeroRate, 132, 0);
    cases.push_back({"old rate 0", zeroRate, 30.0});
    std::string zeroFrame = original;
    PutU32At(zeroFrame, 32, 0);
    cases.push_back({"dwMicroSecPerFrame 0", zeroFrame, 30.0});
    std::string farStream = original;
    // A first stream list size near 2^31 puts the computed second stream far past the end of the
    // file.
    PutU32At(farStream, 92, 0x7ffffff0);
    cases.push_back({"second stream past the end", farStream, 30.0});
    std::string noStrh = original;
    noStrh.replace(88 + 8 + U32At(original, 92) + 12, 4, "xxxx");
    cases.push_back({"second stream without strh", noStrh, 30.0});
    std::string loudAudio = original;
    // An audio rate near 2^32 scaled from 30 to 60 fps would double past 32 bits, so the rewrite
    // refuses.
    PutU32At(loudAudio, 88 + 8 + U32At(original, 92) + 12 + 32, 0xfffffff0u);
    cases.push_back({"audio rate past 32 bits", loudAudio, 60.0});
    // At 0.001 fps, 10000000 / 0.001 = 10^10 does not fit a 32-bit dwScale.
    cases.push_back({"dwScale past 32 bits", original, 0.001});
    cases.push_back({"rate 0", original, 0.0});
    cases.push_back({"negative rate", original, -30.0});
    cases.push_back({"NaN rate", original, std::nan("")});

    for (const Case& c : cases) {
        const fs::path path = dir / "case.avi";
        testsupport::WriteFile(path, c.bytes);
        // Each case is written fresh to one path; the call must return 0 and the file must read
        // back byte for byte.
        EXPECT_EQ(RewriteAviFrameRate(path.string(), c.rate), 0) << c.name;
        EXPECT_EQ(ReadFile(path), c.bytes) << c.name;
    }
    // The reader looks at the first stream only.
    for (std::size_t i = 0; i < 7; ++i) {
        AviRateInfo info;
        const fs::path path = dir / "case.avi";
        testsupport::WriteFile(path, cases[i].bytes);
        EXPECT_EQ(ReadAviFrameRate(path.string(), info), 0) << cases[i].name;
    }
    // An empty path and a path that does not exist are refused too.
    EXPECT_EQ(RewriteAviFrameRate("", 30.0), 0);
    EXPECT_EQ(RewriteAviFrameRate((dir / "missing.avi").string(), 30.0), 0);
}

// A file marked read-only (no write bit for its owner) does not open for reading and writing:
// neither reads nor rewrites it, whoever runs the program (root too), and its bytes stay. The
// owner's write bit alone decides.
TEST(AviRate, ReadOnlyFileIsRefusedByReadAndRewrite)
{
    REQUIRE_TOOL("ffmpeg");
    TempDir dir;
    const fs::path avi = MakeAvi(dir, "ro.avi", "30", false);
    const std::string before = ReadFile(avi);
    struct Case {
        fs::perms mode;
        bool readOnly;
    };
    using P = fs::perms;
    const Case cases[] = {
        {P::owner_read | P::group_read | P::others_read, true},
        {P::owner_read, true},
        {P::owner_read | P::owner_exec | P::group_all | P::others_all, true},
        {P::owner_read | P::owner_write, false},
        {P::owner_read | P::owner_write | P::group_read | P::others_read, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // The owner gets all rights back before the bytes are rewritten, since the previous case
        // may have left the file read-only.
        fs::permissions(avi, P::owner_all);
        testsupport::WriteFile(avi, before);
        fs::permissions(avi, c.mode);
        AviRateInfo info;
        // Both calls share one outcome per mode: the file is refused as soon as its owner lacks
        // the write bit, even when group and others have all rights.
        EXPECT_EQ(ReadAviFrameRate(avi.string(), info), c.readOnly ? 0 : 1);
        EXPECT_EQ(RewriteAviFrameRate(avi.string(), 29.97), c.readOnly ? 0 : 1);
        fs::permissions(avi, P::owner_all);
        if (c.readOnly)
            EXPECT_EQ(ReadFile(avi), before);
        else
            EXPECT_EQ(U32At(ReadFile(avi), 128), 333667u);
    }
}

TEST(AviRate, SecondVideoStreamIsLeftAlone)
{
    REQUIRE_TOOL("ffmpeg");
    TempDir dir;
    const fs::path avi = dir / "two.avi";
    // Two test sources mapped into one file give two video streams, the second 16x16.
    const auto r = RunTool({"ffmpeg",    "-v",    "error", "-y",
                            "-f",        "lavfi", "-i",    "testsrc=size=32x24:rate=30:duration=1",
                            "-f",        "lavfi", "-i",    "testsrc=size=16x16:rate=30:duration=1",
                            "-map",      "0",     "-map",  "1",
                            "-c:v",      "mjpeg", "-f",    "avi",
                            avi.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string before = ReadFile(avi);
    const std::size_t second = 88 + 8 + U32At(before, 92) + 12;
    ASSERT_EQ(before.compare(second + 8, 4, "vids"), 0);
    ASSERT_EQ(RewriteAviFrameRate(avi.string(), 29.97), 1);
    const std::string after = ReadFile(avi);
    // The second stream's 64 bytes from its strh on stay as they were while the first stream's
    // dwScale changes.
    EXPECT_EQ(after.substr(second, 64), before.substr(second, 64));
    EXPECT_EQ(U32At(after, 128), 333667u);
}

// A fifo named like an AVI file: both functions refuse it at once instead of waiting for a
// writer. (Should one wait, the watchdog opens the fifo's other end to end the wait, and the
// test fails.)
TEST(AviRate, FifoIsRefusedWithoutWaiting)
{
    TempDir dir;
    const fs::path fifo = dir / "pipe.avi";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false, rescued = false;
    // The watchdog waits up to 20 seconds for both calls; failing that, it opens the write end
    // with O_NONBLOCK so that an open blocked on the read end returns.
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (done.wait_for(lock, std::chrono::seconds(20), [&] { return finished; }))
            return;
        rescued = true;
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    });
    AviRateInfo info;
    const int read = ReadAviFrameRate(fifo.string(), info);
    const int rewritten = RewriteAviFrameRate(fifo.string(), 30.0);
    {
        std::lock_guard lock(mutex);
        // finished is set under the mutex before the notify, so the watchdog's wait predicate
        // cannot miss it.
        finished = true;
    }
    done.notify_one();
    watchdog.join();
    EXPECT_FALSE(rescued) << "the reader waited for a writer";
    EXPECT_EQ(read, 0);
    EXPECT_EQ(rewritten, 0);
}

// Headers whose chunks are not whole and in place: the rewrite refuses them and leaves every
// byte as it was, however the fields it would write happen to read. A first stream list of size
// 4 puts the "second stream" inside the first stream header, where its "strh" and "auds" can be
// the video's own fccHandler and dwFlags.
TEST(AviRate, InconsistentChunksAreRefusedUntouched)
{
    REQUIRE_TOOL("ffmpeg");
    TempDir dir;
    const std::string original = ReadFile(MakeAvi(dir, "good.avi", "30", true));
    // Here `second` stops at the second stream list itself: its size is at +4, its tag at +8, its
    // strh size at +16 and its audio rate at +12 + 32.
    const std::size_t second = 88 + 8 + U32At(original, 92);

    struct Case {
        const char* name;
        std::string bytes;
        bool readable;  // ReadAviFrameRate still takes it
    };
    std::vector<Case> cases;
    std::string overlap = original;
    // A list size of 4 puts the second list at 100, its strh tag at 112 and its type at 120, all
    // inside the first stream header.
    PutU32At(overlap, 92, 4);
    overlap.replace(112, 4, "strh");
    overlap.replace(120, 4, "auds");
    cases.push_back({"second stream inside the first", overlap, false});
    std::string shortStrh = original;
    // Offset 104 is the first strh's own size; 24 bytes of data ending at 132 leave the rate at
    // 132 outside the chunk.
    PutU32At(shortStrh, 104, 24);
    cases.push_back({"stream header of 24 bytes", shortStrh, false});
    std::string longStrh = original;
    PutU32At(longStrh, 104, U32At(original, 92));
    cases.push_back({"stream header past its list", longStrh, false});
    std::string mainSize = original;
    // Offset 28 is the size of avih, whose tag sits at 24 where the junk case inserts.
    PutU32At(mainSize, 28, 60);
    cases.push_back({"main header of 60 bytes", mainSize, false});
    std::string smallHdrl = original;
    PutU32At(smallHdrl, 16, 100);
    cases.push_back({"stream list past hdrl", smallHdrl, false});
    std::string smallRiff = original;
    // Offset 16 is the hdrl size and 4 the RIFF size; shrinking either leaves a later chunk
    // reaching past its parent.
    PutU32At(smallRiff, 4, 120);
    cases.push_back({"hdrl past the RIFF chunk", smallRiff, false});
    std::string secondList = original;
    PutU32At(secondList, second + 4, 0x10000000);
    // The last three cases touch only the second stream, which ReadAviFrameRate does not look at,
    // so it still returns 1.
    cases.push_back({"second stream list past hdrl", secondList, true});
    std::string secondTag = original;
    secondTag.replace(second + 8, 4, "xxxx");
    cases.push_back({"second list not strl", secondTag, true});
    std::string secondStrh = original;
    PutU32At(secondStrh, second + 16, 20);
    cases.push_back({"second stream header of 20 bytes", secondStrh, true});

    for (const Case& c : cases) {
        const fs::path path = dir / "case.avi";
        testsupport::WriteFile(path, c.bytes);
        EXPECT_EQ(RewriteAviFrameRate(path.string(), 29.97), 0) << c.name;
        EXPECT_EQ(ReadFile(path), c.bytes) << c.name;
        AviRateInfo info;
        EXPECT_EQ(ReadAviFrameRate(path.string(), info), c.readable ? 1 : 0) << c.name;
    }
    // The file as ffmpeg wrote it is rewritten, and only its three rate fields change.
    const fs::path path = dir / "case.avi";
    testsupport::WriteFile(path, original);
    ASSERT_EQ(RewriteAviFrameRate(path.string(), 29.97), 1);
    // Exactly four fields differ: the three video rate fields and the audio rate, 44055 as in the
    // audio test.
    std::string expected = original;
    PutU32At(expected, 32, 33366);
    PutU32At(expected, 128, 333667);
    PutU32At(expected, 132, 10000000);
    PutU32At(expected, second + 12 + 32, 44055);
    EXPECT_EQ(ReadFile(path), expected);
}
