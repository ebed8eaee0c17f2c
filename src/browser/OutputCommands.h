#pragma once
// The output file list's commands without windows: which menu commands a selection allows,
// and what each command starts. Outside programs are always started as a program path with an
// argument list (never a shell command line); files go to them as absolute paths, so a name can
// never be read as an option. Opening a file "with its associated program" goes through the
// desktop's opener (xdg-open) and never runs the file itself: programs, scripts and desktop
// entries are refused.

#include "browser/FileListing.h"
#include "shell/ProgramLocator.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct CProgramSettings;

// Menu 246.
inline constexpr int ID_FOUT_OPEN = 33088;
inline constexpr int ID_FOUT_OPEN_HERE = 33089;
inline constexpr int ID_FOUT_ADD_LOAD = 33090;
inline constexpr int ID_FOUT_ADD_LOAD_CFG = 33091;
inline constexpr int ID_FOUT_OPEN_EXCEL = 33092;
inline constexpr int ID_FOUT_OPEN_GRAPH = 33100;
inline constexpr int ID_FOUT_OPEN_EDITOR = 33101;
inline constexpr int ID_FOUT_OPEN_SIBLING = 33143;
inline constexpr int ID_FOUT_AVI_RATE = 33146;

inline constexpr const char* kCannotOpenMessage = "File <%s> cannot be opened!\n";
inline constexpr const char* kNoAssociationQuestion =
    "拡張子<%s>がアプリケーションと結びつけられていません!\nエクスプローラで開きますか？\n";
inline constexpr const char* kPlotraNotFound = "<Plotra> not found!\n";
inline constexpr const char* kSiblingNotFound = "<Zorvel_L> not found!\n";
inline constexpr const char* kInvalidAviMessage =
    "File is not valid! Select an appropriate avi file.";
inline constexpr const char* kRunnableRefusedMessage =
    "File <%s> is a program, a script or a desktop entry: it is not started through its "
    "association.\n";
inline constexpr const char* kAviRewriteFailedMessage =
    "The playback rate of <%s> could not be rewritten; the file was left as it was.\n";
inline constexpr const char* kAviRewritePartialMessage =
    "The playback rate of <%s> was rewritten only in part: a write failed.\n";

// Whether menu 246's command is enabled for the selected items.
bool OutputCommandEnabled(int id, const std::vector<const CFileItem*>& selected);
// ".dat", ".ctl" and ".pts" (case ignored).
bool IsGraphDataExtension(std::string_view ext);

// Why a file must not be handed to the desktop's opener: it may be executed (an execute bit,
// "#!" or an ELF header) or it is a desktop entry. Empty when it may be opened.
std::string RunnableReason(const std::string& path);

// Whether a desktop program is registered for a MIME type: the user's and the system's
// mimeapps.list ("Default Applications", "Added Associations", less "Removed Associations")
// and the mimeinfo.cache files of the XDG data folders.
bool HasAssociatedProgram(const std::string& mimeType);

// How a started opener is getting on. An opener may run the file's program itself and end only
// with it: one still running after a while has started the program.
enum class OpenerNews { StillRunning, Succeeded, Failed };

// What the commands need of the program and the desktop; the application fills it in, tests
// record it.
class COutputHost : public CProgramHost {
public:
    // The MIME type of a file by its name and contents ("" when unknown).
    virtual std::string MimeType(const std::string& path) = 0;
    // Opens a point file in the document: 0 replaces, 1 adds its rows, 2 also its parameters.
    virtual void OpenPointFile(const std::string& path, int addLoadMode) = 0;
    // The playback-rate dialog: the chosen rate, or none when cancelled.
    virtual std::optional<double> AskAviRate(const std::string& path, const std::string& info) = 0;
    // Starts the desktop's opener and tells later, without waiting, how it is getting on:
    // StillRunning at most once, then Succeeded (exit status 0) or Failed. False when it did not
    // start (`news` is then not called). Without a watch of its own a host starts it like any
    // program and tells at once that it succeeded.
    virtual bool StartOpener(const std::string& opener, const std::vector<std::string>& arguments,
                             const std::string& workingFolder, std::function<void(OpenerNews)> news)
    {
        if (!StartProgram(opener, arguments, workingFolder))
            return false;
        if (news)
            news(OpenerNews::Succeeded);
        return true;
    }
};

// Where the commands find their programs: the PATH to search and the settings that keep the
// graph program, sibling editor and text editor.
class COutputCommands {
public:
    COutputCommands(COutputHost& host, CProgramSettings& settings);

    // The folder the listed names are in (ending with '/').
    void SetFolder(const std::string& folder) { m_folder = folder; }
    const std::string& Folder() const { return m_folder; }
    // The PATH to search for the desktop's opener and well-known programs.
    void SetSearchPath(const std::string& path) { m_searchPath = path; }

    void OnDoubleClick(const CFileItem& item);
    // "開く", "EXCEL で開く" and "Mifes で開く" hand the files on one after another: the next
    // only once the opener of the one before has started its program or failed, and the
    // failure has been reported (a failure that stops the command stops the files after it).
    void OnOpen(const std::vector<const CFileItem*>& selected);
    void OnOpenHere(const std::vector<const CFileItem*>& selected, int addLoadMode);
    void OnOpenExcel(const std::vector<const CFileItem*>& selected);
    void OnOpenGraphProgram(const std::vector<const CFileItem*>& selected);
    void OnOpenTextEditor(const std::vector<const CFileItem*>& selected);
    void OnOpenSibling(const std::vector<const CFileItem*>& selected);
    void OnRewriteAviRate(const std::vector<const CFileItem*>& selected);
    bool Execute(int id, const std::vector<const CFileItem*>& selected);

    // The desktop's opener on a file; see the class comment. A file refused to it is told (beep
    // and message with its path). When it Started, `news` hears how it goes on (the opener
    // knows the program for the file only once it runs).
    enum class Opened { Started, Refused, NoProgram, Failed };
    Opened OpenWithAssociation(const std::string& path, const std::string& workingFolder = {},
                               std::function<void(OpenerNews)> news = {});
    // The folder in the desktop's file manager.
    bool OpenFolder(const std::string& folder);

    // The first of the well-known spreadsheet programs on PATH, and its leading arguments.
    bool FindSpreadsheet(std::string& program, std::vector<std::string>& lead) const;
    // A well-known text editor on PATH (when no path is kept).
    bool FindTextEditor(std::string& program) const;
    std::string FindOnPath(const std::string& name) const;

private:
    struct FileChain;
    std::shared_ptr<FileChain> NewChain(const std::vector<const CFileItem*>& selected) const;
    // Hands on the chain's next files until one has to be waited for.
    void OpenNext(const std::shared_ptr<FileChain>& chain);
    // A chain's failure that reports "cannot be opened" (a refused file was told already) and
    // stops the files after it.
    std::function<bool(const std::string&, const std::string&, bool)> CannotOpenStops();
    std::string PathOf(const CFileItem& item) const { return m_folder + item.name; }
    // The association's failure: beep, then the message or the file manager question; for a
    // file refused to the opener (told with its beep already) only the question. False when
    // the command stops.
    bool ReportNotOpened(const std::string& path, const std::string& ext, bool refused = false);
    void ReportCannotOpen(const std::string& path);
    bool StartSpreadsheet(const std::string& path);

    COutputHost& m_host;
    CProgramSettings& m_settings;
    std::string m_folder;
    std::string m_searchPath;
};
