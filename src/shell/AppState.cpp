#include "shell/AppState.h"

#include "platform/Profile.h"
#include "shell/ProgramSettings.h"
#include "shell/UserFormatStore.h"

void CAppState::LoadProfile(const platform::Profile& profile, const ProgramSearchPlaces& places)
{
    m_recentFiles.Load(profile);
    LoadSettings(profile, theProgramSettings, places);
    m_histories.Load(profile);
    m_nBrushIndex = ClampBrushIndex(profile.GetInt(kVersionSection, "Brush_Index", 0));
    UserFormatStore().Load(profile);
}

void CAppState::SaveProfile(platform::Profile& profile, int paneKind) const
{
    m_histories.Save(profile);
    profile.WriteInt(kVersionSection, "Brush_Index", m_nBrushIndex);
    profile.WriteInt(kVersionSection, "Pane_Calc", paneKind);
    UserFormatStore().Save(profile);
    SaveSettings(profile, theProgramSettings);
}

void CAppState::SaveRecentFiles(platform::Profile& profile) const
{
    m_recentFiles.Save(profile);
}

void CAppState::FreeUserFormats()
{
    UserFormatStore().Free();
}

int CAppState::ReadPaneKind(const platform::Profile& profile)
{
    const int kind = profile.GetInt(kVersionSection, "Pane_Calc", 0);
    return kind < 0 || kind >= kPaneKindCount ? 0 : kind;
}

int CAppState::ReadBarSet(const platform::Profile& profile)
{
    return profile.GetInt(kVersionSection, "Bar", 0);
}

int CAppState::ClampBrushIndex(int value)
{
    return value < 0 ? 0 : value >= kBrushCount ? kBrushCount - 1 : value;
}

CAppState& AppState()
{
    static CAppState state;
    return state;
}
