/*
 * Provides the scrolling, zooming image widget that a CZoomViewLogic drives through the
 * CZoomViewHost calls. The logic sets the scrollable size and position, asks for repaints, moves
 * the pointer, captures the mouse and copies to the clipboard. The widget passes paints, wheel
 * turns and right-button releases back to the logic. The scroll-bar values are the logical point
 * shown at the viewport's top-left. Every picture comes from PaintZoomed, which has three callers:
 * screen paints (with the kept row buffer and cache), single-pixel reads (with a scratch buffer)
 * and prints (with images that own their pixels).
 */
#include "widgets/ui/ZoomView.h"

#include "widgets/ui/CommandActions.h"
#include "widgets/ui/DibImage.h"
#include "widgets/ui/FrameServices.h"
#include "widgets/ui/PainterSurface.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace {
const QColor kBackground(0x80, 0x80, 0x80);
}

CZoomView::CZoomView(CZoomViewLogic& logic, QWidget* parent)
    : QAbstractScrollArea(parent), m_logic(logic), m_paintCache(std::make_unique<CDibPaintCache>())
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // PaintZoomed fills every device pixel the image does not cover with kBackground, so Qt does
    // not need to erase the viewport before each paint.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Move events reach the viewport even when no button is held.
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_logic.SetHost(this);
}

// The owner of the logic detaches it (a subclass's members are gone by now).
CZoomView::~CZoomView() = default;

ZoomSize CZoomView::ClientSize() const
{
    return {viewport()->width(), viewport()->height()};
}

ViewPoint CZoomView::ScrollPosition() const
{
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void CZoomView::UpdateRanges()
{
    const QSize client = viewport()->size();
    // The range is the total size minus the client size, never below zero. For example, a total
    // width of 1000 in a 400-wide viewport scrolls from 0 to 600, while an image narrower than the
    // viewport gets the range 0..0 and cannot scroll.
    horizontalScrollBar()->setRange(0, std::max(0, m_total.cx - client.width()));
    verticalScrollBar()->setRange(0, std::max(0, m_total.cy - client.height()));
    horizontalScrollBar()->setPageStep(m_steps.page);
    verticalScrollBar()->setPageStep(m_steps.page);
    horizontalScrollBar()->setSingleStep(m_steps.line);
    verticalScrollBar()->setSingleStep(m_steps.line);
}

void CZoomView::SetScrollSizes(ZoomSize total, ScrollSteps steps)
{
    m_total = total;
    m_steps = steps;
    UpdateRanges();
    // Qt shows or hides the bars for new ranges only later (a queued call), and the logic places
    // the view in the area they leave: they are laid out now. A bar that comes narrows the view
    // and can bring the other one, hence a second round.
    for (int round = 0; round < 2; ++round) {
        const QSize before = viewport()->size();
        QEvent layout(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(this, &layout);
        // Stops as soon as a layout leaves the viewport's size unchanged, so at most two rounds
        // run.
        if (viewport()->size() == before)
            break;
        UpdateRanges();
    }
}

void CZoomView::ScrollTo(ViewPoint position)
{
    horizontalScrollBar()->setValue(position.x);
    verticalScrollBar()->setValue(position.y);
}

void CZoomView::Invalidate(bool)
{
    // The erase flag is ignored because an opaque paint covers the whole viewport anyway.
    viewport()->update();
}

void CZoomView::InvalidateLogical(const ViewRect& area, bool)
{
    const ViewPoint s = ScrollPosition();
    // Converts a logical rectangle with exclusive right and bottom edges to device pixels. For
    // example, area {100, 50, 140, 70} with scroll (80, 40) repaints QRect(20, 10, 40, 20).
    viewport()->update(
        QRect(area.left - s.x, area.top - s.y, area.right - area.left, area.bottom - area.top));
}

bool CZoomView::PutCursorOn(ViewPoint client)
{
    const QPoint global = viewport()->mapToGlobal(QPoint(client.x, client.y));
    QCursor::setPos(global);
    // Some platforms ignore the request; the pointer is where the window system says (to a
    // pixel where the screen is scaled).
    return (QCursor::pos() - global).manhattanLength() <= 1;
}

bool CZoomView::ShownPixel(ViewPoint client, COLORREF& color)
{
    const QPoint at(client.x, client.y);
    // A point outside the viewport reports no pixel and leaves color untouched.
    if (!viewport()->rect().contains(at))
        return false;
    // The view's own painting of that one pixel: the image at the zoom, the figures over it.
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(kBackground);
    {
        QPainter painter(&pixel);
        // Shifts the painter so that device point `at` lands on the 1x1 image's only pixel. A
        // local row buffer and no cache leave m_paintRows and m_paintCache as the screen paint
        // left them.
        painter.translate(-at.x(), -at.y());
        QImage rows;
        PaintZoomed(painter, QRect(at, QSize(1, 1)), ScrollPosition(), m_logic.ZoomIndex(), &rows,
                    nullptr);
    }
    const QRgb c = pixel.pixel(0, 0);
    color = RGB(qRed(c), qGreen(c), qBlue(c));
    return true;
}

void CZoomView::SetCursorShape(int resource)
{
    // The move and rotate resources get their own shapes, and every other id gets the diagonal
    // resize cursor.
    viewport()->setCursor(resource == IDC_CURSOR_MOVE     ? Qt::SizeAllCursor
                          : resource == IDC_CURSOR_ROTATE ? Qt::CrossCursor
                                                          : Qt::SizeFDiagCursor);
}

void CZoomView::CaptureMouse()
{
    viewport()->grabMouse();
}

void CZoomView::ReleaseMouse()
{
    // Only the viewport's own grab is released; a grab held by another widget is left alone.
    if (QWidget::mouseGrabber() == viewport())
        viewport()->releaseMouse();
}

bool CZoomView::HasMouseCapture() const
{
    return QWidget::mouseGrabber() == viewport();
}

void CZoomView::TakeFocus()
{
    setFocus(Qt::OtherFocusReason);
}

bool CZoomView::CopyToClipboard(const CDib& image)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Without a clipboard, nothing is copied and false is returned.
    if (!clipboard)
        return false;
    // The clipboard keeps what it is given past this image.
    auto& dib = const_cast<CDib&>(image);
    clipboard->setImage(OwnedDibPart(dib, QRect(0, 0, dib.GetWidth(), dib.GetHeight())));
    return true;
}

void CZoomView::ShowGraphWindow()
{
    // Without frame services for this widget, nothing happens.
    if (CFrameServices* frame = CFrameServices::Of(this))
        frame->ShowGraphWindow();
}

void CZoomView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A new viewport size changes how far the image can scroll.
    UpdateRanges();
}

void CZoomView::scrollContentsBy(int, int)
{
    // Repaints the whole viewport instead of shifting pixels by dx and dy; the paint reads the new
    // offset from the scroll bars.
    viewport()->update();
}

void CZoomView::PaintArea(QPainter& painter, const QRect& device)
{
    const ViewPoint scroll = ScrollPosition();
    // Screen paints pass the member row buffer and cache so that both are reused from one paint to
    // the next.
    PaintZoomed(painter, device, scroll, m_logic.ZoomIndex(), &m_paintRows, m_paintCache.get());
}

void CZoomView::PaintZoomed(QPainter& painter, const QRect& device, ViewPoint scroll, int index,
                            QImage* rows, CDibPaintCache* cache)
{
    // `kept` images (the cache's copy of the shown image) may use the cache; a patch made for
    // this paint may not.
    auto partOf = [&](CDib& dib, const QRect& source, bool kept) -> DibPaintSource {
        if (!rows)
            return {OwnedDibPart(dib, source), QRect(QPoint(0, 0), source.size())};
        if (cache && kept)
            return cache->Part(dib, source, *rows);
        return DibPartForPainting(dib, source, *rows);
    };
    // QRect's right() and bottom() are inclusive, hence the +1 for the exclusive ViewRect edges.
    const QRect logical = device.translated(scroll.x, scroll.y);
    const ViewRect area{logical.left(), logical.top(), logical.right() + 1, logical.bottom() + 1};
    const double z = ZoomFactor(index);
    CDib* image = m_logic.GetZoomImage(index);
    QRect shown;  // device pixels the image covers
    // With no zoom image, or one whose pixels cannot be addressed, only the background and the
    // figures are painted.
    if (image && image->IsAddressable()) {
        if (z <= 1.0) {
            const QRect bounds(0, 0, image->GetWidth(), image->GetHeight());
            // At a zoom of 1 or less, the zoom image is drawn pixel for pixel at its logical
            // coordinates. When it lies entirely outside the painted rectangle, shown stays empty
            // and the whole rectangle gets the background.
            const QRect part = logical & bounds;
            if (!part.isEmpty()) {
                const DibPaintSource drawn = partOf(*image, part, true);
                painter.drawImage(part.topLeft() - QPoint(scroll.x, scroll.y), drawn.image,
                                  drawn.rect);
                shown = part.translated(-scroll.x, -scroll.y);
            }
        } else {
            const SourceSpan span = EnlargedSource(area, z, image->GetWidth(), image->GetHeight());
            if (span.sw > 0 && span.sh > 0) {
                std::unique_ptr<CDib> patch = m_logic.PaintFilledPatch(span, area, z);
                // Each source pixel becomes z device pixels. For example, z = 2, span (10, 5, 20,
                // 15) and scroll (15, 0) give the target (5, 10, 40, 30).
                const QRectF target(z * span.sx - scroll.x, z * span.sy - scroll.y, z * span.sw,
                                    z * span.sh);
                // A patch returned by the logic is drawn from its origin and never cached;
                // otherwise the same span is taken from the zoom image.
                const DibPaintSource drawn =
                    patch ? partOf(*patch, QRect(0, 0, span.sw, span.sh), false)
                          : partOf(*image, QRect(span.sx, span.sy, span.sw, span.sh), true);
                painter.drawImage(target, drawn.image, QRectF(drawn.rect));
                // Rounds outward to whole pixels and clips to the painted rectangle, so the
                // background fill never reaches outside the device rectangle.
                shown = target.toAlignedRect() & device;
            }
        }
    }
    // The background only where the image is not.
    const QRegion rest = QRegion(device).subtracted(QRegion(shown));
    for (const QRect& r : rest)
        painter.fillRect(r, kBackground);
    CPainterSurface surface(painter, scroll);
    // Figures come last so that they lie over both the image and the background.
    m_logic.DrawFigures(surface, area, z);
}

void CZoomView::PaintForPrint(QPainter& painter)
{
    const ZoomSize size = m_logic.PrintSize();
    painter.save();
    // save and restore keep the caller's clip and transform. Scroll (0, 0) and no row buffer make
    // the painter receive images that own their pixels.
    painter.setClipRect(QRect(0, 0, size.cx, size.cy));
    PaintZoomed(painter, QRect(0, 0, size.cx, size.cy), {0, 0}, m_logic.PrintZoomIndex(), nullptr,
                nullptr);
    painter.restore();
}

void CZoomView::paintEvent(QPaintEvent* event)
{
    {
        // The painter is destroyed, ending the viewport's paint, before AfterPaint runs.
        QPainter painter(viewport());
        PaintArea(painter, event->rect());
    }
    AfterPaint();
}

WheelFlags CZoomView::WheelFlagsOf(const QWheelEvent& event)
{
    WheelFlags flags;
    flags.shift = event.modifiers() & Qt::ShiftModifier;
    flags.control = event.modifiers() & Qt::ControlModifier;
    flags.alt = event.modifiers() & Qt::AltModifier;
    // True when any mouse button is held during the turn.
    flags.buttons = event.buttons() != Qt::NoButton;
    return flags;
}

bool CZoomView::WheelZooms(const QWheelEvent& event)
{
    return WheelActionFor(WheelFlagsOf(event)) == WheelAction::Zoom;
}

void CZoomView::wheelEvent(QWheelEvent* event)
{
    // The vertical delta is preferred; the horizontal delta is used only when the vertical one is
    // zero.
    const int delta =
        event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    const WheelFlags flags = WheelFlagsOf(*event);
    const QPoint at = event->position().toPoint();
    // When the logic takes the turn, the zoom changed. Otherwise the scroll bar moves one single
    // step per event, whatever the delta's size: a delta of -120 adds singleStep to the value.
    if (m_logic.OnMouseWheel(flags, delta, {at.x(), at.y()})) {
        emit zoomChanged(m_logic.ZoomIndex());
    } else if (WheelActionFor(flags) == WheelAction::ScrollHorizontal) {
        QScrollBar* bar = horizontalScrollBar();
        bar->setValue(bar->value() + (delta < 0 ? bar->singleStep() : -bar->singleStep()));
    } else {
        QScrollBar* bar = verticalScrollBar();
        bar->setValue(bar->value() + (delta < 0 ? bar->singleStep() : -bar->singleStep()));
    }
    // Accepted in every case so the turn never reaches the parent widget.
    event->accept();
}

void CZoomView::mouseReleaseEvent(QMouseEvent* event)
{
    // Buttons other than the right one keep the base class's handling.
    if (event->button() != Qt::RightButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    m_logic.OnRButtonUp({at.x(), at.y()});
    ShowZoomMenu(event->globalPosition().toPoint());
}

void CZoomView::ShowZoomMenu(const QPoint& global)
{
    // Only the latest menu exists; the previous one is deleted before a new one is built.
    delete m_lastMenu;
    m_lastMenu = new QMenu(this);
    m_lastMenu->setObjectName(QStringLiteral("ZoomMenu"));
    for (int i = 0; i < kZoomCount; ++i) {
        // The first four factors get two decimals and the rest get one, with "0.50" and "0.70"
        // shortened. For example, 0.5 among the first four prints as "0.50" and is shown as "x
        // 0.5".
        QAction* item = m_lastMenu->addAction(QStringLiteral("x %1").arg(
            QString::number(kZoomFactors[static_cast<std::size_t>(i)], 'f', i < 4 ? 2 : 1)
                .replace(QStringLiteral("0.50"), QStringLiteral("0.5"))
                .replace(QStringLiteral("0.70"), QStringLiteral("0.7"))));
        CCommandActions::SetCheck(item, i == m_logic.ZoomIndex());
        connect(item, &QAction::triggered, this, [this, i] {
            // The preset command id is the first preset id plus the menu row.
            m_logic.OnZoomPreset(ID_ZOOM_PRESET_FIRST + i);
            emit zoomChanged(m_logic.ZoomIndex());
        });
    }
    // The menu is built even when the view is hidden, so LastMenu can be inspected; it pops up
    // only for a visible view.
    if (isVisible())
        m_lastMenu->popup(global);
}
