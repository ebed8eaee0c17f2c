/*
 * Raw image formats are handled in three parts. A profile key name is built from each record's
 * numbers and its escaped extension. Lookup by file size and extension searches the user list
 * first, then the built-in table. The user list is loaded from the "UserDef" subsections, each
 * checked by RawFormatFits through CheckRawImageValues, and saved back under those key names. The
 * editor keeps non-owning row pointers into the list: Cut moves rows to a cut buffer, Paste moves
 * them back and into a paste history, Undo reverses whichever of the two its code stack names
 * last, and Fix rebuilds the owning list.
 */
#include "image/Imgcb.h"

#include "platform/Numbers.h"
#include "platform/Profile.h"

#include <algorithm>
#include <climits>

namespace {

constexpr std::string_view kUserDef = "UserDef";

// '%' is escaped too, so escaped text cannot collide: ".A/B" becomes ".A%2FB", while a literal
// ".A%2FB" becomes ".A%252FB".
std::string EscapeKeyPart(std::string_view text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
            case '%':
                out += "%25";
                break;
            case '/':
                out += "%2F";
                break;
            case '\\':
                out += "%5C";
                break;
            default:
                out += c;
                break;
        }
    }
    return out;
}

// Gives "UserDef\" followed by the record's key name, the form SubSections and RemoveTree see as a
// child of "UserDef".
std::string Section(std::string_view name)
{
    return std::string(kUserDef) + "\\" + std::string(name);
}

}  // namespace

// The create size starts equal to the read size, and the extension is cut to kMaxExtension
// characters.
CImgcb::CImgcb(std::int32_t fileSize, std::int32_t width, std::int32_t height,
               std::int32_t direction, std::int32_t headerSize, std::string_view extension)
    : m_fileSize(fileSize),
      m_width(width),
      m_height(height),
      m_direction(direction),
      m_headerSize(headerSize),
      m_createWidth(width),
      m_createHeight(height),
      m_extension(extension.substr(0, kMaxExtension))
{
}

CImgcb::~CImgcb() = default;

void CImgcb::GetRegistryKeyName(std::string& name) const
{
    const std::string extension = EscapeKeyPart(m_extension);
    // For example, size 262144, header 0, 512 x 512, direction 0 and ".I1G" give
    // "262144_0_512_512_0.I1G".
    if (m_fileSize == 0)
        name = "DirectShow" + extension;
    else
        name = platform::Format("%d_%d_%d_%d_%d", m_fileSize, m_headerSize, m_width, m_height,
                                m_direction) +
               extension;
}

ImageFormatList& UserImageFormats()
{
    // A function-local static: built on the first call and shared by every caller for the rest of
    // the process.
    static ImageFormatList list;
    return list;
}

const std::vector<CImgcb>& BuiltInRawFormats()
{
    // The ".I2G" row fits exactly: 640 * 512 + 4 header bytes = 327684.
    static const std::vector<CImgcb> table = {
        {4194304, 2048, 2048, 0, 0, ".G"}, {245760, 512, 480, 0, 0, ""},
        {262144, 512, 512, 0, 0, ".I1G"},  {327684, 640, 512, 0, 4, ".I2G"},
        {196608, 512, 384, 0, 0, ".PLN"},
    };
    return table;
}

const CImgcb* FindRawFormat(std::uint64_t fileSize, std::string_view extension)
{
    // Records of size 0 or below never match, so movie-reader extensions are not returned. The
    // positive check comes before the unsigned cast.
    auto sameSize = [fileSize](const CImgcb& r) {
        return r.m_fileSize > 0 && static_cast<std::uint64_t>(r.m_fileSize) == fileSize;
    };
    // A 262144-byte ".RAW" file with no user record matches no built-in extension, so the third
    // pass returns the ".I1G" row.
    for (const auto& record : UserImageFormats())
        if (record && record->m_extension == extension && sameSize(*record))
            return record.get();
    for (const CImgcb& row : BuiltInRawFormats())
        if (row.m_extension == extension && sameSize(row))
            return &row;
    for (const CImgcb& row : BuiltInRawFormats())
        if (sameSize(row))
            return &row;
    return nullptr;
}

void LoadUserImageFormats(const platform::Profile& profile, ImageFormatList& list)
{
    for (const std::string& name : profile.SubSections(kUserDef)) {
        const std::string section = Section(name);
        std::int32_t values[5];
        bool complete = true;
        // values[] follows this key order, so the constructor below takes values[4], [2], [1], [3]
        // and [0] as file size, width, height, direction and header.
        const char* keys[5] = {"Header", "Height", "Width", "Stream", "FileSize"};
        for (int i = 0; i < 5 && complete; ++i) {
            const auto text = profile.ReadString(section, keys[i]);
            const auto number = text ? platform::ParseInt64(*text) : std::nullopt;
            // DWORD values: any 32-bit pattern, read back as the signed fields hold it
            complete = number && *number >= INT32_MIN && *number <= UINT32_MAX;
            if (complete)
                values[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(*number));
        }
        const auto extension = profile.ReadString(section, "FileExt");
        // An incomplete subsection or one with an overlong extension is skipped without a message.
        if (!complete || !extension || extension->size() > CImgcb::kMaxExtension)
            continue;
        // A raw layout passes the checks of the dialog that defines one. A movie-reader
        // extension (file size 0) has none, and a negative size matches no file.
        if (values[4] > 0 && !RawFormatFits(values[4], values[2], values[1], values[0]))
            continue;
        list.push_back(std::make_unique<CImgcb>(values[4], values[2], values[1], values[3],
                                                values[0], *extension));
    }
}

void SaveUserImageFormats(platform::Profile& profile, const ImageFormatList& list)
{
    // Clearing the tree first means records no longer in the list leave the profile.
    profile.RemoveTree(kUserDef);
    for (const auto& record : list) {
        if (!record)
            continue;
        std::string name;
        // Records with equal key names write the same section, so the later one's values remain.
        record->GetRegistryKeyName(name);
        const std::string section = Section(name);
        profile.WriteInt(section, "Header", record->m_headerSize);
        profile.WriteInt(section, "Height", record->m_height);
        profile.WriteInt(section, "Width", record->m_width);
        profile.WriteInt(section, "Stream", record->m_direction);
        profile.WriteInt(section, "FileSize", record->m_fileSize);
        profile.WriteString(section, "FileExt", record->m_extension);
    }
}

bool RawFormatFits(std::int64_t fileSize, std::int64_t width, std::int64_t height,
                   std::int64_t headerSize)
{
    // The ranges are checked before the unsigned casts, so a negative value never becomes a huge
    // one.
    return fileSize > 0 && width >= 1 && width <= INT32_MAX && height >= 1 && height <= INT32_MAX &&
           headerSize >= 0 && headerSize <= INT32_MAX &&
           CheckRawImageValues(
               static_cast<std::uint64_t>(fileSize), static_cast<std::uint64_t>(width),
               static_cast<std::uint64_t>(height), static_cast<std::uint64_t>(headerSize))
               .empty();
}

std::string CheckRawImageValues(std::uint64_t fileSize, std::uint64_t width, std::uint64_t height,
                                std::uint64_t headerSize)
{
    // width and height are at most 2^31 - 1 each, so the product fits
    const std::uint64_t product = width * height;
    if (product > 429496729)
        return std::string(kRawTooLargeMessage);
    // The header is at most 2^31 - 1, so the sum cannot overflow. A 640 x 512 layout with a 4-byte
    // header needs 327684 bytes, and 327683 fails.
    if (fileSize < product + headerSize)
        return std::string(kRawInvalidValuesMessage);
    return {};
}

// ----- CRawFormatEditor ------------------------------------------------------------------------

CRawFormatEditor::CRawFormatEditor(ImageFormatList& list) : m_list(list)
{
    // Only pointers are copied; the list keeps ownership and its order until Fix.
    for (const auto& record : list)
        m_rows.push_back(record.get());
}

int CRawFormatEditor::Cut(std::vector<int> selected)
{
    // Sorted, unique, in-range indices keep the index shift below correct.
    std::sort(selected.begin(), selected.end());
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    selected.erase(std::remove_if(selected.begin(), selected.end(),
                                  [&](int i) { return i < 0 || i >= RowCount(); }),
                   selected.end());
    if (selected.empty())
        return -1;
    // Take the first selected row until none is left: later indices move up by one per cut.
    int lastIndex = 0;
    for (std::size_t n = 0; n < selected.size(); ++n) {
        // For example, selection {1, 3, 4} erases at 1, then 3 - 1 = 2, then 4 - 2 = 2.
        const int index = selected[n] - static_cast<int>(n);
        Entry e;
        // cutMark 0 marks the group's deepest entry in the buffer; Paste and Undo stop there.
        e.cutMark = n == 0 ? 0 : 1;
        e.cutIndex = index;
        e.record = m_rows[static_cast<std::size_t>(index)];
        m_cutBuffer.push_back(e);
        m_rows.erase(m_rows.begin() + index);
        lastIndex = index;
    }
    m_undo.push_back(1);
    // With 5 rows, cutting {3, 4} erases at 3 twice, leaving 3 rows, so 3 is no row and -1 is
    // returned.
    return lastIndex < RowCount() ? lastIndex : -1;
}

bool CRawFormatEditor::Paste(int at)
{
    // `at` must name an existing row, so pasting after the last row or into an empty list is
    // refused.
    if (m_cutBuffer.empty() || at < 0 || at >= RowCount())
        return false;
    bool first = true;
    for (;;) {
        // Popping the group's last record first and inserting each at `at` leaves the group in its
        // cut order.
        Entry e = m_cutBuffer.back();
        m_cutBuffer.pop_back();
        m_rows.insert(m_rows.begin() + at, e.record);
        e.pasteIndex = at;
        e.pasteMark = first ? 0 : 1;
        first = false;
        m_pasteHistory.push_back(e);
        if (e.cutMark == 0 || m_cutBuffer.empty())
            break;
    }
    m_undo.push_back(2);
    return true;
}

bool CRawFormatEditor::Undo()
{
    if (m_undo.empty())
        return false;
    const int code = m_undo.back();
    m_undo.pop_back();
    if (code == 1) {
        // Reinserting in reverse cut order restores positions: indices 1, 2, 2 come back as 2, 2,
        // 1.
        while (!m_cutBuffer.empty()) {
            const Entry e = m_cutBuffer.back();
            m_cutBuffer.pop_back();
            const int index = std::clamp(e.cutIndex, 0, RowCount());
            m_rows.insert(m_rows.begin() + index, e.record);
            if (e.cutMark == 0)
                break;
        }
    } else {
        // Each pasted record sits at `at` when popped, so erasing there removes it. Pushing it
        // back rebuilds the cut group, its cutMark 0 record on top.
        while (!m_pasteHistory.empty()) {
            const Entry e = m_pasteHistory.back();
            m_pasteHistory.pop_back();
            m_cutBuffer.push_back(e);
            if (e.pasteIndex >= 0 && e.pasteIndex < RowCount())
                m_rows.erase(m_rows.begin() + e.pasteIndex);
            if (e.pasteMark == 0)
                break;
        }
    }
    return true;
}

void CRawFormatEditor::Fix()
{
    ImageFormatList fixed;
    // Owners are moved out in row order; records not among the rows are left in m_list.
    for (CImgcb* row : m_rows) {
        auto it = std::find_if(m_list.begin(), m_list.end(),
                               [row](const auto& owned) { return owned.get() == row; });
        if (it != m_list.end())
            fixed.push_back(std::move(*it));
    }
    // whatever is left was cut and not pasted back
    m_list = std::move(fixed);
    m_rows.clear();
    for (const auto& record : m_list)
        m_rows.push_back(record.get());
    m_cutBuffer.clear();
    m_pasteHistory.clear();
    m_undo.clear();
}
