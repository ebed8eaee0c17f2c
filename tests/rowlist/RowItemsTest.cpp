// Column texts, state images, column orders and item names of the row list.

#include "document/RowRecord.h"
#include "rowlist/RowItems.h"

#include <gtest/gtest.h>

namespace {

// Builds the text of every column of one row, from column 0 to kRowColumnCount - 1, by calling
// RowColumnText with the same `terminate` for each. With the default of 0, the chain column shows
// m_nChainTip rather than the chain's length.
std::vector<std::string> Texts(const CRowRecord& row, int terminate = 0)
{
    std::vector<std::string> texts;
    for (int c = 0; c < kRowColumnCount; ++c)
        texts.push_back(RowColumnText(row, c, terminate));
    return texts;
}

}  // namespace

TEST(RowItems, ColumnTextsOfAFullRow)
{
    // A row of kind 2 with number 103 and a comment. Each figure container below gets a different
    // count, so every count column can be told apart in the expected texts.
    CRowRecord row(2, "img_003.bmp", 103, "a comment");
    row.m_field = CCyclicIndex(0, 3, 1, 4);
    row.m_chainPoints.assign(6, Vec2(1, 1));
    row.m_nChainTip = 4;
    row.m_refPoints = {Vec2(1, 2), Vec2(3, 4)};
    row.m_sPoints.assign(2, Vec2());
    row.m_tePoints.assign(1, Vec2());
    row.m_runsM.resize(3);
    row.m_aPoints.assign(5, Vec2());
    row.m_runsG = {CPointRun{{Vec2(), Vec2()}}, CPointRun{{Vec2(), Vec2(), Vec2()}}};
    row.m_dots.assign(7, Vec2());
    row.m_lines.resize(1);
    row.m_boxes.resize(2);
    row.m_ellipses.resize(3);
    row.m_tshapes.resize(4);
    row.m_hshapes.resize(5);
    row.m_chains.resize(6);
    // The texts follow from the counts set above. For example, the fourth text is "4" from
    // m_nChainTip, not the six chain points. The tenth is "5", the two runs of m_runsG holding 2 +
    // 3 points. The last six are the sizes 1 to 6 of the line, box, ellipse, T-shape, H-shape and
    // chain containers.
    const std::vector<std::string> expected = {"103", "img_003.bmp", "fld1", "4", "L ",        "2",
                                               "1",   "3",           "5",    "5", "a comment", "7",
                                               "1",   "2",           "3",    "4", "5",         "6"};
    EXPECT_EQ(Texts(row), expected);
    // With `terminate` the chain column shows the whole chain.
    EXPECT_EQ(RowColumnText(row, kColChain, 1), "6");
}

TEST(RowItems, SpecialTexts)
{
    // Interval rows print their number with a sign, "+5" and "-2". A select row prints it plain.
    CRowRecord interval(kRowKindInterval, "No. Intval", 5, "");
    EXPECT_EQ(RowColumnText(interval, kColNumber, 0), "+5");
    CRowRecord negative(kRowKindInterval, "No. Intval", -2, "");
    EXPECT_EQ(RowColumnText(negative, kColNumber, 0), "-2");
    CRowRecord select(kRowKindSelect, "Select Image", 7, "");
    EXPECT_EQ(RowColumnText(select, kColNumber, 0), "7");

    // The base column reads "Box" with four m_sPoints. With two points or none it reads "---".
    CRowRecord cell(0, "*Cell_00001", 1, "");
    cell.m_sPoints.assign(4, Vec2());
    EXPECT_EQ(RowColumnText(cell, kColBase, 0), "Box");
    cell.m_sPoints.assign(2, Vec2());
    EXPECT_EQ(RowColumnText(cell, kColBase, 0), "---");
    cell.m_sPoints.clear();
    EXPECT_EQ(RowColumnText(cell, kColBase, 0), "---");

    // Reference kinds: a line, a T-shape on the image layer (fourth point at the origin), one
    // on the reference layer.
    CRowRecord ref(2, "a.bmp", 0, "");
    struct Case {
        std::vector<Vec2> points;
        const char* text;
    } cases[] = {{{}, ""},
                 {{Vec2(1, 1), Vec2(2, 2)}, "L "},
                 {{Vec2(1, 1), Vec2(2, 2), Vec2(3, 3), Vec2(0, 0)}, "Tb"},
                 {{Vec2(1, 1), Vec2(2, 2), Vec2(3, 3), Vec2(1000, 0)}, "Tr"}};
    // The streamed point count names the failing case.
    for (const Case& c : cases) {
        ref.m_refPoints = c.points;
        EXPECT_EQ(RowColumnText(ref, kColReference, 0), c.text) << c.points.size();
    }
}

TEST(RowItems, ColumnTable)
{
    // Each column entry carries a title, a format and a width. Column 0 has format 1 and column 10
    // has format 0.
    EXPECT_STREQ(GetRowColumn(0).title, "    Number");
    EXPECT_EQ(GetRowColumn(0).format, 1);
    EXPECT_EQ(GetRowColumn(0).width, 95);
    EXPECT_STREQ(GetRowColumn(10).title, "コメント(ここをクリック)");
    EXPECT_EQ(GetRowColumn(10).format, 0);
    EXPECT_EQ(GetRowColumn(10).width, 200);
    EXPECT_STREQ(GetRowColumn(17).title, "Chain");
    int total = 0;
    for (int c = 0; c < kRowColumnCount; ++c)
        total += GetRowColumn(c).width;
    // Columns 0 to 10 have their own widths, and columns 11 to 17 are 50 each. The sum is 685 +
    // 350 = 1035.
    EXPECT_EQ(total, 95 + 110 + 35 + 50 + 30 + 30 + 25 + 30 + 50 + 30 + 200 + 7 * 50);
}

TEST(RowItems, ColumnOrderPerPane)
{
    const std::array<int, 18> natural = {0, 1,  2,  3,  4,  5,  6,  7,  8,
                                         9, 10, 11, 12, 13, 14, 15, 16, 17};
    // Every pane other than 6 and 7 keeps the natural order, including -1 and 8, which lie outside
    // the pane kinds.
    for (int pane : {0, 1, 2, 3, 4, 5, -1, 8})
        EXPECT_EQ(ColumnOrderOf(pane), natural) << pane;
    // The drawn-figure pane: the reference column after the field column, the figure counts
    // before the comment.
    const std::array<int, 18> drawn = {0,  1,  2,  4, 11, 12, 13, 14, 15,
                                       16, 17, 10, 3, 5,  6,  7,  8,  9};
    EXPECT_EQ(ColumnOrderOf(6), drawn);
    // The swimming-cell pane: base and comment right after the chain column.
    const std::array<int, 18> track = {0, 1, 2,  3,  5,  10, 4,  6,  7,
                                       8, 9, 11, 12, 13, 14, 15, 16, 17};
    EXPECT_EQ(ColumnOrderOf(7), track);
}

TEST(RowItems, StateImagesPerKind)
{
    // kind: plain, plain checked, loaded, loaded checked
    const int table[9][4] = {{1, 2, 3, 4},     {5, 6, 7, 8},    {9, 10, 11, 12},
                             {9, 10, 11, 12},  {1, 2, 3, 4},    {5, 6, 7, 8},
                             {13, 14, 11, 12}, {9, 10, 11, 12}, {9, 10, 11, 12}};
    // For each of the 9 kinds and 4 states, the image maps back to its state. Only states 1 and 3
    // give checked images. Kinds 2, 3, 7 and 8 share images, and kind 6 differs from them only in
    // its unloaded images.
    for (int kind = 0; kind < 9; ++kind)
        for (int s = 0; s < 4; ++s) {
            EXPECT_EQ(StateImageOf(kind, s), table[kind][s]) << kind << " " << s;
            EXPECT_EQ(StateOfImage(kind, table[kind][s]), s);
            EXPECT_EQ(IsCheckedImage(table[kind][s]), s == 1 || s == 3);
        }
    // Image 5 is not one of kind 0's images, so no state is found.
    EXPECT_EQ(StateOfImage(0, 5), -1);
    // A row of kind 2 that gets drawn figures (kind 6) keeps its state.
    EXPECT_EQ(RestateImage(9, 6), 13);
    EXPECT_EQ(RestateImage(10, 6), 14);
    EXPECT_EQ(RestateImage(11, 6), 11);
    // Image 12 is kind 2's loaded checked image, so kind 0 gets its loaded checked image, 4.
    // Likewise, kind 1's loaded 7 becomes kind 4's loaded 3.
    EXPECT_EQ(RestateImage(12, 0), 4);
    EXPECT_EQ(RestateImage(7, 4), 3);
    // Image 0 is in no kind's row of the table, and it gives kind 1's plain image, 5.
    EXPECT_EQ(RestateImage(0, 1), 5);
}

TEST(RowItems, RefreshedKindAndFigureMask)
{
    // A row without figures keeps its kind of 1, and its figure mask is 0.
    CRowRecord row(1, "a.bmp", 0, "");
    EXPECT_EQ(RefreshedKind(row), 1);
    EXPECT_EQ(row.FigureGroupMask(), 0);
    row.m_dots.push_back(Vec2());
    row.m_hshapes.push_back(CPointRun{{Vec2(), Vec2(), Vec2()}});
    row.m_refPoints.assign(2, Vec2());
    row.m_chains.push_back(CPointRun{{Vec2(), Vec2()}});
    // Adding dots, H-shapes, reference points and a chain raises the kind to 5. The mask gets one
    // bit for each figure group present.
    EXPECT_EQ(RefreshedKind(row), 5);
    EXPECT_EQ(row.FigureGroupMask(), 0x8 | 0x100 | 0x200 | 0x400);
    CRowRecord interval(kRowKindInterval, "No. Intval", 1, "");
    // An interval row always refreshes to kind 8.
    EXPECT_EQ(RefreshedKind(interval), 8);
}

TEST(RowItems, ItemNamesAndNumbers)
{
    // A name is a star, the kind's word, an underscore and the number padded to five digits. A
    // longer number, such as 123456, is written in full.
    EXPECT_EQ(MakeItemName(ItemName::Cell, 12), "*Cell_00012");
    EXPECT_EQ(MakeItemName(ItemName::Stereo, 3), "*Stereo_00003");
    EXPECT_EQ(MakeItemName(ItemName::Sampling, 123456), "*Sampling_123456");
    struct Case {
        const char* name;
        bool ok;
        ItemName which;
        int number;
    } cases[] = {{"*Cell_00012", true, ItemName::Cell, 12},
                 {"*Stereo_7", true, ItemName::Stereo, 7},
                 {"*Sampling_00004", true, ItemName::Sampling, 4},
                 {"*Cell_", false, ItemName::Cell, 0},
                 {"*Cell_12x", false, ItemName::Cell, 0},
                 {"Cell_00012", false, ItemName::Cell, 0},
                 {"*|fig_0001.ref", false, ItemName::Cell, 0},
                 // The digit run is cut to its last nine digits.
                 {"*Cell_99999999999", true, ItemName::Cell, 999999999}};
    for (const Case& c : cases) {
        ItemName which = ItemName::Cell;
        int number = -1;
        // `which` and `number` are preset, and they are compared only for names that parse. The
        // cases show that a name needs the leading star, at least one digit, and no characters
        // after the digits.
        EXPECT_EQ(ParseItemNameNumber(c.name, which, number), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(which, c.which) << c.name;
            EXPECT_EQ(number, c.number) << c.name;
        }
    }
    // Only the last path component's extension counts. The dot in "dir.x" gives nothing, so
    // "dir.x/clip" has an empty extension.
    EXPECT_EQ(UpperExtension("dir.x/clip.avi"), ".AVI");
    EXPECT_EQ(UpperExtension("dir.x/clip"), "");
}
