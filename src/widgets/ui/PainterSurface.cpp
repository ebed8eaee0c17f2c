#include "widgets/ui/PainterSurface.h"

#include "figure/RasterSurface.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygon>
#include <QRegion>

#include <algorithm>
#include <array>
#include <vector>

namespace {

QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

constexpr int kHeldSide = 8;  // the largest ellipse held back, in pixels each way

QPen SolidPen(COLORREF color, int width)
{
    return QPen(ToQColor(color), std::max(1, width), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
}

// The pixels the painter sets for the outline of drawEllipse(QRect(0, 0, w, h)) with a
// one-pixel solid pen and no brush, found once by drawing it.
const std::vector<QPoint>& EllipsePixels(int w, int h)
{
    thread_local std::array<std::vector<QPoint>, (kHeldSide + 1) * (kHeldSide + 1)> cache;
    thread_local std::array<bool, (kHeldSide + 1) * (kHeldSide + 1)> made{};
    const std::size_t key = static_cast<std::size_t>(w * (kHeldSide + 1) + h);
    if (!made[key]) {
        constexpr int kMargin = 4;
        QImage stamp(w + 2 * kMargin + 1, h + 2 * kMargin + 1, QImage::Format_ARGB32);
        stamp.fill(Qt::transparent);
        {
            QPainter p(&stamp);
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setPen(SolidPen(0, 1));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRect(kMargin, kMargin, w, h));
        }
        for (int y = 0; y < stamp.height(); ++y)
            for (int x = 0; x < stamp.width(); ++x)
                if (qAlpha(stamp.pixel(x, y)) != 0)
                    cache[key].emplace_back(x - kMargin, y - kMargin);
        made[key] = true;
    }
    return cache[key];
}

// The point marker's outline (kMarkerOutline) as offsets from the corner of its 3 x 3 square.
const std::vector<QPoint>& MarkerPixels()
{
    static const std::vector<QPoint> pixels = [] {
        std::vector<QPoint> offsets;
        for (const ViewPoint& d : kMarkerOutline)
            offsets.emplace_back(d.x + 1, d.y + 1);
        return offsets;
    }();
    return pixels;
}

}  // namespace

CPainterSurface::CPainterSurface(QPainter& painter, ViewPoint scroll)
    : m_painter(painter), m_scroll(scroll)
{
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(Qt::NoBrush);
    // Nothing drawn through the surface changes these; the caller sets them before.
    m_plainPainter = m_painter.transform().type() == QTransform::TxNone &&
                     m_painter.compositionMode() == QPainter::CompositionMode_SourceOver;
    FindDirectTarget();
}

void CPainterSurface::FindDirectTarget()
{
    QPaintEngine* engine = m_painter.paintEngine();
    if (!m_plainPainter || m_painter.opacity() != 1.0 || !engine ||
        engine->type() != QPaintEngine::Raster)
        return;
    auto* image = dynamic_cast<QImage*>(engine->paintDevice());
    if (!image || image->isNull() || image->devicePixelRatio() != 1.0)
        return;
    const QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        return;
    // Painting a widget goes to its window's image, shifted, within the region to paint.
    const QTransform shift = m_painter.deviceTransform();
    const int dx = static_cast<int>(shift.dx()), dy = static_cast<int>(shift.dy());
    if (shift.type() > QTransform::TxTranslate || dx != shift.dx() || dy != shift.dy())
        return;
    QRegion clip(image->rect());
    const QRegion system = engine->systemClip();
    if (!system.isEmpty())
        clip &= system;
    else if (m_painter.device() != engine->paintDevice())
        return;
    if (m_painter.hasClipping())
        clip &= m_painter.clipRegion().translated(dx, dy);
    if (clip.rectCount() > 1)
        return;
    m_target = image;
    m_offset = QPoint(dx, dy);
    m_clip = clip.boundingRect();
}

void CPainterSurface::StoreHeld()
{
    // Not bits(): that would copy an image shared elsewhere, away from where the painter draws.
    auto* bits = reinterpret_cast<QRgb*>(const_cast<uchar*>(m_target->constBits()));
    const qsizetype stride = m_target->bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    const QRgb colour = qRgb(GetRValue(m_appliedPen.color), GetGValue(m_appliedPen.color),
                             GetBValue(m_appliedPen.color));
    const int left = m_clip.left() - m_offset.x(), top = m_clip.top() - m_offset.y();
    const auto width = static_cast<unsigned>(m_clip.width());
    const auto height = static_cast<unsigned>(m_clip.height());
    QRgb* origin = bits + m_clip.top() * stride + m_clip.left();
    for (const QPoint& p : m_held) {
        const auto x = static_cast<unsigned>(p.x() - left), y = static_cast<unsigned>(p.y() - top);
        if (x < width && y < height)
            origin[y * stride + x] = colour;
    }
}

CPainterSurface::~CPainterSurface()
{
    Flush();
}

void CPainterSurface::Flush()
{
    // The painter still has the pen they were held under; all of one colour, lines and points
    // may go in either order.
    if (!m_heldLines.empty()) {
        m_painter.drawLines(m_heldLines.data(), static_cast<int>(m_heldLines.size()));
        m_heldLines.clear();
    }
    if (m_held.empty())
        return;
    if (m_target)
        StoreHeld();
    else if (!FlushDense())
        m_painter.drawPoints(m_held.data(), static_cast<int>(m_held.size()));
    m_held.clear();
}

bool CPainterSurface::FlushDense()
{
    // Markers crowded together (many figures at a small zoom): the painter steps through
    // every point, where an image of their box with the pen's colour on the pixels and nothing
    // elsewhere is blitted in one go. Opaque pixels over, clear ones left alone: the same pixels.
    constexpr std::size_t kFewest = 256;
    if (m_held.size() < kFewest || m_painter.opacity() != 1.0)
        return false;
    int left = m_held[0].x(), right = left, top = m_held[0].y(), bottom = top;
    for (const QPoint& p : m_held) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    const QRect box(QPoint(left, top), QPoint(right, bottom));
    // At most eight pixels of the box per point: clearing and blitting it costs less than
    // stepping the points.
    if (static_cast<double>(box.width()) * box.height() > 8.0 * static_cast<double>(m_held.size()))
        return false;
    QImage stamp(box.size(), QImage::Format_ARGB32_Premultiplied);
    if (stamp.isNull())
        return false;
    stamp.fill(Qt::transparent);
    const QRgb colour = m_painter.pen().color().rgba();
    auto* bits = reinterpret_cast<QRgb*>(stamp.bits());
    const qsizetype stride = stamp.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    for (const QPoint& p : m_held)
        bits[(p.y() - top) * stride + (p.x() - left)] = colour;
    m_painter.drawImage(box.topLeft(), stamp);
    return true;
}

bool CPainterSurface::HoldEllipse(int x, int y, int width, int height)
{
    if (width < 0 || height < 0 || width > kHeldSide || height > kHeldSide ||
        m_pen.style != PenStyle::Solid || m_pen.width > 1 || m_brush.style != BrushStyle::Null ||
        !m_plainPainter)
        return false;
    Sync();
    // An ellipse of a 3 x 3 square is the point marker.
    for (const QPoint& p :
         width == 2 && height == 2 ? MarkerPixels() : EllipsePixels(width, height))
        m_held.emplace_back(x + p.x(), y + p.y());
    return true;
}

void CPainterSurface::Sync()
{
    if (!(m_pen == m_appliedPen) || !(m_brush == m_appliedBrush))
        Flush();
    if (!(m_pen == m_appliedPen)) {
        m_appliedPen = m_pen;
        if (m_pen.style == PenStyle::Null) {
            m_painter.setPen(Qt::NoPen);
        } else {
            QPen pen = SolidPen(m_pen.color, m_pen.width);
            if (m_pen.style == PenStyle::Dot)
                pen.setStyle(Qt::DotLine);
            m_painter.setPen(pen);
        }
    }
    if (!(m_brush == m_appliedBrush)) {
        m_appliedBrush = m_brush;
        if (m_brush.style == BrushStyle::Null)
            m_painter.setBrush(Qt::NoBrush);
        else
            m_painter.setBrush(ToQColor(m_brush.color));
    }
}

bool CPainterSurface::SelectPen(const DrawPen& pen, DrawPen& previous)
{
    previous = m_pen;
    m_pen = pen;
    return true;
}

bool CPainterSurface::SelectBrush(const DrawBrush& brush, DrawBrush& previous)
{
    previous = m_brush;
    m_brush = brush;
    return true;
}

void CPainterSurface::SetTransparentBackground(bool transparent)
{
    Flush();
    m_painter.setBackgroundMode(transparent ? Qt::TransparentMode : Qt::OpaqueMode);
    m_painter.setBackground(Qt::white);
}

ViewPoint CPainterSurface::LogicalToDevice(ViewPoint p) const
{
    return {p.x - m_scroll.x, p.y - m_scroll.y};
}

ViewPoint CPainterSurface::DeviceToLogical(ViewPoint p) const
{
    return {p.x + m_scroll.x, p.y + m_scroll.y};
}

void CPainterSurface::LineTo(ViewPoint p)
{
    const ViewPoint a = LogicalToDevice(m_at);
    const ViewPoint b = LogicalToDevice(p);
    if (m_pen.style == PenStyle::Solid && m_plainPainter) {
        // Held back too: one painter call for the lines of many figures under one pen.
        Sync();
        m_heldLines.emplace_back(a.x, a.y, b.x, b.y);
    } else if (m_pen.style != PenStyle::Null) {
        Sync();
        Flush();
        m_painter.drawLine(a.x, a.y, b.x, b.y);
    }
    m_at = p;
}

void CPainterSurface::Polygon(const ViewPoint* points, int count)
{
    if (!points || count < 2)
        return;
    QPolygon polygon;
    polygon.reserve(count);
    for (int i = 0; i < count; ++i) {
        const ViewPoint d = LogicalToDevice(points[i]);
        polygon << QPoint(d.x, d.y);
    }
    Sync();
    Flush();
    m_painter.drawPolygon(polygon, Qt::OddEvenFill);
}

void CPainterSurface::Ellipse(const ViewRect& bounds)
{
    const ViewPoint a = LogicalToDevice({bounds.left, bounds.top});
    const int w = bounds.right - bounds.left - 1, h = bounds.bottom - bounds.top - 1;
    if (HoldEllipse(a.x, a.y, w, h))
        return;
    Sync();
    Flush();
    m_painter.drawEllipse(QRect(a.x, a.y, w, h));
}

void CPainterSurface::Rectangle(const ViewRect& bounds)
{
    const ViewPoint a = LogicalToDevice({bounds.left, bounds.top});
    Sync();
    Flush();
    m_painter.drawRect(
        QRect(a.x, a.y, bounds.right - bounds.left - 1, bounds.bottom - bounds.top - 1));
}

void CPainterSurface::SetPixel(ViewPoint p, COLORREF color)
{
    const ViewPoint d = LogicalToDevice(p);
    Flush();
    if (m_target) {
        const QPoint at(d.x + m_offset.x(), d.y + m_offset.y());
        if (m_clip.contains(at))
            reinterpret_cast<QRgb*>(const_cast<uchar*>(m_target->constScanLine(at.y())))[at.x()] =
                qRgb(GetRValue(color), GetGValue(color), GetBValue(color));
        return;
    }
    m_painter.fillRect(d.x, d.y, 1, 1, ToQColor(color));
}

void CPainterSurface::StoreMarkers(const FigureMarker* markers, int count)
{
    // After what is held, in order.
    Flush();
    auto* bits = reinterpret_cast<QRgb*>(const_cast<uchar*>(m_target->constBits()));
    const qsizetype stride = m_target->bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    QRgb* origin = bits + m_clip.top() * stride + m_clip.left();
    const int left = m_clip.left() - m_offset.x() + m_scroll.x;
    const int top = m_clip.top() - m_offset.y() + m_scroll.y;
    const auto width = static_cast<unsigned>(m_clip.width());
    const auto height = static_cast<unsigned>(m_clip.height());
    // The marker's outline, within the 3 x 3 square around its centre.
    const std::vector<QPoint>& ring = MarkerPixels();
    std::array<qsizetype, 9> ringOffsets{};
    const std::size_t ringSize = std::min(ring.size(), ringOffsets.size());
    for (std::size_t k = 0; k < ringSize; ++k)
        ringOffsets[k] = (ring[k].y() - 1) * stride + ring[k].x() - 1;
    // Markers whose square lies inside the clip (nearly all) are stored without a test per pixel.
    const unsigned innerWidth = width > 2 ? width - 2 : 0;
    const unsigned innerHeight = height > 2 ? height - 2 : 0;
    auto store = [&](int x, int y, QRgb colour) {
        const auto cx = static_cast<unsigned>(x - left), cy = static_cast<unsigned>(y - top);
        if (cx < width && cy < height)
            origin[cy * stride + cx] = colour;
    };
    for (int i = 0; i < count; ++i) {
        const FigureMarker& m = markers[i];
        const QRgb colour = qRgb(GetRValue(m.color), GetGValue(m.color), GetBValue(m.color));
        if (m.pixel) {
            store(m.centre.x, m.centre.y, colour);
        } else if (m.penWidth <= 1) {
            const auto cx = static_cast<unsigned>(m.centre.x - left);
            const auto cy = static_cast<unsigned>(m.centre.y - top);
            if (cx - 1 < innerWidth && cy - 1 < innerHeight) {
                QRgb* centre = origin + cy * stride + cx;
                for (std::size_t k = 0; k < ringSize; ++k)
                    centre[ringOffsets[k]] = colour;
            } else {
                for (const QPoint& d : ring)
                    store(m.centre.x - 1 + d.x(), m.centre.y - 1 + d.y(), colour);
            }
        } else {
            // Wider pens through the painter, in turn.
            const DrawPen pen = m_pen;
            const DrawBrush brush = m_brush;
            m_pen = DrawPen::Solid(m.penWidth, m.color);
            m_brush = DrawBrush::Null();
            const ViewPoint a = LogicalToDevice({m.centre.x - 1, m.centre.y - 1});
            Sync();
            m_painter.drawEllipse(QRect(a.x, a.y, 2, 2));
            m_pen = pen;
            m_brush = brush;
        }
    }
}

void CPainterSurface::Markers(const FigureMarker* markers, int count)
{
    if (!markers)
        return;
    if (m_target) {
        StoreMarkers(markers, count);
        return;
    }
    // What Draw selects around each, put back at the end.
    const DrawPen pen = m_pen;
    const DrawBrush brush = m_brush;
    m_brush = DrawBrush::Null();
    for (int i = 0; i < count; ++i) {
        const FigureMarker& m = markers[i];
        if (m.pixel) {
            SetPixel(m.centre, m.color);
            continue;
        }
        m_pen = DrawPen::Solid(m.penWidth, m.color);
        const ViewPoint a = LogicalToDevice({m.centre.x - 1, m.centre.y - 1});
        if (!HoldEllipse(a.x, a.y, 2, 2)) {
            Sync();
            Flush();
            m_painter.drawEllipse(QRect(a.x, a.y, 2, 2));
        }
    }
    m_pen = pen;
    m_brush = brush;
}

void CPainterSurface::Polyline(const ViewPoint* points, int count)
{
    if (!points || count < 1)
        return;
    m_at = points[count - 1];
    if (m_pen.style == PenStyle::Null || count < 2)
        return;
    // The painter draws a run of real points faster than one of integer points, to the same
    // pixels.
    thread_local QPolygonF polygon;  // kept: a long run would allocate it on each paint
    polygon.resize(count);
    for (int i = 0; i < count; ++i) {
        const ViewPoint d = LogicalToDevice(points[i]);
        polygon[i] = QPointF(d.x, d.y);
    }
    Sync();
    Flush();
    m_painter.drawPolyline(polygon);
}

void CPainterSurface::Segments(const ViewPoint* points, int count)
{
    if (!points || count < 2)
        return;
    m_at = points[(count & ~1) - 1];
    if (m_pen.style == PenStyle::Null)
        return;
    Sync();
    Flush();
    // A thin solid line along a pixel row or column covers exactly the pixels of a one-pixel
    // rectangle from end to end: the painter fills those far faster than it steps a line.
    const bool thin = m_pen.style == PenStyle::Solid && m_pen.width <= 1;
    const QColor color = ToQColor(m_pen.color);
    std::vector<QLine> lines;
    lines.reserve(static_cast<std::size_t>(count / 2));
    for (int k = 0; 2 * k + 1 < count; ++k) {
        const ViewPoint a = LogicalToDevice(points[2 * k]);
        const ViewPoint b = LogicalToDevice(points[2 * k + 1]);
        if (thin && (a.x == b.x || a.y == b.y))
            m_painter.fillRect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x) + 1,
                               std::abs(b.y - a.y) + 1, color);
        else
            lines.emplace_back(a.x, a.y, b.x, b.y);
    }
    if (!lines.empty())
        m_painter.drawLines(lines.data(), static_cast<int>(lines.size()));
}

namespace {

// The layer the painter draws on; declared before the painter surface among the bases, so it
// goes after that has drawn what it held back, and then stores what was drawn.
struct PaintedLayer {
    explicit PaintedLayer(CDib& image)
        : target(image),
          layer(image.GetWidth(), image.GetHeight(), QImage::Format_ARGB32_Premultiplied)
    {
        if (layer.isNull())
            return;
        layer.fill(Qt::transparent);
        painter.begin(&layer);
    }
    ~PaintedLayer()
    {
        if (!painter.isActive())
            return;
        painter.end();
        CRasterSurface pixels(target);
        for (int y = 0; y < layer.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
            for (int x = 0; x < layer.width(); ++x)
                if (qAlpha(row[x]) != 0)
                    pixels.SetPixel({x, y}, RGB(qRed(row[x]), qGreen(row[x]), qBlue(row[x])));
        }
    }
    PaintedLayer(const PaintedLayer&) = delete;
    PaintedLayer& operator=(const PaintedLayer&) = delete;

    CDib& target;
    QImage layer;
    QPainter painter;
};

class CImagePainterSurface final : private PaintedLayer, public CPainterSurface {
public:
    explicit CImagePainterSurface(CDib& image)
        : PaintedLayer(image), CPainterSurface(painter, {0, 0})
    {
    }
    bool Ready() const { return painter.isActive(); }
};

}  // namespace

std::unique_ptr<CDrawSurface> MakePainterImageSurface(CDib& image)
{
    if (!image.IsAddressable() || image.GetWidth() <= 0 || image.GetHeight() <= 0)
        return nullptr;
    auto surface = std::make_unique<CImagePainterSurface>(image);
    if (!surface->Ready())
        return nullptr;
    return surface;
}
