/*
 * Implements the platform's user-interface calls on Qt. Message boxes are built from the
 * platform's icon and button sets, run modally, and their pressed button is mapped back to a
 * platform answer. BoxOwner picks each box's parent so the box stands over the window in use.
 * Status texts go to a sink the main frame sets, and posted calls are queued onto the application
 * object's event loop.
 */
#include "app/QtUiHandler.h"

#include "app/MainFrame.h"
#include "app/ZorvelApp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMetaObject>

using platform::Answer;
using platform::Buttons;
using platform::Icon;

QMessageBox::Icon QtUiHandler::ToQtIcon(Icon icon)
{
    // Icon::None and any value outside the enumeration give NoIcon.
    switch (icon) {
        case Icon::Information:
            return QMessageBox::Information;
        case Icon::Warning:
            return QMessageBox::Warning;
        case Icon::Error:
            return QMessageBox::Critical;
        case Icon::Question:
            return QMessageBox::Question;
        case Icon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons QtUiHandler::ToQtButtons(Buttons buttons)
{
    // A value outside the enumeration falls back to Ok alone.
    switch (buttons) {
        case Buttons::Ok:
            return QMessageBox::Ok;
        case Buttons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case Buttons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case Buttons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case Buttons::RetryCancel:
            return QMessageBox::Retry | QMessageBox::Cancel;
        case Buttons::AbortRetryIgnore:
            return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
}

Answer QtUiHandler::FromQtButton(int button)
{
    // exec returns the standard button that closed the box; Ok and any value not listed answer Ok.
    switch (button) {
        case QMessageBox::Cancel:
            return Answer::Cancel;
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        case QMessageBox::Retry:
            return Answer::Retry;
        case QMessageBox::Abort:
            return Answer::Abort;
        case QMessageBox::Ignore:
            return Answer::Ignore;
        default:
            return Answer::Ok;
    }
}

namespace {

// A question answered only by its buttons: a Yes/No box has no Cancel, so Escape does nothing and
// its close box is off (a window manager that keeps the box still closes nothing with it). Every
// other box takes Escape and its close box as its Cancel, as the message box does.
class CAnswerBox : public QMessageBox {
public:
    CAnswerBox(Icon icon, const QString& caption, const QString& text, StandardButtons buttons,
               QWidget* owner)
        : QMessageBox(icon, caption, text, buttons, owner),
          m_bButtonsOnly(buttons == (QMessageBox::Yes | QMessageBox::No))
    {
        if (m_bButtonsOnly)
            setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowCloseButtonHint);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Escape is accepted and dropped here so QMessageBox never turns it into a close.
        if (m_bButtonsOnly && event->matches(QKeySequence::Cancel)) {
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override
    {
        if (m_bButtonsOnly) {
            // Ignoring keeps a Yes/No box open whatever asked it to close.
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }

private:
    const bool m_bButtonsOnly;
};

}  // namespace

Answer QtUiHandler::MessageBox(std::string_view text, std::string_view caption, Icon icon,
                               Buttons buttons)
{
    QString body = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // Texts from the old program end in "\n" for its console-like boxes; a box needs none.
    while (body.endsWith(QLatin1Char('\n')))
        body.chop(1);
    // The box lives on the stack; exec runs a nested event loop until a button is pressed.
    CAnswerBox box(ToQtIcon(icon),
                   QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())), body,
                   ToQtButtons(buttons), BoxOwner());
    return FromQtButton(box.exec());
}

QWidget* QtUiHandler::BoxOwner()
{
    // An open modal dialog comes first, so the box stands above it and not behind it.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    QWidget* owner = QApplication::activeWindow();
    // A bar never owns a box: the box would stand over the bar, wherever it floats.
    while (owner && owner->windowType() == Qt::Tool && owner->parentWidget())
        owner = owner->parentWidget()->window();
    // With no active window, the main frame is used only while visible; otherwise the box has no
    // parent.
    if (!owner)
        if (CZorvelApp* app = CZorvelApp::Instance(); app && app->MainFrame())
            if (app->MainFrame()->isVisible())
                owner = app->MainFrame();
    return owner;
}

void QtUiHandler::Beep(int)
{
    // The type is ignored; every beep is the same system beep.
    QApplication::beep();
}

void QtUiHandler::SetStatusText(int pane, std::string_view text)
{
    // Texts sent before a sink is set are dropped.
    if (m_statusSink)
        m_statusSink(pane, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void QtUiHandler::SetWaitCursor(bool on)
{
    // Qt's override cursor is a stack, so each call with true needs one with false to undo it.
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void QtUiHandler::Post(std::function<void()> call)
{
    // Queued onto the application object, the call runs later in that object's thread, even when
    // posted from another thread.
    QMetaObject::invokeMethod(qApp, std::move(call), Qt::QueuedConnection);
}
