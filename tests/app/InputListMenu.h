#pragma once
// The input file list's right-button menu, chosen from as a user does in the workflow tests.

#include "browser/ui/FileListView.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>

namespace testsupport {

// The action of a menu path (sub-menu > item) in a menu.
inline QAction* FindMenuAction(QMenu& menu, const QString& sub, const QString& item)
{
    for (QAction* a : menu.actions())
        if (a->menu() && a->text() == sub)
            for (QAction* b : a->menu()->actions())
                if (b->text() == item)
                    return b;
    return nullptr;
}

// The right button on the input file list, then `sub` > `item` of its menu; false when the
// item was not there or not enabled.
inline bool ChooseFromInputListMenu(CFinpView& list, const QString& sub, const QString& item)
{
    bool chosen = false;
    QTimer menuWatch;
    menuWatch.setInterval(5);
    QObject::connect(&menuWatch, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || chosen)
            return;
        QAction* action = FindMenuAction(*menu, sub, item);
        menu->close();
        if (!action || !action->isEnabled())
            return;
        chosen = true;
        action->trigger();
    });
    menuWatch.start();
    QWidget* viewport = list.Report()->viewport();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            viewport->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(viewport, &event);
    return chosen;
}

}  // namespace testsupport
