#pragma once
// One QAction per command id, shared by the menus and bars: its text, icon, tool tip and
// status text come from the command's texts, triggering it runs the command's handler, and
// the idle pass sets its enabled and checked state from the command's update handler.

#include "shell/CommandMap.h"

#include <QAction>
#include <QHash>
#include <QObject>

class CCommandActions : public QObject {
    Q_OBJECT
public:
    explicit CCommandActions(QObject* parent = nullptr);

    CCommandMap& Map() { return m_map; }
    // The action of an id, made on first use.
    QAction* Action(int id);
    bool Exists(int id) const { return m_actions.contains(id); }
    // Every action's state from its update handler (a command without a handler is disabled).
    void UpdateAll();
    void Update(int id);
    QList<int> Ids() const { return m_actions.keys(); }

    static int IdOf(const QAction* action);

private:
    CCommandMap m_map;
    QHash<int, QAction*> m_actions;
};
