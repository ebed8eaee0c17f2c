// What every figure class of the tool table must do: be made, drawn, sampled, stored and read
// back byte for byte, cloned, handled and edited through its text fields.

#include "FigureTestHelpers.h"
#include "figure/Box.h"
#include "figure/BoxPaint.h"
#include "figure/BoxSelect.h"
#include "figure/ChainStereo.h"
#include "figure/Dot.h"
#include "figure/Ellipse.h"
#include "figure/EllipsePaint.h"
#include "figure/Hshape.h"
#include "figure/LineWithChain.h"
#include "figure/RecordingSurface.h"
#include "figure/ToolTable.h"
#include "figure/Tshape.h"
#include "platform/Ui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

using namespace figuretest;
using Id = FigureClassId;
using Op = CRecordingSurface::Op;

namespace {

// Outline colour handed to every constructor in Make; the tests compare figures with each other,
// never against this value.
constexpr COLORREF kPen = 0x00336699;

// A figure of the class as the program makes one, turned where the class can turn, well inside
// a 64 x 64 image.
std::unique_ptr<CElement> Make(Id id)
{
    // Every figure is built from these fractional corners, or from points derived from them, and
    // lies well inside the 64 x 64 grey image used by EveryClassSamples.
    const double x1 = 30.25, y1 = 31.5, x2 = 36.75, y2 = 40.0;
    // Only the area figures are stored here. The cases that return directly skip the rotation at
    // the end of Make.
    std::unique_ptr<CElement> f;
    switch (id) {
        case Id::Element:
            return std::make_unique<CElement>(x1, y1, kPen, 1);
        case Id::Dot:
            return std::make_unique<CDot>(x1, y1, kPen, 1);
        case Id::DotEnd:
            return std::make_unique<CDotEnd>(x1, y1, kPen, 1);
        case Id::Chain:
            return std::make_unique<CChain>(x1, y1, kPen, 1);
        case Id::ChainBase:
            return std::make_unique<CChainBase>(x1, y1, kPen, 1);
        case Id::ChainGuide:
            return std::make_unique<CChainGuide>(x1, y1, kPen, 1);
        case Id::ChainOscon:
            return std::make_unique<CChainOscon>(x1, y1, kPen, 1);
        case Id::ChainRestart:
            return std::make_unique<CChainRestart>(x1, y1, kPen, 1);
        case Id::ChainTrace:
            return std::make_unique<CChainTrace>(x1, y1, kPen, 1);
        case Id::Segment:
            return std::make_unique<CSegment>(x1, y1, x2, y2, 0.7, kPen, 1);
        case Id::Line:
            return std::make_unique<CLine>(x1, y1, x2, y2, kPen, 2);
        case Id::LineRef:
            return std::make_unique<CLineRef>(x1, y1, x2, y2, kPen, 1);
        case Id::LineFFT:
            return std::make_unique<CLineFFT>(x1, y1, x2, y2, kPen, 1);
        case Id::LinePeak:
            return std::make_unique<CLinePeak>(x1, y1, x2, y2, kPen, 1);
        case Id::ChainStereo: {
            // Both ends share x1, so the pair runs along one axis. The angle atan2(1, 0) is a
            // quarter turn, and the colour is set apart from kPen.
            auto stereo = std::make_unique<CChainStereo>(x1, y1, x1, y2, kPen, 1);
            stereo->SetAngle(std::atan2(1.0, 0.0));
            stereo->SetColor(0x00FF8000);
            return stereo;
        }
        case Id::LineWithChain: {
            auto curve = std::make_unique<CLineWithChain>(x1, y1, x2, y2, kPen, 1);
            // Curve points are stored relative to the start and divided by the direction as
            // complex numbers. This undoes its turn and scale, so the first point (x1, y1) becomes
            // (0, 0).
            const Vec2 start(x1, y1), direction = curve->GetDirection();
            for (Vec2 p : {Vec2(x1, y1), Vec2(33, 34), Vec2(35, 39), Vec2(x2, y2)})
                curve->AppendCurvePoint((p - start) / direction);
            return curve;
        }
        case Id::Box:
            f = std::make_unique<CBox>(x1, y1, x2, y2, kPen, 1);
            break;
        case Id::BoxPaint:
            f = std::make_unique<CBoxPaint>(x1, y1, x2, y2, kPen, 1, 0x40717171);
            break;
        case Id::BoxPaintSmpl:
            f = std::make_unique<CBoxPaintSmpl>(x1, y1, x2, y2, kPen, 1, 0x00505050);
            break;
        case Id::BoxPaintVal:
            f = std::make_unique<CBoxPaintVal>(x1, y1, x2, y2, kPen, 1, 0x00505050);
            break;
        case Id::BoxTrace:
            f = std::make_unique<CBoxTrace>(x1, y1, x2, y2, kPen, 1);
            break;
        case Id::BoxTraceFilter:
            f = std::make_unique<CBoxTraceFilter>(x1, y1, x2, y2, kPen, 1);
            break;
        case Id::BoxSampling:
            f = std::make_unique<CBoxSampling>(x1, y1, x2, y2, kPen, 1);
            break;
        case Id::BoxProfile:
            f = std::make_unique<CBoxProfile>(x1, y1, x2, y2, kPen, 1);
            break;
        case Id::BoxSelect:
            // Built from its own corner (20, 22) and returned unturned.
            return std::make_unique<CBoxSelect>(20, 22, x2, y2, kPen, 1);
        case Id::Ellipse:
            f = std::make_unique<CEllipse>(x1, y1, x2, y2, kPen, 1);
            break;
        case Id::EllipsePaint:
            f = std::make_unique<CEllipsePaint>(x1, y1, x2, y2, kPen, 1, 0x40717171);
            break;
        case Id::EllipsePaintSmpl:
            f = std::make_unique<CEllipsePaintSmpl>(x1, y1, x2, y2, kPen, 1, 0x00505050);
            break;
        case Id::EllipsePaintVal:
            f = std::make_unique<CEllipsePaintVal>(x1, y1, x2, y2, kPen, 1, 0x00505050);
            break;
        case Id::EllipseSampling:
            f = std::make_unique<CEllipseSampling>(x1, y1, x2, y2, kPen, 1);
            break;
        case Id::EllipseHist:
            f = std::make_unique<CEllipseHist>(x1, y1, x2, y2, kPen, 1);
            break;
        case Id::EllipseTrace:
            f = std::make_unique<CEllipseTrace>(x1, y1, x2, y2, kPen, 1);
            break;
        case Id::EllipseTraceFilter:
            f = std::make_unique<CEllipseTraceFilter>(x1, y1, x2, y2, kPen, 1);
            break;
        case Id::Tshape:
            f = std::make_unique<CTshape>(x1, y1, x2, y2, kPen, 1);
            break;
        case Id::TshapeRef:
            f = std::make_unique<CTshapeRef>(x1, y1, x2, y2, kPen, 1);
            break;
        case Id::TshapeRefRef:
            f = std::make_unique<CTshapeRefRef>(x1, y1, x2, y2, kPen, 1);
            break;
        case Id::Hshape:
        case Id::HshapeScale: {
            std::unique_ptr<CHshape> h;
            if (id == Id::Hshape)
                h = std::make_unique<CHshape>(x1, y1, x2, y2, kPen, 1);
            else
                h = std::make_unique<CHshapeScale>(x1, y1, x2, y2, kPen, 1);
            // The second bar is pulled out in H_EXPAND mode. Mode EDIT_EXPAND is set last, so
            // later tests begin from that mode.
            h->SetEditMode(EDIT_H_EXPAND);
            h->DragHandleTo(x1 - 3, y1 + 4);  // pull the second bar out
            h->SetEditMode(EDIT_EXPAND);
            return h;
        }
        // None and Count are not classes, so f stays null and Make returns nullptr. AllClasses
        // never yields them.
        case Id::None:
        case Id::Count:
            break;
    }
    // RotateTo(33.25, 36.5) turns the area figure towards that point before it is returned.
    if (f)
        f->RotateTo(x1 + 3, y1 + 5);  // a turned area figure
    return f;
}

// Casts each index below kFigureClassCount to an id, so it yields every class only if the ids are
// numbered consecutively from zero.
std::vector<Id> AllClasses()
{
    std::vector<Id> ids;
    for (int i = 0; i < kFigureClassCount; ++i)
        ids.push_back(static_cast<Id>(i));
    return ids;
}

// All four edges count as inside, so a handle lying exactly on the right or bottom edge passes.
bool Inside(ViewPoint p, const ViewRect& r)
{
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

}  // namespace

// Each made figure must report the registered class object by address and that class's kind. Every
// kind in the tool table must then be produced by at least one class.
TEST(FigureClasses, EveryClassIsBuiltWithItsKindAndToolRow)
{
    std::set<int> kinds;
    for (Id id : AllClasses()) {
        const CFigureClass& cls = GetFigureClass(id);
        auto figure = Make(id);
        ASSERT_NE(figure, nullptr) << cls.name;
        ASSERT_NE(cls.create, nullptr) << cls.name;
        EXPECT_EQ(figure->GetRuntimeClass(), &cls);
        EXPECT_EQ(figure->GetKind(), cls.kind) << cls.name;
        kinds.insert(figure->GetKind());
    }
    // Every kind of the tool table has a class that makes its figures.
    for (const ToolEntry& row : theToolTable)
        EXPECT_TRUE(kinds.count(row.kind)) << row.name;
}

// Expected answers come from the two sets and from the class tree, so a new class falls under
// these rules through its ancestry.
TEST(FigureClasses, TypeTests)
{
    const std::set<Id> paint = {Id::BoxPaint,     Id::BoxPaintSmpl,     Id::BoxPaintVal,
                                Id::EllipsePaint, Id::EllipsePaintSmpl, Id::EllipsePaintVal};
    const std::set<Id> lines = {Id::Line,     Id::LineRef,     Id::LineFFT,
                                Id::LinePeak, Id::ChainStereo, Id::LineWithChain};
    for (Id id : AllClasses()) {
        auto f = Make(id);
        const CFigureClass& cls = *f->GetRuntimeClass();
        // Ellipse classes are excluded even where the class tree derives them from Box.
        const bool box = cls.IsDerivedFrom(Id::Box) && !cls.IsDerivedFrom(Id::Ellipse);
        EXPECT_EQ(f->IsPaint(), paint.count(id) ? 1 : 0) << cls.name;
        EXPECT_EQ(f->IsLine(), lines.count(id) ? 1 : 0) << cls.name;
        EXPECT_EQ(f->IsBox(), box ? 1 : 0) << cls.name;
        // ChainStereo counts as a chain although it is not tested as a Chain descendant.
        EXPECT_EQ(f->IsChain(), cls.IsDerivedFrom(Id::Chain) || id == Id::ChainStereo ? 1 : 0)
            << cls.name;
        // Two points for the line classes, four for Tshape and its descendants, and none for the
        // rest.
        const int points = lines.count(id) ? 2 : cls.IsDerivedFrom(Id::Tshape) ? 4 : 0;
        EXPECT_EQ(f->GetPointCount(), points) << cls.name;
        EXPECT_EQ(f->IsFilled(), paint.count(id) ? 1 : 0) << cls.name;
    }
}

// Writing, reading and writing again must give identical bytes, so any field read back differently
// from how it was written shows up.
TEST(FigureClasses, ArchiveRoundTripIsByteExact)
{
    for (Id id : AllClasses()) {
        auto figure = Make(id);
        const Bytes bytes = ArchiveOf({figure.get()});
        auto read = ReadArchive(bytes);
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0]->GetRuntimeClass(), figure->GetRuntimeClass());
        EXPECT_EQ(ArchiveOf({read[0].get()}), bytes) << figure->GetRuntimeClass()->name;
        // An H's grid follows the operation that sized it last (a drag counts without the + 1
        // that loading adds), so only the other figures keep theirs.
        if (!figure->GetRuntimeClass()->IsDerivedFrom(Id::Hshape)) {
            EXPECT_EQ(read[0]->GetGridSize(0), figure->GetGridSize(0))
                << figure->GetRuntimeClass()->name;
        }
    }
}

// Edit mode and highlight are set before cloning, to check state kept beside the archived fields.
// The clone must carry the highlight but no profile.
TEST(FigureClasses, CloneEqualsTheOriginal)
{
    for (Id id : AllClasses()) {
        auto figure = Make(id);
        figure->SetEditMode(EDIT_V_EXPAND);
        figure->SetHighlighted(1);
        auto copy = figure->Clone();
        ASSERT_NE(copy, nullptr);
        const char* name = figure->GetRuntimeClass()->name;
        EXPECT_EQ(copy->GetRuntimeClass(), figure->GetRuntimeClass()) << name;
        EXPECT_EQ(ArchiveOf({copy.get()}), ArchiveOf({figure.get()})) << name;
        EXPECT_EQ(copy->IsHighlighted(), 1) << name;
        EXPECT_EQ(copy->UsesFilter(), figure->UsesFilter()) << name;
        EXPECT_EQ(copy->GetColumns(), figure->GetColumns()) << name;
        EXPECT_EQ(copy->GetRows(), figure->GetRows()) << name;
        EXPECT_EQ(copy->GetProfile(), nullptr) << name;
        // For the curve class, the stored curve points must match as well.
        if (auto* curve = dynamic_cast<CLineWithChain*>(figure.get())) {
            EXPECT_EQ(dynamic_cast<CLineWithChain&>(*copy).GetCurve(), curve->GetCurve());
        }
    }
}

TEST(FigureClasses, EveryClassDrawsOnTheRecordingSurface)
{
    for (Id id : AllClasses()) {
        auto figure = Make(id);
        const char* name = figure->GetRuntimeClass()->name;
        for (double zoom : {0.5, 1.0, 3.0}) {
            CRecordingSurface dc;
            // A nonzero device offset makes device and logical points differ. The handle from Draw
            // must then match GetHandleRect on the same surface.
            dc.deviceOffset = {7, -3};
            const ViewPoint handle = figure->Draw(dc, zoom, nullptr, 0);
            int shapes = 0;
            // Each boolean adds 1, so shapes counts the calls that put marks on the surface.
            for (const auto& call : dc.calls)
                shapes += call.op == Op::LineTo || call.op == Op::Polygon ||
                          call.op == Op::Ellipse || call.op == Op::SetPixel;
            EXPECT_GT(shapes, 0) << name;
            // Pen and brush are put back, and the handle comes back in device points.
            EXPECT_EQ(dc.pen, DrawPen::Null()) << name;
            EXPECT_EQ(dc.brush, DrawBrush::Null()) << name;
            ViewPoint expected;
            figure->GetHandleRect(dc, zoom, expected);
            EXPECT_EQ(handle, expected) << name;
        }
        // Filled figures fill with their brush colour and draw no outline.
        if (figure->IsFilled()) {
            CRecordingSurface dc;
            figure->Draw(dc, 1.0, nullptr, 0);
            for (const auto& call : dc.CallsOf(Op::Polygon)) {
                EXPECT_EQ(call.brush, DrawBrush::Solid(figure->GetBrushColor(1))) << name;
                EXPECT_EQ(call.pen, DrawPen::Null()) << name;
            }
        }
        // The selected figure also draws its dotted guide.
        CRecordingSurface dc;
        // Passing the figure itself as the selected-figure argument makes it draw as selected.
        figure->Draw(dc, 1.0, figure.get(), 0);
        bool dotted = false;
        for (const auto& call : dc.calls)
            dotted = dotted || (call.op == Op::SelectPen && call.pen.style == PenStyle::Dot);
        EXPECT_TRUE(dotted) << name;
    }
}

TEST(FigureClasses, HandlesLieInTheAreaThatIsInvalidated)
{
    // The view repaints GetInvalidRect around a figure being dragged; a handle outside it would
    // leave its marks behind.
    for (Id id : AllClasses()) {
        if (id == Id::Element || id == Id::Segment)
            continue;  // no handle of their own besides the position
        auto figure = Make(id);
        const char* name = figure->GetRuntimeClass()->name;
        for (double zoom : {1.0, 2.0}) {
            // The rectangle is taken once per zoom, before the modes change, so it must hold the
            // handle of all four modes.
            const ViewRect r = figure->GetInvalidRect(zoom, 0);
            for (int mode : {EDIT_EXPAND, EDIT_MOVE, EDIT_H_EXPAND, EDIT_V_EXPAND}) {
                figure->SetEditMode(mode);
                CRecordingSurface dc;
                ViewPoint handle;
                const ViewRect box = figure->GetHandleRect(dc, zoom, handle);
                // The handle box spans from 2 before the handle to 3 past it on both axes.
                EXPECT_EQ(box, (ViewRect{handle.x - 2, handle.y - 2, handle.x + 3, handle.y + 3}));
                EXPECT_TRUE(Inside(handle, r)) << name << " mode " << mode << " zoom " << zoom;
            }
        }
    }
}

// Formatting, parsing the untouched text and formatting again must give the same fields; the parse
// must also report success. The unit scale globals are saved and restored around the loop, so any
// change ParseFields makes to them does not reach later tests.
TEST(FigureClasses, TextFieldsFormatParseAndFormatAlike)
{
    const double savedScale = UnitScale, savedInverse = UnitScaleInverse;
    for (Id id : AllClasses()) {
        for (int scaled : {0, 1}) {
            auto figure = Make(id);
            const char* name = figure->GetRuntimeClass()->name;
            CFigureFields first;
            figure->FormatFields(first, scaled, 0.5);
            CFigureFields typed = first;
            EXPECT_EQ(figure->ParseFields(typed, scaled, 0.5), 1) << name;
            CFigureFields second;
            figure->FormatFields(second, scaled, 0.5);
            EXPECT_EQ(second.hy, first.hy) << name;
            EXPECT_EQ(second.vx, first.vx) << name;
            EXPECT_EQ(second.label1, first.label1) << name;
            EXPECT_EQ(second.label2, first.label2) << name;
            EXPECT_EQ(second.value1, first.value1) << name;
            EXPECT_EQ(second.value2, first.value2) << name;
            EXPECT_EQ(second.angle, first.angle) << name;
        }
    }
    UnitScale = savedScale;
    UnitScaleInverse = savedInverse;
}

// Only Segment descendants are tested; each gets "30" typed into its angle field.
TEST(FigureClasses, TypedDegreesUseTheProgramsConstants)
{
    for (Id id : AllClasses()) {
        auto figure = Make(id);
        if (!figure->GetRuntimeClass()->IsDerivedFrom(Id::Segment))
            continue;
        const char* name = figure->GetRuntimeClass()->name;
        CFigureFields fields;
        figure->FormatFields(fields, 0, 1.0);
        fields.angle = "30";
        ASSERT_EQ(figure->ParseFields(fields, 0, 1.0), 1) << name;
        EXPECT_EQ(figure->GetAngleDegrees(), 30.0) << name;
        // Exact equality holds only if parsing multiplies by this very factor.
        EXPECT_EQ(figure->GetAngle(), 30.0 * 0.017453314088321847) << name;
        figure->FormatFields(fields, 0, 1.0);
        // The value passes through both factors and still prints as 30.00 to two decimals, padded
        // with a leading space.
        EXPECT_EQ(fields.angle, " 30.00") << name;
        // Turning shows radians times the program's factor.
        figure->RotateTo(figure->GetPosition().real() + 1, figure->GetPosition().imag() + 1);
        EXPECT_EQ(figure->GetAngleDegrees(), figure->GetAngle() * 57.295708708359754) << name;
    }
}

// On a uniform image of 100, any sampled area averages exactly 100. Element and Segment sample
// nothing and return 0.
TEST(FigureClasses, EveryClassSamples)
{
    auto image = GreyImage(64, 64, [](int, int) { return 100; });
    // Records beeps and status texts during sampling. The checks at the end require that no class
    // produced either.
    platform::ScopedRecordingUi ui;
    for (Id id : AllClasses()) {
        auto figure = Make(id);
        const char* name = figure->GetRuntimeClass()->name;
        const double mean = figure->GetMeanBrightness(image.get());
        if (id == Id::Element || id == Id::Segment)
            EXPECT_EQ(mean, 0.0) << name;
        else
            EXPECT_DOUBLE_EQ(mean, 100.0) << name;
        if (figure->GetRuntimeClass()->IsDerivedFrom(Id::Box)) {
            EXPECT_GT(figure->BuildAreaSamples(), 0) << name;
            // outside starts at -1, so the check below sees whether the call wrote it. The limit
            // of 1000 bounds the sampling.
            int outside = -1, limit = 1000;
            ASSERT_NE(figure->SampleAreaLimited(image.get(), outside, limit), nullptr) << name;
            EXPECT_EQ(outside, 0) << name;
            EXPECT_EQ(figure->GetOutsideCount(), 0) << name;
        }
    }
    EXPECT_TRUE(ui.beeps.empty());
    EXPECT_TRUE(ui.statusTexts.empty());
}
