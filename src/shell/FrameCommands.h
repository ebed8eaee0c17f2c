#pragma once
// The main frame's own commands without its window: most go to the document as update hints,
// which the image view and the row list carry out; a few act on the document's state (the
// erase brush, the tracking stop, the subtraction background). Each comes with its update
// handler (enabled and checked state).

class CCommandMap;
class CElement;
class CZorvelDoc;
struct CShellDocExtras;

// What the commands need of the frame's other windows.
class CFrameCommandHost {
public:
    virtual ~CFrameCommandHost() = default;
    virtual bool GraphFrameVisible() const = 0;
    virtual void ShowGraphFrame(bool show) = 0;
    virtual bool MessageFrameVisible() const = 0;
    virtual void ShowMessageFrame(bool show) = 0;
};

// The hint and its int payload of a spread command (144, 145, 150, 151).
struct SpreadCommand {
    int command;
    int hint;
    int kind;
    // The counter of checked rows that must be above 0 (CheckCounterOf a pane kind and flag).
    int countIndex;
};
const SpreadCommand* FindSpreadCommand(int command);

// The first "Box-Select" figure of the reference layer, or null; `rotated` tells whether it
// has an angle (then nothing is copied).
CElement* SelectionBox(CZorvelDoc& doc, bool& rotated);

// Clears the subtraction background (33073).
void ClearSubtractionBackground(CZorvelDoc& doc);

// While a pane's frame run goes (AppState().m_bFrameRunGoing), every command but those that
// only show or hide windows and bars is disabled: opening, closing, editing, tracking,
// switching the tool pane or starting another run would pull the document from under it. The
// program's end stays: the close ends the run before it asks anything.
bool FrameRunBlocks(int command);

void RegisterFrameMessageCommands(CCommandMap& map, CZorvelDoc& doc, CShellDocExtras& extras,
                                  CFrameCommandHost& host);
