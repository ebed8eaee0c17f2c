#pragma once
// The picture window that stands in the middle of the screen, above all others, while the
// program starts. It goes at the end of start-up, or earlier on any key or mouse button (the
// key or click still reaches its target). At most one exists.

#include <QPixmap>
#include <QWidget>

class CSplashWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 667;
    static constexpr int kHeight = 500;

    // Nothing when one is shown; otherwise makes one and paints it at once.
    static void ShowSplashScreen(QWidget* parent = nullptr);
    static void HideSplashScreen();
    // Hides the splash for a key press or mouse button press; true when it did. The event is
    // not swallowed.
    static bool PreTranslateAppMessage(const QEvent* event);
    static CSplashWindow* Current();

    static const char* const kReleaseText;
    static const char* const kSecondLine;

    // The picture with both text lines on it.
    static QImage RenderPicture();
    static void PaintPicture(QPainter& p);

    ~CSplashWindow() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    explicit CSplashWindow(QWidget* parent);
    QPixmap m_picture;  // drawn at the first paint
};
