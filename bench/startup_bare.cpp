// A bare Qt program for the start-up comparison: an empty main window, ended once it is shown.

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QWindow>

namespace {
class Quit : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = qobject_cast<QWindow*>(watched);
        if (event->type() == QEvent::Expose && window && window->isExposed())
            QCoreApplication::quit();
        return false;
    }
};
}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    Quit quit;
    window.show();
    window.windowHandle()->installEventFilter(&quit);
    if (window.windowHandle()->isExposed())
        return 0;
    return QApplication::exec();
}
