#pragma once
// The recent point files of the file menu: 16 paths, most recent first, kept in the profile
// section "Recent File List" as "File1" .. "File16".

#include <string>
#include <vector>

namespace platform {
class Profile;
}

class CRecentFileList {
public:
    static constexpr int kCapacity = 16;
    static constexpr const char* kSection = "Recent File List";

    // Puts a path first; an equal entry moves up, the oldest drops out when full.
    void Add(const std::string& path);
    void Remove(int index);
    const std::vector<std::string>& Entries() const { return m_entries; }
    int Size() const { return static_cast<int>(m_entries.size()); }

    void Load(const platform::Profile& profile);
    // Replaces the section with the entries.
    void Save(platform::Profile& profile) const;

private:
    std::vector<std::string> m_entries;
};
