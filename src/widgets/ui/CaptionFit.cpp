#include "widgets/ui/CaptionFit.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QLayout>
#include <QMessageBox>

namespace {

const QString kFilterName = QStringLiteral("CaptionFit");

class CCaptionFit : public QObject {
public:
    explicit CCaptionFit(QObject* parent) : QObject(parent) { setObjectName(kFilterName); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Show || type == QEvent::WindowTitleChange) &&
            watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && qobject_cast<QDialog*>(widget) &&
                (type == QEvent::Show || widget->isVisible()))
                FitToCaption(*widget);
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

int CaptionWidth(const QWidget& window, const QString& caption)
{
    // Title bars set the caption in a bold face of their own, often a little wider than the
    // window's; the icon and three buttons are about a line high each, and margins and gaps
    // take the rest.
    QFont bold = window.font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    return fm.horizontalAdvance(caption) * 5 / 4 + 6 * fm.height();
}

void FitToCaption(QWidget& window)
{
    const int need = CaptionWidth(window, window.windowTitle());
    if (auto* box = qobject_cast<QMessageBox*>(&window)) {
        // A message box fixes its own size from its layout each time it lays itself out, so
        // the room goes into the layout: the button row, which spans the box, is made as wide.
        auto* buttons = box->findChild<QDialogButtonBox*>();
        if (!buttons)
            return;
        int margins = 0;
        if (const QLayout* layout = box->layout()) {
            const QMargins m = layout->contentsMargins();
            margins = m.left() + m.right();
        }
        if (buttons->minimumWidth() < need - margins)
            buttons->setMinimumWidth(need - margins);
        return;
    }
    if (window.minimumWidth() < need)
        window.setMinimumWidth(need);
}

void FitDialogsToCaptions()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->findChild<QObject*>(kFilterName, Qt::FindDirectChildrenOnly))
        return;
    app->installEventFilter(new CCaptionFit(app));
}
