/*
 * Checks that a polyline draws the same segments as separate lines would, at several zooms and
 * view origins and in both join modes. It also checks that its invalid rectangle and end points
 * ignore coordinates that are not numbers, that moving and cloning keep its points, and that far
 * or infinite values stay inside the painter's coordinate range. Each test draws into a recording
 * surface and compares the recorded lines with ImageToView of the points. The test that changes
 * the global ViewOrigin sets it back to zero at its end.
 */
#include "figure/FigureGlobals.h"
#include "figure/Polyline.h"
#include "figure/RecordingSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Draws the figure once into a fresh recording surface and returns the lines it recorded, in
// drawing order; the last two Draw arguments are null and 0 everywhere in this file.
std::vector<CRecordingSurface::Line> DrawnLines(CElement& figure, double zoom)
{
    CRecordingSurface dc;
    figure.Draw(dc, zoom, nullptr, 0);
    return dc.Lines();
}

TEST(Polyline, DrawsItsLinesWhereSeparateLinesWouldBe)
{
    const std::vector<Vec2> points{{10.2, 3.7}, {20.5, 8.1}, {15.0, 30.9}, {-4.4, 12.0}, {7, 7}};
    for (double zoom : {0.5, 1.0, 2.0, 3.0}) {
        for (double origin : {0.0, 1.5}) {
            // ViewOrigin is global and is set before both the drawing and the expected ImageToView
            // points, so both use the same origin.
            ViewOrigin = {origin, -origin};
            CPolyline connected(points, CPolyline::Joins::Connected, 0x00FF00, 1);
            auto lines = DrawnLines(connected, zoom);
            // Five connected points give four segments, each running from point i to point i + 1.
            ASSERT_EQ(lines.size(), 4u);
            for (std::size_t i = 0; i < lines.size(); ++i) {
                EXPECT_EQ(lines[i].from, ImageToView(points[i], zoom)) << zoom << " " << i;
                EXPECT_EQ(lines[i].to, ImageToView(points[i + 1], zoom)) << zoom << " " << i;
                EXPECT_EQ(lines[i].pen, DrawPen::Solid(1, 0x00FF00));
            }
            CPolyline pairs(points, CPolyline::Joins::Pairs, 0x0000FF, 3);
            lines = DrawnLines(pairs, zoom);
            ASSERT_EQ(lines.size(), 2u);  // the odd last point is left out
            // Pairs mode joins points 0-1 and 2-3, so the second recorded line runs from point 2
            // to point 3.
            EXPECT_EQ(lines[1].from, ImageToView(points[2], zoom));
            EXPECT_EQ(lines[1].to, ImageToView(points[3], zoom));
            EXPECT_EQ(lines[1].pen, DrawPen::Solid(3, 0x0000FF));
        }
    }
    ViewOrigin = {0.0, 0.0};
}

TEST(Polyline, BoxHoldsEveryPointAndNothingThatIsNotANumber)
{
    CPolyline run({{5, 5}, {NAN, 2}, {1, 40}, {9, NAN}, {7, -3}}, CPolyline::Joins::Connected, 0,
                  1);
    // The finite coordinates span rows 1 to 9 and columns -3 to 40, so the box is built from those
    // values alone.
    EXPECT_EQ(run.GetInvalidRect(1.0, 0), InvalidRectAround({1, -3}, {9, 40}, 4.0, 1.0));
    EXPECT_EQ(run.GetPosition(), Vec2(5, 5));
    EXPECT_EQ(run.GetEndPoint(), Vec2(7, -3));
    // A point that is not a number draws at 0, never at an undefined place.
    for (const auto& line : DrawnLines(run, 1.0)) {
        EXPECT_GE(line.from.x, -10);
        EXPECT_GE(line.to.x, -10);
    }

    // Moving by (10, 20) shifts the box from (1, -3)-(9, 40) to (11, 17)-(19, 60).
    run.MoveBy(10, 20);
    EXPECT_EQ(run.Points()[0], Vec2(15, 25));
    EXPECT_EQ(run.GetInvalidRect(1.0, 0), InvalidRectAround({11, 17}, {19, 60}, 4.0, 1.0));
    auto copy = run.Clone();
    auto* clone = dynamic_cast<CPolyline*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->Points().size(), 5u);
    EXPECT_EQ(clone->GetJoins(), CPolyline::Joins::Connected);
    EXPECT_EQ(clone->GetInvalidRect(2.0, 0), run.GetInvalidRect(2.0, 0));
}

TEST(Polyline, FarValuesStayWithinThePaintersReach)
{
    // A value far above the plot range maps far outside the graph: it still draws a steep line
    // off the edge, with coordinates a painter can take.
    CPolyline run({{10, 10}, {-1e300, 11}, {INFINITY, 12}, {10, 13}}, CPolyline::Joins::Connected,
                  0, 1);
    // At zoom 16 every endpoint must lie within plus or minus 1 << 22 (4194304); the -1e300 point
    // ends the first segment on the negative bound and the infinite one ends the second on the
    // positive bound.
    const auto lines = DrawnLines(run, 16.0);
    ASSERT_EQ(lines.size(), 3u);
    for (const auto& line : lines)
        for (ViewPoint p : {line.from, line.to})
            EXPECT_TRUE(std::abs(p.x) <= (1 << 22) && std::abs(p.y) <= (1 << 22));
    EXPECT_EQ(lines[0].to.y, -(1 << 22));
    EXPECT_EQ(lines[1].to.y, 1 << 22);

    // An empty run and a lone point in pairs mode both draw nothing and count no lines.
    CPolyline empty({}, CPolyline::Joins::Connected, 0, 1);
    CPolyline single({{3, 3}}, CPolyline::Joins::Pairs, 0, 1);
    EXPECT_TRUE(DrawnLines(empty, 1.0).empty());
    EXPECT_TRUE(DrawnLines(single, 1.0).empty());
    EXPECT_EQ(empty.LineCount(), 0);
    EXPECT_EQ(single.LineCount(), 0);
}

}  // namespace
