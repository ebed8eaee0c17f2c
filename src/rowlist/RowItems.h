#pragma once
// What an item of the row list shows for a row: the texts of its 18 columns, its kind image
// and its state image, and the tables behind them (column titles, alignments and widths, the
// column order per tool-pane kind, the four state images of each kind). Everything here reads a
// CRowRecord and keeps nothing of it.

#include <array>
#include <vector>
#include <string>
#include <string_view>

class CRowRecord;
struct CPointRun;

inline constexpr int kRowColumnCount = 18;

// Columns of the list (index = the list column).
enum RowColumn {
    kColNumber,
    kColImage,
    kColField,
    kColChain,
    kColReference,
    kColBase,
    kColEnd,
    kColDust,
    kColRestart,
    kColGuide,
    kColComment,
    kColDots,
    kColLines,
    kColBoxes,
    kColEllipses,
    kColTshapes,
    kColHshapes,
    kColChains,
};

struct RowColumnInfo {
    const char* title;
    int format;  // 0 left, 1 right (the list control's column format)
    int width;   // pixels
};
const RowColumnInfo& GetRowColumn(int column);

// The display order of the 18 columns while a tool pane of `paneKind` (0..7) is shown; kinds
// out of range give the natural order.
const std::array<int, kRowColumnCount>& ColumnOrderOf(int paneKind);

// The text of one column of a row; `terminate` is the parameter of that name (column 3 then
// shows the whole chain instead of the points up to the tip).
std::string RowColumnText(const CRowRecord& row, int column, int terminate);

// The stored runs of a drawn-figure column (lines .. chains); nullptr for other columns.
std::vector<CPointRun>* GroupOfColumn(CRowRecord& row, int column);

// ----- state images (1..16; 0 draws none)
// The four states of a kind: plain unchecked, plain checked, loaded unchecked, loaded checked.
enum RowState { kStatePlain, kStatePlainChecked, kStateLoaded, kStateLoadedChecked };
// The state image of `kind` (0..8, others as kind 2) in one of the four states.
int StateImageOf(int kind, int state);
// Which of the four states of `kind` an image is; -1 when it is none of them.
int StateOfImage(int kind, int image);
bool IsCheckedImage(int image);
// The image of the same state (plain or loaded, checked or not) under another kind; an image
// that is no state gives the plain unchecked image.
int RestateImage(int image, int newKind);

// ----- kinds and names
// The kind as the row list refreshes it before testing it: 8 stays; otherwise the low two bits,
// plus 4 while the row holds drawn figures.
int RefreshedKind(const CRowRecord& row);

bool StartsWith(std::string_view text, std::string_view prefix);

// The three kinds of named item rows and their name formats.
enum class ItemName { Cell, Stereo, Sampling };
// "*Cell_%05d", "*Stereo_%05d", "*Sampling_%05d".
std::string MakeItemName(ItemName which, int number);
// The counter a row name feeds and its number: false for other names, for names without a
// trailing number, and for numbers that do not fit an int.
bool ParseItemNameNumber(std::string_view name, ItemName& which, int& number);

// The extension of a file text with its dot, upper-cased ("" without one).
std::string UpperExtension(std::string_view text);
