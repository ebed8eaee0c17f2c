#pragma once
// The values a pane's controls show, by dialog id, as the pane's window-free logic reads and
// writes them; the pane's window copies them to and from its widgets (the data exchange).

#include "platform/FieldCheck.h"

#include <map>
#include <string>

struct CPaneControls {
    // Check boxes (0 / 1), radio groups (the checked index, under the group's first id) and
    // combo boxes (the chosen index).
    std::map<int, int> values;
    // Edits and static texts.
    std::map<int, std::string> texts;
    // Controls the logic enables or disables; a control not listed is enabled.
    std::map<int, bool> enabled;
    // The control that takes the focus after a refused value (0: none); the window clears it.
    int focus = 0;

    int Value(int id) const
    {
        auto it = values.find(id);
        return it == values.end() ? 0 : it->second;
    }
    std::string Text(int id) const
    {
        auto it = texts.find(id);
        return it == texts.end() ? std::string() : it->second;
    }
    bool Enabled(int id) const
    {
        auto it = enabled.find(id);
        return it == enabled.end() || it->second;
    }
    void Enable(int id, bool on) { enabled[id] = on; }
    // The entry of `id` was refused: its control takes the focus and shows what `rule` says,
    // the entry as typed or `previous`. False, for the check to return.
    bool Refuse(int id, platform::RefusedEntry rule = platform::RefusedEntry::KeptTyped,
                const std::string& previous = {})
    {
        texts[id] = platform::RefusedEntryText(rule, Text(id), previous);
        focus = id;
        return false;
    }
};
