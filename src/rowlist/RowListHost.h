#pragma once
// What the row list's logic asks of its surroundings, in two small interfaces:
// - CRowListWindow, the list control: change notices for the items (the Qt model turns them
//   into its begin/end calls), selection, scrolling and the column order;
// - CRowListHost, the application: the tool bars and bars of the main window and the row
//   list's own dialogs.
// Every operation has a default that does nothing (or answers "cancel"), so the logic runs
// without a window; tests record what is asked and script the answers. Messages and questions
// go through platform::MessageBox.

#include "rowlist/RowItems.h"
#include "rowlist/RowListDialogs.h"

#include <array>
#include <string>
#include <vector>

class CRowRecord;

class CRowListWindow {
public:
    virtual ~CRowListWindow() = default;

    // Every item is about to be replaced, and has been.
    virtual void BeginResetItems() {}
    virtual void EndResetItems() {}
    // The items are about to take another order, and have: item i is now at `placeOf[i]`.
    // Selection and the current item go with their rows.
    virtual void BeginReorderItems() {}
    virtual void EndReorderItems(const std::vector<int>& placeOf) {}
    // Items [first, first + count) are about to go, and are gone.
    virtual void BeginRemoveItems(int first, int count) {}
    virtual void EndRemoveItems() {}
    // Items are about to be inserted at [first, first + count), and are there.
    virtual void BeginInsertItems(int first, int count) {}
    virtual void EndInsertItems() {}
    // The texts, images or state of items changed (redraw).
    virtual void ItemsChanged(int first, int last) {}
    // The whole list is repainted.
    virtual void InvalidateList() {}

    // Selected items in list order.
    virtual std::vector<int> SelectedItems() const { return {}; }
    virtual void SetItemSelected(int item, bool selected) {}
    // Scrolls the item into view (fully unless `partialOk`); false when there is no such item.
    virtual bool EnsureVisible(int item, bool partialOk) { return false; }
    // The first item shown at the top of the list.
    virtual int TopIndex() const { return 0; }
    virtual void ApplyColumnOrder(const std::array<int, kRowColumnCount>& order) {}
};

// Dialog 259 "Chain Severing".
struct ChainSeverSettings {
    int frames = 0;       // frames of the track before splitting (shown)
    int pieceFrames = 1;  // frames per piece, 1 .. 2147483647
    int method = 0;       // 0..3
    int askEach = 0;      // show the dialog again for the next track
};

class CRowListHost {
public:
    virtual ~CRowListHost() = default;

    // ----- main window
    // The kind of the tool pane shown (0..7).
    virtual int ToolPaneKind() const;
    // The file tool bar moves the document's input folder to the front of its history.
    virtual void PromoteInputDirectory() {}
    // The main tool bar's renumber base shows the document's base again.
    virtual void ResetRenumberBase() {}
    // The figure-kind bar registers the selected kinds that have figures: 0 when the user
    // cancelled, else 1. Without the bar there is nothing to register.
    virtual int RegisterSelectedKinds(int trackedOnly) { return 1; }

    // The main tool bar's renumber base: a valid typed text becomes the document's base.
    virtual void CommitRenumberBase() {}
    // The reference layer chosen in the lower image tool bar and the main window's tool bars.
    virtual void ShowReferenceLayerTools() {}

    // ----- dialogs
    // Dialog 259 with `settings` shown; true on OK with the answers in `settings`.
    virtual bool AskChainSever(ChainSeverSettings& settings) { return false; }
    // Dialog 212; true on OK with n in range.
    virtual bool AskTail(TailDialogValues& values) { return false; }
    // Dialog 214 with the question: kDialogOk, kDialogAll or kDialogCancel.
    virtual int AskFigureDelete(const std::string& message) { return kDialogCancel; }
    // Dialog 264 with the question and the kept choice: kDialogOk, kDialogAll or kDialogCancel.
    virtual int AskFigureConvert(FigureConvertValues& values) { return kDialogCancel; }
    // The comment editor (151) or the file-name editor (191) on a row; true on OK with the
    // edited text.
    virtual bool EditRowText(int dialog, const CRowRecord& row, std::string& text) { return false; }
    // Dialogs 277 and 278; true on OK.
    virtual bool AskSelectRows(RowSelectValues& values) { return false; }
    virtual bool AskJump(JumpValues& values) { return false; }
    // The multi-select dialog of image and movie files: the chosen paths (in the dialog's
    // order), the chosen filter (1-based, preset with `filter`) and the field-split check.
    // False on Cancel.
    virtual bool AskImageFiles(int& filter, std::vector<std::string>& paths, int& splitFields)
    {
        return false;
    }
    // The dialog of user-defined raw formats; true after OK.
    virtual bool EditRawFormats() { return false; }
};
