#pragma once
// What a view asks of the main window it sits in: the command maps its commands go on, the tool
// pane shown, the bars a list or an image view acts on, and the status bar's panes. The main
// frame implements it; a view finds it from its window and does without it when that window is
// no frame (a view shown alone in a test).

class CCommandMap;
class QString;
class QWidget;

// Status-bar indicator ids.
inline constexpr int ID_SEPARATOR = 0;
inline constexpr int ID_INDICATOR_CAPS = 0xE701;
inline constexpr int ID_INDICATOR_NUM = 0xE702;
inline constexpr int ID_INDICATOR_SCRL = 0xE703;
inline constexpr int ID_INDICATOR_KANA = 0xE706;

// The dialog bars' ids.
inline constexpr int IDD_ZOOM_SPEED_BAR = 216;
inline constexpr int IDD_IMAGE_TOOL_LOWER = 185;
inline constexpr int IDD_IMAGE_TOOL_UPPER = 215;
inline constexpr int IDD_COLOR_PLATE_BAR = 172;

class CFrameServices {
public:
    // The frame whose window holds `widget`; null when there is none.
    static CFrameServices* Of(const QWidget* widget);

    virtual CCommandMap& Commands() = 0;
    // The map of a view's own commands: they go before the frame's while the view is the active
    // one (the frame's view that had the focus last). The map goes with the view.
    virtual CCommandMap& ViewCommands(const QWidget* view) = 0;
    virtual int ToolPaneKind() const = 0;
    // The file bar's input folder goes to the front of its history.
    virtual void PromoteInputDirectory() = 0;
    // The main bar's base for renumbering rows.
    virtual void ResetRenumberBase() = 0;
    virtual void CommitRenumberBase() = 0;
    virtual void SetStatusIndicators(const int* ids, int count) = 0;
    virtual const int* CurrentIndicators() const = 0;
    virtual void SetPaneText(int pane, const QString& text) = 0;
    // Shows a hidden dialog bar.
    virtual void ShowDialogBar(int id) = 0;
    // Shows the graph window when it is hidden, without activating it.
    virtual void ShowGraphWindow() = 0;

protected:
    ~CFrameServices() = default;
};
