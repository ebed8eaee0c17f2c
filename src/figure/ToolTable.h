#pragma once
// The tool table: one row per figure kind and layer. A figure's kind is the command id of its
// drawing tool and names its row; the document keys its per-kind figure lists by a row's index
// within its layer and keeps the run-time count, selected and shown fields in the rows.

#include "image/Dib.h"

#include <array>
#include <string_view>

// Drawing-tool command ids; the kinds of figures are ids 32898 .. 32933.
inline constexpr int ID_FIG_DOT = 32898;
inline constexpr int ID_FIG_LINE = 32899;
inline constexpr int ID_FIG_BOX = 32900;
inline constexpr int ID_FIG_BXPAINT = 32901;
inline constexpr int ID_FIG_ELLIPSE = 32902;
inline constexpr int ID_FIG_ELPAINT = 32903;
inline constexpr int ID_FIG_CHAIN = 32904;
inline constexpr int ID_FIG_TSHAPE = 32905;
inline constexpr int ID_FIG_HSHAPE = 32906;
inline constexpr int ID_FIG_LCHAIN = 32907;
inline constexpr int ID_FIG_NONE = 32908;
inline constexpr int ID_FIG_SCALE = 32909;
inline constexpr int ID_FIG_LREF = 32910;
inline constexpr int ID_FIG_TREF = 32911;
inline constexpr int ID_FIG_DEND = 32912;
inline constexpr int ID_FIG_BXPAINTSMPL = 32913;
inline constexpr int ID_FIG_ELPAINTSMPL = 32914;
inline constexpr int ID_FIG_BXPAINTVAL = 32915;
inline constexpr int ID_FIG_ELPAINTVAL = 32916;
inline constexpr int ID_FIG_COSCON = 32917;
inline constexpr int ID_FIG_CBASE = 32918;
inline constexpr int ID_FIG_CRESTART = 32919;
inline constexpr int ID_FIG_CGUIDE = 32920;
inline constexpr int ID_FIG_CSTEREO = 32921;
inline constexpr int ID_FIG_BXPROFILE = 32922;
inline constexpr int ID_FIG_ELHIST = 32923;
inline constexpr int ID_FIG_LFFT = 32924;
inline constexpr int ID_FIG_LPEAK = 32925;
inline constexpr int ID_FIG_CTRACE = 32926;
inline constexpr int ID_FIG_TREFREF = 32927;
inline constexpr int ID_FIG_BOXSELECT = 32928;
inline constexpr int ID_FIG_BOXTRACE = 32929;
inline constexpr int ID_FIG_ELLIPSETRACE = 32930;
inline constexpr int ID_FIG_BOXSAMPLING = 32931;      // tool only: makes kind 32933
inline constexpr int ID_FIG_ELLIPSESAMPLING = 32932;  // tool only: makes kind 32933
inline constexpr int ID_FIG_SAMPLING = 32933;
inline constexpr int ID_FIG_ELLIPSESTAMP = 32934;  // stamps make plain ellipses and boxes
inline constexpr int ID_FIG_BOXSTAMP = 32935;
inline constexpr int ID_FIG_BOXSTAMPR = 32936;
inline constexpr int ID_FIG_ELLIPSESTAMPR = 32937;
inline constexpr int ID_FIG_DOINPUT = 32938;  // finishes the figure being entered

inline constexpr int LAYER_NONE = -1;
inline constexpr int LAYER_BMP = 0;
inline constexpr int LAYER_REF = 1;

struct ToolEntry {
    int kind;
    int layer;
    int index;  // within the layer
    const char* name;
    int count;  // run time: figures of the kind on the layer (a chain counts once)
    COLORREF color;
    int selectOnAdd;
    int selected;  // run time: selected in the figure-kind list
    int shown;     // run time: the kind has figures on the layer and they are drawn
};

inline constexpr int kToolEntryCount = 44;
// The rows: 29 of the image layer, 14 of the reference layer, then the "None" row.
extern std::array<ToolEntry, kToolEntryCount> theToolTable;

// Rows [first, end) of one layer.
struct ToolLayerRange {
    int first = 0;
    int end = 0;
};
// Walks the table up to the "None" row: the image layer starts at row 0, the reference layer at
// its first row.
ToolLayerRange GetToolLayerRange(int layer);

// The first row of the layer whose kind matches, or null.
ToolEntry* FindToolEntry(int kind, int layer);
// The kind's row in either layer: when both layers have one, the one of `layer` (null when
// `layer` is neither); when only one has it, that row, and `layer` is set to its layer.
ToolEntry* FindToolEntryAnyLayer(int kind, int& layer);
// Clears count, selected and shown of every row of the layer.
void ResetToolEntries(int layer);
// Puts the default colours back (the document loads the user's over them).
void ResetToolColors();
// The table's colour of a row.
COLORREF GetDefaultToolColor(int row);

// Status-bar prompt and tooltip of a drawing tool, "prompt\ntooltip"; empty when it has none.
std::string_view GetToolPrompt(int id);
