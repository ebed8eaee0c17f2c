/*
 * Provides the program's store of user-defined raw formats. A function-local plain store serves
 * until SetUserFormatStore installs another. The plain store keeps one profile subsection per
 * format under kUserDefSection: Load checks each subsection's six values and appends only complete
 * entries, and Save wipes the whole tree before rewriting every held entry, so an entry removed
 * from m_entries also disappears from the profile.
 */
#include "shell/UserFormatStore.h"

#include "platform/Numbers.h"
#include "platform/Profile.h"

#include <cstdint>
#include <optional>

namespace {

// Joins the tree name and the format name with a single backslash to form the subsection path.
std::string Section(const std::string& name)
{
    return std::string(kUserDefSection) + "\\" + name;
}

// A four-byte value: any 32-bit pattern, kept as the signed fields hold it.
std::optional<std::int32_t> ReadDword(const platform::Profile& profile, const std::string& section,
                                      const char* key)
{
    auto text = profile.ReadString(section, key);
    auto n = text ? platform::ParseInt64(*text) : std::nullopt;
    // Accepts INT32_MIN through UINT32_MAX, so a value written signed or unsigned reads back. For
    // example, 4294967295 becomes the uint32 0xFFFFFFFF and then the int32 -1, while 4294967296 or
    // a non-number gives nullopt.
    if (!n || *n < INT32_MIN || *n > static_cast<std::int64_t>(UINT32_MAX))
        return std::nullopt;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(*n));
}

CPlainUserFormatStore& PlainStore()
{
    static CPlainUserFormatStore store;
    return store;
}

CUserFormatStore*& Installed()
{
    // The pointer is not owned. Being function-local, it is zero before any caller reaches it,
    // whatever the order of static initialisation.
    static CUserFormatStore* store = nullptr;
    return store;
}

}  // namespace

CUserFormatStore& UserFormatStore()
{
    return Installed() ? *Installed() : PlainStore();
}

CUserFormatStore* SetUserFormatStore(CUserFormatStore* store)
{
    CUserFormatStore* old = Installed();
    Installed() = store;
    return old;
}

void CPlainUserFormatStore::Load(const platform::Profile& profile)
{
    for (const std::string& name : profile.SubSections(kUserDefSection)) {
        const std::string section = Section(name);
        auto header = ReadDword(profile, section, "Header");
        auto height = ReadDword(profile, section, "Height");
        auto width = ReadDword(profile, section, "Width");
        auto stream = ReadDword(profile, section, "Stream");
        auto extension = profile.ReadString(section, "FileExt");
        auto fileSize = ReadDword(profile, section, "FileSize");
        // A missing or unparsable value, or an extension longer than kMaxExtension, drops only
        // this subsection. Entries already held stay, because Load appends rather than replaces.
        if (!header || !height || !width || !stream || !extension || !fileSize ||
            extension->size() > kMaxExtension)
            continue;
        m_entries.push_back({name, *header, *height, *width, *stream, *fileSize, *extension});
    }
}

void CPlainUserFormatStore::Save(platform::Profile& profile) const
{
    profile.RemoveTree(kUserDefSection);
    for (const Entry& e : m_entries) {
        const std::string section = Section(e.name);
        profile.WriteInt(section, "Header", e.header);
        profile.WriteInt(section, "Height", e.height);
        profile.WriteInt(section, "Width", e.width);
        profile.WriteInt(section, "Stream", e.stream);
        profile.WriteInt(section, "FileSize", e.fileSize);
        profile.WriteString(section, "FileExt", e.extension);
    }
}

std::vector<std::string> CPlainUserFormatStore::Extensions() const
{
    std::vector<std::string> out;
    for (const Entry& e : m_entries)
        out.push_back(e.extension);
    return out;
}
