/*
 * Draws every list picture in code with QPainter: check-box state images, 16-pixel icons per row
 * kind and 32-pixel tiles per kind. Each public accessor builds its set once in a function-local
 * static on its first call and hands out references to it, so that first call must come after the
 * Qt GUI application exists, as QPixmap needs. Kind numbers outside a set get an empty pixmap
 * instead of an out-of-range read.
 */
#include "rowlist/ui/RowListArt.h"

#include <QPainter>
#include <QPainterPath>
#include <array>

namespace {

QPixmap Blank(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    return pm;
}

// A check box of the list: its frame colour, a red fill for the loaded row, a check mark.
QPixmap StateBox(QColor frame, bool filled, bool checked, QColor check = QColor(0, 0, 0))
{
    QPixmap pm = Blank(16);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    // The box is outlined twice, at its edge and one pixel inside, giving a two-pixel frame around
    // the fill, which starts one pixel in at top and left.
    const QRect box(2, 2, 11, 11);
    p.fillRect(box.adjusted(1, 1, 0, 0), filled ? QColor(230, 30, 30) : QColor(255, 255, 255));
    p.setPen(QPen(frame, 1));
    p.drawRect(box);
    p.drawRect(box.adjusted(1, 1, -1, -1));
    if (checked) {
        // Antialiasing is switched on only for the check mark, so the box edges stay sharp.
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(check, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF mark[3] = {{4.5, 7.5}, {7.0, 10.0}, {11.5, 4.5}};
        p.drawPolyline(mark, 3);
    }
    return pm;
}

QList<QPixmap> MakeStates()
{
    const QColor grey(128, 128, 128), green(0, 140, 0), black(0, 0, 0), darkRed(139, 0, 0);
    QList<QPixmap> states;
    // Sixteen images in this order: 0-3 grey frame and 4-7 green frame, each as plain, checked,
    // filled and filled checked; 8-9 blank; 10-11 black filled, the checked one with a blue mark;
    // 12-15 dark red in the same four forms as grey.
    for (const QColor& frame : {grey, green}) {
        states << StateBox(frame, false, false) << StateBox(frame, false, true)
               << StateBox(frame, true, false) << StateBox(frame, true, true);
    }
    states << Blank(16) << Blank(16);
    states << StateBox(black, true, false) << StateBox(black, true, true, QColor(0, 0, 255));
    states << StateBox(darkRed, false, false) << StateBox(darkRed, false, true)
           << StateBox(darkRed, true, false) << StateBox(darkRed, true, true);
    return states;
}

void DrawOwl(QPainter& p)
{
    // Shapes are filled without outlines, back to front: ear tufts and body, belly, eye whites,
    // pupils, then beak.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(140, 90, 40));
    // Ear tufts and body.
    const QPointF left[3] = {{3, 1}, {6, 4}, {3, 5}};
    const QPointF right[3] = {{13, 1}, {10, 4}, {13, 5}};
    p.drawPolygon(left, 3);
    p.drawPolygon(right, 3);
    p.drawEllipse(QRectF(2.5, 3, 11, 12));
    p.setBrush(QColor(220, 190, 140));
    p.drawEllipse(QRectF(5, 9, 6, 5.5));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(3.5, 4.5, 4.5, 4.5));
    p.drawEllipse(QRectF(8, 4.5, 4.5, 4.5));
    p.setBrush(Qt::black);
    p.drawEllipse(QRectF(5, 6, 2, 2));
    p.drawEllipse(QRectF(9, 6, 2, 2));
    p.setBrush(QColor(240, 160, 0));
    const QPointF beak[3] = {{7, 8.5}, {9, 8.5}, {8, 10.5}};
    p.drawPolygon(beak, 3);
}

void DrawBird(QPainter& p)
{
    // Tail, body, head, wing, beak and eye are filled shapes; only the legs are stroked lines.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 110, 210));
    const QPointF tail[3] = {{1, 7}, {5, 9}, {1, 12}};
    p.drawPolygon(tail, 3);
    p.drawEllipse(QRectF(3, 6, 9, 7));
    p.drawEllipse(QRectF(8.5, 3, 6, 6));
    p.setBrush(QColor(90, 160, 240));
    p.drawEllipse(QRectF(4.5, 7.5, 5, 3.5));
    p.setBrush(QColor(240, 160, 0));
    const QPointF beak[3] = {{14, 5.5}, {16, 6.5}, {14, 7.5}};
    p.drawPolygon(beak, 3);
    p.setBrush(Qt::black);
    p.drawEllipse(QRectF(11.5, 4.5, 1.6, 1.6));
    p.setPen(QPen(QColor(90, 60, 20), 1));
    p.drawLine(QPointF(7, 13), QPointF(7, 15));
    p.drawLine(QPointF(9, 13), QPointF(9, 15));
}

void DrawBat(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 30, 50));
    // Both wings and the body form one closed path, so they fill as a single shape.
    QPainterPath wings;
    wings.moveTo(8, 6);
    wings.lineTo(1, 3);
    wings.lineTo(2, 7);
    wings.lineTo(0.5, 9);
    wings.lineTo(3, 10);
    wings.lineTo(4, 12);
    wings.lineTo(6, 10.5);
    wings.lineTo(8, 13);
    wings.lineTo(10, 10.5);
    wings.lineTo(12, 12);
    wings.lineTo(13, 10);
    wings.lineTo(15.5, 9);
    wings.lineTo(14, 7);
    wings.lineTo(15, 3);
    wings.closeSubpath();
    p.drawPath(wings);
    const QPointF ears[6] = {{6.5, 6}, {6.8, 3.5}, {7.8, 5.5}, {8.2, 5.5}, {9.2, 3.5}, {9.5, 6}};
    p.drawPolygon(ears, 6);
    p.setBrush(QColor(255, 220, 0));
    p.drawEllipse(QRectF(6.8, 6.2, 1.2, 1.2));
    p.drawEllipse(QRectF(8.2, 6.2, 1.2, 1.2));
}

void DrawPerch(QPainter& p)
{
    // Branch and twig are round-capped strokes of two widths; the leaves are filled ellipses.
    p.setPen(QPen(QColor(110, 70, 30), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(1, 11), QPointF(15, 9));
    p.setPen(QPen(QColor(110, 70, 30), 1.3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9, 10), QPointF(12, 5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 160, 60));
    p.drawEllipse(QRectF(11, 2, 4, 4));
    p.drawEllipse(QRectF(3, 11.5, 3.5, 3));
}

void DrawDelta(QPainter& p)
{
    p.setPen(QPen(QColor(0, 0, 0), 1.4));
    p.setBrush(QColor(255, 230, 120));
    const QPointF delta[3] = {{8, 2}, {14.5, 14}, {1.5, 14}};
    p.drawPolygon(delta, 3);
}

// Spare pictures: a flagellum, a cell, a frame.
void DrawSpare(QPainter& p, int which)
{
    // One pen serves all three pictures; only the cell gets a fill.
    p.setPen(QPen(QColor(0, 100, 160), 1.5));
    p.setBrush(Qt::NoBrush);
    switch (which) {
        case 0: {
            QPainterPath wave;
            wave.moveTo(1, 8);
            wave.cubicTo(4, 2, 6, 14, 9, 8);
            wave.cubicTo(11, 4, 13, 12, 15, 8);
            p.drawPath(wave);
            break;
        }
        case 1:
            p.setBrush(QColor(180, 230, 200));
            p.drawEllipse(QRectF(2, 4, 12, 8));
            break;
        default:
            p.drawRect(QRectF(2.5, 2.5, 11, 11));
            break;
    }
}

std::array<QPixmap, 12> MakeIcons()
{
    std::array<QPixmap, 12> icons;
    for (int kind = 0; kind < 12; ++kind) {
        QPixmap pm = Blank(16);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing, true);
        // Kinds 4 to 7 repeat the pictures of kinds 0 to 3 on a solid magenta square.
        if (kind >= 4 && kind <= 7)
            p.fillRect(QRect(0, 0, 16, 16), QColor(255, 0, 255));
        switch (kind) {
            case 0:
            case 4:
                DrawOwl(p);
                break;
            case 1:
            case 5:
                DrawBird(p);
                break;
            case 2:
            case 6:
                DrawBat(p);
                break;
            case 3:
            case 7:
                DrawPerch(p);
                break;
            case 8:
                DrawDelta(p);
                break;
            // Kinds 9, 10 and 11 map to spare pictures 0, 1 and 2.
            default:
                DrawSpare(p, kind - 9);
                break;
        }
        icons[static_cast<std::size_t>(kind)] = pm;
    }
    return icons;
}

std::array<QPixmap, 8> MakeTiles()
{
    const QColor colors[8] = {{150, 100, 50}, {40, 110, 210}, {70, 60, 90},  {120, 160, 80},
                              {200, 60, 200}, {60, 170, 220}, {160, 40, 40}, {230, 180, 40}};
    std::array<QPixmap, 8> tiles;
    for (int kind = 0; kind < 8; ++kind) {
        QPixmap pm = Blank(32);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing, true);
        // Each tile is a rounded square in its colour with a darker outline of the same hue.
        p.setPen(QPen(colors[kind].darker(150), 1.5));
        p.setBrush(colors[kind]);
        p.drawRoundedRect(QRectF(2, 2, 28, 28), 5, 5);
        tiles[static_cast<std::size_t>(kind)] = pm;
    }
    return tiles;
}

}  // namespace

const QList<QPixmap>& RowStateImages()
{
    // Built on the first call and kept for the rest of the program's run.
    static const QList<QPixmap> states = MakeStates();
    return states;
}

const QPixmap& RowKindIcon(int kind)
{
    static const std::array<QPixmap, 12> icons = MakeIcons();
    static const QPixmap none;
    // Kinds outside 0 to 11 get an empty pixmap rather than an out-of-range element.
    return kind >= 0 && kind < 12 ? icons[static_cast<std::size_t>(kind)] : none;
}

const QPixmap& RowKindTile(int kind)
{
    static const std::array<QPixmap, 8> tiles = MakeTiles();
    static const QPixmap none;
    // Tiles exist for kinds 0 to 7 only; any other kind gets the empty pixmap.
    return kind >= 0 && kind < 8 ? tiles[static_cast<std::size_t>(kind)] : none;
}
