#pragma once
// Command ids of the menus and bars the shell builds, and their texts: the menu text and the
// prompt ("status-bar text\ntool tip"). Figure tools take their prompts from the tool table.

#include <string_view>

enum CommandId : int {
    // the standard ones
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_FILE_PRINT_SETUP = 57606,
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_DIRECT = 57608,
    ID_FILE_PRINT_PREVIEW = 57609,
    ID_FILE_MRU_FIRST = 57616,  // 16 entries: 57616 .. 57631
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_UNDO = 57643,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_CONTEXT_HELP = 57669,
    ID_VIEW_STATUS_BAR = 59393,

    // the document's file commands
    ID_FILE_ADD_POINTS = 32812,
    ID_FILE_ADD_POINTS_CFG = 32814,
    ID_FILE_SPLIT_SAVE = 33118,
    ID_FILE_CLOSE_NO_SAVE = 33079,
    ID_CFG_READ = 32774,
    ID_CFG_SAVE = 32775,
    ID_CFG_SAVE_AS = 32777,
    ID_REF_READ = 32864,
    ID_REF_ADD = 32866,
    ID_REF_SAVE_AS = 32865,
    ID_REF_SAVE = 33144,
    ID_REF_CLEAR = 32884,
    ID_CHANGE_LAYER = 33094,

    // bar visibility
    ID_VIEW_MAIN_BAR = 32808,
    ID_VIEW_DIR_BAR = 32800,
    ID_VIEW_DRAW_BAR = 32816,
    ID_VIEW_OSCON_BAR = 32959,
    ID_VIEW_MOVING_BAR = 32961,
    ID_VIEW_TRACKING_BAR = 32960,
    ID_VIEW_DIAGNOSIS_BAR = 33024,
    ID_VIEW_SELECT_BAR = 33008,
    ID_VIEW_STEREO_BAR = 33000,
    ID_VIEW_ZOOM_BAR = 33001,
    ID_VIEW_PAGE_BAR = 33049,
    ID_VIEW_ZOOM_SPEED = 32817,
    ID_VIEW_IMAGE_TOOL_UPPER = 33051,
    ID_VIEW_IMAGE_TOOL_LOWER = 32964,
    ID_VIEW_COLOR_PLATE = 32940,
    // bar docking
    ID_DOCK_DRAW_BAR = 33009,
    ID_DOCK_OSCON_BAR = 33007,
    ID_DOCK_MOVING_BAR = 33012,
    ID_DOCK_TRACKING_BAR = 33011,
    ID_DOCK_DIAGNOSIS_BAR = 33025,
    ID_DOCK_SELECT_BAR = 33010,
    ID_DOCK_STEREO_BAR = 33013,
    ID_DOCK_ZOOM_BAR = 33014,
    ID_DOCK_PAGE_BAR = 33050,

    // tool panes (the window menu and the page-turning bar)
    ID_PANE_CALC = 32771,
    ID_PANE_PROCESS = 32772,
    ID_PANE_TRACK = 32773,
    ID_PANE_TONE = 32955,
    ID_PANE_CALC_M = 32965,
    ID_PANE_CALC_S = 33003,
    ID_PANE_CALC_D = 33066,
    ID_PANE_TRACK_M = 33078,

    // the bars' own controls and commands
    ID_RENUMBER_BASE_COMBO = 32987,
    ID_FOLDER_COMBO = 32804,
    ID_INPUT_PATTERN_COMBO = 32806,
    ID_OUTPUT_PATTERN_COMBO = 32811,
    ID_END_EDIT = 32815,
    ID_REPAINT = 32868,
    ID_EYE_DROP = 32837,
    ID_SPREAD_AS_CHAINS_M = 32968,
    // colour menus
    ID_COLOR_SWATCH_KIND = 32888,
    ID_COLOR_PALETTE_KIND = 32889,
    ID_COLOR_SWATCH = 32949,
    ID_COLOR_PALETTE = 32950,
    ID_COLOR_RESET_CYCLE = 33038,
    ID_LAYER_BMP = 32982,
    ID_LAYER_REF = 32983,

    // the main frame's own commands
    ID_IMAGE_READ = 32881,
    ID_IMAGE_WRITE = 32882,
    ID_IMAGE_ERASE = 32883,  // brush 0; the other brushes below
    ID_ERASE_HEDGE = 33040,
    ID_ERASE_ZORVEL = 33042,
    ID_ERASE_LIGHT_PAPER = 33043,
    ID_ERASE_DARK_PAPER = 33044,
    ID_ERASE_ELEPHANT = 33045,
    ID_ERASE_CHLAMY = 33046,
    ID_COPY_SELECTION = 32980,
    ID_SPREAD_AS_CHAINS = 32966,
    ID_SPREAD_CHAIN_PAIRS = 32998,
    ID_SPREAD_AS_BOXES = 32971,
    ID_SPREAD_AS_DOTS = 32977,
    ID_SPREAD_AS_PIXELS = 32979,
    ID_REFRESH_DRIVES = 33059,
    ID_BACKGROUND_LOAD = 33072,
    ID_BACKGROUND_SAVE = 33093,
    ID_BACKGROUND_CLEAR = 33073,
    ID_REFERENCE_BACKGROUND = 33142,
    ID_STOP_TRACKING = 33023,
    ID_APPLY_FIGURE = 1075,
    ID_VIEW_GRAPH = 32818,
    ID_VIEW_MESSAGE = 33015,
    // outside programs and web pages
    ID_SHELL_FOLDERS = 33058,
    ID_SHELL_CALCULATOR = 33062,
    ID_SHELL_EDITOR = 33105,
    ID_SHELL_GRAPH = 33104,
    ID_SHELL_SIBLING = 33106,
    ID_WEB_UPDATE = 33107,
    ID_WEB_CODEC = 33102,
    ID_WEB_HELP_VIEWER = 33103,
};

// The erase commands by brush index 0 .. 6.
inline constexpr int kEraseCommands[] = {
    ID_IMAGE_ERASE,      ID_ERASE_HEDGE,    ID_ERASE_ZORVEL, ID_ERASE_LIGHT_PAPER,
    ID_ERASE_DARK_PAPER, ID_ERASE_ELEPHANT, ID_ERASE_CHLAMY};

// "status-bar text\ntool tip"; empty for an unknown id.
std::string_view CommandPrompt(int id);
// The status-bar part of the prompt.
std::string_view CommandStatusText(int id);
// The tool-tip part (after the '\n'), or the whole prompt when it has none.
std::string_view CommandToolTip(int id);
// The menu text of a command the shell puts into a menu; empty for others.
std::string_view CommandMenuText(int id);
