#pragma once
// The drawing surface of the views on a QPainter: figures draw in logical view units, and the
// surface maps them to the painter's device by the scroll position.

#include "figure/DrawSurface.h"

#include <QLine>
#include <QPoint>
#include <QRect>

#include <memory>
#include <vector>

class QImage;
class QPainter;

class CPainterSurface : public CDrawSurface {
public:
    // `scroll` is the logical point at device (0, 0).
    CPainterSurface(QPainter& painter, ViewPoint scroll);
    // Draws what is still held back.
    ~CPainterSurface() override;
    CPainterSurface(const CPainterSurface&) = delete;
    CPainterSurface& operator=(const CPainterSurface&) = delete;

    bool SelectPen(const DrawPen& pen, DrawPen& previous) override;
    bool SelectBrush(const DrawBrush& brush, DrawBrush& previous) override;
    void SetTransparentBackground(bool transparent) override;
    bool IsXorMode() const override { return false; }
    void MoveTo(ViewPoint p) override { m_at = p; }
    void LineTo(ViewPoint p) override;
    void Polygon(const ViewPoint* points, int count) override;
    void Ellipse(const ViewRect& bounds) override;
    void Rectangle(const ViewRect& bounds) override;
    void SetPixel(ViewPoint p, COLORREF color) override;
    // One painter call per run.
    void Polyline(const ViewPoint* points, int count) override;
    void Segments(const ViewPoint* points, int count) override;
    // Held back like the ellipses they draw.
    void Markers(const FigureMarker* markers, int count) override;
    ViewPoint LogicalToDevice(ViewPoint p) const override;
    ViewPoint DeviceToLogical(ViewPoint p) const override;

private:
    // Hands the current pen and brush to the painter when they differ from what it has:
    // figures select and restore their pens around every shape, and most of those changes
    // never meet a drawing call.
    void Sync();
    // Small outlined ellipses (the point markers, thousands in a view) are held back as their
    // pixels and drawn in one call per pen: the painter steps each ellipse far slower than it
    // sets its few pixels. Only where that gives the same pixels: no transformation, an opaque
    // one-pixel solid pen, no fill, plain drawing over.
    bool HoldEllipse(int x, int y, int width, int height);
    void Flush();
    // Draws the held pixels as one image where they crowd together; false when they do not.
    bool FlushDense();
    // The image the painter draws in, when the held pixels may be stored there as the painter
    // would set them: a raster painter on an image in memory (an image, or the view's backing
    // store while it paints) of 32 bits a pixel, shifted by whole pixels, with one rectangle of
    // clip and nothing that blends. Storing a marker's few pixels costs a fraction of handing
    // them to the painter.
    void FindDirectTarget();
    void StoreHeld();
    // Markers stored into m_target as the painter would draw them.
    void StoreMarkers(const FigureMarker* markers, int count);

    QPainter& m_painter;
    ViewPoint m_scroll;
    DrawPen m_pen;
    DrawBrush m_brush;
    DrawPen m_appliedPen;
    DrawBrush m_appliedBrush;
    ViewPoint m_at;
    std::vector<QPoint> m_held;
    std::vector<QLine> m_heldLines;  // solid lines under the applied pen
    bool m_plainPainter = false;     // no transformation, plain drawing over
    QImage* m_target = nullptr;      // FindDirectTarget's image, or none
    QPoint m_offset;                 // painter point to pixel of m_target
    QRect m_clip;                    // the pixels of m_target the painter may set
};

// Figures drawn into an image's pixels as the views draw them (MakeImageSurface): the painter
// surface draws on a clear layer the image's size, and when the surface goes every pixel it set
// is stored in the image by the raster surface's colour rule (an 8-bit image takes the grey
// level or the nearest colour of its table). Null when the layer cannot be made.
std::unique_ptr<CDrawSurface> MakePainterImageSurface(CDib& image);
