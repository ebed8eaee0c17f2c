#pragma once
// Raw image formats: files that are none of the known image or movie types, read as 8-bit
// monochrome images of a fixed header followed by width x height bytes. A CImgcb describes one
// format and is found by the file's size together with its extension: first among the user's
// formats (the format list, kept in the profile tree "UserDef"), then in a built-in table.
// A user record of file size 0 is no raw layout: it marks an extension whose files open
// through the movie reader.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Profile;
}

class CImgcb {
public:
    // The extension holds at most this many characters.
    static constexpr std::size_t kMaxExtension = 255;

    CImgcb() = default;
    CImgcb(std::int32_t fileSize, std::int32_t width, std::int32_t height, std::int32_t direction,
           std::int32_t headerSize, std::string_view extension);
    virtual ~CImgcb();

    // "%d_%d_%d_%d_%d%s" (file size, header size, width, height, direction, extension), or
    // "DirectShow%s" for a file size of 0. Characters that would split or escape a profile
    // key ('/', '\\' and '%') are written as %2F, %5C and %25, so every extension gives a key
    // of its own; "FileExt" keeps the extension itself.
    void GetRegistryKeyName(std::string& name) const;
    bool IsMovieExtension() const { return m_fileSize == 0; }

    std::int32_t m_fileSize = 0;  // bytes; 0 marks a movie-reader extension
    std::int32_t m_width = 0;     // the image is read with this pair
    std::int32_t m_height = 0;
    std::int32_t m_direction = 0;  // 0 the first file row is the top row, else the bottom row
    std::int32_t m_headerSize = 0;
    std::int32_t m_createWidth = 0;  // and created with this one (always the same)
    std::int32_t m_createHeight = 0;
    std::string m_extension;  // with its dot, upper case as the loader made it (".RAW")
};

using ImageFormatList = std::vector<std::unique_ptr<CImgcb>>;

// The application's list of user-defined formats.
ImageFormatList& UserImageFormats();

// The built-in formats, in the order they are tried.
const std::vector<CImgcb>& BuiltInRawFormats();

// The user record whose extension equals `extension` exactly and whose file size equals
// `fileSize`; else the first built-in row of that size and extension; else the first built-in
// row of that size whatever its extension; else null.
const CImgcb* FindRawFormat(std::uint64_t fileSize, std::string_view extension);

// The format list from the profile tree "UserDef" (one subsection per record, values
// "FileSize", "Width", "Height", "Stream", "Header", "FileExt"); subsections with a value
// missing, not a number or an extension too long are skipped, and so are raw layouts the raw
// image dialog would refuse (RawFormatFits). Appends to `list`.
void LoadUserImageFormats(const platform::Profile& profile, ImageFormatList& list);
// Rewrites the tree "UserDef" from the list.
void SaveUserImageFormats(platform::Profile& profile, const ImageFormatList& list);

// The checks of the raw image dialog's OK: an empty text when the values may be tried, else
// the message that keeps the dialog open. Computed in 64 bits.
std::string CheckRawImageValues(std::uint64_t fileSize, std::uint64_t width, std::uint64_t height,
                                std::uint64_t headerSize);
// A raw layout the dialog would accept: the ranges of its fields (width and height 1 ..
// 2147483647, header 0 .. 2147483647) and CheckRawImageValues, for a file of `fileSize` bytes.
bool RawFormatFits(std::int64_t fileSize, std::int64_t width, std::int64_t height,
                   std::int64_t headerSize);

inline constexpr std::string_view kRawTooLargeMessage =
    "Image is too large to display when zoomed in 10 times!\n";
inline constexpr std::string_view kRawInvalidValuesMessage =
    "Invalid values!\n   Confirm:  file size >= Width * Height + Header\n";
inline constexpr std::string_view kRawReadMessage = "ReadPlaneSection error";

// The editing behind the format-list dialog: rows of records with cut, paste and undo. The
// records stay owned by the list until Fix() rebuilds it.
class CRawFormatEditor {
public:
    explicit CRawFormatEditor(ImageFormatList& list);

    int RowCount() const { return static_cast<int>(m_rows.size()); }
    const CImgcb* RowRecord(int row) const { return m_rows[static_cast<std::size_t>(row)]; }

    // Cuts the selected rows (indices in any order) as one group; returns the row to select
    // afterwards (the row now at the last deleted index, -1 when there is none).
    int Cut(std::vector<int> selected);
    // Pastes the last cut group before row `at`; false when nothing can be pasted.
    bool Paste(int at);
    // Undoes the last cut or paste; false when there is nothing to undo.
    bool Undo();

    bool CanCut() const { return !m_rows.empty(); }
    bool CanPaste() const { return !m_cutBuffer.empty(); }
    bool CanUndo() const { return !m_undo.empty(); }

    // The list becomes the rows in their order; records still in the cut buffer are deleted.
    void Fix();

private:
    struct Entry {
        int cutMark = 0;    // 0 for the first record of a cut group
        int pasteMark = 0;  // 0 for the first record of a paste group
        int cutIndex = 0;
        int pasteIndex = 0;
        CImgcb* record = nullptr;
    };

    ImageFormatList& m_list;
    std::vector<CImgcb*> m_rows;
    std::vector<Entry> m_cutBuffer;
    std::vector<Entry> m_pasteHistory;
    std::vector<int> m_undo;  // 1 cut, 2 paste
};
