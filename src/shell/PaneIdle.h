#pragma once
// The idle pass's update of the shown tool pane: which check boxes follow the counts of rows
// picked for a run, and which controls are enabled, by pane kind. Controls are named by their
// dialog ids; the pane applies the result to its own controls.

#include <array>
#include <string>
#include <vector>

class CZorvelDoc;
struct CShellDocExtras;

// What the document and the process-wide switches say.
struct PaneIdleInputs {
    std::array<int, 7> workCounts{};
    int movieSelect = 0;
    int queueRunFlag = 0;
    int smoothing = 0;
    int hasBackground = 0;
    int movieGrid = 0;
    int fixedBox = 0;
    int weightedLsq = 0;
    int frameLimit = 0;
    std::string samplingText;
    int samplingValid = 0;
};

// The pane's own members, as its data exchange last stored them.
struct PaneIdleMembers {
    int itemChoice = 0;      // swimming-path pane: radio group 1157 .. 1168, 0 .. 10
    int intervalChoice = 0;  // swimming-path pane: 0 "1", 1 "2", 2 "n ="
    int boxSelect = 0;       // swimming-path pane: "選択（Ｂｏｘ）" (1172)
};

struct ControlFlag {
    int id;
    bool on;
    bool operator==(const ControlFlag&) const = default;
};

struct PaneIdleState {
    std::vector<ControlFlag> checks;
    std::vector<ControlFlag> enables;
    // The tone pane shows the sampling text and whether the sampled value is valid.
    bool toneReference = false;
    std::string samplingText;
    int samplingValid = 0;
};

PaneIdleInputs CollectPaneIdleInputs(const CZorvelDoc& doc, const CShellDocExtras& extras);
PaneIdleState ComputePaneIdleState(int kind, const PaneIdleInputs& in, const PaneIdleMembers& pane);
