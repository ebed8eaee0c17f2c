// Line and point sampling against scipy.ndimage.map_coordinates (order 1) on random images, and
// kernel sampling against a 3 x 3 uniform filter sampled the same way; colour sampling of the
// same pictures in every bit count that ImageMagick writes.

#include "figure/Box.h"
#include "figure/Dot.h"
#include "figure/Filter.h"
#include "figure/Line.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>
#include <vector>

namespace {

// Takes the directory, height and width as arguments and reads the 8-bit image and the (row,
// column) pairs. It samples the points bilinearly with map_coordinates order 1, on the raw image
// and on a 3 x 3 uniform filter with constant padding. It writes all plain values, then all kernel
// values, as one float64 array.
constexpr const char* kScript = R"(
import sys
import numpy as np
from scipy import ndimage
height, width = int(sys.argv[2]), int(sys.argv[3])
image = np.fromfile(sys.argv[1] + '/image.raw', dtype=np.uint8).reshape(height, width)
points = np.fromfile(sys.argv[1] + '/points.raw', dtype=np.float64).reshape(-1, 2)
smooth = ndimage.uniform_filter(image.astype(np.float64), size=3, mode='constant')
plain = ndimage.map_coordinates(image.astype(np.float64), points.T, order=1)
kernel = ndimage.map_coordinates(smooth, points.T, order=1)
np.concatenate([plain, kernel]).astype(np.float64).tofile(sys.argv[1] + '/values.raw')
)";

// Index i of points, plain and kernel all refer to the same sample, so the three vectors must be
// filled in step.
struct Sampled {
    std::vector<Vec2> points;
    std::vector<double> plain;
    std::vector<double> kernel;
};

// Sample points are stored relative to the figure; rotating by its direction and adding its
// position gives the image point, the same transform the inside check uses.
void AppendPoints(Sampled& s, const CSegment& figure)
{
    for (const Vec2& p : figure.GetSamplePoints())
        s.points.push_back(figure.GetPosition() + VecRotate(p, figure.GetDirection()));
}

}  // namespace

TEST(SamplingCheck, AgreesWithScipyMapCoordinates)
{
    REQUIRE_PYTHON_MODULE("scipy");
    const int width = 97, height = 61;
    CDib image(width, height, 8);
    ASSERT_EQ(image.MakeGreySection(), 1);
    // A fixed seed gives the same image and figures on every run, and each pixel goes both into
    // the image and into the buffer later written as image.raw.
    std::mt19937 random(5);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            pixels[static_cast<std::size_t>(r) * width + c] = image.RowPtr(r)[c] =
                static_cast<std::uint8_t>(random() % 256);

    // Random lines of several widths and random chain points, all at least two pixels inside
    // so that every kernel tap lies in the image.
    std::uniform_real_distribution<double> row(3.0, height - 4.0), column(3.0, width - 4.0);
    Sampled s;
    for (int i = 0; i < 40; ++i) {
        Vec2 a(row(random), column(random)), b(row(random), column(random));
        CLine line(a.real(), a.imag(), b.real(), b.imag(), 0, 1);
        // Strip counts cycle through 1, 2 and 3 across the lines.
        const int strips = 1 + i % 3;
        line.BuildLineSamples(strips);
        bool inside = true;
        for (const Vec2& p : line.GetSamplePoints()) {
            Vec2 q = line.GetPosition() + VecRotate(p, line.GetDirection());
            inside = inside && q.real() > 2 && q.imag() > 2 && q.real() < height - 3 &&
                     q.imag() < width - 3;
        }
        // A line is dropped whole if any sample point is not strictly between 2 and height - 3 (or
        // width - 3), so no values are appended for it.
        if (!inside)
            continue;
        line.SampleGrey(&image);
        s.plain.insert(s.plain.end(), line.GetGreyBuffer().begin(), line.GetGreyBuffer().end());
        // theFilter is global; it is on only for this second SampleGrey call, so the kernel buffer
        // covers the same points as the plain one and later reads are unfiltered.
        theFilter.m_enabled = 1;
        line.SampleGrey(&image);
        theFilter.m_enabled = 0;
        s.kernel.insert(s.kernel.end(), line.GetGreyBuffer().begin(), line.GetGreyBuffer().end());
        AppendPoints(s, line);
    }
    // Each chain point is linked to the one made before it, and the vector owns them all until the
    // test ends.
    CChain* previous = nullptr;
    std::vector<std::unique_ptr<CChain>> chain;
    for (int i = 0; i < 50; ++i) {
        chain.push_back(std::make_unique<CChain>(row(random), column(random), 0, 1, previous));
        previous = chain.back().get();
        s.points.push_back(previous->GetPosition());
        s.plain.push_back(previous->GetMeanBrightness(&image));
        theFilter.m_enabled = 1;
        s.kernel.push_back(previous->GetMeanBrightness(&image));
        theFilter.m_enabled = 0;
    }
    // The 50 chain points plus the samples of the kept lines must exceed 200, which fails the test
    // if too many lines were dropped.
    ASSERT_GT(s.points.size(), 200u);

    testsupport::TempDir dir;
    testsupport::WriteFile(
        dir / "image.raw",
        std::string_view(reinterpret_cast<const char*>(pixels.data()), pixels.size()));
    std::vector<double> coordinates;
    for (const Vec2& p : s.points) {
        coordinates.push_back(p.real());
        coordinates.push_back(p.imag());
    }
    // Each point goes out as row then column, matching reshape(-1, 2) and points.T in the script.
    testsupport::WriteFile(dir / "points.raw",
                           std::string_view(reinterpret_cast<const char*>(coordinates.data()),
                                            coordinates.size() * sizeof(double)));
    auto result = testsupport::RunPython(
        kScript, {dir.Path().string(), std::to_string(height), std::to_string(width)});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string bytes = testsupport::ReadFile(dir / "values.raw");
    // The script returns two doubles per point, plain values first, then kernel values, hence
    // expected[i] and expected[n + i] below.
    ASSERT_EQ(bytes.size(), 2 * s.points.size() * sizeof(double));
    std::vector<double> expected(2 * s.points.size());
    std::memcpy(expected.data(), bytes.data(), bytes.size());

    const std::size_t n = s.points.size();
    for (std::size_t i = 0; i < n; ++i) {
        ASSERT_NEAR(s.plain[i], expected[i], 1e-9) << i;
        ASSERT_NEAR(s.kernel[i], expected[n + i], 1e-9) << i;
    }
}

// Colour sampling reads every bit count right: pictures of 2, 16 and 20 colours, made by
// ImageMagick as 1-, 4- and 8-bit palette files and as 24- and 32-bit files, sample to the
// same colours through a turned box (bilinear reads between pixels, the image's edge too).
TEST(SamplingCheck, ColoursAreTheSameForEveryBitCount)
{
    REQUIRE_TOOL("convert");
    testsupport::TempDir dir;
    const std::string picture = (dir / "picture.png").string();
    struct Case {
        int colours;
        int paletteBits;
    };
    // Each case pairs a colour count with the palette bit depth the BMP is expected to have: 2
    // colours in 1 bit, 16 in 4 and 20 in 8.
    for (const Case c : {Case{2, 1}, Case{16, 4}, Case{20, 8}}) {
        SCOPED_TRACE(c.paletteBits);
        // Stripes of `colours` different colours, one pixel wide, over a 23 x 13 picture.
        std::vector<std::string> draw = {"convert", "-size", "23x13", "xc:black", "+antialias"};
        for (int i = 0; i < 23; ++i) {
            // Column i gets colour i mod colours; for k = 1 the fill is rgb(19, 241, 37).
            const int k = i % c.colours;
            draw.insert(draw.end(),
                        {"-fill",
                         "rgb(" + std::to_string(k * 12 + 7) + "," + std::to_string(250 - k * 9) +
                             "," + std::to_string(k * 37 % 256) + ")",
                         "-draw", "line " + std::to_string(i) + ",0 " + std::to_string(i) + ",12"});
        }
        draw.push_back(picture);
        auto stripes = testsupport::RunTool(draw);
        ASSERT_EQ(stripes.exitCode, 0) << stripes.err;
        // The same picture is written as an uncompressed palette BMP, a 24-bit BMP and a 32-bit
        // BMP with alpha, all in the BMP3 format.
        const std::vector<std::pair<std::string, std::vector<std::string>>> files = {
            {"palette.bmp",
             {"-colors", std::to_string(c.colours), "-type", "Palette", "-compress", "none",
              "BMP3:" + (dir / "palette.bmp").string()}},
            {"rgb24.bmp", {"-type", "TrueColor", "BMP3:" + (dir / "rgb24.bmp").string()}},
            {"rgb32.bmp",
             {"-type", "TrueColorAlpha", "-define", "bmp3:alpha=true",
              "BMP3:" + (dir / "rgb32.bmp").string()}},
        };
        std::vector<std::vector<double>> colours;
        for (const auto& [name, args] : files) {
            std::vector<std::string> command = {"convert", picture};
            command.insert(command.end(), args.begin(), args.end());
            auto made = testsupport::RunTool(command);
            ASSERT_EQ(made.exitCode, 0) << made.err;
            CDib image;
            ASSERT_EQ(image.ReadBmpFile(dir / name), 1) << name;
            const int expectedBits = name == "palette.bmp" ? c.paletteBits
                                     : name == "rgb24.bmp" ? 24
                                                           : 32;
            ASSERT_EQ(image.GetBitCount(), expectedBits) << name;
            // The box is sampled without the filter and turned by 0.4 radians, so samples fall
            // between pixels, and it reaches column 20.9 of a 23-wide picture, near its right
            // edge.
            CBox box(6.3, 11.2, 11.0, 20.9, 0, 1);
            box.SetUseFilter(0);
            box.SetAngle(0.4);
            box.BuildAreaSamples();
            // SampleColor gives three values per sample, so the copy takes 3 * GetSampleCount
            // doubles.
            const double* sampled = box.SampleColor(&image);
            ASSERT_NE(sampled, nullptr);
            colours.emplace_back(sampled, sampled + 3 * box.GetSampleCount());
        }
        // colours[1] is the 24-bit read; the palette and 32-bit reads must equal it exactly.
        EXPECT_EQ(colours[0], colours[1]);
        EXPECT_EQ(colours[2], colours[1]);
        // The samples are colours, not all black: the 24-bit read is the reference.
        EXPECT_GT(*std::max_element(colours[1].begin(), colours[1].end()), 200.0);
    }
}
