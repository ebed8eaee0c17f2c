// Zorvel: the program's entry.

#include "app/ToolIcons.h"
#include "app/ZorvelApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Qt has set the process locale from the environment; numbers keep their points.
    UseCNumericLocale();
    QApplication::setOrganizationName(QStringLiteral("ZorvelSoft"));
    QApplication::setApplicationName(QStringLiteral("Zorvel"));
    QApplication::setWindowIcon(ApplicationIcon());
    QApplication::setQuitOnLastWindowClosed(false);

    CZorvelApp theApp;
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    if (!theApp.InitInstance(arguments))
        return 1;
    return QApplication::exec();
}
