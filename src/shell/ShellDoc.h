#pragma once
// What the shell reads and sets that has no owner yet: the tracking panes' process-wide
// switches, the document's box tracker, the bending pane's movie selection and the subtraction
// background. The tracking and image-processing parts own these when they are built; until
// then they live here, and there is one of it in the program (DocExtras()).
// Everything the document object holds (its layer, colour target, counters, sampling state,
// input and output patterns) is read from the document itself.

#include "tracking/ChainRun.h"

#include <functional>
#include <memory>

struct CShellDocExtras {
    // ----- run state the close sequence stops
    // A queued tracking run is going (the tracking panes' QueueRunFlag).
    int queueRunFlag = 0;
    // The queue run going has shown its box for an image that cannot be tracked (once a run).
    bool queueUnfitImageTold = false;
    // The document holds a box tracker object; deleting it is the document's.
    bool hasBoxTracker = false;
    std::function<void()> deleteBoxTracker;
    // The chain-tracing worker while it runs or until its end was reported (the document's
    // thread handle).
    std::unique_ptr<CChainWorker> chainWorker;

    // ----- read by the idle pass
    int movieSelect = 0;  // the bending pane's "選択(Movie)"
    // Process-wide switches of the tracking panes.
    int smoothing = 0;
    int fixedBox = 0;
    int weightedLsq = 0;
    int frameLimit = 0;
    // The swimming-cell tracking pane's "[ ! ]で設定": the next registered tracking box sets the
    // fixed box size; the figure-kind bar clears it after such a registration.
    int fixedSizeSet = 0;
};

CShellDocExtras& DocExtras();
