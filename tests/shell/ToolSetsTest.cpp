/*
 * Checks the tool-set tables and the right-click mapping of the draw bar and palettes. Every
 * main-frame bar must resolve to a non-empty set, an unknown resource to null, and every command
 * to a tooltip. A right click on a button is turned into a RightClickAction: a menu, a target row
 * compared by pointer with FindToolEntry, the menu's layer, a toggle, and whether the bar's
 * default handling follows.
 */
#include "shell/ToolSets.h"

#include "figure/ToolTable.h"
#include "shell/CommandIds.h"
#include "shell/PaneSwitcher.h"

#include <gtest/gtest.h>

TEST(ToolSets, EveryBarLoadsAndEveryButtonHasATip)
{
    for (const BarInfo& bar : MainFrameBars()) {
        const ToolSet* set = FindToolSet(bar.resource);
        // ASSERT ends the test here, before the next line dereferences a null set, and the
        // streamed title names the bar whose resource has no set.
        ASSERT_NE(set, nullptr) << bar.title;
        EXPECT_FALSE(set->buttons.empty());
    }
    for (int resource : {kDrawToolsRefLayer, kDiagnosisRefLayer})
        EXPECT_NE(FindToolSet(resource), nullptr);
    // A resource with no set gives nullptr, not a fallback set.
    EXPECT_EQ(FindToolSet(999), nullptr);
    for (int id : AllToolSetCommands())
        EXPECT_FALSE(CommandToolTip(id).empty()) << id;
    // The page-turning bar carries the eight pane commands in its own order.
    const ToolSet* page = FindToolSet(224);
    // Position by position, the first eight buttons must equal PageBarCommands in the same order,
    // so a reordering fails as well as a missing command.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(page->buttons[static_cast<std::size_t>(i)].id, PageBarCommands()[i]);
    // The stamps differ between the layers' draw sets.
    EXPECT_EQ(FindToolSet(159)->buttons[12].id, ID_FIG_BOXSTAMPR);
    EXPECT_EQ(FindToolSet(225)->buttons[12].id, ID_FIG_BOXSTAMP);
}

TEST(ToolSets, RightClickOnABasicToolTargetsTheActiveLayersRow)
{
    // Called first so the entries compared below don't depend on what earlier tests did.
    ResetToolColors();
    // The same button on two layers: the target and menuLayer follow the layer argument, so the
    // right click reaches the active layer's row.
    RightClickAction a = DrawBarRightClick(ID_FIG_DOT, LAYER_REF);
    EXPECT_EQ(a.menu, 174);
    EXPECT_EQ(a.target, FindToolEntry(ID_FIG_DOT, LAYER_REF));
    EXPECT_EQ(a.menuLayer, LAYER_REF);
    EXPECT_FALSE(a.defaultFollows);
    a = DrawBarRightClick(ID_FIG_DOT, LAYER_BMP);
    EXPECT_EQ(a.target, FindToolEntry(ID_FIG_DOT, LAYER_BMP));
    EXPECT_EQ(a.menuLayer, LAYER_BMP);
    // The palettes do the same for these tools.
    EXPECT_EQ(PaletteRightClick(ID_FIG_LINE, LAYER_REF, 0).target,
              FindToolEntry(ID_FIG_LINE, LAYER_REF));
}

TEST(ToolSets, PaletteRightClicks)
{
    // targetKind 0 means no target is expected (nullptr). Otherwise the expected target is
    // FindToolEntry(targetKind, targetLayer), which can be another tool's row on another layer.
    // For example, ID_FIG_BOXSAMPLING targets the ID_FIG_SAMPLING row on LAYER_REF.
    struct Case {
        int button;
        int movieEllipse;
        int menu;
        int targetKind;  // 0: none
        int targetLayer;
        BarToggle toggle;
    } cases[] = {
        {ID_FIG_BOXSAMPLING, 0, 178, ID_FIG_SAMPLING, LAYER_REF, BarToggle::None},
        {ID_FIG_ELLIPSESAMPLING, 0, 178, ID_FIG_SAMPLING, LAYER_REF, BarToggle::None},
        {ID_FIG_BOXTRACE, 0, 178, ID_FIG_BOXTRACE, LAYER_BMP, BarToggle::None},
        {ID_FIG_BOXTRACE, 1, 178, ID_FIG_ELLIPSETRACE, LAYER_BMP, BarToggle::None},
        {ID_FIG_BXPROFILE, 0, 200, ID_FIG_BXPROFILE, LAYER_BMP, BarToggle::None},
        {32968, 0, 178, ID_FIG_CHAIN, LAYER_REF, BarToggle::None},
        {ID_FIG_BOXSTAMP, 0, 178, 0, 0, BarToggle::None},  // no row: the paint colour
        {32868, 0, 178, 0, 0, BarToggle::None},
        {32837, 0, 0, 0, 0, BarToggle::ImageTool},
        {32772, 0, 0, 0, 0, BarToggle::Diagnosis},
        {33078, 0, 0, 0, 0, BarToggle::ZoomSpeed},
        {33066, 0, 0, 0, 0, BarToggle::Draw},
        {57600, 0, 0, 0, 0, BarToggle::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Every case is called with LAYER_BMP, yet some targets lie on LAYER_REF. movieEllipse 1
        // turns ID_FIG_BOXTRACE's target into the ID_FIG_ELLIPSETRACE row.
        const RightClickAction a = PaletteRightClick(c.button, LAYER_BMP, c.movieEllipse);
        EXPECT_EQ(a.menu, c.menu);
        EXPECT_EQ(a.target, c.targetKind ? FindToolEntry(c.targetKind, c.targetLayer) : nullptr);
        EXPECT_EQ(a.toggle, c.toggle);
    }
    // The draw bar's "Repaint" menu is followed by the bar's own handling; "Eye drop" toggles.
    EXPECT_EQ(DrawBarRightClick(32868, 0).menu, 178);
    // Unlike the dot tool, this menu has defaultFollows set.
    EXPECT_TRUE(DrawBarRightClick(32868, 0).defaultFollows);
    EXPECT_EQ(DrawBarRightClick(32837, 0).toggle, BarToggle::ImageTool);
}
