// Stereo chains and lines with chains.

#include "FigureTestHelpers.h"
#include "figure/ChainStereo.h"
#include "figure/LineWithChain.h"
#include "figure/RecordingSurface.h"
#include "figure/ToolTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numbers>

using namespace figuretest;
using Op = CRecordingSurface::Op;

namespace {

constexpr double kRight = std::numbers::pi / 2;

// A stereo point as the factory makes one: at the left point, turned to the right, as long as
// the horizontal distance to the right point.
std::unique_ptr<CChainStereo> Stereo(Vec2 left, double length, COLORREF fill,
                                     CElement* prev = nullptr)
{
    auto s = std::make_unique<CChainStereo>(left.real(), left.imag(), left.real(),
                                            left.imag() + length, 0x00FF0000, 1, prev);
    s->SetAngle(kRight);
    s->SetLength(length);
    s->SetColor(fill);
    return s;
}

ViewPoint V(Vec2 p)
{
    return ImageToView(p, 1.0);
}

std::size_t RecordSize(CElement& figure)
{
    platform::CArchive ar;
    WriteFigure(ar, figure);
    return ar.Bytes().size() - (6 + std::string(figure.GetRuntimeClass()->name).size());
}

}  // namespace

TEST(ChainStereo, DrawsItsPairLinksAndMarker)
{
    auto first = Stereo({10, 10}, 40, 0x000080FF);
    auto second = Stereo({20, 12}, 38, 0x0000FF00, first.get());
    ASSERT_EQ(first->GetNext(), second.get());
    EXPECT_EQ(first->IsChain(), 1);
    EXPECT_EQ(first->IsLine(), 1);
    EXPECT_EQ(first->IsDot(), 0);
    EXPECT_EQ(first->GetKind(), ID_FIG_CSTEREO);
    EXPECT_TRUE(Near(first->GetEndPoint(), Vec2(10, 50)));

    // Without a previous point: the marker with the pen Draw chose, the line in the fill colour.
    CRecordingSurface dc;
    first->Draw(dc, 1.0, nullptr, 0);
    auto markers = dc.CallsOf(Op::Ellipse);
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0].pen, DrawPen::Solid(1, 0x00FF0000));
    auto lines = dc.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].from, V({10, 10}));
    EXPECT_EQ(lines[0].to, V({10, 50}));
    EXPECT_EQ(lines[0].pen, DrawPen::Solid(1, 0x000080FF));

    // With one: both links in the pen colour, the marker inverted, then the pair's line.
    dc.Clear();
    second->Draw(dc, 1.0, nullptr, 0);
    lines = dc.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].from, V({20, 12}));
    EXPECT_EQ(lines[0].to, V({10, 10}));
    EXPECT_EQ(lines[1].from, V({20, 50}));
    EXPECT_EQ(lines[1].to, V({10, 50}));
    EXPECT_EQ(lines[0].pen.color, 0x00FF0000u);
    EXPECT_EQ(lines[2].pen, DrawPen::Solid(1, 0x0000FF00));
    markers = dc.CallsOf(Op::Ellipse);
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0].pen, DrawPen::Solid(1, 0x0000FFFF));

    // Selected: the pair's line keeps the selection colour.
    dc.Clear();
    second->Draw(dc, 1.0, second.get(), 0);
    lines = dc.Lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[2].pen, DrawPen::Solid(1, SELECTED_COLOR));

    // SetColor changes the pair's line, never the links.
    second->SetColor(0x00123456);
    EXPECT_EQ(second->GetFillColor(), 0x00123456u);
    EXPECT_EQ(second->GetPenColor(), 0x00FF0000u);

    // A hidden link is left out once (only the start link, and none while moving).
    second->HideLink();
    dc.Clear();
    second->DrawShape(dc, 1.0, nullptr);
    EXPECT_EQ(dc.Lines().size(), 2u);  // the start link and the pair
    EXPECT_EQ(second->IsLinkShown(), 1);
    second->HideLink();
    second->SetEditMode(EDIT_MOVE);
    dc.Clear();
    second->DrawShape(dc, 1.0, nullptr);
    EXPECT_EQ(dc.Lines().size(), 1u);
    EXPECT_EQ(second->IsLinkShown(), 1);
    second->ClearLinks();
    first->ClearLinks();
}

TEST(ChainStereo, EditingAndGuides)
{
    auto a = Stereo({10, 10}, 40, 0x1);
    auto b = Stereo({20, 12}, 38, 0x2, a.get());
    auto c = Stereo({30, 11}, 39, 0x3, b.get());

    // Only the mouse's horizontal coordinate counts; the length may turn negative.
    b->DragHandleTo(999, 5);
    EXPECT_EQ(b->GetLength(), -7.0);
    EXPECT_TRUE(Near(b->GetHandleOffset(), Vec2(0, -7)));
    EXPECT_TRUE(Near(b->GetEndPoint(), Vec2(20, 5)));
    EXPECT_DOUBLE_EQ(b->GetAngle(), kRight);
    EXPECT_EQ(b->GetHExpandHandle(1.0), V({20, 5}));
    EXPECT_EQ(b->GetFarEndPoint(1.0), V({20, 5}));

    // The invalid area holds this pair and both neighbours' pairs, 10 pixels around.
    EXPECT_EQ(b->GetInvalidRect(2.0, 0), InvalidRectAround(Vec2(10, 5), Vec2(30, 50), 10.0, 2.0));

    EXPECT_EQ(a->GetPivotPoint(1.0), V({10, 10}));
    EXPECT_EQ(b->GetPivotPoint(1.0), a->GetFarEndPoint(1.0));
    b->SetEditMode(EDIT_MOVE);
    EXPECT_EQ(b->GetPivotPoint(1.0), V({10, 10}));

    // Moving: the line to the handle, both neighbours' far ends, and the link to the next
    // point's start; the next point then hides its link once.
    CRecordingSurface dc;
    b->DrawGuideLine(dc, {0, 0}, {7, 7}, 1.0);
    auto lines = dc.Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1].from, b->GetFarEndPoint(1.0));
    EXPECT_EQ(lines[1].to, a->GetFarEndPoint(1.0));
    EXPECT_EQ(lines[2].to, c->GetFarEndPoint(1.0));
    EXPECT_EQ(lines[3].from, (ViewPoint{7, 7}));
    EXPECT_EQ(lines[3].to, V({30, 11}));
    EXPECT_EQ(c->IsLinkShown(), 0);
    // Expanding: the handle line and the link to the next point's far end.
    b->SetEditMode(EDIT_H_EXPAND);
    dc.Clear();
    b->DrawGuideLine(dc, {3, 3}, {3, 3}, 1.0);
    lines = dc.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].to, c->GetFarEndPoint(1.0));
}

TEST(ChainStereo, LinksClonesAndArchive)
{
    auto a = Stereo({10, 10}, 40, 0x1);
    auto b = Stereo({20, 12}, 38, 0x2, a.get());
    auto c = Stereo({30, 11}, 39, 0x3, b.get());
    EXPECT_EQ(RecordSize(*b), 116u);

    const Bytes bytes = ArchiveOf({a.get(), b.get(), c.get()});
    auto read = ReadArchive(bytes);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0]->GetNext(), read[1].get());
    EXPECT_EQ(read[1]->GetPrev(), read[0].get());
    EXPECT_EQ(read[2]->GetPrev(), read[1].get());
    EXPECT_EQ(read[2]->GetNext(), nullptr);
    EXPECT_EQ(read[1]->GetFillColor(), 0x2u);
    EXPECT_EQ(ArchiveOf({read[0].get(), read[1].get(), read[2].get()}), bytes);

    // A copy after b sits between b and c; removing a point joins its neighbours.
    std::unique_ptr<CElement> copy = b->CloneAfter();
    EXPECT_EQ(b->GetNext(), copy.get());
    EXPECT_EQ(copy->GetPrev(), b.get());
    EXPECT_EQ(copy->GetNext(), c.get());
    EXPECT_EQ(c->GetPrev(), copy.get());
    copy.reset();
    EXPECT_EQ(b->GetNext(), c.get());
    EXPECT_EQ(c->GetPrev(), b.get());
    b.reset();
    EXPECT_EQ(a->GetNext(), c.get());
    EXPECT_EQ(c->GetPrev(), a.get());

    // A plain clone keeps the links but is not in the chain; it leaves the chain alone when
    // it goes.
    std::unique_ptr<CElement> clone = a->Clone();
    EXPECT_EQ(clone->GetNext(), c.get());
    clone.reset();
    EXPECT_EQ(a->GetNext(), c.get());
}

TEST(LineWithChain, CurveDrawsDragsAndInvalidates)
{
    CLineWithChain line(10, 10, 10, 30, 0x00FF00, 1);  // to the right
    EXPECT_EQ(line.GetKind(), ID_FIG_LCHAIN);
    // Curve points in the line's frame: along the line x is the distance, y the offset to its
    // left; turned by 90 degrees they run along the image's columns.
    for (Vec2 q : {Vec2(5, 0), Vec2(10, -2), Vec2(20, 0)})
        line.AppendCurvePoint(q);
    EXPECT_TRUE(Near(line.CurveImagePoint(1), Vec2(12, 20)));

    CRecordingSurface dc;
    line.Draw(dc, 1.0, nullptr, 0);
    auto lines = dc.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].from, V({10, 10}));
    EXPECT_EQ(lines[0].to, V({10, 15}));
    EXPECT_EQ(lines[1].to, V({12, 20}));
    EXPECT_EQ(lines[2].to, V({10, 30}));
    EXPECT_TRUE(dc.CallsOf(Op::Ellipse).empty());  // no marker

    EXPECT_EQ(line.GetInvalidRect(1.0, 0), InvalidRectAround(Vec2(10, 10), Vec2(12, 30), 10, 1.0));
    EXPECT_EQ(line.GetPivotPoint(1.0), V({10, 10}));
    dc.Clear();
    line.DrawGuideLine(dc, {1, 2}, {3, 4}, 1.0);
    EXPECT_EQ(dc.Lines().size(), 1u);

    // The whole figure moves so that the last point follows the mouse.
    line.DragHandleTo(15, 33);
    EXPECT_TRUE(Near(line.GetPosition(), Vec2(15, 13)));
    EXPECT_TRUE(Near(line.CurveImagePoint(2), Vec2(15, 33)));

    // Without a curve: nothing drawn and drags ignored.
    CLineWithChain empty(0, 0, 0, 5, 0, 1);
    dc.Clear();
    empty.Draw(dc, 1.0, nullptr, 0);
    EXPECT_TRUE(dc.Lines().empty());
    EXPECT_TRUE(dc.CallsOf(Op::Ellipse).empty());
    empty.DragHandleTo(50, 50);
    EXPECT_EQ(empty.GetPosition(), Vec2(0, 0));
}

TEST(LineWithChain, CopyReplacesTheCurve)
{
    CLineWithChain line(0, 0, 0, 10, 0, 1);
    line.AppendCurvePoint({1, 1});
    line.AppendCurvePoint({2, 0});
    // Undo saves a clone and copies it back: the curve must not double.
    std::unique_ptr<CElement> saved = line.Clone();
    line.AppendCurvePoint({3, 3});
    line.MoveBy(5, 5);
    line.CopyFrom(*saved);
    EXPECT_EQ(line.GetCurve(), (std::vector<Vec2>{{1, 1}, {2, 0}}));
    EXPECT_EQ(line.GetPosition(), Vec2(0, 0));
    line.CopyFrom(line);
    EXPECT_EQ(line.GetCurve().size(), 2u);
}

TEST(LineWithChain, SamplingAlongTheLineKeepsTheCurve)
{
    auto image = GreyImage(30, 30, [](int, int) { return 60; });
    CLineWithChain line(5, 5, 5, 15, 0, 1);
    line.AppendCurvePoint({4, 1});
    line.AppendCurvePoint({10, 0});
    EXPECT_DOUBLE_EQ(line.GetMeanBrightness(image.get()), 60.0);
    EXPECT_EQ(line.GetSampleCount(), 11);
    EXPECT_EQ(line.GetCurve(), (std::vector<Vec2>{{4, 1}, {10, 0}}));
    EXPECT_NE(line.MakeProfileImage(image.get(), 0), nullptr);
    EXPECT_EQ(line.GetCurve().size(), 2u);
}

TEST(LineWithChain, Archive)
{
    CLineWithChain empty(0, 0, 3, 4, 0, 1);
    EXPECT_EQ(RecordSize(empty), 112u);
    CLineWithChain line(1, 2, 3, 4, 0x55, 2);
    for (int i = 0; i < 5; ++i)
        line.AppendCurvePoint({i * 1.5, -i * 0.25});
    EXPECT_EQ(RecordSize(line), 112u + 16 * 5);
    const Bytes bytes = ArchiveOf({&line, &empty});
    auto read = ReadArchive(bytes);
    ASSERT_EQ(read.size(), 2u);
    const auto& back = dynamic_cast<const CLineWithChain&>(*read[0]);
    EXPECT_EQ(back.GetCurve(), line.GetCurve());
    EXPECT_TRUE(dynamic_cast<const CLineWithChain&>(*read[1]).GetCurve().empty());
    EXPECT_EQ(ArchiveOf({read[0].get(), read[1].get()}), bytes);

    // A curve point no figure can hold is refused like any broken value.
    Bytes broken = ArchiveOf({&line});
    const double huge = 1e300;
    std::memcpy(broken.data() + broken.size() - 8, &huge, 8);
    EXPECT_THROW(ReadArchive(broken), platform::ArchiveException);
}
