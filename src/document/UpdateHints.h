#pragma once
// The codes of the document's update broadcast and the payload each one carries. Codes keep
// their numbers (stored nowhere, but every view switches on them); blocks by receiver:
// 100-103 processing pane, 110-112 flagellum tracking pane, 120-124 calculation panes,
// 130-175 row list, 180-191 folder trees and file lists, 200-227 image view, 230-234 graph
// view, 240-246 auxiliary image pane, 250-256 tone pane, 260-271 further tool panes,
// 281-286 message window.

#include <string>
#include <utility>
#include <variant>
#include <vector>

class CElement;
class CDib;
class CRowRecord;
struct ToolEntry;

enum Hint : int {
    HINT_PROCESS_PANE_LOAD = 100,
    HINT_PROCESS_PANE_ENABLE_A = 101,
    HINT_PROCESS_PANE_ENABLE_B = 102,
    HINT_PROCESS_PANE_ENABLE_C = 103,
    HINT_TRACK_PANE_LOAD = 110,
    HINT_TRACK_PANE_ENABLE = 111,
    HINT_TRACK_PANE_SCAN_BOX = 112,
    HINT_CALC_PANE_LOAD = 120,
    HINT_CALC_SET_COUNT = 121,
    HINT_CALC_SET_SCALE = 122,
    HINT_CALC_IMPORT_XY = 123,
    HINT_CALC_LENGTH_RESULT = 124,
    HINT_COLLECT_WORK_ROWS = 130,
    HINT_TOGGLE_WORK_ROW_CHECKS = 131,
    HINT_ROWS_LOADED = 132,
    HINT_LIST_RESET = 133,
    HINT_SELECT_CURRENT_ROW = 134,
    HINT_REGISTER_REFERENCE = 135,
    HINT_REGISTER_END_POINTS = 136,
    HINT_REGISTER_OSCON_CHAINS = 137,
    HINT_REGISTER_STEP_DOWN = 138,
    HINT_RELEASE_IMAGE_SOURCES = 139,
    HINT_STEP_DOWN_RANGE = 140,
    HINT_REGISTER_TRACE_CHAINS = 141,
    HINT_STEP_UP_RANGE = 142,
    HINT_FORGET_LAST_ITEM = 143,
    HINT_SPREAD_FIXED_POINTS = 144,
    HINT_SPREAD_BOXES = 145,
    HINT_REGISTER_MOVING_BOXES = 146,
    HINT_REGISTER_TRACED_BOXES = 147,
    HINT_FIGURE_INFO_DECLINED = 148,
    HINT_REGISTER_PAINT_FIGURES = 149,
    HINT_SPREAD_DOTS = 150,
    HINT_SPREAD_PIXEL_DOTS = 151,
    HINT_REGISTER_STEREO_CHAINS = 152,
    HINT_LOAD_NEXT_QUEUED_ROW = 153,
    HINT_REGISTER_CHAIN_BASES = 154,
    HINT_REGISTER_CHAIN_RESTARTS = 155,
    HINT_UPDATE_TIP_COLUMN = 156,
    HINT_REGISTER_STEP_UP = 157,
    HINT_SELECTION_CHANGED = 158,
    HINT_REGISTER_DOTS = 159,
    HINT_REGISTER_LINES = 160,
    HINT_REGISTER_BOXES = 161,
    HINT_REGISTER_ELLIPSES = 162,
    HINT_REGISTER_TSHAPES = 163,
    HINT_REGISTER_HSHAPES = 164,
    HINT_REGISTER_CHAINS = 165,
    HINT_REGISTER_TSHAPE_REFERENCE = 166,
    HINT_TOOL_PANE_SWITCHED = 167,
    HINT_REFRESH_CURRENT_ROW = 168,
    HINT_REGISTER_SAMPLING = 169,
    HINT_ENSURE_ROW_VISIBLE = 170,
    HINT_GET_TOP_INDEX = 171,
    HINT_COLLECT_TRACK_FRAMES = 172,
    HINT_SPREAD_ROW_FIGURES = 173,
    HINT_ROW_NOT_EDITABLE = 174,
    HINT_SET_ROW_TEXT = 175,
    HINT_DINP_SELECT_FOLDER = 180,
    HINT_DINP_REFRESH = 181,
    HINT_DOUT_SELECT_FOLDER = 182,
    HINT_DOUT_REFRESH = 183,
    HINT_FINP_SHOW_FOLDER = 190,
    HINT_FOUT_SHOW_FOLDER = 191,
    HINT_IMAGE_ZOOM = 200,
    HINT_REDRAW_FIGURE = 201,
    HINT_IMAGE_REPLACED = 202,
    HINT_IMAGE_REINIT = 203,
    HINT_SELECT_MOVE_TOOL = 204,
    HINT_REDRAW_IMAGE = 205,
    HINT_ACTIVATE_IMAGE_VIEW = 206,
    HINT_TONE_PREVIEW = 207,
    HINT_TONE_CONVERT = 208,
    HINT_RUN_IMAGE_SEQUENCE = 209,
    HINT_APPLY_PAINT_FIGURES = 210,
    HINT_STORE_VIEW_CENTRE = 211,
    HINT_COPY_SELECTION = 212,
    HINT_BOX_TRACE_STEP = 213,
    HINT_IMAGE_READ = 214,
    HINT_IMAGE_WRITE = 215,
    HINT_IMAGE_ERASE = 216,
    HINT_SAMPLING_AVERAGE = 217,
    HINT_TRACKING_PREPARE = 218,
    HINT_START_TRACKING = 219,
    HINT_TRACKING_FINISHED = 220,
    HINT_START_PROCESSING = 221,
    HINT_DROP_TRACK_IMAGE = 222,
    HINT_LOAD_BACKGROUND = 223,
    HINT_SAVE_BACKGROUND = 224,
    HINT_MOVING_TOOL_KIND = 225,
    HINT_ZOOM_SPEED_CHANGED = 226,
    HINT_REFERENCE_BACKGROUND = 227,
    HINT_GRAPH_SCALE = 230,
    HINT_GRAPH_NEW_DATA = 231,
    HINT_GRAPH_ZOOM = 232,
    HINT_GRAPH_CLEAR = 233,
    HINT_GRAPH_RESIZE = 234,
    HINT_DIBVIEW_NEW_IMAGE = 240,
    HINT_DIBVIEW_ZOOM = 241,
    HINT_DIBVIEW_REDRAW = 242,
    HINT_DIBVIEW_RESIZE = 243,
    HINT_DIBVIEW_FFT = 244,
    HINT_DIBVIEW_PATTERN = 245,
    HINT_DIBVIEW_REPAINT = 246,
    HINT_TONE_PANE_LOAD = 250,
    HINT_TONE_PANE_STATE = 251,
    HINT_REFERENCE_STATE = 252,
    HINT_TONE_PANE_ENABLE = 253,
    HINT_TONE_TRACE_OFF = 254,
    HINT_PANES_RUNNING = 255,
    HINT_PANES_IMAGE_CHANGED = 256,
    HINT_CALCM_PANE_LOAD = 260,
    HINT_TRACKM_PANE_LOAD = 265,
    HINT_TRACKM_FIXED_BOX = 266,
    HINT_TRACKM_ENABLE = 267,
    HINT_CALCS_PANE_LOAD = 270,
    HINT_CALCD_PANE_LOAD = 271,
    HINT_MESSAGE_APPEND = 281,
    HINT_MESSAGE_HIT = 282,
    HINT_MESSAGE_OK = 283,
    HINT_MESSAGE_ERROR = 284,
    HINT_MESSAGE_CLEAR = 285,
    HINT_MESSAGE_FONT = 286,
};

// Payloads. A hint carries at most one of these; what it carries is fixed per code (see
// HintPayloadKind). Pointers are the sender's and live for the broadcast only.
using FigureList = std::vector<CElement*>;
using RowPtrList = std::vector<CRowRecord*>;

// The work-row request of the calculation and tracking panes: pane kind and selector.
struct WorkRowRequest {
    int paneKind = 0;
    int selector = 0;
};

// A folder with a file pattern (folder trees and file lists), or two texts (a track's start and
// end file texts).
struct TextPair {
    std::string first;
    std::string second;
};

// An image point (view centre, scroll positions) in the hints that carry one.
struct HintPoint {
    double x = 0;
    double y = 0;
};

// Run parameters of one image-sequence step; defined by the image view's sequence step.
struct SequenceStepParams;
// Result of the length-statistics dialog; defined by the calculation panes.
struct LengthResult;

using HintPayload = std::variant<std::monostate,       // none
                                 int*,                 // an int in (and sometimes out)
                                 const void*,          // "any pointer": only null or not
                                 CElement*,            // one figure
                                 const FigureList*,    // a figure list
                                 RowPtrList*,          // rows
                                 WorkRowRequest*,      // work-row request
                                 const TextPair*,      // two texts
                                 const std::string*,   // one text
                                 CDib*,                // an image
                                 HintPoint*,           // a point
                                 const ToolEntry*,     // a tool-table row
                                 SequenceStepParams*,  // one sequence step
                                 LengthResult*>;       // length statistics

// Typed access: the payload's pointer of type T, or null when it carries something else.
template <typename T>
T HintAs(const HintPayload& payload)
{
    const T* p = std::get_if<T>(&payload);
    return p ? *p : nullptr;
}

// The payload type a code carries, for checks in debug builds and tests.
enum class HintPayloadKind {
    None, Int, AnyPointer, Figure, FigureList, Rows, WorkRows, TextPair, Text, Image, Point,
    ToolEntry, SequenceStep, LengthResult
};
HintPayloadKind PayloadKindOf(int hint);
// True when the payload fits the code: none (a null payload, which receivers check) or the
// code's own type; a code of "any pointer" takes any of them.
bool PayloadFits(int hint, const HintPayload& payload);
