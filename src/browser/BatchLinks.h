#pragma once
// What the batch commands need of parts that live elsewhere (the main frame's calculation panes
// and the set-up dialogs of the ui layer). The application fills these at start-up; a command
// whose link is missing is greyed. The image view's sequence step is reached through the
// document's hint bus (browser/BatchSequence.h) and needs no link.

#include "browser/BatchAnalysis.h"
#include "browser/BatchCalc.h"

#include <functional>
#include <string>

class CCalcV;

struct CBatchLinks {
    // Switches the tool pane to a calculation kind (0, 4, 5, 6) and returns its pane; null
    // when there is none. `previousKind` receives the kind shown before.
    std::function<CCalcV*(int kind, int* previousKind)> switchToCalcPane;
    // Switches the tool pane back after an analysis run.
    std::function<void(int kind)> switchToolPane;
    // The item and parameter dialogs of a batch calculation over `firstPath`: fill `items`
    // and `table` (ApplyItemRules) and the pane's record; false on cancel.
    std::function<bool(int kind, CCalcV& pane, const std::string& firstPath, CBatchItems& items,
                       CBatchKeyTable& table)>
        setUpCalculation;
    // The measurement (mode 0) or FFT (mode 2) set-up over `count` frames; false on cancel.
    std::function<bool(int mode, int count, CImageMeasureSetup& setup)> setUpAnalysis;
    // Whether the FFT batch can run (the sequence step's per-frame transform of the region).
    bool fftAvailable = false;
};
extern CBatchLinks theBatchLinks;
