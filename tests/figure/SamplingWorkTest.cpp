// Brightness of lines and boxes far larger than the image: only the samples that can lie on the
// image are read (the others read 0 outside and are counted), and the mean, the total and the
// outside report are those of reading every sample. Work is counted in pixel reads, through an
// image whose reads are counted.

#include "FigureTestHelpers.h"
#include "figure/Box.h"
#include "figure/Hshape.h"
#include "figure/Line.h"
#include "figure/Sampling.h"
#include "figure/Tshape.h"
#include "image/Dib.h"
#include "platform/Ui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>
#include <optional>

using figuretest::GreyImage;
using figuretest::KernelOn;

namespace {

// An 8-bit grey image that counts its pixel reads. Not a plain CDib, so every sample reads
// through GetValueChecked.
class CountingDib : public CDib {
public:
    CountingDib(int width, int height) : CDib(width, height, 8) { MakeGreySection(); }
    double GetValueChecked(int row, int column, int& outside) const override
    {
        ++reads;
        return CDib::GetValueChecked(row, column, outside);
    }
    mutable long long reads = 0;
};

int Pattern(int r, int c)
{
    return (r * 37 + c * 11) % 251;
}

std::unique_ptr<CountingDib> CountingImage(int width, int height)
{
    auto image = std::make_unique<CountingDib>(width, height);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            image->RowPtr(r)[c] = static_cast<std::uint8_t>(Pattern(r, c));
    return image;
}

// The old way: every sample of the full grid read, summed in grid order.
struct Walk {
    double sum = 0;
    int outside = 0;
    int count = 0;
};

Walk WalkLine(const CLine& figure, const CDib& image)
{
    auto copy = figure.Clone();
    Walk w;
    w.count = copy->BuildLineSamples(std::max(figure.GetPenWidth(), 1));
    if (w.count == 0 || !copy->AllocSampleBuffer())
        return w;
    w.outside = copy->SampleGrey(&image);
    const auto& buffer = static_cast<CSegment&>(*copy).GetGreyBuffer();
    w.sum = std::accumulate(buffer.begin(), buffer.end(), 0.0);
    return w;
}

// The boxes' old sum: four running sums over the grid.
Walk WalkBox(const CBox& figure, const CDib& image)
{
    auto copy = figure.Clone();
    Walk w;
    w.count = copy->BuildAreaSamples();
    if (w.count == 0)
        return w;
    int outside = 0, limit = 0;
    if (!copy->SampleAreaLimited(&image, outside, limit))
        return w;
    w.outside = outside;
    const auto& v = static_cast<CSegment&>(*copy).GetGreyBuffer();
    double s[4] = {0, 0, 0, 0};
    const std::size_t whole = v.size() - v.size() % 4;
    for (std::size_t i = 0; i < v.size(); ++i)
        s[i < whole ? i % 4 : 0] += v[i];
    w.sum = (s[0] + s[1]) + (s[2] + s[3]);
    return w;
}

// The figure's mean and total against the old walk, bit for bit, and its outside report.
void ExpectSameAsWalk(CElement& figure, const CDib& image, const Walk& w)
{
    platform::ScopedRecordingUi ui;
    double sum = -1;
    const double mean = figure.MeanBrightness(&image, sum);
    if (w.count == 0) {
        EXPECT_EQ(mean, 0.0);
        EXPECT_TRUE(ui.beeps.empty());
        return;
    }
    EXPECT_EQ(sum, w.sum);
    EXPECT_EQ(mean, w.sum / w.count);
    EXPECT_EQ(figure.GetTotalBrightness(&image), w.sum);
    EXPECT_EQ(ui.beeps.empty(), w.outside == 0);
}

struct LineCase {
    double x1, y1, x2, y2;
    int penWidth;
};

const LineCase kLines[] = {
    {5, 5, 20, 30, 1},          // inside
    {5, 5, 20, 30, 4},          // strips on both sides
    {-10, 12, 50, 12, 3},       // across, starting above the image
    {12, -10, 12, 60, 2},       // across, from the left
    {-30, -30, 70, 70, 5},      // through two corners
    {-30, 70, 70, -30, 1},      // the other diagonal
    {35.5, 40.25, 90, 120, 3},  // from the last pixels outwards
    {-50, -50, -20, -5, 7},     // never on the image
    {100, 2, -400, 17.3, 9},    // backwards, far beyond both sides
    {7.3, 8.9, 7.3, 8.9, 2},    // no length
    {0, 0, 0.2, 0.1, 1},        // shorter than a pixel
    {-1.5, 3, -1.5, 50, 3},     // strips partly on the top row
    {40.5, -3, 40.5, 50, 1},    // just below the last row: reads half of it
};

}  // namespace

TEST(SamplingWork, LinesGiveWhatReadingEverySampleGives)
{
    auto direct = GreyImage(37, 41, Pattern);  // width 37, height 41, read from its rows
    auto counting = CountingImage(37, 41);     // read through the virtual call
    for (const CDib* image :
         {static_cast<const CDib*>(direct.get()), static_cast<const CDib*>(counting.get())}) {
        for (bool kernel : {false, true}) {
            std::optional<KernelOn> on;
            if (kernel)
                on.emplace();
            for (const LineCase& c : kLines) {
                SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " → " << c.x2 << ","
                                                << c.y2 << " w" << c.penWidth << " kernel "
                                                << kernel << " direct " << (image == direct.get()));
                CLinePeak line(c.x1, c.y1, c.x2, c.y2, 0, c.penWidth);
                ExpectSameAsWalk(line, *image, WalkLine(line, *image));
            }
        }
    }
}

TEST(SamplingWork, BoxesGiveWhatReadingEverySampleGives)
{
    auto direct = GreyImage(37, 41, Pattern);
    auto counting = CountingImage(37, 41);
    struct BoxCase {
        double x1, y1, x2, y2, degrees;
    };
    const BoxCase boxes[] = {
        {20, 18, 26, 25, 0},         // inside, on whole pixels (read as a block)
        {-3, -4, 9, 11, 0},          // over the corner, whole pixels
        {38, 20, 60, 90, 0},         // mostly below and right
        {20.5, 18.25, 29, 27.5, 0},  // between pixels
        {20, 18, 35, 40, 30},        // turned
        {0, 0, 60, 60, -135},        // turned, larger than the image
        {-100, -100, -60, -50, 0},   // never on the image
        {-100, -100, -60, -50, 45},
    };
    for (const CDib* image :
         {static_cast<const CDib*>(direct.get()), static_cast<const CDib*>(counting.get())}) {
        for (bool kernel : {false, true}) {
            std::optional<KernelOn> on;
            if (kernel)
                on.emplace();
            for (const BoxCase& c : boxes) {
                SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2
                                                << " " << c.degrees << "° kernel " << kernel);
                CBox box(c.x1, c.y1, c.x2, c.y2, 0, 1);
                box.SetAngle(c.degrees * std::numbers::pi / 180);
                ExpectSameAsWalk(box, *image, WalkBox(box, *image));
                CTshape tshape(c.x1, c.y1, c.x2, c.y2, 0, 1);
                tshape.SetAngle(c.degrees * std::numbers::pi / 180);
                ExpectSameAsWalk(tshape, *image, WalkBox(tshape, *image));
            }
        }
    }
}

// The file that made one sampling take seconds and hundreds of MB: a peak line 126,976 pixels
// long with pen width 101, read from a reference-drawing record, over a 16 x 16 image.
TEST(SamplingWork, AHugeLineCostsWhatOfItCrossesTheImage)
{
    CLinePeak made(8, -60000, 8, -60000 + 126976, 0, 101);
    auto read = figuretest::RoundTrip(made);
    ASSERT_TRUE(read);
    auto image = CountingImage(16, 16);
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c)
            image->RowPtr(r)[c] = 200;

    platform::ScopedRecordingUi ui;
    double sum = 0;
    const double mean = read->MeanBrightness(image.get(), sum);
    // Strips x = 8 - 50 .. 8 + 50 along y = -60000 .. 66976: 16 strips of 16 pixels each (the
    // direction of 90° is (6e-17, 1), so the samples lie a hair off whole pixels).
    EXPECT_NEAR(sum, 16 * 16 * 200.0, 1e-6);
    EXPECT_NEAR(mean, 16 * 16 * 200.0 / (101.0 * 126977.0), 1e-12);
    EXPECT_EQ(ui.beeps, std::vector<int>{2});
    // Reading every sample took 12.8 million reads at least. A sample reads up to four pixels;
    // each of the 101 strips reads the image's 16 columns and a few samples either side.
    EXPECT_LE(image->reads, 101LL * (16 + 16) * 4);

    // Turned, and with the kernel: still what crosses the image.
    for (bool kernel : {false, true}) {
        std::optional<KernelOn> on;
        if (kernel)
            on.emplace();
        CLinePeak turned(-40000, -30000, -40000 + 101580.8, -30000 + 76185.6, 0, 101);
        image->reads = 0;
        turned.GetMeanBrightness(image.get());
        EXPECT_LE(image->reads, 101LL * 48 * 4 * 9) << "kernel " << kernel;
        EXPECT_GT(image->reads, 0);
    }
}

TEST(SamplingWork, AHugeBoxCostsWhatOfItLiesOnTheImage)
{
    auto image = CountingImage(16, 16);
    // 4096 x 4096 samples, the most a box holds, turned and unturned.
    for (double degrees : {0.0, 30.0}) {
        CBoxSampling box(5, 5, 5 + 2047.5, 5 + 2047.5, 0, 1);
        box.SetAngle(degrees * std::numbers::pi / 180);
        ASSERT_EQ(box.GetColumns() * static_cast<long long>(box.GetRows()), 4096LL * 4096);
        image->reads = 0;
        platform::ScopedRecordingUi ui;
        const double mean = box.GetMeanBrightness(image.get());
        EXPECT_GT(mean, 0.0);
        EXPECT_EQ(ui.beeps, std::vector<int>{2});
        // Every row of the grid that can cross the image, over the width that can.
        EXPECT_LE(image->reads, 4LL * 48 * 48 * 2) << degrees;
    }
}

TEST(SamplingWork, GridReadCountsWhatItSkips)
{
    auto image = GreyImage(10, 10, Pattern);
    long long taken = 0;
    const GridReadCount count =
        ReadGreyGrid(*image, {GridLayout::LineColumns, 3, 1000000, Vec2(0, -1)}, Vec2(5, -500000),
                     Vec2(0, 1), false, [&](long long, const double*, int n) { taken += n; });
    EXPECT_EQ(count.read, taken);
    EXPECT_LE(count.read, 3 * (10 + 20));
    EXPECT_EQ(count.outside, 3 * 1000000 - 3 * 10);

    // Coordinates that are no numbers read nothing, and every sample is outside.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (Vec2 origin : {Vec2(nan, 0), Vec2(0, inf)}) {
        taken = 0;
        const GridReadCount none =
            ReadGreyGrid(*image, {GridLayout::BoxRows, 4, 5, Vec2(0, 0)}, origin, Vec2(1, 0), false,
                         [&](long long, const double*, int n) { taken += n; });
        EXPECT_EQ(taken, 0);
        EXPECT_EQ(none.outside, 20);
    }
}
