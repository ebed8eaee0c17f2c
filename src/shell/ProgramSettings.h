#pragma once
// The profile section "Settings": the outside programs' paths and the AVI and playback options.
// The values are process-wide; the parts that use them read and change theProgramSettings
// directly. Read once at start, written once at close.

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

    int aviType = 0;                   // "AVI_type": 0 AVI 1.0, 1 OpenDML AVI 2.0
    int encoderType = 0;               // "DS_EncodecType": codec choice 0 .. 4
    double customRewriteRate = 30.0;   // "EditFPS", stored as fps x 10000
    int rewriteChoice = 1;             // "FPS_AviReplay": 29.97, 30, 59.94, 60, custom
    int monoToRgb = 1;                 // "Dib_Mono_to_RGB"
    int loadAfterJump = 1;             // "Load_Dib_after_jump"
    double customPlaybackRate = 30.0;  // "EditFPS_Dib"
    int playbackChoice = 1;            // "FPS_AviReplay_Dib"
};

extern CProgramSettings theProgramSettings;

// Custom rates outside these bounds (a stored 0 among them) are not taken.
inline constexpr double kMinCustomRate = 0.001;
inline constexpr double kMaxCustomRate = 10000.0;
inline constexpr int kMaxAviType = 1;
inline constexpr int kMaxEncoderType = 4;

// Reads the section into `settings`; a missing or unusable value keeps the current one.
// Program paths that fail their check are searched for again.
void LoadSettings(const platform::Profile& profile, CProgramSettings& settings,
                  const ProgramSearchPlaces& places);
// Writes the eleven keys in their order (the folders are not stored).
void SaveSettings(platform::Profile& profile, const CProgramSettings& settings);

// fps x 10000, rounded to the nearest integer, as the rates are stored.
int StoredRate(double rate);
