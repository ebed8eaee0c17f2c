#pragma once
// The seven folder histories: ten folders each, most recent first; an empty entry ends a list.
// They live in the profile section "Version 1.0" as "<name>_<index>".

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Profile;
}

inline constexpr const char* kVersionSection = "Version 1.0";
inline constexpr int kHistoryCapacity = 10;

// Always kHistoryCapacity entries; an empty entry ends the list.
using FolderHistory = std::vector<std::string>;

// Reads "<name>_0", "<name>_1" ... into `history` until an empty (or missing) value was stored
// or the capacity is reached; later entries keep their contents.
void LoadDirectoryHistory(const platform::Profile& profile, std::string_view name,
                          FolderHistory& history, int capacity = kHistoryCapacity);
// Writes the entries up to the first empty one, then an empty entry behind them (when there is
// room), so that entries a longer stored list left behind are never read back.
void SaveDirectoryHistory(platform::Profile& profile, std::string_view name,
                          const FolderHistory& history, int capacity = kHistoryCapacity);
// Number of entries before the first empty one.
int HistoryLength(const FolderHistory& history);

class CFolderHistories {
public:
    enum Index { Doc, Cfg, Cal, Bar, Out, Dib, Ref, Count };

    CFolderHistories();

    // "DirHistDoc", "DirHistCfg", "DirHistCal", "DirHistBar", "DirHistOut", "DirHistDib",
    // "DirHistRef": the order they are loaded and saved in.
    static const char* Name(int index);

    FolderHistory& Get(int index) { return m_lists[static_cast<std::size_t>(index)]; }
    const FolderHistory& Get(int index) const { return m_lists[static_cast<std::size_t>(index)]; }
    // The list of a name, null for an unknown one (the file dialogs name their history).
    FolderHistory* Find(std::string_view name);

    void Load(const platform::Profile& profile);
    void Save(platform::Profile& profile) const;

private:
    std::array<FolderHistory, Count> m_lists;
};
