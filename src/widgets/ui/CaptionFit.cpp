#include "widgets/ui/CaptionFit.h"

#include "widgets/ui/TemplateSize.h"
#include "widgets/ui/WindowManagerInfo.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QFontMetrics>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

// openbox names its theme (and a configuration file given on its command line) on the root
// window while it manages the screen.
std::optional<TitleBarTheme> ReadWindowManagerTitleBar()
{
    const std::string theme = WindowManagerRootText("_OB_THEME");
    if (theme.empty())
        return std::nullopt;
    return ReadOpenboxTheme(theme, WindowManagerRootText("_OB_CONFIG_FILE"),
                            ThemeSearchPlaces::FromEnvironment());
}

struct TitleBarState {
    bool read = false;
    std::optional<TitleBarTheme> theme;
};

TitleBarState& State()
{
    static TitleBarState state;
    return state;
}

}  // namespace

const std::optional<TitleBarTheme>& WindowManagerTitleBar()
{
    TitleBarState& state = State();
    if (!state.read) {
        state.read = true;
        state.theme = ReadWindowManagerTitleBar();
    }
    return state.theme;
}

std::optional<TitleBarTheme> SetWindowManagerTitleBar(std::optional<TitleBarTheme> theme)
{
    std::optional<TitleBarTheme> previous = WindowManagerTitleBar();
    State().theme = std::move(theme);
    return previous;
}

int CaptionWidth(const QWidget& window, const QString& caption)
{
    if (const std::optional<TitleBarTheme>& theme = WindowManagerTitleBar()) {
        QFont font(QString::fromStdString(theme->fontFamily));
        // The window manager sets its font at the screen's own resolution where that is finer
        // than the one the program's fonts take.
        double points = theme->fontPoints;
        if (const QScreen* screen = window.screen()) {
            const double logical = screen->logicalDotsPerInchY();
            const double physical = screen->physicalDotsPerInchY();
            if (logical > 0 && physical > logical && physical < 4 * logical)
                points *= physical / logical;
        }
        font.setPointSizeF(points);
        font.setBold(theme->bold);
        font.setItalic(theme->italic);
        const QFontMetrics fm(font);
        // The window manager lays its text out by its own font library, a few per cent apart
        // from ours.
        const int text = fm.horizontalAdvance(caption);
        return TitleBarClientWidth(*theme, text + 2 + text / 20, fm.height());
    }
    // No theme known: room for a caption in a larger bold face, an icon and three buttons on
    // either side of a centred caption, as the common themes lay their title bars out.
    QFont bold = window.font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    return fm.horizontalAdvance(caption) * 7 / 5 + 10 * fm.height();
}

void FitToCaption(QWidget& window)
{
    // A caption wider than the screen is cut by the title bar, as the platform cuts it.
    const int need = std::min(CaptionWidth(window, window.windowTitle()), ScreenRoomWidth(window));
    if (auto* box = qobject_cast<QMessageBox*>(&window)) {
        // A message box fixes its own size from its layout each time it lays itself out, so
        // the room goes into the layout: the button row, which spans the box, is made as wide,
        // and never narrower than its buttons need.
        auto* buttons = box->findChild<QDialogButtonBox*>();
        if (!buttons)
            return;
        // What the box has beside its button row: as laid out, else its layout's margins.
        int margins = 0;
        if (box->isVisible() && buttons->width() > 0) {
            margins = box->width() - buttons->width();
        } else if (const QLayout* layout = box->layout()) {
            const QMargins m = layout->contentsMargins();
            margins = m.left() + m.right();
        }
        const int row = std::max(need - margins, buttons->minimumSizeHint().width());
        if (buttons->minimumWidth() < row)
            buttons->setMinimumWidth(row);
        return;
    }
    if (window.minimumWidth() < need)
        window.setMinimumWidth(need);
}
