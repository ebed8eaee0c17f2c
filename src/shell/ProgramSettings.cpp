/*
 * Reads and writes the "Settings" profile section into the process-wide program settings and the
 * AVI options. Each program path is first taken from the profile, with the current value as its
 * default, and then checked. When the check fails, a fixed chain of searches runs; each failing
 * step clears path and folder, so a failed chain leaves both empty. Numbers are checked against
 * their ranges after reading, and rates travel as integers of fps × 10000 through StoredRate.
 * Saving writes paths but not folders, which loading rebuilds through the checks.
 */
#include "shell/ProgramSettings.h"

#include "platform/Profile.h"

#include <cmath>

CProgramSettings theProgramSettings;

namespace {

// Order: stored path, the program folders, the drive root, then PATH.
void FindGraphProgram(CProgramSettings& s, const ProgramSearchPlaces& places)
{
    if (ValidateProgramPath(s.plaPath, s.plaFolder, "PLA"))
        return;
    if (FindProgramInFolder(s.plaPath, s.plaFolder, "", "PlaV81/", "PLAV81.exe", places))
        return;
    // With an empty drive root, FindProgramInFolder would search the program folders again, so
    // that step is skipped.
    if (!places.driveRoot.empty() && FindProgramInFolder(s.plaPath, s.plaFolder, places.driveRoot,
                                                         "PlaV81/", "PLAV81.exe", places))
        return;
    FindProgramOnPath(s.plaPath, s.plaFolder, "PLAV81.exe", places);
}

void FindSiblingEditor(CProgramSettings& s, const ProgramSearchPlaces& places)
{
    // Accepts any executable whose name begins with the expected name, ignoring case, or equals it
    // without ".exe".
    if (ValidateProgramPath(s.siblingPath, s.siblingFolder, "Zorvel_L.exe"))
        return;
    if (FindProgramInFolder(s.siblingPath, s.siblingFolder, "", "ZorvelSoft/Zorvel_L/",
                            "Zorvel_L.exe", places))
        return;
    FindProgramOnPath(s.siblingPath, s.siblingFolder, "Zorvel_L.exe", places);
}

void FindTextEditor(CProgramSettings& s, const ProgramSearchPlaces& places)
{
    if (ValidateProgramPath(s.editorPath, s.editorFolder, "MIW.exe"))
        return;
    // The subfolders are tried in this order inside each program folder, and the first hit wins.
    for (const char* sub : {"MIFES10/", "MIFES9/", "MIW8/", "MIW7/"})
        if (FindProgramInFolder(s.editorPath, s.editorFolder, "", sub, "MIW.exe", places))
            return;
    FindProgramOnPath(s.editorPath, s.editorFolder, "MIW.exe", places);
}

int ReadChoice(const platform::Profile& p, const char* key, int current, int lowest, int highest,
               int fallback)
{
    // A missing key returns the current value, but an out-of-range stored value yields the
    // fallback, not the current one: "AVI_type" = 5 reads as 0.
    int v = p.GetInt(kSettingsSection, key, current);
    return v < lowest || v > highest ? fallback : v;
}

double ReadRate(const platform::Profile& p, const char* key, double current)
{
    // The default is the current rate in stored form, so a missing key comes back as the current
    // rate, to within rounding.
    const int stored = p.GetInt(kSettingsSection, key, StoredRate(current));
    // Example: a stored 300000 gives 30.0 fps; a stored 0 gives 0, which is below the minimum, so
    // the current rate stays.
    const double rate = stored * 0.0001;
    return rate < kMinAviRate || rate > kMaxAviRate ? current : rate;
}

}  // namespace

bool IsHttpsAddress(std::string_view address)
{
    constexpr std::string_view kScheme = "https://";
    if (address.size() <= kScheme.size() || address.substr(0, kScheme.size()) != kScheme)
        return false;
    // One token: no blanks or control characters that an opener might split or act on.
    for (unsigned char c : address)
        if (c <= 0x20 || c == 0x7F)
            return false;
    return true;
}

int StoredRate(double rate)
{
    // floor(x + 0.5) rounds halves up: 29.97 fps gives 299700; 0.00004 fps gives 0, which a later
    // load refuses.
    return static_cast<int>(std::floor(rate * 10000.0 + 0.5));
}

void LoadSettings(const platform::Profile& profile, CProgramSettings& s, AviSettings& avi,
                  const ProgramSearchPlaces& places)
{
    // Read before the search, so a path from the profile gets the first check.
    s.plaPath = profile.GetString(kSettingsSection, "Path to PLA", s.plaPath);
    FindGraphProgram(s, places);
    s.siblingPath = profile.GetString(kSettingsSection, "Path to Zorvel_L", s.siblingPath);
    FindSiblingEditor(s, places);
    s.editorPath = profile.GetString(kSettingsSection, "Path to Mifes", s.editorPath);
    FindTextEditor(s, places);

    avi.method = ReadChoice(profile, "AVI_type", avi.method, 0, 1, 0);
    avi.codecChoice = ReadChoice(profile, "DS_EncodecType", avi.codecChoice, kAviUncompressed,
                                 kAviVideo1, kAviUncompressed);
    avi.customRewriteRate = ReadRate(profile, "EditFPS", avi.customRewriteRate);
    // Choice 4 (custom) is not restored; a negative one is no choice at all.
    avi.rewriteChoice = ReadChoice(profile, "FPS_AviReplay", avi.rewriteChoice, 0, 3, 1);
    // Only a stored 1 turns the switch on; 2 or -1 turn it off.
    avi.convertToRgb =
        profile.GetInt(kSettingsSection, "Dib_Mono_to_RGB", avi.convertToRgb ? 1 : 0) == 1;
    s.loadAfterJump =
        profile.GetInt(kSettingsSection, "Load_Dib_after_jump", s.loadAfterJump ? 1 : 0) == 1;
    avi.customPlaybackRate = ReadRate(profile, "EditFPS_Dib", avi.customPlaybackRate);
    avi.playbackChoice = ReadChoice(profile, "FPS_AviReplay_Dib", avi.playbackChoice, 0, 3, 1);
    for (auto [key, url] :
         {std::pair{"URL_Update", &s.updateUrl}, std::pair{"URL_Codec", &s.codecUrl},
          std::pair{"URL_HelpViewer", &s.helpViewerUrl}}) {
        // The current address is the default, so a missing key or a non-https value leaves it
        // unchanged.
        const std::string stored = profile.GetString(kSettingsSection, key, *url);
        if (IsHttpsAddress(stored))
            *url = stored;
    }
}

void SaveSettings(platform::Profile& profile, const CProgramSettings& s, const AviSettings& avi)
{
    // Same keys and order as LoadSettings reads, without the web addresses.
    profile.WriteString(kSettingsSection, "Path to PLA", s.plaPath);
    profile.WriteString(kSettingsSection, "Path to Zorvel_L", s.siblingPath);
    profile.WriteString(kSettingsSection, "Path to Mifes", s.editorPath);
    profile.WriteInt(kSettingsSection, "AVI_type", avi.method);
    profile.WriteInt(kSettingsSection, "DS_EncodecType", avi.codecChoice);
    // Rates go through StoredRate so that ReadRate's × 0.0001 gives them back.
    profile.WriteInt(kSettingsSection, "EditFPS", StoredRate(avi.customRewriteRate));
    profile.WriteInt(kSettingsSection, "FPS_AviReplay", avi.rewriteChoice);
    profile.WriteInt(kSettingsSection, "Dib_Mono_to_RGB", avi.convertToRgb ? 1 : 0);
    profile.WriteInt(kSettingsSection, "Load_Dib_after_jump", s.loadAfterJump ? 1 : 0);
    profile.WriteInt(kSettingsSection, "EditFPS_Dib", StoredRate(avi.customPlaybackRate));
    profile.WriteInt(kSettingsSection, "FPS_AviReplay_Dib", avi.playbackChoice);
}
