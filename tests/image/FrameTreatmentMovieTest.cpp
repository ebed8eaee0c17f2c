// The per-frame treatment over a movie made by ffmpeg, checked against numpy on the frames as
// ffmpeg itself decodes them: running MAX and MIN, the averaged background, background
// subtraction (8- and 16-bit, with and without mean correction) and colour coding.

#include "ImageTestUtil.h"

#include "image/Dib.h"
#include "image/DibProc.h"
#include "image/FrameTreatment.h"
#include "image/MovieReader.h"
#include "platform/Ui.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace {

using testsupport::RunTool;

// Frame size and counts shared by the movie makers and by the numpy script, which gets the width
// and height as arguments.
constexpr int kWidth = 96;
constexpr int kHeight = 64;
constexpr int kFrames = 64;
constexpr int kFrames16 = 8;

// A bright spot moving right and a dark spot moving left on a grey background whose level
// wavers from frame to frame.
const char* kSpots8 =
    "lum='128+mod(N\\,7)+100*lt(hypot(X-(8+N)\\,Y-20)\\,5)-90*lt(hypot(X-(88-N)\\,Y-44)\\,5)'";
// Level 20000 + 300 N plus 30000 inside a radius-6 spot moving 6 pixels per frame. Over 8 frames
// the largest value is 20000 + 2100 + 30000 = 52100, so nothing clips at 65535.
const char* kSpots16 = "lum='20000+300*N+30000*lt(hypot(X-(20+6*N)\\,Y-30)\\,6)'";

// Encodes with ffv1, a lossless codec, keeping the given pixel format, so numpy's own decode of
// the file sees the same samples as the reader. A failed encode is reported but the path is still
// returned; the frame-count assertions then stop the test.
std::filesystem::path MakeMovie(const testsupport::TempDir& dir, const char* name,
                                const char* format, const char* spots, int frames)
{
    const std::string source = "color=c=gray:s=" + std::to_string(kWidth) + "x" +
                               std::to_string(kHeight) + ":r=25,format=" + format + ",geq=" + spots;
    const std::filesystem::path path = dir / name;
    auto r = RunTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", source, "-frames:v",
                      std::to_string(frames), "-c:v", "ffv1", "-pix_fmt", format, path.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return path;
}

// The frames as the image loader has them: 8-bit grey (colour frames converted by the mono
// mode), with the 16-bit samples of high-bit sources.
std::vector<std::unique_ptr<CDib>> ReadFrames(const std::filesystem::path& path)
{
    std::vector<std::unique_ptr<CDib>> frames;
    CMovieReader reader;
    if (!reader.Open(path.string()))
        return frames;
    // m_lastFrame is inclusive. A failed read ends the loop, so a short movie shows up as a wrong
    // frame count rather than as an error here.
    for (std::int64_t n = 0; n <= reader.m_lastFrame; ++n) {
        CDib decoded;
        if (!reader.ReadFrame(n, decoded))
            break;
        // 8-bit frames are kept as decoded. Others go through ConvertToGrey, which with the mono
        // mode set by the test matches numpy's floored mean of the three channels. For the 16-bit
        // movie the grey copy also carries the samples.
        if (decoded.GetBitCount() == 8) {
            auto copy = std::make_unique<CDib>();
            copy->CopyFrom(&decoded);
            frames.push_back(std::move(copy));
            continue;
        }
        auto grey = std::make_unique<CDib>(decoded.GetWidth(), decoded.GetHeight(), 8);
        EXPECT_TRUE(grey->ConvertToGrey(&decoded));
        frames.push_back(std::move(grey));
    }
    return frames;
}

// A fresh copy for each treatment, so that the source frames stay unchanged across the several
// passes.
std::unique_ptr<CDib> Copy(const CDib& image)
{
    auto copy = std::make_unique<CDib>();
    EXPECT_TRUE(copy->CopyFrom(&image));
    return copy;
}

// Rows are written from row 0 up with no padding, width times bytes per pixel each. The file then
// reshapes directly to (H, W) or (H, W, 3), with 24-bit pixels in blue, green, red order.
void Append(std::ofstream& out, const CDib& image)
{
    const std::size_t rowBytes = std::size_t(image.GetWidth()) * image.PixelBytes();
    for (int r = 0; r < image.GetHeight(); ++r)
        out.write(reinterpret_cast<const char*>(image.RowPtr(r)), std::streamsize(rowBytes));
}

void Append16(std::ofstream& out, const CDib& image)
{
    for (int r = 0; r < image.GetHeight(); ++r)
        for (int c = 0; c < image.GetWidth(); ++c) {
            const std::uint16_t v = image.Row16(r)[c];
            // Low byte first, as numpy's '<u2' reads it whatever the host byte order.
            const char bytes[2] = {char(v & 0xFF), char(v >> 8)};
            out.write(bytes, 2);
        }
}

// numpy's side: decodes the movies with ffmpeg and checks every file the run wrote.
const char* kCheck = R"(
import numpy as np, subprocess, sys, os
m8, m16, out = sys.argv[1:4]
W, H = int(sys.argv[4]), int(sys.argv[5])
def decode(path, fmt, dtype, ch):
    raw = subprocess.run(['ffmpeg', '-v', 'error', '-i', path, '-f', 'rawvideo', '-pix_fmt', fmt,
                          '-'], capture_output=True, check=True).stdout
    a = np.frombuffer(raw, dtype=dtype).astype(np.int64)
    return a.reshape(-1, H, W, ch) if ch > 1 else a.reshape(-1, H, W)
def check(name, expected, dtype=np.uint8):
    got = np.fromfile(os.path.join(out, name), dtype=dtype).astype(np.int64)
    exp = np.asarray(expected).astype(np.int64).ravel()
    if got.size != exp.size:
        print(name, 'BAD size', got.size, exp.size)
    else:
        bad = np.count_nonzero(got != exp)
        print(name, 'OK' if bad == 0 else 'BAD %d of %d' % (bad, got.size))
def mean_level(a):
    s, m = int(a.sum()), a.size
    return (2 * s + m) // (2 * m)
f = decode(m8, 'bgr24', np.uint8, 3).sum(axis=3) // 3
n = len(f)
check('max_frames', np.maximum.accumulate(f, axis=0))
check('max_trajectory', f.max(axis=0))
check('min_frames', np.minimum.accumulate(f, axis=0))
check('min_trajectory', f.min(axis=0))
check('average_frames', np.cumsum(f, axis=0) // np.arange(1, n + 1)[:, None, None])
bg = f.sum(axis=0) // n
check('average_background', bg)
check('subtract_frames', np.clip(f + 128 - bg, 0, 255))
d = np.array([128 + mean_level(bg) - mean_level(x) for x in f])[:, None, None]
check('subtract_mean_frames', np.clip(f + d - bg, 0, 255))
traj = np.repeat(f[0][:, :, None], 3, axis=2)
for i in range(1, n):
    frame = np.zeros((H, W, 3), np.int64)
    frame[:, :, [2, 1, 0][(i - 1) % 3]] = f[i]
    traj = np.maximum(traj, frame)
check('coded_trajectory', traj)
g = decode(m16, 'gray16le', '<u2', 1)
s16 = np.clip(g + 1000 - g[0], 0, 65535)
check('subtract16_samples', s16, np.uint16)
check('subtract16_bytes', np.minimum(s16 >> 4, 255))
)";

}  // namespace

TEST(FrameTreatmentMovie, RunsAgreeWithNumpy)
{
    REQUIRE_TOOL("ffmpeg");
    REQUIRE_PYTHON_MODULE("numpy");
    // The guard restores the global settings changed below. Original intensity with shift 4
    // renders a 16-bit sample as sample >> 4 capped at 255, the rule numpy applies to
    // subtract16_bytes.
    imagetest::SettingsGuard guard;
    theRGBquad.m_monoMode = 3;
    theDisplaySettings.useOriginalIntensity = true;
    theDisplaySettings.displayShift = 4;
    // Records any message box; none may appear, as checked after the runs.
    platform::ScopedRecordingUi ui;

    testsupport::TempDir dir;
    const auto movie8 = MakeMovie(dir, "spots.mkv", "gray", kSpots8, kFrames);
    const auto movie16 = MakeMovie(dir, "spots16.mkv", "gray16le", kSpots16, kFrames16);
    const auto frames = ReadFrames(movie8);
    const auto frames16 = ReadFrames(movie16);
    ASSERT_EQ(frames.size(), std::size_t(kFrames));
    ASSERT_EQ(frames16.size(), std::size_t(kFrames16));
    ASSERT_NE(frames16[0]->GetSamples16(), nullptr);

    // One pass over the frames with the given settings; every treated frame is written to
    // `<name>_frames` and `finish` writes what the run leaves.
    auto pass = [&](const std::string& name, CProcessSettings s, bool running,
                    CProcessRunImages& images, const auto& source) {
        std::ofstream out(dir / (name + "_frames"), std::ios::binary);
        // A new run state for each pass, so whatever a run keeps from frame to frame starts afresh
        // each time.
        CProcessRunState run;
        for (const auto& frame : source) {
            auto treated = Copy(*frame);
            TreatFrame(treated, s, running, images, run);
            Append(out, *treated);
        }
    };
    auto write = [&](const std::string& name, const CDib& image) {
        std::ofstream out(dir / name, std::ios::binary);
        Append(out, image);
    };

    CProcessSettings s;
    std::unique_ptr<CDib> trajectory, startMark, endMark, background;
    // The images are shared by all passes through these pointers; backgroundMean starts at 0 and
    // there is no reference image.
    CProcessRunImages images{&trajectory, &startMark, &endMark, &background, 0, nullptr};

    s.ProcessMode = PROCESS_MAX;
    // In a running MAX pass each treated frame shows the running maximum (numpy's
    // maximum.accumulate), and the trajectory is left holding the overall maximum.
    pass("max", s, true, images, frames);
    write("max_trajectory", *trajectory);
    // Reset so that the MIN pass starts its own trajectory instead of folding into the maximum.
    trajectory.reset();
    s.ProcessMode = PROCESS_MIN;
    pass("min", s, true, images, frames);
    write("min_trajectory", *trajectory);
    trajectory.reset();

    s.ProcessMode = PROCESS_AVERAGE;
    // Averaging shows each frame as the floored running mean and leaves the accumulator holding
    // sum // n.
    pass("average", s, true, images, frames);
    ASSERT_TRUE(background && background->IsAccumulator());
    write("average_background", *background);

    // The averaged background subtracted from every loaded image (no run).
    CProcessSettings sub;
    sub.SubtractBackground = 1;
    sub.SubtractBase = 128;
    // Not running: the background is subtracted from every loaded frame, giving clip(f + 128 -
    // bg).
    pass("subtract", sub, false, images, frames);
    sub.SubtractMeanCorrection = 1;
    // With mean correction the offset per frame becomes 128 + mean(bg) - mean(frame), where numpy
    // takes each mean rounded half up as (2s + m) // (2m).
    images.backgroundMean = background->GetMeanLevel();
    pass("subtract_mean", sub, false, images, frames);

    CProcessSettings coded;
    coded.ProcessMode = PROCESS_MAX;
    coded.ColorCoding = 1;
    images.backgroundMean = 0;
    // Colour coding leaves the first frame grey and then puts frame i in red, green, blue, red and
    // so on, keeping the per-channel maximum in a 24-bit trajectory.
    pass("coded", coded, true, images, frames);
    ASSERT_EQ(trajectory->GetBitCount(), 24);
    write("coded_trajectory", *trajectory);

    // 16-bit samples: the first frame is the background.
    background = Copy(*frames16[0]);
    sub.SubtractMeanCorrection = 0;
    sub.SubtractBase = 1000;
    {
        std::ofstream samples(dir / "subtract16_samples", std::ios::binary);
        std::ofstream bytes(dir / "subtract16_bytes", std::ios::binary);
        CProcessRunState run;
        for (const auto& frame : frames16) {
            auto treated = Copy(*frame);
            EXPECT_TRUE(TreatFrame(treated, sub, false, images, run).subtracted);
            Append16(samples, *treated);
            // Both the samples and their 8-bit rendering are written, so numpy checks the
            // subtraction and the redraw of the bytes.
            Append(bytes, *treated);
        }
    }
    EXPECT_TRUE(ui.messages.empty());

    // Argument order matches sys.argv in the script: the two movies, the output directory, then
    // width and height.
    auto r = testsupport::RunPython(kCheck, {movie8.string(), movie16.string(), dir.Path().string(),
                                             std::to_string(kWidth), std::to_string(kHeight)});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* name :
         {"max_frames", "max_trajectory", "min_frames", "min_trajectory", "average_frames",
          "average_background", "subtract_frames", "subtract_mean_frames", "coded_trajectory",
          "subtract16_samples", "subtract16_bytes"})
        EXPECT_NE(r.out.find(std::string(name) + " OK"), std::string::npos) << r.out;
    // Besides each name's OK, no BAD may appear anywhere, which also catches size mismatches.
    EXPECT_EQ(r.out.find("BAD"), std::string::npos) << r.out;
}
