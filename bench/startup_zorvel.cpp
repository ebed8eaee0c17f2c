// The program's start-up for the comparison: the real start (splash, profile, the main window
// with its bars and panes, the hidden windows), ended once the main window is shown. The
// splash's fixed half second is left out: it is a wait, not work.

#include "app/ZorvelMain.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    StartOptions options;
    options.startupWaitMs = 0;
    return ZorvelMain(argc, argv, options, [] { QCoreApplication::quit(); });
}
