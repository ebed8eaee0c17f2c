/*
 * Finds outside programs by testing candidate files in given folders. TryFolder is the only place
 * a candidate is tested: it takes absolute folders only, adds a trailing '/', and tries the name
 * as given and then without ".exe". The finders loop over folders and clear both outputs when
 * nothing matched, so a caller never keeps an earlier value after a failed search.
 * ValidateProgramPath checks an already stored path instead of searching.
 */
#include "shell/ProgramLocator.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool EndsWithExe(std::string_view name)
{
    // The name is lowered byte by byte and compared with the lowercase literal, so "A.EXE" and
    // "a.Exe" both match.
    if (name.size() < 4)
        return false;
    std::string_view tail = name.substr(name.size() - 4);
    return std::equal(tail.begin(), tail.end(), ".exe", [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    // Only the first prefix.size() bytes of text are compared; the size test before it keeps the
    // read in range.
    return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    // Equal sizes make the prefix test a whole-string comparison.
    return a.size() == b.size() && StartsWithNoCase(a, b);
}

// The names a program may carry here: as given, and without ".exe".
std::vector<std::string> CandidateNames(std::string_view executableName)
{
    std::vector<std::string> names{std::string(executableName)};
    // A name that is exactly ".exe" yields no empty second candidate.
    if (EndsWithExe(executableName) && executableName.size() > 4)
        names.emplace_back(executableName.substr(0, executableName.size() - 4));
    return names;
}

bool TryFolder(std::string& path, std::string& folder, const std::string& dir,
               std::string_view executableName)
{
    // Empty and relative folders are refused here, which is how FindProgramOnPath skips such PATH
    // entries.
    if (dir.empty() || dir.front() != '/')
        return false;
    // Example: "/usr/bin" becomes "/usr/bin/", and the candidate "/usr/bin/tool".
    std::string base = dir.back() == '/' ? dir : dir + '/';
    for (const std::string& name : CandidateNames(executableName)) {
        std::string candidate = base + name;
        if (IsExecutableFile(candidate)) {
            path = candidate;
            folder = base;
            return true;
        }
    }
    return false;
}

}  // namespace

ProgramSearchPlaces ProgramSearchPlaces::FromEnvironment()
{
    ProgramSearchPlaces places;
    places.programFolders.push_back("/opt/");
    // HOME counts only when absolute; otherwise only "/opt/" is searched and driveRoot stays
    // empty, which FindGraphProgram checks before using it.
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') {
        std::string h = home;
        if (h.back() != '/')
            h += '/';
        places.programFolders.push_back(h + ".local/opt/");
        places.driveRoot = h;
    }
    if (const char* p = std::getenv("PATH"))
        places.pathVariable = p;
    return places;
}

bool IsExecutableFile(const std::string& path)
{
    std::error_code ec;
    // The error_code overload turns a missing or unreadable path into false instead of an
    // exception.
    if (path.empty() || !fs::is_regular_file(path, ec))
        return false;
    // access checks the execute bit for the process's real user.
    return ::access(path.c_str(), X_OK) == 0;
}

bool ValidateProgramPath(std::string& path, std::string& folder, std::string_view expectedName)
{
    const std::size_t slash = path.rfind('/');
    // slash > 0 refuses a path with no '/' at all and a file directly under the root.
    bool ok = IsExecutableFile(path) && slash != std::string::npos && slash > 0;
    if (ok) {
        std::string_view name = std::string_view(path).substr(slash + 1);
        // Example: expected "Tool.exe" accepts "toolkit.exe" by prefix and "TOOL" by the stripped
        // form; expected "PLA" has no ".exe" form and is checked by prefix only.
        ok = StartsWithNoCase(name, expectedName) ||
             (EndsWithExe(expectedName) &&
              EqualsNoCase(name, expectedName.substr(0, expectedName.size() - 4)));
    }
    if (!ok) {
        path.clear();
        folder.clear();
        return false;
    }
    // The folder keeps the trailing '/', e.g. "/usr/bin/tool" gives "/usr/bin/".
    folder = path.substr(0, slash + 1);
    return true;
}

bool FindProgramInFolder(std::string& path, std::string& folder, std::string_view root,
                         std::string_view subfolder, std::string_view executableName,
                         const ProgramSearchPlaces& places)
{
    // A non-empty root is the only place searched; the program folders are not tried then.
    if (!root.empty()) {
        if (TryFolder(path, folder, std::string(root) + std::string(subfolder), executableName))
            return true;
    } else {
        for (const std::string& programFolder : places.programFolders)
            if (TryFolder(path, folder, programFolder + std::string(subfolder), executableName))
                return true;
    }
    path.clear();
    folder.clear();
    return false;
}

bool FindProgramOnPath(std::string& path, std::string& folder, std::string_view executableName,
                       const ProgramSearchPlaces& places)
{
    // Example: "/bin::sbin:/usr/bin" yields "/bin", "", "sbin" and "/usr/bin", of which TryFolder
    // tests only the first and last; a trailing ':' adds no empty entry, since the loop stops once
    // rest is empty.
    std::string_view rest = places.pathVariable;
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        std::string_view dir = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        // Empty and relative entries would name the working directory: never searched.
        if (TryFolder(path, folder, std::string(dir), executableName))
            return true;
    }
    path.clear();
    folder.clear();
    return false;
}

namespace {
// The order matters: FindFirstOnPath returns the first of these found on PATH.
const char* const kEditors[] = {"gnome-text-editor", "gedit", "kate",  "kwrite",
                                "mousepad",          "xed",   "pluma", "featherpad",
                                "leafpad",           "geany"};
const char* const kCalculators[] = {"gnome-calculator", "kcalc",        "galculator",  "mate-calc",
                                    "qalculate-gtk",    "qalculate-qt", "speedcrunch", "xcalc"};
}  // namespace

const std::span<const char* const> kWellKnownTextEditors(kEditors);
const std::span<const char* const> kWellKnownCalculators(kCalculators);

bool FindFirstOnPath(std::string& path, std::span<const char* const> names,
                     const ProgramSearchPlaces& places)
{
    // The folder is only a scratch output; a caller gets the path alone. With no names, path is
    // left untouched and false returned.
    std::string folder;
    for (const char* name : names)
        if (FindProgramOnPath(path, folder, name, places))
            return true;
    return false;
}
