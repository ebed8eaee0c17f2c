#pragma once
// The program's run: Qt, numbers in the C locale, the program's names and icon, the application
// started from the command line, then the event loop.

#include "app/ZorvelApp.h"

#include <functional>

// `onShown` runs from the event loop once the main window is first on the screen (start-up
// measurements use it).
int ZorvelMain(int argc, char** argv, StartOptions options = StartOptions(),
               std::function<void()> onShown = {});
