/*
 * Keeps a most-recent-first list of paths, at most kCapacity long, with no duplicate or empty
 * entry, stored as keys File1, File2, … in its own profile section.
 */
#include "shell/RecentFileList.h"

#include "platform/Numbers.h"
#include "platform/Profile.h"

#include <algorithm>

void CRecentFileList::Add(const std::string& path)
{
    if (path.empty())
        return;
    // Exact comparison, so paths differing only in case are kept as separate entries; a repeated
    // path moves to the front.
    auto it = std::find(m_entries.begin(), m_entries.end(), path);
    if (it != m_entries.end())
        m_entries.erase(it);
    m_entries.insert(m_entries.begin(), path);
    // The oldest entry falls off the end.
    if (m_entries.size() > kCapacity)
        m_entries.resize(kCapacity);
}

void CRecentFileList::Remove(int index)
{
    // An index out of range is ignored.
    if (index >= 0 && index < Size())
        m_entries.erase(m_entries.begin() + index);
}

void CRecentFileList::Load(const platform::Profile& profile)
{
    m_entries.clear();
    for (int i = 1; i <= kCapacity; ++i) {
        std::string path = profile.GetString(kSection, platform::Format("File%d", i));
        // Empty and repeated values are skipped, and gaps close up: File1 and File3 become entries
        // 0 and 1.
        if (!path.empty() && std::find(m_entries.begin(), m_entries.end(), path) == m_entries.end())
            m_entries.push_back(std::move(path));
    }
}

void CRecentFileList::Save(platform::Profile& profile) const
{
    // Removing the section first keeps keys from an earlier, longer list from surviving.
    profile.RemoveTree(kSection);
    for (int i = 0; i < Size(); ++i)
        profile.WriteString(kSection, platform::Format("File%d", i + 1),
                            m_entries[static_cast<std::size_t>(i)]);
}
