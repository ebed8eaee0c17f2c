#pragma once
// The window-free rules of the program's file dialogs: the filter text as the old dialogs took
// it, the extension a filter gives a typed name, and the divide-and-save dialog's two numbers
// that keep each other consistent.

#include "calc/ResultWriter.h"  // the separators SEP_SPACE .. SEP_SERIAL

#include <string>
#include <string_view>
#include <vector>

struct FileFilter {
    std::string description;            // "Point  files(*.zvh)"
    std::vector<std::string> patterns;  // "*.zvh"
};

// "description|pattern;pattern|description|pattern||" into its pairs; a pair without a
// pattern is left out.
std::vector<FileFilter> ParseFileFilter(std::string_view filter);

// The extension the last parentheses of a filter description name for a typed name: ".bmp"
// of "Bitmap(*.bmp;*.dib)"; empty when they name none or a wildcard ("(*.*)").
std::string FilterExtension(std::string_view description);
// `name` with the extension of its last part replaced by `ext` (which carries its dot).
std::string ReplaceExtension(const std::string& name, const std::string& ext);

// The divide-and-save dialog's numbers of frames per file and of files.
struct SplitCounts {
    int framesPerFile = 1;
    int fileCount = 1;
    bool operator==(const SplitCounts&) const = default;
};
// Frames per file typed: out of 1 .. total it becomes the total; the files follow (rounded up).
SplitCounts SplitByFrames(int total, int framesPerFile);
// Files typed: when the frames per file already give that many files nothing changes; else a
// count out of 1 .. total becomes 1 and the frames per file follow (rounded up).
SplitCounts SplitByFiles(int total, int framesPerFile, int fileCount);

// The refusal of a name in a folder that does not exist (the folder, ending with '/').
inline constexpr const char* kMissingFolderMessage =
    "ディレクトリ：\n\t%s\nが見つかりません。\n存在するディレクトリを選んでください。\n";

// The refusal of an output path equal to the input path: equal without regard to case (as the
// old dialogs compared), or the same file reached by another name (a link, "./").
bool SameSourcePath(const std::string& source, const std::string& output);

// The result-file dialog's options, preset by the caller and read back after OK.
struct ResultFileOptions {
    int m_nSeparator = 0;
    int m_b3DGrid = 0;
    int m_bTranspose = 0;
    int m_bComment = 0;
    int m_bColumnHeader = 0;
    int m_bSiblingFormat = 0;
    int m_bOneFile = 0;
    int m_bSeparatorChoice = 0;  // the caller's permission; not read back
    int m_bOneFileEnabled = 0;   // the caller's permission; not read back
};
// What the chosen file type (1-based position in the calculation panes' filter: 1 .dat,
// 2 .txt, 3 .csv, 4 .zvl, 5 all) allows: the separators for 2 and 5, the sibling format for 2
// and 4 (and 4 sets it); other positions clear it.
struct ResultFileEnabling {
    bool separators = false;
    bool oneFile = false;
    bool sibling = false;
};
ResultFileEnabling ApplyResultFileFilter(int filterIndex, ResultFileOptions& options);
// The batch runs' note on the name each input's result file gets.
std::string ResultFileNameNote(const std::string& fileName);

// The image-saving dialog: "カラー" may be chosen unless 8 bits are chosen for a source that is
// not in colour.
bool ImageToneColorEnabled(int depth, int colorSource);
