/*
 * Maps each hint code to the payload type it is declared to carry and checks a payload against
 * that map. PayloadFits asks PayloadKindOf for the code's kind and then tests which alternative of
 * the variant is held. Any code missing from the switch, such as the pane-load codes, falls to
 * None, so only an empty payload fits it.
 */
#include "document/UpdateHints.h"

// Codes listed together share one kind. Any int this switch does not name, including a number
// outside the Hint enumeration, gives None.
HintPayloadKind PayloadKindOf(int hint)
{
    using K = HintPayloadKind;
    switch (hint) {
    case HINT_PROCESS_PANE_ENABLE_B:
    case HINT_TRACK_PANE_ENABLE:
    case HINT_CALC_SET_COUNT:
    case HINT_RELEASE_IMAGE_SOURCES:
    case HINT_STEP_DOWN_RANGE:
    case HINT_STEP_UP_RANGE:
    case HINT_SPREAD_FIXED_POINTS:
    case HINT_SPREAD_BOXES:
    case HINT_SPREAD_DOTS:
    case HINT_SPREAD_PIXEL_DOTS:
    case HINT_LOAD_NEXT_QUEUED_ROW:
    case HINT_REGISTER_TSHAPE_REFERENCE:
    case HINT_TOOL_PANE_SWITCHED:
    case HINT_SPREAD_ROW_FIGURES:
    case HINT_ROW_NOT_EDITABLE:
    case HINT_IMAGE_ZOOM:
    case HINT_DIBVIEW_REDRAW:
    case HINT_TONE_PANE_ENABLE:
    case HINT_MESSAGE_FONT: return K::Int;
    case HINT_PROCESS_PANE_ENABLE_C:
    case HINT_PANES_RUNNING:
    // These three codes accept any payload alternative, because PayloadFits answers true for
    // AnyPointer without looking at the type held.
    case HINT_CALC_IMPORT_XY: return K::AnyPointer;
    case HINT_TRACK_PANE_SCAN_BOX:
    case HINT_REGISTER_REFERENCE:
    case HINT_REGISTER_TRACED_BOXES:
    case HINT_REDRAW_FIGURE:
    case HINT_COPY_SELECTION:
    case HINT_SAMPLING_AVERAGE: return K::Figure;
    case HINT_CALC_SET_SCALE:
    case HINT_REGISTER_END_POINTS:
    case HINT_REGISTER_OSCON_CHAINS:
    case HINT_REGISTER_TRACE_CHAINS:
    case HINT_REGISTER_MOVING_BOXES:
    case HINT_REGISTER_PAINT_FIGURES:
    case HINT_REGISTER_STEREO_CHAINS:
    case HINT_REGISTER_CHAIN_BASES:
    case HINT_REGISTER_CHAIN_RESTARTS:
    case HINT_REGISTER_DOTS:
    case HINT_REGISTER_LINES:
    case HINT_REGISTER_BOXES:
    case HINT_REGISTER_ELLIPSES:
    case HINT_REGISTER_TSHAPES:
    case HINT_REGISTER_HSHAPES:
    case HINT_REGISTER_CHAINS:
    case HINT_REGISTER_SAMPLING:
    case HINT_TRACKM_FIXED_BOX: return K::FigureList;
    case HINT_ROWS_LOADED: return K::Rows;
    case HINT_COLLECT_WORK_ROWS:
    case HINT_TOGGLE_WORK_ROW_CHECKS: return K::WorkRows;
    case HINT_COLLECT_TRACK_FRAMES:
    case HINT_DINP_SELECT_FOLDER:
    case HINT_DOUT_SELECT_FOLDER:
    case HINT_FINP_SHOW_FOLDER:
    case HINT_FOUT_SHOW_FOLDER: return K::TextPair;
    case HINT_IMAGE_REPLACED:  // the path of the image file opened, or none for a source frame
    case HINT_MESSAGE_APPEND:
    case HINT_MESSAGE_HIT:
    case HINT_MESSAGE_OK:
    case HINT_MESSAGE_ERROR: return K::Text;
    case HINT_DIBVIEW_NEW_IMAGE:
    case HINT_DIBVIEW_PATTERN: return K::Image;
    case HINT_GRAPH_RESIZE:
    case HINT_DIBVIEW_RESIZE: return K::Point;
    case HINT_FIGURE_INFO_DECLINED: return K::ToolEntry;
    case HINT_RUN_IMAGE_SEQUENCE: return K::SequenceStep;
    case HINT_CALC_LENGTH_RESULT: return K::LengthResult;
    default: return K::None;
    }
}

bool PayloadFits(int hint, const HintPayload& payload)
{
    using K = HintPayloadKind;
    // An empty payload fits every code, even a code of kind None, because receivers test for null.
    // Example: HINT_LIST_RESET with std::monostate gives true, but the same code with an int*
    // gives false.
    if (std::holds_alternative<std::monostate>(payload))
        return true;
    switch (PayloadKindOf(hint)) {
    case K::None: return false;
    case K::AnyPointer: return true;
    // Each remaining case checks for one exact alternative. An int* sent with HINT_REGISTER_DOTS,
    // a FigureList code, gives false.
    case K::Int: return std::holds_alternative<int*>(payload);
    case K::Figure: return std::holds_alternative<CElement*>(payload);
    case K::FigureList: return std::holds_alternative<const FigureList*>(payload);
    case K::Rows: return std::holds_alternative<RowPtrList*>(payload);
    case K::WorkRows: return std::holds_alternative<WorkRowRequest*>(payload);
    case K::TextPair: return std::holds_alternative<const TextPair*>(payload);
    case K::Text: return std::holds_alternative<const std::string*>(payload);
    case K::Image: return std::holds_alternative<CDib*>(payload);
    case K::Point: return std::holds_alternative<HintPoint*>(payload);
    case K::ToolEntry: return std::holds_alternative<const ToolEntry*>(payload);
    case K::SequenceStep: return std::holds_alternative<SequenceStepParams*>(payload);
    case K::LengthResult: return std::holds_alternative<LengthResult*>(payload);
    }
    // No enumerator of HintPayloadKind reaches this line, since the switch names each one. It
    // gives the function a return value on every path.
    return false;
}
