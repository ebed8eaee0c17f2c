// The program's start-up for the comparison: the real start (splash, profile, the main window
// with its bars and panes, the hidden windows), ended once the main window is shown.
// Argument 1 is the splash's least time in milliseconds: 500 as shipped, 0 to leave that wait
// out and measure the work alone.

#include "app/ZorvelMain.h"

#include <QCoreApplication>

#include <cstdlib>

int main(int argc, char** argv)
{
    StartOptions options;
    if (argc > 1) {
        options.startupWaitMs = std::atoi(argv[1]);
        // The program itself sees no arguments.
        argv[1] = nullptr;
        argc = 1;
    }
    // exit, not quit: a quit asks the windows to close first, and the main frame may refuse.
    return ZorvelMain(argc, argv, options, [] { QCoreApplication::exit(0); });
}
