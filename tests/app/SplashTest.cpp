/*
 * Tests the splash picture's layout, the splash window's life and the version dialog. WhiteExtent
 * scans a band of rows for pure white pixels and reports their mean column and lowest row, which
 * locates each line of text. The splash test shows the window, then feeds events through
 * PreTranslateAppMessage: a mouse move leaves it up, and a key takes it down. The version dialog
 * test closes itself from inside its own modal loop.
 */
#include "app/AboutDialog.h"
#include "app/SplashWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Centre column and lowest row of the pure white (text) pixels between two rows.
struct Extent {
    // -1 in either field means the band held no pure white pixel.
    double centreX = -1;
    int bottom = -1;
};

Extent WhiteExtent(const QImage& image, int top, int bottom)
{
    long long sumX = 0, count = 0;
    Extent e;
    for (int y = top; y <= bottom; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == qRgb(255, 255, 255)) {
                sumX += x;
                ++count;
                // Rows are scanned downward, so the last row with a hit is the lowest one.
                e.bottom = y;
            }
    if (count)
        e.centreX = static_cast<double>(sumX) / static_cast<double>(count);
    return e;
}

}  // namespace

TEST(Splash, TheTwoLinesAreCentredOnTheirBaselines)
{
    const QImage picture = CSplashWindow::RenderPicture();
    ASSERT_EQ(picture.size(), QSize(667, 500));
    // Baselines at 500 - 90 = 410 and 500 - 60 = 440; nothing white in between but descenders.
    const Extent release = WhiteExtent(picture, 370, 410);
    // Starts at 414, so rows 411 to 413 below the first line's baseline fall in neither band.
    const Extent second = WhiteExtent(picture, 414, 440);
    // 333 is the middle of the 667-pixel width, within 8 pixels either way.
    EXPECT_NEAR(release.centreX, 333.0, 8.0);
    EXPECT_NEAR(second.centreX, 333.0, 8.0);
    EXPECT_GE(release.bottom, 405);
    EXPECT_GE(second.bottom, 435);
    EXPECT_EQ(WhiteExtent(picture, 0, 300).bottom, -1);  // our picture itself has no pure white
}

TEST(Splash, ShownOnceAndGoneOnAKeyThatStillArrives)
{
    CSplashWindow::ShowSplashScreen();
    CSplashWindow* splash = CSplashWindow::Current();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_TRUE(splash->windowFlags() & Qt::WindowStaysOnTopHint);
    // A second call keeps the window already shown instead of making another.
    CSplashWindow::ShowSplashScreen();
    EXPECT_EQ(CSplashWindow::Current(), splash);

    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    EXPECT_FALSE(CSplashWindow::PreTranslateAppMessage(&move));
    EXPECT_NE(CSplashWindow::Current(), nullptr);
    // The key is taken (true) and closes the splash; once it is gone, the same key is not taken.
    EXPECT_TRUE(CSplashWindow::PreTranslateAppMessage(&key));
    EXPECT_EQ(CSplashWindow::Current(), nullptr);
    EXPECT_FALSE(CSplashWindow::PreTranslateAppMessage(&key));
    CSplashWindow::HideSplashScreen();  // nothing to hide
    QApplication::processEvents();
}

TEST(About, ShowsTheRelease)
{
    CAboutDialog about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(Zorvel)"));
    auto* release = about.findChild<QLabel*>(QStringLiteral("Release"));
    ASSERT_NE(release, nullptr);
    EXPECT_EQ(release->text(), QStringLiteral("Zorvel 4  Rel. 4.95"));
    // exec() blocks in its own loop, where this zero-delay timer fires and accepts, so the test
    // ends.
    QTimer::singleShot(0, &about, &QDialog::accept);
    EXPECT_EQ(about.exec(), QDialog::Accepted);
}
