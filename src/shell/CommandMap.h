#pragma once
// Command handlers by id, each with an optional update handler that says whether its menu item
// or button is enabled and checked. A command without a handler is disabled, and a disabled
// command is not carried out (keys and stray clicks included).

#include <functional>
#include <map>

struct CmdUI {
    bool enabled = true;
    bool checked = false;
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
    // Runs the handler when the command is enabled; true when it ran.
    bool Execute(int id);

private:
    struct Entry {
        Handler handler;
        Updater updater;
    };
    std::map<int, Entry> m_entries;
};
