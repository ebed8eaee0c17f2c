#pragma once
// The window-free rules of the program's file dialogs: the filter text as the old dialogs took
// it, the extension a filter gives a typed name, and the divide-and-save dialog's two numbers
// that keep each other consistent.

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
