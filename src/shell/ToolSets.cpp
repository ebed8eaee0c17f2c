/*
 * Holds the fixed button layouts of the toolbars, the list of main-frame bars, and what a right
 * click on a bar button leads to. Make turns a compact id list into ToolSet buttons. Sets() builds
 * the map from resource to layout once, on first use, and FindToolSet and AllToolSetCommands read
 * from it. The right-click functions return a RightClickAction chosen by button id, looking up in
 * the figure tool table the tool entry that the menu acts on.
 */
#include "shell/ToolSets.h"

#include "figure/ToolTable.h"

#include <algorithm>
#include <map>

namespace {

// Because 0 marks a separator, no button or combo can carry id 0.
constexpr int S = 0;  // separator

// In the id list, 0 is a separator, a negative id is a combo with the id negated (-32804 gives
// combo 32804), and a positive id is a button. Buttons are 17 wide unless a width is given.
ToolSet Make(int resource, std::vector<int> ids, int width = 17)
{
    ToolSet set;
    set.resource = resource;
    set.buttonWidth = width;
    for (int id : ids) {
        if (id == S)
            set.buttons.push_back({0, ToolButton::Separator});
        else if (id < 0)
            set.buttons.push_back({-id, ToolButton::Combo});
        else
            set.buttons.push_back({id, ToolButton::Button});
    }
    return set;
}

// The two stamp ids fill the 13th and 14th places; they are the only difference between the sets
// of resources 159 and 225.
std::vector<int> DrawTools(int stampA, int stampB)
{
    return {32938, 32908, 32898,  32899,  32900, 32901, 32902, 32903, 32905, 32906,
            32904, 32876, stampA, stampB, S,     32830, 32831, 32832, 32833, 32834,
            32835, S,     32836,  32837,  32868, 32869, S,     32875, 32877, 33094};
}

// This list is shared by resources 197 and 226, so a change here changes both bars.
std::vector<int> Diagnosis()
{
    return {32922, 33033, 33031, 33037, 32875, S, 32925, 33034, S, 32923, 33035, 33094};
}

const std::map<int, ToolSet>& Sets()
{
    // The map is built once, on the first call, as a function-local static. emplace keeps the
    // first set if two were ever given the same resource.
    static const std::map<int, ToolSet> sets = [] {
        std::map<int, ToolSet> m;
        auto add = [&](ToolSet s) { m.emplace(s.resource, std::move(s)); };
        add(Make(128, {57600, 57601, 57603, S, 57635, 57634, 57637, 57643, S, 32798, 32799, S,
                       32789, -32987, 57669}));
        // The folder combo sits on the separator after the two view buttons.
        add(Make(142,
                 {32805, 32801, S, 32802, 32803, S, -32804, S, -32806, S, 32807, 32809, 32810, S,
                  -32811, S, 32815},
                 16));
        add(Make(159, DrawTools(32936, 32937)));
        add(Make(225, DrawTools(32935, 32934)));
        add(Make(192, {32928, 32980, 32931, 32932, 32877, 33115}));
        add(Make(197, Diagnosis()));
        add(Make(226, Diagnosis()));
        add(Make(183, {32938, 32951, 32908, 32909, 32910, S, 32911, 32917, 32875, 32927, 32877, S,
                       32831, 32832, 32833, 32834, 32835, S, 32830, 32836, 32869, 32837, 32947, S,
                       32943, 32944, 32954, 32945, 32946, S, 32966, 32977, 32979}));
        add(Make(184,
                 {32938, 32951, 32908, S, 32831, 32832, 32833, 32834, 32835, S,    32909, 32830,
                  32836, 32837, 32947, S, 32943, 32944, 32954, 32945, 32946, S,    32926, 32927,
                  32877, 32968, 32972, S, 32929, S,     32875, 32971, 32974, 32973}));
        add(Make(186, {32938, 32951, 32908, 32909, 32875, S,     32910, 32911, 32918, 32912, 32919,
                       S,     32966, 32913, 32914, 32915, 32916, S,     32831, 32832, 32833, 32834,
                       32835, S,     32830, 32836, 32869, 32837, 32868, S,     32943, 32944, 32954,
                       32945, 32946, S,     32947, 32941, 33023, 32903, 32901}));
        add(Make(189, {32938, 32951, 32908, S,     32909, 32921, 33002, 32998, 32875, S,
                       32831, 32832, 32833, 32834, 32835, S,     32830, 32836, 32868, 32869}));
        add(Make(195, {32819, 32820}));
        // Like resource 142, this set asks for 16-wide buttons; every other set uses the default
        // of 17.
        add(Make(224, {32771, 32773, 32965, 33078, 32955, 32772, 33066, 33003}, 16));
        return m;
    }();
    return sets;
}

}  // namespace

const ToolSet* FindToolSet(int resource)
{
    // The pointer refers into the static map and stays valid for the rest of the program; an
    // unknown resource gives nullptr.
    auto it = Sets().find(resource);
    return it == Sets().end() ? nullptr : &it->second;
}

std::vector<int> AllToolSetCommands()
{
    // Only plain buttons are collected, leaving out combos and separators.
    std::vector<int> ids;
    for (const auto& [resource, set] : Sets())
        for (const ToolButton& b : set.buttons)
            if (b.kind == ToolButton::Button)
                ids.push_back(b.id);
    // Sorting and unique drop repeats; several sets share commands, such as 32938 in sets 159,
    // 183, 184, 186 and 189.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

const std::vector<BarInfo>& MainFrameBars()
{
    // The table is built once, and FindBar hands out pointers into it that stay valid for the
    // program's life.
    static const std::vector<BarInfo> bars = {
        {"Main", 128, BarClass::Main, 100, 32808, 0, false},
        {"DirInp", 142, BarClass::File, 150, 32800, 0, false},
        {"Diagnosis", kDiagnosisImageLayer, BarClass::Palette, 200, 33024, 33025, false},
        {"Oscon tools", 183, BarClass::Palette, 250, 32959, 33007, false},
        {"For moving cells", 184, BarClass::Palette, 250, 32961, 33012, false},
        {"AutoTracking", 186, BarClass::Palette, 300, 32960, 33011, false},
        {"StereoPair", 189, BarClass::Palette, 350, 33000, 33013, false},
        {"Zoom", 195, BarClass::Palette, 400, 33001, 33014, false},
        {"ページめくり", 224, BarClass::Palette, 180, 33049, 33050, false},
        {"Draw tools", kDrawToolsImageLayer, BarClass::Draw, 450, 32816, 33009, true},
        {"Select tools", 192, BarClass::Palette, 500, 33008, 33010, true},
    };
    return bars;
}

const BarInfo* FindBar(const char* title)
{
    // Titles are compared byte for byte, and the first match wins; title must be a non-null,
    // NUL-terminated string.
    for (const BarInfo& b : MainFrameBars())
        if (std::string_view(b.title) == title)
            return &b;
    return nullptr;
}

RightClickAction DrawBarRightClick(int button, int activeLayer)
{
    RightClickAction a;
    if (button >= ID_FIG_DOT && button <= ID_FIG_LCHAIN) {
        // The lookup starts from the active layer, and menuLayer takes whatever value layer holds
        // after FindToolEntryAnyLayer.
        int layer = activeLayer;
        a.menu = 174;
        a.target = FindToolEntryAnyLayer(button, layer);
        a.menuLayer = layer;
        a.defaultFollows = false;
        return a;
    }
    // Outside the drawing range, only these two buttons do anything: 32868 opens menu 178 with no
    // target and 32837 flips the image-tool toggle. Any other button returns the action as
    // constructed.
    if (button == 32868)
        a.menu = 178;
    else if (button == 32837)
        a.toggle = BarToggle::ImageTool;
    return a;
}

RightClickAction PaletteRightClick(int button, int activeLayer, int movieEllipse)
{
    RightClickAction a;
    // This range is checked before the drawing range, so a button in both ranges takes this path.
    // ID_FIG_BXPROFILE is left out so it reaches its own branch below.
    if (button >= ID_FIG_SCALE && button <= ID_FIG_ELLIPSESTAMPR && button != ID_FIG_BXPROFILE) {
        int kind = button;
        // Both sampling buttons act on the one sampling entry, and the box trace acts on the
        // ellipse trace entry while movieEllipse is non-zero.
        if (button == ID_FIG_BOXSAMPLING || button == ID_FIG_ELLIPSESAMPLING)
            kind = ID_FIG_SAMPLING;
        else if (button == ID_FIG_BOXTRACE && movieEllipse)
            kind = ID_FIG_ELLIPSETRACE;
        // The entry is looked for on LAYER_BMP first, then on LAYER_REF; if neither holds one,
        // target stays null.
        a.target = FindToolEntry(kind, LAYER_BMP);
        if (!a.target)
            a.target = FindToolEntry(kind, LAYER_REF);
        a.menu = 178;
        a.defaultFollows = false;
        return a;
    }
    if (button >= ID_FIG_DOT && button <= ID_FIG_LCHAIN) {
        // Drawing buttons on a palette behave exactly as on the draw bar.
        a = DrawBarRightClick(button, activeLayer);
        return a;
    }
    if (button == 32868 || button == ID_FIG_BXPROFILE || button == 32968) {
        // ID_FIG_BXPROFILE opens menu 200 on its LAYER_BMP entry. 32968 opens menu 178 on the
        // chain entry of LAYER_REF. 32868 opens menu 178 with no target.
        a.menu = button == ID_FIG_BXPROFILE ? 200 : 178;
        a.target = button == ID_FIG_BXPROFILE ? FindToolEntry(ID_FIG_BXPROFILE, LAYER_BMP)
                   : button == 32968          ? FindToolEntry(ID_FIG_CHAIN, LAYER_REF)
                                              : nullptr;
        a.defaultFollows = false;
        return a;
    }
    // The remaining buttons only flip a bar toggle, and several ids share one toggle. Any other id
    // returns the action as constructed, with neither menu nor toggle set here.
    switch (button) {
        case 32837:
            a.toggle = BarToggle::ImageTool;
            break;
        case 32938:
            a.toggle = BarToggle::FigureKind;
            break;
        case 32941:
        case 32772:
            a.toggle = BarToggle::Diagnosis;
            break;
        case 32771:
            a.toggle = BarToggle::Oscon;
            break;
        case 32773:
            a.toggle = BarToggle::Tracking;
            break;
        case 32965:
            a.toggle = BarToggle::Moving;
            break;
        case 32955:
            a.toggle = BarToggle::Select;
            break;
        case 33003:
            a.toggle = BarToggle::Stereo;
            break;
        case 33066:
            a.toggle = BarToggle::Draw;
            break;
        case 33078:
        case 32945:
        case 32946:
        case 32947:
        case 32819:
        case 32820:
            a.toggle = BarToggle::ZoomSpeed;
            break;
        default:
            break;
    }
    return a;
}
