#include "FigureTestHelpers.h"

#include "figure/BoxPaint.h"
#include "figure/Dot.h"
#include "figure/Filter.h"
#include "figure/RecordingSurface.h"
#include "figure/ToolTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using Op = CRecordingSurface::Op;

namespace {

// A grey image whose pixel (r, c) holds 10 r + c.
std::unique_ptr<CDib> Ramp(int width, int height)
{
    return figuretest::GreyImage(width, height, [](int r, int c) { return 10 * r + c; });
}

using figuretest::KernelOn;

}  // namespace

TEST(Dots, KindsAndTypeTests)
{
    struct Case {
        std::unique_ptr<CElement> figure;
        int kind, isDot, isChain;
    };
    Case cases[] = {
        {std::make_unique<CDot>(0, 0, 0, 1), 32898, 1, 0},
        {std::make_unique<CDotEnd>(0, 0, 0, 1), 32912, 1, 0},
        {std::make_unique<CChain>(0, 0, 0, 1), 32904, 0, 1},
        {std::make_unique<CChainBase>(0, 0, 0, 1), 32918, 0, 1},
        {std::make_unique<CChainGuide>(0, 0, 0, 1), 32920, 0, 1},
        {std::make_unique<CChainOscon>(0, 0, 0, 1), 32917, 0, 1},
        {std::make_unique<CChainRestart>(0, 0, 0, 1), 32919, 0, 1},
        {std::make_unique<CChainTrace>(0, 0, 0, 1), 32926, 0, 1},
    };
    for (auto& c : cases) {
        EXPECT_EQ(c.figure->GetKind(), c.kind);
        EXPECT_EQ(c.figure->IsDot(), c.isDot) << c.kind;
        EXPECT_EQ(c.figure->IsChain(), c.isChain) << c.kind;
        EXPECT_EQ(c.figure->IsLine(), 0);
        EXPECT_EQ(c.figure->IsBox(), 0);
        EXPECT_EQ(c.figure->GetPointCount(), 0);
        EXPECT_EQ(c.figure->Clone()->GetKind(), c.kind);
    }
}

TEST(Chains, ConstructionLinksAfterThePrevious)
{
    CChain a(0, 0, 0, 1);
    CChain b(1, 1, 0, 1, &a);
    EXPECT_EQ(a.GetNext(), &b);
    EXPECT_EQ(b.GetPrev(), &a);
    // Linking after a point that already had a next point overwrites its link and leaves the
    // old next point naming it.
    CChain c(2, 2, 0, 1, &a);
    EXPECT_EQ(a.GetNext(), &c);
    EXPECT_EQ(b.GetPrev(), &a);
    b.ClearLinks();
    c.ClearLinks();
    a.ClearLinks();
}

TEST(Chains, UnlinkRelinkAndDestroy)
{
    auto a = std::make_unique<CChain>(0, 0, 0, 1);
    auto b = std::make_unique<CChain>(1, 0, 0, 1, a.get());
    auto c = std::make_unique<CChain>(2, 0, 0, 1, b.get());

    c->HideLink();
    b->Unlink();
    EXPECT_EQ(a->GetNext(), c.get());
    EXPECT_EQ(c->GetPrev(), a.get());
    EXPECT_EQ(c->IsLinkShown(), 1);
    EXPECT_EQ(b->GetPrev(), a.get());  // keeps its own links to be put back
    b->Relink();
    EXPECT_EQ(a->GetNext(), b.get());
    EXPECT_EQ(c->GetPrev(), b.get());

    // Relink on the last point updates the previous point but not its own link flag.
    c->HideLink();
    c->Relink();
    EXPECT_EQ(b->GetNext(), c.get());
    EXPECT_EQ(c->IsLinkShown(), 0);

    // Destroying the first point leaves the second as the first, the last leaves its previous
    // point as the last.
    a.reset();
    EXPECT_EQ(b->GetPrev(), nullptr);
    c.reset();
    EXPECT_EQ(b->GetNext(), nullptr);

    // The only point of a chain changes nobody.
    b->Unlink();
    b.reset();
}

TEST(Chains, DestroyingACopyNeverCutsTheOriginalChain)
{
    // An undo copy holds the original's links; destroying it must not join the neighbours
    // around the original.
    CChain a(0, 0, 0, 1);
    CChain b(1, 0, 0, 1, &a);
    CChain c(2, 0, 0, 1, &b);
    {
        auto copy = b.Clone();
        EXPECT_EQ(copy->GetPrev(), &a);
        EXPECT_EQ(copy->GetNext(), &c);
        auto copied = std::make_unique<CChainBase>();
        copied->CopyFrom(b);
        copied->Unlink();
    }
    EXPECT_EQ(a.GetNext(), &b);
    EXPECT_EQ(c.GetPrev(), &b);
    EXPECT_EQ(b.GetPrev(), &a);
    EXPECT_EQ(b.GetNext(), &c);
    c.ClearLinks();
    a.ClearLinks();
    b.ClearLinks();
}

TEST(Chains, CloneAfterInsertsTheCopy)
{
    CChain a(0, 0, 0, 1);
    CChain b(1, 0, 0, 1, &a);
    // On the last point the clone becomes the last point.
    std::unique_ptr<CElement> last = b.CloneAfter();
    EXPECT_EQ(last->GetKind(), ID_FIG_CHAIN);
    EXPECT_EQ(b.GetNext(), last.get());
    EXPECT_EQ(last->GetPrev(), &b);
    EXPECT_EQ(last->GetNext(), nullptr);
    // On a middle point it sits between the point and its old next point.
    std::unique_ptr<CElement> middle = a.CloneAfter();
    EXPECT_EQ(a.GetNext(), middle.get());
    EXPECT_EQ(middle->GetPrev(), &a);
    EXPECT_EQ(middle->GetNext(), &b);
    EXPECT_EQ(b.GetPrev(), middle.get());
    // A plain dot's CloneAfter is its Clone.
    CDot dot(3, 4, 0, 1);
    EXPECT_EQ(dot.CloneAfter()->GetPosition(), Vec2(3, 4));
    middle.reset();
    last.reset();
    EXPECT_EQ(a.GetNext(), &b);
    EXPECT_EQ(b.GetNext(), nullptr);
    b.ClearLinks();
    a.ClearLinks();
}

TEST(Chains, DrawLinksMarkersAndHiddenLinks)
{
    CChain a(0, 0, 0x00FF0000, 1);
    CChain b(10, 20, 0x00FF0000, 1, &a);
    CRecordingSurface dc;
    a.Draw(dc, 1.0, nullptr, 0);
    auto ellipses = dc.CallsOf(Op::Ellipse);
    ASSERT_EQ(ellipses.size(), 1u);
    EXPECT_EQ(ellipses[0].pen.color, 0x00FF0000u);  // the first point in the drawing colour
    EXPECT_TRUE(dc.Lines().empty());

    dc.Clear();
    b.Draw(dc, 1.0, nullptr, 0);
    auto lines = dc.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].from, (ViewPoint{20, 10}));
    EXPECT_EQ(lines[0].to, (ViewPoint{0, 0}));
    EXPECT_EQ(lines[0].pen.color, 0x00FF0000u);
    ellipses = dc.CallsOf(Op::Ellipse);
    ASSERT_EQ(ellipses.size(), 1u);
    EXPECT_EQ(ellipses[0].pen, DrawPen::Solid(1, 0x0000FFFF));  // later points inverted
    EXPECT_EQ(dc.pen, DrawPen::Null());

    // The guide of a selected point continues to its next point and hides that point's link
    // for exactly one drawing.
    dc.Clear();
    a.Draw(dc, 1.0, &a, 0);
    EXPECT_EQ(b.IsLinkShown(), 0);
    dc.Clear();
    b.Draw(dc, 1.0, nullptr, 0);
    EXPECT_TRUE(dc.Lines().empty());
    EXPECT_EQ(b.IsLinkShown(), 1);
    dc.Clear();
    b.Draw(dc, 1.0, nullptr, 0);
    EXPECT_EQ(dc.Lines().size(), 1u);

    EXPECT_EQ(b.GetPivotPoint(1.0), (ViewPoint{0, 0}));
    EXPECT_EQ(a.GetPivotPoint(1.0), (ViewPoint{0, 0}));
    b.ClearLinks();
    a.ClearLinks();
}

TEST(Chains, InvalidRectCoversTheNeighbours)
{
    CChain a(100, 200, 0, 1);
    CChain b(10, 20, 0, 1, &a);
    CChain c(12, 25, 0, 1, &b);
    // From (10, 20) to (100, 200), 10 pixels more, whatever the zoom or drag.
    EXPECT_EQ(b.GetInvalidRect(1.0, 0), (ViewRect{10, 0, 210, 110}));
    EXPECT_EQ(b.GetInvalidRect(2.0, 1), (ViewRect{20, 0, 420, 220}));
    CChain lone(-2.5, 7.9, 0, 1);
    EXPECT_EQ(lone.GetInvalidRect(1.0, 0), (ViewRect{-2, -12, 17, 7}));
    c.ClearLinks();
    b.ClearLinks();
    a.ClearLinks();
}

TEST(Dots, BrightnessIsTheValueAtThePoint)
{
    auto image = Ramp(8, 8);
    struct Case {
        double x, y, value;
    };
    const Case cases[] = {
        {3, 4, 34},        // whole coordinates read one pixel
        {2.0, 1.5, 21.5},  // halfway between columns 1 and 2
        {2.25, 3.0, 25.5}, {7, 7, 77},
        {-0.5, 2, 1},  // (0.5 of row -1, which reads 0) + 0.5 of row 0
    };
    for (const auto& c : cases) {
        CDot dot(c.x, c.y, 0, 1);
        EXPECT_DOUBLE_EQ(dot.GetMeanBrightness(image.get()), c.value) << c.x << "," << c.y;
        EXPECT_EQ(dot.GetLastImage(), nullptr);
    }
    CChain chain(20.0, 10.5, 0, 1);
    EXPECT_EQ(chain.GetMeanBrightness(nullptr), 0.0);

    KernelOn kernel;
    CDot inside(3, 4, 0, 1);
    EXPECT_DOUBLE_EQ(inside.GetMeanBrightness(image.get()), 34.0);  // the mean of a plane
    inside.SetUseFilter(0);
    EXPECT_DOUBLE_EQ(inside.GetMeanBrightness(image.get()), 34.0);
    CDot corner(0, 0, 0, 1);
    // Taps outside the image read 0: (0 + 1 + 10 + 11) / 9.
    EXPECT_DOUBLE_EQ(corner.GetMeanBrightness(image.get()), 22.0 / 9.0);
}

TEST(Chains, CopyOutlivingItsChainTouchesNothingGone)
{
    // An undo copy that is deleted after the chain it was taken from.
    auto a = std::make_unique<CChain>(0, 0, 0, 1);
    auto b = std::make_unique<CChain>(1, 0, 0, 1, a.get());
    auto c = std::make_unique<CChain>(2, 0, 0, 1, b.get());
    std::unique_ptr<CElement> copy = b->Clone();
    a.reset();
    b.reset();
    c.reset();
    copy->Relink();
    copy->Unlink();
    copy.reset();

    // A copy whose previous point went while its next point still names the original.
    auto p = std::make_unique<CChain>(0, 0, 0, 1);
    auto q = std::make_unique<CChain>(1, 0, 0, 1, p.get());
    auto r = std::make_unique<CChain>(2, 0, 0, 1, q.get());
    std::unique_ptr<CElement> twin = q->Clone();
    p.reset();
    twin.reset();
    EXPECT_EQ(r->GetPrev(), q.get());
    q.reset();
    EXPECT_EQ(r->GetPrev(), nullptr);
}

TEST(Dots, MarkersDrawWhatDrawDraws)
{
    // The view draws runs of plain points through their markers: the same calls with the same
    // pens and brushes as each point's own drawing, for every pen width, kind and highlight.
    auto same = [](const std::vector<CRecordingSurface::Call>& a,
                   const std::vector<CRecordingSurface::Call>& b) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i].op != b[i].op || !(a[i].pen == b[i].pen) || !(a[i].brush == b[i].brush) ||
                !(a[i].point == b[i].point) || !(a[i].rect == b[i].rect) ||
                (a[i].op == Op::SetPixel && a[i].color != b[i].color))
                return false;
        return true;
    };
    std::vector<std::unique_ptr<CElement>> points;
    for (int width : {0, 1, 2}) {
        points.push_back(std::make_unique<CDot>(12.3, 40.6, 0x00336699, width));
        points.push_back(std::make_unique<CDotEnd>(7.5, 3.49, 0x000000FF, width));
        points.push_back(std::make_unique<CDot>(-2.5, 9.5, 0x0000FF00, width));
        points.back()->SetHighlighted(1);
    }
    for (const auto& point : points)
        for (double zoom : {0.25, 0.35, 1.0, 2.5}) {
            CRecordingSurface drawn, marked;
            point->Draw(drawn, zoom, nullptr, 0);
            FigureMarker marker;
            ASSERT_TRUE(point->GetMarker(zoom, marker));
            marked.Markers(&marker, 1);
            EXPECT_TRUE(same(drawn.calls, marked.calls))
                << point->GetRuntimeClass()->name << " width " << point->GetPenWidth() << " x"
                << zoom;
        }
    // Filled points and chain points draw otherwise.
    CBoxPaint paint(10, 10, 20, 20, 0x00FF0000, 1, 0x40717171);
    CDot filled;
    filled.CopyFrom(paint);
    ASSERT_EQ(filled.IsFilled(), 1);
    CChain chain(5, 5, 0x00FF0000, 1);
    FigureMarker marker;
    EXPECT_FALSE(filled.GetMarker(1.0, marker));
    EXPECT_FALSE(chain.GetMarker(1.0, marker));
    EXPECT_FALSE(paint.GetMarker(1.0, marker));
}
