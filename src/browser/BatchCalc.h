#pragma once
// The batch calculation's decisions without windows: which parameters are read again from every
// point file (the key tables of the four calculation kinds and the rules the item dialogs apply
// to them), which rows the document collects after each file, the result names, and the
// document's side of the run (its rows parked for the run and put back exactly afterwards).

#include "browser/BatchRunner.h"
#include "browser/FileDialogLogic.h"
#include "document/ParamRecord.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CZorvelDoc;
class CCalcV;

inline constexpr int kBatchBend = 0;
inline constexpr int kBatchPath = 4;
inline constexpr int kBatchStereo = 5;
inline constexpr int kBatchFigure = 6;

inline constexpr const char* kBatchCalcFilter =
    "Plotra Data Files(*.dat)|*.dat|Text Files(*.txt)|*.txt|CSV Files(*.csv)|*.csv|All "
    "Files(*.*)|*.*||";
inline constexpr const char* kBatchCalcTitle =
    "選択ファイル計算および書き出し（Plotraデータ/エクセルテキスト）";
inline constexpr const char* kPerFileKeysNote =
    "チェックされた項目は各ファイルから読み込まれる。\nデフォルトとして固定する場合はチェックを"
    "はずすこと。";

// One kind's key table: key names in table order and whether each is read from every file.
struct CBatchKeyTable {
    std::vector<std::string> names;
    std::vector<int> selected;

    static CBatchKeyTable ForKind(int kind);
    void Set(const char* name, int on = 1);
    int IsSet(const char* name) const;
    void Clear() { std::fill(selected.begin(), selected.end(), 0); }
    // The per-file key list: {name, id} of the selected keys, ended by {null, 132}.
    std::vector<ParamKey> KeyList() const;
};

// The item choices of a batch calculation (what the item dialogs set in the pane).
struct CBatchItems {
    // Bending: quantity 0 Trace, 1 Curvature, 2 Shear Angle, 3 Length, 4 brightness (5 after
    // OK when not averaged over the whole length); function form 0..2; averaging.
    int bendQuantity = 1;
    int bendForm = 0;
    int bendAverage = 0;
    // "等間隔" (trace_equidivision): traces resampled at equal spacing; Trace only.
    int traceEquidivision = 1;
    // Swimming path: movie_calc_item 0..10.
    int pathItem = 0;
    // "周期データのみ" (item 3) and "流体力学的抵抗も計算" (item 5), kept in the pane;
    // "計算結果に齣番号も付加" (add_frame_number; items 0..4 and 6).
    int periodicOnly = 0;
    int dragForce = 1;
    int addFrameNumber = 0;
    // Drawn figures: figure 0..8 (点 ... 三角形), item 0..15.
    int figure = 0;
    int figureItem = 0;
    // Drawn figures' settings, kept where the pane keeps them: "X軸-実寸で表示", "Ratiometry",
    // the profile smoothing (smothing_t), the brightness line width (shared with the image
    // measurement), the image smoothing filter and its weight W, the output layout
    // (output_stack).
    int xRealSize = 0;
    int ratiometry = 0;
    int profileSmoothing = 0;
    int lineWidth = 1;
    int filterOn = 0;
    double filterWeight = 1.0;
    int outputStack = 0;
    // The item rules' frames flag: brightness is measured in the rows' images, looked for in
    // each point file's own image folder.
    int frames = 0;
};

// The flags after the item dialog's OK (the table is reset first); changes of the pane's record
// that go with it (bending Curvature and Length fix the reference choices; drawn figures fix
// reference_origin 0 and reference_option 3) are made in `record`. Returns the frames flag.
int ApplyItemRules(int kind, CBatchItems& items, CBatchKeyTable& table, CParamRecord& record);
// The row selector collected after each file.
int RowSelector(int kind, const CBatchItems& items);
// Whether the run calculates with frames (brightness items).
bool WithFrames(int kind, const CBatchItems& items);
// The pane's settings for the run, made once the set-up is done: the drawn-figure pane's
// brightness form (items 12 .. 14 measure the mean, the profile or the total) and the pane's
// own-folder switch from the frames flag, so that each point file's Image_file_path is where
// its images are looked for. Returns WithFrames.
bool SetUpRunSettings(int kind, const CBatchItems& items, CCalcV& pane);

// Drawn figures: whether an item is offered for a figure, and the item a figure falls back to.
bool FigureItemOffered(int figure, int item);
int FixFigureItem(int figure, int item);

// The result names of a batch calculation. One file (or one selected file): every result goes
// to `commonName`. Several: each file's title + `suffix`: the rest of the chosen title when it
// begins with the first file's title (and the rest is not empty), else "_aaa".
struct CBatchResultNames {
    bool common = false;
    std::string commonName;
    std::string suffix;
};
CBatchResultNames ChooseResultNames(const std::string& firstTitle, const std::string& chosenTitle,
                                    int count, int oneFile);

// The result-file dialog of a batch run and the pane whose writer writes the results. The
// dialog opens with the pane's output options (separator and its permission, layout, order,
// comment lines, column header, the last file type) and the program-wide sibling format; after
// OK the choices go back into them, so the files are written as chosen. In the matrix form
// comment lines, column header and sibling format are offered off; with `park` the pane's own
// three are kept and put back by Restore when the run is over.
class CBatchResultOptions {
public:
    // Presets `dialog`; returns the file type (filter index) to preset.
    int Preset(const CCalcV& pane, bool matrix, bool park, ResultFileOptions& dialog);
    void TakeBack(const ResultFileOptions& dialog, CCalcV& pane) const;
    void Restore(CCalcV& pane) const;

private:
    bool m_bParked = false;
    int m_bComment = 0;
    int m_bColumnHeader = 0;
    int m_bSiblingFormat = 0;
};

// The item choices as the pane keeps them, and back (OK of the item dialog stores them).
// (The bending average lives with the processing parameters.)
CBatchItems ItemsFromPane(const CParamRecord& record);
void ItemsToPane(int kind, const CBatchItems& items, CParamRecord& record);
// The same with the switches the pane holds outside its record ("周期データのみ",
// "流体力学的抵抗も計算", the filter weight it shows); StorePaneSwitches puts those back after
// the set-up's OK.
CBatchItems ItemsFromPane(const CCalcV& pane);
void StorePaneSwitches(int kind, const CBatchItems& items, CCalcV& pane);
// Whether the swimming-path item dialog offers its three switches for an item.
bool PeriodicOnlyOffered(int pathItem);
bool DragForceOffered(int pathItem);
bool FrameNumberOffered(int pathItem);

// The dialogs of a batch calculation's set-up; the ui gives them windows, tests script them.
inline constexpr int kBatchBack = 1413;  // "戻る"
class IBatchSetUpDialogs {
public:
    virtual ~IBatchSetUpDialogs() = default;
    // The item dialog of a kind on `items`; true on OK ("次へ").
    virtual bool Items(int kind, CBatchItems& items) = 0;
    // The parameter dialog on the pane's record with a read-from-every-file check per key of
    // `table` (changed by the user): 1 OK, kBatchBack, else cancel. Stereo pairs have no Back.
    virtual int Params(int kind, const CBatchItems& items, CBatchKeyTable& table,
                       CParamRecord& record) = 0;
    // Swimming path, brightness item: the brightness-figure dialog (its answer is not checked).
    virtual void BrightFigure() {}
    // The pane's controls show its record (the first file's parameters were read into it).
    virtual void ShowPane() {}
};

// The dialog sequence of a batch calculation over `firstPath`: items, their key rules, the
// first file's named parameters read into the pane's record (`readFirst`, the document's
// ReadParameterLines), the parameter dialog; Back opens the items again. False on cancel or
// when the first file's parameters cannot be read.
bool RunBatchSetUp(
    int kind, CParamRecord& record, const std::string& firstPath, CBatchItems& items,
    CBatchKeyTable& table, IBatchSetUpDialogs& dialogs,
    const std::function<bool(const std::string&, CParamRecord&, const ParamKey*)>& readFirst);

// The document's side of a calculation run: its rows, the loaded row, the names of the point
// file and the parameter record go aside for the run and come back exactly.
class CBatchCalcDocLink : public IBatchCalcDocument {
public:
    explicit CBatchCalcDocLink(CZorvelDoc& doc);
    ~CBatchCalcDocLink() override;

    void ParkRows() override;
    bool ReadPointFileRows(const std::string& path, CParamRecord& record,
                           const ParamKey* keys) override;
    int CollectRows(int kind, int selector) override;
    void RestoreRows() override;

private:
    struct Parked;
    CZorvelDoc& m_doc;
    std::unique_ptr<Parked> m_parked;
};
