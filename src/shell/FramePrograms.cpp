/*
 * Starts outside programs for the main frame's commands, and opens folders and web pages through
 * xdg-open found on the search places. The graph program and the sibling editor go through
 * StartStored. StartStored asks the host to browse when the stored path is empty and writes the
 * choice into the settings it holds by reference. Execute maps a command id to one of these starts
 * and ignores their result.
 */
#include "shell/FramePrograms.h"

#include "platform/Ui.h"
#include "shell/CommandIds.h"
#include "shell/ProgramSettings.h"

CFramePrograms::CFramePrograms(CProgramHost& host, CProgramSettings& settings,
                               ProgramSearchPlaces places)
    : m_host(host), m_settings(settings), m_places(std::move(places))
{
}

bool CFramePrograms::StartOpener(const std::string& target)
{
    // Only the opener's path is used; the folder it was found in is thrown away.
    std::string opener, folder;
    if (!FindProgramOnPath(opener, folder, "xdg-open", m_places))
        return false;
    return m_host.StartProgram(opener, {target}, {});
}

bool CFramePrograms::OpenFolder(const std::string& folder)
{
    std::string f = folder;
    // Trailing slashes are dropped but a lone root stays: "/data//" becomes "/data", and "/" stays
    // "/".
    while (f.size() > 1 && f.back() == '/')
        f.pop_back();
    // An absolute path is never read as an option or an address.
    if (f.empty() || f.front() != '/')
        return false;
    return StartOpener(f);
}

bool CFramePrograms::StartCalculator()
{
    std::string program;
    // The first well-known calculator found is started; when none is found nothing starts and
    // false is returned.
    return FindFirstOnPath(program, kWellKnownCalculators, m_places) &&
           m_host.StartProgram(program, {}, {});
}

bool CFramePrograms::StartTextEditor()
{
    std::string program = m_settings.editorPath;
    // A stored editor that is not an executable file is replaced by the first well-known editor
    // found, and program then holds that one.
    if (!IsExecutableFile(program) && !FindFirstOnPath(program, kWellKnownTextEditors, m_places))
        return false;
    return m_host.StartProgram(program, {}, {});
}

bool CFramePrograms::StartStored(std::string& path, std::string& folder, const char* exeName,
                                 const char* notFound)
{
    // path and folder are the settings' own strings, so a browsed choice is kept for later starts.
    if (path.empty())
        m_host.BrowseForExternalProgram(path, folder, exeName);
    if (path.empty()) {
        folder.clear();
        platform::Beep(2);
        platform::MessageBox(notFound, platform::kAppCaption, platform::Icon::Information);
        return false;
    }
    if (m_host.StartProgram(path, {}, folder))
        return true;
    // Forgetting both makes the next start browse again instead of retrying a path that failed.
    path.clear();
    folder.clear();
    return false;
}

bool CFramePrograms::StartGraphProgram()
{
    return StartStored(m_settings.plaPath, m_settings.plaFolder, "PLAV81.exe",
                       kGraphNotFoundMessage);
}

bool CFramePrograms::StartSiblingEditor()
{
    return StartStored(m_settings.siblingPath, m_settings.siblingFolder, "Zorvel_L.exe",
                       kSiblingNotFoundMessage);
}

bool CFramePrograms::OpenWebPage(int command)
{
    // Any command other than the update and codec ones opens the help viewer page.
    const std::string& url = command == ID_WEB_UPDATE  ? m_settings.updateUrl
                             : command == ID_WEB_CODEC ? m_settings.codecUrl
                                                       : m_settings.helpViewerUrl;
    // Only an https address goes to the opener; any other address, or an opener that cannot start,
    // ends in the beep and the connection message.
    if (IsHttpsAddress(url) && StartOpener(url))
        return true;
    platform::Beep(2);
    platform::MessageBox(kConnectMessage, platform::kAppCaption, platform::Icon::Information);
    return false;
}

bool CFramePrograms::Execute(int command, const std::string& folder)
{
    // Each handled command returns true whatever its start did, so the caller learns only that the
    // id was taken.
    switch (command) {
        case ID_SHELL_FOLDERS:
            OpenFolder(folder);
            return true;
        case ID_SHELL_CALCULATOR:
            StartCalculator();
            return true;
        case ID_SHELL_EDITOR:
            StartTextEditor();
            return true;
        case ID_SHELL_GRAPH:
            StartGraphProgram();
            return true;
        case ID_SHELL_SIBLING:
            StartSiblingEditor();
            return true;
        case ID_WEB_UPDATE:
        case ID_WEB_CODEC:
        case ID_WEB_HELP_VIEWER:
            OpenWebPage(command);
            return true;
        default:
            return false;
    }
}
