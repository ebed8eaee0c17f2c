/*
 * Decides which menu commands a file selection enables and carries each one out. Files go to the
 * graph program, sibling program and text editor kept in the settings, to a spreadsheet found on
 * the search path, or to the desktop's opener. The opener is used only after the file has been
 * checked as not runnable and an XDG association for its MIME type has been found. Commands on
 * several files copy them into a shared FileChain that OpenNext walks, pausing while an opener's
 * news is awaited and resuming from that news. The host does all starting, browsing and questions.
 */
#include "browser/OutputCommands.h"

#include "platform/Numbers.h"
#include "platform/Ui.h"
#include "shell/AviRate.h"
#include "shell/ProgramLocator.h"
#include "shell/ProgramSettings.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Only ASCII letters are folded, so multi-byte UTF-8 bytes pass through unchanged whatever the
// locale.
char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The sizes are compared first, so the loop never indexes `b` past its end.
bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

// True as soon as AllSelectedHaveExtension gives a positive count for one of `exts`, tried in the
// order given; an empty `exts` gives false.
bool AllHaveOneOf(const std::vector<const CFileItem*>& selected,
                  std::initializer_list<const char*> exts)
{
    for (const char* ext : exts)
        if (AllSelectedHaveExtension(selected, ext) > 0)
            return true;
    return false;
}

// Exactly one item must be selected, and AllSelectedHaveExtension must count it as having `ext`.
bool OneWithExtension(const std::vector<const CFileItem*>& selected, const char* ext)
{
    return selected.size() == 1 && AllSelectedHaveExtension(selected, ext) == 1;
}

// An unset variable and an empty one both give `fallback`; for example, HOME set to "" gives "".
std::string EnvOr(const char* name, const std::string& fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

// Keeps only absolute entries and makes each end with '/': "/etc/xdg:rel::/opt/x/" gives
// {"/etc/xdg/", "/opt/x/"}, dropping the relative and empty entries.
std::vector<std::string> SplitColons(const std::string& text)
{
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ':'))
        if (!part.empty() && part.front() == '/')
            parts.push_back(part.back() == '/' ? part : part + '/');
    return parts;
}

// Whether an ini-like file names a program for the type in one of `sections`.
bool ListsProgram(const std::string& file, const std::string& mimeType,
                  std::initializer_list<const char*> sections)
{
    // A missing or unreadable file yields no lines, so the result is false.
    std::ifstream in(file);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        // Dropping a trailing CR lets files with CRLF line ends match the section and key
        // comparisons.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Every header ends the current section, and only an exact match with one of `sections`
        // starts a wanted one. Lines under any other header, such as "[Removed Associations]", are
        // passed over.
        if (!line.empty() && line.front() == '[') {
            inSection = false;
            for (const char* s : sections)
                if (line == std::string("[") + s + "]")
                    inSection = true;
            continue;
        }
        // The key must be exactly `mimeType` followed at once by '='. For "text/plain", the lines
        // "text/plainx=a.desktop" and "text/plain =a.desktop" both fail.
        if (!inSection || line.compare(0, mimeType.size(), mimeType) != 0 ||
            line.size() <= mimeType.size() || line[mimeType.size()] != '=')
            continue;
        const std::string value = line.substr(mimeType.size() + 1);
        // Any value naming a ".desktop" entry counts; an empty value such as "text/plain=" does
        // not.
        if (value.find(".desktop") != std::string::npos)
            return true;
    }
    return false;
}

// What a command does when an opener it started fails after all: `report`.
std::function<void(OpenerNews)> OnLateFailure(std::function<void()> report)
{
    // StillRunning and Succeeded are ignored; only Failed calls `report`.
    return [report = std::move(report)](OpenerNews news) {
        if (news == OpenerNews::Failed)
            report();
    };
}

}  // namespace

bool IsGraphDataExtension(std::string_view ext)
{
    return EqualNoCase(ext, ".dat") || EqualNoCase(ext, ".ctl") || EqualNoCase(ext, ".pts");
}

// Execute also checks this, so it guards the commands as well as the menu. The editor command is
// enabled even with nothing selected, and OnOpenTextEditor then does nothing.
bool OutputCommandEnabled(int id, const std::vector<const CFileItem*>& selected)
{
    switch (id) {
        case ID_FOUT_OPEN:
            return !selected.empty();
        case ID_FOUT_OPEN_HERE:
        case ID_FOUT_ADD_LOAD:
        case ID_FOUT_ADD_LOAD_CFG:
            return OneWithExtension(selected, ".zvh");
        case ID_FOUT_OPEN_EXCEL:
            return AllHaveOneOf(selected, {".txt", ".csv", ".xls"});
        case ID_FOUT_OPEN_GRAPH:
            return AllHaveOneOf(selected, {".dat", ".ctl", ".pts", ".txt"});
        case ID_FOUT_OPEN_EDITOR:
            return true;
        case ID_FOUT_OPEN_SIBLING:
            return AllHaveOneOf(selected, {".zvl", ".txt"});
        case ID_FOUT_AVI_RATE:
            return OneWithExtension(selected, ".avi");
        default:
            return false;
    }
}

// The order matters. A missing file gives "" so it is not refused here. A ".desktop" name is
// refused even without execute bits. Execute bits count only for regular files, since folders
// carry them too. Only then is the head of the file read.
std::string RunnableReason(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {};
    if (EqualNoCase(LowerExtension(path), ".desktop"))
        return "desktop entry";
    if (S_ISREG(st.st_mode) && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)))
        return "executable";
    char head[4] = {};
    // O_NONBLOCK keeps opening a FIFO with no writer from hanging; a file that cannot be opened is
    // not refused.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {};
    const ssize_t n = ::read(fd, head, sizeof head);
    ::close(fd);
    // Two bytes are enough to recognise "#!", but the ELF magic needs all four bytes read.
    if (n >= 2 && head[0] == '#' && head[1] == '!')
        return "script";
    if (n == 4 && head[0] == 0x7f && head[1] == 'E' && head[2] == 'L' && head[3] == 'F')
        return "program";
    return {};
}

// An unknown type ("" from the host) is answered without reading any file.
bool HasAssociatedProgram(const std::string& mimeType)
{
    if (mimeType.empty())
        return false;
    // With HOME unset, the user folders fall back to "/.config" and "/.local/share".
    const std::string home = EnvOr("HOME", "");
    // The user's folder comes before the system folders; each entry ends with '/' so file names
    // can be appended directly.
    std::vector<std::string> configDirs{EnvOr("XDG_CONFIG_HOME", home + "/.config") + "/"};
    for (const std::string& d : SplitColons(EnvOr("XDG_CONFIG_DIRS", "/etc/xdg")))
        configDirs.push_back(d);
    std::vector<std::string> dataDirs{EnvOr("XDG_DATA_HOME", home + "/.local/share") + "/"};
    for (const std::string& d : SplitColons(EnvOr("XDG_DATA_DIRS", "/usr/local/share:/usr/share")))
        dataDirs.push_back(d);
    // In config folders mimeapps.list sits at the top level, while in data folders it and
    // mimeinfo.cache sit under "applications/". The first file that lists a program ends the
    // search.
    for (const std::string& d : configDirs)
        if (ListsProgram(d + "mimeapps.list", mimeType,
                         {"Default Applications", "Added Associations"}))
            return true;
    for (const std::string& d : dataDirs)
        if (ListsProgram(d + "applications/mimeapps.list", mimeType,
                         {"Default Applications", "Added Associations"}) ||
            ListsProgram(d + "applications/mimeinfo.cache", mimeType, {"MIME Cache"}))
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------------

COutputCommands::COutputCommands(COutputHost& host, CProgramSettings& settings)
    : m_host(host), m_settings(settings), m_searchPath(EnvOr("PATH", "/usr/bin:/bin"))
{
}

// Only the PATH value is given to FindProgramOnPath; the folder it reports is discarded, and ""
// means not found.
std::string COutputCommands::FindOnPath(const std::string& name) const
{
    ProgramSearchPlaces places;
    places.pathVariable = m_searchPath;
    std::string path, folder;
    return FindProgramOnPath(path, folder, name, places) ? path : std::string();
}

// The table order decides which program wins. If only "soffice" is found, `lead` becomes
// {"--calc"}, and StartSpreadsheet then runs "soffice --calc <path>". When none is found,
// `program` is left "".
bool COutputCommands::FindSpreadsheet(std::string& program, std::vector<std::string>& lead) const
{
    struct Known {
        const char* name;
        const char* arg;
    };
    static const Known known[] = {{"localc", nullptr},
                                  {"libreoffice", "--calc"},
                                  {"soffice", "--calc"},
                                  {"gnumeric", nullptr}};
    for (const Known& k : known) {
        program = FindOnPath(k.name);
        if (!program.empty()) {
            lead.clear();
            if (k.arg)
                lead.emplace_back(k.arg);
            return true;
        }
    }
    return false;
}

bool COutputCommands::FindTextEditor(std::string& program) const
{
    ProgramSearchPlaces places;
    places.pathVariable = m_searchPath;
    // Which editor wins depends on the order of kWellKnownTextEditors and on the search path.
    return FindFirstOnPath(program, kWellKnownTextEditors, places);
}

COutputCommands::Opened COutputCommands::OpenWithAssociation(const std::string& path,
                                                             const std::string& workingFolder,
                                                             std::function<void(OpenerNews)> news)
{
    // The runnable check comes before the association check, so a program file is refused even
    // when its type has a program. The beep and message are given here, and callers pass `refused`
    // on so they are not given twice.
    const std::string reason = RunnableReason(path);
    if (!reason.empty()) {
        platform::Beep(2);
        platform::MessageBox(platform::Format(kRunnableRefusedMessage, path.c_str()),
                             platform::kAppCaption, platform::Icon::Warning);
        return Opened::Refused;
    }
    // A missing association is only returned; any message about it is left to the caller.
    if (!HasAssociatedProgram(m_host.MimeType(path)))
        return Opened::NoProgram;
    const std::string opener = FindOnPath("xdg-open");
    if (opener.empty())
        return Opened::Failed;
    // When StartOpener returns false, `news` is never called, so the caller must report the
    // failure itself.
    return m_host.StartOpener(opener, {path}, workingFolder, std::move(news)) ? Opened::Started
                                                                              : Opened::Failed;
}

// One trailing '/' is removed except from "/" itself, so "/data/out/" becomes "/data/out". Empty
// or relative folders are not started.
bool COutputCommands::OpenFolder(const std::string& folder)
{
    const std::string opener = FindOnPath("xdg-open");
    std::string f = folder;
    if (f.size() > 1 && f.back() == '/')
        f.pop_back();
    return !opener.empty() && !f.empty() && f.front() == '/' &&
           m_host.StartProgram(opener, {f}, {});
}

void COutputCommands::ReportCannotOpen(const std::string& path)
{
    platform::Beep(2);
    platform::MessageBox(platform::Format(kCannotOpenMessage, path.c_str()), platform::kAppCaption,
                         platform::Icon::Information);
}

// Returns true only when the user answers Yes, whatever OpenFolder then does. In a FileChain,
// false stops the remaining files.
bool COutputCommands::ReportNotOpened(const std::string& path, const std::string& ext, bool refused)
{
    // A refused file has been named with its beep already.
    if (!refused)
        platform::Beep(2);
    // Short extensions such as "" or ".c" get the plain message instead of the file manager
    // question.
    if (ext.size() < 3) {
        if (!refused)
            platform::MessageBox(platform::Format(kCannotOpenMessage, path.c_str()),
                                 platform::kAppCaption, platform::Icon::Information);
        return false;
    }
    if (platform::MessageBox(platform::Format(kNoAssociationQuestion, ext.c_str()),
                             platform::kAppCaption, platform::Icon::Question,
                             platform::Buttons::YesNo) != platform::Answer::Yes)
        return false;
    // The file's own folder: a report that comes once the opener has ended may find the list
    // showing another one.
    OpenFolder(path.substr(0, path.rfind('/') + 1));
    return true;
}

// The arguments are the program's leading arguments followed by the file; false when no
// spreadsheet is found or it does not start.
bool COutputCommands::StartSpreadsheet(const std::string& path)
{
    std::string program;
    std::vector<std::string> args;
    if (!FindSpreadsheet(program, args))
        return false;
    args.push_back(path);
    return m_host.StartProgram(program, args, {});
}

// An ".xls" file whose spreadsheet cannot be started falls through to the opener. A ".txt" file
// still without an editor after browsing falls through as well. Graph data and ".zvl" files never
// reach the opener.
void COutputCommands::OnDoubleClick(const CFileItem& item)
{
    const std::string path = PathOf(item);
    const std::string& ext = item.extension;
    if (EqualNoCase(ext, ".xls") && StartSpreadsheet(path))
        return;
    if (IsGraphDataExtension(ext) || EqualNoCase(ext, ".zvl")) {
        const bool graph = IsGraphDataExtension(ext);
        // References into the settings let the browse dialog and the clearing below write directly
        // into the kept values.
        std::string& program = graph ? m_settings.plaPath : m_settings.siblingPath;
        std::string& folder = graph ? m_settings.plaFolder : m_settings.siblingFolder;
        if (program.empty())
            m_host.BrowseForExternalProgram(program, folder, graph ? "PLAV81.exe" : "Zorvel_L.exe");
        if (!program.empty()) {
            if (!m_host.StartProgram(program, {path}, folder)) {
                // Forgetting the program makes the next double click ask for it again.
                program.clear();
                folder.clear();
                ReportCannotOpen(path);
            }
        } else {
            // Also clears a folder the browse may have left without a program.
            program.clear();
            folder.clear();
            platform::Beep(2);
            platform::MessageBox(graph ? kPlotraNotFound : kSiblingNotFound, platform::kAppCaption,
                                 platform::Icon::Information);
        }
        return;
    }
    if (EqualNoCase(ext, ".txt")) {
        if (m_settings.editorPath.empty())
            m_host.BrowseForExternalProgram(m_settings.editorPath, m_settings.editorFolder,
                                            "MIW.exe");
        if (!m_settings.editorPath.empty()) {
            if (!m_host.StartProgram(m_settings.editorPath, {path}, m_settings.editorFolder)) {
                m_settings.editorPath.clear();
                m_settings.editorFolder.clear();
                ReportCannotOpen(path);
            }
            return;
        }
    }
    // The late-failure report copies `path` and `ext`, so it stays valid after this call returns.
    // When the opener did not start, the report is made at once, with Refused passed so the file
    // is not named twice.
    const Opened opened = OpenWithAssociation(
        path, {}, OnLateFailure([this, path, ext] { ReportNotOpened(path, ext); }));
    if (opened != Opened::Started)
        ReportNotOpened(path, ext, opened == Opened::Refused);
}

// The files of one command, copied: the list may be listed again while they wait.
struct COutputCommands::FileChain {
    // Copied from m_folder once, so SetFolder during a wait does not change the paths of the files
    // still to come.
    std::string folder;
    std::vector<CFileItem> items;
    // Index of the next file to hand on; it only grows.
    std::size_t next = 0;
    // Set by an opener's late failure and checked by OpenNext before each file.
    bool stopped = false;
    // The command's own start for a file, tried before the opener: true when it dealt with
    // the file (started it, or reported it and passed over it).
    std::function<bool(const std::string& path)> ownStart;
    // The opener's working folder for a file; none without it.
    std::function<std::string(const CFileItem& item)> openerFolder;
    // A file the opener could not open, or that was refused to it (and so told already),
    // reported: false when the files after it stop.
    std::function<bool(const std::string& path, const std::string& ext, bool refused)> failed;
};

// The chain is shared, so the opener callbacks in OpenNext keep it alive after the command has
// returned.
std::shared_ptr<COutputCommands::FileChain> COutputCommands::NewChain(
    const std::vector<const CFileItem*>& selected) const
{
    // The folder is read once: the file manager question may not change the paths that follow.
    auto chain = std::make_shared<FileChain>();
    chain->folder = m_folder;
    for (const CFileItem* item : selected)
        chain->items.push_back(*item);
    return chain;
}

std::function<bool(const std::string&, const std::string&, bool)> COutputCommands::CannotOpenStops()
{
    // Always false: in the commands that use it, the first failure ends the chain.
    return [this](const std::string& path, const std::string&, bool refused) {
        if (!refused)
            ReportCannotOpen(path);
        return false;
    };
}

void COutputCommands::OnOpen(const std::vector<const CFileItem*>& selected)
{
    auto chain = NewChain(selected);
    // Graph data files are opened with the graph program's folder as the working folder; others
    // get none.
    chain->openerFolder = [this](const CFileItem& item) {
        return IsGraphDataExtension(item.extension) ? m_settings.plaFolder : std::string();
    };
    // Through ReportNotOpened, answering Yes to the file manager question lets the chain go on.
    chain->failed = [this](const std::string& path, const std::string& ext, bool refused) {
        return ReportNotOpened(path, ext, refused);
    };
    OpenNext(chain);
}

// With a host that reports during StartOpener, `news` only marks the file settled and the loop
// continues. When news comes later, the loop returns and the first news calls OpenNext again from
// the event loop. A Failed after StillRunning is still reported but hands nothing on.
void COutputCommands::OpenNext(const std::shared_ptr<FileChain>& chain)
{
    while (!chain->stopped && chain->next < chain->items.size()) {
        // `next` is advanced before the file is started, so an OpenNext re-entered from the news
        // never hands the same file on twice.
        const CFileItem& item = chain->items[chain->next++];
        const std::string path = chain->folder + item.name;
        if (chain->ownStart && chain->ownStart(path))
            continue;
        const std::string ext = item.extension;
        // The opener's news may come while it is being started (a host without a watch) or
        // later from the event loop; only the later news hands on the next file itself.
        struct Hand {
            bool settled = false;
            bool starting = true;
        };
        auto hand = std::make_shared<Hand>();
        // The callback holds the chain and `hand` by shared pointer, and path and ext by value,
        // because it may run after this call has returned.
        auto news = [this, chain, hand, path, ext](OpenerNews n) {
            // A failure after the opener was taken as started is still reported, and may stop
            // the files not yet handed over.
            if (n == OpenerNews::Failed && !chain->failed(path, ext, false))
                chain->stopped = true;
            if (hand->settled)
                return;
            hand->settled = true;
            if (!hand->starting)
                OpenNext(chain);
        };
        const Opened opened = OpenWithAssociation(
            path, chain->openerFolder ? chain->openerFolder(item) : std::string(), news);
        // Cleared only after OpenWithAssociation returns, so news during the call can be told
        // apart from later news.
        hand->starting = false;
        if (opened == Opened::Started) {
            if (!hand->settled)
                return;
            continue;
        }
        // A refused file is a failure like any other: once told, the command goes on or stops
        // as after an opener that failed.
        if (!chain->failed(path, ext, opened == Opened::Refused))
            return;
    }
}

void COutputCommands::OnOpenHere(const std::vector<const CFileItem*>& selected, int addLoadMode)
{
    if (selected.size() != 1)
        return;
    // `addLoadMode` is passed through unchanged; Execute gives 0, 1 or 2.
    m_host.OpenPointFile(PathOf(*selected.front()), addLoadMode);
}

void COutputCommands::OnOpenExcel(const std::vector<const CFileItem*>& selected)
{
    auto chain = NewChain(selected);
    // When no spreadsheet is found or it does not start, this returns false and the file goes to
    // the opener instead.
    chain->ownStart = [this](const std::string& path) { return StartSpreadsheet(path); };
    chain->failed = CannotOpenStops();
    OpenNext(chain);
}

void COutputCommands::OnOpenGraphProgram(const std::vector<const CFileItem*>& selected)
{
    if (selected.empty())
        return;
    if (m_settings.plaPath.empty())
        m_host.BrowseForExternalProgram(m_settings.plaPath, m_settings.plaFolder, "PLAV81.exe");
    if (m_settings.plaPath.empty()) {
        platform::Beep(2);
        platform::MessageBox(kPlotraNotFound, platform::kAppCaption, platform::Icon::Information);
        return;
    }
    // Each file is started with the same kept program. The first failure forgets the program and
    // stops, leaving earlier files started.
    for (const CFileItem* item : selected) {
        const std::string path = PathOf(*item);
        if (!m_host.StartProgram(m_settings.plaPath, {path}, m_settings.plaFolder)) {
            m_settings.plaPath.clear();
            m_settings.plaFolder.clear();
            ReportCannotOpen(path);
            return;
        }
    }
}

void COutputCommands::OnOpenTextEditor(const std::vector<const CFileItem*>& selected)
{
    if (selected.empty())
        return;
    if (m_settings.editorPath.empty()) {
        // A well-known editor on PATH before asking.
        std::string program;
        if (FindTextEditor(program)) {
            m_settings.editorPath = program;
            // The editor's folder with its trailing '/': "/usr/bin/gedit" gives "/usr/bin/".
            m_settings.editorFolder = program.substr(0, program.rfind('/') + 1);
        } else {
            m_host.BrowseForExternalProgram(m_settings.editorPath, m_settings.editorFolder,
                                            "MIW.exe");
        }
    }
    auto chain = NewChain(selected);
    // An editor that fails to start is forgotten; the files after it go to the opener.
    chain->ownStart = [this](const std::string& path) {
        if (m_settings.editorPath.empty())
            return false;
        if (!m_host.StartProgram(m_settings.editorPath, {path}, m_settings.editorFolder)) {
            m_settings.editorPath.clear();
            m_settings.editorFolder.clear();
            ReportCannotOpen(path);
        }
        // True even after a failed start, so that file is reported once and not also handed to the
        // opener.
        return true;
    };
    chain->failed = CannotOpenStops();
    OpenNext(chain);
}

void COutputCommands::OnOpenSibling(const std::vector<const CFileItem*>& selected)
{
    if (selected.empty())
        return;
    if (m_settings.siblingPath.empty())
        m_host.BrowseForExternalProgram(m_settings.siblingPath, m_settings.siblingFolder,
                                        "Zorvel_L.exe");
    if (m_settings.siblingPath.empty()) {
        platform::Beep(2);
        platform::MessageBox(kSiblingNotFound, platform::kAppCaption, platform::Icon::Information);
        return;
    }
    // A failed start is reported and ends the loop; the kept sibling path is left as it was.
    for (const CFileItem* item : selected) {
        const std::string path = PathOf(*item);
        if (!m_host.StartProgram(m_settings.siblingPath, {path}, {})) {
            ReportCannotOpen(path);
            return;
        }
    }
}

void COutputCommands::OnRewriteAviRate(const std::vector<const CFileItem*>& selected)
{
    // Guards direct calls as well, since Execute has already checked the same condition.
    if (!OneWithExtension(selected, ".avi"))
        return;
    const std::string path = PathOf(*selected.front());
    AviRateInfo info;
    if (!ReadAviFrameRate(path, info)) {
        platform::MessageBox(kInvalidAviMessage);
        return;
    }
    // The rate is shown with two decimals in eight columns (29.97 gives "   29.97"), then the
    // frame count, width and height.
    const std::string text = platform::Format(
        " 再生コマ速度\n   %8.2lf fps \n\n 総コマ数\t%u frames\n フレーム幅\t%u fps\n "
        "フレーム高\t%u fps",
        info.headerRate, info.totalFrames, info.width, info.height);
    // A cancelled dialog leaves the file untouched.
    const std::optional<double> rate = m_host.AskAviRate(path, text);
    if (!rate)
        return;
    bool partial = false;
    // `partial` chooses between the message for a file left unchanged and one for a file only
    // partly rewritten.
    if (!RewriteAviFrameRate(path, *rate, &partial)) {
        platform::Beep(2);
        platform::MessageBox(
            platform::Format(partial ? kAviRewritePartialMessage : kAviRewriteFailedMessage,
                             path.c_str()),
            platform::kAppCaption, platform::Icon::Warning);
    }
}

// False when the command is disabled or unknown; true means it was carried out, not that any file
// opened.
bool COutputCommands::Execute(int id, const std::vector<const CFileItem*>& selected)
{
    if (!OutputCommandEnabled(id, selected))
        return false;
    switch (id) {
        case ID_FOUT_OPEN:
            OnOpen(selected);
            break;
        case ID_FOUT_OPEN_HERE:
            OnOpenHere(selected, 0);
            break;
        case ID_FOUT_ADD_LOAD:
            OnOpenHere(selected, 1);
            break;
        case ID_FOUT_ADD_LOAD_CFG:
            OnOpenHere(selected, 2);
            break;
        case ID_FOUT_OPEN_EXCEL:
            OnOpenExcel(selected);
            break;
        case ID_FOUT_OPEN_GRAPH:
            OnOpenGraphProgram(selected);
            break;
        case ID_FOUT_OPEN_EDITOR:
            OnOpenTextEditor(selected);
            break;
        case ID_FOUT_OPEN_SIBLING:
            OnOpenSibling(selected);
            break;
        case ID_FOUT_AVI_RATE:
            OnRewriteAviRate(selected);
            break;
        default:
            return false;
    }
    return true;
}
