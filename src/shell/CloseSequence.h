#pragma once
// Closing the main window: stop what runs (the runs registered in RunStops(), then the
// document's own), drop the pending step calls, write the profile, and only then let the
// document ask its save questions. A cancelled question keeps the program running with the
// profile already written and the runs stopped.

#include <functional>

class CZorvelDoc;
struct CShellDocExtras;

enum class CloseStop {
    BoxTracking,     // box tracing was stopped and its tracker dropped
    Run,             // a processing run or playback was stopped
    Worker,          // the tracking queue ended, its worker told to stop and ended
    ReleaseSources,  // nothing ran: the row list closes the image sources
};

// The first case that applies: box tracking, a run, a tracking run or worker, else the release.
CloseStop StopRunsForClose(CZorvelDoc& doc, CShellDocExtras& extras);

// The frame's parts of the close.
class CCloseSteps {
public:
    virtual ~CCloseSteps() = default;
    virtual void RemovePendingSteps() = 0;
    virtual void SaveFrameSettings() = 0;
    // The document's questions; false when the user cancelled one.
    virtual bool CanCloseFrame() = 0;
};

// True when the frame may go. False also while a registered run told to stop still finishes
// its file in hand: `closeAgain` is called once every such run has ended, and nothing else of
// the close has happened yet.
bool RunCloseSequence(CZorvelDoc& doc, CShellDocExtras& extras, CCloseSteps& steps,
                      std::function<void()> closeAgain);
