/*
 * Cuts a label's text to the label's width, line by line, and keeps the whole text and the cut
 * mode as properties on the label. A shortener object, which is a child of the label, runs the cut
 * again whenever the label is resized or its font changes. Other helpers measure the whole text as
 * the cut measures it. They also find how much room a window has on its screen, and move a window
 * back inside that screen, using frame margins that are borrowed from another window when this one
 * is not framed yet.
 */
#include "widgets/ui/TemplateSize.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace {

// Names of the label properties that hold the whole text and the cut mode.
const char* const kWholeText = "_zorvel_whole_text";
const char* const kCut = "_zorvel_text_cut";
// The object name by which ShowShortened finds a label's existing shortener.
const QString kShortenerName = QStringLiteral("TextShortener");

// Cuts its label's whole text to the label's width each time that width or its font changes.
class CTextShortener : public QObject {
public:
    // Parented to the label, so it is deleted along with the label.
    explicit CTextShortener(QLabel& label) : QObject(&label), m_label(label)
    {
        setObjectName(kShortenerName);
        label.installEventFilter(this);
    }

    void Cut()
    {
        const QString whole = m_label.property(kWholeText).toString();
        const auto cut = static_cast<TextCut>(m_label.property(kCut).toInt());
        // For example, a contents width of 200, a margin of 4 and an indent of 10 leave 200 − 8 −
        // 10 = 182. A negative margin or indent counts as 0.
        const int room = m_label.contentsRect().width() - 2 * std::max(0, m_label.margin()) -
                         std::max(0, m_label.indent());
        const QString shown = ShortenText(m_label.fontMetrics(), whole, std::max(0, room), cut);
        if (m_label.text() != shown)
            m_label.setText(shown);
        // The tooltip shows the whole text only when the shown text was cut.
        m_label.setToolTip(shown == whole ? QString() : whole);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_label &&
            (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
            Cut();
        // The event is never consumed, so the label still handles its own resize.
        return QObject::eventFilter(watched, event);
    }

private:
    QLabel& m_label;
};

QMargins FrameMargins(const QWidget& window)
{
    auto margins = [](const QWidget& w) {
        const QRect frame = w.frameGeometry();
        const QRect inner = w.geometry();
        // For example, a frame of (0,0)–(809,629) around (5,30)–(804,624) gives the margins 5, 30,
        // 5, 5.
        return QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                        frame.right() - inner.right(), frame.bottom() - inner.bottom());
    };
    QMargins own = margins(window);
    // All-zero margins mean the window manager has not framed the window yet.
    if (!own.isNull())
        return own;
    // Not framed yet: the frame of the window it belongs to, or of another window of the
    // program, as the window manager frames its windows alike.
    for (const QWidget* other : {window.parentWidget() ? window.parentWidget()->window() : nullptr,
                                 static_cast<QWidget*>(QApplication::activeWindow())})
        if (other && other != &window && !margins(*other).isNull())
            return margins(*other);
    // As a last resort, any other top-level widget that has a native window and a frame.
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != &window && other->windowHandle() && !margins(*other).isNull())
            return margins(*other);
    return {};
}

const QScreen* ScreenOf(const QWidget& window)
{
    // A window without a screen falls back to the primary screen, which can itself be null, so
    // callers check.
    if (const QScreen* screen = window.screen())
        return screen;
    return QGuiApplication::primaryScreen();
}

}  // namespace

QString ShortenText(const QFontMetrics& metrics, const QString& text, int width, TextCut cut)
{
    // Each line is elided on its own, so the line breaks stay.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = metrics.elidedText(line, cut == TextCut::Middle ? Qt::ElideMiddle : Qt::ElideRight,
                                  width);
    return lines.join(QLatin1Char('\n'));
}

void ShowShortened(QLabel& label, const QString& text, TextCut cut, int templateChars)
{
    // Looks only among direct children, so calling this again reuses the same shortener and sets
    // the label up only once.
    auto* shortener = label.findChild<CTextShortener*>(kShortenerName, Qt::FindDirectChildrenOnly);
    if (!shortener) {
        shortener = new CTextShortener(label);
        // The text's width is no longer asked of the layout; the template's is.
        QSizePolicy policy = label.sizePolicy();
        policy.setHorizontalPolicy(QSizePolicy::Ignored);
        label.setSizePolicy(policy);
        label.setWordWrap(false);
        // Never lowers an existing minimum. For example, an average character width of 7 with 40
        // template characters gives 280.
        label.setMinimumWidth(
            std::max(label.minimumWidth(), label.fontMetrics().averageCharWidth() * templateChars));
    }
    label.setProperty(kWholeText, text);
    label.setProperty(kCut, static_cast<int>(cut));
    shortener->Cut();
}

int WholeTextWidth(const QWidget& control, const QString& text)
{
    // Measured as the cut measures it, at its fractional width.
    const QFontMetricsF metrics(control.font());
    double widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // Rounded up and then one more pixel, so that the cut leaves the text whole. For example,
    // 123.2 gives 125.
    return static_cast<int>(std::ceil(widest)) + 1;
}

QString WholeText(const QLabel& label)
{
    const QVariant whole = label.property(kWholeText);
    // A label that was never shortened has no property, so its text as shown is returned.
    return whole.isValid() ? whole.toString() : label.text();
}

int ScreenRoomWidth(const QWidget& window)
{
    const QScreen* screen = ScreenOf(window);
    if (!screen)
        return QWIDGETSIZE_MAX;
    const QMargins frame = FrameMargins(window);
    // Never less than 1, even when the frame is wider than the screen.
    return std::max(1, screen->availableGeometry().width() - frame.left() - frame.right());
}

void KeepInsideScreen(QWidget& window)
{
    const QScreen* screen = ScreenOf(window);
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    const QMargins frame = FrameMargins(window);
    const QRect outer = window.geometry().marginsAdded(frame);
    // Pulled left until the right edge fits, then pushed right to the screen's left edge, so a
    // window wider than the screen keeps its left side visible. For example, on a screen 1920
    // wide, a frame at 1500 that is 600 wide moves to 1320.
    int x = std::min(outer.left(), room.right() + 1 - outer.width());
    int y = std::min(outer.top(), room.bottom() + 1 - outer.height());
    x = std::max(x, room.left());
    y = std::max(y, room.top());
    // Moves only when something changed.
    if (x != outer.left() || y != outer.top())
        window.move(x, y);  // a window's position is its frame's
}
