/*
 * Moves the folder histories between memory and the profile, one key per entry named
 * "<name>_<index>", with an empty value marking where a list ends.
 */
#include "shell/FolderHistory.h"

#include "platform/Numbers.h"
#include "platform/Profile.h"

namespace {
// %.*s takes the view's length because a string_view need not end in a null. Example:
// ("DirHistOut", 3) gives "DirHistOut_3".
std::string EntryKey(std::string_view name, int index)
{
    return platform::Format("%.*s_%d", static_cast<int>(name.size()), name.data(), index);
}
}  // namespace

// A shorter list is grown to capacity but never shrunk. The first empty value is stored before the
// loop stops, so HistoryLength ends the list there even when older entries follow it.
void LoadDirectoryHistory(const platform::Profile& profile, std::string_view name,
                          FolderHistory& history, int capacity)
{
    if (static_cast<int>(history.size()) < capacity)
        history.resize(static_cast<std::size_t>(capacity));
    for (int i = 0; i < capacity; ++i) {
        std::string value = profile.GetString(kVersionSection, EntryKey(name, i));
        const bool end = value.empty();
        history[static_cast<std::size_t>(i)] = std::move(value);
        if (end)
            break;
    }
}

// Example: three entries write _0 to _2 and then an empty _3, while a full list of 10 writes no
// empty entry.
void SaveDirectoryHistory(platform::Profile& profile, std::string_view name,
                          const FolderHistory& history, int capacity)
{
    int i = 0;
    for (; i < capacity && i < static_cast<int>(history.size()) &&
           !history[static_cast<std::size_t>(i)].empty();
         ++i)
        profile.WriteString(kVersionSection, EntryKey(name, i),
                            history[static_cast<std::size_t>(i)]);
    if (i < capacity)
        profile.WriteString(kVersionSection, EntryKey(name, i), "");
}

int HistoryLength(const FolderHistory& history)
{
    int n = 0;
    while (n < static_cast<int>(history.size()) && !history[static_cast<std::size_t>(n)].empty())
        ++n;
    return n;
}

// Each list starts as kHistoryCapacity empty strings, so its length is 0 until it is loaded.
CFolderHistories::CFolderHistories()
{
    for (auto& list : m_lists)
        list.assign(kHistoryCapacity, std::string());
}

// An index outside 0 to Count-1 gives an empty name.
const char* CFolderHistories::Name(int index)
{
    static const char* const names[Count] = {"DirHistDoc", "DirHistCfg", "DirHistCal", "DirHistBar",
                                             "DirHistOut", "DirHistDib", "DirHistRef"};
    return index >= 0 && index < Count ? names[index] : "";
}

// Compares exact names in index order and returns null when none matches.
FolderHistory* CFolderHistories::Find(std::string_view name)
{
    for (int i = 0; i < Count; ++i)
        if (name == Name(i))
            return &Get(i);
    return nullptr;
}

void CFolderHistories::Load(const platform::Profile& profile)
{
    for (int i = 0; i < Count; ++i)
        LoadDirectoryHistory(profile, Name(i), Get(i));
}

void CFolderHistories::Save(platform::Profile& profile) const
{
    for (int i = 0; i < Count; ++i)
        SaveDirectoryHistory(profile, Name(i), Get(i));
}
