/*
 * Creates and caches one QAction per command id, either window-free or bound to a window pointer,
 * and keeps their state in step with the CCommandMap. Make builds an action from the command's
 * texts and icon and sets its first state from a query. It connects triggering to Execute or
 * ExecuteAs followed by Update(id), which refreshes every cached action of that id. UpdateAll
 * queries every cached action again.
 */
#include "widgets/ui/CommandActions.h"

#include "shell/CommandIds.h"
#include "widgets/ui/ToolIcons.h"

namespace {

QString ToQ(std::string_view s)
{
    // The length is passed explicitly because a string_view need not end in a null.
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The keys of the commands, as the menus show them.
const struct {
    int id;
    QKeyCombination key;
} kShortcuts[] = {
    {ID_FILE_NEW, Qt::CTRL | Qt::Key_N},   {ID_FILE_OPEN, Qt::CTRL | Qt::Key_O},
    {ID_FILE_SAVE, Qt::CTRL | Qt::Key_S},  {ID_FILE_PRINT, Qt::CTRL | Qt::Key_P},
    {ID_EDIT_CUT, Qt::CTRL | Qt::Key_X},   {ID_EDIT_COPY, Qt::CTRL | Qt::Key_C},
    {ID_EDIT_PASTE, Qt::CTRL | Qt::Key_V}, {ID_EDIT_UNDO, Qt::CTRL | Qt::Key_Z},
};

QKeySequence ShortcutOf(int id)
{
    // The search is linear and the first matching entry wins. An id without an entry gets an empty
    // sequence, which means no shortcut.
    for (const auto& s : kShortcuts)
        if (s.id == id)
            return QKeySequence(s.key);
    return {};
}

}  // namespace

int CCommandActions::ShortcutCommand(const QKeyCombination& key) const
{
    for (const auto& s : kShortcuts)
        if (s.key == key)
            return s.id;
    return 0;
}

CCommandActions::CCommandActions(QObject* parent) : QObject(parent)
{
}

int CCommandActions::IdOf(const QAction* action)
{
    // The id is the dynamic property Make sets. A null action, or one without the property, gives
    // 0.
    return action ? action->property("commandId").toInt() : 0;
}

QAction* CCommandActions::Action(int id)
{
    // operator[] inserts a null entry on the first lookup, and that entry is then filled in place
    // through the reference.
    QAction*& a = m_actions[id];
    if (!a)
        a = Make(id, nullptr);
    return a;
}

QAction* CCommandActions::ActionFor(int id, const void* window)
{
    QAction*& a = m_windowActions[{window, id}];
    if (!a)
        a = Make(id, window);
    return a;
}

QAction* CCommandActions::Make(int id, const void* window)
{
    const QString menu = ToQ(CommandMenuText(id));
    const QString tip = ToQ(CommandToolTip(id));
    // The tool tip is used as the text when the command has no menu text.
    auto* a = new QAction(menu.isEmpty() ? tip : menu, this);
    a->setProperty("commandId", id);
    a->setIcon(CommandIcon(id));
    a->setIconVisibleInMenu(false);
    a->setToolTip(tip);
    a->setStatusTip(ToQ(CommandStatusText(id)));
    // Window-bound actions carry no shortcut; the key stays on the window-free action of the id.
    if (!window)
        a->setShortcut(ShortcutOf(id));
    Update(a, window ? m_map.QueryAs(id, window) : m_map.Query(id));
    // The window pointer is captured by value and only compared with null here.
    connect(a, &QAction::triggered, this, [this, id, window] {
        if (window)
            m_map.ExecuteAs(id, window);
        else
            m_map.Execute(id);
        // The command may change its own enabled or checked state, so every action of the id,
        // window-free and window-bound, is queried again.
        Update(id);
    });
    return a;
}

void CCommandActions::Update(QAction* a, const CmdUI& ui)
{
    a->setEnabled(ui.enabled);
    // keepCheck lets an update handler leave the check as it is.
    if (!ui.keepCheck)
        SetCheck(a, ui.checked);
}

void CCommandActions::SetCheck(QAction* a, bool checked)
{
    // The action is made checkable before setChecked, because setChecked does nothing on a
    // non-checkable action. Clearing unchecks first and then drops checkability.
    if (checked) {
        a->setCheckable(true);
        a->setChecked(true);
    } else {
        a->setChecked(false);
        a->setCheckable(false);
    }
}

void CCommandActions::Update(int id)
{
    // value() returns null for an id never made, and unlike operator[] it inserts nothing.
    if (QAction* a = m_actions.value(id))
        Update(a, m_map.Query(id));
    // The window map is keyed by window first, so every entry is scanned for the id.
    for (const auto& [key, a] : m_windowActions)
        if (key.second == id)
            Update(a, m_map.QueryAs(id, key.first));
}

void CCommandActions::UpdateAll()
{
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        Update(it.value(), m_map.Query(it.key()));
    for (const auto& [key, a] : m_windowActions)
        Update(a, m_map.QueryAs(key.second, key.first));
}
