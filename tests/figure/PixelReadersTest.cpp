// Every reader of grey values by row and column against what the view shows, on every kind of
// frame a measurement can be handed: an 8-bit frame, a 12/16-bit frame whose samples are in use
// (a 16-bit plane), a 16-bit colour frame, and 24- and 32-bit colour frames (a colour-coded
// trail, a colour file). The view shows a colour frame in grey by the mono mode (its own
// conversion, CDib::ConvertToGrey) and a frame of samples by its samples (the intensity readout):
// each reader must give on the frame what it gives on that grey picture.

#include "FigureTestHelpers.h"

#include "figure/Box.h"
#include "figure/Dot.h"
#include "figure/Ellipse.h"
#include "figure/Line.h"
#include "figure/Sampling.h"
#include "graph/FftSpectrum.h"
#include "image/Dib.h"
#include "image/Dib16bit.h"
#include "image/FFT.h"
#include "image/RGBquad.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace figuretest;

namespace {

constexpr int kWidth = 96, kHeight = 40;

// A grey level that changes along both axes, so that a read of the wrong pixel shows.
int Level(int r, int c)
{
    return 20 + (3 * c + 5 * r) % 211;
}

// A colour whose channels differ, so that each mono mode gives its own grey.
void Colour(int r, int c, std::uint8_t bgr[3])
{
    bgr[0] = static_cast<std::uint8_t>(Level(r, c) / 2);
    bgr[1] = static_cast<std::uint8_t>(Level(r, c));
    bgr[2] = static_cast<std::uint8_t>(255 - Level(r, c));
}

struct FrameKind {
    std::string name;
    std::unique_ptr<CDib> frame;
    std::unique_ptr<CDib> shown;  // the 8-bit grey picture the view shows of it
};

std::unique_ptr<CDib> ColourFrame(int bits)
{
    auto frame = std::make_unique<CDib>(kWidth, kHeight, bits);
    EXPECT_EQ(frame->CreateSection(), 1);
    const int px = bits / 8;
    for (int r = 0; r < kHeight; ++r)
        for (int c = 0; c < kWidth; ++c) {
            std::uint8_t* p = frame->RowPtr(r) + px * c;
            Colour(r, c, p);
            if (px == 4)
                p[3] = 0x5A;  // the fourth byte is no channel
        }
    return frame;
}

// The view's grey picture of a colour frame: its own conversion by the mono mode.
std::unique_ptr<CDib> ShownGrey(const CDib& colour)
{
    auto grey = std::make_unique<CDib>(colour.GetWidth(), colour.GetHeight(), 8);
    EXPECT_EQ(grey->ConvertToGrey(&colour), 1);
    return grey;
}

std::vector<FrameKind> FrameKinds()
{
    std::vector<FrameKind> kinds;
    {
        FrameKind k{"8-bit", GreyImage(kWidth, kHeight, Level), GreyImage(kWidth, kHeight, Level)};
        kinds.push_back(std::move(k));
    }
    {
        // Samples in use: the readout shows the samples, whatever the 8-bit rendering holds.
        auto frame = std::make_unique<CDib16bit>(kWidth, kHeight, 8);
        EXPECT_EQ(frame->MakeGreySection(), 1);
        EXPECT_EQ(frame->AllocateSamples16(), 1);
        for (int r = 0; r < kHeight; ++r)
            for (int c = 0; c < kWidth; ++c) {
                frame->Row16(r)[c] = static_cast<std::uint16_t>(Level(r, c));
                frame->RowPtr(r)[c] = static_cast<std::uint8_t>(Level(r, c) >> 2);
            }
        kinds.push_back({"16-bit plane", std::move(frame), GreyImage(kWidth, kHeight, Level)});
    }
    {
        // 5-5-5 pixels of one level in every channel, which any mono mode shows as that level.
        auto frame = std::make_unique<CDib>(kWidth, kHeight, 16);
        EXPECT_EQ(frame->CreateSection(), 1);
        for (int r = 0; r < kHeight; ++r)
            for (int c = 0; c < kWidth; ++c) {
                const unsigned v = static_cast<unsigned>(Level(r, c)) >> 3;
                const unsigned pixel = v << 10 | v << 5 | v;
                frame->RowPtr(r)[2 * c] = static_cast<std::uint8_t>(pixel);
                frame->RowPtr(r)[2 * c + 1] = static_cast<std::uint8_t>(pixel >> 8);
            }
        const CDib& f = *frame;
        auto shown =
            GreyImage(kWidth, kHeight, [&](int r, int c) { return f.PixelColor(r, c).rgbGreen; });
        kinds.push_back({"16-bit colour", std::move(frame), std::move(shown)});
    }
    for (int bits : {24, 32}) {
        auto frame = ColourFrame(bits);
        auto shown = ShownGrey(*frame);
        kinds.push_back({std::to_string(bits) + "-bit", std::move(frame), std::move(shown)});
    }
    return kinds;
}

// A reader: the grey values it reads from an image, in a fixed order.
struct Reader {
    const char* name;
    std::function<std::vector<double>(const CDib&)> read;
};

std::vector<double> EveryPixel(const CDib& image, bool checked)
{
    std::vector<double> values;
    for (int r = -1; r <= kHeight; ++r)
        for (int c = -1; c <= kWidth; ++c) {
            if (!checked) {
                if (image.Contains(r, c))
                    values.push_back(image.GetValue(r, c));
                continue;
            }
            int outside = 0;
            values.push_back(image.GetValueChecked(r, c, outside));
            values.push_back(outside);
        }
    return values;
}

// Points between pixels, on pixels and beyond the edges (x is the row, y the column).
std::vector<Vec2> Points()
{
    std::vector<Vec2> points;
    for (double x = -0.5; x < kHeight + 0.5; x += 2.75)
        for (double y = -0.5; y < kWidth + 0.5; y += 3.25)
            points.emplace_back(x, y);
    points.emplace_back(12, 70);
    return points;
}

std::vector<double> Figure(CElement& figure, const CDib& image)
{
    return {figure.GetMeanBrightness(&image), figure.GetTotalBrightness(&image)};
}

std::vector<Reader> Readers()
{
    return {
        {"GetValue", [](const CDib& image) { return EveryPixel(image, false); }},
        {"GetValueChecked", [](const CDib& image) { return EveryPixel(image, true); }},
        {"SampleBilinear",
         [](const CDib& image) {
             std::vector<double> values;
             for (Vec2 q : Points()) {
                 int outside = 0;
                 values.push_back(SampleBilinear(image, q, outside));
                 values.push_back(outside);
             }
             return values;
         }},
        {"SampleGreyAt with the kernel",
         [](const CDib& image) {
             KernelOn kernel;
             std::vector<double> values;
             for (Vec2 q : Points()) {
                 int outside = 0;
                 values.push_back(SampleGreyAt(image, q, true, outside));
             }
             return values;
         }},
        {"SampleGreyPoints turned",
         [](const CDib& image) {
             const std::vector<Vec2> points = Points();
             std::vector<double> values(points.size());
             const int outside =
                 SampleGreyPoints(image, points.data(), int(points.size()), Vec2(3.5, 2.25),
                                  Vec2(0.8, 0.6), false, values.data());
             values.push_back(outside);
             return values;
         }},
        {"SampleGreyPoints unturned",
         [](const CDib& image) {
             const std::vector<Vec2> points = Points();
             std::vector<double> values(points.size());
             values.push_back(SampleGreyPoints(image, points.data(), int(points.size()),
                                               Vec2(0.25, 0.5), Vec2(1.0, 0.0), false,
                                               values.data()));
             return values;
         }},
        {"dot brightness",
         [](const CDib& image) {
             std::vector<double> values;
             for (Vec2 q : {Vec2(12, 70), Vec2(5.5, 33.25), Vec2(30, 90)}) {
                 CDot dot(q.real(), q.imag(), 0, 1);
                 values.push_back(dot.GetMeanBrightness(&image));
             }
             return values;
         }},
        {"ellipse brightness",
         [](const CDib& image) {
             CEllipse ellipse(8, 50, 30, 80, 0, 1);
             return Figure(ellipse, image);
         }},
        {"box brightness",
         [](const CDib& image) {
             CBox box(4, 60, 20, 90, 0, 1);
             CBox over(-3, 85, 10, 100, 0, 1);  // partly outside
             std::vector<double> values = Figure(box, image);
             for (double v : Figure(over, image))
                 values.push_back(v);
             return values;
         }},
        {"line brightness",
         [](const CDib& image) {
             CLine line(5, 40, 35, 92, 0, 1);
             return Figure(line, image);
         }},
        {"box samples",
         [](const CDib& image) {
             CBox box(6, 30, 26, 70, 0, 1);
             std::vector<double> values{double(box.SampleGrey(&image))};
             const std::vector<double>& samples = box.GetGreyBuffer();
             EXPECT_FALSE(samples.empty());
             values.insert(values.end(), samples.begin(), samples.end());
             return values;
         }},
        {"FFT region",
         [](const CDib& image) {
             auto fft = CFFT2d::Create(5, 0);
             fft->m_regionTop = 4;
             fft->m_regionLeft = 60;
             LoadRegion(*fft, image);
             std::vector<double> values;
             for (int i = 0; i < 32 * 32; ++i)
                 values.push_back(fft->m_grid[i].real());
             return values;
         }},
    };
}

}  // namespace

TEST(PixelReaders, EveryReaderReadsOfEveryFrameTheGreyTheViewShows)
{
    const int savedMode = theRGBquad.m_monoMode;
    for (int mode : {0, 3, 4, 6}) {
        theRGBquad.m_monoMode = mode;
        for (FrameKind& kind : FrameKinds()) {
            for (const Reader& reader : Readers()) {
                SCOPED_TRACE(kind.name + ", mono mode " + std::to_string(mode) + ", " +
                             reader.name);
                const std::vector<double> want = reader.read(*kind.shown);
                const std::vector<double> got = reader.read(*kind.frame);
                ASSERT_EQ(got.size(), want.size());
                int differ = 0;
                std::size_t first = 0;
                for (std::size_t i = 0; i < got.size(); ++i)
                    if (got[i] != want[i] && differ++ == 0)
                        first = i;
                EXPECT_EQ(differ, 0)
                    << "first at " << first << ": " << got[first] << " for " << want[first];
            }
        }
    }
    theRGBquad.m_monoMode = savedMode;
}
