/*
 * Draws every toolbar and menu icon in code, plus the application's own icon, so no image files
 * are needed. DrawCommand holds one picture per command id on a 16 x 16 grid, built from small
 * drawing helpers that share one painter and leave their pen and brush set for whatever draws
 * next. PaintCommand scales that grid to the size asked for and draws a lettered box when an id
 * has no picture. CommandIconEngine renders and caches one pixmap per size and mode, and greys it
 * out for the disabled mode. HasOwnPicture runs the same switch only to learn whether an id has a
 * picture.
 */
#include "widgets/ui/ToolIcons.h"

#include "figure/ToolTable.h"
#include "shell/CommandIds.h"

#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

namespace {

// Icons are drawn on a 16 x 16 grid, scaled to the size shown.
constexpr qreal kGrid = 16;

// Fixed colours for parts that do not follow a tool's colour, such as outlines, arrows, paper and
// folders.
const QColor kInk(40, 40, 48);
const QColor kBlue(30, 90, 200);
const QColor kRed(200, 40, 40);
const QColor kGreen(20, 140, 60);
const QColor kPaper(250, 250, 245);
const QColor kFolder(230, 180, 60);

// A COLORREF keeps red in its lowest byte, green in the next and blue in the third, so 0x00FF8000
// gives red 0x00, green 0x80 and blue 0xFF.
QColor FromColorRef(COLORREF c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

// The tool's colour from the tool table (image layer first); dark grey without a row.
QColor ToolColor(int kind)
{
    // A tool can have a row on either layer. The image layer's row wins, and the reference layer's
    // row is used only when there is no image row.
    const ToolEntry* e = FindToolEntry(kind, LAYER_BMP);
    if (!e)
        e = FindToolEntry(kind, LAYER_REF);
    if (!e)
        return kInk;
    // The pointer's offset from the table's start is the row index that GetDefaultToolColor
    // expects, so `e` must point into theToolTable's own storage.
    QColor c = FromColorRef(GetDefaultToolColor(static_cast<int>(e - theToolTable.data())));
    // Very light colours would vanish on a light button.
    if (c.lightness() > 200)
        c = c.darker(160);
    return c;
}

// Round caps and joins keep short strokes from looking ragged at 16 pixels. The default width of
// 1.3 grid units scales with the icon.
QPen Pen(const QColor& c, qreal w = 1.3)
{
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Leaves the painter's pen set to `color` and its font changed. Cases that draw more after a badge
// set their own pen first.
void Badge(QPainter& p, const QString& text, const QColor& color = kInk, QRectF r = {8, 8, 8, 8})
{
    QFont f(QStringLiteral("Sans Serif"));
    // One character gets 7 pixels, and two or more get 5 so that something like "RR" or "12" still
    // fits the default 8 x 8 corner at the lower right.
    f.setPixelSize(text.size() > 1 ? 5 : 7);
    f.setBold(true);
    p.setFont(f);
    p.setPen(color);
    p.drawText(r, Qt::AlignCenter, text);
}

// Sets NoPen and a brush, and both stay set afterwards. A later drawLine in the same case
// therefore needs a fresh pen, as Chain's loop sets one.
void Dot(QPainter& p, QPointF c, const QColor& color, qreal r = 1.6)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(c, r, r);
}

// Five links spaced 2.8 apart, starting at x 2.5 and ending at x 13.7. Each y follows a sine of
// the link index, e.g. with y0 8 and amp 3 the second point is at y 8 + 3·sin 1.3 ≈ 10.9.
void Chain(QPainter& p, const QColor& color, qreal y0 = 8, qreal amp = 3)
{
    QPointF prev;
    // The lines go first and the dots in a second pass, so each dot sits on top of the line ends
    // that meet it.
    for (int i = 0; i < 5; ++i) {
        QPointF pt(2.5 + i * 2.8, y0 + amp * std::sin(i * 1.3));
        if (i) {
            p.setPen(Pen(color, 1.0));
            p.drawLine(prev, pt);
        }
        prev = pt;
    }
    for (int i = 0; i < 5; ++i)
        Dot(p, QPointF(2.5 + i * 2.8, y0 + amp * std::sin(i * 1.3)), color, 1.2);
}

// The head is a filled triangle with its tip at `b`, its base 3 units back along the shaft and 2
// units to each side. For a = (1,8), b = (7,8) that gives u = (1,0), n = (0,1) and the points
// (7,8), (4,10), (4,6).
void Arrow(QPainter& p, QPointF a, QPointF b, const QColor& color, qreal w = 1.3)
{
    p.setPen(Pen(color, w));
    p.drawLine(a, b);
    const QPointF d = b - a;
    const qreal len = std::hypot(d.x(), d.y());
    // When the two points coincide, the direction has no length to divide by, so only the
    // zero-length line is drawn and no head.
    if (len <= 0)
        return;
    const QPointF u = d / len, n(-u.y(), u.x());
    QPolygonF head{b, b - u * 3 + n * 2, b - u * 3 - n * 2};
    p.setBrush(color);
    p.setPen(Qt::NoPen);
    p.drawPolygon(head);
}

// A sheet with its top right corner cut off 3 units along each edge as a folded corner, drawn in
// ink on paper colour.
void Page(QPainter& p, QRectF r)
{
    p.setPen(Pen(kInk, 1.0));
    p.setBrush(kPaper);
    QPolygonF page{r.topLeft(), QPointF(r.right() - 3, r.top()), QPointF(r.right(), r.top() + 3),
                   r.bottomRight(), r.bottomLeft()};
    p.drawPolygon(page);
}

// Fixed geometry across most of the grid: a tab at the top left and the body from y 5.5 to 13.5.
void Folder(QPainter& p)
{
    p.setPen(Pen(kInk.lighter(150), 1.0));
    p.setBrush(kFolder);
    QPolygonF f{{1.5, 4}, {6, 4}, {7.5, 5.5}, {14.5, 5.5}, {14.5, 13.5}, {1.5, 13.5}};
    p.drawPolygon(f);
}

// The lens carries a minus sign in both forms. `plus` adds the vertical stroke that turns it into
// a plus.
void Magnifier(QPainter& p, bool plus)
{
    p.setPen(Pen(kInk, 1.4));
    p.setBrush(QColor(200, 230, 250));
    p.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
    p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
    p.drawLine(QPointF(4.5, 6.5), QPointF(8.5, 6.5));
    if (plus)
        p.drawLine(QPointF(6.5, 4.5), QPointF(6.5, 8.5));
}

// Four rows, 2.5 units apart, starting 2.5 below the top of `r`. The report form draws one long
// line per row, and the other form draws two short columns.
void ListLines(QPainter& p, bool report, QRectF r = {2, 2, 12, 12})
{
    p.setPen(Pen(kInk, 1.0));
    p.setBrush(kPaper);
    p.drawRect(r);
    for (int i = 0; i < 4; ++i) {
        const qreal y = r.top() + 2.5 + i * 2.5;
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.left() + (report ? 10 : 5), y));
        if (!report)
            p.drawLine(QPointF(r.left() + 7, y), QPointF(r.left() + 10, y));
    }
}

// The brush is always set here, to the colour or to NoBrush, because an earlier helper may have
// left a fill behind that would otherwise flood the outline.
void Box(QPainter& p, const QColor& c, bool filled, QRectF r = {3, 4, 10, 8})
{
    p.setPen(Pen(c));
    p.setBrush(filled ? QBrush(c) : Qt::NoBrush);
    p.drawRect(r);
}

void Ellipse(QPainter& p, const QColor& c, bool filled, QRectF r = {2.5, 4, 11, 8})
{
    p.setPen(Pen(c));
    p.setBrush(filled ? QBrush(c) : Qt::NoBrush);
    p.drawEllipse(r);
}

// The pen stays set afterwards, so a case can add strokes in the same colour and width without
// setting it again.
void TShape(QPainter& p, const QColor& c)
{
    p.setPen(Pen(c, 1.5));
    p.drawLine(QPointF(3, 13), QPointF(13, 13));
    p.drawLine(QPointF(8, 13), QPointF(8, 3));
}

// ID_FIG_SCALE relies on the pen left set here: its tick marks are drawn in the tool colour at
// width 1.5.
void HShape(QPainter& p, const QColor& c)
{
    p.setPen(Pen(c, 1.5));
    p.drawLine(QPointF(4, 3), QPointF(4, 13));
    p.drawLine(QPointF(12, 3), QPointF(12, 13));
    p.drawLine(QPointF(4, 8), QPointF(12, 8));
}

// The axes are always ink. Only the curve takes `c`, and the brush is cleared so the path's open
// curve is not filled.
void Graph(QPainter& p, const QColor& c)
{
    p.setPen(Pen(kInk, 1.0));
    p.drawLine(QPointF(2, 14), QPointF(14, 14));
    p.drawLine(QPointF(2, 14), QPointF(2, 2));
    QPainterPath curve;
    curve.moveTo(3, 12);
    curve.cubicTo(6, 12, 7, 3, 9, 3);
    curve.cubicTo(11, 3, 11, 11, 14, 11);
    p.setPen(Pen(c, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);
}

// The curve runs from the lower right up to the left, and the filled triangle at its left end
// forms the arrow head.
void UndoArrow(QPainter& p, const QColor& c)
{
    QPainterPath path;
    path.moveTo(12, 12);
    path.cubicTo(14, 6, 9, 3, 5, 6);
    p.setPen(Pen(c, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(QPolygonF{{2.5, 4.5}, {7.5, 4.5}, {4.5, 9}});
}

// `at` is the triangle's centre. `d` flips its x offsets so the tip points right when going
// forward and left otherwise, within a box 6 wide and 8 high.
void Play(QPainter& p, bool forward, QPointF at, const QColor& c)
{
    const qreal d = forward ? 1 : -1;
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(
        QPolygonF{at + QPointF(-3 * d, -4), at + QPointF(3 * d, 0), at + QPointF(-3 * d, 4)});
}

// Two diagonals of half-length 2.5 around `at`. The default places the cross in the lower right
// corner, as an overlay on another picture.
void Cross(QPainter& p, const QColor& c, QPointF at = {12, 12})
{
    p.setPen(Pen(c, 1.6));
    p.drawLine(at + QPointF(-2.5, -2.5), at + QPointF(2.5, 2.5));
    p.drawLine(at + QPointF(-2.5, 2.5), at + QPointF(2.5, -2.5));
}

// The gradient runs from black at x 2 to white at x 14, matching the edges of the box it fills.
void Gradient(QPainter& p)
{
    QLinearGradient g(2, 0, 14, 0);
    g.setColorAt(0, Qt::black);
    g.setColorAt(1, Qt::white);
    p.setPen(Pen(kInk, 1.0));
    p.setBrush(g);
    p.drawRect(QRectF(2, 4, 12, 8));
}

// Draws the picture of a command; false when there is none.
bool DrawCommand(QPainter& p, int id)
{
    // Looked up once for every id, even those with no tool row. For those, ToolColor falls back to
    // kInk, and most of those cases use fixed colours anyway.
    const QColor tc = ToolColor(id);
    // Every case that draws returns true. Only unknown ids reach the default and return false,
    // which PaintCommand and HasOwnPicture use to tell whether an id has a picture.
    switch (id) {
        // ----- figure tools
        case ID_FIG_DOT:
            Dot(p, {8, 8}, tc, 2.6);
            return true;
        case ID_FIG_LINE:
            p.setPen(Pen(tc, 1.6));
            p.drawLine(QPointF(3, 13), QPointF(13, 3));
            return true;
        case ID_FIG_BOX:
            Box(p, tc, false);
            return true;
        case ID_FIG_BXPAINT:
            Box(p, tc, true);
            return true;
        case ID_FIG_ELLIPSE:
            Ellipse(p, tc, false);
            return true;
        case ID_FIG_ELPAINT:
            Ellipse(p, tc, true);
            return true;
        case ID_FIG_CHAIN:
            Chain(p, tc);
            return true;
        case ID_FIG_TSHAPE:
            TShape(p, tc);
            return true;
        case ID_FIG_HSHAPE:
            HShape(p, tc);
            return true;
        case ID_FIG_LCHAIN:
            p.setPen(Pen(tc, 1.0));
            p.drawLine(QPointF(2, 13), QPointF(14, 13));
            Chain(p, tc, 7);
            return true;
        case ID_FIG_NONE: {
            p.setPen(Pen(kInk, 1.0));
            p.setBrush(Qt::white);
            p.drawPolygon(QPolygonF{
                {4, 2}, {4, 13}, {7, 10}, {9.5, 14.5}, {11, 13.5}, {8.5, 9.5}, {12, 9.5}});
            return true;
        }
        // The three ticks are drawn with the pen HShape left behind, at x 6, 8 and 10, from y 8 to
        // 10.
        case ID_FIG_SCALE:
            HShape(p, tc);
            for (int i = 0; i < 3; ++i)
                p.drawLine(QPointF(6 + i * 2, 8), QPointF(6 + i * 2, 10));
            return true;
        case ID_FIG_LREF:
            p.setPen(Pen(tc, 1.6));
            p.drawLine(QPointF(2, 12), QPointF(11, 3));
            Badge(p, QStringLiteral("R"), tc);
            return true;
        case ID_FIG_TREF:
        case ID_FIG_TREFREF:
            TShape(p, tc);
            Badge(p, id == ID_FIG_TREF ? QStringLiteral("R") : QStringLiteral("RR"), tc,
                  {9, 1, 7, 7});
            return true;
        case ID_FIG_DEND:
            Dot(p, {6, 8}, tc, 2.4);
            p.setPen(Pen(tc, 1.6));
            p.drawLine(QPointF(11, 3), QPointF(11, 13));
            return true;
        case ID_FIG_BXPAINTSMPL:
        case ID_FIG_BXPAINTVAL:
            Box(p, QColor(130, 130, 130), true, {2, 3, 9, 8});
            Badge(p, id == ID_FIG_BXPAINTSMPL ? QStringLiteral("S") : QStringLiteral("V"), kInk);
            return true;
        case ID_FIG_ELPAINTSMPL:
        case ID_FIG_ELPAINTVAL:
            Ellipse(p, QColor(130, 130, 130), true, {1.5, 3, 10, 8});
            Badge(p, id == ID_FIG_ELPAINTSMPL ? QStringLiteral("S") : QStringLiteral("V"), kInk);
            return true;
        case ID_FIG_COSCON:
            Chain(p, tc, 8, 4);
            return true;
        case ID_FIG_CBASE:
        case ID_FIG_CRESTART:
        case ID_FIG_CGUIDE:
            Dot(p, {4, 5}, tc, 1.8);
            Dot(p, {8, 6.5}, tc, 1.8);
            Badge(p,
                  id == ID_FIG_CBASE      ? QStringLiteral("B")
                  : id == ID_FIG_CRESTART ? QStringLiteral("R")
                                          : QStringLiteral("G"),
                  tc);
            return true;
        case ID_FIG_CSTEREO:
            Chain(p, tc, 5, 2);
            Chain(p, tc.darker(130), 11, 2);
            return true;
        case ID_FIG_BXPROFILE:
            Box(p, tc, false, {2, 2, 12, 12});
            p.setPen(Pen(tc, 1.0));
            p.drawPolyline(QPolygonF{{3, 11}, {6, 10}, {8, 4}, {10, 10}, {13, 11}});
            return true;
        case ID_FIG_ELHIST:
            Ellipse(p, tc, false, {1.5, 1.5, 13, 13});
            // The bars use the pen Ellipse left set. Their heights alternate 3 and 5 (i = 0 gives
            // 3, i = 1 gives 5) and rise from y 11.
            for (int i = 0; i < 4; ++i)
                p.drawLine(QPointF(5 + i * 2, 11), QPointF(5 + i * 2, 11 - (i % 2 ? 5 : 3)));
            return true;
        // Both ids share one picture: a line with a peaked trace above it.
        case ID_FIG_LFFT:
        case ID_FIG_LPEAK:
            p.setPen(Pen(tc, 1.3));
            p.drawLine(QPointF(2, 13), QPointF(14, 3));
            p.drawPolyline(QPolygonF{{2, 6}, {5, 6}, {7, 1.5}, {9, 6}, {12, 6}});
            return true;
        case ID_FIG_CTRACE:
            Chain(p, tc, 6, 2);
            Arrow(p, {3, 13}, {13, 13}, tc, 1.0);
            return true;
        case ID_FIG_BOXSELECT: {
            QPen dash(kInk, 1.0, Qt::DashLine);
            p.setPen(dash);
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(2.5, 3.5, 11, 9));
            return true;
        }
        case ID_FIG_BOXTRACE:
            Box(p, tc, false, {2, 5, 7, 6});
            Arrow(p, {9, 8}, {15, 8}, tc, 1.0);
            return true;
        case ID_FIG_ELLIPSETRACE:
            Ellipse(p, tc, false, {1.5, 5, 8, 6});
            Arrow(p, {9, 8}, {15, 8}, tc, 1.0);
            return true;
        case ID_FIG_BOXSAMPLING:
        // Both shapes take the colour of ID_FIG_SAMPLING's row rather than their own id's, and a 3
        // by 2 grid of small dots fills them.
        case ID_FIG_ELLIPSESAMPLING: {
            const QColor c = ToolColor(ID_FIG_SAMPLING);
            if (id == ID_FIG_BOXSAMPLING)
                Box(p, c, false, {2, 3, 12, 10});
            else
                Ellipse(p, c, false, {2, 3, 12, 10});
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 2; ++j)
                    Dot(p, QPointF(5 + i * 3, 6.5 + j * 3), c, 0.8);
            return true;
        }
        case ID_FIG_BOXSTAMP:
        case ID_FIG_BOXSTAMPR:
            // The frame takes the plain box tool's colour, and the stand below is ink. The R
            // variant adds a badge in the lower right corner.
            Box(p, ToolColor(ID_FIG_BOX), false, {2, 2, 9, 8});
            p.setPen(Pen(kInk, 1.0));
            p.drawLine(QPointF(6.5, 10), QPointF(6.5, 14));
            p.drawLine(QPointF(4, 14), QPointF(9, 14));
            if (id == ID_FIG_BOXSTAMPR)
                Badge(p, QStringLiteral("R"), kInk, {10, 8, 6, 8});
            return true;
        case ID_FIG_ELLIPSESTAMP:
        case ID_FIG_ELLIPSESTAMPR:
            Ellipse(p, ToolColor(ID_FIG_ELLIPSE), false, {1.5, 2, 10, 8});
            p.setPen(Pen(kInk, 1.0));
            p.drawLine(QPointF(6.5, 10), QPointF(6.5, 14));
            p.drawLine(QPointF(4, 14), QPointF(9, 14));
            if (id == ID_FIG_ELLIPSESTAMPR)
                Badge(p, QStringLiteral("R"), kInk, {10, 8, 6, 8});
            return true;
        case ID_FIG_DOINPUT:
            p.setPen(Pen(kGreen, 2.0));
            p.drawPolyline(QPolygonF{{3, 8}, {6.5, 12}, {13, 4}});
            return true;

        // ----- files and editing
        case ID_FILE_NEW:
            Page(p, {3.5, 1.5, 9, 13});
            return true;
        case ID_FILE_OPEN:
            Folder(p);
            Arrow(p, {9, 10}, {12, 2.5}, kGreen, 1.2);
            return true;
        case ID_FILE_SAVE:
            p.setPen(Pen(kInk, 1.0));
            p.setBrush(kBlue);
            p.drawRect(QRectF(2, 2, 12, 12));
            p.setBrush(kPaper);
            p.drawRect(QRectF(4.5, 2, 7, 5));
            p.setBrush(QColor(200, 200, 210));
            p.drawRect(QRectF(4.5, 9.5, 7, 4.5));
            return true;
        case ID_EDIT_CUT:
            p.setPen(Pen(kInk, 1.1));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(5, 12), 2, 2);
            p.drawEllipse(QPointF(11, 12), 2, 2);
            p.drawLine(QPointF(6, 10.5), QPointF(11, 2));
            p.drawLine(QPointF(10, 10.5), QPointF(5, 2));
            return true;
        case ID_EDIT_COPY:
            Page(p, {2, 1.5, 8, 10});
            Page(p, {6, 4.5, 8, 10});
            return true;
        case ID_EDIT_PASTE:
            p.setPen(Pen(kInk, 1.0));
            p.setBrush(QColor(190, 140, 80));
            p.drawRect(QRectF(2, 3, 10, 11));
            Page(p, {7, 6, 7, 9});
            return true;
        case ID_EDIT_UNDO:
            UndoArrow(p, kBlue);
            return true;
        case ID_CONTEXT_HELP:
            p.setPen(Pen(kInk, 1.0));
            p.setBrush(Qt::white);
            p.drawPolygon(
                QPolygonF{{2, 2}, {2, 11}, {4.5, 8.5}, {6.5, 12}, {7.5, 11.5}, {5.5, 8}, {8.5, 8}});
            Badge(p, QStringLiteral("?"), kBlue, {8, 2, 8, 10});
            return true;
        case 32798:  // sort
        case 32799:  // undo sort
            // The pen is set inside the loop because nothing else changes it, and the lines grow 2
            // units per row, with lengths 0, 2, 4 and 6.
            for (int i = 0; i < 4; ++i) {
                p.setPen(Pen(kInk, 1.0));
                p.drawLine(QPointF(2, 3 + i * 3), QPointF(4 + i * 2, 3 + i * 3));
            }
            if (id == 32798)
                Arrow(p, {12, 2}, {12, 14}, kBlue, 1.2);
            else
                UndoArrow(p, kRed);
            return true;
        case 32789:  // renumber
            Badge(p, QStringLiteral("#"), kInk, {0, 0, 8, 16});
            Badge(p, QStringLiteral("12"), kBlue, {7, 4, 9, 8});
            return true;

        // ----- the file bar
        case 32801:
            ListLines(p, true, {7, 2, 8, 12});
            Arrow(p, {1, 8}, {7, 8}, kGreen, 1.2);
            return true;
        case 32805:
            ListLines(p, true, {7, 2, 8, 12});
            Badge(p, QStringLiteral("F"), kGreen, {0, 4, 7, 8});
            return true;
        case 32802:
        case 32809:
            ListLines(p, false);
            return true;
        case 32803:
        case 32810:
            ListLines(p, true);
            return true;
        case 32807:
            Page(p, {1, 2, 6, 8});
            Arrow(p, {7, 9}, {10, 9}, kBlue, 1.0);
            Page(p, {9, 6, 6, 8});
            return true;
        case ID_END_EDIT:
            p.setPen(Pen(kInk, 1.0));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(1.5, 4, 13, 8));
            p.setPen(Pen(kGreen, 1.6));
            p.drawPolyline(QPolygonF{{5, 8}, {7, 10}, {11, 5.5}});
            return true;

        // ----- zoom
        case 32819:
            Magnifier(p, true);
            return true;
        case 32820:
            Magnifier(p, false);
            return true;

        // ----- editing the image
        case 32830:
            p.setPen(QPen(kInk, 1.0, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(2.5, 2.5, 11, 11));
            p.setPen(Pen(kRed, 1.0));
            p.drawLine(QPointF(8, 5), QPointF(8, 11));
            p.drawLine(QPointF(5, 8), QPointF(11, 8));
            return true;
        case 32831:
            Arrow(p, {8, 8}, {2.5, 2.5}, kInk, 1.1);
            Arrow(p, {8, 8}, {13.5, 13.5}, kInk, 1.1);
            return true;
        case 32832:
            Arrow(p, {8, 8}, {8, 1.5}, kInk, 1.0);
            Arrow(p, {8, 8}, {8, 14.5}, kInk, 1.0);
            Arrow(p, {8, 8}, {1.5, 8}, kInk, 1.0);
            Arrow(p, {8, 8}, {14.5, 8}, kInk, 1.0);
            return true;
        case 32833: {
            QPainterPath arc;
            // The arc starts at 60° and sweeps 270°, leaving a gap. The arrow is then placed just
            // around the path's end point, which currentPosition gives after arcTo.
            arc.arcMoveTo(QRectF(3, 3, 10, 10), 60);
            arc.arcTo(QRectF(3, 3, 10, 10), 60, 270);
            p.setPen(Pen(kInk, 1.3));
            p.setBrush(Qt::NoBrush);
            p.drawPath(arc);
            Arrow(p, arc.currentPosition() + QPointF(-1, -1),
                  arc.currentPosition() + QPointF(1.5, 0.5), kInk, 1.0);
            return true;
        }
        case 32834:
            Arrow(p, {8, 8}, {1.5, 8}, kInk, 1.1);
            Arrow(p, {8, 8}, {14.5, 8}, kInk, 1.1);
            return true;
        case 32835:
            Arrow(p, {8, 8}, {8, 1.5}, kInk, 1.1);
            Arrow(p, {8, 8}, {8, 14.5}, kInk, 1.1);
            return true;
        case 32836:
            p.setPen(Pen(kInk, 1.0));
            p.setBrush(QColor(240, 150, 170));
            p.drawPolygon(QPolygonF{{2, 10}, {8, 4}, {13, 9}, {7, 15}});
            return true;
        case ID_EYE_DROP:
            p.setPen(Pen(kInk, 1.2));
            p.drawLine(QPointF(3, 13), QPointF(10, 6));
            p.setBrush(kInk);
            p.drawEllipse(QPointF(11.5, 4.5), 2.2, 2.2);
            Dot(p, {2.5, 14}, kBlue, 1.2);
            return true;
        case ID_REPAINT:
            p.setPen(Pen(QColor(140, 90, 40), 1.6));
            p.drawLine(QPointF(13, 2), QPointF(7, 8));
            p.setPen(Qt::NoPen);
            p.setBrush(kBlue);
            p.drawEllipse(QRectF(3, 8, 5, 6));
            return true;
        case 32869:
            p.setPen(QPen(kInk, 1.0, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(1.5, 1.5, 7, 6));
            p.setPen(Pen(kInk, 1.0));
            p.drawRect(QRectF(7.5, 8.5, 7, 6));
            Arrow(p, {5, 8}, {8, 11}, kBlue, 1.0);
            return true;
        case 32875:
        case 32877:
            UndoArrow(p, kBlue);
            Badge(p, id == 32875 ? QStringLiteral("B") : QStringLiteral("R"), kInk, {8, 8, 8, 8});
            return true;
        case 32876:
            Chain(p, ToolColor(ID_FIG_CHAIN), 6, 2);
            p.setPen(Pen(kRed, 1.0));
            p.setBrush(kRed);
            p.drawRect(QRectF(10, 10, 5, 5));
            return true;
        case 33094:
            p.setPen(Pen(kInk, 1.0));
            p.setBrush(QColor(200, 220, 250));
            p.drawPolygon(QPolygonF{{1, 10}, {8, 13.5}, {15, 10}, {8, 6.5}});
            p.setBrush(QColor(250, 230, 190));
            p.drawPolygon(QPolygonF{{1, 6}, {8, 9.5}, {15, 6}, {8, 2.5}});
            return true;

        // ----- playback and runs
        case 32943:
            Play(p, true, {7, 8}, kInk);
            p.setPen(Pen(kInk, 1.5));
            p.drawLine(QPointF(12, 4), QPointF(12, 12));
            return true;
        case 32944:
            Play(p, false, {9, 8}, kInk);
            p.setPen(Pen(kInk, 1.5));
            p.drawLine(QPointF(4, 4), QPointF(4, 12));
            return true;
        case 32945:
            Play(p, true, {5, 8}, kGreen);
            Play(p, true, {11, 8}, kGreen);
            return true;
        case 32946:
            Play(p, false, {5, 8}, kGreen);
            Play(p, false, {11, 8}, kGreen);
            return true;
        case 32947:
            p.setPen(Qt::NoPen);
            p.setBrush(kRed);
            p.drawRect(QRectF(4, 4, 8, 8));
            return true;
        case 32954:
            p.setPen(Qt::NoPen);
            p.setBrush(kInk);
            p.drawPolygon(QPolygonF{{3, 9}, {8, 3}, {13, 9}});
            p.drawRect(QRectF(3, 11, 10, 2));
            return true;
        case 32941:
            Chain(p, ToolColor(ID_FIG_CRESTART), 6, 2);
            Play(p, true, {12, 12}, kGreen);
            return true;
        case 33023:
            Chain(p, ToolColor(ID_FIG_CRESTART), 6, 2);
            p.setPen(Qt::NoPen);
            p.setBrush(kRed);
            p.drawRect(QRectF(9, 9, 6, 6));
            return true;
        case 32972:
            Chain(p, ToolColor(ID_FIG_CTRACE), 6, 2);
            Cross(p, kRed);
            return true;
        case 32973:
            Box(p, ToolColor(ID_FIG_BOXTRACE), false, {2, 2, 8, 7});
            Cross(p, kRed);
            return true;
        case 32974:
            Box(p, ToolColor(ID_FIG_BOXTRACE), false, {2, 2, 8, 7});
            Play(p, true, {12, 12}, kGreen);
            return true;
        case 32951:
            p.setPen(Pen(kInk, 1.0));
            p.setBrush(QColor(255, 250, 200));
            p.drawEllipse(QRectF(2, 2, 12, 12));
            Badge(p, QStringLiteral("?"), kBlue, {2, 2, 12, 12});
            return true;

        // ----- spreading checked points
        case 32966:
        case 32968:
        case 32977:
        case 32979:
        case 32971:
        // Every id in this group shares the small green check mark at the top left. The branches
        // below pick what sits under it.
        case 32998: {
            p.setPen(Pen(kGreen, 1.3));
            p.drawPolyline(QPolygonF{{1.5, 4}, {3, 6}, {6, 1.5}});
            const QColor c = ToolColor(ID_FIG_CHAIN);
            if (id == 32971)
                Box(p, ToolColor(ID_FIG_BOX), false, {6, 7, 8, 6});
            else if (id == 32977)
                for (int i = 0; i < 3; ++i)
                    Dot(p, QPointF(6 + i * 3.5, 11), c, 1.5);
            else if (id == 32979)
                for (int i = 0; i < 4; ++i)
                    Dot(p, QPointF(5 + i * 3, 11), c, 0.7);
            else if (id == 32998) {
                Chain(p, c, 9, 1.5);
                Chain(p, c.darker(140), 13, 1.5);
            } else
                Chain(p, id == 32968 ? ToolColor(ID_FIG_CTRACE) : c, 11, 2.5);
            return true;
        }

        // ----- brightness measurements
        case 33031:
        case 33037:
            Graph(p, ToolColor(ID_FIG_BXPROFILE));
            if (id == 33037)
                Badge(p, QStringLiteral("A"), kInk, {9, 8, 7, 8});
            return true;
        case 33033:
            Box(p, ToolColor(ID_FIG_BXPROFILE), false, {2, 2, 9, 9});
            Arrow(p, {9, 9}, {14.5, 14.5}, kInk, 1.0);
            return true;
        case 33034:
            Graph(p, ToolColor(ID_FIG_LPEAK));
            return true;
        case 33035:
            p.setPen(Pen(kInk, 1.0));
            p.drawLine(QPointF(2, 14), QPointF(14, 14));
            p.setPen(Qt::NoPen);
            p.setBrush(ToolColor(ID_FIG_ELHIST));
            for (int i = 0; i < 5; ++i) {
                // Bar heights from left to right are 5, 8, 11, 8 and 5, each standing on the axis
                // at y 14.
                const qreal h = 3 + (i == 2 ? 8 : i % 2 ? 5 : 2);
                p.drawRect(QRectF(2.5 + i * 2.3, 14 - h, 1.8, h));
            }
            return true;

        // ----- selection
        case 32980:
            p.setPen(QPen(kInk, 1.0, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(1.5, 1.5, 9, 8));
            Page(p, {8, 6, 7, 9});
            return true;
        case 33115: {
            // The shown image and its spectrum: a bright centre with symmetric side peaks.
            p.setPen(Pen(kInk, 1.0));
            p.setBrush(Qt::black);
            p.drawRect(QRectF(1.5, 1.5, 13, 13));
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(8, 8), 1.8, 1.8);
            p.setBrush(QColor(255, 220, 0));
            for (const QPointF& q :
                 {QPointF(4.5, 6), QPointF(11.5, 10), QPointF(6, 11.5), QPointF(10, 4.5)})
                p.drawEllipse(q, 1.0, 1.0);
            return true;
        }
        case 33002:
            Chain(p, ToolColor(ID_FIG_CSTEREO), 5, 2);
            Chain(p, ToolColor(ID_FIG_CSTEREO).darker(150), 11, 2);
            Badge(p, QStringLiteral("+"), kGreen, {10, 0, 6, 8});
            return true;

        // ----- tool panes
        case ID_PANE_CALC:
            Chain(p, ToolColor(ID_FIG_CHAIN), 7, 4);
            Badge(p, QStringLiteral("κ"), kBlue, {9, 8, 7, 8});
            return true;
        case ID_PANE_TRACK:
            Chain(p, ToolColor(ID_FIG_CRESTART), 7, 4);
            Arrow(p, {2, 14}, {14, 14}, kGreen, 1.0);
            return true;
        case ID_PANE_CALC_M: {
            QPainterPath path;
            path.moveTo(2, 13);
            path.cubicTo(5, 2, 10, 14, 14, 3);
            p.setPen(Pen(kBlue, 1.3));
            p.setBrush(Qt::NoBrush);
            p.drawPath(path);
            Dot(p, {14, 3}, kRed, 1.6);
            return true;
        }
        case ID_PANE_TRACK_M:
            Box(p, ToolColor(ID_FIG_BOXTRACE), false, {1.5, 8.5, 5, 5});
            Box(p, ToolColor(ID_FIG_BOXTRACE), false, {9.5, 2.5, 5, 5});
            Arrow(p, {6, 10}, {10, 6}, kInk, 1.0);
            return true;
        case ID_PANE_TONE:
            Gradient(p);
            return true;
        case ID_PANE_PROCESS:
            Gradient(p);
            p.setPen(Pen(kRed, 1.2));
            p.drawPolyline(QPolygonF{{2, 12}, {6, 12}, {10, 4}, {14, 4}});
            return true;
        case ID_PANE_CALC_D:
            TShape(p, ToolColor(ID_FIG_TSHAPE));
            Badge(p, QStringLiteral("="), kBlue, {9, 1, 7, 7});
            return true;
        case ID_PANE_CALC_S:
            p.setPen(Pen(kInk, 1.1));
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(1, 5, 6.5, 5));
            p.drawEllipse(QRectF(8.5, 5, 6.5, 5));
            Dot(p, {4.2, 7.5}, kBlue, 1.3);
            Dot(p, {11.8, 7.5}, kBlue, 1.3);
            return true;
        default:
            return false;
    }
}

QString TipOf(int id)
{
    // The tool tip arrives as UTF-8 with an explicit length, so the conversion uses the size
    // rather than relying on a terminating null.
    const std::string_view tip = CommandToolTip(id);
    return QString::fromUtf8(tip.data(), static_cast<qsizetype>(tip.size()));
}

// Draws a command's picture into a 16 x 16 grid scaled to `rect`; a letter badge from the tool
// tip when it has no picture of its own.
void PaintCommand(QPainter& p, int id, const QRectF& rect)
{
    // save and restore bracket the transform and every pen, brush and font the helpers set, so the
    // caller's painter is left as it was.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(rect.topLeft());
    // Grid units become pixels here. For a 24 x 24 rect the scale is 1.5, so the grid point (8,8)
    // lands at (12,12) from the rect's corner.
    p.scale(rect.width() / kGrid, rect.height() / kGrid);
    if (!DrawCommand(p, id)) {
        p.setPen(Pen(kInk, 1.0));
        p.setBrush(QColor(235, 235, 225));
        p.drawRoundedRect(QRectF(1, 1, 14, 14), 3, 3);
        // The fallback shows at most the first two characters of the command's tool tip, centred
        // in a rounded box.
        Badge(p, TipOf(id).left(2), kInk, {1, 1, 14, 14});
    }
    p.restore();
}

// Paints an icon when it is first shown, at the size asked for; greyed when disabled.
class CommandIconEngine : public QIconEngine {
public:
    explicit CommandIconEngine(int id) : m_id(id) {}

    // Painting goes through pixmap(), so it shares the cache. The state is ignored and Off is
    // always passed, so on and off look the same.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, QIcon::Off));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        // The width sits in the upper 32 bits, the height from bit 8 and the mode in the low byte.
        // A 16 x 16 Normal icon gives (16 << 32) | (16 << 8) | 0.
        const quint64 key = (static_cast<quint64>(size.width()) << 32) |
                            (static_cast<quint64>(size.height()) << 8) | static_cast<quint64>(mode);
        // Each size and mode is drawn once per engine. The cache is never pruned and lives as long
        // as the engine.
        auto it = m_cache.find(key);
        if (it != m_cache.end())
            return *it;
        // A premultiplied image is used so the disabled pass below can work on stored values
        // directly. It is filled transparent so areas left unpainted stay see-through.
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The painter is scoped so it ends before the pixels are read or turned into a pixmap.
            QPainter p(&image);
            PaintCommand(p, m_id, QRectF(QPointF(0, 0), QSizeF(size)));
        }
        if (mode == QIcon::Disabled) {
            // Grey and faint, as disabled buttons look.
            for (int y = 0; y < image.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x) {
                    // The new alpha is a third of the old one. The grey is taken from the
                    // premultiplied colour and rescaled to the new alpha, so the pixel stays valid
                    // premultiplied.
                    const int a = qAlpha(line[x]) / 3;
                    // Example: an opaque pixel with grey 120 gets a = 85 and g = 120·85/255 = 40,
                    // stored as (40,40,40,85). The max(1, …) guard keeps transparent pixels from
                    // dividing by zero, and they end up all zero.
                    const int g = qGray(line[x]) * a / std::max(1, qAlpha(line[x]));
                    line[x] = qRgba(g, g, g, a);
                }
            }
        }
        QPixmap pm = QPixmap::fromImage(image);
        m_cache.insert(key, pm);
        return pm;
    }

    // Any requested size is painted exactly, since the picture is vector drawn.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    // A clone starts with an empty cache and redraws on demand.
    QIconEngine* clone() const override { return new CommandIconEngine(m_id); }
    QString key() const override { return QStringLiteral("ZorvelCommand"); }

private:
    // The command id whose picture this engine draws.
    int m_id;
    // Pixmaps keyed by size and mode, as built in pixmap().
    QHash<quint64, QPixmap> m_cache;
};

}  // namespace

bool HasOwnPicture(int id)
{
    // The image exists only so the painter has a device. Its pixels are never read, and only
    // DrawCommand's result matters, with one pixel per grid unit.
    QImage image(kGrid, kGrid, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    return DrawCommand(p, id);
}

QIcon CommandIcon(int id)
{
    // The icon owns the engine from here on, and nothing is drawn until a size is first requested.
    return QIcon(new CommandIconEngine(id));
}

namespace {

void PaintApplicationIcon(QPainter& p, const QRectF& rect)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(rect.topLeft());
    // The application icon is designed on a 64 x 64 grid, so a 32-pixel rect scales every unit by
    // 0.5.
    p.scale(rect.width() / 64.0, rect.height() / 64.0);
    QRadialGradient field(QPointF(28, 26), 40);
    field.setColorAt(0, QColor(40, 90, 120));
    field.setColorAt(1, QColor(6, 20, 34));
    p.setPen(Qt::NoPen);
    p.setBrush(field);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    QPainterPath tail;
    tail.moveTo(38, 22);
    // Thirty steps going down and to the left from (38,22), with a sine wobble whose size grows
    // along the path. At step 30 the point is at x 8 and y ≈ 49 + 8·sin 10 ≈ 44.6.
    for (int i = 1; i <= 30; ++i) {
        const double s = i * 1.0;
        tail.lineTo(38 - s, 22 + s * 0.9 + (2 + s * 0.2) * std::sin(s / 3.0));
    }
    p.setPen(QPen(QColor(140, 230, 220), 3.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tail);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(235, 250, 245));
    // The translation comes after the tail is drawn, so only the tilted ellipse at (44,18) is
    // moved and rotated. The restore below undoes both.
    p.translate(44, 18);
    p.rotate(-42);
    p.drawEllipse(QPointF(0, 0), 11, 7);
    p.restore();
}

// The application's icon, painted at the size asked for when it is first needed.
class ApplicationIconEngine : public QIconEngine {
public:
    // The mode is ignored, so the disabled and selected forms look the same as the normal one.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        PaintApplicationIcon(*painter, rect);
    }
    // No cache is kept: each call builds and paints a new pixmap of the requested size.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(), size), mode, state);
        return pm;
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        // The sizes this engine reports as available. actualSize below still accepts any size and
        // paints it exactly.
        return {{16, 16}, {32, 32}, {48, 48}, {64, 64}, {128, 128}};
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine* clone() const override { return new ApplicationIconEngine; }
    QString key() const override { return QStringLiteral("ZorvelApplication"); }
};

}  // namespace

QIcon ApplicationIcon()
{
    // As with CommandIcon, the icon takes ownership of the engine.
    return QIcon(new ApplicationIconEngine);
}
