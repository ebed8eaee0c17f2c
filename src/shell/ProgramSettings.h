#pragma once
// The profile section "Settings": the outside programs' paths, the row list's load-after-jump
// switch and the AVI options (kept in theAviSettings of the AVI writer). The values are
// process-wide; the parts that use them read and change them directly. Read once at start,
// written once at close.

#include "image/AviWriter.h"
#include "shell/ProgramLocator.h"

#include <string>

namespace platform {
class Profile;
}

inline constexpr const char* kSettingsSection = "Settings";

struct CProgramSettings {
    // Graph program, sibling editor, text editor: full path and its folder (ending in '/').
    std::string plaPath, plaFolder;
    std::string siblingPath, siblingFolder;
    std::string editorPath, editorFolder;

    // "Load_Dib_after_jump": the row list's jump loads the image of the line jumped to.
    int loadAfterJump = 1;

    // The maker's web pages (update, codec and help-viewer downloads). Only https addresses
    // are taken from the profile ("URL_Update", "URL_Codec", "URL_HelpViewer"); they are read,
    // never written.
    std::string updateUrl = "https://www.zorvelsoft.example/download/update";
    std::string codecUrl = "https://www.zorvelsoft.example/download/codecs";
    std::string helpViewerUrl = "https://www.zorvelsoft.example/download/help";
};

// Whether a web address may be handed to the desktop's opener: https only.
bool IsHttpsAddress(std::string_view address);

extern CProgramSettings theProgramSettings;

// Reads the section; a missing or unusable value keeps the current one (a rate outside
// 0.001 .. 10000 fps, a stored 0 among them, a choice outside its range). Program paths that
// fail their check are searched for again.
void LoadSettings(const platform::Profile& profile, CProgramSettings& settings, AviSettings& avi,
                  const ProgramSearchPlaces& places);
// Writes the eleven keys in their order (the folders are not stored).
void SaveSettings(platform::Profile& profile, const CProgramSettings& settings,
                  const AviSettings& avi);

// fps x 10000, rounded to the nearest integer, as the rates are stored.
int StoredRate(double rate);
