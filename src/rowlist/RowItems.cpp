/*
 * Turns a CRowRecord into what the row list shows. Fixed tables give each of the 18 columns a
 * title, alignment and width, a display order per tool-pane kind, and four state images per row
 * kind. RowColumnText maps a column index to its text, mostly by formatting counts the row
 * reports. The state-image functions go between images and states through one table, which lets
 * RestateImage carry a state across kinds. Small helpers build and parse the starred item names
 * and take upper-cased extensions from file texts; nothing is kept between calls.
 */
#include "rowlist/RowItems.h"

#include "browser/FileListing.h"
#include "document/RowRecord.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace {

// Entries must stay in RowColumn order, since GetRowColumn and the order tables index this array
// by column number.
constexpr std::array<RowColumnInfo, kRowColumnCount> kColumns = {{
    {"    Number", 1, 95},
    {"Image file", 0, 110},
    {"fld", 0, 35},
    {"決点", 1, 50},
    {"基準", 1, 30},
    {"元", 1, 30},
    {"先端", 1, 25},
    {"除", 1, 30},
    {"再点", 1, 50},
    {"助", 1, 30},
    {"コメント(ここをクリック)", 0, 200},
    {"点", 1, 50},
    {"線", 1, 50},
    {"四角", 1, 50},
    {"楕円", 1, 50},
    {"T-shape", 1, 50},
    {"H-shape", 1, 50},
    {"Chain", 1, 50},
}};

using Order = std::array<int, kRowColumnCount>;
// Each order is a permutation of 0..17, so a reordered pane moves columns around without dropping
// any.
constexpr Order kNaturalOrder = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
// The drawn-figure pane: reference and figure counts before the comment.
constexpr Order kDrawnOrder = {0, 1, 2, 4, 11, 12, 13, 14, 15, 16, 17, 10, 3, 5, 6, 7, 8, 9};
// The swimming-cell tracking pane: base column and comment after the chain column.
constexpr Order kTrackOrder = {0, 1, 2, 3, 5, 10, 4, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17};

// Per kind 0..8: plain unchecked, plain checked, loaded unchecked, loaded checked.
constexpr int kStateTable[9][4] = {
    {1, 2, 3, 4},      // 0
    {5, 6, 7, 8},      // 1
    {9, 10, 11, 12},   // 2
    {9, 10, 11, 12},   // 3
    {1, 2, 3, 4},      // 4
    {5, 6, 7, 8},      // 5
    {13, 14, 11, 12},  // 6
    {9, 10, 11, 12},   // 7
    {9, 10, 11, 12},   // 8
};

// Kinds outside 0..8, such as -1 or 9, fall back to kind 2's row, so callers always get four table
// images.
const int* StatesOf(int kind)
{
    return kStateTable[kind >= 0 && kind <= 8 ? kind : 2];
}

int RunCount(const PointRunList& runs)
{
    return static_cast<int>(runs.size());
}

std::string Number(int value)
{
    return platform::Format("%d", value);
}

}  // namespace

const RowColumnInfo& GetRowColumn(int column)
{
    // Clamping keeps any index inside the table: -1 reads column 0 and 40 reads column 17.
    return kColumns[static_cast<std::size_t>(std::clamp(column, 0, kRowColumnCount - 1))];
}

const std::array<int, kRowColumnCount>& ColumnOrderOf(int paneKind)
{
    // Only pane kinds 6 and 7 reorder the columns; every other kind, in range or not, gets the
    // natural order.
    switch (paneKind) {
        case 6:
            return kDrawnOrder;
        case 7:
            return kTrackOrder;
        default:
            return kNaturalOrder;
    }
}

std::string RowColumnText(const CRowRecord& row, int column, int terminate)
{
    switch (column) {
        case kColNumber:
            // Interval rows show a sign, so 3 reads "+3"; other rows print plainly.
            return platform::Format(row.m_nKind == kRowKindInterval ? "%+d" : "%d", row.m_nNumber);
        case kColImage:
            return row.m_strName;
        case kColField:
            return row.GetCycleLabel();
        case kColChain:
            // A nonzero terminate shows the whole chain's point count; zero shows the stored tip.
            return Number(terminate ? row.ChainPointCount() : row.m_nChainTip);
        case kColReference:
            // Reference kinds other than 2, 3 and 4 leave the cell empty.
            switch (row.GetReferenceKind()) {
                case 2:
                    return "L ";
                case 3:
                    return "Tb";
                case 4:
                    return "Tr";
                default:
                    return {};
            }
        case kColBase:
            // Cell item rows show "Box" for exactly four base points and "---" otherwise, instead
            // of a count.
            if (StartsWith(row.m_strName, "*Cell"))
                return row.SPointCount() == 4 ? "Box" : "---";
            return Number(row.SPointCount());
        case kColEnd:
            return Number(row.TEPointCount());
        case kColDust:
            return Number(static_cast<int>(row.m_runsM.size()));
        case kColRestart:
            return Number(row.APointCount());
        case kColGuide:
            return Number(row.PointsG());
        case kColComment:
            return row.m_strComment;
        case kColDots:
            return Number(static_cast<int>(row.m_dots.size()));
        case kColLines:
            return Number(RunCount(row.m_lines));
        case kColBoxes:
            return Number(RunCount(row.m_boxes));
        case kColEllipses:
            return Number(RunCount(row.m_ellipses));
        case kColTshapes:
            return Number(RunCount(row.m_tshapes));
        case kColHshapes:
            return Number(RunCount(row.m_hshapes));
        case kColChains:
            return Number(RunCount(row.m_chains));
        default:
            return {};
    }
}

int StateImageOf(int kind, int state)
{
    // The state is clamped to 0..3, so -1 gives the plain unchecked image and 7 the loaded checked
    // one.
    return StatesOf(kind)[std::clamp(state, 0, 3)];
}

int StateOfImage(int kind, int image)
{
    const int* states = StatesOf(kind);
    // Linear search over the kind's four images; kinds that share a table row give the same
    // answer.
    for (int s = 0; s < 4; ++s)
        if (states[s] == image)
            return s;
    return -1;
}

bool IsCheckedImage(int image)
{
    // The even images are the checked ones, matching the table, where each checked state is one
    // above its unchecked image.
    switch (image) {
        case 2:
        case 4:
        case 6:
        case 8:
        case 10:
        case 12:
        case 14:
        case 16:
            return true;
        default:
            return false;
    }
}

int RestateImage(int image, int newKind)
{
    // Every image stands for one of the four states, whatever kind shows it.
    static constexpr int kStateOfImage[17] = {-1, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, -1, -1};
    // Example: image 7 is state 2, loaded unchecked; restated to kind 6 it becomes
    // kStateTable[6][2], image 11. Images 0, 15, 16 and out-of-range ones become plain.
    const int state = image >= 0 && image <= 16 ? kStateOfImage[image] : -1;
    return StateImageOf(newKind, state < 0 ? kStatePlain : state);
}

int RefreshedKind(const CRowRecord& row)
{
    if (row.m_nKind == kRowKindInterval)
        return row.m_nKind;
    // Kind 6 without figure points refreshes to 2 (6 & 3); with points it becomes 2 plus
    // kRowKindHasPoints.
    return (row.m_nKind & 3) | (row.HasFigurePoints() ? kRowKindHasPoints : 0);
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    // substr stops at the text's end, so a text shorter than the prefix compares unequal; an empty
    // prefix always matches.
    return text.substr(0, prefix.size()) == prefix;
}

std::string MakeItemName(ItemName which, int number)
{
    switch (which) {
        case ItemName::Cell:
            // Numbers are zero-padded to five digits, so 42 gives "*Cell_00042"; longer numbers
            // print in full.
            return platform::Format("*Cell_%05d", number);
        case ItemName::Stereo:
            return platform::Format("*Stereo_%05d", number);
        case ItemName::Sampling:
            return platform::Format("*Sampling_%05d", number);
    }
    // Reached only with an ItemName value outside the three enumerators.
    return {};
}

bool ParseItemNameNumber(std::string_view name, ItemName& which, int& number)
{
    // which is set as soon as a prefix matches, even when the number checks below then fail.
    if (StartsWith(name, "*Cell"))
        which = ItemName::Cell;
    else if (StartsWith(name, "*Stereo"))
        which = ItemName::Stereo;
    else if (StartsWith(name, "*Sampling"))
        which = ItemName::Sampling;
    else
        return false;
    std::string prefix, digits;
    // A nonpositive result or empty digits from SplitTrailingNumber mean the name has no trailing
    // number.
    if (SplitTrailingNumber(std::string(name), prefix, digits) <= 0 || digits.empty())
        return false;
    const char* end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, number);
    // from_chars must consume every digit and fit an int; an overflowing number sets ec and gives
    // false.
    return ec == std::errc() && ptr == end;
}

std::string UpperExtension(std::string_view text)
{
    const std::size_t slash = text.find_last_of("/\\");
    const std::size_t dot = text.rfind('.');
    // A dot before the last slash belongs to a directory, so "a.d/file" has no extension, while
    // "dir\pic.tif" gives ".TIF".
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return {};
    std::string ext(text.substr(dot));
    // Going through unsigned char keeps toupper defined for bytes above 127.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return ext;
}

PointRunList* GroupOfColumn(CRowRecord& row, int column)
{
    // Only the six run-list columns map to storage; the dots column and every count column give
    // nullptr.
    switch (column) {
        case kColLines:
            return &row.m_lines;
        case kColBoxes:
            return &row.m_boxes;
        case kColEllipses:
            return &row.m_ellipses;
        case kColTshapes:
            return &row.m_tshapes;
        case kColHshapes:
            return &row.m_hshapes;
        case kColChains:
            return &row.m_chains;
        default:
            return nullptr;
    }
}
