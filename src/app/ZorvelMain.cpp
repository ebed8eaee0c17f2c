#include "app/ZorvelMain.h"

#include "app/MainFrame.h"
#include "shell/CommandMap.h"
#include "widgets/ui/ToolIcons.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <utility>

namespace {

// Calls back, from the event loop, once the main window is first exposed: an exit it asks for
// then takes effect. The window may be exposed while the start still runs, before the loop.
class ShownWatcher : public QObject {
public:
    explicit ShownWatcher(std::function<void()> onShown) : m_onShown(std::move(onShown)) {}

    void Start(QWindow* window)
    {
        if (!m_onShown || !window)
            return;
        m_window = window;
        if (window->isExposed())
            QTimer::singleShot(0, this, [this] { Call(); });
        else
            window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && watched == m_window && m_window->isExposed())
            Call();
        return QObject::eventFilter(watched, event);
    }

private:
    void Call()
    {
        if (m_window)
            m_window->removeEventFilter(this);
        if (auto call = std::exchange(m_onShown, nullptr))
            call();
    }

    std::function<void()> m_onShown;
    QPointer<QWindow> m_window;
};

// What an event handler throws (a command, a drop, a pane's button) is reported, and the
// event loop goes on with the program's state as the handler left it.
class ZorvelApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            ReportCaughtException();
            return false;
        }
    }
};

}  // namespace

int ZorvelMain(int argc, char** argv, StartOptions options, std::function<void()> onShown)
{
    ZorvelApplication app(argc, argv);
    // Qt has set the process locale from the environment; numbers keep their points.
    UseCNumericLocale();
    InstallToolkitTranslations();
    QApplication::setOrganizationName(QStringLiteral("ZorvelSoft"));
    QApplication::setApplicationName(QStringLiteral("Zorvel"));
    QApplication::setWindowIcon(ApplicationIcon());
    QApplication::setQuitOnLastWindowClosed(false);

    ShownWatcher watcher(std::move(onShown));
    CZorvelApp theApp(std::move(options));
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    if (!theApp.InitInstance(arguments))
        return 1;
    watcher.Start(theApp.MainFrame()->windowHandle());
    return QApplication::exec();
}
