// AVI rate rewrite on a copy of the input: it never writes past the end of the file, and it
// either leaves every byte as it was or rewrites exactly the rate fields of the headers, after
// which the file reads back with the new rate.

#include "shell/AviRate.h"

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::uint32_t U32(const std::string& b, std::size_t at)
{
    std::uint32_t v = 0;
    if (at + 4 <= b.size())
        std::memcpy(&v, b.data() + at, 4);
    return v;
}

bool Put(const std::string& path, const std::string& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

std::string Get(const std::string& path)
{
    std::string bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The first byte chooses the rate, from 0.5 to 128 frames per second and a few odd ones.
    static const double odd[] = {29.97, 59.94, 0.001, 10000.0};
    const double rate = data[0] >= 252 ? odd[data[0] - 252] : 0.5 * (1 + data[0] / 2);
    const std::string before(reinterpret_cast<const char*>(data) + 1, size - 1);
    static const std::string path = [] {
        const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        return std::string(folder) + "/zorvel_avi_rate_" + std::to_string(::getpid()) + ".avi";
    }();
    if (!Put(path, before))
        return 0;
    AviRateInfo info;
    const int readable = ReadAviFrameRate(path, info);
    bool partial = false;
    const int rewritten = RewriteAviFrameRate(path, rate, &partial);
    const std::string after = Get(path);
    std::remove(path.c_str());

    if (after.size() != before.size() || partial)
        std::abort();
    if (!rewritten) {
        if (after != before)
            std::abort();
        return 0;
    }
    // Only a file the reader takes is rewritten, and then it reads with the new rate.
    AviRateInfo again;
    if (!readable || !Put(path, after) || !ReadAviFrameRate(path, again))
        std::abort();
    std::remove(path.c_str());
    const double microSec = std::floor(1000000.0 / rate), scale = std::floor(10000000.0 / rate);
    if (U32(after, 32) != microSec || U32(after, 128) != scale || U32(after, 132) != 10000000u ||
        again.totalFrames != info.totalFrames || again.width != info.width ||
        again.height != info.height)
        std::abort();
    // The only other field that may change is the sample rate of a second stream header, in
    // the list that follows the first stream list.
    const std::size_t audioRate = 88 + 8 + std::size_t(U32(before, 92)) + 12 + 8 + 24;
    for (std::size_t i = 0; i < before.size(); ++i) {
        const bool rateField =
            (i >= 32 && i < 36) || (i >= 128 && i < 136) || (i >= audioRate && i < audioRate + 4);
        if (before[i] != after[i] && !rateField)
            std::abort();
    }
    if (U32(before, audioRate) != U32(after, audioRate) &&
        (audioRate < 136 || U32(before, 56) < 2 || before.compare(audioRate - 32, 4, "strh") != 0 ||
         before.compare(audioRate - 24, 4, "auds") != 0))
        std::abort();
    return 0;
}
