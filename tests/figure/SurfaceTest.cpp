/*
 * Tests two drawing surfaces against the same calls: a recording surface that logs each call with
 * the pen and brush selected at that moment, and a raster surface that paints straight into a
 * CDib. ScopedPen and ScopedBrush select into a surface for their lifetime and deselect at scope
 * exit. The raster tests check the fill rule by counting or reading pixels: pixel centres inside a
 * shape are painted, right and bottom edges are not, and far-off coordinates are clipped. They
 * also check grey levels on 8-bit images, the byte order on 24-bit images and the marker shape.
 */
#include "figure/RasterSurface.h"
#include "figure/RecordingSurface.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

namespace {

// Counts pixels whose byte equals value; it reads one byte per column, so it counts pixels only on
// 8-bit images.
int Painted(const CDib& image, int value)
{
    int n = 0;
    for (int r = 0; r < image.GetHeight(); ++r)
        for (int c = 0; c < image.GetWidth(); ++c)
            n += image.RowPtr(r)[c] == value;
    return n;
}

}  // namespace

TEST(RecordingSurface, RecordsCallsWithTheirPenAndBrush)
{
    CRecordingSurface dc;
    dc.deviceOffset = {5, -5};
    {
        ScopedPen pen(dc, DrawPen::Solid(2, 0x123456));
        ScopedBrush brush(dc, DrawBrush::Solid(0x654321));
        ASSERT_TRUE(pen);
        dc.MoveTo({1, 2});
        dc.LineTo({3, 4});
        const ViewPoint polygon[3] = {{0, 0}, {4, 0}, {0, 4}};
        dc.Polygon(polygon, 3);
    }
    // Leaving the block ended both scoped selections, so the surface is back to the null pen and
    // brush; each recorded call kept the pen and brush that were current when it was made.
    EXPECT_EQ(dc.pen, DrawPen::Null());
    EXPECT_EQ(dc.brush, DrawBrush::Null());
    // Only the MoveTo and LineTo pair makes a line; the MoveTo alone is not recorded as one.
    auto lines = dc.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].from, (ViewPoint{1, 2}));
    EXPECT_EQ(lines[0].pen, DrawPen::Solid(2, 0x123456));
    auto polygons = dc.CallsOf(CRecordingSurface::Op::Polygon);
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0].brush, DrawBrush::Solid(0x654321));
    EXPECT_EQ(dc.PolygonPoints(polygons[0]).size(), 3u);
    // Logical to device adds deviceOffset: (1, 1) + (5, -5) = (6, -4); the reverse subtracts it.
    EXPECT_EQ(dc.LogicalToDevice({1, 1}), (ViewPoint{6, -4}));
    EXPECT_EQ(dc.DeviceToLogical({6, -4}), (ViewPoint{1, 1}));

    // The next pen creation fails, so the ScopedPen converts to false.
    dc.failingPens = 1;
    ScopedPen failed(dc, DrawPen::Solid(1, 1));
    EXPECT_FALSE(failed);
    ScopedPen null(dc, DrawPen::Null());  // stock pens never fail
    EXPECT_TRUE(null);
}

TEST(RasterSurface, FillsPixelCentresInsideShapes)
{
    CDib image(20, 20, 8);
    ASSERT_EQ(image.MakeGreySection(), 1);
    CRasterSurface surface(image);
    ScopedPen pen(surface, DrawPen::Null());
    {
        ScopedBrush brush(surface, DrawBrush::Solid(RGB(200, 200, 200)));
        const ViewPoint square[4] = {{2, 3}, {6, 3}, {6, 8}, {2, 8}};
        surface.Polygon(square, 4);
    }
    // Columns 2..5, rows 3..7: right and bottom edges are left out.
    EXPECT_EQ(Painted(image, 200), 20);
    EXPECT_EQ(image.RowPtr(3)[2], 200);
    EXPECT_EQ(image.RowPtr(7)[5], 200);
    // Row 8 and column 6 are the square's bottom and right edges, so they stay unpainted.
    EXPECT_EQ(image.RowPtr(8)[2], 0);
    EXPECT_EQ(image.RowPtr(3)[6], 0);

    // On a grey image a colour paints its grey level.
    ScopedBrush brush(surface, DrawBrush::Solid(RGB(30, 60, 90)));
    // Columns 10 and 11 of row 10 are painted; column 12 is the right edge and stays 0.
    surface.Rectangle({10, 10, 12, 11});
    EXPECT_EQ(image.RowPtr(10)[10], 60);
    EXPECT_EQ(image.RowPtr(10)[11], 60);
    EXPECT_EQ(image.RowPtr(10)[12], 0);

    // Shapes reaching outside are clipped; far-off points cost nothing.
    const ViewPoint huge[3] = {{-1000000, -1000000}, {INT_MAX / 2, 0}, {0, INT_MAX / 2}};
    surface.Polygon(huge, 3);
    ScopedPen line(surface, DrawPen::Solid(1, RGB(7, 7, 7)));
    surface.MoveTo({INT_MIN / 2, 5});
    surface.LineTo({INT_MAX / 2, 5});
    // A line from INT_MIN / 2 to INT_MAX / 2 reaches both end columns, 0 and 19, of row 5.
    EXPECT_EQ(image.RowPtr(5)[0], 7);
    EXPECT_EQ(image.RowPtr(5)[19], 7);
    // No pixel is checked here; the call has only to finish on an ellipse larger than the image.
    surface.Ellipse({-5, -5, 40, 40});
}

TEST(RasterSurface, EllipsesAndColourImages)
{
    CDib image(12, 12, 24);
    ASSERT_EQ(image.CreateSection(), 1);
    CRasterSurface surface(image);
    ScopedPen pen(surface, DrawPen::Null());
    ScopedBrush brush(surface, DrawBrush::Solid(RGB(1, 2, 3)));
    surface.Ellipse({2, 2, 10, 10});
    // At 3 bytes a pixel, column 6 starts at byte 18, and the bytes run blue, green, red, so
    // RGB(1, 2, 3) is stored as 3, 2, 1.
    const std::uint8_t* centre = image.RowPtr(6) + 3 * 6;
    EXPECT_EQ(centre[0], 3);  // blue
    EXPECT_EQ(centre[1], 2);
    EXPECT_EQ(centre[2], 1);
    EXPECT_EQ(image.RowPtr(2)[3 * 2], 0);  // the corner of the bounds is outside
    surface.SetPixel({0, 0}, RGB(9, 9, 9));
    EXPECT_EQ(image.RowPtr(0)[0], 9);
    // A point off the image is expected to paint nothing, and no pixel is checked.
    surface.SetPixel({-1, 100}, RGB(9, 9, 9));
}

// A figure's point marker, on an 8-bit grey image and on a colour one: the centre's four
// neighbours in the pen's colour and nothing else of its 3 x 3 square (the centre only with a
// brush), as the views draw it. Clipped at the image's edges.
TEST(RasterSurface, PointMarkersAreTheViewsDiamond)
{
    for (const int bits : {8, 24}) {
        SCOPED_TRACE(bits);
        CDib image(9, 9, bits);
        ASSERT_EQ(bits == 8 ? image.MakeGreySection() : image.CreateSection(), 1);
        CRasterSurface surface(image);
        // step is the bytes per pixel, 1 or 3; at reads the first byte, which is enough because
        // the colours used are equal in every channel.
        const int step = bits / 8;
        auto at = [&](int x, int y) { return image.RowPtr(y)[step * x]; };
        {
            ScopedPen pen(surface, DrawPen::Solid(1, RGB(90, 90, 90)));
            DrawMarker(surface, {4, 4});
            // At the corner (0, 8) only the neighbours (1, 8) and (0, 7) lie on the image.
            DrawMarker(surface, {0, 8});
        }
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x) {
                const bool diamond = std::abs(x - 4) + std::abs(y - 4) == 1;
                const bool clipped = (x == 1 && y == 8) || (x == 0 && y == 7);
                EXPECT_EQ(at(x, y), diamond || clipped ? 90 : 0) << x << ", " << y;
            }
        ScopedPen none(surface, DrawPen::Null());
        ScopedBrush brush(surface, DrawBrush::Solid(RGB(30, 30, 30)));
        // With a brush and no pen only the centre takes the brush colour: (3, 3) stays 0 and (4,
        // 3) keeps 90 from the pen markers.
        DrawMarker(surface, {4, 4});
        EXPECT_EQ(at(4, 4), 30);
        EXPECT_EQ(at(3, 3), 0);
        EXPECT_EQ(at(4, 3), 90);
    }
}
