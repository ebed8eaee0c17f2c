#pragma once
// CCiliaView: the main image view, the pane below the file panes on the right of the main
// frame. A CZoomView over a CCiliaViewLogic, which receives the document's hints; after each
// paint that finds the step re-post flag set it queues one step event to itself, and the step
// runs from the event loop once the frame has been shown.

#include "imageview/CiliaViewLogic.h"
#include "shell/PrintLayout.h"
#include "widgets/ui/ViewPrinting.h"
#include "widgets/ui/ZoomView.h"

#include <functional>
#include <memory>

class CCommandMap;

class CShellImageViewBars;
class CZorvelDoc;
class QTimer;

class CCiliaView : public CZoomView, public CPrintable {
    Q_OBJECT
public:
    CCiliaView(CZorvelDoc& doc, QWidget* parent = nullptr);
    // The view with a logic of a subclass's own (later parts of the view).
    CCiliaView(std::unique_ptr<CCiliaViewLogic> logic, QWidget* parent = nullptr);
    ~CCiliaView() override;

    CCiliaViewLogic& Cilia() const { return *m_cilia; }
    // Step events handled so far (for tests).
    int StepsHandled() const { return m_steps; }

    // ----- CZoomViewHost
    void PostStep() override;
    void Activate() override;
    void ShowZoomPosition(int index) override;

    // ----- mouse, keys, cursors, status pane and playback (CiliaViewInput.cpp)
    // The bars the view steers (installed as the shell's image-view link).
    CShellImageViewBars& Bars() const { return *m_bars; }
    void SetCursorShape(int resource) override;
    // The controller's word: it holds the mouse from the press (or the snap onto a handle)
    // until the release.
    bool HasMouseCapture() const override;
    // One playback step: waits on a timer, or asks for the next frame.
    void RunPlaybackStep();
    // The figure status pane's text, shown in the main frame's status bar.
    void ShowFigureStatus();
    QTimer* PlaybackTimer() const { return m_playTimer; }

    // ----- CPrintable: one page, the whole image with its figures fitted to the paper
    int PreparePrintPages(const QSize& area, int dpi) override;
    void PaintPrintPage(QPainter& painter, int page) override;

protected:
    void customEvent(QEvent* event) override;
    void AfterPaint() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // Tab ends the current chain: it does not move the focus.
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void SetUpInput();
    // The right-button popup over a figure: the "Mode" menu while a figure is held, else the
    // "Figure" menu of the picked figure; both end with Customize and Set as stamp.
    void ShowFigurePopup(bool modeMenu, const QPoint& global);
    ViewPoint LogicalOf(const QPointF& client) const;

    std::unique_ptr<CCiliaViewLogic> m_cilia;
    int m_steps = 0;
    std::unique_ptr<CShellImageViewBars> m_bars;
    QTimer* m_playTimer = nullptr;
    // Auto-repeated row steps: key events stamped before this were queued during a step.
    unsigned long long m_stepDoneStamp = 0;
    PrintPlacement m_printPlacement;
};

// Puts the view's tool, edit-mode, stepping and playback commands (and its copy) on the map of
// the view's own commands.
void InstallImageViewCommands(CCiliaView& view, CCommandMap& map);

// Commands of other areas that act on the image view, put on the map of the view's own commands;
// they go with the view.
using ExtraImageViewCommands =
    std::function<void(CCommandMap& map, CZorvelDoc& doc, CCiliaViewLogic& view, QWidget* owner)>;

// Registers the image view as the main frame's image cell.
void RegisterImageView(ExtraImageViewCommands moreCommands = {});
