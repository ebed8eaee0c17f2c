#pragma once
// The process-wide settings of image processing: what a run over an image sequence makes of its
// frames (trajectory of bright or dark objects, an averaged background) and how every loaded
// image is treated on output (background subtraction, marks, colour coding, display channel,
// operation with a reference image). The tone and processing panes edit them, the tracking
// panes show the subtraction switch, and the image loader applies them (FrameTreatment.h).
// None is written to the parameter file; they live as long as the program.

#include "platform/FieldCheck.h"

#include <string>

// Processing modes of ProcessChoice and ProcessMode.
enum ProcessKind : int {
    PROCESS_MAX = 0,      // "MAX → 明るい物体の軌跡": running maximum (bright objects)
    PROCESS_MIN = 1,      // "MIN → 暗い物体の軌跡": running minimum (dark objects)
    PROCESS_AVERAGE = 2,  // "加算平均 → 減算用背景": average of the frames as a background
    PROCESS_NONE = 3,     // "なにもしない"
};

// Mark colours of MarkStartColor and MarkEndColor (the colour indices of CDib's marks).
enum MarkColour : int { MARK_RED = 0, MARK_GREEN = 1, MARK_BLUE = 2, MARK_WHITE = 3 };

struct CProcessSettings {
    int ProcessChoice = PROCESS_NONE;  // chosen on the processing pane
    int ProcessMode = PROCESS_NONE;    // of the run in progress; back to none when it ends
    int SubtractBackground = 0;        // subtract the background image from every loaded image
    int SubtractBase = 128;            // output base level added after subtraction
    int SubtractMeanCorrection = 0;    // correct each frame's mean brightness to the background's
    int MarkStart = 0;                 // mark the start (first frame) of the trajectory
    int MarkEnd = 0;                   // mark the end (last frame)
    int MarkStartColor = MARK_RED;
    int MarkEndColor = MARK_BLUE;
    double MarkThreshold = 25.0;  // percent between the base level and the frame's extreme
    int MarkEndPending = 0;       // the step loop took the last queued row: the end mark is due
    int ColorCoding = 0;          // colour-code the MAX trajectory frame by frame
    int OutputChannel = 0;        // 0 as is, 1 RGB, 2 R, 3 G, 4 B, 5 RG, 6 RB, 7 GB
    int ReferenceOperation = 0;   // with the reference image: 0 none, 1 MAX, 2 MIN
};

extern CProcessSettings theProcessSettings;

// The largest SubtractBase: 65535 while the use-original-intensity switch is on, else 255.
int SubtractBaseMaximum();
inline constexpr double kMarkThresholdMin = 5.0;
inline constexpr double kMarkThresholdMax = 90.0;

// The refusals of an output base or a mark threshold out of range (the processing pane's, the
// conversion dialog's threshold): their messages, and the field shows its previous value again.
std::string SubtractBaseRangeMessage();  // "Key-in a valid value: 0 ... %d!\n"
inline constexpr const char* kMarkThresholdRangeMessage = "Key-in a valid value: 5.0 ... 90.0!\n";
inline constexpr platform::RefusedEntry kOutOfRangeEntry = platform::RefusedEntry::PreviousBack;
// The fields' texts.
std::string SubtractBaseText(int base);
std::string MarkThresholdText(double threshold);
