// The image view offscreen: grabbed viewport pixels against the image at each kind of factor,
// figures at their view pixels, the step event after a paint, and the wheel.

#include "../../image/ImageFileUtil.h"
#include "document/ZorvelDoc.h"
#include "figure/Box.h"
#include "figure/Dot.h"
#include "figure/Line.h"
#include "imageview/ui/CiliaView.h"
#include "platform/Ui.h"
#include "support/TestSupport.h"
#include "widgets/ui/DibImage.h"
#include "widgets/ui/PainterSurface.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

struct ViewFixture : ::testing::Test {
    ViewFixture() : view(doc)
    {
        view.resize(420, 320);
        view.show();
        view.Cilia().OnInitialUpdate();
        QApplication::processEvents();
    }
    QImage Grab()
    {
        QApplication::processEvents();
        return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    void SetZoom(int index)
    {
        view.Cilia().ChangeZoom(index);
        view.horizontalScrollBar()->setValue(0);
        view.verticalScrollBar()->setValue(0);
    }
    // A pixel of an image's RGB bytes (imagefile::ToRgb) of the given width.
    static QRgb Pixel(const std::string& rgb, int width, int row, int column)
    {
        const std::size_t at = 3 * (static_cast<std::size_t>(row) * width + column);
        return qRgb(static_cast<unsigned char>(rgb[at]), static_cast<unsigned char>(rgb[at + 1]),
                    static_cast<unsigned char>(rgb[at + 2]));
    }

    platform::ScopedRecordingUi ui;
    testsupport::TempDir dir;
    CZorvelDoc doc;
    CCiliaView view;
};

}  // namespace

TEST_F(ViewFixture, GrabbedPixelsMatchTheImageAtEveryKindOfFactor)
{
    REQUIRE_TOOL("convert");
    const auto ppm = dir / "p.ppm";
    testsupport::WriteFile(ppm, "P6\n120 90\n255\n" + imagefile::Picture(120, 90, 9));
    const auto bmp = dir / "p.bmp";
    ASSERT_EQ(testsupport::RunTool(
                  {"convert", ppm.string(), "-type", "TrueColor", "BMP3:" + bmp.string()})
                  .exitCode,
              0);
    const std::string path = bmp.string();
    ASSERT_EQ(view.Cilia().LoadImage(&path, 1), 1);
    const CDib& image = *view.Cilia().GetDisplayedImage();
    const std::string magick = imagefile::MagickDump(bmp);
    ASSERT_EQ(imagefile::ToRgb(image), magick);

    struct Case {
        int index;
        int zoom;  // whole factors above 1
    };
    for (Case c : {Case{0, 0}, Case{2, 0}, Case{4, 1}, Case{6, 2}, Case{11, 7}}) {
        SetZoom(c.index);
        const QImage shot = Grab();
        if (c.zoom == 0) {
            // The reduced copy shown 1:1.
            const CDib& copy = *view.Cilia().GetZoomImage(c.index);
            const std::string rgb = imagefile::ToRgb(copy);
            for (int y = 0; y < copy.GetHeight(); ++y)
                for (int x = 0; x < copy.GetWidth(); ++x)
                    ASSERT_EQ(shot.pixel(x, y), Pixel(rgb, copy.GetWidth(), y, x))
                        << "index " << c.index << " at " << x << "," << y;
            EXPECT_EQ(shot.pixel(copy.GetWidth() + 2, 2), qRgb(0x80, 0x80, 0x80));
            continue;
        }
        const int z = c.zoom;
        for (int y = 0; y < std::min(shot.height(), 90 * z); ++y)
            for (int x = 0; x < std::min(shot.width(), 120 * z); ++x)
                ASSERT_EQ(shot.pixel(x, y), Pixel(magick, 120, y / z, x / z))
                    << "x" << z << " at " << x << "," << y;
    }
}

TEST_F(ViewFixture, FiguresLandOnTheirViewPixels)
{
    auto grey = std::make_unique<CDib>(200, 150, 8);
    grey->SetColorTable(nullptr, 0);
    grey->m_pixelKind = 1;
    grey->m_colorFlag = 0;
    grey->CreateSection();
    std::memset(grey->GetBits(), 40, grey->GetImageBytes());
    CCiliaViewLogic& logic = view.Cilia();
    ASSERT_TRUE(logic.SetDisplayImage(logic.MakeDisplayImage(std::move(grey))));
    logic.ResetView(true);
    // Image points are (row, column).
    doc.RegisterFigure(std::make_unique<CDot>(30.0, 40.0, RGB(255, 0, 0), 1), 0, 0);
    doc.RegisterFigure(std::make_unique<CLine>(10.0, 10.0, 10.0, 60.0, RGB(0, 255, 0), 1), 0, 0);
    doc.RegisterFigure(std::make_unique<CBox>(60.0, 100.0, 70.0, 120.0, RGB(0, 0, 255), 1), 0, 0);
    ASSERT_EQ(doc.m_visibleFigures.size(), 3u);
    for (int index : {4, 8}) {
        SetZoom(index);
        const double z = logic.Zoom();
        const QImage shot = Grab();
        auto near = [&](int x, int y, QRgb colour) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (shot.valid(x + dx, y + dy) && shot.pixel(x + dx, y + dy) == colour)
                        return true;
            return false;
        };
        const double h = z > 1 ? 0.5 : 0.0;
        const int dotX = static_cast<int>(std::floor((40 + h) * z + 0.5));
        const int dotY = static_cast<int>(std::floor((30 + h) * z + 0.5));
        EXPECT_TRUE(near(dotX, dotY, qRgb(255, 0, 0))) << "dot at x" << z;
        const int lineY = static_cast<int>(std::floor((10 + h) * z + 0.5));
        const int lineX = static_cast<int>(std::floor((35 + h) * z + 0.5));
        EXPECT_TRUE(near(lineX, lineY, qRgb(0, 255, 0))) << "line at x" << z;
        // The box's left edge: corners are 10 rows and 20 columns from its centre.
        const int boxX = static_cast<int>(std::floor((80 + h) * z + 0.5));
        const int boxY = static_cast<int>(std::floor((60 + h) * z + 0.5));
        if (shot.valid(boxX, boxY)) {
            EXPECT_TRUE(near(boxX, boxY, qRgb(0, 0, 255))) << "box at x" << z;
        }
        EXPECT_EQ(shot.pixel(1, 1), qRgb(40, 40, 40));
    }
}

TEST_F(ViewFixture, OnePaintWithTheFlagQueuesOneStep)
{
    QApplication::processEvents();
    const int start = view.StepsHandled();
    view.viewport()->repaint();
    QApplication::processEvents();
    EXPECT_EQ(view.StepsHandled(), start);  // no flag, no step
    view.Cilia().m_bStepRepost = 1;
    view.viewport()->repaint();
    view.viewport()->repaint();
    EXPECT_EQ(view.StepsHandled(), start);  // queued, not run inside the paint
    QApplication::processEvents();
    EXPECT_EQ(view.StepsHandled(), start + 1);
    // Starting a processing run posts one step and arms the next paint.
    doc.UpdateAllViews(nullptr, HINT_START_PROCESSING);
    view.viewport()->repaint();
    QApplication::processEvents();
    EXPECT_EQ(view.StepsHandled(), start + 3);
}

TEST_F(ViewFixture, ShiftWheelZoomsAndTheSignalFollows)
{
    int shown = -1;
    QObject::connect(&view, &CZoomView::zoomChanged, [&shown](int index) { shown = index; });
    const int before = view.Cilia().ZoomIndex();
    QWheelEvent wheel(QPointF(50, 50), view.viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::ShiftModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &wheel);
    EXPECT_EQ(view.Cilia().ZoomIndex(), before + 1);
    EXPECT_EQ(shown, before + 1);
}

// A zoom that makes the image larger than the view adds scroll bars, and the view is smaller by
// them: a zoom chosen from the right-button menu puts the clicked image point in the middle of
// the view with its bars, and a Shift+wheel turn at the lower right reaches the scroll limit the
// bars leave (the last columns and rows in view).
TEST_F(ViewFixture, AZoomThatAddsScrollBarsCentresAndStopsWithThem)
{
    auto grey = std::make_unique<CDib>(1200, 900, 8);
    grey->SetColorTable(nullptr, 0);
    grey->m_pixelKind = 1;
    grey->m_colorFlag = 0;
    ASSERT_TRUE(grey->CreateSection());
    CCiliaViewLogic& logic = view.Cilia();
    ASSERT_TRUE(logic.SetDisplayImage(logic.MakeDisplayImage(std::move(grey))));
    auto scroll = [&] {
        return QPoint(view.horizontalScrollBar()->value(), view.verticalScrollBar()->value());
    };
    const QSize frame(2 * view.frameWidth(), 2 * view.frameWidth());

    // x0.5 shows all 600 x 450 in a view of 700 x 520; the right click at image (600, 400),
    // then "x 2.0" from the menu with the keys.
    view.resize(700 + frame.width(), 520 + frame.height());
    logic.ResetView(true);
    QApplication::processEvents();
    ASSERT_EQ(logic.ZoomIndex(), 2);
    ASSERT_EQ(view.viewport()->size(), QSize(700, 520));
    const QSize before = view.viewport()->size();
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, QPoint(300, 200));
    QMenu* menu = view.LastMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QAction* twice = nullptr;
    for (QAction* item : menu->actions())
        if (item->text() == "x 2.0")
            twice = item;
    ASSERT_NE(twice, nullptr);
    menu->setActiveAction(twice);
    QTest::keyClick(menu, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(logic.ZoomIndex(), 6);
    const QSize after = view.viewport()->size();
    ASSERT_LT(after.width(), before.width()) << "no scroll bars came";
    ASSERT_LT(after.height(), before.height()) << "no scroll bars came";
    // The image point (600, 400) lands at (1200, 800) plus the centre's remainder of 2.
    const QPoint target(1200 + before.width() / 2 % 2, 800 + before.height() / 2 % 2);
    EXPECT_EQ(scroll(), target - QPoint(after.width() / 2, after.height() / 2));
    EXPECT_EQ((scroll().x() + after.width() / 2) / 2, 600);
    EXPECT_EQ((scroll().y() + after.height() / 2) / 2, 400);

    // x0.7 shows all 840 x 630 in a view of 900 x 700; Shift+wheel up at its lower right.
    view.resize(900 + frame.width(), 700 + frame.height());
    logic.ChangeZoom(3);
    QApplication::processEvents();
    ASSERT_EQ(view.viewport()->size(), QSize(900, 700));
    ASSERT_EQ(scroll(), QPoint(0, 0));
    const QPointF corner(890, 690);
    QWheelEvent wheel(corner, view.viewport()->mapToGlobal(corner), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::ShiftModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &wheel);
    QApplication::processEvents();
    ASSERT_EQ(logic.ZoomIndex(), 4);
    const QSize shown = view.viewport()->size();
    ASSERT_LT(shown.width(), 900) << "no scroll bars came";
    EXPECT_EQ(scroll(), QPoint(1200 - shown.width(), 900 - shown.height()));
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), 1200 - shown.width());
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 900 - shown.height());
}

TEST(DibPainting, PartsAsThirtyTwoBitRowsEqualQtsOwnConversion)
{
    // Widths around the four-pixel steps, parts at odd offsets, 8-bit images with a colour
    // table of their own: every pixel as Qt would have converted it.
    QImage scratch;
    for (int bits : {8, 24})
        for (int width : {1, 3, 5, 6, 7, 9, 13, 37}) {
            CDib image(width, 11, bits);
            if (RGBQUAD* table = image.GetColorTable())
                for (int i = 0; i < image.GetColorCount(); ++i)
                    table[i] =
                        RGBQUAD{std::uint8_t(3 * i), std::uint8_t(255 - i), std::uint8_t(i * 7), 0};
            ASSERT_TRUE(image.CreateSection());
            for (int r = 0; r < 11; ++r)
                for (std::size_t c = 0; c < image.GetStride(); ++c)
                    image.RowPtr(r)[c] = std::uint8_t(r * 31 + c * 17);
            const QImage expected = WrapDib(image).convertToFormat(QImage::Format_RGB32);
            for (const QRect part :
                 {QRect(0, 0, width, 11), QRect(width / 2, 3, width - width / 2, 5)}) {
                const DibPaintSource drawn = DibPartForPainting(image, part, scratch);
                ASSERT_EQ(drawn.rect.size(), part.size());
                const QImage got =
                    drawn.image.copy(drawn.rect).convertToFormat(QImage::Format_RGB32);
                EXPECT_EQ(got, expected.copy(part)) << bits << " bits, width " << width;
            }
        }
}

TEST(DibPainting, KeptCopyFollowsEveryChangeOfTheImage)
{
    // One cache through a run of paints with the image changed between them behind its back:
    // pixels inside and outside the last part, the colour table, the size and the depth. Each
    // part must be what a fresh conversion gives.
    CDibPaintCache cache;
    QImage scratch, fresh;
    auto check = [&](CDib& image, const QRect& part, const char* step) {
        const DibPaintSource kept = cache.Part(image, part, scratch);
        const DibPaintSource made = DibPartForPainting(image, part, fresh);
        ASSERT_EQ(kept.rect.size(), part.size()) << step;
        EXPECT_EQ(kept.image.copy(kept.rect), made.image.copy(made.rect)) << step;
    };
    for (int bits : {8, 24}) {
        CDib image(37, 23, bits);
        if (RGBQUAD* table = image.GetColorTable())
            for (int i = 0; i < image.GetColorCount(); ++i)
                table[i] = RGBQUAD{std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i / 2), 0};
        ASSERT_TRUE(image.CreateSection());
        for (int r = 0; r < 23; ++r)
            for (std::size_t c = 0; c < image.GetStride(); ++c)
                image.RowPtr(r)[c] = std::uint8_t(r * 13 + c * 5);
        check(image, QRect(4, 3, 20, 10), "first part");
        image.RowPtr(5)[image.GetStride() / 2] ^= 0x5A;  // inside the part shown
        image.RowPtr(20)[1] ^= 0x33;                     // in rows not shown yet
        check(image, QRect(4, 3, 20, 10), "pixel inside");
        check(image, QRect(0, 0, 37, 23), "whole image");
        image.RowPtr(6)[0] ^= 0x11;  // left of the next part, in a row already made
        check(image, QRect(10, 2, 27, 19), "part to the right");
        check(image, QRect(0, 0, 37, 23), "pixel outside the last part");
        image.RowPtr(4)[8] = 0;
        check(image, QRect(5, 1, 9, 9), "pixel set");
        if (image.GetColorCount() > 0)
            image.GetColorTable()[0].rgbGreen ^= 0x80;  // the colour of that pixel
        check(image, QRect(5, 1, 9, 9), "colour table");
        CDib other(19, 29, bits == 8 ? 24 : 8);
        ASSERT_TRUE(other.CreateSection());
        for (int r = 0; r < 29; ++r)
            for (std::size_t c = 0; c < other.GetStride(); ++c)
                other.RowPtr(r)[c] = std::uint8_t(r * 7 + c * 3);
        check(other, QRect(1, 1, 17, 27), "other size and depth");
        check(image, QRect(0, 0, 37, 23), "back to the first image");
    }
}

TEST(PainterSurface, HeldBackMarkersSetThePixelsThePainterWouldSet)
{
    // Markers of every small size in two pens, with filled and wide ones and lines and pixels
    // drawn between them (the order must hold where they overlap), through the surface and
    // straight through the painter: the same pixels.
    auto draw = [](bool throughSurface) {
        QImage image(90, 70, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        CPainterSurface surface(painter, {-3, -2});
        int n = 0;
        for (int w = 0; w <= 9; ++w)
            for (int h = 0; h <= 9; ++h, ++n) {
                const int x = (n * 7) % 80, y = (n * 11) % 60;
                const COLORREF colour = n % 3 ? 0x0000FF : 0x00FF00;
                const int width = n % 17 == 0 ? 2 : 1;
                const bool filled = n % 13 == 0;
                if (throughSurface) {
                    DrawPen oldPen;
                    DrawBrush oldBrush;
                    surface.SelectPen(DrawPen::Solid(width, colour), oldPen);
                    surface.SelectBrush(filled ? DrawBrush::Solid(0xFF0000) : DrawBrush::Null(),
                                        oldBrush);
                    surface.Ellipse({x, y, x + w + 1, y + h + 1});
                    if (n % 5 == 0) {
                        surface.SetPixel({x + w, y + h / 2}, 0x000000);
                        surface.MoveTo({x, y});
                        surface.LineTo({x + 6, y + 3});
                    }
                } else {
                    painter.setPen(
                        QPen(QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)), width,
                             Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
                    painter.setBrush(filled ? QBrush(QColor(0, 0, 255)) : QBrush(Qt::NoBrush));
                    painter.drawEllipse(QRect(x + 3, y + 2, w, h));
                    if (n % 5 == 0) {
                        painter.fillRect(x + w + 3, y + h / 2 + 2, 1, 1, Qt::black);
                        painter.drawLine(x + 3, y + 2, x + 9, y + 5);
                    }
                }
            }
        return image;
    };
    EXPECT_EQ(draw(true), draw(false));
}

TEST(PainterSurface, CrowdedMarkersSetThePixelsThePainterWouldSet)
{
    // Hundreds of markers crowded into a small area under one pen (drawn as one image), then a
    // line over them, then sparse ones under another pen far apart (drawn point by point), on a
    // clipped painter: the same pixels as the painter's own ellipses.
    auto draw = [](bool throughSurface) {
        QImage image(200, 150, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setClipRect(QRect(5, 5, 180, 130));
        CPainterSurface surface(painter, {0, 0});
        auto marker = [&](int x, int y, int side, COLORREF colour) {
            if (throughSurface) {
                DrawPen oldPen;
                surface.SelectPen(DrawPen::Solid(1, colour), oldPen);
                surface.Ellipse({x, y, x + side + 1, y + side + 1});
            } else {
                painter.setPen(QPen(QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)),
                                    1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
                painter.setBrush(Qt::NoBrush);
                painter.drawEllipse(QRect(x, y, side, side));
            }
        };
        for (int n = 0; n < 700; ++n)
            marker(-2 + (n * 37) % 45, 1 + (n * 53) % 40, 2 + n % 3, 0x0000FF);
        if (throughSurface) {
            surface.MoveTo({0, 20});
            surface.LineTo({60, 25});
        } else {
            painter.drawLine(0, 20, 60, 25);
        }
        for (int n = 0; n < 40; ++n)
            marker((n * 97) % 198, 60 + (n * 31) % 89, 2, 0x00FF00);
        return image;
    };
    EXPECT_EQ(draw(true), draw(false));
}
