/*
 * The program's document object. It picks the input folder, the tool layer ranges and the stored
 * colours when it is built, and it closes writers and stores the colours when it is destroyed.
 * Point-file hooks and figure registration reach the views by broadcasting hints with payloads
 * that live on the caller's stack. RegisterToolFigures asks the user to confirm and then passes
 * the tool's figure list to HandOnRegisteredFigures, which picks the hint that fits the figure
 * kind. The rows themselves are held by the document. Pointers and indices to them (current row,
 * work list, item queue, selection, ranges) live in shared fields that ForgetRows and ForgetRow
 * clear whenever rows go away.
 */
#include "document/ZorvelDoc.h"
#include "platform/RecentFolders.h"

#include "figure/Element.h"
#include "image/MovieReader.h"
#include "image/Tiff.h"
#include "platform/Numbers.h"
#include "platform/Profile.h"
#include "platform/Ui.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Each table holds sixteen colours, the fallbacks ReadColors uses for any profile key that is
// missing. The first table seeds the custom colours, and the second seeds both the profile cycle
// and the stereo cycle.
constexpr CustomColors kDefaultCustomColors = {
    0x800040, 0x00A5FF, 0x0040FF, 0x004080, 0x008080, 0xFFFF00, 0xFF8000, 0xFF00FF,
    0x00B400, 0x400080, 0x800080, 0x8000FF, 0x000080, 0x006400, 0x80FF00, 0xFFFFFF};
constexpr CustomColors kDefaultCycleColors = {
    0x0000FF, 0x008CFF, 0x00B4FF, 0x00FFFF, 0x00FFB4, 0x00FF00, 0xB4FF00, 0xFFFF00,
    0xFFAA40, 0xFF809B, 0xB440B4, 0xFF00FF, 0xC080FF, 0x8000FF, 0x8511C7, 0x00B400};

// An empty path is no folder. The error_code overload makes a missing or unreadable path return
// false instead of throwing.
bool IsFolder(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_directory(fs::path(path), ec);
}

// The keys run from "0" to "15" under the section. Each key that is missing takes the same slot of
// defaults.
void ReadColors(const char* section, CustomColors& colors, const CustomColors& defaults)
{
    const platform::Profile& profile = platform::GetProfile();
    for (int i = 0; i < 16; ++i)
        colors[i] = static_cast<COLORREF>(
            profile.GetInt(section, std::to_string(i), static_cast<int>(defaults[i])));
}

void WriteColors(const char* section, const CustomColors& colors)
{
    platform::Profile& profile = platform::GetProfile();
    for (int i = 0; i < 16; ++i)
        profile.WriteInt(section, std::to_string(i), static_cast<int>(colors[i]));
}

// The kinds registered into rows one by one, where the selected rows may receive them too.
bool IsRowFigureKind(int kind)
{
    switch (kind) {
        case ID_FIG_DOT:
        case ID_FIG_LINE:
        case ID_FIG_BOX:
        case ID_FIG_ELLIPSE:
        case ID_FIG_CHAIN:
        case ID_FIG_TSHAPE:
        case ID_FIG_HSHAPE:
        case ID_FIG_LREF:
        case ID_FIG_TREF:
        case ID_FIG_TREFREF:
            return true;
        default:
            return false;
    }
}

}  // namespace

// =============================================================================================
// Construction and lifecycle

CZorvelDoc::CZorvelDoc(CDocumentHost* host)
{
    // Without a host the document makes and owns one, so Host() always has an object to use. A
    // host that is passed in remains the caller's.
    if (host) {
        m_pHost = host;
    } else {
        m_ownHost = std::make_unique<CDocumentHost>();
        m_pHost = m_ownHost.get();
    }

    // The input folder: the first folder of the history when it still exists; otherwise the
    // current folder, which then takes the history's first place.
    std::vector<std::string>& history = Host().FolderHistory("DirHistBar");
    if (!history.empty() && IsFolder(history.front())) {
        m_strInputDir = history.front();
        // IsFolder has already refused an empty entry, so back() has a character to read. In this
        // branch the input folder always ends in '/'.
        if (m_strInputDir.back() != '/')
            m_strInputDir.push_back('/');
    } else {
        m_strInputDir = m_strPointDir;
        // A non-empty but stale first entry is overwritten. An empty first entry is left as it is,
        // and an empty history gets nothing added.
        if (!history.empty() && !history.front().empty())
            history.front() = m_strInputDir;
    }
    m_params.Image_file_path = m_strInputDir;
    BuildInputPatterns();
    // This relies on BuildInputPatterns having set the filter. The first two characters are
    // dropped, so "*.tif" gives "tif", and a filter of two characters or fewer gives an empty
    // extension.
    m_params.Image_file_ext = m_strInputFilter.size() > 2 ? m_strInputFilter.substr(2) : "";

    // The range ends must be stored before LoadColors runs, because LoadColors loops up to
    // m_nRefEnd.
    const ToolLayerRange bmp = GetToolLayerRange(LAYER_BMP);
    const ToolLayerRange ref = GetToolLayerRange(LAYER_REF);
    m_nBmpFirst = bmp.first;
    m_nBmpEnd = bmp.end;
    m_nRefFirst = ref.first;
    m_nRefEnd = ref.end;
    ResetToolEntries(LAYER_BMP);
    ResetToolEntries(LAYER_REF);
    ActiveLayer = m_nActiveLayer;

    LoadColors();
}

CZorvelDoc::~CZorvelDoc()
{
    // Views may already be gone, and so may the application's bars: nothing is broadcast and
    // nothing is asked of the host from here on.
    m_hints.DetachAll();

    // A movie being written is finished so that it plays.
    m_aviOut.Close();
    if (theTiffWriter.IsOpen())
        theTiffWriter.Close();
    CloseAllSources();

    // The tool table outlives the document: its run-time fields go back to empty.
    m_visibleFigures.clear();
    m_graphFigures.clear();
    ResetToolEntries(LAYER_BMP);
    ResetToolEntries(LAYER_REF);
    StoreColors();
    // Figures and undo records go with their lists.
}

// This keeps one rule: whenever a host is owned, m_pHost points to it. A given host replaces the
// owned one and frees it. A null argument keeps an owned host, or makes a new one when only a
// borrowed host was set.
void CZorvelDoc::SetHost(CDocumentHost* host)
{
    if (host) {
        m_pHost = host;
        m_ownHost.reset();
    } else if (!m_ownHost) {
        m_ownHost = std::make_unique<CDocumentHost>();
        m_pHost = m_ownHost.get();
    }
}

bool CZorvelDoc::OnNewDocument()
{
    CPointDocument::OnNewDocument();
    m_bRunning = 0;
    // The figure lists are rebuilt before every view's initial update, so the views start from the
    // rebuilt lists.
    RebuildVisibleFigureLists();
    m_hints.InitialUpdateAll();
    return true;
}

// Every index is set to -1, meaning none. This runs when the row list is replaced, so nothing is
// left pointing into the freed rows.
void CZorvelDoc::ForgetRows()
{
    m_pCurrentRow = nullptr;
    m_workList.clear();
    m_itemQueue.clear();
    m_selectedRows.clear();
    m_bSelectionRun = 0;
    m_nCurRow = -1;
    m_nRowBelow = -1;
    m_nRowAbove = -1;
    m_nRangeFirst = -1;
    m_nRangeLast = -1;
    m_nTrackFirstRow = -1;
    m_bImageLoaded = 0;
}

// Nothing shifts when the last row goes, so indices below `index` stay valid. Example: with index
// 7, a current row of 7 becomes -1 while 6 stays. A range with either end at 7 is cleared whole.
void CZorvelDoc::ForgetRow(const CRowRecord* row, std::size_t index)
{
    if (m_pCurrentRow == row)
        m_pCurrentRow = nullptr;
    std::erase(m_workList, row);
    // The row is the last one: indices from it on name no row any more.
    const auto gone = [index](int i) { return i >= 0 && static_cast<std::size_t>(i) >= index; };
    std::erase_if(m_itemQueue, gone);
    std::erase_if(m_selectedRows, gone);
    for (int* i : {&m_nCurRow, &m_nRowBelow, &m_nRowAbove, &m_nTrackFirstRow})
        if (gone(*i))
            *i = -1;
    if (gone(m_nRangeFirst) || gone(m_nRangeLast))
        m_nRangeFirst = m_nRangeLast = -1;
}

void CZorvelDoc::OnCloseNoSave()
{
    // m_bCloseNoSave reads 1 only while the host's new-document command runs, and that command
    // runs under the wait cursor. It reads 0 again afterwards.
    m_bCloseNoSave = 1;
    {
        platform::WaitCursor wait;
        Host().NewDocumentCommand(*this);
    }
    m_bCloseNoSave = 0;
}

void CZorvelDoc::ResetSampling()
{
    m_bSamplingActive = 0;
    m_bSampledTone = 0;
    m_dSampledMean = 0.0;
    m_strSamplingText = "val / average";
}

// =============================================================================================
// Hooks of the point-file commands

void CZorvelDoc::ActivateImageView()
{
    UpdateAllViews(nullptr, HINT_ACTIVATE_IMAGE_VIEW);
}

void CZorvelDoc::OnRowsLoaded(std::size_t first)
{
    // Only the rows from `first` to the end are sent. The vector lives on this stack frame for the
    // length of the broadcast, as the payload rule requires.
    RowPtrList rows;
    for (std::size_t i = first; i < m_rowList.size(); ++i)
        rows.push_back(m_rowList[i].get());
    UpdateAllViews(nullptr, HINT_ROWS_LOADED, &rows);
    // Rows added with the file's parameters: the panes take them, or their copies would write
    // the old values back at their next commit.
    if (m_nLoadMode == 2)
        SendPaneLoadHints();
}

void CZorvelDoc::OnRowsReplaced()
{
    // The holders of rows were emptied with the old rows (ForgetRows); the views start over.
    m_hints.InitialUpdateAll();
    // The file's parameters replaced the document's: the panes load them.
    SendPaneLoadHints();
}

void CZorvelDoc::BeforePointFileWrite()
{
    UpdateAllViews(nullptr, HINT_GET_TOP_INDEX);
}

void CZorvelDoc::CommitPaneParams()
{
    Host().CommitPaneParams();
}

void CZorvelDoc::BeforePlacementConversion()
{
    UpdateAllViews(nullptr, HINT_CALC_IMPORT_XY);
}

void CZorvelDoc::OnParameterFileRead()
{
    SendPaneLoadHints();
}

void CZorvelDoc::SendPaneLoadHints()
{
    // Eight load hints are sent without payloads, in the order listed, so the processing pane
    // loads last.
    for (int hint :
         {HINT_CALC_PANE_LOAD, HINT_TRACK_PANE_LOAD, HINT_TRACKM_PANE_LOAD, HINT_CALCM_PANE_LOAD,
          HINT_CALCS_PANE_LOAD, HINT_CALCD_PANE_LOAD, HINT_TONE_PANE_LOAD, HINT_PROCESS_PANE_LOAD})
        UpdateAllViews(nullptr, hint);
}

// The three reference kinds are tried in a fixed order, and the first whose figure list is
// non-empty gives the result, using the last figure in that list. A kind with no tool entry or no
// figures is passed over. When no kind has a figure, the result is nullopt.
std::optional<PlacementReference> CZorvelDoc::FindPlacementReference() const
{
    const std::pair<int, int> kinds[] = {
        {ID_FIG_LREF, LAYER_BMP}, {ID_FIG_TREF, LAYER_BMP}, {ID_FIG_TREFREF, LAYER_REF}};
    for (auto [kind, layer] : kinds) {
        const ToolEntry* entry = FindToolEntry(kind, layer);
        if (!entry)
            continue;
        const CFigureList& list =
            layer == LAYER_BMP ? m_bmpFigures[entry->index] : m_refFigures[entry->index];
        if (list.empty())
            continue;
        PlacementReference ref;
        ref.origin = list.back()->GetPosition();
        ref.angle = list.back()->GetAngle();
        return ref;
    }
    return std::nullopt;
}

void CZorvelDoc::AddToRecentFileList(const std::string& path)
{
    Host().AddToRecentFileList(path);
}

void CZorvelDoc::PromoteRefFolder(const std::string& folder)
{
    PromoteFolder(Host().FolderHistory("DirHistRef"), folder);
}

// =============================================================================================
// Colours and layers

void CZorvelDoc::LoadColors()
{
    const platform::Profile& profile = platform::GetProfile();
    // Both bounds apply: rows past m_nRefEnd or past the table's end keep their colours. Each pen
    // colour is keyed by the tool's name.
    for (int row = 0; row < m_nRefEnd && row < kToolEntryCount; ++row) {
        ToolEntry& entry = theToolTable[row];
        entry.color = static_cast<COLORREF>(
            profile.GetInt("PenColor", entry.name, static_cast<int>(GetDefaultToolColor(row))));
    }
    ReadColors("CustomColor", m_customColors, kDefaultCustomColors);
    ReadColors("ProfileColor", m_profileColors, kDefaultCycleColors);
    ReadColors("StereoColor", m_stereoColors, kDefaultCycleColors);
    // The profile box takes its colour from the profile cycle at the current position. This
    // overrides the PenColor value the loop read for it.
    if (ToolEntry* profileBox = FindToolEntry(ID_FIG_BXPROFILE, LAYER_BMP))
        profileBox->color = m_profileColors[m_profileColorIndex.Get()];
}

void CZorvelDoc::StoreColors() const
{
    platform::Profile& profile = platform::GetProfile();
    for (int row = 0; row < m_nRefEnd && row < kToolEntryCount; ++row)
        profile.WriteInt("PenColor", theToolTable[row].name,
                         static_cast<int>(theToolTable[row].color));
    WriteColors("CustomColor", m_customColors);
    WriteColors("ProfileColor", m_profileColors);
    WriteColors("StereoColor", m_stereoColors);
}

void CZorvelDoc::OnPalette()
{
    if (m_pPickedTool)
        m_pPickedTool->color = ChooseColorWithCustom(m_customColors, m_pPickedTool->color);
}

void CZorvelDoc::OnPaletteEx()
{
    // With no tool picked, the dialog edits the host's paint colour and offers the stereo colours
    // as its custom set.
    if (!m_pPickedTool) {
        const COLORREF paint = Host().GetPaintColor();
        if (std::optional<COLORREF> chosen =
                GetDocumentDialogs().ChooseColor(paint, m_stereoColors))
            Host().SetPaintColor(*chosen);
        return;
    }
    ToolEntry& entry = *m_pPickedTool;
    if (entry.kind != ID_FIG_BXPROFILE) {
        entry.color = ChooseColorWithCustom(m_customColors, entry.color);
        return;
    }
    std::optional<COLORREF> chosen = GetDocumentDialogs().ChooseColor(entry.color, m_profileColors);
    // A cancelled dialog, or the same colour chosen again, leaves both the entry and the cycle
    // unchanged.
    if (!chosen || *chosen == entry.color)
        return;
    entry.color = *chosen;
    // A colour of the cycle becomes the cycle's position; any other replaces the colour there.
    for (int i = m_profileColorIndex.Low(); i <= m_profileColorIndex.High(); ++i) {
        if (m_profileColors[i] == *chosen) {
            m_profileColorIndex.Set(i);
            m_profileColorIndex.Normalize();
            return;
        }
    }
    m_profileColors[m_profileColorIndex.Get()] = *chosen;
}

void CZorvelDoc::OnResetCycle()
{
    // The cycle goes back to the position it was built with, and the profile box is recoloured the
    // same way LoadColors does it at its end.
    m_profileColorIndex.Set(m_profileColorIndex.Start());
    if (ToolEntry* profileBox = FindToolEntry(ID_FIG_BXPROFILE, LAYER_BMP))
        profileBox->color = m_profileColors[m_profileColorIndex.Get()];
}

// =============================================================================================
// Registration of drawn figures into rows

int CZorvelDoc::RegisterToolFigures(ToolEntry* entry, int decline)
{
    // The result is 0 only when the dialog gives an answer other than yes or no. A null entry, a
    // declined registration and a completed registration all return 1.
    if (!entry)
        return 1;
    const int kind = entry->kind;
    bool declined = decline != 0;
    // Only the rows dialog's check box, answered for this registration, reaches the selected
    // rows; an earlier answer must not send a later figure elsewhere.
    m_bRegisterSelected = 0;
    if (!declined && m_bConfirmRegistration) {
        std::string message;
        if ((kind == ID_FIG_BOXTRACE || kind == ID_FIG_ELLIPSETRACE) && Host().FixedMovingBoxes())
            message =
                "固定サイズ追跡ボックスの高さと巾を\n最後に描画した追跡ボックスと同じ値に\n"
                "設定します。\n";
        else if (kind == ID_FIG_SCALE)
            message = "スケールを描画した図形\nH-shape によって\n設定します。\n";
        else
            message = platform::Format("図形情報\n%s  (%d)\nを取り込みます。\n", entry->name,
                                       entry->count);
        platform::Beep(0);
        int answer;
        // The rows dialog, with its check box for the selected rows, appears only outside a
        // selection run, with more than one row selected and for the kinds in IsRowFigureKind.
        // Every other case gets the plain dialog. Its check box starts from m_bConfirmRegistration
        // and writes back to it, so clearing the box stops later confirmations.
        if (!m_bSelectionRun && m_selectedRows.size() > 1 && IsRowFigureKind(kind)) {
            int check = 0;
            answer = GetDocumentDialogs().RegisterRows(message, check);
            if (answer != kDialogCancel)
                m_bRegisterSelected = check;
        } else {
            int check = m_bConfirmRegistration;
            answer = GetDocumentDialogs().RegisterConfirm(message, check);
            if (answer != kDialogCancel)
                m_bConfirmRegistration = check;
        }
        // For any other answer, such as cancel, nothing is registered, the function returns 0 and
        // the entry stays selected.
        if (answer != kDialogYes && answer != kDialogNo)
            return 0;
        declined = answer == kDialogNo;
    }
    if (declined) {
        // The entry is passed as a const ToolEntry*, the alternative PayloadFits expects for this
        // code.
        const ToolEntry* declinedEntry = entry;
        UpdateAllViews(nullptr, HINT_FIGURE_INFO_DECLINED, declinedEntry);
        UpdateAllViews(nullptr, HINT_REDRAW_IMAGE);
        entry->selected = 0;
        return 1;
    }
    HandOnRegisteredFigures(*entry);
    entry->selected = 0;
    return 1;
}

void CZorvelDoc::HandOnRegisteredFigures(ToolEntry& entry)
{
    // A kind with no figure list sends nothing.
    CFigureList* list = GetFigureList(entry.kind, entry.layer);
    if (!list)
        return;
    // The pointers are gathered once; every hint below carries this local vector or its front.
    // Kinds not named in the switch send nothing.
    const FigureList figures = list->Pointers();
    CElement* first = figures.empty() ? nullptr : figures.front();
    auto send = [&](int hint) { UpdateAllViews(nullptr, hint, &figures); };
    switch (entry.kind) {
        case ID_FIG_DOT:
            send(HINT_REGISTER_DOTS);
            break;
        case ID_FIG_LINE:
            send(HINT_REGISTER_LINES);
            break;
        case ID_FIG_BOX:
            send(HINT_REGISTER_BOXES);
            break;
        case ID_FIG_ELLIPSE:
            send(HINT_REGISTER_ELLIPSES);
            break;
        case ID_FIG_CHAIN:
            send(HINT_REGISTER_CHAINS);
            break;
        case ID_FIG_TSHAPE:
            send(HINT_REGISTER_TSHAPES);
            break;
        case ID_FIG_HSHAPE:
            send(HINT_REGISTER_HSHAPES);
            break;
        case ID_FIG_LREF:
        case ID_FIG_TREF:
        case ID_FIG_TREFREF:
            // Reference kinds and the profile box carry only the front figure, or null when the
            // list is empty.
            UpdateAllViews(nullptr, HINT_REGISTER_REFERENCE, first);
            break;
        case ID_FIG_DEND:
            send(HINT_REGISTER_END_POINTS);
            break;
        case ID_FIG_BXPAINTSMPL:
        case ID_FIG_ELPAINTSMPL:
        case ID_FIG_BXPAINTVAL:
        case ID_FIG_ELPAINTVAL:
            send(HINT_REGISTER_PAINT_FIGURES);
            break;
        case ID_FIG_COSCON:
            send(HINT_REGISTER_OSCON_CHAINS);
            break;
        case ID_FIG_CBASE:
            send(HINT_REGISTER_CHAIN_BASES);
            break;
        case ID_FIG_CRESTART:
            send(HINT_REGISTER_CHAIN_RESTARTS);
            break;
        case ID_FIG_CSTEREO:
            send(HINT_REGISTER_STEREO_CHAINS);
            break;
        case ID_FIG_BXPROFILE:
            UpdateAllViews(nullptr, HINT_TRACK_PANE_SCAN_BOX, first);
            break;
        case ID_FIG_CTRACE:
            // The traced chain goes into rows; its drawing can no longer be taken back.
            while (!m_undoRef.empty() && m_undoRef.back().kind == ID_FIG_CTRACE)
                m_undoRef.pop_back();
            send(HINT_REGISTER_TRACE_CHAINS);
            break;
        case ID_FIG_BOXTRACE:
        case ID_FIG_ELLIPSETRACE:
            // The host's fixed-box setting decides between the tracking pane's fixed-box hint and
            // the row list's moving-box hint.
            send(Host().FixedMovingBoxes() ? HINT_TRACKM_FIXED_BOX : HINT_REGISTER_MOVING_BOXES);
            break;
        case ID_FIG_SAMPLING:
            send(HINT_REGISTER_SAMPLING);
            break;
        case ID_FIG_SCALE: {
            std::optional<ScaleDialogResult> scale = Host().AskScaleLength(m_dScaleLength);
            // A cancelled scale dialog sends nothing and leaves m_dScaleLength as it was.
            if (!scale)
                break;
            m_dScaleLength = scale->length;
            // Tool pane 0 is shown only around this broadcast, and then the pane that
            // SwitchToolPane reported is restored.
            const int previous = Host().SwitchToolPane(0);
            // Without averaging only the latest measurement, the last Scale figure drawn, as
            // the dialog's note tells the user.
            const std::size_t count =
                scale->average ? figures.size() : std::min<std::size_t>(figures.size(), 1);
            // Example: five Scale figures with averaging send all five; without averaging they
            // send only the last one. An empty list sends an empty list, because count is then 0.
            FigureList sent(figures.end() - static_cast<std::ptrdiff_t>(count), figures.end());
            UpdateAllViews(nullptr, HINT_CALC_SET_SCALE, &sent);
            Host().SwitchToolPane(previous);
            break;
        }
        default:
            break;
    }
}

// The function refills m_workList and returns its size; an empty row list gives 0 with the list
// cleared. Mode 0 takes non-item rows whose chain tip exceeds argument. Mode 6 takes non-item rows
// whose group mask shares a bit with argument. Any other mode takes rows of kind argument whose
// name starts with the mode's prefix.
int CZorvelDoc::CollectCellAndStereoRows(int mode, int argument)
{
    m_workList.clear();
    if (m_rowList.empty())
        return 0;
    for (const auto& rowPtr : m_rowList) {
        CRowRecord& row = *rowPtr;
        const std::string& name = row.m_strName;
        const bool item = !name.empty() && name[0] == '*';
        bool take = false;
        if (mode == 0) {
            take = !item && row.m_nChainTip > argument;
        } else if (mode == 6) {
            take = !item && (row.FigureGroupMask() & argument) != 0;
        } else {
            const char* prefix = mode == 4 ? "*Cell" : mode == 5 ? "*Ster" : "Dummy";
            // Every prefix has five characters, matching the five compared, so a name shorter than
            // five never matches.
            take = row.m_nKind == argument && name.compare(0, 5, prefix) == 0;
            // Only item rows get their texts split. A name with fewer than three stars, or with
            // nothing after the third star, keeps its old texts. Example: "*Cell*B*A" gives text 2
            // "B" and text 1 "A".
            if (take && item) {
                // "*" name "*" text 2 "*" text 1
                const std::size_t second = name.find('*', 1);
                const std::size_t third =
                    second == std::string::npos ? std::string::npos : name.find('*', second + 1);
                if (third != std::string::npos && third + 1 < name.size()) {
                    row.SetItemText2(name.substr(second + 1, third - second - 1));
                    row.SetItemText1(name.substr(third + 1));
                }
            }
        }
        if (take)
            m_workList.push_back(&row);
    }
    return static_cast<int>(m_workList.size());
}
