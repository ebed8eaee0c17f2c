#pragma once
// The main frame's commands that start outside programs: the file manager on a folder, the
// calculator, the text editor, the graph program and the sibling editor, and the maker's three
// web pages. Every start is a program path with an argument list; folders and web pages go to
// the desktop's opener (xdg-open). A start that fails is known from the start itself.

#include "shell/ProgramLocator.h"

#include <string>

struct CProgramSettings;

inline constexpr const char* kConnectMessage = "インターネットに接続してください。\n";
inline constexpr const char* kGraphNotFoundMessage = "<Plotra> not found!\n";
inline constexpr const char* kSiblingNotFoundMessage = "<Zorvel_L> not found!\n";

class CFramePrograms {
public:
    CFramePrograms(CProgramHost& host, CProgramSettings& settings, ProgramSearchPlaces places);

    // The folder (an absolute path) in the desktop's file manager; silent on failure.
    bool OpenFolder(const std::string& folder);
    // A well-known calculator found on PATH; silent on failure.
    bool StartCalculator();
    // The stored text editor when it may run, else a well-known one on PATH; silent on failure.
    bool StartTextEditor();
    // The stored program, asked for when there is none; "not found" when still none; a failed
    // start forgets the path and its folder (the next use asks again).
    bool StartGraphProgram();
    bool StartSiblingEditor();
    // 33107, 33102, 33103; a failed start beeps and asks for an internet connection.
    bool OpenWebPage(int command);

    // Runs one of the commands above (the folder command on `folder`); false for other ids.
    bool Execute(int command, const std::string& folder);

private:
    bool StartStored(std::string& path, std::string& folder, const char* exeName,
                     const char* notFound);
    bool StartOpener(const std::string& target);

    CProgramHost& m_host;
    CProgramSettings& m_settings;
    ProgramSearchPlaces m_places;
};
