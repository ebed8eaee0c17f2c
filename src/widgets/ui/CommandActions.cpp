#include "widgets/ui/CommandActions.h"

#include "shell/CommandIds.h"
#include "widgets/ui/ToolIcons.h"

namespace {

QString ToQ(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QKeySequence ShortcutOf(int id)
{
    switch (id) {
        case ID_FILE_NEW:
            return QKeySequence(Qt::CTRL | Qt::Key_N);
        case ID_FILE_OPEN:
            return QKeySequence(Qt::CTRL | Qt::Key_O);
        case ID_FILE_SAVE:
            return QKeySequence(Qt::CTRL | Qt::Key_S);
        case ID_FILE_PRINT:
            return QKeySequence(Qt::CTRL | Qt::Key_P);
        case ID_EDIT_CUT:
            return QKeySequence(Qt::CTRL | Qt::Key_X);
        case ID_EDIT_COPY:
            return QKeySequence(Qt::CTRL | Qt::Key_C);
        case ID_EDIT_PASTE:
            return QKeySequence(Qt::CTRL | Qt::Key_V);
        case ID_EDIT_UNDO:
            return QKeySequence(Qt::CTRL | Qt::Key_Z);
        default:
            return {};
    }
}

}  // namespace

CCommandActions::CCommandActions(QObject* parent) : QObject(parent)
{
}

int CCommandActions::IdOf(const QAction* action)
{
    return action ? action->property("commandId").toInt() : 0;
}

QAction* CCommandActions::Action(int id)
{
    if (QAction* a = m_actions.value(id))
        return a;
    const QString menu = ToQ(CommandMenuText(id));
    const QString tip = ToQ(CommandToolTip(id));
    auto* a = new QAction(menu.isEmpty() ? tip : menu, this);
    a->setProperty("commandId", id);
    a->setIcon(CommandIcon(id));
    a->setIconVisibleInMenu(false);
    a->setToolTip(tip);
    a->setStatusTip(ToQ(CommandStatusText(id)));
    a->setShortcut(ShortcutOf(id));
    a->setEnabled(m_map.Query(id).enabled);
    connect(a, &QAction::triggered, this, [this, id] {
        m_map.Execute(id);
        Update(id);
    });
    m_actions.insert(id, a);
    return a;
}

void CCommandActions::Update(int id)
{
    QAction* a = m_actions.value(id);
    if (!a)
        return;
    const CmdUI ui = m_map.Query(id);
    a->setEnabled(ui.enabled);
    if (ui.keepCheck)
        return;
    if (ui.checked && !a->isCheckable())
        a->setCheckable(true);
    if (a->isCheckable())
        a->setChecked(ui.checked);
}

void CCommandActions::UpdateAll()
{
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        Update(it.key());
}
