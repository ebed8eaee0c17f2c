#pragma once
// The program's main window: the tool bars, the status bar and the four dialog bars around four
// nested splitters (the tool pane over the row list on the left; the folder trees and file
// lists over the image view on the right). It shows the document's state in its title, switches
// the tool pane, and runs the close sequence: stop the runs, drop pending steps, write the
// profile, then let the document ask its questions.

#include "app/ToolBars.h"
#include "shell/CloseSequence.h"
#include "shell/PaneSwitcher.h"
#include "tracking/ChainRun.h"
#include "widgets/ui/FrameServices.h"
#include "widgets/ui/ViewRegistry.h"

#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class CCommandActions;
class CDialogBar;
class CPrintable;
class CViewPrinting;
class CLockSplitterWnd;
class CZorvelDoc;
namespace platform {
class Profile;
}

// Calls into the bars, replaceable by tests.
struct CFrameHooks {
    // The image tool bar's paint colour, after switching that bar to RGB (colour menus).
    std::function<QColor()> paintColor;
    // The figure-kind bar recounts its selected rows before it is shown or hidden.
    std::function<void()> recountKindSelection;
    // The colour plate was shown or hidden: the image tool bar's button follows.
    std::function<void(bool shown)> colorPlateToggled;
    // The graph window, hidden, is shown for a measurement's results.
    std::function<void()> showGraphWindow;
};

class CMainFrame : public QMainWindow,
                   public CFrameServices,
                   public CPaneHost,
                   public CBarHost,
                   public CCloseSteps {
    Q_OBJECT
public:
    struct Options {
        // The least time from the frame's creation to its return, which keeps the splash up.
        int startupWaitMs = 500;
    };

    CMainFrame(CZorvelDoc& doc, platform::Profile& profile, CCommandActions& actions,
               Options options);
    ~CMainFrame() override;

    CZorvelDoc& Document() override { return m_doc; }
    CCommandActions& Actions() { return m_actions; }
    CCommandMap& Commands() override;
    CCommandMap& ViewCommands(const QWidget* view) override;
    CFrameHooks& Hooks() { return m_hooks; }

    // ----- title
    void UpdateTitleText();

    // ----- the tool pane
    int SwitchToolPane(int kind) { return m_switcher->SwitchToolPane(kind); }
    void CommitPaneParams() { m_switcher->CommitPaneParams(); }
    CPaneSwitcher& Switcher() { return *m_switcher; }
    int ToolPaneKind() const override { return m_switcher->Kind(); }
    QWidget* ToolPaneWidget() const { return m_pane; }

    // ----- views and splitters
    QWidget* View(FrameView view) const;
    // 'A' (columns), 'B' (tool pane over row list), 'C' (files over image), 'D' (four panes).
    CLockSplitterWnd* Splitter(char which) const;
    // The active view: the view or tool pane that had the focus last (null before any had).
    // The print commands print it when it can be printed.
    QWidget* ActiveView();
    CPrintable* ActivePrintable();
    CViewPrinting& Printing() { return *m_printing; }

    // ----- bars
    CZorvelToolBar* Bar(const char* title) const;
    const std::vector<CZorvelToolBar*>& Bars() const { return m_bars; }
    CMainToolBar* MainBar() const;
    CFileToolBar* FileBar() const;
    void PromoteInputDirectory() override;
    void ResetRenumberBase() override;
    void CommitRenumberBase() override;
    // The dialog bars (216, 185, 215, 172): floating tool windows above the frame.
    CDialogBar* DialogBar(int id) const;
    // Shows a hidden dialog bar (the shift tables' first use shows "Zoom & Speed").
    void ShowDialogBar(int id) override;
    void ShowGraphWindow() override;
    // Shows a hidden bar and hides a shown one.
    void ToggleBarVisible(QWidget* bar);
    void ToggleBar(BarToggle bar) override;
    // The tool sets of the "Diagnosis" and "Draw tools" bars for a layer.
    void ReloadLayerToolSets(int layer);

    // ----- status bar
    void SetStatusIndicators(const int* ids, int count) override;
    void SetDefaultStatusIndicators();
    // Lights the CAP, NUM, SCRL and kana panes shown by the lock keys' state (idle pass).
    void UpdateLockIndicators();
    const int* CurrentIndicators() const override { return m_indicators; }
    // Repaints done by SetStatusIndicators (for tests).
    int IndicatorRepaints() const { return m_indicatorRepaints; }
    void SetPaneText(int pane, const QString& text) override;
    QString PaneText(int pane) const;
    void SetStatusMessage(const QString& text) override { SetPaneText(0, text); }
    QColor PaintColor() override;
    const QWidget* ImageView() const override { return View(FrameView::ImageView); }
    void ActivateImageView() override;

    // ----- menus
    // The menu of a title, added at the end of the menu bar (or before the menu `before`) when
    // it does not exist yet.
    QMenu* Menu(const QString& title, const QString& before = {});

    // ----- closing
    void SaveFrameSettings() override;
    void RemovePendingSteps() override;
    bool CanCloseFrame() override;

    // ----- CPaneHost
    CToolPane* CurrentPane() override;
    void SaveLayout() override;
    void DestroyPane() override;
    CToolPane* CreatePane(int kind) override;
    void RestoreLayout() override;

signals:
    // The close went through: the program ends.
    void frameClosed();
    void filesDropped(const QStringList& paths);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    QMenu* createPopupMenu() override { return nullptr; }
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateBars();
    void CreateDialogBars();
    void ShowBarSet(int set);
    void CreateClient();
    void CreateMenus();
    void RegisterFrameCommands();
    void CreateDialogBarAt(CDialogBar* bar, int dx, int dy);
    void SaveDialogBars();
    void RestoreDialogBars();
    QWidget* MakeView(FrameView view, QWidget* parent);
    QWidget* BarWidgetOf(BarToggle bar) const;
    // The view or tool pane that holds a widget, or null.
    QWidget* ViewHolding(QWidget* widget) const;

    CZorvelDoc& m_doc;
    platform::Profile& m_profile;
    CCommandActions& m_actions;
    Options m_options;
    CFrameHooks m_hooks;

    CLockSplitterWnd* m_splitterA = nullptr;
    CLockSplitterWnd* m_splitterB = nullptr;
    CLockSplitterWnd* m_splitterC = nullptr;
    CLockSplitterWnd* m_splitterD = nullptr;
    QPointer<QWidget> m_pane;
    QList<int> m_savedA, m_savedB;
    std::unique_ptr<CPaneSwitcher> m_switcher;
    std::vector<std::pair<FrameView, QWidget*>> m_views;
    QPointer<QWidget> m_activeView;
    std::unique_ptr<CViewPrinting> m_printing;

    std::vector<CZorvelToolBar*> m_bars;
    std::vector<CDialogBar*> m_dialogBars;
    // The tracking worker's messages become figures and reports here.
    std::unique_ptr<CChainTracking> m_chainTracking;

    QLabel* m_messagePane = nullptr;
    std::vector<QLabel*> m_indicatorPanes;
    const int* m_indicators = nullptr;
    int m_indicatorRepaints = 0;
};
