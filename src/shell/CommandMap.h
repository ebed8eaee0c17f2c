#pragma once
// Command handlers by id, each with an optional update handler that says whether its menu item
// or button is enabled and checked. A command without a handler is disabled, and a disabled
// command is not carried out (keys and stray clicks included). What a command throws ends that
// command only: it is reported and the program goes on.

#include <functional>
#include <map>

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

    // Replaces any earlier handler of the id.
    void Set(int id, Handler handler, Updater updater = {});
    void Remove(int id);
    bool Has(int id) const;
    // State for the id: disabled without a handler, else what its updater says.
    CmdUI Query(int id) const;
    // Runs the handler (through RunReported) when the command is enabled; true when it ran.
    bool Execute(int id);
    // While the guard returns true for an id, that command is disabled whatever its updater
    // says (a run that the command would disturb is going). Null removes it.
    void SetGuard(std::function<bool(int id)> blocked);

private:
    struct Entry {
        Handler handler;
        Updater updater;
    };
    std::map<int, Entry> m_entries;
    std::function<bool(int)> m_guard;
};
