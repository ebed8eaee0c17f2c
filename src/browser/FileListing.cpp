/*
 * Supplies the file lists' column texts, pattern matching, icon choice and sorting, and lists a
 * folder in bounded steps. CFolderLister::Open drops any earlier listing and opens the folder.
 * Each Step call then reads at most the given number of entries, keeping matching non-folders, and
 * sorts the items by name once the folder is exhausted. ListAll drives Step to the end. Each item
 * keeps the raw bytes for building paths and a display text, from which its extension and icon are
 * derived.
 */
#include "browser/FileListing.h"

#include "image/Imgcb.h"
#include "platform/Text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

int CompareNoCase(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = static_cast<unsigned char>(Lower(a[i]));
        const unsigned char y = static_cast<unsigned char>(Lower(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When one name is a prefix of the other, the shorter sorts first: "abc" before "abcd".
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// One wildcard pattern against a name (iterative, with backtracking to the last '*').
bool MatchOne(std::string_view name, std::string_view pattern)
{
    // These two patterns take every name, names without a dot included.
    if (pattern == "*.*" || pattern == "*")
        return true;
    // star holds the pattern position of the last '*' and mark the name position it resumed from.
    // On a mismatch the '*' absorbs one more character: for "a.bmp" against "*.bmp", '.' fails on
    // 'a', mark moves to 1, and the rest matches.
    std::size_t n = 0, p = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    // Trailing '*'s match an empty rest, so "ab*" takes "ab".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::string DisplayName(const std::string& raw)
{
    if (platform::IsValidUtf8(raw))
        return raw;
    return platform::DecodeText(raw);
}

}  // namespace

const char* FileColumnTitle(int column)
{
    static const char* const titles[] = {"File Name", "Ext", "Size", "Last Modified"};
    return column >= 0 && column < kFileColumnCount ? titles[column] : "";
}

int FileColumnAlignment(int column)
{
    // Column 2 is right-aligned, column 3 centred, and every other column left-aligned.
    return column == 2 ? 1 : column == 3 ? 2 : 0;
}

int FileColumnWidth(int column)
{
    static const int widths[] = {192, 48, 96, 128};
    return column >= 0 && column < kFileColumnCount ? widths[column] : 0;
}

bool MatchesPattern(std::string_view name, std::string_view pattern)
{
    std::size_t start = 0;
    // Using '<=' visits the empty piece after a trailing ';'; empty pieces match nothing, so an
    // all-blank pattern matches no name.
    while (start <= pattern.size()) {
        std::size_t end = pattern.find(';', start);
        if (end == std::string_view::npos)
            end = pattern.size();
        std::string_view one = pattern.substr(start, end - start);
        while (!one.empty() && one.front() == ' ')
            one.remove_prefix(1);
        while (!one.empty() && one.back() == ' ')
            one.remove_suffix(1);
        if (!one.empty() && MatchOne(name, one))
            return true;
        start = end + 1;
    }
    return false;
}

std::string LowerExtension(std::string_view name)
{
    // The last dot decides, so "a.tar.gz" gives ".gz", and ".profile" is all extension.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    std::string ext(name.substr(dot));
    for (char& c : ext)
        c = Lower(c);
    return ext;
}

int FileIconIndex(std::string_view ext)
{
    struct Row {
        const char* ext;
        int icon;
    };
    static const Row rows[] = {
        {".bmp", 1},   {".avi", 2},  {".jpg", 3},  {".g", 4},    {".r", 5},    {".tif", 6},
        {".i1g", 7},   {".i2g", 8},  {".zvh", 9},  {".dat", 11}, {".txt", 12}, {".mpg", 13},
        {".mpeg", 13}, {".mts", 13}, {".m1v", 13}, {".wmv", 13}, {".m2t", 13}, {".m2v", 13},
        {".vob", 13},  {".mov", 14}, {".gif", 15}};
    // The built-in table is searched first; an unlisted extension keeps 0.
    int icon = 0;
    for (const Row& r : rows)
        if (ext == r.ext) {
            icon = r.icon;
            break;
        }
    // The last user format of the extension decides.
    for (const auto& format : UserImageFormats())
        if (format && EqualNoCase(format->m_extension, ext))
            icon = format->m_fileSize <= 0 ? 13 : 10;
    // A user format of the extension overrides the table: 13 when its file size is zero or less,
    // otherwise 10.
    return icon;
}

std::string FileTimeText(std::int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    // A time localtime_r cannot convert gives empty text.
    if (!localtime_r(&t, &tm))
        return {};
    // A 12-hour clock: hours 0 and 12 both show as 12, and 15 shows as 3 with "pm".
    const int hour = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
    char text[48];
    // The year shows only its last two digits, and the month is not zero-padded.
    std::snprintf(text, sizeof text, "%d/%02d/%02d (%d:%02d%s)", tm.tm_mon + 1, tm.tm_mday,
                  (tm.tm_year + 1900) % 100, hour, tm.tm_min, tm.tm_hour < 12 ? "am" : "pm");
    return text;
}

std::string FileColumnText(const CFileItem& item, int column)
{
    switch (column) {
        case 0:
            return item.display;
        case 1:
            return item.extension;
        case 2:
            return std::to_string(item.size);
        case 3:
            return FileTimeText(item.modified);
        default:
            return {};
    }
}

bool FileItemLess(const CFileItem& a, const CFileItem& b, int column)
{
    switch (column) {
        case 1:
            return CompareNoCase(a.extension, b.extension) < 0;
        case 2:
            return a.size < b.size;
        case 3:
            // Times in the same second are ordered by their nanoseconds.
            return a.modified != b.modified ? a.modified < b.modified : a.modifiedNs < b.modifiedNs;
        default:
            return CompareNoCase(a.display, b.display) < 0;
    }
}

void SortFileItems(std::vector<CFileItem>& items, int column)
{
    // stable_sort keeps the earlier order among equal keys, so an extension sort after a name sort
    // leaves the names ordered within each extension.
    std::stable_sort(items.begin(), items.end(), [column](const CFileItem& a, const CFileItem& b) {
        return FileItemLess(a, b, column);
    });
}

// ---------------------------------------------------------------------------------------------

struct CFolderLister::Dir {
    // The destructor closes the stream, so resetting m_dir is enough to close it.
    DIR* dir = nullptr;
    ~Dir()
    {
        if (dir)
            ::closedir(dir);
    }
};

CFolderLister::CFolderLister() = default;
CFolderLister::~CFolderLister() = default;

bool CFolderLister::Open(const std::string& folder, const std::string& pattern)
{
    m_dir.reset();
    m_items.clear();
    // An empty pattern lists every file.
    m_pattern = pattern.empty() ? "*.*" : pattern;
    m_error = 0;
    // m_done stays true if opening fails, so Step returns at once without using the null m_dir.
    m_done = true;
    auto dir = std::make_unique<Dir>();
    dir->dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir->dir) {
        m_error = errno;
        return false;
    }
    m_dir = std::move(dir);
    m_done = false;
    return true;
}

bool CFolderLister::Step(std::size_t entries)
{
    if (m_done)
        return true;
    // Entries are stat-ed relative to this descriptor, so no joined path is built.
    const int fd = ::dirfd(m_dir->dir);
    for (std::size_t i = 0; i < entries; ++i) {
        // readdir returns null both at the end and on error; clearing errno first leaves m_error 0
        // for a normal end.
        errno = 0;
        const dirent* e = ::readdir(m_dir->dir);
        if (!e) {
            // A medium removed while listed ends the listing with what was read.
            m_error = errno;
            m_dir.reset();
            m_done = true;
            SortFileItems(m_items, 0);
            return true;
        }
        // Entries marked as folders are skipped without a stat; links and unknown types are
        // checked after the stat.
        if (e->d_type == DT_DIR)
            continue;
        const std::string_view name(e->d_name);
        if (name == "." || name == ".." || !MatchesPattern(name, m_pattern))
            continue;
        struct stat st {};
        // Links are followed; a dangling or looping link is listed as the link itself.
        if (::fstatat(fd, e->d_name, &st, 0) != 0 &&
            ::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            continue;
        CFileItem item;
        item.name.assign(name);
        item.display = DisplayName(item.name);
        // The extension is taken from the display text, not from the raw bytes.
        item.extension = LowerExtension(item.display);
        item.size = static_cast<std::uint64_t>(st.st_size);
        item.modified = st.st_mtim.tv_sec;
        item.modifiedNs = static_cast<std::int32_t>(st.st_mtim.tv_nsec);
        item.icon = FileIconIndex(item.extension);
        m_items.push_back(std::move(item));
    }
    // A full batch returns false even if it read the last entry; the next call meets the end and
    // sorts.
    return false;
}

bool CFolderLister::ListAll(const std::string& folder, const std::string& pattern)
{
    if (!Open(folder, pattern))
        return false;
    // Reads batches of 4096 entries until Step reports the end.
    while (!Step(4096)) {
    }
    return true;
}

int SplitTrailingNumber(const std::string& title, std::string& prefix, std::string& digits)
{
    if (title.empty())
        return 0;
    std::size_t n = 0;
    // Counts the digits at the end of the title: "img0012" gives n = 4.
    while (n < title.size() && title[title.size() - 1 - n] >= '0' &&
           title[title.size() - 1 - n] <= '9')
        ++n;
    prefix = title.substr(0, title.size() - n);
    // Only the last nine digits are kept: "a1234567890" gives digits "234567890", while the prefix
    // "a" still excludes all ten.
    digits = n == 0 ? std::string() : title.substr(title.size() - std::min<std::size_t>(n, 9));
    // Returns the title's full length, not the digit count.
    return static_cast<int>(title.size());
}

int AllSelectedHaveExtension(const std::vector<const CFileItem*>& selected, std::string_view ext)
{
    if (selected.empty())
        return 0;
    for (const CFileItem* item : selected)
        if (!EqualNoCase(item->extension, ext))
            return 0;
    return static_cast<int>(selected.size());
}

bool AllSameExtension(const std::vector<const CFileItem*>& items)
{
    if (items.empty())
        return false;
    for (const CFileItem* item : items)
        if (!EqualNoCase(item->extension, items.front()->extension))
            return false;
    return true;
}
