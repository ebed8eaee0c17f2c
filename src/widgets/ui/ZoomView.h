#pragma once
// CZoomView: the scrolling image view of the program. A QAbstractScrollArea whose viewport
// paints the visible part of the displayed image (as 32-bit rows Qt blits) at the zoom of its
// CZoomViewLogic, with the figures drawn over it, and that carries out the zoom commands, the
// wheel and the right-button zoom menu. The image view, the auxiliary image pane and the graph
// view derive from it with their own logic.

#include "imageview/ZoomViewLogic.h"

#include <QAbstractScrollArea>
#include <QImage>

class CDibPaintCache;

class CZoomView : public QAbstractScrollArea, public CZoomViewHost {
    Q_OBJECT
public:
    // The logic is the subclass's; it outlives nothing of this widget.
    CZoomView(CZoomViewLogic& logic, QWidget* parent = nullptr);
    ~CZoomView() override;

    CZoomViewLogic& Logic() const { return m_logic; }
    // What a turn of the wheel does to a zoom view: its keys and buttons choose a zoom or a
    // scroll.
    static WheelFlags WheelFlagsOf(const QWheelEvent& event);
    static bool WheelZooms(const QWheelEvent& event);
    // The right-button zoom menu (built on each click; for tests).
    QMenu* LastMenu() const { return m_lastMenu; }

    // ----- CZoomViewHost
    ZoomSize ClientSize() const override;
    ViewPoint ScrollPosition() const override;
    void SetScrollSizes(ZoomSize total, ScrollSteps steps) override;
    void ScrollTo(ViewPoint position) override;
    void Invalidate(bool erase) override;
    void InvalidateLogical(const ViewRect& area, bool erase) override;
    bool PutCursorOn(ViewPoint client) override;
    bool ShownPixel(ViewPoint client, COLORREF& color) override;
    void SetCursorShape(int resource) override;
    void CaptureMouse() override;
    void ReleaseMouse() override;
    bool HasMouseCapture() const override;
    void TakeFocus() override;
    bool CopyToClipboard(const CDib& image) override;
    void ShowGraphWindow() override;

    // Paints a device rectangle of the viewport (what a paint event does).
    void PaintArea(QPainter& painter, const QRect& device);
    // Paints the whole image with its figures for a print: at the logical origin, in logical
    // units of the print's zoom (CZoomViewLogic::PrintSize); the caller scales to the paper.
    void PaintForPrint(QPainter& painter);

signals:
    // The zoom index changed through this view (the Zoom & Speed bar follows).
    void zoomChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // After each paint (the image view queues its step here).
    virtual void AfterPaint() {}

private:
    void UpdateRanges();
    // Paints a device rectangle at a zoom index; `scroll` is the logical point at device (0, 0).
    // With `rows` (a scratch buffer for the image's rows) and `cache` (the 32-bit copy kept
    // between paints, or none) the painter gets images over those buffers, for a paint that ends
    // with the call. Without `rows` it gets images that own their pixels: a painter that records
    // them plays them back later (print preview), when those buffers are gone.
    void PaintZoomed(QPainter& painter, const QRect& device, ViewPoint scroll, int index,
                     QImage* rows, CDibPaintCache* cache);
    void ShowZoomMenu(const QPoint& global);

    CZoomViewLogic& m_logic;
    ZoomSize m_total;
    ScrollSteps m_steps{100, 10};
    QMenu* m_lastMenu = nullptr;
    QImage m_paintRows;  // the painted part of the image as 32-bit rows, kept between paints
    // The shown image as 32-bit rows, kept between paints.
    std::unique_ptr<CDibPaintCache> m_paintCache;
};
