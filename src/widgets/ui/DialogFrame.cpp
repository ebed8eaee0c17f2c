#include "widgets/ui/DialogFrame.h"

#include "widgets/ui/CaptionFit.h"
#include "widgets/ui/TemplateSize.h"
#include "widgets/ui/WindowManagerInfo.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QLayout>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QVariant>
#include <QWindow>

#include <algorithm>

namespace {

const QString kFilterName = QStringLiteral("DialogFrame");
// The minimum size a dialog's own code gave it, kept the first time its size is fixed.
const char* const kOwnMinimum = "_zorvel_own_minimum";

QSize OwnMinimum(QDialog& dialog)
{
    const QVariant kept = dialog.property(kOwnMinimum);
    if (kept.isValid())
        return kept.toSize();
    const QSize own = dialog.minimumSize();
    dialog.setProperty(kOwnMinimum, own);
    return own;
}

// The dialog laid out anew for what it shows now (a run's window comes back with another
// caption), as wide as its caption needs, and held at that size: its template's, since the texts
// it shows are cut to their places (TemplateSize.h), and never wider than its screen.
void FitAndFix(QDialog& dialog)
{
    if (UserSizesDialog(dialog) || qobject_cast<QMessageBox*>(&dialog)) {
        // A message box fixes its own size from its layout, which the caption's width widens.
        FitToCaption(dialog);
        if (UserSizesDialog(dialog) && dialog.width() > ScreenRoomWidth(dialog))
            dialog.resize(ScreenRoomWidth(dialog), dialog.height());
        return;
    }
    // A layout that fixes the window's size itself would drop the caption's width; the size is
    // held here instead.
    if (QLayout* layout = dialog.layout();
        layout && layout->sizeConstraint() == QLayout::SetFixedSize)
        layout->setSizeConstraint(QLayout::SetDefaultConstraint);
    dialog.setMinimumSize(OwnMinimum(dialog));
    dialog.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    FitToCaption(dialog);
    dialog.adjustSize();
    // A layout whose hint falls short of what its spanning parts need at least.
    const QSize size = dialog.size().expandedTo(dialog.minimumSizeHint());
    dialog.setFixedSize(std::min(size.width(), ScreenRoomWidth(dialog)), size.height());
}

// The dialog whose platform window `window` is.
QDialog* DialogOf(const QWindow* window)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowHandle() == window)
            return qobject_cast<QDialog*>(widget);
    return nullptr;
}

class CDialogFrame : public QObject {
public:
    explicit CDialogFrame(QObject* parent) : QObject(parent) { setObjectName(kFilterName); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
            case QEvent::Show:
                if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isWindow()) {
                    // Before the dialog's own show fills it in: as wide as its caption, its
                    // own minimum kept first.
                    OwnMinimum(*dialog);
                    FitToCaption(*dialog);
                } else if (watched->isWindowType()) {
                    // The dialog filled in and laid out, its platform window about to go up.
                    if (QDialog* shown = DialogOf(static_cast<QWindow*>(watched)))
                        GoingUp(*shown);
                }
                break;
            case QEvent::Resize:
                // A dialog that grows once it is up (a file dialog's rows filled in) stays
                // inside the screen.
                if (auto* dialog = qobject_cast<QDialog*>(watched);
                    dialog && dialog->isWindow() && dialog->isVisible())
                    KeepInsideScreen(*dialog);
                break;
            case QEvent::WindowTitleChange:
                if (auto* dialog = qobject_cast<QDialog*>(watched);
                    dialog && dialog->isWindow() && dialog->isVisible())
                    FitAndFix(*dialog);
                break;
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static void GoingUp(QDialog& dialog)
    {
        OfferTitleAndCloseBoxOnly(dialog);
        FitAndFix(dialog);
        // Placed over its owner for the size it had before it was fitted.
        KeepInsideScreen(dialog);
        // A window manager gives the keyboard to a new dialog of the program, but not to one
        // of a tool bar's type that leaves the other windows open to the user.
        if (!dialog.isModal())
            dialog.activateWindow();
    }
};

}  // namespace

void FrameDialogsAsThePlatform()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->findChild<QObject*>(kFilterName, Qt::FindDirectChildrenOnly))
        return;
    app->installEventFilter(new CDialogFrame(app));
}

bool UserSizesDialog(const QDialog& dialog)
{
    return qobject_cast<const QFileDialog*>(&dialog) ||
           qobject_cast<const QPrintPreviewDialog*>(&dialog);
}
