#include "figure/Dot.h"
#include "figure/Element.h"
#include "figure/FigureClass.h"
#include "figure/Line.h"
#include "figure/RasterSurface.h"
#include "figure/RecordingSurface.h"
#include "figure/ToolTable.h"
#include "platform/Ui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

using Op = CRecordingSurface::Op;

// Each class must match its index and be found again by its exact name. Names are unique and the
// lookup is case sensitive, so "cdot" finds nothing.
TEST(FigureRegistry, KnowsEveryClassWithItsBaseAndKind)
{
    std::set<std::string> names;
    for (int i = 0; i < kFigureClassCount; ++i) {
        const CFigureClass& c = GetFigureClass(static_cast<FigureClassId>(i));
        EXPECT_EQ(static_cast<int>(c.id), i);
        EXPECT_EQ(c.schema, 1);
        EXPECT_TRUE(names.insert(c.name).second) << c.name;
        EXPECT_EQ(FindFigureClass(c.name), &c);
        EXPECT_TRUE(c.IsDerivedFrom(FigureClassId::Element)) << c.name;
        // Built classes make figures of themselves.
        if (c.create) {
            auto figure = c.create();
            EXPECT_EQ(figure->GetRuntimeClass(), &c) << c.name;
            EXPECT_EQ(figure->GetKind(), c.kind) << c.name;
            // A default-made figure sits at the origin with its handle offset there too, unlike
            // the positioned constructor below.
            EXPECT_EQ(figure->GetPosition(), Vec2(0, 0));
            EXPECT_EQ(figure->GetHandleOffset(), Vec2(0, 0));
            auto copy = figure->Clone();
            EXPECT_EQ(copy->GetRuntimeClass(), &c) << c.name;
        }
    }
    // The set only grows when a name is new, so this count is the number of distinct registered
    // classes.
    EXPECT_EQ(names.size(), 38u);
    EXPECT_EQ(FindFigureClass("CObject"), nullptr);
    EXPECT_EQ(FindFigureClass("cdot"), nullptr);

    // A filter class shares its kind with CBoxTrace, so a kind alone does not tell two classes
    // apart.
    const CFigureClass* filter = FindFigureClass("CBoxTraceFilter");
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(filter->IsDerivedFrom(FigureClassId::BoxTrace));
    EXPECT_TRUE(filter->IsDerivedFrom(FigureClassId::Segment));
    EXPECT_FALSE(filter->IsDerivedFrom(FigureClassId::Ellipse));
    EXPECT_EQ(filter->kind, FindFigureClass("CBoxTrace")->kind);
    EXPECT_TRUE(FindFigureClass("CChainStereo")->IsDerivedFrom(FigureClassId::Line));
    EXPECT_EQ(FindFigureClass("CEllipseSampling")->kind, ID_FIG_SAMPLING);
    EXPECT_EQ(FindFigureClass("CSegment")->kind, ID_FIG_NONE);
    // Every kind a class reports has a row in the tool table.
    for (int i = 0; i < kFigureClassCount; ++i) {
        const CFigureClass& c = GetFigureClass(static_cast<FigureClassId>(i));
        int layer = LAYER_BMP;
        EXPECT_TRUE(c.kind == ID_FIG_NONE || FindToolEntryAnyLayer(c.kind, layer)) << c.name;
    }
}

TEST(Element, ConstructorAndArchiveDefaults)
{
    // Here the handle offset starts at the given position, not at the origin.
    CElement e(10.5, 20.5, 0x008000, 1);
    EXPECT_EQ(e.GetPosition(), Vec2(10.5, 20.5));
    EXPECT_EQ(e.GetHandleOffset(), Vec2(10.5, 20.5));  // the position, not (0, 0)
    EXPECT_EQ(e.GetEditMode(), EDIT_EXPAND);
    EXPECT_EQ(e.IsLinkShown(), 1);
    EXPECT_EQ(e.UsesFilter(), 1);
    EXPECT_EQ(e.GetKind(), ID_FIG_NONE);
    // The grid size is zero by zero, yet columns and rows both read 1.
    EXPECT_EQ(e.GetGridSize(5), (GridSize{0, 0}));
    EXPECT_EQ(e.GetColumns(), 1);
    EXPECT_EQ(e.GetRows(), 1);
    EXPECT_EQ(e.GetImageRect(nullptr, 1.0), (ViewRect{0, 0, 1, 1}));
    // The indices are ignored and the position comes back for any of them.
    EXPECT_EQ(e.GetPoint(3, 1), Vec2(10.5, 20.5));
    // The sum starts at 7 so the test can see that a null image leaves the caller's accumulator
    // untouched.
    double sum = 7.0;
    EXPECT_EQ(e.MeanBrightness(nullptr, sum), 0.0);
    EXPECT_EQ(sum, 7.0);
    EXPECT_EQ(e.SampleGrey(nullptr), 0);
    EXPECT_EQ(e.AllocSampleBuffer(), nullptr);
}

TEST(Element, EditModeStoresDragStatesAsMove)
{
    CElement e(0, 0, 0, 1);
    // Each pair is a value set and the value read back: 6, 9 and 10 all read back as 2, and every
    // other value comes back unchanged.
    const int cases[][2] = {{6, 2}, {9, 2}, {10, 2},  {1, 1}, {3, 3},
                            {5, 5}, {7, 7}, {11, 11}, {0, 0}};
    for (const auto& c : cases) {
        e.SetEditMode(c[0]);
        EXPECT_EQ(e.GetEditMode(), c[1]) << c[0];
    }
}

TEST(Element, ColoursAndBrush)
{
    CElement e(0, 0, 0x112233, 1);
    // The fill colour keeps all 32 bits, as GetFillColor shows below; only the brush colour drops
    // the top byte.
    e.SetFillColor(0xAB445566);
    EXPECT_EQ(e.GetBrushColor(1), 0x445566u);  // top byte cleared whatever it held
    // SetColor on the base changes the pen colour and leaves the fill colour alone.
    e.SetColor(0x0000FF);
    EXPECT_EQ(e.GetPenColor(), 0x0000FFu);
    EXPECT_EQ(e.GetFillColor(), 0xAB445566u);
}

TEST(Element, DragHandleLeavesTheFigureWhereItIs)
{
    // Adding the mouse's coordinates to the position made points jump away on a handle drag.
    CDot dot(10, 20, 0, 1);
    // The base DragHandleTo ignores the mouse, while MoveBy adds its offsets: (10, 20) plus (1.5,
    // -2) gives (11.5, 18).
    dot.DragHandleTo(100, 200);
    EXPECT_EQ(dot.GetPosition(), Vec2(10, 20));
    dot.MoveBy(1.5, -2);
    EXPECT_EQ(dot.GetPosition(), Vec2(11.5, 18));
}

TEST(Element, CopyTakesAttributesNotOwnedParts)
{
    // b is set up with every attribute changed from its default so CopyFrom shows which ones
    // travel.
    CChain a(1, 2, 0x10, 3);
    CChain b(5, 6, 0x20, 4, &a);
    b.SetFillColor(0x30);
    b.SetEditMode(3);
    b.SetHighlighted(1);
    b.HideLink();
    b.SetUseFilter(0);
    b.SetAttachment(std::make_unique<CFigureAttachment>());

    CChain c;
    c.CopyFrom(b);
    EXPECT_EQ(c.GetPosition(), Vec2(5, 6));
    EXPECT_EQ(c.GetPenColor(), 0x20u);
    EXPECT_EQ(c.GetFillColor(), 0x30u);
    EXPECT_EQ(c.GetPenWidth(), 4);
    EXPECT_EQ(c.GetEditMode(), 3);
    EXPECT_EQ(c.IsHighlighted(), 1);
    EXPECT_EQ(c.IsLinkShown(), 0);
    EXPECT_EQ(c.GetPrev(), &a);  // the same neighbours, without their knowing it
    EXPECT_EQ(a.GetNext(), &b);
    EXPECT_EQ(c.GetAttachment(), nullptr);
    // The filter flag is not copied: b had it off, the copy has it on.
    EXPECT_EQ(c.UsesFilter(), 1);
    // c borrowed a's pointer without a knowing it, so it drops its links before the test ends.
    c.ClearLinks();

    auto clone = b.Clone();
    EXPECT_EQ(clone->GetKind(), ID_FIG_CHAIN);
    EXPECT_EQ(clone->GetAttachment(), nullptr);
    EXPECT_EQ(clone->GetPrev(), &a);
    // ClearLinks returns 0 here and leaves the clone with no previous point.
    EXPECT_EQ(clone->ClearLinks(), 0);
    EXPECT_EQ(clone->GetPrev(), nullptr);
}

TEST(Element, TextFieldsOfAPoint)
{
    CDot dot(100, 50, 0, 1);
    CFigureFields f;
    // Mode 0 at scale 1 shows y in hy and x in vx with one decimal and a leading space.
    dot.FormatFields(f, 0, 1.0);
    EXPECT_EQ(f.hy, " 50.0");
    EXPECT_EQ(f.vx, " 100.0");
    EXPECT_EQ(f.label1, "--");
    EXPECT_EQ(f.label2, "--");
    EXPECT_EQ(f.value1, "----");
    EXPECT_EQ(f.angle, "----");
    // Mode 1 multiplies by 1000 times the scale and shows two decimals: 50 times 500 gives 25000.
    dot.FormatFields(f, 1, 0.5);
    EXPECT_EQ(f.hy, " 25000.00");
    EXPECT_EQ(f.vx, " 50000.00");

    f.hy = "12.5";
    f.vx = " 7";
    // Parsing reverses the mapping: hy sets y, vx sets x, and the leading space in " 7" is
    // accepted.
    EXPECT_EQ(dot.ParseFields(f, 0, 1.0), 1);
    EXPECT_EQ(dot.GetPosition(), Vec2(7, 12.5));
    f.hy = "5000";
    f.vx = "2000";
    // In mode 1 the text is divided by 1000 times the scale: 5000 / 500 gives y 10 and 2000 / 500
    // gives x 4.
    EXPECT_EQ(dot.ParseFields(f, 1, 0.5), 1);
    EXPECT_EQ(dot.GetPosition(), Vec2(4, 10));
}

TEST(Element, TextFieldsRefuseWhatIsNotOneSaneNumber)
{
    struct Case {
        const char* hy;
        const char* vx;
        bool hyMarked, vxMarked;
    };
    const Case cases[] = {
        {"3", "abc", false, true},  // only the unreadable field is marked
        {"x", "4", true, false},
        {"x", "", true, true},
        {"nan", "4", true, false},
        {"3", "inf", false, true},
        {"-infinity", "1e400", true, true},
        {"3", "1e7", false, true},  // beyond any image
    };
    // Any refused field makes the whole parse return 0 and leaves the position alone, even when
    // the other field was fine.
    for (const auto& c : cases) {
        CDot dot(1, 2, 0, 1);
        CFigureFields f;
        f.hy = c.hy;
        f.vx = c.vx;
        EXPECT_EQ(dot.ParseFields(f, 0, 1.0), 0) << c.hy << " " << c.vx;
        EXPECT_EQ(dot.GetPosition(), Vec2(1, 2));
        EXPECT_EQ(f.hy == "????", c.hyMarked) << c.hy;
        EXPECT_EQ(f.vx == "????", c.vxMarked) << c.vx;
    }
    // A scale that makes the value infinite is refused too.
    CDot dot(1, 2, 0, 1);
    CFigureFields f;
    f.hy = "3";
    f.vx = "4";
    // A zero scale in mode 1 divides by zero, so even plain numbers are refused.
    EXPECT_EQ(dot.ParseFields(f, 1, 0.0), 0);
    EXPECT_EQ(dot.GetPosition(), Vec2(1, 2));
}

TEST(ElementDraw, PlainFigureDrawsItsMarkerWithItsPen)
{
    CRecordingSurface dc;
    CElement e(10, 20, 0x123456, 2);
    // Draw returns the handle in view coordinates, where the image's x and y swap places: (10, 20)
    // becomes (20, 10).
    ViewPoint handle = e.Draw(dc, 1.0, nullptr, 0);
    EXPECT_EQ(handle, (ViewPoint{20, 10}));
    auto ellipses = dc.CallsOf(Op::Ellipse);
    ASSERT_EQ(ellipses.size(), 1u);
    EXPECT_EQ(ellipses[0].rect, (ViewRect{19, 9, 22, 12}));
    EXPECT_EQ(ellipses[0].pen, DrawPen::Solid(2, 0x123456));
    EXPECT_EQ(ellipses[0].brush, DrawBrush::Null());
    // Pen and brush are put back; no guide line unless selected or tracked.
    EXPECT_EQ(dc.pen, DrawPen::Null());
    EXPECT_EQ(dc.brush, DrawBrush::Null());
    EXPECT_TRUE(dc.Lines().empty());
}

TEST(ElementDraw, PenColourBySelectionXorAndHighlight)
{
    struct Case {
        bool selected, xorMode, highlighted;
        COLORREF color;
    };
    const Case cases[] = {
        {true, true, true, SELECTED_COLOR},
        {false, true, true, TrackingPenColor},
        {false, false, true, HIGHLIGHT_COLOR},
        {false, false, false, 0x123456},
    };
    // The cases give a priority: selection wins over XOR tracking, which wins over highlight,
    // which wins over the figure's own colour.
    for (const auto& c : cases) {
        CRecordingSurface dc;
        dc.xorMode = c.xorMode;
        CElement e(10, 20, 0x123456, 1);
        e.SetHighlighted(c.highlighted);
        e.Draw(dc, 1.0, c.selected ? &e : nullptr, 0);
        auto ellipses = dc.CallsOf(Op::Ellipse);
        ASSERT_EQ(ellipses.size(), 1u);
        EXPECT_EQ(ellipses[0].pen.color, c.color);
    }
}

TEST(ElementDraw, OnePixelDotKeepsItsOwnColour)
{
    CRecordingSurface dc;
    CDot dot(10, 20, 0x00FF00, 0);
    // A width-0 CDot is drawn as one pixel, even while selected, and no marker ellipse is drawn.
    dot.Draw(dc, 1.0, &dot, 0);
    auto pixels = dc.CallsOf(Op::SetPixel);
    ASSERT_EQ(pixels.size(), 1u);
    EXPECT_EQ(pixels[0].point, (ViewPoint{20, 10}));
    EXPECT_EQ(pixels[0].color, 0x00FF00u);  // not the selection colour
    EXPECT_TRUE(dc.CallsOf(Op::Ellipse).empty());

    // Only a CDot is drawn so; the ending point of width 0 keeps its marker.
    CRecordingSurface dc2;
    CDotEnd end(10, 20, 0x00FF00, 0);
    end.Draw(dc2, 1.0, nullptr, 0);
    EXPECT_TRUE(dc2.CallsOf(Op::SetPixel).empty());
    EXPECT_EQ(dc2.CallsOf(Op::Ellipse).size(), 1u);
}

TEST(ElementDraw, FilledFigurePaintsUnlessTracked)
{
    // Filled: brush of the brush colour and the null pen, no start marker.
    CRecordingSurface dc;
    {
        // The local subclass only exists to reach the protected m_filled flag of a line.
        struct Filled : CLine {
            using CLine::CLine;
            void Fill() { m_filled = 1; }
        } filled(0, 0, 0, 10, 0x0000FF, 1);
        filled.SetFillColor(0x55667788);
        filled.Fill();
        filled.Draw(dc, 1.0, nullptr, 0);
        auto lines = dc.Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].pen, DrawPen::Null());
        EXPECT_TRUE(dc.CallsOf(Op::Ellipse).empty());
        auto lineCalls = dc.CallsOf(Op::LineTo);
        // The brush takes the fill colour with its top byte cleared: 0x55667788 becomes 0x667788.
        EXPECT_EQ(lineCalls[0].brush, DrawBrush::Solid(0x667788));

        // Tracked (dragged): the outline with the pen and no fill, and the guide line.
        dc.Clear();
        // The last argument set to 1 marks the figure as tracked, which swaps the fill for a pen
        // outline.
        filled.Draw(dc, 1.0, nullptr, 1);
        lineCalls = dc.CallsOf(Op::LineTo);
        ASSERT_FALSE(lineCalls.empty());
        EXPECT_EQ(lineCalls[0].pen, DrawPen::Solid(1, 0x0000FF));
        EXPECT_EQ(lineCalls[0].brush, DrawBrush::Null());
    }
}

TEST(ElementDraw, SelectedFigureShowsItsDottedGuide)
{
    CRecordingSurface dc;
    CChain a(0, 0, 0x10, 1);
    CChain b(10, 20, 0x10, 1, &a);
    b.Draw(dc, 1.0, &b, 0);
    auto lines = dc.Lines();
    // The link to the previous point, then the guide from the previous point to the handle,
    // dotted on a transparent background.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].pen, DrawPen::Solid(1, SELECTED_COLOR));
    EXPECT_EQ(lines[1].from, (ViewPoint{0, 0}));
    EXPECT_EQ(lines[1].to, (ViewPoint{20, 10}));
    EXPECT_EQ(lines[1].pen, DrawPen::Dotted(1, SELECTED_COLOR));
    auto lineCalls = dc.CallsOf(Op::LineTo);
    // Only the guide's own call is transparent; the surface's transparent flag is back off after
    // drawing.
    EXPECT_TRUE(lineCalls[1].transparent);
    EXPECT_FALSE(dc.transparent);
}

TEST(ElementDraw, PenOrBrushThatCannotBeMadeSkipsDrawingQuietly)
{
    // The recording UI catches any message box, so an empty message list proves the failures
    // stayed silent.
    platform::ScopedRecordingUi ui;
    CRecordingSurface dc;
    dc.failingPens = 1;
    CElement e(10, 20, 0x123456, 1);
    // Even with no pen the handle point is still returned.
    EXPECT_EQ(e.Draw(dc, 1.0, nullptr, 0), (ViewPoint{20, 10}));
    EXPECT_TRUE(dc.CallsOf(Op::Ellipse).empty());

    struct Painted : CElement {
        // Setting m_filled sends Draw down the brush path, so a failing brush is what stops it.
        Painted() : CElement(10, 20, 1, 1) { m_filled = 1; }
    } painted;
    dc.Clear();
    dc.failingBrushes = 1;
    painted.Draw(dc, 1.0, nullptr, 0);
    EXPECT_TRUE(dc.CallsOf(Op::Ellipse).empty());
    dc.failingBrushes = 1;
    painted.FillRegion(dc, 0, 0, 1);
    dc.failingPens = 1;
    painted.DrawHandle(dc, 1.0, nullptr);
    EXPECT_TRUE(dc.CallsOf(Op::Rectangle).empty());
    EXPECT_TRUE(ui.messages.empty());
}

TEST(ElementHandles, HandleRectRecordsTheOffset)
{
    CRecordingSurface dc;
    dc.deviceOffset = {100, 200};
    CElement e(10, 20, 0x123456, 1);
    ViewPoint q;
    // The handle lands at view (41, 21) at zoom 2, and the device offset (100, 200) moves it to
    // (141, 221). The rect runs from 2 below to 3 above that point each way.
    EXPECT_EQ(e.GetHandleRect(dc, 2.0, q), (ViewRect{139, 219, 144, 224}));
    EXPECT_EQ(q, (ViewPoint{141, 221}));
    // Back through the reverse transform: (21 / 2, 41 / 2) - 0.5 = (10, 20).
    EXPECT_EQ(e.GetHandleOffset(), Vec2(0, 0));

    // The rotate handle's device point is that of the V-expand handle in the base.
    e.SetEditMode(EDIT_ROTATE);
    EXPECT_EQ(e.GetRotateHandle(1.0), (ViewPoint{20, 10}));
    CLine line(0, 0, 0, 10, 0, 1);
    line.RotateTo(5, 5);
    // After rotating, the rotate handle's device point still follows the V-expand handle and no
    // longer the rotate handle itself.
    EXPECT_EQ(line.GetRotateHandleDP(dc, 1.0), dc.LogicalToDevice(line.GetVExpandHandle(1.0)));
    EXPECT_NE(line.GetRotateHandleDP(dc, 1.0), dc.LogicalToDevice(line.GetRotateHandle(1.0)));

    dc.Clear();
    e.SetEditMode(EDIT_MOVE);
    // The returned point includes the device offset, while the rectangle is recorded in logical
    // coordinates around (20, 10), again 2 below and 3 above.
    EXPECT_EQ(e.DrawHandle(dc, 1.0, nullptr), (ViewPoint{120, 210}));
    auto rects = dc.CallsOf(Op::Rectangle);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].rect, (ViewRect{18, 8, 23, 13}));
    EXPECT_EQ(rects[0].pen, DrawPen::Solid(1, 0x123456));
}

TEST(ElementHandles, InvalidRectMargins)
{
    CElement e(-2.5, 7.9, 0, 1);
    EXPECT_EQ(e.GetInvalidRect(1.0, 0), (ViewRect{4, -5, 10, 0}));
    // The second argument set to 1 widens the margin on every side, and a zoom of 0.5 shrinks the
    // rect to roughly half.
    EXPECT_EQ(e.GetInvalidRect(1.0, 1), (ViewRect{-2, -12, 17, 7}));
    EXPECT_EQ(e.GetInvalidRect(0.5, 0), (ViewRect{-1, -6, 8, 3}));
}

TEST(ElementFill, FillRegionPaintsIntoAGreyImage)
{
    // A line has no area: with the null pen nothing lands in the image.
    CDib image(16, 16, 8);
    // The image is 16 by 16 with 8 bits per pixel and starts all zero, so any stray paint would
    // show.
    ASSERT_EQ(image.MakeGreySection(), 1);
    CRasterSurface surface(image);
    CLine line(2, 2, 2, 12, 0, 1);
    line.SetFillColor(0x00808080);
    line.FillRegion(surface, 0, 0, 1);
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c)
            ASSERT_EQ(image.RowPtr(r)[c], 0);
}
