/*
 * Keeps the main frame's frames owned only while a dialog is up, and hides and restores them
 * around the main frame's minimising. One application-wide event filter sees show, hide and
 * state-change events of every top-level window. The main frame's state changes drive
 * OwnerStateChanged, a frame's show names the owner again while owned, and a dialog's show or last
 * hide flips SetOwnership. On an X display a native filter watches the root window's stacking list
 * and queues KeepAboveOwner, which raises frames the stack puts below the main frame. m_owned,
 * m_ownerMinimised and each Frame's two flags are shared by all these paths.
 */
#include "app/OwnedFrames.h"

#include "widgets/ui/WindowManagerInfo.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <set>
#include <utility>

COwnedFrames::COwnedFrames(QWidget& owner) : QObject(&owner), m_owner(owner)
{
    // Installed on the application rather than on the frames, so it also sees dialogs and message
    // boxes created later.
    qApp->installEventFilter(this);
    // Off an X display no native filter goes in, so KeepAboveOwner runs only when SetOwnership or
    // OwnerStateChanged queues it.
    if (OnXDisplay()) {
        WatchRootProperties();
        qApp->installNativeEventFilter(this);
    }
}

COwnedFrames::~COwnedFrames()
{
    // The application object may already be gone when this object is destroyed late in shutdown.
    if (qApp) {
        qApp->removeNativeEventFilter(this);
        qApp->removeEventFilter(this);
    }
}

void COwnedFrames::Add(QWidget& frame)
{
    // A QPointer entry turns null if its frame is destroyed, and every loop below skips such
    // entries.
    m_frames.push_back(Frame{&frame});
}

COwnedFrames::Frame* COwnedFrames::Find(const QWidget* window)
{
    auto it = std::find_if(m_frames.begin(), m_frames.end(),
                           [window](const Frame& f) { return f.window == window; });
    return it == m_frames.end() ? nullptr : &*it;
}

const COwnedFrames::Frame* COwnedFrames::Find(const QWidget* window) const
{
    return const_cast<COwnedFrames*>(this)->Find(window);
}

bool COwnedFrames::IsShown(const QWidget& frame) const
{
    const Frame* f = Find(&frame);
    // Example: with the main frame minimised, OwnerStateChanged has hidden the frame, so isVisible
    // is false but hiddenWithOwner is true, and the result is true.
    return frame.isVisible() || (f && f->hiddenWithOwner);
}

void COwnedFrames::Show(QWidget& frame, bool show)
{
    Frame* f = Find(&frame);
    // Hiding clears hiddenWithOwner so the frame does not come back when the main frame is
    // restored.
    if (!show) {
        if (f)
            f->hiddenWithOwner = false;
        frame.hide();
        return;
    }
    // While the main frame is minimised the frame is only marked; OwnerStateChanged shows it on
    // restore. A widget never added is shown at once.
    if (f && m_ownerMinimised) {
        f->hiddenWithOwner = true;
        return;
    }
    // Set before show so the frame comes up without taking focus.
    frame.setAttribute(Qt::WA_ShowWithoutActivating);
    frame.show();
}

bool COwnedFrames::IsDialog(const QWidget* window) const
{
    // The main frame, its frames and non-window widgets never count, so their own show and hide
    // never switch ownership.
    if (!window || !window->isWindow() || window == &m_owner || Find(window))
        return false;
    const Qt::WindowType type = window->windowType();
    // Menus, tooltips and splash windows are ruled out before the modal test, so even a modal one
    // is not a dialog.
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen)
        return false;
    // Any other modal top-level window counts as well, whatever its window type.
    return type == Qt::Dialog || type == Qt::Sheet || window->isModal();
}

bool COwnedFrames::DialogUp(const QWidget* leaving) const
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [&](const QWidget* w) {
        // `leaving` is skipped so the dialog being hidden cannot keep the frames owned on its own
        // account.
        return w != leaving && w->isVisible() && IsDialog(w);
    });
}

void COwnedFrames::SetOwnership(bool owned)
{
    // Example: a message box shown while a dialog is up calls this with true again, and nothing
    // happens.
    if (owned == m_owned)
        return;
    m_owned = owned;
    for (const Frame& f : m_frames)
        if (f.window)
            SetWindowOwner(*f.window, owned ? &m_owner : nullptr);
    // Unowned, the frames are no longer kept above the main frame by the window manager, so a
    // stacking check is queued to run after the current event.
    if (!owned)
        QTimer::singleShot(0, this, [this] { KeepAboveOwner(); });
}

bool COwnedFrames::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Every path returns false, so no event is ever consumed; only these three types are examined.
    if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::WindowStateChange)
        return false;
    auto* window = qobject_cast<QWidget*>(watched);
    if (!window || !window->isWindow())
        return false;
    // For the main frame only a state change matters; its show and hide pass through.
    if (window == &m_owner) {
        if (type == QEvent::WindowStateChange)
            OwnerStateChanged();
        return false;
    }
    if (Frame* f = Find(window)) {
        // Only a change made with the frames unowned and the main frame up is recorded, so
        // minimising that follows the main frame's own is not mistaken for the user's.
        if (type == QEvent::WindowStateChange && !m_owned && !m_ownerMinimised &&
            !m_owner.isMinimized())
            f->minimisedAlone = window->isMinimized();
        if (type == QEvent::Show && m_owned) {
            // Named before the window goes up and again once the toolkit has put it up (it
            // names no owner for a window of a frame's kind).
            SetWindowOwner(*window, &m_owner);
            // The QPointer covers a frame deleted before the timer fires, and m_owned is checked
            // again because the last dialog may have closed meanwhile.
            QTimer::singleShot(0, this, [this, frame = QPointer<QWidget>(window)] {
                if (frame && m_owned)
                    SetWindowOwner(*frame, &m_owner);
            });
        }
        return false;
    }
    if (!IsDialog(window))
        return false;
    // A dialog's show event comes before its window goes up: the frames are owned by then, so
    // the window manager puts the dialog above the owner and all it owns.
    if (type == QEvent::Show)
        SetOwnership(true);
    else if (type == QEvent::Hide && !DialogUp(window))
        SetOwnership(false);
    return false;
}

void COwnedFrames::OwnerStateChanged()
{
    const bool minimised = m_owner.isMinimized();
    // State changes that leave the minimised bit alone, such as maximising, change nothing.
    if (minimised == m_ownerMinimised)
        return;
    m_ownerMinimised = minimised;
    for (Frame& f : m_frames) {
        if (!f.window)
            continue;
        if (minimised) {
            // Frames the user minimised alone are neither hidden nor marked, so restore brings
            // back only those hidden here.
            if (f.window->isVisible() && !f.minimisedAlone) {
                f.hiddenWithOwner = true;
                f.window->hide();
            }
        } else if (f.hiddenWithOwner) {
            f.hiddenWithOwner = false;
            // Any minimised state the frame picked up while the main frame was down is cleared, so
            // it returns open.
            f.window->setWindowState(f.window->windowState() & ~Qt::WindowMinimized);
            f.window->setAttribute(Qt::WA_ShowWithoutActivating);
            f.window->show();
        }
    }
    // The restored main frame may come up over the frames, so a stacking check is queued.
    if (!minimised)
        QTimer::singleShot(0, this, [this] { KeepAboveOwner(); });
}

bool COwnedFrames::nativeEventFilter(const QByteArray& type, void* message, qintptr*)
{
    // m_checkQueued folds a burst of stacking-list changes into one queued check: five changes
    // before the loop idles give one KeepAboveOwner.
    if (type == "xcb_generic_event_t" && !m_checkQueued &&
        IsRootPropertyChange(message, "_NET_CLIENT_LIST_STACKING")) {
        m_checkQueued = true;
        QTimer::singleShot(0, this, [this] { KeepAboveOwner(); });
    }
    return false;
}

void COwnedFrames::KeepAboveOwner()
{
    // Cleared first so a stacking change seen after this point queues a fresh check.
    m_checkQueued = false;
    // Owned, the frames are kept above the owner by the window manager.
    if (m_owned || m_ownerMinimised || !m_owner.isVisible() || m_owner.isMinimized() ||
        !m_owner.testAttribute(Qt::WA_WState_Created))
        return;
    // The window manager's stacking list runs bottom first, so entries after `owner` lie above the
    // main frame.
    const std::vector<unsigned long> stack = WindowStackingOrder();
    const auto owner = std::find(stack.begin(), stack.end(), m_owner.internalWinId());
    // A main frame not yet in the list gets no lifting.
    if (owner == stack.end())
        return;
    // With a window of another program above the owner, lifting a frame would lift it above
    // that window too.
    std::set<unsigned long> ours;
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w->testAttribute(Qt::WA_WState_Created))
            ours.insert(w->internalWinId());
    // Any window above the main frame that is not a top-level window of this program stops the
    // whole lift.
    if (std::any_of(owner + 1, stack.end(), [&](unsigned long id) { return !ours.count(id); }))
        return;
    std::vector<std::pair<std::ptrdiff_t, QWidget*>> below;
    for (const Frame& f : m_frames) {
        if (!f.window || !f.window->isVisible() || f.window->isMinimized() ||
            !f.window->testAttribute(Qt::WA_WState_Created))
            continue;
        // Only frames found below the main frame are lifted; those above it or missing from the
        // list stay where they are.
        const auto at = std::find(stack.begin(), owner, f.window->internalWinId());
        if (at != owner)
            below.emplace_back(at - stack.begin(), f.window);
    }
    // Lowest first: the frames keep their order among themselves.
    std::sort(below.begin(), below.end());
    for (const auto& [level, window] : below)
        RaiseWindow(*window);
}
