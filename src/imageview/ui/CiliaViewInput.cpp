// CCiliaView: mouse, wheel-free keys, cursors, the figure status pane, the view's commands and
// playback on a timer. The decisions are the controller's (imageview/ImageEditController).

#include "imageview/ui/CiliaView.h"

#include "document/ZorvelDoc.h"
#include "figure/KeyState.h"
#include "imageview/ui/ImageViewBars.h"
#include "shell/CommandIds.h"
#include "shell/CommandMap.h"
#include "shell/ZoomSpeedBar.h"
#include "widgets/ui/FrameServices.h"
#include "widgets/ui/LockKeys.h"
#include "widgets/ui/StepEvent.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <map>

namespace {

// Only the left button, Shift and Control are carried over; other buttons and modifiers are
// dropped, so a press with only the right button gives left == false.
EditMods ModsOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    EditMods mods;
    mods.left = buttons & Qt::LeftButton;
    mods.shift = modifiers & Qt::ShiftModifier;
    mods.control = modifiers & Qt::ControlModifier;
    return mods;
}

// Figure drags ask for Shift and Caps Lock (squares, bars along an axis) through CKeyState:
// while the view handles an input event, Shift is that event's and Caps Lock the keyboard's
// lock state. Where that state cannot be read, the answer of the state installed before stands.
class CEventKeyState : public CKeyState {
public:
    // SetKeyState installs this object and returns the one it replaces, which the destructor puts
    // back; nested instances must therefore end in reverse order of creation, as scoped locals do.
    explicit CEventKeyState(Qt::KeyboardModifiers modifiers)
        : m_shift(modifiers.testFlag(Qt::ShiftModifier)), m_previous(SetKeyState(this))
    {
    }
    ~CEventKeyState() override { SetKeyState(m_previous); }
    CEventKeyState(const CEventKeyState&) = delete;
    CEventKeyState& operator=(const CEventKeyState&) = delete;
    bool IsShiftDown() const override { return m_shift; }
    bool IsCapsLockOn() const override
    {
        const LockKeyState locks = ReadLockKeys();
        if (locks.known)
            return locks.caps;
        // With the lock state unreadable, Caps Lock is taken from the state installed before, and
        // counts as off when there was none.
        return m_previous && m_previous->IsCapsLockOn();
    }

private:
    bool m_shift;
    const CKeyState* m_previous;
};

// Reads the live keyboard and mouse state, for menu and command handlers that run without an input
// event of their own.
EditMods CurrentMods()
{
    return ModsOf(QGuiApplication::queryKeyboardModifiers(), QGuiApplication::mouseButtons());
}

// Keys not listed map to Other, which keyPressEvent passes on to the base view untouched.
EditKey KeyOf(int key)
{
    switch (key) {
        case Qt::Key_Escape:
            return EditKey::Escape;
        case Qt::Key_Delete:
            return EditKey::Delete;
        case Qt::Key_Left:
            return EditKey::Left;
        case Qt::Key_Right:
            return EditKey::Right;
        case Qt::Key_Up:
            return EditKey::Up;
        case Qt::Key_Down:
            return EditKey::Down;
        case Qt::Key_Space:
            return EditKey::Space;
        case Qt::Key_Backspace:
            return EditKey::Backspace;
        case Qt::Key_Tab:
            return EditKey::Tab;
        case Qt::Key_Shift:
            return EditKey::Shift;
        case Qt::Key_B:
            return EditKey::B;
        case Qt::Key_C:
            return EditKey::C;
        case Qt::Key_E:
            return EditKey::E;
        case Qt::Key_H:
            return EditKey::H;
        case Qt::Key_L:
            return EditKey::L;
        case Qt::Key_M:
            return EditKey::M;
        case Qt::Key_P:
            return EditKey::P;
        case Qt::Key_R:
            return EditKey::R;
        case Qt::Key_V:
            return EditKey::V;
        case Qt::Key_X:
            return EditKey::X;
        case Qt::Key_Y:
            return EditKey::Y;
        case Qt::Key_Z:
            return EditKey::Z;
        default:
            return EditKey::Other;
    }
}

// The program's own cursor pictures: a cross-hair with a small mark telling the state.
QCursor MakeCursor(int resource)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    auto cross = [&p](QColor colour) {
        p.setPen(QPen(Qt::white, 3));
        p.drawLine(16, 2, 16, 30);
        p.drawLine(2, 16, 30, 16);
        p.setPen(QPen(colour, 1));
        p.drawLine(16, 2, 16, 30);
        p.drawLine(2, 16, 30, 16);
    };
    p.setRenderHint(QPainter::Antialiasing, false);
    // Each case draws on the transparent 32 by 32 pixmap; all but the eyedropper share the centre
    // hot spot at (16,16), while the eyedropper returns early with its hot spot at the tip of its
    // line (1,30).
    switch (resource) {
        case IDC_CURSOR_CAPTURE:
            cross(Qt::black);
            p.setPen(QPen(Qt::black, 1));
            p.drawRect(12, 12, 8, 8);
            break;
        case IDC_CURSOR_ERASE:
        case IDC_CURSOR_ERASE_TAIL:
            cross(Qt::darkRed);
            p.setPen(QPen(Qt::red, 2));
            p.drawLine(20, 20, 29, 29);
            p.drawLine(29, 20, 20, 29);
            if (resource == IDC_CURSOR_ERASE_TAIL)
                p.drawLine(20, 24, 31, 24);
            break;
        case IDC_CURSOR_EYEDROP:
            p.setPen(QPen(Qt::black, 2));
            p.drawLine(1, 30, 20, 11);
            p.setBrush(Qt::darkGray);
            p.drawEllipse(18, 4, 10, 10);
            return QCursor(pixmap, 1, 30);
        case IDC_CURSOR_REPAINT:
            cross(Qt::black);
            p.fillRect(20, 20, 10, 10, Qt::darkYellow);
            break;
        case IDC_CURSOR_COPYMOVE:
            cross(Qt::black);
            p.setPen(QPen(Qt::darkBlue, 1));
            p.drawRect(19, 19, 7, 7);
            p.drawRect(23, 23, 7, 7);
            break;
        case IDC_CURSOR_BOX_STAMP:
            cross(Qt::darkGreen);
            p.setPen(QPen(Qt::darkGreen, 1));
            p.drawRect(8, 8, 16, 16);
            break;
        case IDC_CURSOR_ELLIPSE_STAMP:
            cross(Qt::darkGreen);
            p.setPen(QPen(Qt::darkGreen, 1));
            p.drawEllipse(8, 8, 16, 16);
            break;
        default:  // drawing
            cross(Qt::black);
            break;
    }
    return QCursor(pixmap, 16, 16);
}

// Each resource's cursor is built once on first request and kept for the program's life; the
// returned reference stays valid because std::map never moves its elements on insertion.
const QCursor& CursorFor(int resource)
{
    static std::map<int, QCursor> cursors;
    auto it = cursors.find(resource);
    if (it == cursors.end())
        it = cursors.emplace(resource, MakeCursor(resource)).first;
    return it->second;
}

// Passed with a count of 2; ShowFigureStatus and focusInEvent write the figure text into pane 1.
const int kFigureIndicators[] = {0, ID_INDICATOR_FIGURE};

}  // namespace

// Mouse tracking lets moves without a pressed button reach the controller, which keeps the cursor
// and status current while hovering; the single-shot timer turns each playback delay into one
// posted step.
void CCiliaView::SetUpInput()
{
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_bars = std::make_unique<CShellImageViewBars>(*this);
    m_cilia->Edit().SetBars(m_bars.get());
    SetImageViewLink(m_bars.get());
    m_playTimer = new QTimer(this);
    m_playTimer->setSingleShot(true);
    connect(m_playTimer, &QTimer::timeout, this, [this] { PostStep(); });
    // The Zoom & Speed bar follows every zoom the view makes.
    connect(this, &CZoomView::zoomChanged, this,
            [](int index) { ZoomSpeedBar().SetZoomPosition(index); });
}

// Client pixels are shifted by the scroll positions: a click at (10,20) with the horizontal bar at
// 100 and the vertical at 0 gives (110,20).
ViewPoint CCiliaView::LogicalOf(const QPointF& client) const
{
    const QPoint p = client.toPoint();
    return {horizontalScrollBar()->value() + p.x(), verticalScrollBar()->value() + p.y()};
}

bool CCiliaView::HasMouseCapture() const
{
    return m_cilia->Edit().HasCapture();
}

// The shape comes from the controller's current cursor resource, not from the argument.
void CCiliaView::SetCursorShape(int resource)
{
    (void)resource;
    viewport()->setCursor(CursorFor(m_cilia->Edit().CursorResource()));
}

void CCiliaView::ShowFigureStatus()
{
    CFrameServices* frame = CFrameServices::Of(this);
    if (!frame)
        return;
    // The comparison is by address, so the layout is installed only when the frame shows some
    // other indicator array.
    if (frame->CurrentIndicators() != kFigureIndicators)
        frame->SetStatusIndicators(kFigureIndicators, 2);
    frame->SetPaneText(1, QString::fromStdString(m_cilia->Edit().FigureStatusText()));
}

// Gaining focus resets the figure pane to the empty text until the next mouse or key event fills
// it.
void CCiliaView::focusInEvent(QFocusEvent* event)
{
    CZoomView::focusInEvent(event);
    if (CFrameServices* frame = CFrameServices::Of(this)) {
        frame->SetStatusIndicators(kFigureIndicators, 2);
        frame->SetPaneText(1, QString::fromLatin1(kFigureStatusEmpty));
    }
}

void CCiliaView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        CZoomView::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // The key state stays installed for the controller call and is restored when keys leaves scope
    // at the end of the handler.
    CEventKeyState keys(event->modifiers());
    m_cilia->Edit().OnLButtonDown(LogicalOf(event->position()),
                                  ModsOf(event->modifiers(), event->buttons()));
    viewport()->setCursor(CursorFor(m_cilia->Edit().CursorResource()));
    ShowFigureStatus();
}

void CCiliaView::mouseMoveEvent(QMouseEvent* event)
{
    CEventKeyState keys(event->modifiers());
    m_cilia->Edit().OnMouseMove(LogicalOf(event->position()),
                                ModsOf(event->modifiers(), event->buttons()));
    viewport()->setCursor(CursorFor(m_cilia->Edit().CursorResource()));
    ShowFigureStatus();
}

void CCiliaView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        // While a figure is held the right button offers the "Mode" menu, over a picked figure
        // the "Figure" menu, elsewhere the zoom menu. Each arms the zoom point first.
        const QPoint at = event->position().toPoint();
        const QPoint global = event->globalPosition().toPoint();
        // A particular result of OnRButtonUp selects the Mode menu; otherwise a picked figure gets
        // the Figure menu, and in any other case the base view handles the release.
        if (m_cilia->OnRButtonUp({at.x(), at.y()}) == 158) {
            ShowFigurePopup(true, global);
            return;
        }
        if (m_cilia->Edit().PickedFigure()) {
            ShowFigurePopup(false, global);
            return;
        }
        CZoomView::mouseReleaseEvent(event);
        return;
    }
    if (event->button() != Qt::LeftButton) {
        CZoomView::mouseReleaseEvent(event);
        return;
    }
    CEventKeyState keys(event->modifiers());
    m_cilia->Edit().OnLButtonUp(LogicalOf(event->position()),
                                ModsOf(event->modifiers(), event->buttons()));
    viewport()->setCursor(CursorFor(m_cilia->Edit().CursorResource()));
    ShowFigureStatus();
}

void CCiliaView::ShowFigurePopup(bool modeMenu, const QPoint& global)
{
    CImageEditController& edit = m_cilia->Edit();
    auto* menu = new QMenu(this);
    // The menu deletes itself when closed; when the view is hidden it is never shown and is freed
    // through deleteLater instead.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    std::vector<int> ids;
    if (modeMenu) {
        menu->setObjectName(QStringLiteral("ModeMenu"));
        menu->setTitle(QStringLiteral("Mode"));
        for (int id = ID_CMD_MODE_FIRST; id <= ID_CMD_MODE_LAST; ++id)
            ids.push_back(id);
    } else {
        menu->setObjectName(QStringLiteral("FigureMenu"));
        menu->setTitle(QStringLiteral("Figure"));
    }
    ids.push_back(ID_CMD_FIGURE_EDIT);
    ids.push_back(ID_CMD_SET_AS_STAMP);
    // Indexed by id minus ID_CMD_MODE_FIRST, so its entries must follow the mode command range in
    // order.
    static const char* const kModeNames[] = {"Expand",   "Move",  "Rotate",      "H_Expand",
                                             "V_Expand", "Erase", "Stop [Space]"};
    for (int id : ids) {
        // The separator falls only between the mode items and Customize, so the Figure menu, which
        // lacks mode items, has none.
        if (id == ID_CMD_FIGURE_EDIT && modeMenu)
            menu->addSeparator();
        const bool modeItem = id >= ID_CMD_MODE_FIRST && id <= ID_CMD_MODE_LAST;
        const QString text =
            modeItem ? QString::fromLatin1(kModeNames[id - ID_CMD_MODE_FIRST])
                     : QString::fromUtf8(CommandMenuText(id).data(), CommandMenuText(id).size());
        QAction* item = menu->addAction(text);
        // Plain items: the Mode menu shows no tick for the current mode.
        item->setEnabled(edit.CommandState(id).enabled);
        // The id is captured by value; the modifiers are read when the item is triggered, not when
        // the menu was built.
        connect(item, &QAction::triggered, this, [this, id] {
            CImageEditController& e = m_cilia->Edit();
            e.RunCommand(id, CurrentMods());
            viewport()->setCursor(CursorFor(e.CursorResource()));
            viewport()->update();
        });
    }
    if (isVisible())
        menu->popup(global);
    else
        menu->deleteLater();
}

void CCiliaView::keyPressEvent(QKeyEvent* event)
{
    const EditKey key = KeyOf(event->key());
    // A Shift press goes to the base view here; only its release reaches the controller, through
    // keyReleaseEvent.
    if (key == EditKey::Other || key == EditKey::Shift) {
        CZoomView::keyPressEvent(event);
        return;
    }
    // Held arrows: repeats queued while a row was loading are dropped, so nothing runs on
    // after the key is released.
    const bool repeat = event->isAutoRepeat();
    // Example: an Up press stamped 1000 whose step took 250 ms sets m_stepDoneStamp to 1250, so
    // auto-repeats of Up or Down stamped before 1250 are accepted and dropped without running.
    if (repeat && (key == EditKey::Up || key == EditKey::Down) &&
        event->timestamp() < m_stepDoneStamp) {
        event->accept();
        return;
    }
    QElapsedTimer took;
    took.start();
    CEventKeyState keys(event->modifiers());
    m_cilia->Edit().OnKeyDown(key, repeat, ModsOf(event->modifiers(), Qt::NoButton));
    if (key == EditKey::Up || key == EditKey::Down)
        m_stepDoneStamp = event->timestamp() + static_cast<unsigned long long>(took.elapsed());
    viewport()->setCursor(CursorFor(m_cilia->Edit().CursorResource()));
    viewport()->update();
    ShowFigureStatus();
    event->accept();
}

void CCiliaView::keyReleaseEvent(QKeyEvent* event)
{
    // Only a real Shift release is passed on; auto-repeated releases are ignored, and every
    // release still reaches the base view.
    if (event->key() == Qt::Key_Shift && !event->isAutoRepeat())
        m_cilia->Edit().OnKeyUp(EditKey::Shift, ModsOf(event->modifiers(), Qt::NoButton));
    CZoomView::keyReleaseEvent(event);
}

bool CCiliaView::focusNextPrevChild(bool)
{
    return false;
}

void CCiliaView::RunPlaybackStep()
{
    const bool control = QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
    const int result = m_cilia->Edit().PlaybackStep(control);
    // A positive result is a delay in milliseconds: the timer fires once and posts the next step.
    // A negative result with the repost flag clear posts the step at once; zero starts nothing
    // here.
    if (result > 0)
        m_playTimer->start(result);
    else if (result < 0 && !m_cilia->m_bStepRepost)
        PostStep();  // no frame was loaded: the paint will not ask for the next step
}

void InstallImageViewCommands(CCiliaView& view, CCommandMap& map)
{
    std::vector<int> ids;
    // Every id in the range that the controller reports it handles gets a run handler and a state
    // handler; ids it does not handle are not registered.
    for (int id = ID_CMD_CAPTURE; id <= 57634; ++id)
        if (CImageEditController::HandlesCommand(id))
            ids.push_back(id);
    CImageEditController& edit = view.Cilia().Edit();
    for (int id : ids)
        map.Set(
            id,
            [&view, &edit, id] {
                // Like the menu items, a command reads the live modifiers, then refreshes the
                // cursor and repaints, since the controller's cursor can change with the command.
                edit.RunCommand(id, CurrentMods());
                view.viewport()->setCursor(CursorFor(edit.CursorResource()));
                view.viewport()->update();
            },
            [&edit, id](CmdUI& ui) {
                // All three flags are copied from the controller on each update, so the menus and
                // bars follow its state without any caching here.
                const EditCommandState s = edit.CommandState(id);
                ui.enabled = s.enabled;
                ui.checked = s.checked;
                ui.keepCheck = s.keepCheck;
            });
}
