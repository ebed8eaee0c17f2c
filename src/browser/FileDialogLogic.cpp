/*
 * Turns dialog inputs into values without touching a window. The filter text is cut into
 * description and pattern pairs, and a description's parentheses give the extension a typed name
 * takes. The split functions keep frames per file and file count consistent with a total. The path
 * check compares the texts case-blind, then compares device and inode. The result-file rule
 * reports which controls are enabled and also adjusts the caller's sibling flag; the functions
 * share no state.
 */
#include "browser/FileDialogLogic.h"

#include <algorithm>
#include <sys/stat.h>

namespace {

// Cuts a ';' list into trimmed, non-empty patterns: "*.bmp; *.dib;" gives "*.bmp" and "*.dib".
// Looping while start <= size visits the empty piece after a trailing ';' and drops it; start then
// passes the size and the loop ends.
std::vector<std::string> SplitPatterns(std::string_view text)
{
    std::vector<std::string> patterns;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view p = text.substr(start, end - start);
        while (!p.empty() && p.front() == ' ')
            p.remove_prefix(1);
        while (!p.empty() && p.back() == ' ')
            p.remove_suffix(1);
        if (!p.empty())
            patterns.emplace_back(p);
        start = end + 1;
    }
    return patterns;
}

int CeilDiv(int a, int b)
{
    // Rounds up for positive inputs, so 10 and 4 give 2 + 1 = 3; a divisor of zero or less gives 0
    // instead of dividing.
    return b <= 0 ? 0 : a / b + (a % b != 0 ? 1 : 0);
}

}  // namespace

std::vector<FileFilter> ParseFileFilter(std::string_view filter)
{
    std::vector<FileFilter> filters;
    std::size_t pos = 0;
    while (pos < filter.size()) {
        const std::size_t bar = filter.find('|', pos);
        // A missing '|' or an empty description ends the parse, so the closing "||" stops it: at
        // the second '|', bar equals pos.
        if (bar == std::string_view::npos || bar == pos)
            break;
        std::size_t end = filter.find('|', bar + 1);
        if (end == std::string_view::npos)
            end = filter.size();
        FileFilter f;
        f.description = std::string(filter.substr(pos, bar - pos));
        f.patterns = SplitPatterns(filter.substr(bar + 1, end - bar - 1));
        if (!f.patterns.empty())
            filters.push_back(std::move(f));
        pos = end + 1;
    }
    return filters;
}

std::string FilterExtension(std::string_view description)
{
    const std::size_t open = description.rfind('(');
    const std::size_t close = description.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return {};
    // The dot is searched from the open parenthesis onward, so dots in the description before it
    // are ignored.
    const std::size_t dot = description.find('.', open);
    if (dot == std::string_view::npos || dot > close)
        return {};
    const std::size_t semi = description.find(';', open);
    // The extension ends at the first ';' inside the parentheses, else at ')': "(*.bmp;*.dib)"
    // gives the four characters ".bmp".
    const std::size_t length =
        semi != std::string_view::npos && semi < close ? semi - dot : close - dot;
    // A lone dot, or a '*' right after it as in "(*.*)", gives no extension.
    if (length <= 1 || description[dot + 1] == '*')
        return {};
    return std::string(description.substr(dot, length));
}

std::string ReplaceExtension(const std::string& name, const std::string& ext)
{
    // Only a dot after the last '/' or '\\' counts, so "dir.v2/name" gets ext appended and keeps
    // the folder's dot.
    const std::size_t slash = name.find_last_of("/\\");
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot < base)
        dot = name.size();
    return name.substr(0, dot) + ext;
}

SplitCounts SplitByFrames(int total, int framesPerFile)
{
    SplitCounts c;
    // A count outside 1 .. total becomes the total. With total 10, counts 0 or 12 give 10 frames
    // in 1 file; 4 gives 4 frames in CeilDiv(10, 4) = 3 files.
    c.framesPerFile = framesPerFile <= 0 || framesPerFile > total ? total : framesPerFile;
    c.fileCount = c.framesPerFile > 0 ? CeilDiv(total, c.framesPerFile) : 1;
    return c;
}

SplitCounts SplitByFiles(int total, int framesPerFile, int fileCount)
{
    SplitCounts c{framesPerFile, fileCount};
    // The products are taken in long long so that a large frames-per-file count cannot overflow
    // int.
    const long long frames = framesPerFile;
    // The typed count stands when frames × (count − 1) <= total < frames × count: total 10, 4 per
    // file, 3 files gives 8 <= 10 < 12.
    if (frames * (fileCount - 1) <= total && total < frames * fileCount)
        return c;
    if (fileCount < 1 || fileCount > total)
        c.fileCount = 1;
    // Otherwise frames per file follow from the count: total 10 in 4 files gives CeilDiv(10, 4) =
    // 3.
    c.framesPerFile = CeilDiv(total, c.fileCount);
    return c;
}

bool SameSourcePath(const std::string& source, const std::string& output)
{
    if (source.empty() || output.empty())
        return false;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (source.size() == output.size() &&
        std::equal(source.begin(), source.end(), output.begin(),
                   [&](char a, char b) { return lower(a) == lower(b); }))
        return true;
    // When the texts differ, both paths must exist and share device and inode, so another name for
    // the same file is caught.
    struct stat a {
    }, b{};
    return ::stat(source.c_str(), &a) == 0 && ::stat(output.c_str(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

ResultFileEnabling ApplyResultFileFilter(int filterIndex, ResultFileOptions& o)
{
    ResultFileEnabling e;
    e.separators = filterIndex == 2 || filterIndex == 5;
    e.oneFile = o.m_bOneFileEnabled != 0;
    e.sibling = filterIndex == 2 || filterIndex == 4;
    // Position 4 forces the sibling format on, position 2 keeps the caller's value, and every
    // other position clears it.
    if (filterIndex == 4)
        o.m_bSiblingFormat = 1;
    else if (!e.sibling)
        o.m_bSiblingFormat = 0;
    return e;
}

std::string ResultFileNameNote(const std::string& fileName)
{
    return "ファイル名 [" + fileName +
           "] \nのうち [_aaa] の部分は [_new], [-01] などと変更可能です。\n変更が不適当な場合，[" +
           fileName + "] が用いられます。";
}

bool ImageToneColorEnabled(int depth, int colorSource)
{
    // Colour is disabled only for depth 1 together with colour source 0.
    return depth != 1 || colorSource != 0;
}
