#pragma once
// The row list without its window: the state of CZorvelView (the list of the document's rows)
// and everything it decides. It is an observer of the document and carries out the row list's
// hints (130..174): the reset and the rows added, check marks and work rows, stepping, the
// selection queue and the column order; registration of drawn figures into rows and the storing
// of their points; figures built again from rows and spread from the checked rows; joining and
// splitting swimming tracks.
//
// Items are the document's rows in list order: item i shows m_rowList[i], read where it lives.
// The logic keeps only what a row does not hold: each item's state image. The list control is
// told of every change through CRowListWindow; the application is reached through CRowListHost.

#include "document/HintBus.h"
#include "document/PointFile.h"
#include "figure/Vec2.h"
#include "rowlist/RowItems.h"
#include "rowlist/RowListHost.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CElement;
class CZorvelDoc;
struct ToolEntry;

// The spreading commands' kind for dots drawn one pixel wide.
inline constexpr int kOnePixelDot = 32979;
class CRowRecord;

// A cut, copied or pasted row (the edit stacks of the list's cut, copy, paste and undo).
struct CRowEditRecord {
    int cutContinues = 0;    // 0 for the first row of a cut or copy
    int pasteContinues = 0;  // 0 for the first row of a paste
    int cutIndex = -1;
    int pasteIndex = -1;
    CRowRecord* row = nullptr;
    // The state image the row had when it was cut (checks survive a cut and paste).
    int state = 0;
    // The row while the record holds it (cut and copied rows).
    std::unique_ptr<CRowRecord> owned;
};

// Stored points are image points times UnitScale; float noise within a millionth of a stored
// unit of a whole number is taken off, so that the point file's truncation keeps the unit.
Vec2 ToStoredPoint(Vec2 imagePoint);

class CRowListLogic : public CDocObserver {
public:
    CRowListLogic(CZorvelDoc& doc, CRowListHost* host = nullptr, CRowListWindow* window = nullptr);
    ~CRowListLogic() override;
    CRowListLogic(const CRowListLogic&) = delete;
    CRowListLogic& operator=(const CRowListLogic&) = delete;

    // Null restores the defaults (nothing shown, nothing asked).
    void SetWindow(CRowListWindow* window);
    void SetHost(CRowListHost* host);
    CZorvelDoc& Document() const { return m_doc; }
    CRowListHost& Host() const { return *m_pHost; }
    CRowListWindow& Window() const { return *m_pWindow; }

    // ----- the document's broadcast
    // The initial update of a new or opened document: the column order of the shown pane, and
    // the reset unless point files are being added.
    void OnInitialUpdate() override;
    void OnUpdate(CDocObserver* sender, int hint, const HintPayload& payload) override;

    // ----- items
    int ItemCount() const { return static_cast<int>(m_itemStates.size()); }
    // The row an item shows; null outside the list.
    CRowRecord* ItemRow(int item) const;
    int GetItemState(int item) const;
    void SetItemState(int item, int image);
    std::string ItemText(int item, int column) const;
    // The index of the last item, -1 for an empty list.
    int GetLastItemIndex() const { return ItemCount() - 1; }
    // A new item for m_rowList[index] (already in place); 1, or 0 when `row` is not there.
    int InsertRowItem(CRowRecord* row, int index);
    // Drops the item of a row that has left m_rowList at `index`.
    void DeleteItem(int index);
    // Every item again from m_rowList; the number of items.
    int RebuildRowItems();
    // The rows appended to m_rowList (from its former second-last row to its end) as items;
    // the index after the last one, or the last item's index when `rows` is null.
    int AppendRowItems(const RowPtrList* rows);

    // ----- 5.102
    void Reset();
    void CollectWorkRows(const WorkRowRequest& request);
    void ToggleKindChecks(const WorkRowRequest& request);
    void UpdateMultiSelection();
    void ClearEditStacks();
    void ClearEditStacksIfSortUndo();
    // Applies the column order of a tool-pane kind when it is not the one applied.
    void ApplyLayout(int paneKind);

    // ----- check marks and the loaded row
    // Flips the check mark of a row of kind 0, 1, 4, 5 or 6 and counts it.
    void ToggleRowCheck(int item);
    // The bookkeeping of a row whose image was loaded: the loaded state, the parked edit
    // flags, the state image, the selection and the tracking pane's enable.
    void MarkRowLoaded(int item);
    // Ends the loaded state of the loaded row (nothing when none is loaded).
    void ReleaseLoadedRow();
    // The unit factors of a row: 1000 with an image file, 5 (blank-image mode) without.
    static void SetRowUnits(const CRowRecord& row);
    // ----- row activation and image loading (RowActivation.cpp)
    // A left click on `item` (-1 none): the clicked row and the cut/copy enable. The window
    // toggles the check itself when the click lies in the check zone.
    void OnLButtonDown(int item);
    // A double click on `item` (-1 none).
    void OnLButtonDblClk(int item);
    // Loads a row's image: 1 when it was loaded.
    virtual int LoadRow(int item);
    // The document loader's result for the row's image, movie frame or stack page.
    int LoadRowImage(int item);
    virtual void ActivateRow(int item);
    std::string GetRowImagePath(int item) const;
    // The image layer emptied for another image (nothing while figures are kept).
    void ClearImageFigures();
    // Release, source switch, figures cleared, then ActivateRow (double click on another row
    // and the jump commands).
    void LoadRowFromCommand(int item);
    // The figures stored in a row as live figures: mode 0 image rows, 1 track and sampling.
    void ShowRowFigures(int item, int mode, const std::string& text);
    // The item below `item` when it names `text` with the frame frame + 1 (its m_nFrame, or its
    // number when it has none); else -1.
    int FindNextFrameRow(int item, const std::string& text, int frame) const;
    // Rows for the frames of a track (HINT_COLLECT_TRACK_FRAMES).
    virtual void CollectTrackFrames(const TextPair* texts);
    // The add-files dialog, then the chosen files as rows.
    void AddImageFiles();

    // ----- row editing (RowEditing.cpp)
    void OnEditCut();
    void OnEditCopy();
    void OnEditPaste();
    void OnEditUndo();
    // `distinct`: runs of equal numbers become consecutive (SHIFT held).
    void OnRenumber(bool distinct);
    void OnSortRows();
    void OnUndoSort();
    // The end of the in-place edit of an item's number; false when the text was refused.
    bool EndNumberEdit(int item, const std::string& text);
    bool CanCut() const { return m_bCanCut != 0; }
    bool CanPaste() const { return m_nClickedRow != -1 && m_bCanPaste; }
    bool CanUndo() const { return m_bCanUndo != 0; }
    bool CanRenumber() const { return m_nItems > 3; }
    // Not while a track's frame range is edited: its frames are found by their places.
    bool CanSort() const { return m_nItems > 4 && !TrackEdited(); }
    bool CanUndoSort() const { return m_bSortUndo != 0 && !TrackEdited(); }
    bool TrackEdited() const;

    // ----- column actions (ColumnActions.cpp)
    void OnColumnClick(int column);
    int ToggleFieldLabels();
    void ApplyColumnAction(int column);

    // ----- context menu (RowListCommands.cpp)
    // The right-clicked row before the menu opens: false when no menu opens.
    bool PrepareContextMenu(int item);
    // Enables of the menu items (after PrepareContextMenu).
    bool CanRemoveRawFormats() const;
    bool CanChainToCurve() const { return m_bCurveSource == 1; }
    bool CanSelectAll() const { return ItemCount() >= 3; }
    bool CanJoinTracks() const;
    bool CanSplitTracks() const;
    void OnTop();
    void OnBottom();
    void OnTopLoad();
    void OnBottomLoad();
    void OnJumpToLine();
    void OnChainToCurve();
    void OnRemoveRawFormats();
    void OnSelectAll();
    void OnSelectRows();
    // The first and last image rows among items 0 .. m_nItems - 3 (-1 when none) and the
    // list's bottom.
    int ImageTop() const;
    int ImageBottom() const;
    int ListBottom() const { return std::max(m_nItems - 3, 0); }
    std::string RangeInfoText() const;

    // ----- registration (5.103, 5.112)
    void StoreReferenceFigure(const CElement& figure, int item);
    void StoreDotFigures(const std::vector<CElement*>& figures, int item);
    // `column` 12..17, `points` 2 or 3 per figure, 0 for chain points.
    void StoreFigures(const std::vector<CElement*>& figures, int column, int points, int item);
    void StoreFiguresInRows(const std::vector<CElement*>& figures, int column, int points);
    // The chain points of chains of two or more points; `singles` receives the number of
    // chains of one point.
    static std::vector<CElement*> TakeChainFigures(const std::vector<CElement*>& figures,
                                                   int& singles);
    static void StoreSamplingFigures(CRowRecord& row, const std::vector<CElement*>& figures,
                                     int column, int points);

    // ----- figures from rows (5.104)
    void CreateFigureFromRow(int kind, const Vec2* points, int count, int layer, int option);
    CElement* AddFigure(std::unique_ptr<CElement> figure);
    void SetRowKind(int item, CRowRecord& row, int kind);
    void SpreadRowChains(int paneKind, int figureKind);
    void SpreadRowBoxes(int paneKind);
    void SpreadRowFigures(int figureKind);

    // ----- swimming tracks (5.105)
    void OnJoinTracks();
    void OnSplitTracks();
    bool MapTrackFrames(const std::string& start, const std::string& end, int points,
                        std::vector<int>& frames, int& oneMovie) const;

    // ===== state (members of the list view)
    int m_nClickedRow = -1;
    int m_bShowChecks = 1;
    int m_stateMask = 0xF000;
    int m_bCurveSource = 0;
    std::string m_strMenuRowName;
    std::deque<CRowEditRecord> m_cutStack;
    std::deque<CRowEditRecord> m_pasteStack;
    std::deque<int> m_actionStack;
    int m_bEraseTarget = 1;
    int m_nConvertChoice = 0;
    int m_bSortUndo = 0;
    int m_bCanUndo = 0;
    int m_bCanPaste = 0;
    int m_bCanCut = 0;
    int m_bRowLoaded = 0;
    std::array<int, 4> m_savedEditFlags{};
    int m_bEditSuspended = 0;
    int m_nLoadedRow = -1;
    int m_nItems = 0;
    int m_nMaxCellNo = 0;
    int m_nMaxStereoNo = 0;
    int m_nItemsAtReset = 0;
    int m_nTrackRow = -1;
    int m_nMaxSamplingNo = 0;
    std::string m_strTrackRow;
    int m_nTailCut = 0;
    int m_nLayoutKind = -1;
    const Vec2* m_pCurvePoints = nullptr;
    int m_nCurvePoints = 0;
    // The first frame row of a track under edit whose frames run up the list since a sort put
    // them in the other order (compared only, never read).
    const CRowRecord* m_pUpwardRange = nullptr;
    // The rows in their order before the last sort (not owned; checked before use).
    std::vector<CRowRecord*> m_sortBackup;

protected:
    // The registration hints, one per kind of figure list.
    void RegisterEndPoints(const std::vector<CElement*>* figures);
    void RegisterChainGroup(const std::vector<CElement*>* figures, bool restart);
    void RegisterOsconChain(const std::vector<CElement*>* figures);
    void RegisterTraceChain(const std::vector<CElement*>* figures);
    void RegisterMovingBoxes(const std::vector<CElement*>* figures);
    void RegisterTracedBox(CElement* figure);
    void DeclineRegistration(const ToolEntry* entry);
    void RegisterPaintFigures(const std::vector<CElement*>* figures);
    void RegisterStereoChain(const std::vector<CElement*>* figures);
    void RegisterBasic(int hint, const HintPayload& payload);
    void RegisterSampling(const std::vector<CElement*>* figures);

    // Rows made by a command: the two special rows go behind them, the old ones go, and the
    // rows are shown.
    void FinishNewRows(RowList& rows);
    // A new "*Cell", "*Stereo" or "*Sampling" row with the next number of its counter.
    std::unique_ptr<CRowRecord> NewItemRow(ItemName which, int kind, int number);
    // The edit-target row when it still names a track row of the kind; else -1.
    int EditTargetItem(std::string_view prefix) const;
    void ForgetEditTarget();
    // The image text of an item, with the frame suffix "<%d>" when it names a movie or stack
    // frame.
    std::string FrameText(const CRowRecord& row) const;
    static bool IsFrameSource(const std::string& text);
    void RedrawItem(int item);
    void MarkPointModified();
    // Kind 1 for a row with end points, base or restart points and no chain.
    void ApplyPreparedKind(int item, CRowRecord& row);

    // Stepping after a registration or a traced point.
    void StepToRow(int item);
    void OnRegisterStep(bool down);
    void OnStepDownRange(int first);
    void OnStepUpRange(int extend);
    void ReleaseImageSources(int dropFigures);
    void CloseRangedSources();
    void SuspendEditFlags(int suspend);
    void SendTrackPaneEnable();

    // The check-counter element and name prefix of a request, and whether a row takes part.
    static int CounterOf(const WorkRowRequest& request);
    static const char* PrefixOf(const WorkRowRequest& request);
    bool IsEligible(const CRowRecord& row, const WorkRowRequest& request, bool toggling,
                    bool unchecking) const;
    // Moves an item to the checked (or unchecked) state of its kind; false when its state is
    // none of the two expected.
    bool SetChecked(int item, bool checked);

    // Join and split.
    bool JoinTrackPoints(std::vector<int>& joinedFrames, const std::vector<int>& nextFrames,
                         std::vector<Vec2>& joined, const std::vector<Vec2>& next) const;
    // `framed`: the pieces' texts get their rows' frame numbers.
    bool SplitTrack(const std::vector<int>& frames, RowList& rows, const CRowRecord& track,
                    int points, int pieceFrames, int method, int framed);
    // The special rows after a join or split: one extra step.
    void FinishTrackRows(RowList& rows);

    int Terminate() const;

    // Row activation helpers.
    void ActivateTrackRow(int item);
    // Whether an item may be remembered as the row above or below the loaded one.
    bool IsNeighbourRow(int item, const CRowRecord& loaded, bool below) const;
    // The tail dialog for a chain of `count` points (`lower` the least cut); false on Cancel.
    bool AskTail(int lower, int count, const char* caption, int& cut);
    void AnnounceRgbToMono();

    // Edit helpers: the history dropped when a sort could still be undone; rows leaving the
    // document for good are forgotten by whoever held them.
    void DiscardHistory();
    void ForgetDeletedRow(const CRowRecord* row);
    // The items at `items` (ascending) removed from the list and the document; their rows and
    // state images in order.
    std::vector<std::pair<std::unique_ptr<CRowRecord>, int>> TakeItems(
        const std::vector<int>& items);
    // Rows put in at `at` (one block).
    void InsertItems(int at, std::vector<std::pair<std::unique_ptr<CRowRecord>, int>> rows);
    void RenumberRows(const std::vector<int>& items, bool distinct);
    // The rows the list and the document name by index (the loaded row, the edit-target row,
    // the first and last frame rows of the track under edit, the current row, a box track's
    // first row and the rows queued for a run), noted before the rows are reordered and found
    // again after. A track under edit whose frame rows come out in the other order runs upward
    // in the list from then on.
    struct RowPlaces {
        std::array<const CRowRecord*, 6> rows{};
        std::vector<const CRowRecord*> queued;
        int direction = 0;  // the track's frames below (1) or above (-1) its first row
    };
    RowPlaces NoteRowPlaces() const;
    void RestoreRowPlaces(const RowPlaces& places);
    // Where the track under edit goes on from its first frame row: 1 down the list, -1 up.
    int RangeDirection() const;
    // Whether `item` lies before the first frame row of the track under edit (-1 always does).
    bool BeforeRangeStart(int item) const;
    void ReclassifyRow(int item, CRowRecord& row);

private:
    // Splits an item name and feeds the name counters; the state image of a new item.
    int PrepareItem(CRowRecord& row);
    void NoteItemName(const CRowRecord& row);
    void ResetCounters();

    CZorvelDoc& m_doc;
    CRowListHost m_defaultHost;
    CRowListWindow m_defaultWindow;
    CRowListHost* m_pHost;
    CRowListWindow* m_pWindow;
    // State image per item (1..16).
    std::vector<std::uint8_t> m_itemStates;
};
