/*
 * Builds 8-bit grey test images from a formula or from row-major bytes and reads them back as
 * bytes. It also builds tracer settings with the global filter, summarises what a
 * RecordingHandOver collected, and writes and reads raw files. GreyFromBytes goes through
 * MakeGrey, so both round and clamp pixels the same way. The hand-over queries all filter the
 * `posts` list: Hit and Miss posts are points, and Notice posts are notices.
 */
#include "TrackingTestSupport.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace trackingtest {

std::unique_ptr<CDib> MakeGrey(int width, int height,
                               const std::function<double(int row, int column)>& value)
{
    auto image = std::make_unique<CDib>(width, height, 8);
    image->MakeGreySection();
    // Each value is rounded half up and then clamped to 0..255. For example, 254.6 becomes
    // floor(255.1) = 255, -3.2 becomes floor(-2.7) = -3 and then 0, and 300 becomes 255.
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            image->RowPtr(r)[c] =
                static_cast<std::uint8_t>(std::clamp(std::floor(value(r, c) + 0.5), 0.0, 255.0));
    return image;
}

std::unique_ptr<CDib> GreyFromBytes(int width, int height, const std::vector<std::uint8_t>& bytes)
{
    // `bytes` must hold at least width*height entries; pixel (r, c) is taken from index r*width +
    // c.
    return MakeGrey(width, height,
                    [&](int r, int c) { return bytes[static_cast<std::size_t>(r) * width + c]; });
}

std::vector<std::uint8_t> BytesOf(const CDib& image)
{
    std::vector<std::uint8_t> bytes;
    // Only `width` bytes of each row are copied, so any bytes past the width in a row are left
    // out.
    for (int r = 0; r < image.GetHeight(); ++r)
        bytes.insert(bytes.end(), image.RowPtr(r), image.RowPtr(r) + image.GetWidth());
    return bytes;
}

TracerSettings Settings(const TracerInputs& inputs)
{
    TracerSettings settings;
    std::string message;
    // EXPECT rather than ASSERT: a refusal fails the test but still returns `settings` as the
    // build left it.
    EXPECT_EQ(BuildTracerSettings(inputs, theFilter, settings, message), 1) << message;
    return settings;
}

int RecordingHandOver::PointCount() const
{
    return Count(ChainMessage::Hit) + Count(ChainMessage::Miss);
}

int RecordingHandOver::Count(ChainMessage message) const
{
    return static_cast<int>(std::count_if(
        posts.begin(), posts.end(), [&](const ChainPost& p) { return p.message == message; }));
}

std::vector<Vec2> RecordingHandOver::Points() const
{
    std::vector<Vec2> points;
    for (const ChainPost& p : posts)
        if (p.message == ChainMessage::Hit || p.message == ChainMessage::Miss)
            points.push_back(p.Point());
    return points;
}

std::vector<TrackingNotice> RecordingHandOver::Notices() const
{
    std::vector<TrackingNotice> notices;
    for (const ChainPost& p : posts)
        if (p.message == ChainMessage::Notice)
            notices.push_back(p.notice);
    return notices;
}

void WriteDoubles(const std::filesystem::path& path, const std::vector<double>& values)
{
    // The doubles are written as raw memory in host byte order, with no header.
    testsupport::WriteFile(path, std::string_view(reinterpret_cast<const char*>(values.data()),
                                                  values.size() * sizeof(double)));
}

std::vector<double> ReadDoubles(const std::filesystem::path& path)
{
    const std::string bytes = testsupport::ReadFile(path);
    // A trailing part shorter than a double is dropped. For example, a 20-byte file gives 2
    // values.
    std::vector<double> values(bytes.size() / sizeof(double));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(double));
    return values;
}

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    testsupport::WriteFile(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace trackingtest
