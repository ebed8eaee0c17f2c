#pragma once
// The tool sets the bars load (buttons in order), the bars of the main window, and what a
// right click on a bar's button does: open a colour menu on a figure kind's colour, or show
// or hide another bar.

#include <vector>

struct ToolEntry;

// One place on a bar: a button, a separator, or a separator that carries a combo box.
struct ToolButton {
    enum Kind { Button, Separator, Combo };
    int id = 0;
    Kind kind = Button;
};

struct ToolSet {
    int resource = 0;
    int buttonWidth = 17;
    int buttonHeight = 16;
    std::vector<ToolButton> buttons;
};

// Null for an unknown resource.
const ToolSet* FindToolSet(int resource);
// Every command id of every tool set, once each, ascending.
std::vector<int> AllToolSetCommands();

enum class BarClass { Main, File, Draw, Palette };

struct BarInfo {
    const char* title;
    int resource;  // the tool set loaded at creation (also the bar's id)
    BarClass barClass;
    int floatY;          // where the bar is put when it floats at creation (x 50)
    int viewCommand;     // the view menu's show/hide
    int dockCommand;     // the view menu's docking on/off; 0 for none
    bool topBottomOnly;  // docks only at the top or the bottom
};

// The eleven tool bars in creation order: "Main", "DirInp", the palettes "Diagnosis",
// "Oscon tools", "For moving cells", "AutoTracking", "StereoPair", "Zoom", "ページめくり", and
// "Draw tools", "Select tools".
const std::vector<BarInfo>& MainFrameBars();
const BarInfo* FindBar(const char* title);

// The tool sets of the two layer-dependent bars.
inline constexpr int kDrawToolsImageLayer = 225;
inline constexpr int kDrawToolsRefLayer = 159;
inline constexpr int kDiagnosisImageLayer = 226;
inline constexpr int kDiagnosisRefLayer = 197;

// What a right click on a button does.
enum class BarToggle {
    None,
    ImageTool,
    FigureKind,
    Diagnosis,
    Oscon,
    Tracking,
    Moving,
    Select,
    Stereo,
    Draw,
    ZoomSpeed
};

struct RightClickAction {
    int menu = 0;                 // 174, 178 or 200; 0 for no colour menu
    ToolEntry* target = nullptr;  // the row whose colour the menu edits; null: paint colour
    int menuLayer = -1;           // menu 174: the layer whose item is checked
    BarToggle toggle = BarToggle::None;
    // The bar's own right-button handling follows (it does not after menu 174 of a draw bar
    // or after any colour menu of a palette).
    bool defaultFollows = true;
};

RightClickAction DrawBarRightClick(int button, int activeLayer);
RightClickAction PaletteRightClick(int button, int activeLayer, int movieEllipse);
