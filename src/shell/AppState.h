#pragma once
// What the application remembers beside its windows: the load-report flag, the folder
// histories, the erase-brush index, the tool panes' just-created flags and the recent files;
// and the order in which they (and the "Settings" section and the user formats) are read at
// start and written at close. There is one of it in the program (AppState()).

#include "shell/FolderHistory.h"
#include "shell/ProgramLocator.h"
#include "shell/RecentFileList.h"

#include <array>

namespace platform {
class Profile;
}

inline constexpr int kPaneKindCount = 8;
inline constexpr int kBrushCount = 7;

// The brush the image is erased with, 0 .. 6: the image view's canvas and the blank image of a
// row without an image file are filled with it. The erase commands set it; the profile keeps it
// ("Brush_Index").
extern int CanvasBrushIndex;

class CAppState {
public:
    // While set, a successful point-file read is reported. Cleared when the command line
    // names a file, and by the batch reads.
    int m_bLoadReport = 1;
    CFolderHistories m_histories;
    // Set right after a tool pane's window was created; the pane clears it on its load hint
    // and then performs its one-time control set-up.
    std::array<int, kPaneKindCount> m_bPaneJustCreated{};
    CRecentFileList m_recentFiles;
    // A calculation pane's frame run steps on the event loop: the commands that would disturb
    // it are disabled until it ends (FrameRunBlocks).
    int m_bFrameRunGoing = 0;

    // The start's reads in their order: recent files, "Settings" (into theProgramSettings and
    // theAviSettings), the seven histories, "Brush_Index", the user-defined raw formats (into
    // UserImageFormats()).
    void LoadProfile(const platform::Profile& profile, const ProgramSearchPlaces& places);
    // The close's writes after the bar layout, in their order: the histories, "Brush_Index",
    // "Pane_Calc", the user formats, "Settings".
    void SaveProfile(platform::Profile& profile, int paneKind) const;
    // Written when the program ends.
    void SaveRecentFiles(platform::Profile& profile) const;
    // Start-up failed: the user formats are freed, nothing is written.
    void FreeUserFormats();

    // "Pane_Calc": the tool pane shown at start; a value outside 0 .. 7 gives 0, so the pane
    // shown is the one whose edits are committed and saved.
    static int ReadPaneKind(const platform::Profile& profile);
    // "Bar": the tool set shown at start (never written).
    static int ReadBarSet(const platform::Profile& profile);
    static int ClampBrushIndex(int value);
};

CAppState& AppState();
