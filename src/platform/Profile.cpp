/*
 * Keeps settings behind an abstract store whose typed reads fall back to defaults; the memory
 * store maps section names, nested by '\', to sorted key maps, and one process-wide slot holds the
 * installed store, a memory one until replaced.
 */
#include "platform/Profile.h"

#include "platform/Numbers.h"

#include <set>

namespace platform {

std::string Profile::GetString(std::string_view section, std::string_view key,
                               std::string_view fallback) const
{
    auto v = ReadString(section, key);
    return v ? *v : std::string(fallback);
}

int Profile::GetInt(std::string_view section, std::string_view key, int fallback) const
{
    auto v = ReadString(section, key);
    if (!v)
        return fallback;
    // ParseInt reads the whole text: " +7 " gives 7, "7px" gives the fallback.
    auto n = ParseInt(*v);
    return n ? *n : fallback;
}

void Profile::WriteInt(std::string_view section, std::string_view key, int value)
{
    WriteString(section, key, std::to_string(value));
}

std::optional<std::string> MemoryProfile::ReadString(std::string_view section,
                                                     std::string_view key) const
{
    auto s = m_sections.find(section);
    if (s == m_sections.end())
        return std::nullopt;
    // The key map has plain ordering, so the key must become a std::string for the lookup;
    // sections take the string_view directly.
    auto k = s->second.find(std::string(key));
    if (k == s->second.end())
        return std::nullopt;
    return k->second;
}

void MemoryProfile::WriteString(std::string_view section, std::string_view key,
                                std::string_view value)
{
    auto s = m_sections.find(section);
    if (s == m_sections.end())
        s = m_sections.emplace(std::string(section), std::map<std::string, std::string>{}).first;
    s->second[std::string(key)] = std::string(value);
}

std::vector<std::string> MemoryProfile::SubSections(std::string_view section) const
{
    std::string prefix = std::string(section) + "\\";
    std::set<std::string> names;
    // Names sharing the prefix are contiguous in the sorted map, so the scan starts there and
    // stops at the first name without it; for "UserDef", "UserDef\a", "UserDef\a\b" and
    // "UserDef\c" give "a" and "c", the set dropping the repeat.
    for (auto it = m_sections.lower_bound(prefix); it != m_sections.end(); ++it) {
        const std::string& name = it->first;
        if (name.compare(0, prefix.size(), prefix) != 0)
            break;
        std::string rest = name.substr(prefix.size());
        auto slash = rest.find('\\');
        names.insert(slash == std::string::npos ? rest : rest.substr(0, slash));
    }
    return {names.begin(), names.end()};
}

std::vector<std::string> MemoryProfile::Keys(std::string_view section) const
{
    std::vector<std::string> keys;
    auto s = m_sections.find(section);
    if (s != m_sections.end())
        for (const auto& [k, v] : s->second)
            keys.push_back(k);
    return keys;
}

void MemoryProfile::RemoveTree(std::string_view section)
{
    // The trailing '\' keeps a sibling such as "UserDefX" out of the tree of "UserDef".
    std::string prefix = std::string(section) + "\\";
    for (auto it = m_sections.begin(); it != m_sections.end();) {
        if (it->first == section || it->first.compare(0, prefix.size(), prefix) == 0)
            it = m_sections.erase(it);
        else
            ++it;
    }
}

namespace {
std::unique_ptr<Profile>& Slot()
{
    static std::unique_ptr<Profile> profile = std::make_unique<MemoryProfile>();
    return profile;
}
}  // namespace

Profile& GetProfile() { return *Slot(); }

std::unique_ptr<Profile> SetProfile(std::unique_ptr<Profile> profile)
{
    auto old = std::move(Slot());
    // A null profile installs a fresh empty MemoryProfile, so GetProfile always has an object;
    // references taken earlier point at the returned one, which lives only as long as the caller
    // keeps it.
    Slot() = profile ? std::move(profile) : std::make_unique<MemoryProfile>();
    return old;
}

}  // namespace platform
