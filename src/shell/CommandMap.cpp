/*
 * Routes command ids to handlers kept in a table per map, with a nested map for each window. Every
 * query and execution goes through Route, which tries the active window's map and then the frame's
 * own, and through StateOf, which applies the updater and then the guard. A handler runs only when
 * that state is enabled, and RunReported turns anything it throws into a message box.
 */
#include "shell/CommandMap.h"

#include "platform/Ui.h"

#include <exception>
#include <new>
#include <string>
#include <utility>

// The bare throw rethrows the exception being handled, so this must be called from inside a catch
// block; with none in flight the program ends through std::terminate.
void ReportCaughtException()
{
    std::string text = "処理を続けられませんでした。\n";
    try {
        // bad_alloc is caught before std::exception, which it derives from, so its own text
        // replaces the general first line instead of being appended.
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

const CCommandMap::Entry* CCommandMap::Own(int id) const
{
    auto it = m_entries.find(id);
    // An entry with an empty handler counts as absent, so Set with no handler disables the id just
    // as Remove does.
    return it != m_entries.end() && it->second.handler ? &it->second : nullptr;
}

const CCommandMap::Entry* CCommandMap::Route(int id, const void* active) const
{
    if (active)
        if (const CCommandMap* window = FindWindow(active))
            if (const Entry* entry = window->Own(id))
                return entry;
    // No active window, no map for it, or no handler there: the frame's own entry decides.
    return Own(id);
}

const void* CCommandMap::ActiveWindow() const
{
    return m_active ? m_active() : nullptr;
}

bool CCommandMap::Has(int id) const
{
    return Route(id, ActiveWindow()) != nullptr;
}

CmdUI CCommandMap::StateOf(const Entry* entry, int id) const
{
    CmdUI ui;
    if (!entry) {
        ui.enabled = false;
        return ui;
    }
    if (entry->updater)
        entry->updater(ui);
    // The guard is applied after the updater, so it can switch a command off but never on.
    if (m_guard && m_guard(id))
        ui.enabled = false;
    return ui;
}

CmdUI CCommandMap::Query(int id) const
{
    return StateOf(Route(id, ActiveWindow()), id);
}

CmdUI CCommandMap::QueryAs(int id, const void* window) const
{
    return StateOf(Route(id, window), id);
}

void CCommandMap::SetGuard(std::function<bool(int id)> blocked)
{
    m_guard = std::move(blocked);
}

bool CCommandMap::Execute(int id)
{
    return Run(Route(id, ActiveWindow()), id);
}

bool CCommandMap::ExecuteAs(int id, const void* window)
{
    return Run(Route(id, window), id);
}

bool CCommandMap::Run(const Entry* entry, int id)
{
    if (!StateOf(entry, id).enabled)
        return false;
    // A copy: the handler may replace its own entry or remove its window.
    Handler handler = entry->handler;
    RunReported(handler);
    // True even when the handler threw, because RunReported's result is not passed on.
    return true;
}

CCommandMap& CCommandMap::Window(const void* window)
{
    std::unique_ptr<CCommandMap>& map = m_windows[window];
    if (!map)
        map = std::make_unique<CCommandMap>();
    return *map;
}

void CCommandMap::RemoveWindow(const void* window)
{
    m_windows.erase(window);
}

const CCommandMap* CCommandMap::FindWindow(const void* window) const
{
    auto it = m_windows.find(window);
    return it != m_windows.end() ? it->second.get() : nullptr;
}

void CCommandMap::SetActiveWindow(std::function<const void*()> active)
{
    m_active = std::move(active);
}

std::vector<int> CCommandMap::Ids() const
{
    std::vector<int> ids;
    for (const auto& [id, entry] : m_entries)
        if (entry.handler)
            ids.push_back(id);
    return ids;
}
