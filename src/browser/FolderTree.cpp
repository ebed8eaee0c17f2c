/*
 * Builds the folder trees' data from the file system. The roots are "/", the home folder and the
 * mount points below the media folders read from a mounts file. A folder's subfolders are read and
 * sorted by display text. PathLevels cuts a path into one part per level, FindLevel matches a part
 * against a node's child names, and RootOf picks the root a path starts from. The functions keep
 * no state between calls.
 */
#include "browser/FolderTree.h"

#include "platform/Text.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool LessNoCase(std::string_view a, std::string_view b)
{
    // Bytes compare as unsigned after ASCII letters are folded, so bytes above 127 sort after all
    // letters.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(Lower(x)) < static_cast<unsigned char>(Lower(y));
    });
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Lower(x) == Lower(y); });
}

// The octal escapes of the mounts file ("\040" for a blank).
std::string Unescape(const std::string& field)
{
    auto octal = [](char c) { return c >= '0' && c <= '7'; };
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // Requires a backslash and three octal digits: "a\\040b" becomes "a b", since 0·64 + 4·8 +
        // 0 = 32.
        if (field[i] == '\\' && i + 3 < field.size() && octal(field[i + 1]) &&
            octal(field[i + 2]) && octal(field[i + 3])) {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                     (field[i + 3] - '0'));
            i += 3;
            continue;
        }
        out += field[i];
    }
    return out;
}

bool IsFolderAt(int dirFd, const dirent* e)
{
    // A DT_DIR entry needs no stat. Links and unknown types are followed with fstatat to see
    // whether they end in a folder, and any other type is not a folder.
    if (e->d_type == DT_DIR)
        return true;
    if (e->d_type != DT_LNK && e->d_type != DT_UNKNOWN)
        return false;
    struct stat st {};
    return ::fstatat(dirFd, e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

bool IsDots(const char* name)
{
    // True only for "." and ".."; a name such as "..a" is kept.
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

}  // namespace

std::string WithSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<FolderRoot> FolderRoots(const std::string& home, const std::string& mountsFile)
{
    // The file system root is always first.
    std::vector<FolderRoot> roots{{"/", "/"}};
    auto add = [&roots](const std::string& path) {
        const std::string p = WithSlash(path);
        // Relative paths and "/" itself are refused.
        if (p.size() < 2 || p.front() != '/')
            return;
        for (const FolderRoot& r : roots)
            if (r.path == p)
                return;
        // The display drops the trailing slash: "/home/u/" shows as "/home/u".
        std::string display = p.substr(0, p.size() - 1);
        roots.push_back(
            {p, platform::IsValidUtf8(display) ? display : platform::DecodeText(display)});
    };
    if (!home.empty())
        add(home);
    std::ifstream mounts(mountsFile);
    std::string line;
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string device, point;
        // A line with fewer than two fields is skipped; the second field is the mount point.
        if (!(fields >> device >> point))
            continue;
        point = Unescape(point);
        // Only points strictly below these folders are added, so "/mnt/" itself is no root.
        for (const char* base : {"/media/", "/run/media/", "/mnt/"})
            if (point.rfind(base, 0) == 0 && point.size() > std::string_view(base).size())
                add(point);
    }
    return roots;
}

bool ListSubfolders(const std::string& folder, std::vector<SubFolder>& out, int* error)
{
    // out is emptied even when the folder cannot be opened.
    out.clear();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        if (error)
            *error = errno;
        return false;
    }
    const int fd = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        if (IsDots(e->d_name) || !IsFolderAt(fd, e))
            continue;
        SubFolder f;
        f.name = e->d_name;
        f.display = platform::IsValidUtf8(f.name) ? f.name : platform::DecodeText(f.name);
        out.push_back(std::move(f));
    }
    ::closedir(dir);
    // stable_sort keeps readdir order for names that differ only in case.
    std::stable_sort(out.begin(), out.end(), [](const SubFolder& a, const SubFolder& b) {
        return LessNoCase(a.display, b.display);
    });
    return true;
}

bool HasSubfolder(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    const int fd = ::dirfd(dir);
    bool found = false;
    while (const dirent* e = ::readdir(dir))
        if (!IsDots(e->d_name) && IsFolderAt(fd, e)) {
            found = true;
            break;
        }
    ::closedir(dir);
    return found;
}

std::vector<std::string> PathLevels(const std::string& path, const std::string& root)
{
    std::vector<std::string> levels;
    // The path must begin with the root byte for byte.
    if (path.compare(0, root.size(), root) != 0)
        return levels;
    std::size_t start = root.size();
    while (start < path.size()) {
        const std::size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            break;
        // Empty pieces from "//" are skipped.
        if (slash > start)
            levels.push_back(path.substr(start, slash - start + 1));
        start = slash + 1;
    }
    return levels;
}

int RootOf(const std::vector<FolderRoot>& roots, const std::string& path)
{
    int best = -1;
    // The longest matching prefix wins: "/media/u/disk/x/" picks "/media/u/disk/" over "/".
    for (std::size_t i = 0; i < roots.size(); ++i)
        if (path.compare(0, roots[i].path.size(), roots[i].path) == 0 &&
            (best < 0 || roots[i].path.size() > roots[static_cast<std::size_t>(best)].path.size()))
            best = static_cast<int>(i);
    return best;
}

int FindLevel(const std::vector<std::string>& names, std::string_view level)
{
    // A trailing '/' is dropped, so "cells/" matches the child name "cells".
    if (!level.empty() && level.back() == '/')
        level.remove_suffix(1);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == level)
            return static_cast<int>(i);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (EqualNoCase(names[i], level))
            return static_cast<int>(i);
    return -1;
}

bool RemoveFromHistory(std::vector<std::string>& history, const std::string& folder)
{
    auto it = std::find(history.begin(), history.end(), folder);
    if (folder.empty() || it == history.end())
        return false;
    // Later entries move up one slot, the list keeps its size, and the freed last slot is cleared.
    std::move(it + 1, history.end(), it);
    history.back().clear();
    return true;
}
