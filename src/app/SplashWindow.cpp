/*
 * Draws a fixed-size start-up picture with QPainter and shows it in a frameless window that stays
 * on top. One global pointer holds the only window. ShowSplashScreen creates and paints it,
 * HideSplashScreen clears the pointer and deletes the window later, and PreTranslateAppMessage
 * lets an application-wide event hook dismiss it on a key or click. The window paints its picture
 * once into a pixmap and reuses it; RenderPicture paints the same picture into an image without a
 * window.
 */
#include "app/SplashWindow.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScreen>
#include <cmath>

const char* const CSplashWindow::kReleaseText = "Rel. 4.95";
const char* const CSplashWindow::kSecondLine = "Cilia, flagella and swimming cells";

namespace {

// Cleared by HideSplashScreen and by the destructor of the window it points to.
CSplashWindow* g_splash = nullptr;

// A swimming cell with its flagellum: an elongated body and a beating tail.
void DrawCell(QPainter& p, QPointF head, double angle, double length, double phase, QColor tint)
{
    p.save();
    p.translate(head);
    p.rotate(angle);
    QPainterPath tail;
    tail.moveTo(0, 0);
    // The tail is 80 line segments; its wave grows from 4 px at the head to 4 + 0.16 × 150 = 28 px
    // at the end of a 150 px tail, with a period of 2π × 14 ≈ 88 px.
    for (int i = 1; i <= 80; ++i) {
        const double s = length * i / 80.0;
        const double amplitude = 4.0 + 0.16 * s;
        // Negative x puts the tail behind the head, opposite the direction the rotation gives the
        // cell.
        tail.lineTo(-s, amplitude * std::sin(phase + s / 14.0));
    }
    QPen pen(QColor(tint.red(), tint.green(), tint.blue(), 200), 2.2, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(tail);
    QRadialGradient body(QPointF(6, -3), 20);
    body.setColorAt(0, QColor(255, 255, 240, 240));
    body.setColorAt(0.5, tint.lighter(130));
    // The body runs from a near-white highlight through the lightened tint to a third of the tint
    // at its rim.
    body.setColorAt(1, QColor(tint.red() / 3, tint.green() / 3, tint.blue() / 3, 220));
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawEllipse(QPointF(10, 0), 16, 9);
    p.restore();
}

// Tracked points along a flagellum, as the program marks them.
void DrawTrackedChain(QPainter& p, QPointF start, double phase)
{
    QPointF previous = start;
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i <= 14; ++i) {
        // Fifteen points 16 px apart span 224 px, each swinging up to 18 px from the start line.
        const QPointF point(start.x() + i * 16.0, start.y() + 18.0 * std::sin(phase + i * 0.45));
        if (i > 0) {
            p.setPen(QPen(QColor(120, 255, 160, 170), 1.2));
            p.drawLine(previous, point);
        }
        p.setPen(QPen(QColor(40, 90, 50), 1));
        p.setBrush(QColor(150, 255, 170));
        p.drawEllipse(point, 2.6, 2.6);
        previous = point;
    }
}

void DrawPicture(QPainter& p, int w, int h)
{
    p.setRenderHint(QPainter::Antialiasing);
    // Dark field of a microscope.
    QRadialGradient field(QPointF(w * 0.45, h * 0.42), w * 0.75);
    field.setColorAt(0, QColor(28, 64, 86));
    field.setColorAt(0.6, QColor(10, 28, 44));
    field.setColorAt(1, QColor(2, 8, 16));
    p.fillRect(QRect(0, 0, w, h), field);
    // Faint specks.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 90; ++i) {
        // fmod spreads the specks over the field without a random generator, so every run draws
        // the same ones; alpha runs from 20 to 69.
        const double x = std::fmod(i * 137.508, w);
        const double y = std::fmod(i * 89.31 + i * i * 0.7, h);
        p.setBrush(QColor(160, 210, 230, 20 + (i * 37) % 50));
        // Radii cycle through 1, 2 and 3 px.
        p.drawEllipse(QPointF(x, y), 1.0 + (i % 3), 1.0 + (i % 3));
    }
    // Swimming cells.
    DrawCell(p, QPointF(470, 120), 160, 150, 0.3, QColor(90, 200, 220));
    DrawCell(p, QPointF(160, 300), -20, 170, 1.7, QColor(120, 220, 160));
    DrawCell(p, QPointF(560, 300), 200, 120, 2.9, QColor(200, 170, 110));
    DrawTrackedChain(p, QPointF(230, 200), 0.8);
    // The program's name.
    QFont title(QStringLiteral("Sans Serif"));
    title.setPixelSize(72);
    title.setBold(true);
    title.setLetterSpacing(QFont::PercentageSpacing, 112);
    p.setFont(title);
    QLinearGradient ink(0, 20, 0, 110);
    ink.setColorAt(0, QColor(235, 250, 255));
    ink.setColorAt(1, QColor(120, 200, 230));
    p.setPen(QPen(QBrush(ink), 1));
    // The name is centred in the band from y 28 to 118, across the full width.
    p.drawText(QRect(0, 28, w, 90), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Zorvel"));
    // A scale bar, as on a micrograph.
    p.setPen(QPen(QColor(230, 240, 245), 3, Qt::SolidLine, Qt::FlatCap));
    // A 100 px bar 28 px above the bottom edge, 50 px in from the right.
    p.drawLine(QPointF(w - 150, h - 28), QPointF(w - 50, h - 28));
}

void DrawCentred(QPainter& p, const QString& text, int x, int baseline)
{
    // x is the text's centre: drawing starts half its advance to the left.
    const int advance = p.fontMetrics().horizontalAdvance(text);
    p.drawText(QPoint(x - advance / 2, baseline), text);
}

}  // namespace

QImage CSplashWindow::RenderPicture()
{
    // DrawPicture fills the whole rectangle first, so no undefined pixel of the opaque image
    // shows.
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&image);
    PaintPicture(p);
    return image;
}

void CSplashWindow::PaintPicture(QPainter& p)
{
    DrawPicture(p, kWidth, kHeight);
    QFont font(QStringLiteral("Sans Serif"));
    font.setPixelSize(30);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    // At a height of 500 the two baselines fall at y 410 and 440.
    DrawCentred(p, QString::fromUtf8(kReleaseText), kWidth / 2, kHeight - 90);
    DrawCentred(p, QString::fromUtf8(kSecondLine), kWidth / 2, kHeight - 60);
}

CSplashWindow::CSplashWindow(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Splash"));
    // With delete-on-close off, a close only hides the window; HideSplashScreen does the deleting.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The picture covers the whole window: no background is filled first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(kWidth, kHeight);
    setCursor(Qt::ArrowCursor);
    QRect area;
    // Centred on the parent's frame when the parent is visible, else on the primary screen's free
    // area; with neither, the window keeps its default place.
    if (parent && parent->isVisible())
        area = parent->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        move(area.center() - QPoint(kWidth / 2, kHeight / 2));
}

CSplashWindow::~CSplashWindow()
{
    if (g_splash == this)
        g_splash = nullptr;
}

void CSplashWindow::paintEvent(QPaintEvent*)
{
    // Built once at the first paint; later paints only copy the pixmap.
    if (m_picture.isNull()) {
        m_picture = QPixmap(kWidth, kHeight);
        QPainter p(&m_picture);
        PaintPicture(p);
    }
    QPainter p(this);
    p.drawPixmap(0, 0, m_picture);
}

void CSplashWindow::ShowSplashScreen(QWidget* parent)
{
    // A second call while a splash exists does nothing, whatever parent it names.
    if (g_splash)
        return;
    g_splash = new CSplashWindow(parent);
    g_splash->show();
    // repaint paints at once instead of waiting for the event loop, which start-up may keep busy.
    g_splash->repaint();
}

void CSplashWindow::HideSplashScreen()
{
    if (!g_splash)
        return;
    CSplashWindow* splash = g_splash;
    // Cleared before hiding, so a call that arrives during hide finds no splash.
    g_splash = nullptr;
    splash->hide();
    // Later: the event that hides it may be on its way to the splash itself.
    splash->deleteLater();
}

bool CSplashWindow::PreTranslateAppMessage(const QEvent* event)
{
    // Without a splash every event passes with false.
    if (!g_splash || !event)
        return false;
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::NonClientAreaMouseButtonPress:
            HideSplashScreen();
            // True only reports that the splash went; the event still goes on to its target.
            return true;
        default:
            return false;
    }
}

CSplashWindow* CSplashWindow::Current()
{
    return g_splash;
}
