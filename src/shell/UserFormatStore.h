#pragma once
// The user-defined raw image formats kept in the profile tree "UserDef": one subsection per
// format with the values "Header", "Height", "Width", "Stream", "FileSize" and "FileExt".
// The application loads them at start, writes them at close (after the bar layout and the
// histories, before "Settings") and frees them when start-up fails. The image subsystem owns
// the format records; it installs its own store, which the application then uses.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {
class Profile;
}

inline constexpr const char* kUserDefSection = "UserDef";

class CUserFormatStore {
public:
    virtual ~CUserFormatStore() = default;
    // Appends the complete entries of the tree; an entry with a value missing, not a number
    // or an extension longer than 255 characters is skipped.
    virtual void Load(const platform::Profile& profile) = 0;
    // Replaces the tree with the formats held; the formats stay held (a close the user
    // cancels keeps them usable and writes them again next time).
    virtual void Save(platform::Profile& profile) const = 0;
    virtual void Free() = 0;
    // The extensions with their dots, in list order (for the input file patterns).
    virtual std::vector<std::string> Extensions() const = 0;
};

// The store in use; a CPlainUserFormatStore until another is installed.
CUserFormatStore& UserFormatStore();
// Installs a store (not owned); null restores the plain one. Returns the previous one.
CUserFormatStore* SetUserFormatStore(CUserFormatStore* store);

// Keeps the entries as plain values under their subsection names.
class CPlainUserFormatStore : public CUserFormatStore {
public:
    struct Entry {
        std::string name;
        std::int32_t header = 0, height = 0, width = 0, stream = 0, fileSize = 0;
        std::string extension;
    };
    static constexpr std::size_t kMaxExtension = 255;

    void Load(const platform::Profile& profile) override;
    void Save(platform::Profile& profile) const override;
    void Free() override { m_entries.clear(); }
    std::vector<std::string> Extensions() const override;

    std::vector<Entry> m_entries;
};
