#pragma once
// What the shell reads and sets on the document beyond the members CZorvelDoc holds, and what
// it needs of subsystems built later (tracking switches, the figure lists, the figure-kind
// bar). Each member stands in for the owner's own; when an owner has it, it takes over here.
// There is one of it in the program (DocExtras()).

#include <array>
#include <functional>
#include <string>

struct ToolEntry;

struct CShellDocExtras {
    // ----- run state the close sequence stops
    // A queued tracking run is going (the tracking panes' QueueRunFlag).
    int queueRunFlag = 0;
    // The document holds a box tracker object; deleting it is the document's.
    bool hasBoxTracker = false;
    std::function<void()> deleteBoxTracker;
    std::function<void()> rebuildVisibleFigureLists;
    // The figure-kind bar shows a tool-table row again.
    std::function<void(const ToolEntry*)> refreshKindRow;

    // ----- read by the idle pass
    // Rows picked for the panes' runs, by WorkCountIndex (filled on HINT_COUNT_WORK_ROWS).
    std::array<int, 7> workCounts{};
    int movieSelect = 0;  // the bending pane's "選択(Movie)"
    bool hasBackground = false;
    std::string samplingText;
    int samplingValid = 0;
    // Process-wide switches of the tracking panes.
    int smoothing = 0;
    int fixedBox = 0;
    int weightedLsq = 0;
    int frameLimit = 0;

    // ----- bars
    int activeLayer = 0;  // 0 image layer, 1 reference layer
    // The row whose colour a colour menu edits; null for the paint colour.
    const ToolEntry* colorTarget = nullptr;
    std::string outputFolder;
    std::string outputPattern = "*.*";
    int inputFilterIndex = 0;
};

CShellDocExtras& DocExtras();

// The counter of rows picked for a pane kind and select flag (flag tested as flag & 3):
// (0|1, 0) 0; (0|1, set) 1; (4, 0) 2; (4, set) and 7: 3; (5, 0) 4; (5, set) 5; others 6.
int WorkCountIndex(int paneKind, int flag);
