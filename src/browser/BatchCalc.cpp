/*
 * Turns a batch calculation's item choices into the parameter keys read again from every point
 * file, fixed record values, a row selector and a frames flag. RunBatchSetUp drives the set-up:
 * the item dialog, FixFigureItem and ItemsToPane, a fresh key table from CBatchKeyTable::ForKind,
 * ApplyItemRules, the first file read with KeyList's keys, then the parameter dialog, looping on
 * Back. CBatchCalcDocLink moves the document's rows and point-file state aside in ParkRows and
 * puts them back in RestoreRows, or in its destructor if that was not called. CBatchResultOptions
 * is called as Preset, then TakeBack, then Restore after the run.
 */
#include "browser/BatchCalc.h"

#include "calc/CalcSettings.h"
#include "calc/CalcV.h"
#include "calc/FigurePane.h"
#include "calc/ParamFields.h"
#include "calc/SwimPane.h"

#include "document/ZorvelDoc.h"
#include "figure/Filter.h"
#include "imageview/FrameHooks.h"

#include <algorithm>
#include <cstring>

namespace {

// Walks ParamKeyTable up to its entry with a null name; -1 means the name has no id, and KeyList
// then drops it.
int KeyId(const std::string& name)
{
    for (const ParamKey* key = ParamKeyTable; key->name; ++key)
        if (name == key->name)
            return key->id;
    return -1;
}

}  // namespace

// Each kind's names are the keys its parameter dialog can check; an unknown kind gets an empty
// table, so Set, IsSet and KeyList do nothing for it.
CBatchKeyTable CBatchKeyTable::ForKind(int kind)
{
    static const std::vector<std::string> kBend = {"scale",
                                                   "nspan",
                                                   "terminate",
                                                   "#reference_in_rad",
                                                   "0_radian_or_1_degree",
                                                   "angel_minusdelta",
                                                   "reference_origin",
                                                   "reference_option",
                                                   "reference_direction",
                                                   "ref_mirror",
                                                   "trace_cilium",
                                                   "s_from_base",
                                                   "s_from_base_end_trace",
                                                   "dstrace",
                                                   "s_from_base_base",
                                                   "s_from_base_end",
                                                   "dstime",
                                                   "s_from_base_base_ts",
                                                   "s_from_base_end_ts",
                                                   "ds",
                                                   "trimming",
                                                   "smothing_c_and_a",
                                                   "Image_file_path",
                                                   "movie_filter_onoff",
                                                   "movie_filter_weight"};
    static const std::vector<std::string> kPath = {
        "scale",      "framing_rate",    "movie_x_axis",
        "nspanM",     "frame_div_index", "frame_div_for_velocity",
        "smothing_m", "nspan",           "Image_file_path"};
    static const std::vector<std::string> kFigure = {"scale",
                                                     "framing_rate",
                                                     "#reference_in_rad",
                                                     "0_radian_or_1_degree",
                                                     "angel_minusdelta",
                                                     "reference_origin",
                                                     "reference_option",
                                                     "reference_direction",
                                                     "ref_mirror",
                                                     "Image_file_path"};
    static const std::vector<std::string> kStereo = {"scale", "angle_pair"};
    CBatchKeyTable table;
    switch (kind) {
        case kBatchBend:
            table.names = kBend;
            break;
        case kBatchPath:
            table.names = kPath;
            break;
        case kBatchFigure:
            table.names = kFigure;
            break;
        case kBatchStereo:
            table.names = kStereo;
            break;
        default:
            break;
    }
    // Sizing `selected` to `names` keeps their indexes paired, and every key starts unchecked.
    table.selected.assign(table.names.size(), 0);
    return table;
}

// A name missing from this kind's table is ignored, so the shared rules can name keys of other
// kinds without effect.
void CBatchKeyTable::Set(const char* name, int on)
{
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            selected[i] = on;
}

// Unknown names read as 0, the same as an unchecked key.
int CBatchKeyTable::IsSet(const char* name) const
{
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return selected[i];
    return 0;
}

// The name put into each entry is ParamKeyTable's own pointer, not the buffer of a std::string in
// `names`. So the list's names stay valid even if this table is reassigned.
std::vector<ParamKey> CBatchKeyTable::KeyList() const
{
    std::vector<ParamKey> list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!selected[i])
            continue;
        const int id = KeyId(names[i]);
        if (id >= 0)
            for (const ParamKey* key = ParamKeyTable; key->name; ++key)
                if (key->id == id) {
                    list.push_back({key->name, id});
                    break;
                }
    }
    // The terminating entry has a null name, the end mark KeyId's loop also relies on.
    list.push_back({nullptr, kParamKeyCount});
    return list;
}

// Clears every check before setting only the keys the items call for, so checks left from an
// earlier dialog pass never carry over. Example, bending brightness without averaging (q 4,
// bendAverage 0): Image_file_path, s_from_base_end_trace, dstrace, the smoothing and form keys and
// both filter keys are set, frames is 1, and bendQuantity becomes 5.
int ApplyItemRules(int kind, CBatchItems& items, CBatchKeyTable& table, CParamRecord& record)
{
    table.Clear();
    int frames = 0;
    switch (kind) {
        case kBatchBend: {
            const int q = items.bendQuantity;
            table.Set("scale");
            table.Set("nspan");
            table.Set("terminate");
            // Length (3) reads neither the mirror nor the trimming from the files.
            if (q != 3) {
                table.Set("ref_mirror");
                table.Set("trimming");
            }
            // Curvature and Length get fixed reference choices in the record instead of per-file
            // reference keys.
            if (q == 1 || q == 3) {
                record.reference_option = 4;
                record.reference_origin = 9;
            } else {
                for (const char* key :
                     {"#reference_in_rad", "0_radian_or_1_degree", "reference_origin",
                      "reference_option", "reference_direction", "trace_cilium"})
                    table.Set(key);
            }
            // The tests below use q, the dialog's value, while `quantity` holds the possibly
            // changed value written back at the end.
            int quantity = q;
            if (q == 4) {
                table.Set("Image_file_path");
                frames = 1;
                if (!items.bendAverage)
                    quantity = 5;
            }
            if (q == 0 || q == 4) {
                table.Set("s_from_base_end_trace");
                table.Set("dstrace");
            }
            if (q == 2)
                table.Set("angel_minusdelta");
            // Brightness averaged over the whole length keeps quantity 4 and so gets no smoothing
            // or function-form keys.
            if (q == 1 || q == 2 || quantity == 5) {
                table.Set("smothing_c_and_a");
                if (items.bendForm == 0) {
                    table.Set("s_from_base");
                } else if (items.bendForm == 1) {
                    for (const char* key : {"s_from_base_base", "s_from_base_end", "dstime",
                                            "s_from_base_base_ts", "s_from_base_end_ts", "ds"})
                        table.Set(key);
                } else {
                    // Any form other than 0 or 1 reads only the three time-series keys.
                    for (const char* key : {"s_from_base_base_ts", "s_from_base_end_ts", "ds"})
                        table.Set(key);
                }
            }
            if (q == 4) {
                table.Set("movie_filter_onoff");
                table.Set("movie_filter_weight");
            }
            items.bendQuantity = quantity;
            break;
        }
        case kBatchPath: {
            const int item = items.pathItem;
            table.Set("scale");
            // Item 5 reads neither the framing rate nor the x axis.
            if (item != 5) {
                table.Set("framing_rate");
                table.Set("movie_x_axis");
            }
            if (item == 2 || item == 3 || item == 4 || item == 7 || item == 8) {
                table.Set("frame_div_index");
                table.Set("frame_div_for_velocity");
                if (item == 3 || item == 8)
                    table.Set("nspanM");
            } else if (item == 9) {
                table.Set("framing_rate");
                table.Set("Image_file_path");
                table.Set("movie_x_axis", 0);
                frames = 1;
            } else if (item != 5) {
                table.Set("smothing_m");
                table.Set("nspan");
            }
            break;
        }
        case kBatchFigure:
            // Drawn figures read every key of their table except the two reference choices, which
            // are fixed in the record below.
            std::fill(table.selected.begin(), table.selected.end(), 1);
            table.Set("reference_origin", 0);
            table.Set("reference_option", 0);
            record.reference_origin = 0;
            record.reference_option = 3;
            items.figureItem = FixFigureItem(items.figure, items.figureItem);
            // Only items 12 to 14 need the rows' images.
            frames = items.figureItem >= 12 && items.figureItem <= 14 ? 1 : 0;
            break;
        case kBatchStereo:
            table.Set("scale");
            table.Set("angle_pair");
            break;
        default:
            break;
    }
    return frames;
}

// Drawn figures select one bit per figure, 8 shifted left by the figure index, with figures 7 and
// 8 sharing 1024. Item 15 selects all eight distinct bits: 8+16+32+64+128+256+512+1024 = 2040. A
// figure outside 0..8 falls back to 8, and an unknown kind gets 1.
int RowSelector(int kind, const CBatchItems& items)
{
    switch (kind) {
        case kBatchBend:
            return items.bendQuantity == 0 || items.bendQuantity == 4 ? 0 : 1;
        case kBatchPath:
            return items.pathItem == 5 ? 1 : 0;
        case kBatchStereo:
            return 0;
        case kBatchFigure: {
            if (items.figureItem == 15)
                return 2040;
            static const int kBits[] = {8, 16, 32, 64, 128, 256, 512, 1024, 1024};
            return items.figure >= 0 && items.figure < 9 ? kBits[items.figure] : 8;
        }
        default:
            return 1;
    }
}

// Derives the frames decision from the items alone, so it can be asked again after the set-up
// without the key table.
bool WithFrames(int kind, const CBatchItems& items)
{
    switch (kind) {
        case kBatchBend:
            return items.bendQuantity == 4;
        case kBatchPath:
            return items.pathItem == 9;
        case kBatchFigure:
            return items.figureItem >= 12 && items.figureItem <= 14;
        default:
            return false;
    }
}

// The brightness form is the item's offset from FIG_BRIGHTNESS_MEAN, set only for drawn figures
// within that range. The return value comes from the items, not from the pane's frame flag.
bool SetUpRunSettings(int kind, const CBatchItems& items, CCalcV& pane)
{
    pane.m_nFrameRunFlag = items.frames ? 1 : 0;
    if (kind == kBatchFigure && items.figureItem >= FIG_BRIGHTNESS_MEAN &&
        items.figureItem <= FIG_BRIGHTNESS_TOTAL)
        theCalcSettings.m_nBrightnessForm = items.figureItem - FIG_BRIGHTNESS_MEAN;
    return WithFrames(kind, items);
}

bool FigureItemOffered(int figure, int item)
{
    // Items 9 and 15 are offered for every figure, even an index outside the table, because this
    // test comes before the range check.
    if (item == 9 || item == 15)
        return true;
    // Items: 0 始点, 1 ベクター, 2 長さ, 3 角度, 4 面積, 5 高さ, 6 巾, 7 高さと巾, 8 軸比,
    // 10 周期, 11 非対称性, 12 輝度平均, 13 輝度プロファイル, 14 総輝度.
    static const std::vector<std::vector<int>> kOffered = {
        {0, 12},                           // 点
        {0, 1, 2, 3, 10, 11, 12, 13, 14},  // 線
        {0, 4, 5, 6, 7, 8, 12, 13, 14},    // 四角形
        {0, 4, 5, 6, 7, 8, 12, 14},        // 楕円形
        {0, 1, 2, 3},                      // T-shape
        {0, 6},                            // H-shape
        {0, 1, 2, 3, 12, 13, 14},          // 基準線
        {0, 2, 4},                         // チェイン
        {2, 3},                            // 三角形
    };
    // Each row of kOffered lists one figure's items, indexed by the figure number.
    if (figure < 0 || figure >= static_cast<int>(kOffered.size()))
        return false;
    const std::vector<int>& offered = kOffered[static_cast<std::size_t>(figure)];
    return std::find(offered.begin(), offered.end(), item) != offered.end();
}

int FixFigureItem(int figure, int item)
{
    if (FigureItemOffered(figure, item))
        return item;
    // Figures 7 and 8 fall back to 2, which both of their lists contain; every other figure falls
    // back to 0. Example: figure 8 with item 0 gives 2, and figure 1 with item 4 gives 0.
    return figure == 7 || figure == 8 ? 2 : 0;
}

CBatchResultNames ChooseResultNames(const std::string& firstTitle, const std::string& chosenTitle,
                                    int count, int oneFile)
{
    CBatchResultNames names;
    // With one file, or one selected file, every result goes to the chosen name and no suffix is
    // made.
    if (oneFile || count == 1) {
        names.common = true;
        names.commonName = chosenTitle;
        return names;
    }
    names.suffix = "_aaa";
    // Example: first title "cell01", chosen "cell01_res" gives the suffix "_res". A chosen title
    // equal to the first, or not beginning with it, keeps "_aaa".
    if (!firstTitle.empty() && chosenTitle.size() > firstTitle.size() &&
        chosenTitle.compare(0, firstTitle.size(), firstTitle) == 0)
        names.suffix = chosenTitle.substr(firstTitle.size());
    return names;
}

// ----- CBatchCalcDocLink ---------------------------------------------------------------------

struct CBatchCalcDocLink::Parked {
    // Holds the document's rows and row state while the batch's own rows stand in the document.
    // The rows are moved in, and every other field is copied.
    RowList rows;
    std::vector<std::uint64_t> savedRows;
    CRowRecord* currentRow = nullptr;
    int curRow = -1;
    int rowBelow = -1;
    int rowAbove = -1;
    int rangeFirst = -1;
    int rangeLast = -1;
    int imageLoaded = 0;
    std::vector<int> selectedRows;
    std::string pointDir, pointName, pointPath;
    CParamRecord params;
};

CBatchCalcDocLink::CBatchCalcDocLink(CZorvelDoc& doc) : m_doc(doc)
{
}

CBatchCalcDocLink::~CBatchCalcDocLink()
{
    // Returns the parked rows even when the run ends without an explicit RestoreRows; after one it
    // does nothing.
    RestoreRows();
}

void CBatchCalcDocLink::ParkRows()
{
    // A second call keeps the first snapshot, so the run's rows can never overwrite the document's
    // own.
    if (m_parked)
        return;
    m_parked = std::make_unique<Parked>();
    Parked& p = *m_parked;
    p.rows = std::move(m_doc.m_rowList);
    // A moved-from container is valid but its contents are unspecified, so it is cleared before
    // the run reads rows into it.
    m_doc.m_rowList.clear();
    p.savedRows = m_doc.m_savedRows;
    p.currentRow = m_doc.m_pCurrentRow;
    p.curRow = m_doc.m_nCurRow;
    p.rowBelow = m_doc.m_nRowBelow;
    p.rowAbove = m_doc.m_nRowAbove;
    p.rangeFirst = m_doc.m_nRangeFirst;
    p.rangeLast = m_doc.m_nRangeLast;
    p.imageLoaded = m_doc.m_bImageLoaded;
    p.selectedRows = m_doc.m_selectedRows;
    p.pointDir = m_doc.m_strPointDir;
    p.pointName = m_doc.m_strPointName;
    p.pointPath = m_doc.m_strPointPath;
    p.params = m_doc.m_params;
}

bool CBatchCalcDocLink::ReadPointFileRows(const std::string& path, CParamRecord& record,
                                          const ParamKey* keys)
{
    // Turns the document's integer result into success for any nonzero value.
    return m_doc.ReadPointFileRows(path, record, keys) != 0;
}

int CBatchCalcDocLink::CollectRows(int kind, int selector)
{
    // `selector` is RowSelector's value for the kind and items.
    return m_doc.CollectCellAndStereoRows(kind, selector);
}

void CBatchCalcDocLink::RestoreRows()
{
    // Nothing was parked, so the document's current rows are left as they are.
    if (!m_parked)
        return;
    Parked& p = *m_parked;
    // The rows of the files read go; the holders of row pointers forget them first.
    m_doc.DeleteContents();
    m_doc.m_rowList = std::move(p.rows);
    m_doc.m_savedRows = p.savedRows;
    m_doc.m_pCurrentRow = p.currentRow;
    m_doc.m_nCurRow = p.curRow;
    m_doc.m_nRowBelow = p.rowBelow;
    m_doc.m_nRowAbove = p.rowAbove;
    m_doc.m_nRangeFirst = p.rangeFirst;
    m_doc.m_nRangeLast = p.rangeLast;
    m_doc.m_bImageLoaded = p.imageLoaded;
    m_doc.m_selectedRows = p.selectedRows;
    m_doc.m_strPointDir = p.pointDir;
    m_doc.m_strPointName = p.pointName;
    m_doc.m_strPointPath = p.pointPath;
    m_doc.m_params = p.params;
    // Dropping the snapshot lets a later ParkRows take a new one and makes the destructor's call a
    // no-op.
    m_parked.reset();
    // The mark is the rows' own again, whatever was compared while the files' rows stood.
    m_doc.UpdateEditMark();
    // Every view is rebuilt from the restored rows.
    m_doc.HintBus().InitialUpdateAll();
}

// Each value is clamped into the range its dialog offers, so a stray record value cannot index
// past the lists. figureItem is clamped but not matched to the figure; ItemsToPane and
// RunBatchSetUp do that.
CBatchItems ItemsFromPane(const CParamRecord& record)
{
    CBatchItems items;
    items.bendQuantity = std::clamp(BendingItem(record), 0, 4);
    items.bendForm = std::clamp(BendingForm(record), 0, 2);
    items.bendAverage = theProcessParams.average_along_flagellum ? 1 : 0;
    items.traceEquidivision = record.trace_equidivision ? 1 : 0;
    items.pathItem = std::clamp(record.movie_calc_item, 0, 10);
    items.addFrameNumber = theProcessParams.add_frame_number ? 1 : 0;
    items.figure = std::clamp(FigureKind(record), 0, 8);
    items.figureItem = std::clamp(FigureItem(record), 0, 15);
    items.xRealSize = theCalcSettings.m_bXRealSize ? 1 : 0;
    items.ratiometry = theCalcSettings.m_bRatiometry ? 1 : 0;
    items.profileSmoothing = theProcessParams.smothing_t;
    items.lineWidth = std::clamp(theCalcSettings.m_nProfileLineWidth, 1, 1024);
    items.filterOn = theFilter.m_enabled ? 1 : 0;
    items.filterWeight = theFilter.Weight();
    items.outputStack = record.output_stack;
    return items;
}

// Writes only the fields of the given kind, so set-up for one kind leaves the others' choices
// alone.
void ItemsToPane(int kind, const CBatchItems& items, CParamRecord& record)
{
    switch (kind) {
        case kBatchBend:
            // The 5 that ApplyItemRules can produce is stored as 4, the brightness quantity the
            // dialog shows.
            BendingItem(record) = std::min(items.bendQuantity, 4);
            BendingForm(record) = items.bendForm;
            theProcessParams.average_along_flagellum = items.bendAverage;
            record.trace_equidivision = items.traceEquidivision;
            break;
        case kBatchPath:
            record.movie_calc_item = items.pathItem;
            theProcessParams.add_frame_number = items.addFrameNumber;
            break;
        case kBatchFigure:
            FigureKind(record) = items.figure;
            // An item the figure does not offer is stored as the figure's fallback item.
            FigureItem(record) = FixFigureItem(items.figure, items.figureItem);
            record.output_stack = items.outputStack;
            theCalcSettings.m_bXRealSize = items.xRealSize;
            theCalcSettings.m_bRatiometry = items.ratiometry;
            theProcessParams.smothing_t = items.profileSmoothing;
            // The width is the image measurement's too (its profiles take it from the view).
            theCalcSettings.m_nProfileLineWidth = items.lineWidth;
            g_nBrightnessLineWidth = items.lineWidth;
            theFilter.m_enabled = items.filterOn;
            theFilter.SetWeight(items.filterWeight);
            break;
        default:
            break;
    }
}

// periodicOnly is only read from a CSwimPane; any other pane leaves it at its default 0.
CBatchItems ItemsFromPane(const CCalcV& pane)
{
    CBatchItems items = ItemsFromPane(pane.m_params);
    items.dragForce = pane.m_bDragForce ? 1 : 0;
    if (const auto* swim = dynamic_cast<const CSwimPane*>(&pane))
        items.periodicOnly = swim->m_bPeriodicOnly ? 1 : 0;
    return items;
}

// The filter weight goes back only for drawn figures, and the two swimming switches only for the
// swimming path.
void StorePaneSwitches(int kind, const CBatchItems& items, CCalcV& pane)
{
    if (kind == kBatchFigure)
        pane.m_dFilterWeight = items.filterWeight;
    if (kind != kBatchPath)
        return;
    pane.m_bDragForce = items.dragForce;
    if (auto* swim = dynamic_cast<CSwimPane*>(&pane))
        swim->m_bPeriodicOnly = items.periodicOnly;
}

bool PeriodicOnlyOffered(int pathItem)
{
    return pathItem == SWIM_VELOCITY_LOCAL;
}

bool DragForceOffered(int pathItem)
{
    return pathItem == SWIM_BOX_SIZE;
}

bool FrameNumberOffered(int pathItem)
{
    return (pathItem >= SWIM_PATH && pathItem <= SWIM_VELOCITY_POLAR) || pathItem == SWIM_CURVATURE;
}

bool RunBatchSetUp(
    int kind, CParamRecord& record, const std::string& firstPath, CBatchItems& items,
    CBatchKeyTable& table, IBatchSetUpDialogs& dialogs,
    const std::function<bool(const std::string&, CParamRecord&, const ParamKey*)>& readFirst)
{
    for (;;) {
        // The dialog works on a copy, so a cancel leaves `items` as they were.
        CBatchItems chosen = items;
        if (!dialogs.Items(kind, chosen))
            return false;
        if (kind == kBatchFigure)
            chosen.figureItem = FixFigureItem(chosen.figure, chosen.figureItem);
        ItemsToPane(kind, chosen, record);
        // Taken after ItemsToPane but before the rules, so Back reopens the dialog with the user's
        // choice, for example bending quantity 4 and not the rules' 5. The record's changes from
        // this pass stay.
        const CBatchItems before = chosen;
        // A fresh table each pass discards the checks the user changed in the previous parameter
        // dialog.
        table = CBatchKeyTable::ForKind(kind);
        chosen.frames = ApplyItemRules(kind, chosen, table, record);
        // The vector has to stay alive while readFirst uses keys.data(), whose last entry ends the
        // list.
        const std::vector<ParamKey> keys = table.KeyList();
        // With no readFirst the first file is not read, and the dialog shows the record as it is.
        if (readFirst && !readFirst(firstPath, record, keys.data()))
            return false;
        dialogs.ShowPane();
        const int answer = dialogs.Params(kind, chosen, table, record);
        // Stereo pairs have no Back, so for them that answer falls through to the cancel below.
        if (answer == kBatchBack && kind != kBatchStereo) {
            items = before;
            continue;
        }
        if (answer != 1)
            return false;
        if (kind == kBatchPath && chosen.pathItem == 9)
            dialogs.BrightFigure();
        items = chosen;
        return true;
    }
}

// ----- the result-file dialog

int CBatchResultOptions::Preset(const CCalcV& pane, bool matrix, bool park,
                                ResultFileOptions& dialog)
{
    // In the matrix form the comment lines, column header and sibling format open off, whatever
    // the pane holds. The pane's own three are saved in any case, but Restore only puts them back
    // when `park` was set as well.
    dialog.m_nSeparator = pane.m_nSeparator;
    dialog.m_bSeparatorChoice = pane.m_bSeparatorChoice;
    dialog.m_b3DGrid = pane.m_b3DGrid;
    dialog.m_bTranspose = pane.m_bTranspose;
    dialog.m_bComment = matrix ? 0 : pane.m_bComment;
    dialog.m_bColumnHeader = matrix ? 0 : pane.m_bColumnHeader;
    dialog.m_bSiblingFormat = matrix ? 0 : g_bSiblingFormat;
    m_bParked = matrix && park;
    m_bComment = pane.m_bComment;
    m_bColumnHeader = pane.m_bColumnHeader;
    m_bSiblingFormat = g_bSiblingFormat;
    // The pane's last layout is the file-type filter index to preset.
    return pane.m_nLastLayout;
}

void CBatchResultOptions::TakeBack(const ResultFileOptions& dialog, CCalcV& pane) const
{
    // The separator's permission is only preset, never taken back; the other choices overwrite the
    // pane and the program-wide sibling format.
    pane.m_nSeparator = dialog.m_nSeparator;
    pane.m_b3DGrid = dialog.m_b3DGrid;
    pane.m_bTranspose = dialog.m_bTranspose;
    pane.m_bComment = dialog.m_bComment;
    pane.m_bColumnHeader = dialog.m_bColumnHeader;
    g_bSiblingFormat = dialog.m_bSiblingFormat;
}

void CBatchResultOptions::Restore(CCalcV& pane) const
{
    // Without parking, the dialog's choices stay in the pane after the run.
    if (!m_bParked)
        return;
    pane.m_bComment = m_bComment;
    pane.m_bColumnHeader = m_bColumnHeader;
    g_bSiblingFormat = m_bSiblingFormat;
}
