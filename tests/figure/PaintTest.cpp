// The paint figures' fill values and their display colours through the tone curve, the "by
// sampling" fill, and the paint classes themselves.

#include "FigureTestHelpers.h"
#include "figure/BoxPaint.h"
#include "figure/EllipsePaint.h"
#include "figure/FillValue.h"
#include "figure/RecordingSurface.h"
#include "figure/ToolTable.h"
#include "figure/UnitCircle.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace figuretest;

namespace {

COLORREF Grey(int level)
{
    return static_cast<COLORREF>(level) * 0x010101u;
}

COLORREF FillValue(int level, int fraction)
{
    return (static_cast<COLORREF>(fraction) << 24) | Grey(level);
}

// A colour table showing the converted image through the given curve.
struct Converted {
    CRGBquad table;
    Converted(int cin, int cout, double gamma, int us, int ls, double k, int inverted = 0)
    {
        table.m_showOriginal = 0;
        table.m_inverted = inverted;
        table.SetToneCurve(cin, cout, gamma, us, ls, k);
    }
};

// The global colour table in another state for a scope; its curve and tables come back too.
class GlobalTone {
public:
    GlobalTone(int showOriginal, int inverted)
        : m_show(theRGBquad.m_showOriginal),
          m_inverted(theRGBquad.m_inverted),
          m_params{theRGBquad.m_centreIn, theRGBquad.m_centreOut, theRGBquad.m_upperSpan,
                   theRGBquad.m_lowerSpan},
          m_gamma(theRGBquad.m_gamma),
          m_gain(theRGBquad.m_gain),
          m_tone(theRGBquad.m_toneLut),
          m_invTone(theRGBquad.m_invToneLut),
          m_inverse(theRGBquad.m_inverseToneLut),
          m_invInverse(theRGBquad.m_invInverseToneLut),
          m_ramp(theRGBquad.m_toneRamp),
          m_invRamp(theRGBquad.m_invToneRamp)
    {
        theRGBquad.m_showOriginal = showOriginal;
        theRGBquad.m_inverted = inverted;
    }
    ~GlobalTone()
    {
        CRGBquad& t = theRGBquad;
        t.m_showOriginal = m_show;
        t.m_inverted = m_inverted;
        t.m_centreIn = m_params[0];
        t.m_centreOut = m_params[1];
        t.m_upperSpan = m_params[2];
        t.m_lowerSpan = m_params[3];
        t.m_gamma = m_gamma;
        t.m_gain = m_gain;
        t.m_toneLut = m_tone;
        t.m_invToneLut = m_invTone;
        t.m_inverseToneLut = m_inverse;
        t.m_invInverseToneLut = m_invInverse;
        t.m_toneRamp = m_ramp;
        t.m_invToneRamp = m_invRamp;
    }
    GlobalTone(const GlobalTone&) = delete;
    GlobalTone& operator=(const GlobalTone&) = delete;

private:
    int m_show, m_inverted;
    int m_params[4];
    double m_gamma, m_gain;
    ByteTable m_tone, m_invTone, m_inverse, m_invInverse;
    ColorRamp m_ramp, m_invRamp;
};

}  // namespace

TEST(FillValue, DefaultCurveConvertsBothWays)
{
    // Centre 128 in and out, no spans, gamma 0.7, gain 1: everything lies on the two tails.
    Converted c(128, 128, 0.7, 0, 0, 1.0);
    EXPECT_EQ(FillValueForDisplay(Grey(128), c.table), Grey(128));
    EXPECT_EQ(FillValueForDisplay(Grey(0), c.table), Grey(0));
    const COLORREF hundred = FillValueForDisplay(Grey(100), c.table);
    EXPECT_EQ(hundred, FillValue(113, 103));
    EXPECT_EQ(DisplayOfFillValue(hundred, c.table), Grey(100));
    // Only the green byte of a colour is read.
    EXPECT_EQ(FillValueForDisplay(RGB(7, 100, 250), c.table), hundred);
}

TEST(FillValue, UnconvertedDisplayUsesTheBytesThemselves)
{
    CRGBquad table;  // shows the original, not inverted
    EXPECT_EQ(FillValueForDisplay(0x7F102030, table), 0x7F102030u);
    EXPECT_EQ(DisplayOfFillValue(0x7F102030, table), 0x00102030u);
    table.m_inverted = 1;
    EXPECT_EQ(FillValueForDisplay(0x7F302010, table), 0x00CFDFEFu);
    EXPECT_EQ(DisplayOfFillValue(0x7F302010, table), 0x00CFDFEFu);
}

TEST(FillValue, WholeLevelsAreShownThroughTheTables)
{
    Converted c(100, 150, 0.5, 40, 30, 1.0);
    // Marks in the tables prove that no power is computed for a fill value without fraction.
    c.table.m_toneLut[77] = 201;
    c.table.m_invToneLut[77] = 9;
    EXPECT_EQ(DisplayOfFillValue(Grey(77), c.table), Grey(201));
    c.table.m_inverted = 1;
    EXPECT_EQ(DisplayOfFillValue(Grey(77), c.table), Grey(9));
}

TEST(FillValue, PiecesAreChosenByTheRealLevel)
{
    // lo_in = 88, lo_out = 88, cin = cout = 128: a level of 88 and a fraction lies on the lower
    // slope, between lo_out and lo_out + r(cA).
    Converted c(128, 128, 0.7, 20, 40, 1.0);
    const double cA = 40.0 / std::pow(40.0, 0.7);
    for (int f : {1, 64, 128, 255}) {
        const int shown = static_cast<int>(DisplayOfFillValue(FillValue(88, f), c.table) & 0xFF);
        EXPECT_EQ(shown, 88 + static_cast<int>(std::floor(cA * std::pow(f / 256.0, 0.7) + 0.5)))
            << f;
        EXPECT_GE(shown, 88);
        EXPECT_LE(shown, 88 + static_cast<int>(std::floor(cA + 0.5)));
    }
    // Inverted, the same level shows as its negative.
    Converted inv(128, 128, 0.7, 20, 40, 1.0, 1);
    EXPECT_EQ(DisplayOfFillValue(FillValue(88, 128), inv.table),
              Grey(255 - static_cast<int>(DisplayOfFillValue(FillValue(88, 128), c.table) & 0xFF)));
}

TEST(FillValue, DisplayLevelsComeBackAfterConversion)
{
    // SetColor then GetBrushColor gives the display level back, up to the rounding of the
    // pieces, wherever the curve is not flat.
    struct Curve {
        int cin, cout;
        double gamma;
        int us, ls;
        double k;
    };
    const Curve curves[] = {
        {128, 128, 0.7, 0, 0, 1.0},   {100, 140, 0.5, 60, 50, 1.0}, {90, 120, 1.5, 100, 60, 1.0},
        {160, 100, 1.0, 50, 90, 1.0}, {128, 128, 0.8, 40, 40, 1.5},
    };
    for (const Curve& k : curves) {
        for (int inverted : {0, 1}) {
            Converted c(k.cin, k.cout, k.gamma, k.us, k.ls, k.k, inverted);
            for (int v = 0; v < 256; ++v) {
                const COLORREF value = FillValueForDisplay(Grey(v), c.table);
                const COLORREF shown = DisplayOfFillValue(value, c.table);
                EXPECT_EQ(shown & 0xFF000000u, 0u);
                EXPECT_EQ(shown, Grey(static_cast<int>(shown & 0xFF)));
                // Levels the curve cannot reach are shown as the nearest it can.
                const int level = static_cast<int>(shown & 0xFF);
                const int reachable = inverted ? 255 - v : v;
                const int lowest = std::max(0, k.cout - static_cast<int>(std::lround(k.ls * k.k)));
                const int highest =
                    std::min(255, k.cout + static_cast<int>(std::lround(k.us * k.k)));
                if (reachable < lowest || reachable > highest)
                    continue;
                EXPECT_NEAR(level, v, 1)
                    << "curve " << k.cin << "/" << k.cout << " v " << v << " inverted " << inverted;
            }
        }
    }
}

TEST(FillValue, DisplayLevelIsClampedBeforeItIsSpread)
{
    // A gain of 2 carries the upper slope to 450 and the lower slope below 0: the display
    // level is a byte before it fills the three colour bytes.
    Converted high(150, 250, 1.0, 100, 0, 2.0);
    EXPECT_EQ(DisplayOfFillValue(FillValue(240, 128), high.table), Grey(255));
    Converted highInv(150, 250, 1.0, 100, 0, 2.0, 1);
    EXPECT_EQ(DisplayOfFillValue(FillValue(240, 128), highInv.table), Grey(0));
    Converted low(120, 10, 1.0, 0, 100, 2.0);
    EXPECT_EQ(DisplayOfFillValue(FillValue(20, 1), low.table), Grey(0));
    Converted lowInv(120, 10, 1.0, 0, 100, 2.0, 1);
    EXPECT_EQ(DisplayOfFillValue(FillValue(20, 1), lowInv.table), Grey(255));
    // Every fill value of such curves shows as a grey with the top byte clear.
    for (COLORREF f = 0; f < 256; f += 17)
        for (int g = 0; g < 256; g += 5) {
            const COLORREF shown =
                DisplayOfFillValue(FillValue(g, static_cast<int>(f)), high.table);
            EXPECT_EQ(shown, Grey(static_cast<int>(shown & 0xFF)));
        }
}

TEST(FillValue, GuardsReplaceConversionsThatCannotBeComputed)
{
    // A steep exponent makes every piece's factor vanish: the slopes fall back to the centre
    // level, the lower tail to 0 and the upper tail to the top level.
    CRGBquad t;
    t.m_showOriginal = 0;
    t.m_centreIn = 100;
    t.m_centreOut = 120;
    t.m_upperSpan = 50;
    t.m_lowerSpan = 50;
    t.m_gamma = 100.0;
    t.m_gain = 1.0;
    EXPECT_EQ(FillValueForDisplay(Grey(121), t), Grey(100));
    EXPECT_EQ(FillValueForDisplay(Grey(119), t), Grey(100));
    EXPECT_EQ(FillValueForDisplay(Grey(255), t), FillValue(255, 255));
    EXPECT_EQ(FillValueForDisplay(Grey(0), t), Grey(0));
    EXPECT_EQ(FillValueForDisplay(Grey(120), t), Grey(100));
    // An upper tail that starts at 255 gives 255 without a fraction.
    t.m_gamma = 1.0;
    t.m_upperSpan = 135;
    EXPECT_EQ(FillValueForDisplay(Grey(255), t), Grey(255));
    // A lower tail that starts at 0 gives 0.
    t.m_lowerSpan = 100;
    t.m_gain = 1.2;
    EXPECT_EQ(FillValueForDisplay(Grey(0), t), Grey(0));
}

TEST(PaintFigures, ConstructionKindsAndColour)
{
    CBoxPaint box(10, 10, 12, 13, 0x0000FF, 1, 0x40808080);
    EXPECT_EQ(box.IsFilled(), 1);
    EXPECT_EQ(box.IsPaint(), 1);
    EXPECT_EQ(box.GetFillColor(), 0x40808080u);
    EXPECT_EQ(box.GetKind(), ID_FIG_BXPAINT);
    EXPECT_EQ(CBoxPaintSmpl().GetKind(), ID_FIG_BXPAINTSMPL);
    EXPECT_EQ(CBoxPaintVal().GetKind(), ID_FIG_BXPAINTVAL);
    EXPECT_EQ(CEllipsePaint().GetKind(), ID_FIG_ELPAINT);
    EXPECT_EQ(CEllipsePaintSmpl().GetKind(), ID_FIG_ELPAINTSMPL);
    EXPECT_EQ(CEllipsePaintVal().GetKind(), ID_FIG_ELPAINTVAL);
    EXPECT_EQ(CEllipsePaintVal().IsPaint(), 1);

    {
        // The figures convert through the global table: unconverted, the colour is kept.
        GlobalTone tone(1, 0);
        box.SetColor(0x12345678);
        EXPECT_EQ(box.GetFillColor(), 0x12345678u);
        EXPECT_EQ(box.GetBrushColor(1), 0x00345678u);
        EXPECT_EQ(box.GetPenColor(), 0x0000FFu);
    }
    {
        GlobalTone tone(1, 1);
        CEllipsePaintVal e(0, 0, 3, 3, 0, 1, 0);
        e.SetColor(0x00302010);
        EXPECT_EQ(e.GetFillColor(), 0x00CFDFEFu);
        EXPECT_EQ(e.GetBrushColor(0), 0x00302010u);
    }
    // Drawn filled: the brush is the display colour, no outline.
    CRecordingSurface dc;
    box.Draw(dc, 1.0, nullptr, 0);
    auto polygons = dc.CallsOf(CRecordingSurface::Op::Polygon);
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0].brush, DrawBrush::Solid(box.GetBrushColor(1)));
    // Tracked: the outline and no fill.
    dc.Clear();
    box.Draw(dc, 1.0, nullptr, 1);
    polygons = dc.CallsOf(CRecordingSurface::Op::Polygon);
    EXPECT_EQ(polygons[0].brush, DrawBrush::Null());
    EXPECT_EQ(polygons[0].pen.style, PenStyle::Solid);
}

TEST(PaintFigures, BoxSamplesItsBorder)
{
    auto image = GreyImage(40, 40, [](int r, int c) { return r == 20 && c == 20 ? 250 : r + c; });
    // Grid rows 18 .. 22, columns 17 .. 23: the border's mean, truncated; the centre is left out.
    CBoxPaintSmpl box(20, 20, 22, 23, 0, 1, 0);
    box.SampleFillColor(image.get());
    double sum = 0;
    int n = 0;
    for (int r = 18; r <= 22; ++r)
        for (int c = 17; c <= 23; ++c)
            if (r == 18 || r == 22 || c == 17 || c == 23) {
                sum += r + c;
                ++n;
            }
    EXPECT_EQ(n, 20);
    EXPECT_EQ(box.GetFillColor(), Grey(static_cast<int>(sum / n)));

    // Points that read outside are left out; a border wholly outside gives SetColor(0).
    CBoxPaintSmpl edge(0, 0, 1, 1, 0, 1, 0x55555555);
    edge.SampleFillColor(image.get());
    EXPECT_EQ(edge.GetFillColor(), Grey(1));  // (0, 1), (1, 0), (1, 1) inside: 4 / 3
    CBoxPaintSmpl away(-50, -50, -48, -47, 0, 1, 0x55555555);
    away.SampleFillColor(image.get());
    EXPECT_EQ(away.GetFillColor(), Grey(0));

    // One row and one column: the single point.
    CBoxPaintSmpl single(7.5, 9, 7.5, 9, 0, 1, 0);
    single.SampleFillColor(image.get());
    EXPECT_EQ(single.GetFillColor(), Grey(16));  // (7 + 9 + 8 + 9) / 2, truncated

    // A colour image is left alone, and so is a figure without an image.
    CDib colour(8, 8, 24);
    ASSERT_EQ(colour.CreateSection(), 1);
    CBoxPaintSmpl kept(4, 4, 5, 5, 0, 1, 0x01020304);
    kept.SampleFillColor(&colour);
    kept.SampleFillColor(nullptr);
    EXPECT_EQ(kept.GetFillColor(), 0x01020304u);

    // The plain and "by value" boxes have no sampling of their own.
    CBoxPaintVal val(20, 20, 22, 23, 0, 1, 0x01020304);
    val.SampleFillColor(image.get());
    EXPECT_EQ(val.GetFillColor(), 0x01020304u);

    // Under the tone curve the sampled level is a display level.
    Converted c(128, 128, 0.7, 0, 0, 1.0);
    GlobalTone tone(0, 0);
    theRGBquad.SetToneCurve(128, 128, 0.7, 0, 0, 1.0);
    auto flat = GreyImage(40, 40, [](int, int) { return 100; });
    box.SampleFillColor(flat.get());
    EXPECT_EQ(box.GetFillColor(), FillValueForDisplay(Grey(100), c.table));
    EXPECT_EQ(box.GetBrushColor(1), Grey(100));
}

TEST(PaintFigures, EllipseSamplesItsOutline)
{
    auto image = GreyImage(60, 60, [](int r, int c) { return (3 * r + 7 * c) % 200; });
    CEllipsePaintSmpl e(30, 30, 37.5, 33.25, 0, 1, 0);
    e.SetAngle(0.4);
    e.SampleFillColor(image.get());
    CUnitCircle::ImagePoints outline;
    theUnitCircle.ToImagePoints(30, 30, std::cos(0.4), std::sin(0.4), 7.5, 3.25, outline);
    double sum = 0;
    for (const Vec2& p : outline) {
        int outside = 0;
        const int r = static_cast<int>(std::floor(p.real()));
        const int col = static_cast<int>(std::floor(p.imag()));
        const double fx = p.real() - r, fy = p.imag() - col;
        auto px = [&](int rr, int cc) { return static_cast<double>((3 * rr + 7 * cc) % 200); };
        sum += (1 - fx) * (1 - fy) * px(r, col) + fx * (1 - fy) * px(r + 1, col) +
               (1 - fx) * fy * px(r, col + 1) + fx * fy * px(r + 1, col + 1);
        EXPECT_EQ(outside, 0);
    }
    EXPECT_EQ(e.GetFillColor(), Grey(static_cast<int>(sum / 360)));
}

TEST(PaintFigures, FillValueIsStoredAndCopied)
{
    CEllipsePaintSmpl e(5, 5, 8, 9, 0x123, 2, 0x67717171);
    auto read = RoundTrip(e);
    EXPECT_EQ(read->GetFillColor(), 0x67717171u);
    EXPECT_EQ(read->IsFilled(), 1);
    EXPECT_EQ(e.Clone()->GetFillColor(), 0x67717171u);
}
