#include "shell/CommandMap.h"

void CCommandMap::Set(int id, Handler handler, Updater updater)
{
    m_entries[id] = Entry{std::move(handler), std::move(updater)};
}

void CCommandMap::Remove(int id)
{
    m_entries.erase(id);
}

bool CCommandMap::Has(int id) const
{
    auto it = m_entries.find(id);
    return it != m_entries.end() && it->second.handler;
}

CmdUI CCommandMap::Query(int id) const
{
    CmdUI ui;
    auto it = m_entries.find(id);
    if (it == m_entries.end() || !it->second.handler) {
        ui.enabled = false;
        return ui;
    }
    if (it->second.updater)
        it->second.updater(ui);
    return ui;
}

bool CCommandMap::Execute(int id)
{
    if (!Query(id).enabled)
        return false;
    // A copy: the handler may replace its own entry.
    Handler handler = m_entries[id].handler;
    handler();
    return true;
}
