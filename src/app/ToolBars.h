#pragma once
// The main window's tool bars: the "Main" bar with the renumber-base combo, the "DirInp" bar
// with the folder and file-pattern combos, the "Draw tools" bar and the palettes. Their
// buttons are the shared command actions; a right click on a figure tool opens a colour menu
// for that kind, and a right click on some palette buttons shows or hides another bar.

#include "app/ToolWindowFocus.h"
#include "document/UpdateHints.h"
#include "shell/FileBarLogic.h"
#include "shell/ToolSets.h"

#include <QComboBox>
#include <QToolBar>
#include <functional>

class CCommandActions;
class CZorvelDoc;

// What the bars need of the main window.
class CBarHost {
public:
    virtual ~CBarHost() = default;
    virtual CZorvelDoc& Document() = 0;
    virtual void ToggleBar(BarToggle bar) = 0;
    virtual void SetStatusMessage(const QString& text) = 0;
    // The paint colour of the image tool bar (the swatch of colour menus without a row).
    virtual QColor PaintColor() = 0;
    // The image view, which a press on a bar of the drawing tools makes the active view.
    virtual const QWidget* ImageView() const = 0;
    // A press on a bar of the drawing tools (a button, a separator, a gap, the handle), docked
    // or floating: the image view becomes the active view and, with the frame made the active
    // window, has the keyboard.
    virtual void ActivateImageView() = 0;
};

// A tool bar that floats in a small frame of its own: the window manager's title bar with the
// bar's title, whole, and a close box, which hides the bar (no minimise, no maximise). However it
// came to float (taken out of its dock by a drag, floated by the program, or put back by a saved
// layout), it floats so. A double click on that title docks it again where it was docked; a drag
// of the title that ends over a docking place of its frame docks it there. Floating, a tool bar
// has a dynamic size: its buttons are laid out again in as many rows as its frame's width needs,
// the frame as high as the rows; a dialog bar (a bar holding a dialog's controls) keeps the size
// of its controls.
class CFloatingToolBar : public QToolBar {
    Q_OBJECT
public:
    // Floating, a tool bar's buttons leave the keyboard with the frame; a dialog bar's controls
    // take it as a dialog's do.
    CFloatingToolBar(const QString& title, QWidget* parent,
                     FloatingKind kind = FloatingKind::ToolBar);

    void setVisible(bool visible) override;
    // Takes the bar out of its dock: a tool window of the frame, the top left of its frame at a
    // screen point.
    void FloatAt(const QPoint& topLeft);
    // Docks the floating bar again in its frame where it was docked (the frame's top when it
    // never was); false when it stays floating (docking is off for it).
    bool DockAgain();
    // Docks the floating bar in the docking area of its frame under a screen point, if any: in
    // the row under the point, at the place among its bars where the bar's window stands
    // (`place`, its top left on the screen), whole (the bars that no longer fit in that row
    // begin a new one).
    bool DockOver(const QPoint& pointer, const QPoint& place);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Docks the bar in an area, `place` having put it in the frame's rows.
    bool DockIn(Qt::ToolBarArea area, const std::function<void()>& place);
    // In the small frame of the window manager's, not docked and not carried by a drag.
    bool Framed() const;
    // Floating, the buttons in rows as wide as the frame; docked, in the row as the bar lays
    // them out.
    void WrapButtons();
    FloatingKind m_kind;
    bool m_bWrapping = false;
};

class CZorvelToolBar : public CFloatingToolBar {
    Q_OBJECT
public:
    CZorvelToolBar(const BarInfo& info, CCommandActions& actions, CBarHost& host, QWidget* parent);

    // Loads a tool set into the bar; 0, or -1 for an unknown set (the bar keeps its buttons).
    // A bar that fills lazily makes its buttons when it is first shown.
    int ReloadToolSet(int resource);
    int ToolSetId() const { return m_toolSet; }
    // Makes the buttons of the set now if they are still to be made (a floating bar takes the
    // size they need).
    void EnsureButtons();
    void setVisible(bool visible) override;
    const BarInfo& Info() const { return m_info; }
    // The action of the button of a command on this bar; null when the bar has none.
    QAction* ButtonAction(int id) const;

    // Docking on all sides, or (off) none: the bar then stays where it floats.
    void SetDockingAllowed(bool allowed);
    bool DockingAllowed() const { return allowedAreas() != Qt::NoToolBarArea; }

    // The colour menu for a right-click result (menus 174, 178, 200), at a screen point.
    void ShowColorMenu(const RightClickAction& action, const QPoint& globalPos);
    // The swatch colour of a colour menu's target.
    QColor SwatchColor(const ToolEntry* target);
    // The menu last built by ShowColorMenu (for tests); null before.
    QMenu* LastColorMenu() const { return m_lastMenu; }
    // Menus open modal; tests switch that off to look at them.
    static bool s_execMenus;
    // The layer whose item the last colour menu 174 checks (-1 before any).
    static int ColorMenuLayer() { return s_colorMenuLayer; }

    // What a right click on the button of `id` does on this bar (no menu shown).
    virtual RightClickAction RightClick(int id) { return {}; }
    // Carries out a right click (menu or toggle).
    void OnRightButton(int id, const QPoint& globalPos);

protected:
    virtual QWidget* MakeCombo(int id) { return nullptr; }
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Bars without combos wait with their buttons until they are shown.
    bool m_bLazy = false;
    // A press anywhere on the bar makes the image view the active view before the press acts
    // (the bars of the drawing tools): the buttons show the commands as the image view gives
    // them.
    bool m_bActivatesImageView = false;
    bool eventFilter(QObject* watched, QEvent* event) override;
    CBarHost& Host() { return m_host; }
    CCommandActions& Actions() { return m_actions; }
    int AverageCharWidth() const;

private:
    const BarInfo& m_info;
    CCommandActions& m_actions;
    CBarHost& m_host;
    int m_toolSet = 0;
    bool m_bButtonsPending = false;
    Qt::ToolBarAreas m_dockAreas;
    QMenu* m_lastMenu = nullptr;
    static int s_colorMenuLayer;
};

class CDrawToolBar : public CZorvelToolBar {
    Q_OBJECT
public:
    CDrawToolBar(const BarInfo& info, CCommandActions& actions, CBarHost& host, QWidget* parent);
    RightClickAction RightClick(int id) override;
};

class CToolPaletteBar : public CZorvelToolBar {
    Q_OBJECT
public:
    CToolPaletteBar(const BarInfo& info, CCommandActions& actions, CBarHost& host, QWidget* parent);
    RightClickAction RightClick(int id) override;
};

class CMainToolBar : public CZorvelToolBar {
    Q_OBJECT
public:
    CMainToolBar(const BarInfo& info, CCommandActions& actions, CBarHost& host, QWidget* parent);

    // Rows were loaded: the history holds only the document's renumber base.
    void ResetRenumberBase();
    // Before renumbering: 1 when the combo held a number and it became the document's
    // renumber base, else 0 (after the message; the combo then shows "0").
    int CommitRenumberBase();
    QComboBox* RenumberCombo() const { return m_combo; }

    // The renumber-base history, shared by the program.
    static CRenumberHistory& History();

protected:
    QWidget* MakeCombo(int id) override;

private:
    void Refill(int selected);
    QComboBox* m_combo = nullptr;
};

class CFileToolBar : public CZorvelToolBar {
    Q_OBJECT
public:
    CFileToolBar(const BarInfo& info, CCommandActions& actions, CBarHost& host, QWidget* parent);

    // Rows were loaded: the document's input folder goes first in the "DirHistBar" history.
    void PromoteInputDirectory();
    void OnInputFilterChosen();
    void OnOutputFilterChosen();
    void SelectInputFilter(int index);
    // "End edit": the output pattern when it was edited, else the folder when it was.
    void CommitPendingEdit();
    bool HasPendingEdit() const { return m_bFolderEdited || m_bOutputEdited; }
    void CommitFolder();
    void CommitOutputPattern();
    // The document's input patterns changed (the user formats did): the combo is filled again.
    void SetInputFilters(const std::vector<std::string>& patterns, int selected);
    // The folder combo shows a folder history (up to its first empty entry), the first chosen.
    void FillFolderCombo(const std::vector<std::string>& folders);

    QComboBox* FolderCombo() const { return m_folder; }
    QComboBox* InputCombo() const { return m_input; }
    QComboBox* OutputCombo() const { return m_output; }
    // The document's input patterns.
    const std::vector<std::string>& InputFilters();

    // The output pattern slots, shared by the program.
    static COutputPatternSlots& OutputSlots();

protected:
    QWidget* MakeCombo(int id) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillOutputCombo(int selected);
    void Broadcast(int hint, std::string folder, std::string pattern);
    TextPair m_pair;
    QComboBox* m_folder = nullptr;
    QComboBox* m_input = nullptr;
    QComboBox* m_output = nullptr;
    bool m_bFolderEdited = false;
    bool m_bOutputEdited = false;
};
