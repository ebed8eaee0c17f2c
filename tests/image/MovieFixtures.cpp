#include "MovieFixtures.h"

#include <memory>
#include <mutex>
#include <stdexcept>

namespace moviefixtures {
namespace {

using testsupport::RunTool;

// Brightness from the frame index, a ramp across, a tint down.
const char* kPattern = "geq=lum='16+mod(N*11\\,200)+X/8':cb='128+Y/4':cr='150-X/8'";

std::string Source(int width, int height, const std::string& rate, int frames)
{
    return "color=c=black:s=" + std::to_string(width) + "x" + std::to_string(height) +
           ":r=" + rate + ",trim=end_frame=" + std::to_string(frames) + ",format=yuv444p," +
           kPattern;
}

struct Recipe {
    Movie movie;
    std::string rate;
    std::vector<std::string> encode;  // output options before the file name
};

std::vector<Recipe> Recipes()
{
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
        {{"mpeg2.mpg", 64, 48, 30},
         "25",
         {"-c:v", "mpeg2video", "-bf", "2", "-g", "12", "-q:v", "2", "-pix_fmt", "yuv420p", "-f",
          "vob"}},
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
const std::filesystem::path& Folder()
{
    return Get().dir.Path();
}

// Made on first use, so a test program only pays for the movies its tests read.
std::filesystem::path PathOf(const std::string& name)
{
    State& s = Get();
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
                "-i",       Source(r.movie.width, r.movie.height, r.rate, r.movie.frames),
                "-threads", "1"};
            args.insert(args.end(), r.encode.begin(), r.encode.end());
            args.push_back((s.dir / r.movie.name).string());
            auto result = RunTool(args);
            if (result.exitCode != 0)
                throw std::runtime_error("ffmpeg failed for " + r.movie.name + ": " + result.err);
            s.made[i] = true;
        }
        break;
    }
    return s.dir / name;
}

int ProbeFrameCount(const std::filesystem::path& movie)
{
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
    std::size_t size = static_cast<std::size_t>(width) * height * 3;
    if (r.exitCode != 0 || size == 0)
        return frames;
    for (std::size_t at = 0; at + size <= r.out.size(); at += size)
        frames.push_back(r.out.substr(at, size));
    return frames;
}

std::string SelectFrame(const std::filesystem::path& movie, int n)
{
    auto r = RunTool({"ffmpeg", "-v", "error", "-i", movie.string(), "-map", "0:v:0", "-vf",
                      "select=eq(n\\," + std::to_string(n) + ")", "-fps_mode", "passthrough",
                      "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "bgr24", "-"});
    return r.exitCode == 0 ? r.out : std::string();
}

}  // namespace moviefixtures
