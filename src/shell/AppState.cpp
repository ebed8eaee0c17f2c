/*
 * Reads the remembered state from the profile at start and writes it back at close, clamping the
 * stored brush and pane values, and holds the program's one CAppState, built on first use.
 */
#include "shell/AppState.h"

#include "image/AviWriter.h"
#include "image/Imgcb.h"
#include "platform/Profile.h"
#include "shell/ProgramSettings.h"

// Starts at 0 and keeps that value until LoadProfile reads "Brush_Index".
int CanvasBrushIndex = 0;

void CAppState::LoadProfile(const platform::Profile& profile, const ProgramSearchPlaces& places)
{
    m_recentFiles.Load(profile);
    LoadSettings(profile, theProgramSettings, theAviSettings, places);
    m_histories.Load(profile);
    // A stored value outside 0 .. kBrushCount - 1 is pulled to the nearest end, so a damaged
    // profile cannot select a brush that does not exist.
    CanvasBrushIndex = ClampBrushIndex(profile.GetInt(kVersionSection, "Brush_Index", 0));
    LoadUserImageFormats(profile, UserImageFormats());
}

void CAppState::SaveProfile(platform::Profile& profile, int paneKind) const
{
    m_histories.Save(profile);
    profile.WriteInt(kVersionSection, "Brush_Index", CanvasBrushIndex);
    profile.WriteInt(kVersionSection, "Pane_Calc", paneKind);
    // The formats stay in the list: a close the user cancels keeps them usable.
    SaveUserImageFormats(profile, UserImageFormats());
    SaveSettings(profile, theProgramSettings, theAviSettings);
}

void CAppState::SaveRecentFiles(platform::Profile& profile) const
{
    m_recentFiles.Save(profile);
}

void CAppState::FreeUserFormats()
{
    UserImageFormats().clear();
}

int CAppState::ReadPaneKind(const platform::Profile& profile)
{
    const int kind = profile.GetInt(kVersionSection, "Pane_Calc", 0);
    // Example: a stored 8 or -1 gives 0, a stored 5 stays 5.
    return kind < 0 || kind >= kPaneKindCount ? 0 : kind;
}

int CAppState::ReadBarSet(const platform::Profile& profile)
{
    return profile.GetInt(kVersionSection, "Bar", 0);
}

int CAppState::ClampBrushIndex(int value)
{
    // Example: -3 gives 0, 9 gives 6, 4 stays 4.
    return value < 0 ? 0 : value >= kBrushCount ? kBrushCount - 1 : value;
}

CAppState& AppState()
{
    // A function-local static: it is built on the first call and every call returns that same
    // object.
    static CAppState state;
    return state;
}
