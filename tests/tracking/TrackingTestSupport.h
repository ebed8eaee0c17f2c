#pragma once
// What the tracking tests share: grey images made from a formula or from bytes, a hand-over
// that records what a tracer posts, the settings of the tests, and raw double files for the
// python checks.

#include "figure/Filter.h"
#include "image/Dib.h"
#include "tracking/ChainTracer.h"
#include "tracking/TracerSettings.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace trackingtest {

// An 8-bit grey image whose pixel (row, column) is the formula's value, rounded and clamped.
std::unique_ptr<CDib> MakeGrey(int width, int height,
                               const std::function<double(int row, int column)>& value);
// Rows from the top, width bytes each.
std::unique_ptr<CDib> GreyFromBytes(int width, int height, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> BytesOf(const CDib& image);

// Settings built from the inputs with the global kernel; the test fails when they are refused.
TracerSettings Settings(const TracerInputs& inputs = {});

// Records every post; never blocks; asks to stop once `stopAfter` points were posted (never
// while it is negative).
class RecordingHandOver : public CChainHandOver {
public:
    void Post(const ChainPost& post) override { posts.push_back(post); }
    void WaitContinue() override { ++waits; }
    bool StopRequested() override { return stopAfter >= 0 && PointCount() >= stopAfter; }

    int PointCount() const;
    int Count(ChainMessage message) const;
    std::vector<Vec2> Points() const;
    std::vector<TrackingNotice> Notices() const;

    std::vector<ChainPost> posts;
    int waits = 0;
    int stopAfter = -1;
};

void WriteDoubles(const std::filesystem::path& path, const std::vector<double>& values);
std::vector<double> ReadDoubles(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace trackingtest
