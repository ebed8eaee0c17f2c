#pragma once
// One QAction per command id, shared by the menus and bars: its text, icon, tool tip and
// status text come from the command's texts, triggering it runs the command's handler, and
// the idle pass sets its enabled and checked state from the command's update handler.

#include "shell/CommandMap.h"

#include <QAction>
#include <QHash>
#include <QObject>
#include <map>
#include <utility>

class CCommandActions : public QObject {
    Q_OBJECT
public:
    explicit CCommandActions(QObject* parent = nullptr);

    CCommandMap& Map() { return m_map; }
    // The action of an id, made on first use.
    QAction* Action(int id);
    // The action of an id on a button that makes `window` the active window before its command
    // runs: its state and its handler are those with `window` active, whichever window is
    // active now (a greyed button would never get the press that activates its window).
    QAction* ActionFor(int id, const void* window);
    bool Exists(int id) const { return m_actions.contains(id); }
    // Every action's state from its update handler (a command without a handler is disabled).
    void UpdateAll();
    void Update(int id);
    QList<int> Ids() const { return m_actions.keys(); }
    // The command whose key a key press is (Ctrl+X: cut), or 0.
    int ShortcutCommand(const QKeyCombination& key) const;

    static int IdOf(const QAction* action);
    // Ticks or clears an item: checkable only while checked, since a menu draws an empty box
    // beside a checkable item that is not checked, where the platform draws nothing.
    static void SetCheck(QAction* action, bool checked);

private:
    QAction* Make(int id, const void* window);
    void Update(QAction* action, const CmdUI& ui);

    CCommandMap m_map;
    QHash<int, QAction*> m_actions;
    // The actions of ActionFor by window and id.
    std::map<std::pair<const void*, int>, QAction*> m_windowActions;
};
