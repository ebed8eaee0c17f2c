/*
 * Wires the frame's menu and tool-bar commands to the document. Most handlers only send a hint
 * through UpdateAllViews and leave the work to the views, while the update functions set the
 * enabled and check states from document state. FrameRunBlocks gates commands while a frame run
 * goes, and the spread commands are driven by the kSpreads table.
 */
#include "shell/FrameCommands.h"

#include "document/CheckCounters.h"
#include "document/ZorvelDoc.h"
#include "figure/Element.h"
#include "image/Dib.h"
#include "image/ProcessSettings.h"
#include "shell/AppState.h"
#include "tracking/ChainRun.h"
#include "shell/CommandIds.h"
#include "shell/CommandMap.h"
#include "shell/ImageToolBar.h"
#include "shell/ShellDoc.h"

namespace {

// Each row gives the command, the hint sent to the views, the kind passed with the hint, and the
// check-counter index whose count must be above 0 for the command to be enabled.
constexpr SpreadCommand kSpreads[] = {
    {ID_SPREAD_AS_CHAINS, HINT_SPREAD_FIXED_POINTS, 0, CheckCounterOf(0, 0)},
    {ID_SPREAD_AS_CHAINS_M, HINT_SPREAD_FIXED_POINTS, 4, CheckCounterOf(4, 0)},
    {ID_SPREAD_CHAIN_PAIRS, HINT_SPREAD_FIXED_POINTS, 5, CheckCounterOf(5, 0)},
    {ID_SPREAD_AS_BOXES, HINT_SPREAD_BOXES, 7, CheckCounterOf(7, 1)},
    {ID_SPREAD_AS_DOTS, HINT_SPREAD_DOTS, 0, CheckCounterOf(0, 0)},
    {ID_SPREAD_AS_PIXELS, HINT_SPREAD_PIXEL_DOTS, 0, CheckCounterOf(0, 0)},
};

bool WorkerIdle(const CZorvelDoc& doc)
{
    return doc.m_bWorkerRunning == 0;
}

}  // namespace

// Nothing is blocked unless a frame run is going. During a run only exit, about and the view
// toggles listed below still pass, and every other command id is blocked.
bool FrameRunBlocks(int command)
{
    if (!AppState().m_bFrameRunGoing)
        return false;
    switch (command) {
        case ID_APP_EXIT:
        case ID_APP_ABOUT:
        case ID_VIEW_STATUS_BAR:
        case ID_VIEW_MAIN_BAR:
        case ID_VIEW_DIR_BAR:
        case ID_VIEW_DRAW_BAR:
        case ID_VIEW_OSCON_BAR:
        case ID_VIEW_MOVING_BAR:
        case ID_VIEW_TRACKING_BAR:
        case ID_VIEW_DIAGNOSIS_BAR:
        case ID_VIEW_SELECT_BAR:
        case ID_VIEW_STEREO_BAR:
        case ID_VIEW_ZOOM_BAR:
        case ID_VIEW_PAGE_BAR:
        case ID_VIEW_IMAGE_TOOL_UPPER:
        case ID_VIEW_IMAGE_TOOL_LOWER:
        case ID_VIEW_COLOR_PLATE:
        case ID_VIEW_GRAPH:
        case ID_VIEW_MESSAGE:
            return false;
        default:
            return true;
    }
}

// A linear scan of kSpreads that returns null for a command not in the table; the returned pointer
// refers to the static table.
const SpreadCommand* FindSpreadCommand(int command)
{
    for (const SpreadCommand& s : kSpreads)
        if (s.command == command)
            return &s;
    return nullptr;
}

// rotated is cleared first, so it reads false when there is no box. Only the first box of the
// LAYER_REF select list is used, and any nonzero angle counts as rotated.
CElement* SelectionBox(CZorvelDoc& doc, bool& rotated)
{
    rotated = false;
    CFigureList* list = doc.GetFigureList(ID_FIG_BOXSELECT, LAYER_REF);
    if (!list || list->empty())
        return nullptr;
    CElement* box = list->front();
    rotated = box->GetAngleDegrees() != 0;
    return box;
}

// The image goes and subtraction is switched off before the panes are told, with a null image
// pointer. The current image is reloaded last, so it shows without subtraction unless a pane
// turned it back on.
void ClearSubtractionBackground(CZorvelDoc& doc)
{
    doc.m_pRefImage.reset();
    theProcessSettings.SubtractBackground = 0;
    CDib* none = nullptr;
    doc.UpdateAllViews(nullptr, HINT_PANES_RUNNING, none);
    // A pane may have switched subtraction on again; without a background there is no level
    // to subtract.
    if (theProcessSettings.SubtractBackground)
        doc.m_nRefMean = 0;
    doc.ReloadCurrentImage();
}

void RegisterFrameMessageCommands(CCommandMap& map, CZorvelDoc& doc, CShellDocExtras& extras,
                                  CFrameCommandHost& host)
{
    // A shared enable rule: image read, write and erase are off while the worker runs.
    auto idle = [&doc](CmdUI& ui) { ui.enabled = WorkerIdle(doc); };
    map.Set(
        ID_IMAGE_READ, [&doc] { doc.UpdateAllViews(nullptr, HINT_IMAGE_READ); }, idle);
    map.Set(
        ID_IMAGE_WRITE, [&doc] { doc.UpdateAllViews(nullptr, HINT_IMAGE_WRITE); }, idle);
    for (int brush = 0; brush < kBrushCount; ++brush)
        map.Set(
            kEraseCommands[brush],
            [&doc, brush] {
                // The global brush index is set before the hint so the views erase with the chosen
                // brush; the update ticks only the brush in use.
                CanvasBrushIndex = brush;
                doc.UpdateAllViews(nullptr, HINT_IMAGE_ERASE);
            },
            [&doc, brush](CmdUI& ui) {
                ui.enabled = WorkerIdle(doc);
                ui.checked = CanvasBrushIndex == brush;
            });

    map.Set(
        ID_COPY_SELECTION,
        [&doc] {
            bool rotated = false;
            CElement* box = SelectionBox(doc, rotated);
            if (!rotated)
                doc.UpdateAllViews(nullptr, HINT_COPY_SELECTION, box);
        },
        [&doc](CmdUI& ui) {
            // With no selection box, rotated stays false, so the command stays enabled and the
            // handler passes a null box.
            bool rotated = false;
            SelectionBox(doc, rotated);
            ui.enabled = !rotated;
        });

    for (const SpreadCommand& s : kSpreads)
        map.Set(
            s.command,
            [&doc, s] {
                // Copied to a local so the views receive the address of an int rather than of the
                // table.
                int kind = s.kind;
                doc.UpdateAllViews(nullptr, s.hint, &kind);
            },
            [&doc, s](CmdUI& ui) {
                // Not while a track's frame range is being edited.
                ui.enabled = doc.m_checkCounts[static_cast<std::size_t>(s.countIndex)] > 0 &&
                             doc.m_nRangeFirst == -1;
            });

    // Sends both drive refresh hints, input first.
    map.Set(ID_REFRESH_DRIVES, [&doc] {
        doc.UpdateAllViews(nullptr, HINT_DINP_REFRESH);
        doc.UpdateAllViews(nullptr, HINT_DOUT_REFRESH);
    });
    map.Set(ID_BACKGROUND_LOAD, [&doc] {
        // Subtraction is switched off before a new background is loaded.
        theProcessSettings.SubtractBackground = 0;
        doc.UpdateAllViews(nullptr, HINT_LOAD_BACKGROUND);
    });
    auto hasBackground = [&doc](CmdUI& ui) { ui.enabled = doc.m_pRefImage != nullptr; };
    map.Set(
        ID_BACKGROUND_SAVE, [&doc] { doc.UpdateAllViews(nullptr, HINT_SAVE_BACKGROUND); },
        hasBackground);
    map.Set(
        ID_BACKGROUND_CLEAR, [&doc] { ClearSubtractionBackground(doc); }, hasBackground);
    map.Set(ID_REFERENCE_BACKGROUND,
            [&doc] { doc.UpdateAllViews(nullptr, HINT_REFERENCE_BACKGROUND); });

    // Enabled only while the worker runs, the reverse of the idle rule.
    map.Set(
        ID_STOP_TRACKING, [&doc, &extras] { StopChainWorker(doc, extras, false); },
        [&doc](CmdUI& ui) { ui.enabled = doc.m_bWorkerRunning != 0; });
    // The image tool bar's 適用 follows this rule; the button applies the edit itself.
    map.Set(
        ID_APPLY_FIGURE, [] {},
        [](CmdUI& ui) { ui.enabled = ImageToolUpper().GetSelectedFigure() != nullptr; });
    // The handler flips the frame's current visibility, and the update reads it back into the
    // check mark each time.
    map.Set(
        ID_VIEW_GRAPH, [&host] { host.ShowGraphFrame(!host.GraphFrameVisible()); },
        [&host](CmdUI& ui) { ui.checked = host.GraphFrameVisible(); });
    map.Set(
        ID_VIEW_MESSAGE, [&host] { host.ShowMessageFrame(!host.MessageFrameVisible()); },
        [&host](CmdUI& ui) { ui.checked = host.MessageFrameVisible(); });
}
