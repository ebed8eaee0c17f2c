#include "shell/CommandMap.h"

#include "platform/Ui.h"

#include <exception>
#include <new>
#include <string>
#include <utility>

void ReportCaughtException()
{
    std::string text = "処理を続けられませんでした。\n";
    try {
        throw;
    } catch (const std::bad_alloc&) {
        text = "メモリーが不足しています。\n";
    } catch (const std::exception& e) {
        text += e.what();
        text += "\n";
    } catch (...) {
    }
    platform::MessageBox(text, platform::kAppCaption, platform::Icon::Error);
}

bool RunReported(const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (...) {
        ReportCaughtException();
        return false;
    }
}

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
    if (m_guard && m_guard(id))
        ui.enabled = false;
    return ui;
}

void CCommandMap::SetGuard(std::function<bool(int id)> blocked)
{
    m_guard = std::move(blocked);
}

bool CCommandMap::Execute(int id)
{
    if (!Query(id).enabled)
        return false;
    // A copy: the handler may replace its own entry.
    Handler handler = m_entries[id].handler;
    RunReported(handler);
    return true;
}
