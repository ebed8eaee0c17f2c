// The image view's figures as the view draws them (point markers gathered in runs and stored
// straight into the painter's image where that gives the painter's pixels) against each figure
// drawn on its own through plain painter calls: the same pixels at small and large factors, with
// every kind of figure, highlighted, selected and under edit, in several colours, on images,
// clipped painters, pixmaps and the window itself.

#include "document/ZorvelDoc.h"
#include "figure/Box.h"
#include "figure/BoxPaint.h"
#include "figure/BoxSelect.h"
#include "figure/ChainStereo.h"
#include "figure/Dot.h"
#include "figure/Ellipse.h"
#include "figure/EllipsePaint.h"
#include "figure/Hshape.h"
#include "figure/LineWithChain.h"
#include "figure/Tshape.h"
#include "imageview/ZoomMath.h"
#include "imageview/ui/CiliaView.h"
#include "platform/Ui.h"

#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Id = FigureClassId;

// Each call handed to the painter as it comes, with the pens the view's surface makes. The
// background shows behind dotted lines only: the painter in its opaque mode would also set
// other pixels for a small ellipse, which the view's markers never follow.
class PlainSurface : public CDrawSurface {
public:
    // Antialiasing is off and there is no pen or brush until one is selected. Transparent
    // background mode is the default; only Background() switches to opaque for a single dotted
    // call.
    PlainSurface(QPainter& painter, ViewPoint scroll) : m_painter(painter), m_scroll(scroll)
    {
        m_painter.setRenderHint(QPainter::Antialiasing, false);
        m_painter.setPen(Qt::NoPen);
        m_painter.setBrush(Qt::NoBrush);
        m_painter.setBackgroundMode(Qt::TransparentMode);
        // White is what fills the gaps of a dotted line when opaque mode is on.
        m_painter.setBackground(Qt::white);
    }
    // Hands back the previous pen so callers can restore it. A width of 0 is drawn as 1 pixel,
    // with square caps and mitre joins.
    bool SelectPen(const DrawPen& pen, DrawPen& previous) override
    {
        previous = m_pen;
        m_pen = pen;
        if (pen.style == PenStyle::Null) {
            m_painter.setPen(Qt::NoPen);
        } else {
            m_painter.setPen(QPen(Colour(pen.color), std::max(1, pen.width),
                                  pen.style == PenStyle::Dot ? Qt::DotLine : Qt::SolidLine,
                                  Qt::SquareCap, Qt::MiterJoin));
        }
        return true;
    }
    // Same pattern for the brush: the previous one is returned and a null style means no fill.
    bool SelectBrush(const DrawBrush& brush, DrawBrush& previous) override
    {
        previous = m_brush;
        m_brush = brush;
        if (brush.style == BrushStyle::Null)
            m_painter.setBrush(Qt::NoBrush);
        else
            m_painter.setBrush(Colour(brush.color));
        return true;
    }
    // Only records the request. It matters just for dotted pens, through Background().
    void SetTransparentBackground(bool transparent) override { m_opaque = !transparent; }
    bool IsXorMode() const override { return false; }
    // The current point stays in logical coordinates and is converted only when something is
    // drawn.
    void MoveTo(ViewPoint p) override { m_at = p; }
    void LineTo(ViewPoint p) override
    {
        // Both ends are shifted by the scroll, and the end point becomes the new current point, so
        // LineTo calls chain into a polyline.
        const ViewPoint a = LogicalToDevice(m_at), b = LogicalToDevice(p);
        Background();
        m_painter.drawLine(a.x, a.y, b.x, b.y);
        // Returns to transparent mode, so an opaque dotted line does not affect later calls.
        m_painter.setBackgroundMode(Qt::TransparentMode);
        m_at = p;
    }
    void Polygon(const ViewPoint* points, int count) override
    {
        // Fewer than two points draw nothing.
        if (count < 2)
            return;
        QPolygon polygon;
        for (int i = 0; i < count; ++i) {
            const ViewPoint d = LogicalToDevice(points[i]);
            polygon << QPoint(d.x, d.y);
        }
        Background();
        m_painter.drawPolygon(polygon, Qt::OddEvenFill);
        m_painter.setBackgroundMode(Qt::TransparentMode);
    }
    void Ellipse(const ViewRect& r) override
    {
        const ViewPoint a = LogicalToDevice({r.left, r.top});
        // ViewRect's right and bottom are exclusive (see the +1 in PaintOneByOne), hence the -1.
        // For example, {0, 0, 10, 10} becomes QRect(0, 0, 9, 9).
        m_painter.drawEllipse(QRect(a.x, a.y, r.right - r.left - 1, r.bottom - r.top - 1));
    }
    void Rectangle(const ViewRect& r) override
    {
        const ViewPoint a = LogicalToDevice({r.left, r.top});
        m_painter.drawRect(QRect(a.x, a.y, r.right - r.left - 1, r.bottom - r.top - 1));
    }
    void SetPixel(ViewPoint p, COLORREF color) override
    {
        const ViewPoint d = LogicalToDevice(p);
        // A one-pixel fill, so the pen and brush state play no part.
        m_painter.fillRect(d.x, d.y, 1, 1, Colour(color));
    }
    ViewPoint LogicalToDevice(ViewPoint p) const override
    {
        // Device = logical − scroll. DeviceToLogical below is its exact inverse.
        return {p.x - m_scroll.x, p.y - m_scroll.y};
    }
    ViewPoint DeviceToLogical(ViewPoint p) const override
    {
        return {p.x + m_scroll.x, p.y + m_scroll.y};
    }

private:
    void Background()
    {
        // Opaque mode is used only when opaque was requested and the current pen is dotted.
        if (m_opaque && m_pen.style == PenStyle::Dot)
            m_painter.setBackgroundMode(Qt::OpaqueMode);
    }
    static QColor Colour(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

    QPainter& m_painter;
    ViewPoint m_scroll;
    ViewPoint m_at;
    DrawPen m_pen;
    DrawBrush m_brush;
    bool m_opaque = false;
};

// "" for the same pixels, else how many differ and where the first does.
std::string Differences(const QImage& a, const QImage& b)
{
    // Images of different sizes are never compared pixel by pixel.
    if (a.size() != b.size())
        return "sizes differ";
    int count = 0;
    std::string first;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && count++ == 0)
                first = " first at " + std::to_string(x) + "," + std::to_string(y) + ": " +
                        std::to_string(a.pixel(x, y) & 0xFFFFFF) + " against " +
                        std::to_string(b.pixel(x, y) & 0xFFFFFF);
    // The empty result lets EXPECT_EQ against "" print the count and first place when it fails.
    return count ? std::to_string(count) + " pixels differ," + first : std::string();
}

// Five colours, picked by index modulo 5 throughout the fixture.
constexpr COLORREF kColours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0x336699};

// One figure of every registered class near (x, y) (row, column), turned where it turns.
std::unique_ptr<CElement> MakeFigure(Id id, double x, double y, COLORREF c, int width)
{
    // The second corner is offset by 7 and 9, so every two-point figure has a small extent.
    const double x2 = x + 7, y2 = y + 9;
    std::unique_ptr<CElement> f;
    // Cases that return at once are never rotated. Those assigned to `f` fall through to RotateTo
    // below.
    switch (id) {
        case Id::Element:
            return std::make_unique<CElement>(x, y, c, width);
        case Id::Dot:
            return std::make_unique<CDot>(x, y, c, width);
        case Id::DotEnd:
            return std::make_unique<CDotEnd>(x, y, c, width);
        case Id::Chain:
            return std::make_unique<CChain>(x, y, c, width);
        case Id::ChainBase:
            return std::make_unique<CChainBase>(x, y, c, width);
        case Id::ChainGuide:
            return std::make_unique<CChainGuide>(x, y, c, width);
        case Id::ChainOscon:
            return std::make_unique<CChainOscon>(x, y, c, width);
        case Id::ChainRestart:
            return std::make_unique<CChainRestart>(x, y, c, width);
        case Id::ChainTrace:
            return std::make_unique<CChainTrace>(x, y, c, width);
        case Id::Segment:
            return std::make_unique<CSegment>(x, y, x2, y2, 0.7, c, width);
        case Id::Line:
            return std::make_unique<CLine>(x, y, x2, y2, c, width);
        case Id::LineRef:
            return std::make_unique<CLineRef>(x, y, x2, y2, c, width);
        case Id::LineFFT:
            return std::make_unique<CLineFFT>(x, y, x2, y2, c, width);
        case Id::LinePeak:
            return std::make_unique<CLinePeak>(x, y, x2, y2, c, width);
        case Id::ChainStereo: {
            // Built upright from (x, y) to (x, y2), given the angle atan2(1, 0), then recoloured
            // separately.
            auto stereo = std::make_unique<CChainStereo>(x, y, x, y2, c, width);
            stereo->SetAngle(std::atan2(1.0, 0.0));
            stereo->SetColor(0x00FF8000);
            return stereo;
        }
        case Id::LineWithChain: {
            auto curve = std::make_unique<CLineWithChain>(x, y, x2, y2, c, width);
            const Vec2 start(x, y), direction = curve->GetDirection();
            // Four points from start to end, each taken relative to the start and divided by the
            // curve's direction before being appended.
            for (Vec2 p : {Vec2(x, y), Vec2(x + 3, y + 2), Vec2(x + 5, y + 7), Vec2(x2, y2)})
                curve->AppendCurvePoint((p - start) / direction);
            return curve;
        }
        case Id::Box:
            f = std::make_unique<CBox>(x, y, x2, y2, c, width);
            break;
        case Id::BoxPaint:
            f = std::make_unique<CBoxPaint>(x, y, x2, y2, c, width, 0x40717171);
            break;
        case Id::BoxPaintSmpl:
            f = std::make_unique<CBoxPaintSmpl>(x, y, x2, y2, c, width, 0x00505050);
            break;
        case Id::BoxPaintVal:
            f = std::make_unique<CBoxPaintVal>(x, y, x2, y2, c, width, 0x00A0A0A0);
            break;
        case Id::BoxTrace:
            f = std::make_unique<CBoxTrace>(x, y, x2, y2, c, width);
            break;
        case Id::BoxTraceFilter:
            f = std::make_unique<CBoxTraceFilter>(x, y, x2, y2, c, width);
            break;
        case Id::BoxSampling:
            f = std::make_unique<CBoxSampling>(x, y, x2, y2, c, width);
            break;
        case Id::BoxProfile:
            f = std::make_unique<CBoxProfile>(x, y, x2, y2, c, width);
            break;
        case Id::BoxSelect:
            // Stretched 10 and 8 further towards smaller coordinates than the other figures, and
            // left unrotated.
            return std::make_unique<CBoxSelect>(x - 10, y - 8, x2, y2, c, width);
        case Id::Ellipse:
            f = std::make_unique<CEllipse>(x, y, x2, y2, c, width);
            break;
        case Id::EllipsePaint:
            f = std::make_unique<CEllipsePaint>(x, y, x2, y2, c, width, 0x40717171);
            break;
        case Id::EllipsePaintSmpl:
            f = std::make_unique<CEllipsePaintSmpl>(x, y, x2, y2, c, width, 0x00505050);
            break;
        case Id::EllipsePaintVal:
            f = std::make_unique<CEllipsePaintVal>(x, y, x2, y2, c, width, 0x00A0A0A0);
            break;
        case Id::EllipseSampling:
            f = std::make_unique<CEllipseSampling>(x, y, x2, y2, c, width);
            break;
        case Id::EllipseHist:
            f = std::make_unique<CEllipseHist>(x, y, x2, y2, c, width);
            break;
        case Id::EllipseTrace:
            f = std::make_unique<CEllipseTrace>(x, y, x2, y2, c, width);
            break;
        case Id::EllipseTraceFilter:
            f = std::make_unique<CEllipseTraceFilter>(x, y, x2, y2, c, width);
            break;
        case Id::Tshape:
            f = std::make_unique<CTshape>(x, y, x2, y2, c, width);
            break;
        case Id::TshapeRef:
            f = std::make_unique<CTshapeRef>(x, y, x2, y2, c, width);
            break;
        case Id::TshapeRefRef:
            f = std::make_unique<CTshapeRefRef>(x, y, x2, y2, c, width);
            break;
        case Id::Hshape:
        case Id::HshapeScale: {
            std::unique_ptr<CHshape> h;
            if (id == Id::Hshape)
                h = std::make_unique<CHshape>(x, y, x2, y2, c, width);
            else
                h = std::make_unique<CHshapeScale>(x, y, x2, y2, c, width);
            // The handle is dragged in EDIT_H_EXPAND mode, then the mode is set to EDIT_EXPAND.
            // The shape is returned without rotation.
            h->SetEditMode(EDIT_H_EXPAND);
            h->DragHandleTo(x - 3, y + 4);
            h->SetEditMode(EDIT_EXPAND);
            return h;
        }
        // No figure for these ids: nullptr, which every caller checks.
        case Id::None:
        case Id::Count:
            break;
    }
    if (f)
        f->RotateTo(x + 3, y + 5);
    return f;
}

struct FigurePaint : ::testing::Test {
    static constexpr int kWidth = 300, kHeight = 240;

    FigurePaint() : view(doc)
    {
        // The widget is shown at a fixed size, so its viewport size is the same in every test.
        view.resize(420, 320);
        view.show();
        CCiliaViewLogic& logic = view.Cilia();
        // Initialised before any image is set.
        logic.OnInitialUpdate();
        auto grey = std::make_unique<CDib>(kWidth, kHeight, 8);
        grey->SetColorTable(nullptr, 0);
        grey->m_pixelKind = 1;
        grey->m_colorFlag = 0;
        grey->CreateSection();
        for (int r = 0; r < kHeight; ++r)
            for (int c = 0; c < kWidth; ++c)
                grey->RowPtr(r)[c] = static_cast<std::uint8_t>(40 + (r * 3 + c) % 150);
        logic.SetDisplayImage(logic.MakeDisplayImage(std::move(grey)));
        // Lets the shown widget handle its pending events before the tests read its viewport and
        // scroll bars.
        QApplication::processEvents();

        // Crowds of point markers of every pen width and colour, highlighted ones among them,
        // every class of figure scattered through them, and chains.
        std::mt19937 rng(5);
        auto at = [&](int range) {
            // An integer below `range` plus 0, 0.25, 0.5 or 0.75, so positions fall between pixels
            // too.
            return static_cast<double>(rng() % range) + 0.25 * (rng() % 4);
        };
        for (int i = 0; i < 1500; ++i) {
            // Width 0 on multiples of 11, width 2 on other multiples of 13, otherwise 1. For
            // example, i = 13 gives 2 and i = 143 gives 0.
            const int width = i % 11 == 0 ? 0 : i % 13 == 0 ? 2 : 1;
            // The colour changes every 50 dots and cycles through the five.
            Add(std::make_unique<CDot>(at(kHeight), at(kWidth), kColours[(i / 50) % 5], width));
            if (i % 7 == 0)
                owned.back()->SetHighlighted(1);
            if (i % 60 == 0) {
                // Every 60th step adds a class from id 1 up, cycling and skipping 0: i = 0 gives
                // id 1 and i = 60 gives id 2. Every 120th step uses pen width 2.
                const auto id = static_cast<Id>(1 + (i / 60) % (kFigureClassCount - 1));
                if (auto f = MakeFigure(id, 10 + at(kHeight - 30), 10 + at(kWidth - 30),
                                        kColours[i % 5], i % 120 == 0 ? 2 : 1))
                    Add(std::move(f));
            }
        }
        // Every class id from 0 is placed once on a six-column grid, 35 apart on the first
        // coordinate and 50 on the second. Every fourth one is highlighted.
        for (int k = 0; k < kFigureClassCount; ++k)
            if (auto f = MakeFigure(static_cast<Id>(k), 15 + (k % 6) * 35, 12 + (k / 6) * 50,
                                    kColours[k % 5], 1)) {
                f->SetHighlighted(k % 4 == 0);
                Add(std::move(f));
            }
        for (int chain = 0; chain < 6; ++chain) {
            CElement* previous = nullptr;
            // Six chains of eight trace points, each linked to the one before. The pointers stay
            // valid because `owned` moves only the unique_ptrs, never the figures.
            for (int n = 0; n < 8; ++n) {
                auto point = std::make_unique<CChainTrace>(20 + 25 * chain + 2 * n, 30 + 9 * n,
                                                           kColours[chain % 5], 1, previous);
                previous = point.get();
                Add(std::move(point));
            }
        }
        // The view reads this list by pointer, so it must be detached before the fixture's members
        // go (see the destructor).
        logic.SetVisibleFigureLists(&figures);
    }
    ~FigurePaint() override { view.Cilia().SetVisibleFigureLists(nullptr); }

    // `owned` keeps the figures alive, while `figures` is the order the view draws them in.
    void Add(std::unique_ptr<CElement> figure)
    {
        owned.push_back(std::move(figure));
        figures.push_back(owned.back().get());
    }

    void SetZoom(int index)
    {
        // The scroll bars are set to a third of the horizontal maximum and half of the vertical,
        // so the scroll is not zero whenever a bar can move.
        view.Cilia().SetZoomIndex(index, false);
        view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum() / 3);
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
    }

    // The viewport's `device` part as the view paints it, on `painter`.
    void PaintView(QPainter& painter, const QRect& device) { view.PaintArea(painter, device); }

    // The same with each figure drawn on its own through the plain surface after the image:
    // the picture without the figures first (the filled ones kept: at a factor above 1 they
    // are painted into the image, and their fills drawn again are the same pixels), then every
    // figure in the view's order.
    void PaintOneByOne(QPainter& painter, const QRect& device)
    {
        CCiliaViewLogic& logic = view.Cilia();
        FigureList filled;
        for (CElement* f : figures)
            if (f->IsFilled())
                filled.push_back(f);
        // The view paints the image with only the filled figures, and the full list is restored
        // before anything below reads the logic's state.
        logic.SetVisibleFigureLists(&filled);
        view.PaintArea(painter, device);
        logic.SetVisibleFigureLists(&figures);

        const ViewPoint scroll = view.ScrollPosition();
        const double z = logic.Zoom();
        // Device space is shifted into logical space. QRect's right and bottom are inclusive, so
        // +1 gives ViewRect's exclusive edges.
        const QRect logical = device.translated(scroll.x, scroll.y);
        const ViewRect area{logical.left(), logical.top(), logical.right() + 1,
                            logical.bottom() + 1};
        PlainSurface dc(painter, scroll);
        // In an edit mode with the capture tool, the view's own DrawFigures is the reference,
        // drawn through the plain surface.
        if (logic.m_nTool == ID_TOOL_CAPTURE && logic.m_nEditMode) {
            // Nothing gathered while editing: the view's own sequence of drawings.
            logic.DrawFigures(dc, area, z);
            return;
        }
        // Figures are drawn in list order and culled by their invalid rect like the view. The
        // figure under edit is skipped here and drawn last, below.
        for (CElement* f : figures)
            if (f != logic.m_pEditFigure && RectsMeet(f->GetInvalidRect(z, 0), area))
                f->Draw(dc, z, nullptr, 0);
        // Handles come after every figure, each told which figure is picked.
        if (logic.m_nTool == ID_TOOL_CAPTURE)
            for (CElement* f : figures)
                if (f != logic.m_pEditFigure && RectsMeet(f->GetInvalidRect(z, 0), area))
                    f->DrawHandle(dc, z, logic.m_pPickedFigure);
        // The figure under edit uses its edit-time invalid rect and is drawn with the edit flag
        // set, on top of everything.
        if (logic.m_pEditFigure && RectsMeet(logic.m_pEditFigure->GetInvalidRect(z, 1), area))
            logic.m_pEditFigure->Draw(dc, z, nullptr, 1);
    }

    template <class Paint>
    QImage Render(QImage::Format format, const QRect& device, const QRect& clip, Paint paint)
    {
        QImage image(view.viewport()->size(), format);
        // Both renders start from the same fixed colour, so any pixel one leaves untouched matches
        // in the other.
        image.fill(qRgb(1, 2, 3));
        QPainter painter(&image);
        // A null clip means no clip at all.
        if (!clip.isNull())
            painter.setClipRect(clip);
        paint(painter, device);
        return image;
    }

    // Member order matters: doc is built before the view that takes it. The figures are destroyed
    // before the view, after the destructor has detached the list.
    platform::ScopedRecordingUi ui;
    CZorvelDoc doc;
    CCiliaView view;
    std::vector<std::unique_ptr<CElement>> owned;
    FigureList figures;
};

}  // namespace

TEST_F(FigurePaint, GatheredMarkersGiveThePixelsOfEachFigureDrawnAlone)
{
    const QRect part(37, 21, 150, 170);
    // Six zoom indexes, each compared in two image formats, whole and clipped, and on a pixmap.
    for (int index : {0, 1, 2, 4, 5, 8}) {
        SetZoom(index);
        // The viewport as this zoom's scroll bars leave it.
        const QRect whole(QPoint(0, 0), view.viewport()->size());
        auto ours = [&](QPainter& p, const QRect& d) { PaintView(p, d); };
        auto plain = [&](QPainter& p, const QRect& d) { PaintOneByOne(p, d); };
        // Stored into the image, whole or clipped to a part of a part; then drawn through the
        // painter (a pixmap's pixels are not the surface's to store).
        for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
            EXPECT_EQ(
                Differences(Render(format, whole, {}, ours), Render(format, whole, {}, plain)), "")
                << "x" << ZoomFactor(index) << " format " << format;
            // The clip is inside the part: x 46 to 166 and y 26 to 183, from part's 37 to 186 and
            // 21 to 190.
            EXPECT_EQ(Differences(Render(format, part, part.adjusted(9, 5, -20, -7), ours),
                                  Render(format, part, part.adjusted(9, 5, -20, -7), plain)),
                      "")
                << "x" << ZoomFactor(index) << " clipped, format " << format;
        }
        QPixmap pixmap(whole.size());
        {
            QPainter painter(&pixmap);
            PaintView(painter, whole);
        }
        // The pixmap's pixels are converted to RGB32 so they compare against an RGB32 reference.
        EXPECT_EQ(Differences(pixmap.toImage().convertToFormat(QImage::Format_RGB32),
                              Render(QImage::Format_RGB32, whole, {}, plain)),
                  "")
            << "x" << ZoomFactor(index) << " on a pixmap";
    }
}

TEST_F(FigurePaint, SelectedAndEditedFiguresKeepTheirPixels)
{
    const QRect whole(QPoint(0, 0), view.viewport()->size());
    CCiliaViewLogic& logic = view.Cilia();
    auto ours = [&](QPainter& p, const QRect& d) { PaintView(p, d); };
    auto plain = [&](QPainter& p, const QRect& d) { PaintOneByOne(p, d); };
    // A dot under edit among the markers, drawn on top with its guide.
    logic.m_pEditFigure = figures[40];
    for (int index : {0, 4, 6}) {
        SetZoom(index);
        EXPECT_EQ(Differences(Render(QImage::Format_RGB32, whole, {}, ours),
                              Render(QImage::Format_RGB32, whole, {}, plain)),
                  "")
            << "under edit x" << ZoomFactor(index);
    }
    logic.m_pEditFigure = nullptr;
    // The edit tool: a picked figure in the selection colour with its guide, handles on all.
    logic.m_nTool = ID_TOOL_CAPTURE;
    // One picked figure is an early dot, the other sits 60 from the end of `owned`. Each is tried
    // in three edit modes at three zoom indexes.
    for (CElement* picked : {figures[3], owned[owned.size() - 60].get()}) {
        logic.m_pPickedFigure = picked;
        for (int mode : {0, EDIT_MOVE, EDIT_EXPAND}) {
            logic.m_nEditMode = mode;
            for (int index : {1, 4, 7}) {
                SetZoom(index);
                EXPECT_EQ(Differences(Render(QImage::Format_RGB32, whole, {}, ours),
                                      Render(QImage::Format_RGB32, whole, {}, plain)),
                          "")
                    << "edit mode " << mode << " x" << ZoomFactor(index);
            }
        }
    }
    // Undoes the edit state, so later paints in the fixture see no pick, no edit mode and the
    // other tool.
    logic.m_pPickedFigure = nullptr;
    logic.m_nEditMode = 0;
    logic.m_nTool = 32908;
}

TEST_F(FigurePaint, TheWindowGetsTheMarkersOnlyWhereItIsRepainted)
{
    // The view painting itself goes to its window's image, shifted by where the viewport sits
    // and limited to the region being painted: a repaint of a part changes that part only.
    QWidget* port = view.viewport();
    // Where the viewport's origin lies in the window's image, so window pixels can be lined up
    // with viewport pixels.
    const QPoint offset = port->mapTo(port->window(), QPoint(0, 0));
    const QRect whole(QPoint(0, 0), port->size());
    auto windowPart = [&]() {
        // The window image can be read only when the backing store paints into a QImage. Otherwise
        // the result is a null image and the test stops.
        auto* store = dynamic_cast<QImage*>(port->window()->backingStore()->paintDevice());
        return store
                   ? store->copy(QRect(offset, port->size())).convertToFormat(QImage::Format_RGB32)
                   : QImage();
    };
    for (int index : {0, 4}) {
        SetZoom(index);
        FigureList none;
        // A repaint with an empty list gives the bare picture to compare the outside against.
        view.Cilia().SetVisibleFigureLists(&none);
        port->repaint();
        const QImage bare = windowPart();
        ASSERT_FALSE(bare.isNull()) << "no window image to read";
        view.Cilia().SetVisibleFigureLists(&figures);
        const QRect part(30, 40, 120, 90);
        // Repaints only `part`, now with every figure.
        port->repaint(part);
        const QImage shown = windowPart();
        const QImage expected = Render(QImage::Format_RGB32, whole, {},
                                       [&](QPainter& p, const QRect& d) { PaintOneByOne(p, d); });
        int differ = 0, changedOutside = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                // Inside the part, pixels must match the one-by-one reference. Outside it, they
                // must be unchanged from the bare picture.
                if (part.contains(x, y))
                    differ += shown.pixel(x, y) != expected.pixel(x, y);
                else
                    changedOutside += shown.pixel(x, y) != bare.pixel(x, y);
            }
        EXPECT_EQ(differ, 0) << "x" << ZoomFactor(index);
        EXPECT_EQ(changedOutside, 0) << "x" << ZoomFactor(index);
        // Makes sure the part really changed, so the two checks above test something.
        EXPECT_NE(bare.copy(part), shown.copy(part)) << "no figures in the part";
    }
}

TEST_F(FigurePaint, KeptMarkersFollowEveryChangeBetweenPaints)
{
    // The view keeps the markers it worked out between paints: after each change the next
    // paint must show it, never the markers kept from before.
    const QRect whole(QPoint(0, 0), view.viewport()->size());
    CCiliaViewLogic& logic = view.Cilia();
    auto ours = [&](QPainter& p, const QRect& d) { PaintView(p, d); };
    auto plain = [&](QPainter& p, const QRect& d) { PaintOneByOne(p, d); };
    // Dots in sight at both factors: the first ones of the crowd near the view's middle.
    SetZoom(4);
    const ViewPoint scroll = view.ScrollPosition();
    std::vector<CElement*> dots;
    for (CElement* f : figures) {
        FigureMarker m;
        // Keeps only figures that give a marker at this zoom and lie more than 20 pixels inside
        // every viewport edge.
        const ViewPoint v = ImageToView(f->GetPosition(), logic.Zoom());
        if (f->GetMarker(logic.Zoom(), m) && v.x - scroll.x > 20 && v.y - scroll.y > 20 &&
            v.x - scroll.x < whole.width() - 20 && v.y - scroll.y < whole.height() - 20)
            dots.push_back(f);
    }
    // Twelve are needed, since the changes below use dots[0] to dots[11].
    ASSERT_GE(dots.size(), 12u);
    // Declared before the changes, so the list the "a layer hidden" change installs outlives every
    // paint that reads it.
    FigureList hidden;
    const std::vector<std::pair<std::string, std::function<void()>>> changes = {
        {"moved", [&] { dots[0]->MoveBy(3, -4); }},
        {"placed", [&] { dots[1]->SetPosition(dots[1]->GetPosition().real() + 5, 7.5); }},
        {"pen colour", [&] { dots[2]->SetPenColor(0x00FF00FF); }},
        {"colour", [&] { dots[3]->SetColor(0x0000FF80); }},
        {"highlighted", [&] { dots[4]->SetHighlighted(!dots[4]->IsHighlighted()); }},
        {"typed position",
         [&] {
             CFigureFields fields;
             dots[5]->FormatFields(fields, 0, 1.0);
             fields.hy = "33";
             fields.vx = "41";
             // Parsing the edited fields must succeed (return 1) for the new position to apply.
             ASSERT_EQ(dots[5]->ParseFields(fields, 0, 1.0), 1);
         }},
        {"copied from a wide pen",
         [&] {
             CDot wide(12, 17, 0x00123456, 2);
             dots[6]->CopyFrom(wide);
         }},
        {"deleted",
         [&] {
             // Removed from the draw list and freed, leaving a null pointer in `owned`.
             const auto at = std::find(figures.begin(), figures.end(), dots[7]);
             figures.erase(at);
             for (auto& o : owned)
                 if (o.get() == dots[7])
                     o.reset();
         }},
        {"added where one went",
         [&] {
             // A new figure may take the address of the one deleted.
             Add(std::make_unique<CDot>(20, 30, 0x00FF0000, 1));
             Add(std::make_unique<CDotEnd>(22, 35, 0x0000FF00, 0));
         }},
        {"reordered",
         [&] {
             // Swaps the two dots' places in the draw order without touching either figure.
             std::swap(*std::find(figures.begin(), figures.end(), dots[8]),
                       *std::find(figures.begin(), figures.end(), dots[9]));
         }},
        {"under edit", [&] { logic.m_pEditFigure = dots[10]; }},
        {"edit done", [&] { logic.m_pEditFigure = nullptr; }},
        {"a layer hidden",
         [&] {
             // Shows just the first half of the list.
             hidden.assign(figures.begin(),
                           figures.begin() + static_cast<long>(figures.size() / 2));
             logic.SetVisibleFigureLists(&hidden);
         }},
        {"shown again", [&] { logic.SetVisibleFigureLists(&figures); }},
        {"filled",
         [&] {
             // Taking a filled figure's attributes makes a dot draw no marker at all.
             CEllipsePaint paint(3, 3, 9, 9, 0x00FF0000, 1, 0x00808080);
             dots[11]->CopyFrom(paint);
         }},
    };
    // At 0.25 the whole image is in sight; at 0.7 the dots picked above.
    for (std::size_t i = 0; i < changes.size(); ++i) {
        // Odd changes are checked at index 0 and even ones at index 4, so each factor sees half of
        // them.
        const int index = i % 2 ? 0 : 4;
        SetZoom(index);
        // Painted once before the change, so that what is kept is up to date.
        Render(QImage::Format_RGB32, whole, {}, ours);
        changes[i].second();
        EXPECT_EQ(Differences(Render(QImage::Format_RGB32, whole, {}, ours),
                              Render(QImage::Format_RGB32, whole, {}, plain)),
                  "")
            << changes[i].first << " at x" << ZoomFactor(index);
    }
}
