#pragma once
// The values of the row list's small dialogs and the rules that keep them in range, without
// the dialogs: the tail dialog (212), the figure deletion (214) and conversion (264) dialogs,
// the row selection dialog (277) and the jump dialog (278). The Qt dialogs bind their
// controls to these values and call the rules when a field is left or a box clicked.

#include "document/DocumentDialogs.h"

#include <string>

// Dialog 212: how many chain points to cut off the tail.
struct TailDialogValues {
    std::string rangeText;
    unsigned n = 0;
    unsigned lower = 0;
    unsigned upper = 10000;
    std::string caption = "Modify moving Trace Chain && Restart BoxTracing.";
    // n within [lower, upper]; false otherwise. A range whose ends are the wrong way round
    // holds nothing.
    bool Valid() const { return lower <= upper && n >= lower && n <= upper; }
};

// The ends of the dialogs' answers besides kDialogCancel: OK, and the apply-to-all button.
inline constexpr int kDialogOk = 1;
inline constexpr int kDialogAll = 6;

// Dialog 264's choice and its erase flag.
struct FigureConvertValues {
    std::string message;
    int choice = -1;
    int erase = 0;
};

// Dialog 277. Start, end, interval and the two checks are kept process-wide between uses.
struct RowSelectValues {
    unsigned start = 0;
    unsigned end = 0;
    unsigned interval = 1;
    int loadFirst = 0;
    int inverse = 0;
    // Set by the caller.
    std::string info;
    unsigned bottom = 0;
    unsigned imageTop = 0;
    unsigned imageBottom = 0;
    int enableLoad = 1;

    void OnOpen();
    void OnStartLeft();
    void OnEndLeft();
    void OnIntervalLeft();
    void OnLoadClicked();
    void Clamp();
};
RowSelectValues& KeptRowSelectValues();

// Dialog 278. The line is kept process-wide between uses; the load box's value lives in the
// program's settings (theProgramSettings.loadAfterJump, read from the profile at start).
struct JumpValues {
    unsigned line = 0;
    int load = 1;
    std::string info;
    unsigned bottom = 0;
    unsigned imageTop = 0;
    unsigned imageBottom = 0;
    int enableLoad = 1;

    void OnOpen() { Clamp(); }
    void OnLineLeft() { Clamp(); }
    void Clamp();
};
unsigned& KeptJumpLine();
