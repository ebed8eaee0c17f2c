// CRowListLogic: the commands of the list's context menu: scrolling and jumping, loading from
// a command, selections by range, a row's chain as a Curve, and the raw-format dialog.

#include "rowlist/RowListLogic.h"

#include "document/CheckCounters.h"
#include "document/ZorvelDoc.h"
#include "figure/FigureGlobals.h"
#include "image/Imgcb.h"
#include "platform/Numbers.h"
#include "rowlist/RowListDialogs.h"
#include "shell/ProgramSettings.h"

namespace {

// The load box of dialogs 277 and 278 is cleared and disabled for a use on a list without image
// rows; what that use returns is not the user's choice, and the kept value stays for the next.
int ShownLoadBox(int kept, bool enabled)
{
    return enabled ? kept : 0;
}

void KeepLoadBox(int& kept, int answered, bool enabled)
{
    if (enabled)
        kept = answered;
}

}  // namespace

bool CRowListLogic::PrepareContextMenu(int item)
{
    // Refuses while a range is pending (m_nRangeFirst not -1) or the worker is running.
    if (m_doc.m_nRangeFirst != -1 || m_doc.m_bWorkerRunning)
        return false;
    const CRowRecord* row = ItemRow(item);
    // The last two items are not ordinary rows, so items from m_nItems - 2 on are refused, like
    // items with no row.
    if (!row || item >= m_nItems - 2)
        return false;
    // The curve state is reset first, so a short chain leaves OnChainToCurve nothing to draw.
    m_bCurveSource = 0;
    m_pCurvePoints = nullptr;
    m_nCurvePoints = 0;
    m_strMenuRowName = row->m_strName;
    // The tip is capped by the chain length: tip 7 on a 5-point chain gives 5; with Terminate()
    // the whole chain is used.
    const int n =
        std::min(Terminate() ? row->ChainPointCount() : row->m_nChainTip, row->ChainPointCount());
    m_nCurvePoints = n;
    // A curve needs at least two points; the pointer borrows the row's chain storage until
    // OnChainToCurve uses it.
    if (n > 1) {
        m_bCurveSource = 1;
        m_pCurvePoints = row->m_chainPoints.data();
    }
    m_doc.m_pPickedTool = m_doc.FindToolEntry(ID_FIG_LCHAIN, LAYER_REF);
    return true;
}

bool CRowListLogic::CanRemoveRawFormats() const
{
    return !UserImageFormats().empty();
}

bool CRowListLogic::CanJoinTracks() const
{
    return m_doc.m_checkCounts[kCountCellTracks] >= 2;
}

bool CRowListLogic::CanSplitTracks() const
{
    return m_doc.m_checkCounts[kCountCellTracks] >= 1;
}

int CRowListLogic::ImageTop() const
{
    // Scans rows 0..m_nItems - 3 for the first name without a leading "*", the first image row; -1
    // when there is none.
    for (int i = 0; i <= m_nItems - 3; ++i)
        if (!StartsWith(ItemRow(i)->m_strName, "*"))
            return i;
    return -1;
}

int CRowListLogic::ImageBottom() const
{
    // Same test from the end, giving the last image row.
    for (int i = m_nItems - 3; i >= 0; --i)
        if (!StartsWith(ItemRow(i)->m_strName, "*"))
            return i;
    return -1;
}

std::string CRowListLogic::RangeInfoText() const
{
    // A list without image rows shows 0 rather than -1.
    return platform::Format(
        "Top:                0              Bottom:          %7d\n"
        "Image Top:  %7d              Image Bottom: %7d",
        ListBottom(), std::max(ImageTop(), 0), std::max(ImageBottom(), 0));
}

void CRowListLogic::OnTop()
{
    Window().EnsureVisible(0, false);
}

void CRowListLogic::OnBottom()
{
    Window().EnsureVisible(m_nItems - 1, false);
}

void CRowListLogic::OnTopLoad()
{
    const int item = ImageTop();
    // Nothing to show or load when the list has no image row.
    if (item == -1)
        return;
    Window().EnsureVisible(item, false);
    LoadRowFromCommand(item);
    m_doc.UpdateAllViews(this, HINT_ACTIVATE_IMAGE_VIEW);
}

void CRowListLogic::OnBottomLoad()
{
    const int item = ImageBottom();
    if (item == -1)
        return;
    Window().EnsureVisible(item, false);
    LoadRowFromCommand(item);
    m_doc.UpdateAllViews(this, HINT_ACTIVATE_IMAGE_VIEW);
}

void CRowListLogic::OnJumpToLine()
{
    // The line is kept for the session; the load box is the profile's "Load_Dib_after_jump".
    JumpValues values;
    values.line = KeptJumpLine();
    values.info = RangeInfoText();
    values.bottom = static_cast<unsigned>(ListBottom());
    values.imageTop = static_cast<unsigned>(std::max(ImageTop(), 0));
    values.imageBottom = static_cast<unsigned>(std::max(ImageBottom(), 0));
    // The load box is offered only when at least one image row exists.
    values.enableLoad = ImageTop() != -1 ? 1 : 0;
    values.load = ShownLoadBox(theProgramSettings.loadAfterJump, values.enableLoad);
    if (Host().AskJump(values)) {
        // The answered line is clamped to the image rows when loading, else to 0..bottom, before
        // it is kept and used.
        values.Clamp();
        KeptJumpLine() = values.line;
        KeepLoadBox(theProgramSettings.loadAfterJump, values.load, values.enableLoad);
        const int line = static_cast<int>(values.line);
        Window().EnsureVisible(line, false);
        // Loads only when the box was both ticked and enabled.
        if (values.load && values.enableLoad)
            LoadRowFromCommand(line);
    }
    // Views are updated even when the dialog is cancelled.
    m_doc.UpdateAllViews(this, HINT_ACTIVATE_IMAGE_VIEW);
}

void CRowListLogic::OnChainToCurve()
{
    // Needs a chain prepared by PrepareContextMenu; a repeated command does nothing, since the
    // state is cleared below.
    if (m_nCurvePoints < 2 || !m_pCurvePoints)
        return;
    // The right-clicked row's units for this figure only; the loaded row's stay in force.
    const double scale = UnitScale, inverse = UnitScaleInverse;
    const int blank = BlankImageMode;
    const bool blankRow = m_strMenuRowName.empty();
    // A row with an empty name uses scale 5.0 (inverse 0.2) and blank image mode; any named row
    // uses 1000.0 (0.001).
    UnitScale = blankRow ? 5.0 : 1000.0;
    UnitScaleInverse = blankRow ? 0.2 : 0.001;
    BlankImageMode = blankRow ? 1 : 0;
    CreateFigureFromRow(ID_FIG_LCHAIN, m_pCurvePoints, m_nCurvePoints, 1, -1);
    // The globals are restored as soon as the figure is built.
    UnitScale = scale;
    UnitScaleInverse = inverse;
    BlankImageMode = blank;
    m_pCurvePoints = nullptr;
    m_nCurvePoints = 0;
    m_bCurveSource = 0;
}

void CRowListLogic::OnRemoveRawFormats()
{
    if (Host().EditRawFormats())
        m_doc.RefreshInputPatterns();
}

void CRowListLogic::OnSelectAll()
{
    bool any = false;
    for (int i = 0; i < ItemCount(); ++i) {
        const std::string& name = ItemRow(i)->m_strName;
        // Selection stops at the first interval or select-image row, so the rows after it stay
        // unselected.
        if (name == kIntervalName || name == kSelectImageName)
            break;
        Window().SetItemSelected(i, true);
        any = true;
    }
    // Cut is enabled only if at least one row was selected.
    m_bCanCut = any ? 1 : 0;
    UpdateMultiSelection();
}

void CRowListLogic::OnSelectRows()
{
    RowSelectValues& kept = KeptRowSelectValues();
    RowSelectValues values = kept;
    values.info = RangeInfoText();
    values.bottom = static_cast<unsigned>(ListBottom());
    values.imageTop = static_cast<unsigned>(std::max(ImageTop(), 0));
    values.imageBottom = static_cast<unsigned>(std::max(ImageBottom(), 0));
    values.enableLoad = ImageTop() != -1 ? 1 : 0;
    values.loadFirst = ShownLoadBox(kept.loadFirst, values.enableLoad);
    if (!Host().AskSelectRows(values))
        return;
    // The interval is at least 1, and the range lies in the list.
    values.OnIntervalLeft();
    values.Clamp();
    kept.start = values.start;
    kept.end = values.end;
    kept.interval = values.interval;
    KeepLoadBox(kept.loadFirst, values.loadFirst, values.enableLoad);
    kept.inverse = values.inverse;

    const bool inverse = values.inverse != 0;
    // Every row first gets the inverse flag and the stepped rows then get its opposite, so inverse
    // selects all rows but the picked ones.
    for (int i = 0; i <= m_nItems - 3; ++i)
        Window().SetItemSelected(i, inverse);
    // long long keeps i += interval from wrapping. Example: start 2, end 8, interval 3 selects
    // rows 2, 5 and 8, never past m_nItems - 3.
    for (long long i = values.start; i <= values.end && i <= m_nItems - 3; i += values.interval)
        Window().SetItemSelected(static_cast<int>(i), !inverse);
    m_bCanCut = 1;
    UpdateMultiSelection();
    m_doc.m_bSelectionRun = values.loadFirst && values.enableLoad ? 1 : 0;
    std::vector<int>& queue = m_doc.m_selectedRows;
    // A selection run removes the first queued row and loads it, leaving the rest queued; with no
    // queued row the run flag is cleared.
    if (m_doc.m_bSelectionRun && !queue.empty()) {
        const int first = queue.front();
        queue.erase(queue.begin());
        LoadRowFromCommand(first);
    } else {
        m_doc.m_bSelectionRun = 0;
    }
}
