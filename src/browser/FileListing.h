#pragma once
// The file lists' rules without windows: which entries of a folder a pattern lists, what the
// columns show, how a column click sorts, which icon an extension gets, and the listing itself,
// done in steps so that a folder of a hundred thousand files never holds up the window.
//
// Names are kept as the bytes the file system gave (they build the paths); what is shown is
// those bytes as UTF-8, or read as CP932 when they are not valid UTF-8. Sizes are 64-bit.

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct CFileItem {
    std::string name;           // the bytes on disk
    std::string display;        // the name as text
    std::string extension;      // from the last '.', lower case (".bmp"); empty without one
    std::uint64_t size = 0;     // bytes
    std::int64_t modified = 0;  // last write, seconds since 1970
    std::int32_t modifiedNs = 0;
    int icon = 0;  // index of the icon table (FileIconIndex)
};

// The column titles, alignments (0 left, 1 right, 2 centre) and widths of the file lists.
inline constexpr int kFileColumnCount = 4;
const char* FileColumnTitle(int column);
int FileColumnAlignment(int column);
int FileColumnWidth(int column);

// A file pattern as the old file search took it: '*' and '?' wildcards, letters compared
// without regard to case; "*.*" takes every name. Several patterns may be given with ';'.
bool MatchesPattern(std::string_view name, std::string_view pattern);

// ".bmp" of "IMAGE.BMP"; empty without a '.' (a leading '.' alone is an extension too).
std::string LowerExtension(std::string_view name);

// The icon index of an extension (lower case, with its dot): 0 other, 1 .bmp, 2 .avi, 3 .jpg,
// 4 .g, 5 .r, 6 .tif, 7 .i1g, 8 .i2g, 9 .zvh, 10 a user-defined raw format, 11 .dat, 12 .txt,
// 13 movie types (and a user format of file size 0), 14 .mov, 15 .gif.
inline constexpr int kFileIconCount = 16;
int FileIconIndex(std::string_view lowerExt);

// Column texts: 0 the name, 1 the extension, 2 the size in bytes, 3 the last write in local
// time as "7/05/98 (3:07pm)".
std::string FileColumnText(const CFileItem& item, int column);
std::string FileTimeText(std::int64_t seconds);

// Sorts ascending by a column: 0 names and 1 extensions without regard to case, 2 sizes, 3 times.
void SortFileItems(std::vector<CFileItem>& items, int column);
bool FileItemLess(const CFileItem& a, const CFileItem& b, int column);

// The listing of one folder and pattern, in steps. A folder that cannot be read gives an empty
// list and its error.
class CFolderLister {
public:
    CFolderLister();
    ~CFolderLister();
    CFolderLister(const CFolderLister&) = delete;
    CFolderLister& operator=(const CFolderLister&) = delete;

    // Starts a listing; false (and Error()) when the folder cannot be opened.
    bool Open(const std::string& folder, const std::string& pattern);
    // Reads at most `entries` more entries of the folder; true when the folder is read to its
    // end (the items are then sorted by name).
    bool Step(std::size_t entries);
    // Open and read to the end.
    bool ListAll(const std::string& folder, const std::string& pattern);

    bool Done() const { return m_done; }
    int Error() const { return m_error; }
    std::vector<CFileItem>& Items() { return m_items; }
    const std::vector<CFileItem>& Items() const { return m_items; }
    std::vector<CFileItem> TakeItems() { return std::move(m_items); }

private:
    struct Dir;
    std::unique_ptr<Dir> m_dir;
    std::string m_pattern;
    std::vector<CFileItem> m_items;
    bool m_done = true;
    int m_error = 0;
};

// The file title's trailing digits: prefix and the last (at most nine) digits; the title's
// length is returned. An empty title gives 0 and leaves the outputs as they were.
int SplitTrailingNumber(const std::string& title, std::string& prefix, std::string& digits);

// The number of selected items when each has exactly `ext` (case ignored) as extension; 0 when
// one differs or none is given.
int AllSelectedHaveExtension(const std::vector<const CFileItem*>& selected, std::string_view ext);
// True when every item has the same extension (case ignored) as the first; false for none.
bool AllSameExtension(const std::vector<const CFileItem*>& items);
