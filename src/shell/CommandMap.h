#pragma once
// Command handlers by id, each with an optional update handler that says whether its menu item
// or button is enabled and checked. A command without a handler is disabled, and a disabled
// command is not carried out (keys and stray clicks included). What a command throws ends that
// command only: it is reported and the program goes on.
//
// The frame's map holds the document's and the frame's own handlers, and one map of its own for
// each window of the frame (a view) that handles commands. A command goes to the active window's
// handler when that window has one, else to the frame's own; a command that only windows which
// are not active handle is disabled. The enable state comes from the handler the command would
// go to, so menus and buttons follow the active window. A button that makes a window active
// before its command runs (the drawing tools make the image view active) takes its state and
// its handler as they are with that window active: QueryAs, ExecuteAs.

#include <functional>
#include <map>
#include <memory>
#include <vector>

// Runs a command's work. What it throws is caught and reported in a message box ("メモリーが
// 不足しています。" when memory ran out); false then.
bool RunReported(const std::function<void()>& work);
// The report of RunReported, for a catch (...) block of the caller's own.
void ReportCaughtException();

struct CmdUI {
    bool enabled = true;
    bool checked = false;
    // The button or menu item keeps the check it shows; `checked` is not applied.
    bool keepCheck = false;
};

class CCommandMap {
public:
    using Handler = std::function<void()>;
    using Updater = std::function<void(CmdUI&)>;

    // Replaces any earlier handler of the id on this map.
    void Set(int id, Handler handler, Updater updater = {});
    void Remove(int id);
    // A command of the id would reach a handler now.
    bool Has(int id) const;
    // State for the id: disabled without a handler, else what its updater says.
    CmdUI Query(int id) const;
    // Runs the handler (through RunReported) when the command is enabled; true when it ran.
    bool Execute(int id);
    // Query and Execute as they are once `window` is the active window.
    CmdUI QueryAs(int id, const void* window) const;
    bool ExecuteAs(int id, const void* window);
    // While the guard returns true for an id, that command is disabled whatever its updater
    // says (a run that the command would disturb is going). Null removes it.
    void SetGuard(std::function<bool(int id)> blocked);

    // The map of a window's own handlers, made on first use; it lives until RemoveWindow.
    CCommandMap& Window(const void* window);
    void RemoveWindow(const void* window);
    // Null when the window has no map.
    const CCommandMap* FindWindow(const void* window) const;
    // Which window is active (null for none). Null removes it: no window is active.
    void SetActiveWindow(std::function<const void*()> active);
    // The ids with a handler on this map itself, ascending.
    std::vector<int> Ids() const;

private:
    struct Entry {
        Handler handler;
        Updater updater;
    };
    const Entry* Own(int id) const;
    // The handler a command of the id goes to with `active` the active window; null when none.
    const Entry* Route(int id, const void* active) const;
    const void* ActiveWindow() const;
    bool Run(const Entry* entry, int id);
    CmdUI StateOf(const Entry* entry, int id) const;

    std::map<int, Entry> m_entries;
    std::function<bool(int)> m_guard;
    std::map<const void*, std::unique_ptr<CCommandMap>> m_windows;
    std::function<const void*()> m_active;
};
