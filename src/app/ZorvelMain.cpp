#include "app/ZorvelMain.h"

#include "app/MainFrame.h"
#include "app/ToolIcons.h"
#include "shell/CommandMap.h"

#include <QApplication>
#include <QWindow>

namespace {

// Calls back when a window is first exposed.
class ShownWatcher : public QObject {
public:
    explicit ShownWatcher(std::function<void()> onShown) : m_onShown(std::move(onShown)) {}

    void Check(QWindow* window)
    {
        if (m_onShown && window && window->isExposed()) {
            auto call = std::move(m_onShown);
            m_onShown = nullptr;
            call();
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose)
            Check(qobject_cast<QWindow*>(watched));
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onShown;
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
    if (QWindow* window = theApp.MainFrame()->windowHandle()) {
        window->installEventFilter(&watcher);
        watcher.Check(window);
    }
    return QApplication::exec();
}
