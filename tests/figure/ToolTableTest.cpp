/*
 * Tests the global tool table: rows 0 to 28 form the bitmap layer, rows 29 to 42 the reference
 * layer, and row 43 is "None", outside both. It covers lookup by kind in one layer or in any
 * layer, the reset of run-time fields per layer, default colours and tool prompts. The table is
 * shared mutable state, so the reset test sets fields and then resets them, and the first test
 * expects zero counts.
 */
#include "figure/ToolTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(ToolTable, LayersAreContiguousAndEndWithNone)
{
    // Each range is half-open: first is the layer's first row and end is one past its last.
    ToolLayerRange bmp = GetToolLayerRange(LAYER_BMP);
    ToolLayerRange ref = GetToolLayerRange(LAYER_REF);
    EXPECT_EQ(bmp.first, 0);
    EXPECT_EQ(bmp.end, 29);
    EXPECT_EQ(ref.first, 29);
    EXPECT_EQ(ref.end, 43);
    EXPECT_STREQ(theToolTable[43].name, "None");
    EXPECT_EQ(theToolTable[43].kind, ID_FIG_NONE);
    EXPECT_EQ(theToolTable[43].layer, LAYER_NONE);

    // Rows 0-9 and 29-38 are the same kinds; the reference names add "-REF"; indexes count
    // within each layer; names are unique (they key the saved colours).
    std::set<std::string> names;
    for (int row = 0; row < kToolEntryCount; ++row) {
        const ToolEntry& e = theToolTable[row];
        EXPECT_TRUE(names.insert(e.name).second) << e.name;
        // index counts from 0 within each layer; the "None" row has index 0.
        EXPECT_EQ(e.index, e.layer == LAYER_REF ? row - 29 : e.layer == LAYER_BMP ? row : 0);
        EXPECT_EQ(e.count, 0);
        EXPECT_EQ(e.shown, 0);
    }
    // The reference layer repeats the first ten bitmap kinds in the same order.
    for (int row = 0; row < 10; ++row) {
        EXPECT_EQ(theToolTable[row].kind, theToolTable[row + 29].kind);
        EXPECT_EQ(std::string(theToolTable[row].name) + "-REF", theToolTable[row + 29].name);
    }
}

TEST(ToolTable, RowsKeepTheirKindsNamesAndColours)
{
    struct Row {
        int row, kind, layer;
        const char* name;
        COLORREF color;
        int selectOnAdd;
    };
    // Each row is checked for its kind, layer, name, default colour and selectOnAdd flag.
    const Row rows[] = {
        {0, 32898, 0, "Dot", 0x008000, 1},
        {1, 32907, 0, "L-Chain", 0x008000, 0},
        {10, 32909, 0, "Scale", 0xff0000, 1},
        {12, 32917, 0, "Links along", 0x00a5ff, 1},
        {24, 32923, 0, "ElHist", 0x400080, 1},
        {26, 32925, 0, "L-Peak", 0x800080, 0},
        {28, 32930, 0, "Ellipse-moving", 0x008080, 1},
        {39, 32926, 1, "Links moving", 0x008000, 1},
        {40, 32928, 1, "Box-Select", 0x5c5ccd, 0},
        {41, 32933, 1, "Sampling", 0x0045ff, 1},
        {42, 32927, 1, "T-RefRef", 0x00ffff, 1},
    };
    for (const auto& r : rows) {
        const ToolEntry& e = theToolTable[r.row];
        EXPECT_EQ(e.kind, r.kind) << r.row;
        EXPECT_EQ(e.layer, r.layer) << r.row;
        EXPECT_STREQ(e.name, r.name);
        EXPECT_EQ(e.color, r.color) << r.name;
        EXPECT_EQ(e.selectOnAdd, r.selectOnAdd) << r.name;
    }
}

TEST(ToolTable, LookUpByKind)
{
    // FindToolEntry searches only the given layer's rows; 32933 lies only in the reference range
    // (row 41), so the bitmap lookup gives nullptr.
    EXPECT_EQ(FindToolEntry(32898, LAYER_REF), &theToolTable[29]);
    EXPECT_EQ(FindToolEntry(32898, LAYER_BMP), &theToolTable[0]);
    EXPECT_EQ(FindToolEntry(32933, LAYER_BMP), nullptr);
    // "None" lies outside both ranges.
    EXPECT_EQ(FindToolEntry(ID_FIG_NONE, LAYER_BMP), nullptr);
    EXPECT_EQ(FindToolEntry(ID_FIG_NONE, LAYER_REF), nullptr);

    // FindToolEntryAnyLayer tries the given layer first and, when the kind is found in the other
    // layer, writes that layer back: 32933 asked under BMP gives row 41 and sets layer to REF.
    int layer = LAYER_BMP;
    EXPECT_EQ(FindToolEntryAnyLayer(32933, layer), &theToolTable[41]);
    EXPECT_EQ(layer, LAYER_REF);
    layer = LAYER_REF;
    EXPECT_EQ(FindToolEntryAnyLayer(32898, layer), &theToolTable[29]);
    layer = LAYER_BMP;
    EXPECT_EQ(FindToolEntryAnyLayer(32898, layer), &theToolTable[0]);
    // LAYER_NONE finds nothing, even for a kind that both layers hold.
    layer = LAYER_NONE;
    EXPECT_EQ(FindToolEntryAnyLayer(32898, layer), nullptr);
    layer = LAYER_REF;
    // 32910 exists only in the bitmap layer (row 17), so asking under REF falls back to it and
    // sets layer to BMP.
    EXPECT_EQ(FindToolEntryAnyLayer(32910, layer), &theToolTable[17]);
    EXPECT_EQ(layer, LAYER_BMP);
    layer = LAYER_BMP;
    EXPECT_EQ(FindToolEntryAnyLayer(ID_FIG_NONE, layer), nullptr);
}

TEST(ToolTable, RunTimeFieldsAndColoursReset)
{
    theToolTable[3].count = 5;
    theToolTable[3].shown = 1;
    theToolTable[31].selected = 1;
    theToolTable[3].color = 0x123456;
    // Resetting one layer clears only that layer's rows: row 31's selected flag survives the
    // bitmap reset and is cleared only by the reference one.
    ResetToolEntries(LAYER_BMP);
    EXPECT_EQ(theToolTable[3].count, 0);
    EXPECT_EQ(theToolTable[3].shown, 0);
    EXPECT_EQ(theToolTable[31].selected, 1);
    ResetToolEntries(LAYER_REF);
    EXPECT_EQ(theToolTable[31].selected, 0);
    // ResetToolColors restores each row's default colour, which for row 3 is 0x008000.
    ResetToolColors();
    EXPECT_EQ(theToolTable[3].color, GetDefaultToolColor(3));
    EXPECT_EQ(theToolTable[3].color, 0x008000u);
}

TEST(ToolTable, PromptsOfTheDrawingTools)
{
    // A prompt is a text, a newline and the tool's name.
    EXPECT_EQ(GetToolPrompt(32898),
              "点を描画　マウス左ボタン：down-drag-up 右ボタン：zoom/mode 変更\nDot");
    EXPECT_EQ(GetToolPrompt(32913), GetToolPrompt(32914));
    EXPECT_EQ(GetToolPrompt(32936),
              "初期サイズ一定の箱を描画　右クリックでカスタマイズ可能\nBox stamp　R");
    // These kinds have no prompt and give an empty string.
    for (int id : {32907, 32930, 32933})
        EXPECT_TRUE(GetToolPrompt(id).empty()) << id;
}
