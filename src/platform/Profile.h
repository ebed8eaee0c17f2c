#pragma once
// The settings store: sections of keys with string and integer values, sections nested by '\'
// (e.g. "UserDef\\ext"). The app backs it with an INI file; tests and the default use memory.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Profile {
public:
    virtual ~Profile() = default;

    virtual std::optional<std::string> ReadString(std::string_view section,
                                                  std::string_view key) const = 0;
    virtual void WriteString(std::string_view section, std::string_view key,
                             std::string_view value) = 0;
    // The direct subsections of a section, e.g. the formats under "UserDef".
    virtual std::vector<std::string> SubSections(std::string_view section) const = 0;
    virtual std::vector<std::string> Keys(std::string_view section) const = 0;
    // Removes the section, its keys and every subsection below it.
    virtual void RemoveTree(std::string_view section) = 0;
    virtual void Flush() {}

    // Convenience reads with a default, as the profile reads of the old platform.
    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view fallback = {}) const;
    // A value that is not an integer gives the fallback.
    int GetInt(std::string_view section, std::string_view key, int fallback) const;
    void WriteInt(std::string_view section, std::string_view key, int value);
};

// Keys are kept in memory: sections map to key/value pairs.
class MemoryProfile : public Profile {
public:
    std::optional<std::string> ReadString(std::string_view section,
                                          std::string_view key) const override;
    void WriteString(std::string_view section, std::string_view key,
                     std::string_view value) override;
    std::vector<std::string> SubSections(std::string_view section) const override;
    std::vector<std::string> Keys(std::string_view section) const override;
    void RemoveTree(std::string_view section) override;

private:
    std::map<std::string, std::map<std::string, std::string>, std::less<>> m_sections;
};

// The program's profile. Until the app installs its own, a MemoryProfile.
Profile& GetProfile();
// Installs a profile (ownership passes); returns the previous one.
std::unique_ptr<Profile> SetProfile(std::unique_ptr<Profile> profile);

}  // namespace platform
