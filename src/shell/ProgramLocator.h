#pragma once
// Where the outside programs (graph program, sibling editor, text editor) are looked for, and
// the checks a stored program path must pass. Only an existing regular file that may be
// executed counts. The search goes through fixed program folders and the absolute folders of
// PATH; the working directory is never searched, whatever PATH holds.

#include <span>
#include <string>
#include <string_view>
#include <vector>

// The places a search goes through.
struct ProgramSearchPlaces {
    // Stand-ins of the program-files folder, each ending in '/', tried in order.
    std::vector<std::string> programFolders;
    // Stand-in of the old fixed drive root ("C:\"), ending in '/'.
    std::string driveRoot;
    // The PATH value (':'-separated); relative and empty entries are skipped.
    std::string pathVariable;

    // /opt/ and ~/.local/opt/, the home folder, and the process's PATH.
    static ProgramSearchPlaces FromEnvironment();
};

// True for an existing regular file (links followed) with execute permission for this user.
bool IsExecutableFile(const std::string& path);

// A stored path stays when it names an executable file whose name begins with `expectedName`
// ignoring case ("PLA" takes any program beginning with PLA). An expected name ending in ".exe"
// also takes a file named without that ending. Accepted: `folder` becomes the path up to and
// including its last '/'. Otherwise both are cleared.
bool ValidateProgramPath(std::string& path, std::string& folder, std::string_view expectedName);

// root + subfolder + name (the subfolder ends in '/'); with an empty root the first program
// folder holding it. Found: both set, true. Otherwise both cleared. The name is tried as given
// and, when it ends in ".exe", without that ending.
bool FindProgramInFolder(std::string& path, std::string& folder, std::string_view root,
                         std::string_view subfolder, std::string_view executableName,
                         const ProgramSearchPlaces& places);

// The folders of PATH, then: the first match of `executableName` (or its name without ".exe").
bool FindProgramOnPath(std::string& path, std::string& folder, std::string_view executableName,
                       const ProgramSearchPlaces& places);

// The first of `names` found in the folders of PATH (see FindProgramOnPath).
bool FindFirstOnPath(std::string& path, std::span<const char* const> names,
                     const ProgramSearchPlaces& places);

// Programs a desktop commonly has, in the order they are tried.
extern const std::span<const char* const> kWellKnownTextEditors;
extern const std::span<const char* const> kWellKnownCalculators;

// What starting an outside program needs of the application: the start itself (a program path
// with an argument list, never a shell command line) and the dialog that asks for a program.
class CProgramHost {
public:
    virtual ~CProgramHost() = default;
    // Starts `program` (an absolute path) detached with `arguments`; true when it started.
    virtual bool StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                              const std::string& workingFolder) = 0;
    // Asks for a program file; true with both set, false with both cleared.
    virtual bool BrowseForExternalProgram(std::string& path, std::string& folder,
                                          const std::string& exeName) = 0;
};
