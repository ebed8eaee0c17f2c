#pragma once
// The folder trees' rules without windows: the roots the trees offer (the file system root, the
// home folder and mounted media), the subfolders of a folder in the trees' order, the levels of
// a path as the trees walk them, and the recent-folder list's removal of a folder that is gone.
// Folder texts end with '/'.

#include <string>
#include <string_view>
#include <vector>

struct FolderRoot {
    std::string path;     // ends with '/'
    std::string display;  // the text of the root item
};

struct SubFolder {
    std::string name;     // the bytes on disk
    std::string display;  // as text (CP932 read when not UTF-8)
};

// "/", the home folder, then every mount point below /media, /run/media and /mnt listed in
// `mountsFile` (the format of /proc/self/mounts), in that order, without repeats.
std::vector<FolderRoot> FolderRoots(const std::string& home,
                                    const std::string& mountsFile = "/proc/self/mounts");

// The subfolders of `folder` (links to folders count; "." and ".." do not), sorted by name
// without regard to case. False when the folder cannot be read (`error` gets errno).
bool ListSubfolders(const std::string& folder, std::vector<SubFolder>& out, int* error = nullptr);
// True when `folder` has at least one subfolder (stops at the first).
bool HasSubfolder(const std::string& folder);

// The levels of a path relative to a root: "/data/cells/" under "/" gives "data/", "cells/".
// A last part without its '/' is no level. Empty when the path is not below the root.
std::vector<std::string> PathLevels(const std::string& path, const std::string& root);
// The root of `roots` that holds `path` most closely (longest path); -1 for none.
int RootOf(const std::vector<FolderRoot>& roots, const std::string& path);
// Among `names`, the index of the level's folder (without its '/'): the exact name first,
// else the first that differs only in case; -1 for none.
int FindLevel(const std::vector<std::string>& names, std::string_view level);

// Takes `folder` out of a recent-folder list (exact match): the following entries move up and
// the last slot becomes empty. False when it was not there.
bool RemoveFromHistory(std::vector<std::string>& history, const std::string& folder);

// `folder` with a trailing '/'.
std::string WithSlash(std::string folder);
bool IsFolder(const std::string& path);
