#pragma once
// The input file list's right-button menu, chosen from as a user does in the workflow tests.

#include "browser/ui/FileListView.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QMenu>
#include <QTimer>
#include <functional>

namespace testsupport {

// The action of a menu path (sub-menu > item) in a menu; an empty `sub` names an item of the
// menu itself. With `reachable` the item and its sub-menu must both be enabled.
inline QAction* FindMenuAction(QMenu& menu, const QString& sub, const QString& item,
                               bool reachable = false)
{
    for (QAction* a : menu.actions()) {
        if (sub.isEmpty() && !a->menu() && a->text() == item)
            return !reachable || a->isEnabled() ? a : nullptr;
        if (!sub.isEmpty() && a->menu() && a->text() == sub)
            for (QAction* b : a->menu()->actions())
                if (b->text() == item)
                    return !reachable || (a->isEnabled() && b->isEnabled()) ? b : nullptr;
    }
    return nullptr;
}

// The right button on the input file list; `use` gets the menu, closed already, at the first
// turn of the menu's own event loop, as a quick user's choice comes: nothing queued after the
// menu came up has run yet.
inline void WithInputListMenu(CFinpView& list, const std::function<void(QMenu&)>& use)
{
    struct ShowWatch : QObject {
        std::function<void(QMenu&)> use;
        bool done = false;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            auto* menu = qobject_cast<QMenu*>(watched);
            if (!done && menu && event->type() == QEvent::Show) {
                done = true;
                QTimer::singleShot(0, menu, [this, menu] {
                    menu->close();
                    use(*menu);
                });
            }
            return false;
        }
    } watch;
    watch.use = use;
    qApp->installEventFilter(&watch);
    QWidget* viewport = list.Report()->viewport();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            viewport->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(viewport, &event);
    qApp->removeEventFilter(&watch);
}

// The right button on the input file list, then `sub` > `item` of its menu (an empty `sub`: the
// item of the menu itself); false when the item was not there or not enabled.
inline bool ChooseFromInputListMenu(CFinpView& list, const QString& sub, const QString& item)
{
    bool chosen = false;
    WithInputListMenu(list, [&](QMenu& menu) {
        if (QAction* action = FindMenuAction(menu, sub, item, true)) {
            chosen = true;
            action->trigger();
        }
    });
    return chosen;
}

// Whether `sub` > `item` of the input file list's menu is there and enabled (nothing chosen).
inline bool InputListMenuItemEnabled(CFinpView& list, const QString& sub, const QString& item)
{
    bool enabled = false;
    WithInputListMenu(
        list, [&](QMenu& menu) { enabled = FindMenuAction(menu, sub, item, true) != nullptr; });
    return enabled;
}

}  // namespace testsupport
