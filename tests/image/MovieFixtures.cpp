/*
 * Makes small numbered test movies with ffmpeg and gives ffmpeg/ffprobe reference decodes for
 * tests to compare against. NumberedSource draws each frame's index into its pixels, and
 * NumberInPixels reads it back from decoded BGR bytes. All recipes, paths and made-flags live in
 * one lazily built State in a temporary folder. PathOf encodes a movie on its first request, under
 * a mutex.
 */
#include "MovieFixtures.h"

#include <cmath>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace moviefixtures {
namespace {

using testsupport::RunTool;

}  // namespace

std::string NumberedSource(int width, int height, const std::string& rate, int frames)
{
    // Top quarter: a ramp across; below: the index's two base-16 digits, left and right.
    const std::string w = std::to_string(width), h = std::to_string(height);
    // Black colour source, trimmed to `frames`, with neutral chroma (128). The top quarter gets a
    // luma ramp, 16 + X*200/w. Below it, luma is 16 + 12*digit: the left half shows N mod 16 and
    // the right half floor(N/16). For frame 37, the left half is 76 and the right half 40. `\\,`
    // escapes commas for the filter parser.
    return "color=c=black:s=" + w + "x" + h + ":r=" + rate +
           ",trim=end_frame=" + std::to_string(frames) + ",format=yuv444p,geq=lum='if(lt(Y\\," + h +
           "/4)\\,16+X*200/" + w + "\\,16+12*if(lt(X\\," + w +
           "/2)\\,mod(N\\,16)\\,floor(N/16)))':cb=128:cr=128";
}

int NumberInPixels(const std::string& packedBgr, int width, int height)
{
    // Returns -1 for images smaller than 8×8 or for too few bytes.
    if (width < 8 || height < 8 || packedBgr.size() < std::size_t(width) * height * 3)
        return -1;
    // The mean of the green samples inside each half, back to studio-range brightness.
    auto digit = [&](int x0, int x1) {
        double sum = 0;
        int n = 0;
        // Samples rows from half to seven eighths of the height, and columns from the middle of
        // each half, which keeps away from the ramp and the edges.
        for (int y = height / 2; y < height * 7 / 8; ++y)
            for (int x = x0; x < x1; ++x, ++n)
                sum += std::uint8_t(packedBgr[(std::size_t(y) * width + x) * 3 + 1]);
        // Decoding to RGB stretches luma 16–235 to 0–255. Scaling by 219/255 gives back Y − 16 =
        // 12*digit. For digit 5, green ≈ 70, which maps to 60 and then 5.
        const double luma = sum / n * 219.0 / 255.0;
        return int(std::lround(luma / 12.0));
    };
    // Low digit on the left, high digit on the right: 5 + 16*2 = 37.
    return digit(width / 8, width * 3 / 8) + 16 * digit(width * 5 / 8, width * 7 / 8);
}

namespace {

struct Recipe {
    Movie movie;
    std::string rate;
    std::vector<std::string> encode;  // output options before the file name
};

// The containers and codecs ffmpeg makes by default and with B-frames; key frames few enough that
// the last frames follow the last key frame.
std::vector<Recipe> Recipes()
{
    // Two B-frames and a key frame every 12 frames.
    const std::vector<std::string> b2 = {"-bf", "2", "-g", "12"};
    auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // DV is made at 720×576, the frame size of its PAL form.
    return {
        {{"raw.avi", 64, 48, 20}, "25", {"-c:v", "rawvideo", "-pix_fmt", "bgr24"}},
        {{"mjpeg.avi", 64, 48, 20}, "25", {"-c:v", "mjpeg", "-q:v", "3"}},
        {{"h264.mp4", 64, 48, 36},
         "30000/1001",
         {"-c:v", "libx264", "-bf", "2", "-g", "10", "-crf", "12", "-pix_fmt", "yuv420p"}},
        {{"h264.mov", 64, 48, 30},
         "25",
         {"-c:v", "libx264", "-bf", "3", "-g", "8", "-crf", "12", "-pix_fmt", "yuv420p"}},
        {{"ffv1.mkv", 64, 48, 30}, "25", {"-c:v", "ffv1", "-pix_fmt", "yuv420p"}},
        {{"vp9.webm", 64, 48, 30},
         "25",
         {"-c:v", "libvpx-vp9", "-g", "12", "-deadline", "realtime", "-pix_fmt", "yuv420p"}},
        {{"mpeg1.mpg", 64, 48, 40}, "25", {"-c:v", "mpeg1video"}},
        {{"mpeg1b.mpg", 64, 48, 40}, "25", with({"-c:v", "mpeg1video"}, b2)},
        {{"mpeg2.mpg", 64, 48, 40}, "25", {"-c:v", "mpeg2video"}},
        {{"mpeg2b.mpg", 64, 48, 40}, "25", with({"-c:v", "mpeg2video"}, b2)},
        {{"mpeg2vob.mpg", 64, 48, 30},
         "25",
         {"-c:v", "mpeg2video", "-bf", "2", "-g", "12", "-q:v", "2", "-pix_fmt", "yuv420p", "-f",
          "vob"}},
        {{"mpeg2.ts", 64, 48, 40}, "25", with({"-c:v", "mpeg2video"}, b2)},
        {{"h264.m2ts", 64, 48, 40},
         "25",
         {"-c:v", "libx264", "-bf", "3", "-g", "16", "-pix_fmt", "yuv420p"}},
        {{"h264.ts", 64, 48, 40},
         "30000/1001",
         {"-c:v", "libx264", "-bf", "2", "-g", "15", "-pix_fmt", "yuv420p", "-f", "mpegts"}},
        // No times at all: the order comes from decoding once.
        {{"h264.h264", 64, 48, 30},
         "25",
         {"-c:v", "libx264", "-bf", "3", "-g", "12", "-pix_fmt", "yuv420p"}},
        {{"dv.dv", 720, 576, 8}, "25", {"-c:v", "dvvideo", "-pix_fmt", "yuv420p", "-f", "dv"}},
    };
}

struct State {
    testsupport::TempDir dir;
    std::vector<Movie> movies;
    std::vector<Recipe> recipes;
    std::vector<bool> made;
    std::mutex mutex;
};

State& Get()
{
    // `call_once` builds the recipe list, the movie list in the same order, and all-false
    // made-flags exactly once, even when threads race.
    static State state;
    static std::once_flag once;
    std::call_once(once, [] {
        state.recipes = Recipes();
        for (const Recipe& r : state.recipes)
            state.movies.push_back(r.movie);
        state.made.assign(state.recipes.size(), false);
    });
    return state;
}

}  // namespace

const std::vector<Movie>& Movies()
{
    return Get().movies;
}
const Movie& MovieNamed(const std::string& name)
{
    for (const Movie& movie : Movies())
        if (movie.name == name)
            return movie;
    throw std::invalid_argument("no test movie " + name);
}

const std::filesystem::path& Folder()
{
    return Get().dir.Path();
}

// Made on first use, so a test program only pays for the movies its tests read.
std::filesystem::path PathOf(const std::string& name)
{
    State& s = Get();
    // The lock is held through the encoding, so concurrent requests for one movie encode it only
    // once.
    std::lock_guard lock(s.mutex);
    for (std::size_t i = 0; i < s.recipes.size(); ++i) {
        const Recipe& r = s.recipes[i];
        if (r.movie.name != name)
            continue;
        if (!s.made[i]) {
            std::vector<std::string> args = {
                "ffmpeg",   "-v",
                "error",    "-y",
                "-f",       "lavfi",
                "-i",       NumberedSource(r.movie.width, r.movie.height, r.rate, r.movie.frames),
                "-threads", "1"};
            args.insert(args.end(), r.encode.begin(), r.encode.end());
            args.push_back((s.dir / r.movie.name).string());
            auto result = RunTool(args);
            // On failure the flag stays false, so a later call tries again.
            if (result.exitCode != 0)
                throw std::runtime_error("ffmpeg failed for " + r.movie.name + ": " + result.err);
            s.made[i] = true;
        }
        break;
    }
    // An unknown name still gets a path in the folder, but nothing is made.
    return s.dir / name;
}

int ProbeFrameCount(const std::filesystem::path& movie)
{
    // `-count_frames` decodes the stream to count its frames, and `csv=p=0` prints the bare
    // number. Output that is not a number gives -1.
    auto r = RunTool({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                      "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", movie.string()});
    if (r.exitCode != 0)
        return -1;
    try {
        return std::stoi(r.out);
    } catch (...) {
        return -1;
    }
}

std::vector<std::string> DecodeAllFrames(const std::filesystem::path& movie, int width, int height)
{
    auto r = RunTool({"ffmpeg", "-v", "error", "-i", movie.string(), "-map", "0:v:0", "-fps_mode",
                      "passthrough", "-f", "rawvideo", "-pix_fmt", "bgr24", "-"});
    std::vector<std::string> frames;
    // One bgr24 frame is width*height*3 bytes. A trailing partial frame is dropped, and a zero
    // size returns no frames.
    std::size_t size = static_cast<std::size_t>(width) * height * 3;
    if (r.exitCode != 0 || size == 0)
        return frames;
    for (std::size_t at = 0; at + size <= r.out.size(); at += size)
        frames.push_back(r.out.substr(at, size));
    return frames;
}

std::string SelectFrame(const std::filesystem::path& movie, int n)
{
    // Selects the frame whose decode index is n and stops after one frame. A failed run gives an
    // empty string.
    auto r = RunTool({"ffmpeg", "-v", "error", "-i", movie.string(), "-map", "0:v:0", "-vf",
                      "select=eq(n\\," + std::to_string(n) + ")", "-fps_mode", "passthrough",
                      "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "bgr24", "-"});
    return r.exitCode == 0 ? r.out : std::string();
}

}  // namespace moviefixtures
