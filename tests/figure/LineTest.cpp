/*
 * Checks the line figure and its kin against grey and colour images: construction, the grid of
 * sample points, reads from the image, brightness and profile images, handle editing, drawing, and
 * the text fields. BuildLineSamples lays out the grid in the line's own frame. SampleGrey or
 * SampleColor then read an image at those points into a buffer, and AverageRows folds that buffer
 * into a per-column profile. MeanBrightness, GetMeanBrightness and MakeProfileImage build and
 * sample in one call and remember the last image. SampleColor gives null until samples are built,
 * and AverageRows refuses a grid newer than its samples. The global theFilter weight and a
 * recording UI are shared state that the tests set and restore.
 */
#include "FigureTestHelpers.h"

#include "figure/Dot.h"
#include "figure/Filter.h"
#include "figure/KeyState.h"
#include "figure/Line.h"
#include "figure/RecordingSurface.h"
#include "figure/ToolTable.h"
#include "platform/Ui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

namespace {

// Each pixel holds 10 * row + column, so a read shows where it landed: row 3, column 4 reads 34.
int RampValue(int r, int c)
{
    return 10 * r + c;
}
// A flat image: anything other than 100 must come from taps that fall outside the image.
int Uniform100(int, int)
{
    return 100;
}

using figuretest::GreyImage;
using figuretest::KernelOn;
using figuretest::KeysDown;

// Samples one strip of a line from `start` along `angle`.
std::vector<double> SampleAlong(const CDib& image, Vec2 start, double length, int width = 1)
{
    // The end lies `length` further along the real part, which is the image row; the results below
    // show this, with {3, 4} giving rows 3 to 5 at column 4.
    CLine line(start.real(), start.imag(), start.real() + length, start.imag(), 0, width);
    line.BuildLineSamples(width);
    line.SampleGrey(&image);
    // The copy holds the first strip's columns first, then each further strip in turn.
    return line.GetGreyBuffer();
}

}  // namespace

TEST(Segments, Construction)
{
    // Sides 3 and 4 give length 5, and the handle offset is end minus start. A line's width and
    // height read 0 whatever its pen width.
    CLine line(10, 20, 13, 24, 0x00FF00, 2);
    EXPECT_EQ(line.GetLength(), 5.0);
    EXPECT_DOUBLE_EQ(line.GetAngle(), std::atan2(4.0, 3.0));
    EXPECT_DOUBLE_EQ(line.GetAngleDegrees(), std::atan2(4.0, 3.0) * kRadToDeg);
    EXPECT_NEAR(line.GetDirection().real(), 0.6, 1e-15);
    EXPECT_EQ(line.GetHandleOffset(), Vec2(3, 4));
    EXPECT_EQ(line.GetWidth(), 0.0);
    EXPECT_EQ(line.GetHeight(), 0.0);
    EXPECT_NEAR(std::abs(line.GetEndPoint() - Vec2(13, 24)), 0.0, 1e-12);
    EXPECT_EQ(line.GetKind(), ID_FIG_LINE);
    EXPECT_EQ(line.IsLine(), 1);
    EXPECT_EQ(line.GetPointCount(), 2);

    // The segment constructor takes the angle as given, and huge sides do not overflow.
    CSegment segment(0, 0, 3e200, 4e200, 1.0, 0, 1);
    EXPECT_EQ(segment.GetAngle(), 1.0);
    // Squaring 3e200 would overflow a double, so an exact 5e200 shows the length is found without
    // squaring the sides directly.
    EXPECT_DOUBLE_EQ(segment.GetLength(), 5e200);
    EXPECT_EQ(segment.GetKind(), ID_FIG_NONE);

    // Coinciding points: length 0, angle atan2(0, 0) = 0, one sample per strip at the start.
    CLine dot(5, 5, 5, 5, 0, 3);
    EXPECT_EQ(dot.GetLength(), 0.0);
    EXPECT_EQ(dot.GetAngle(), 0.0);
    // Length 0 gives one column, and width 3 gives three strips, so 1 x 3 = 3 points.
    EXPECT_EQ(dot.BuildLineSamples(3), 3);
}

TEST(Segments, LineKinsDifferOnlyInKind)
{
    CLine line(1, 2, 7, 10, 0, 2);
    std::unique_ptr<CLine> kin[] = {std::make_unique<CLineRef>(1, 2, 7, 10, 0, 2),
                                    std::make_unique<CLineFFT>(1, 2, 7, 10, 0, 2),
                                    std::make_unique<CLinePeak>(1, 2, 7, 10, 0, 2)};
    // Expected kinds for the three kin, in array order; Clone must keep each one rather than fall
    // back to a plain line's kind.
    const int kinds[] = {32910, 32924, 32925};
    CFigureFields expected;
    // The plain line's formatted fields are the reference; every kin must print the same length
    // and angle text.
    line.FormatFields(expected, 0, 1.0);
    line.BuildLineSamples(2);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(kin[i]->GetKind(), kinds[i]);
        EXPECT_EQ(kin[i]->Clone()->GetKind(), kinds[i]);
        EXPECT_EQ(kin[i]->GetLength(), line.GetLength());
        EXPECT_EQ(kin[i]->GetAngle(), line.GetAngle());
        EXPECT_EQ(kin[i]->GetHandleOffset(), line.GetHandleOffset());
        EXPECT_EQ(kin[i]->IsLine(), 1);
        kin[i]->BuildLineSamples(2);
        EXPECT_EQ(kin[i]->GetSamplePoints(), line.GetSamplePoints());
        CFigureFields f;
        kin[i]->FormatFields(f, 0, 1.0);
        EXPECT_EQ(f.value1, expected.value1);
        EXPECT_EQ(f.angle, expected.angle);
    }
}

// Columns are floor(length) + 1, so 9.99 gives 10 and 10.0 gives 11. Widths below 1 count as one
// strip. Strips are one apart and centred, so width 4 starts at -1.5. A negative length gives no
// columns and no points at all.
TEST(LineSamples, GridFollowsLengthAndWidth)
{
    struct Case {
        double length;
        int width;
        int columns, rows;
        double firstStrip;
    };
    const Case cases[] = {
        {9.99, 1, 10, 1, 0.0}, {10.0, 1, 11, 1, 0.0}, {4.2, 0, 5, 1, 0.0},
        {4.2, -3, 5, 1, 0.0},  {4.2, 2, 5, 2, -0.5},  {4.2, 3, 5, 3, -1.0},
        {4.2, 4, 5, 4, -1.5},  {-0.5, 1, 0, 1, 0.0},  {-3.0, 2, 0, 2, 0.0},
    };
    for (const auto& c : cases) {
        // Sample points are in the line's own frame (distance along, strip offset), so this line
        // pointing along the imaginary axis still gives points like (k, strip).
        CLine line(0, 0, 0, 1, 0, 1);
        line.SetLength(c.length);
        const int count = line.BuildLineSamples(c.width);
        EXPECT_EQ(count, c.columns * c.rows) << c.length << " " << c.width;
        EXPECT_EQ(line.GetSampleCount(), count);
        const auto& points = line.GetSamplePoints();
        ASSERT_EQ(points.size(), static_cast<std::size_t>(count));
        if (count == 0)
            continue;
        EXPECT_EQ(points[0], Vec2(0, c.firstStrip));
        // Points run column by column within a strip, so index columns - 1 ends the first strip
        // and the last point ends the last strip.
        EXPECT_EQ(points[c.columns - 1], Vec2(c.columns - 1, c.firstStrip));
        EXPECT_EQ(points.back(), Vec2(c.columns - 1, c.firstStrip + c.rows - 1));
    }
}

TEST(LineSamples, BilinearReads)
{
    auto image = GreyImage(40, 30, RampValue);
    // Whole coordinates read one pixel; halfway between columns averages both.
    EXPECT_EQ(SampleAlong(*image, {3, 4}, 2.0), (std::vector<double>{34, 44, 54}));
    // Three samples on row 10 at columns 20.5, 21.5 and 22.5; the first averages 120 and 121.
    CLine across(10, 20.5, 10, 22.5, 0, 1);
    across.BuildLineSamples(1);
    EXPECT_EQ(across.SampleGrey(image.get()), 0);
    EXPECT_DOUBLE_EQ(across.GetGreyBuffer()[0], 120.5);
    EXPECT_DOUBLE_EQ(across.GetGreyBuffer()[1], 121.5);

    // Coordinates round down: at x = -0.5 the sample reads rows -1 and 0 half each and counts
    // as outside (it used to be extrapolated from rows 0 and 1 with weights 1.5 and -0.5).
    CLine top(-0.5, 2, -0.5, 3, 0, 1);
    top.BuildLineSamples(1);
    // The return is the number of samples that touched outside the image; here both samples of
    // this length-1 line sit on row -0.5.
    EXPECT_EQ(top.SampleGrey(image.get()), 2);
    // The outside row reads 0, so half of row 0, column 2 is left: 0.5 * 2 = 1.0.
    EXPECT_DOUBLE_EQ(top.GetGreyBuffer()[0], 1.0);
    CLine above(-1.5, 2, -1.5, 3, 0, 1);
    above.BuildLineSamples(1);
    EXPECT_EQ(above.SampleGrey(image.get()), 2);
    // Row -1.5 rounds down to -2, so both rows read lie outside and the value is 0.
    EXPECT_EQ(above.GetGreyBuffer()[0], 0.0);
}

TEST(LineSamples, KernelSmoothsWithoutCountingTaps)
{
    auto image = GreyImage(20, 20, Uniform100);
    KernelOn kernel;
    // On the flat image any smoothing of interior samples must still give exactly 100.
    auto inside = SampleAlong(*image, {5.3, 2.7}, 10.0, 1);
    for (double v : inside)
        EXPECT_NEAR(v, 100.0, 1e-12);
    // On the border the outside taps pull the value down without counting.
    CLine edge(0, 5, 0, 8, 0, 1);
    edge.BuildLineSamples(1);
    EXPECT_EQ(edge.SampleGrey(image.get()), 0);
    // At row 0 a 3 x 3 kernel has three taps on row -1 reading 0, and six reading 100, giving 600
    // / 9. Yet the return stays 0: kernel taps are not counted as outside.
    EXPECT_NEAR(edge.GetGreyBuffer()[0], 600.0 / 9.0, 1e-12);
    // Weight 0 leaves the centre sample.
    theFilter.SetWeight(0.0);
    edge.SampleGrey(image.get());
    EXPECT_EQ(edge.GetGreyBuffer()[0], 100.0);
    theFilter.SetWeight(1.0);
    // A figure that does not use the kernel is not smoothed.
    edge.SetUseFilter(0);
    edge.SampleGrey(image.get());
    EXPECT_EQ(edge.GetGreyBuffer()[0], 100.0);
}

TEST(LineSamples, StaleBufferIsMadeAgain)
{
    // A buffer allocated for a shorter line must not be written past.
    auto image = GreyImage(40, 30, RampValue);
    CLine line(1, 1, 1, 3, 0, 1);
    line.BuildLineSamples(1);
    // The buffer is sized for the first grid of 3 points.
    line.AllocSampleBuffer();
    line.SetLength(20);
    // Length 20 with two strips makes 21 x 2 = 42 points, so the 3-slot buffer has to be made
    // again before writing.
    line.BuildLineSamples(2);
    EXPECT_EQ(line.SampleGrey(image.get()), 0);
    EXPECT_EQ(line.GetGreyBuffer().size(), 42u);
    EXPECT_EQ(line.AverageRows(), 21);
}

TEST(LineSamples, AverageRows)
{
    auto image = GreyImage(40, 30, RampValue);
    // Length 4.2 gives 5 columns, at columns 5 to 9, and the three strips fall across rows 9, 10
    // and 11.
    CLine line(10, 5, 10, 9.2, 0, 3);
    // Before any sampling there is nothing to average, so the result is 0.
    EXPECT_EQ(line.AverageRows(), 0);  // nothing sampled yet
    line.BuildLineSamples(3);
    line.SampleGrey(image.get());
    ASSERT_EQ(line.AverageRows(), 5);
    const double* profile = line.GetProfile();
    for (int c = 0; c < 5; ++c)
        EXPECT_DOUBLE_EQ(profile[c], 100 + 5 + c);  // strips at rows 9, 10, 11 average to 10
    // A new grid without new samples is refused; the old profile stays.
    line.SetLength(6.0);
    // Length 6 makes a grid of 7 x 3 points while the buffer still holds 15 samples.
    line.BuildLineSamples(3);
    EXPECT_EQ(line.AverageRows(), 0);
    EXPECT_EQ(line.GetProfileLength(), 5);
}

TEST(LineBrightness, MeanBeepsWhenOutsideAndNegativeLengthIsQuiet)
{
    auto image = GreyImage(40, 30, RampValue);
    platform::ScopedRecordingUi ui;
    CLine line(2, 2, 2, 6, 0, 1);
    double sum = 0;
    // Five samples on row 2, columns 2 to 6, read 22 to 26: the sum is 120 and the mean 24.
    EXPECT_DOUBLE_EQ(line.MeanBrightness(image.get(), sum), 24.0);
    EXPECT_DOUBLE_EQ(sum, 120.0);
    EXPECT_EQ(line.GetLastImage(), image.get());
    EXPECT_TRUE(ui.beeps.empty());

    // Half outside: one beep, the status text, and the mean over every sample.
    CLine out(2, 36, 2, 43, 0, 1);
    const double mean = out.MeanBrightness(image.get(), sum);
    EXPECT_DOUBLE_EQ(mean, (56 + 57 + 58 + 59) / 8.0);
    EXPECT_EQ(ui.beeps, std::vector<int>{2});
    ASSERT_EQ(ui.statusTexts.size(), 1u);
    EXPECT_EQ(ui.statusTexts[0].first, 0);
    EXPECT_EQ(ui.statusTexts[0].second, "ビットマップ範囲外サンプリング!");

    // A line of negative length has no samples: no division by zero, no beep.
    ui.Clear();
    CLine negative(2, 2, 2, 6, 0, 1);
    // A negative length builds no points, so the calls below must return 0 or null without
    // dividing by a zero count.
    negative.SetLength(-5.0);
    sum = 3.0;
    EXPECT_EQ(negative.MeanBrightness(image.get(), sum), 0.0);
    EXPECT_EQ(negative.GetTotalBrightness(image.get()), 0.0);
    EXPECT_EQ(negative.MakeProfileImage(image.get(), 0), nullptr);
    EXPECT_TRUE(ui.beeps.empty());
    // A null image still gives 0 and clears the remembered image.
    EXPECT_EQ(negative.MeanBrightness(nullptr, sum), 0.0);
    EXPECT_EQ(negative.GetLastImage(), nullptr);
}

TEST(LineBrightness, RemembersTheImageAndSamplesEveryTime)
{
    auto image = GreyImage(40, 30, RampValue);
    CLine line(2, 2, 2, 6, 0, 1);
    EXPECT_DOUBLE_EQ(line.GetMeanBrightness(image.get()), 24.0);
    EXPECT_DOUBLE_EQ(line.GetTotalBrightness(image.get()), 120.0);
    // Pixel (2, 2) drops from 22 to 0, so the mean falls by 22 / 5. That only shows if the call
    // samples again instead of reusing a result.
    image->RowPtr(2)[2] = 0;
    EXPECT_DOUBLE_EQ(line.GetMeanBrightness(image.get()), 24.0 - 22.0 / 5);
    EXPECT_EQ(line.GetLastImage(), image.get());
    EXPECT_EQ(line.GetMeanBrightness(nullptr), 0.0);
    EXPECT_EQ(line.GetLastImage(), nullptr);
    line.GetMeanBrightness(image.get());
    line.ForgetImage();
    EXPECT_EQ(line.GetLastImage(), nullptr);
}

TEST(LineBrightness, ColourSamples)
{
    CDib image(4, 4, 24);
    ASSERT_EQ(image.CreateSection(), 1);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // Bytes per pixel in blue, green, red order: blue is the column, green is 10 * row,
            // red is 200.
            std::uint8_t* p = image.RowPtr(r) + 3 * c;
            p[0] = static_cast<std::uint8_t>(c);
            p[1] = static_cast<std::uint8_t>(10 * r);
            p[2] = 200;
        }
    // Three samples on row 1 at columns 0.5, 1.5 and 2.5. The buffer holds three channels per
    // sample, so bgr[3] is the second sample's blue, (1 + 2) / 2.
    CLine line(1, 0.5, 1, 2.5, 0, 1);
    line.BuildLineSamples(1);
    const double* bgr = line.SampleColor(&image);
    ASSERT_NE(bgr, nullptr);
    EXPECT_DOUBLE_EQ(bgr[0], 0.5);
    EXPECT_DOUBLE_EQ(bgr[1], 10.0);
    EXPECT_DOUBLE_EQ(bgr[2], 200.0);
    EXPECT_DOUBLE_EQ(bgr[3], 1.5);
    CLine empty(1, 1, 1, 2, 0, 1);
    EXPECT_EQ(empty.SampleColor(&image), nullptr);  // no samples built
}

TEST(LineBrightness, ProfileImageOneStripPerRow)
{
    auto image = GreyImage(40, 30, RampValue);
    // Length 4 with width 2 gives 5 columns and 2 strips, one half a column to each side of the
    // line.
    CLine line(2, 5, 6, 5, 0, 2);
    CDib* profile = line.MakeProfileImage(image.get(), 0);
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile, line.GetProfileImage());
    // The image is one pixel per column wide and one row per strip high.
    EXPECT_EQ(profile->GetWidth(), 5);
    EXPECT_EQ(profile->GetHeight(), 2);
    EXPECT_EQ(profile->RowPtr(0)[0], 24);  // strip -0.5: (24 + 25) / 2 truncated
    EXPECT_EQ(profile->RowPtr(1)[4], 65);  // strip +0.5 at distance 4: (65 + 66) / 2
    EXPECT_EQ(profile->GetBitCount(), 8);
    EXPECT_TRUE(profile->IsGrey());
    // Every pixel is its sample truncated, the first strip on the top row.
    const std::vector<double>& grey = line.GetGreyBuffer();
    ASSERT_EQ(grey.size(), 10u);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(profile->RowPtr(r)[c], static_cast<int>(grey[r * 5 + c])) << r << c;

    // A new profile replaces the old one.
    auto flat = GreyImage(40, 30, Uniform100);
    // Sampling a flat image into the same line replaces the profile image and the remembered
    // image.
    CDib* again = line.MakeProfileImage(flat.get(), 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(line.GetProfileImage(), again);
    EXPECT_EQ(again->RowPtr(1)[2], 100);
    EXPECT_EQ(line.GetLastImage(), flat.get());
}

TEST(LineEditing, DragTurnAndGuide)
{
    CLine line(10, 10, 10, 20, 0, 1);
    // Only the end moves: the start stays put and the offset becomes (3, 4), length 5.
    line.DragHandleTo(13, 14);
    EXPECT_EQ(line.GetPosition(), Vec2(10, 10));
    EXPECT_EQ(line.GetLength(), 5.0);
    EXPECT_EQ(line.GetHandleOffset(), Vec2(3, 4));
    {
        // With Shift down the offset snaps to the axis of its larger part.
        KeysDown shift(true);
        line.DragHandleTo(13, 7);  // offset (3, -3): equal sizes keep x
        EXPECT_EQ(line.GetHandleOffset(), Vec2(3, 0));
        EXPECT_EQ(line.GetAngle(), 0.0);
        line.DragHandleTo(12, 7);  // (2, -3) keeps y
        EXPECT_EQ(line.GetHandleOffset(), Vec2(0, -3));
        EXPECT_DOUBLE_EQ(line.GetAngle(), -std::numbers::pi / 2);
    }
    {
        // With this second key state the drag still gives (0, -3).
        KeysDown caps(false, true);
        line.DragHandleTo(12, 7);
        EXPECT_EQ(line.GetHandleOffset(), Vec2(0, -3));
    }

    CRecordingSurface dc;
    // Rotation grabs the end, so until the grab point moves away no guide line is drawn.
    line.BeginRotate();
    line.DrawGuideLine(dc, {0, 0}, {5, 5}, 1.0);
    EXPECT_TRUE(dc.Lines().empty());  // the grabbed point is on the end
    line.RotateTo(16, 10);            // twice as far as the end, straight down
    // Rotating takes only the direction of (6, 0) from the start; the length stays 3.
    EXPECT_EQ(line.GetLength(), 3.0);
    EXPECT_EQ(line.GetAngle(), 0.0);
    line.DrawGuideLine(dc, {0, 0}, {5, 5}, 1.0);
    EXPECT_EQ(dc.Lines().size(), 1u);

    EXPECT_EQ(line.GetPoint(0, 0), Vec2(10, 10));
    // Selectors 1, 2 and -1 all give the end point, and selector 0 gives the start.
    for (int selector : {1, 2, -1})
        EXPECT_EQ(line.GetPoint(selector, 1), Vec2(13, 10));
}

TEST(LineEditing, DrawingAndBounds)
{
    CLine line(10, 20, 10, 30, 0x0000FF, 1);
    CRecordingSurface dc;
    // On screen the imaginary part is x and the real part is y, so the line runs from (20, 10) to
    // (30, 10).
    EXPECT_EQ(line.Draw(dc, 1.0, nullptr, 0), (ViewPoint{30, 10}));  // the end is the handle
    auto lines = dc.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].from, (ViewPoint{20, 10}));
    EXPECT_EQ(lines[0].to, (ViewPoint{30, 10}));
    auto ellipses = dc.CallsOf(CRecordingSurface::Op::Ellipse);
    ASSERT_EQ(ellipses.size(), 1u);
    // A small ellipse marks the start point.
    EXPECT_EQ(ellipses[0].rect, (ViewRect{19, 9, 22, 12}));
    EXPECT_EQ(line.GetPivotPoint(1.0), (ViewPoint{30, 10}));

    dc.Clear();
    // The outline is drawn from the given origin, keeping only the line's offset.
    line.DrawOutlineAt(dc, 0, 0, 1.0);
    lines = dc.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].from, (ViewPoint{0, 0}));
    EXPECT_EQ(lines[0].to, (ViewPoint{10, 0}));

    // The dirty rectangle is the line's box widened: by 3 on each side in mode 0 and by 10 in mode
    // 1. At scale 0.5 the box itself halves.
    EXPECT_EQ(line.GetInvalidRect(1.0, 0), (ViewRect{17, 7, 33, 13}));
    EXPECT_EQ(line.GetInvalidRect(1.0, 1), (ViewRect{10, 0, 40, 20}));
    EXPECT_EQ(line.GetInvalidRect(0.5, 0), (ViewRect{5, 0, 20, 10}));
}

TEST(LineFields, FormatAndParse)
{
    CLine line(100, 50, 100, 70, 0, 1);
    CFigureFields f;
    line.FormatFields(f, 0, 1.0);
    // hy shows the imaginary part of the start and vx the real part.
    EXPECT_EQ(f.hy, " 50.0");
    EXPECT_EQ(f.vx, " 100.0");
    EXPECT_EQ(f.label1, "L");
    EXPECT_EQ(f.label2, "--");
    EXPECT_EQ(f.value1, " 20.0");
    EXPECT_EQ(f.value2, "----");
    EXPECT_EQ(f.angle, " 90.00");
    line.FormatFields(f, 1, 0.5);
    // In mode 1 at scale 0.5 the text is the length times 500 both ways: 20 shows as 10000.00, and
    // 5000 parses back to 10.
    EXPECT_EQ(f.value1, " 10000.00");
    f.value1 = "5000";
    ASSERT_EQ(line.ParseFields(f, 1, 0.5), 1);
    EXPECT_DOUBLE_EQ(line.GetLength(), 10.0);

    struct Angle {
        const char* typed;
        double stored;
    };
    // Typed degrees are folded by half turns into (-180, 180]: 190 becomes 10 and 359 becomes 179.
    const Angle angles[] = {{"190", 10}, {"-190", -10}, {"180", 0},
                            {"540", 0},  {"359", 179},  {"90.5", 90.5}};
    for (const auto& a : angles) {
        f = {};
        f.hy = "1";
        f.vx = "2";
        f.value1 = "3";
        f.angle = a.typed;
        ASSERT_EQ(line.ParseFields(f, 0, 1.0), 1) << a.typed;
        EXPECT_DOUBLE_EQ(line.GetAngleDegrees(), a.stored) << a.typed;
        EXPECT_DOUBLE_EQ(line.GetAngle(), a.stored * kDegToRad);
        // After parsing, the handle offset is rebuilt as length 3 along the new direction.
        EXPECT_NEAR(std::abs(line.GetHandleOffset() - 3.0 * line.GetDirection()), 0, 1e-12);
    }
    // 90 typed shows as 90 again.
    f.angle = "90";
    line.ParseFields(f, 0, 1.0);
    line.FormatFields(f, 0, 1.0);
    EXPECT_EQ(f.angle, " 90.00");
}

TEST(LineFields, FailuresKeepWhatWasAlreadyApplied)
{
    CLine line(1, 1, 1, 5, 0, 1);
    CFigureFields f;
    f.hy = "7";
    f.vx = "8";
    f.value1 = "long";
    f.angle = "45";
    EXPECT_EQ(line.ParseFields(f, 0, 1.0), 0);
    EXPECT_EQ(f.value1, "????");
    EXPECT_EQ(line.GetPosition(), Vec2(8, 7));  // the position is set at once
    EXPECT_EQ(line.GetLength(), 4.0);
    EXPECT_DOUBLE_EQ(line.GetAngleDegrees(), std::atan2(4.0, 0.0) * kRadToDeg);

    // Non-finite or huge angle and length text is refused, and the field is marked the same way.
    const char* refused[] = {"nan", "inf", "-inf", "1e9"};
    for (const char* text : refused) {
        CLine l(1, 1, 1, 5, 0, 1);
        f = {};
        f.hy = "1";
        f.vx = "1";
        f.value1 = "4";
        f.angle = text;
        EXPECT_EQ(l.ParseFields(f, 0, 1.0), 0) << text;
        EXPECT_EQ(f.angle, "????");
        EXPECT_TRUE(std::isfinite(l.GetAngle()));
        f.angle = "10";
        f.value1 = text;
        EXPECT_EQ(l.ParseFields(f, 0, 1.0), 0) << text;
        EXPECT_EQ(f.value1, "????");
        EXPECT_EQ(l.GetLength(), 4.0);
    }
    f = {};
    f.hy = "bad";
    EXPECT_EQ(line.ParseFields(f, 0, 1.0), 0);
    EXPECT_EQ(f.hy, "????");
    // Parsing stops at the first bad field, so later fields are not marked.
    EXPECT_EQ(f.vx, "");  // the segment stops at the first failure
}

TEST(Segments, CopyTurnAndNormalize)
{
    CLine a(1, 2, 4, 6, 0x11, 3);
    a.SetUseFilter(0);
    a.BuildLineSamples(3);
    CLine b;
    b.BuildLineSamples(1);
    // CopyFrom takes the geometry and the filter flag but keeps b's own single sample point.
    b.CopyFrom(a);
    EXPECT_EQ(b.GetLength(), 5.0);
    EXPECT_EQ(b.GetAngle(), a.GetAngle());
    EXPECT_EQ(b.GetDirection(), a.GetDirection());
    EXPECT_EQ(b.UsesFilter(), 0);
    EXPECT_EQ(b.GetSamplePoints().size(), 1u);  // its own samples stay
    auto clone = a.Clone();
    EXPECT_EQ(clone->GetSamplePoints().size(), 0u);
    EXPECT_EQ(clone->UsesFilter(), 0);
    EXPECT_EQ(clone->GetLength(), 5.0);

    CLine line(0, 0, 0, 10, 0, 1);
    // A point straight up from the start turns the line to pi.
    line.RotateTo(-10, 0);  // straight up
    EXPECT_DOUBLE_EQ(line.GetAngle(), std::numbers::pi);
    line.SetAngle(-2.0);
    line.SetEditMode(EDIT_EXPAND);
    line.NormalizeAngle(-2.0);  // below -pi/2: half a turn back, brought into (-pi, pi]
    EXPECT_NEAR(line.GetAngle(), std::numbers::pi - 2.0, 1e-12);
    EXPECT_DOUBLE_EQ(line.GetAngleDegrees(), line.GetAngle() * kRadToDeg);
}

TEST(LineSamples, ImagesWithTheirOwnReadAreReadThroughIt)
{
    // A 16-bit image answers reads from its sample plane; sampling must ask the image.
    class Doubled : public CDib {
    public:
        Doubled() : CDib(8, 8, 8) { MakeGreySection(); }
        double GetValueChecked(int row, int column, int& outside) const override
        {
            return 2 * CDib::GetValueChecked(row, column, outside);
        }
    };
    Doubled image;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            image.RowPtr(r)[c] = static_cast<std::uint8_t>(10 * r + c);
    // Rows 1.5 to 3.5 at column 2: (12 + 22) / 2 = 17 and (32 + 42) / 2 = 37, each doubled by the
    // override.
    auto values = SampleAlong(image, {1.5, 2}, 2.0);
    EXPECT_DOUBLE_EQ(values[0], 2 * 17.0);
    EXPECT_DOUBLE_EQ(values[2], 2 * 37.0);
    // Row 6.5, column 7.5 mixes rows 6 and 7 at column 7 with column 8, which lies outside and
    // reads 0, each tap with weight a quarter.
    CDot dot(6.5, 7.5, 0, 1);
    EXPECT_DOUBLE_EQ(dot.GetMeanBrightness(&image), (2 * 67 + 2 * 77) / 4.0);  // half outside
}
