#include "shell/PrintLayout.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

TEST(PrintLayout, PicturesFitThePageKeepingTheirShape)
{
    struct Case {
        double w, h, pageW, pageH;
        double scale, left, width, height;
    };
    const Case cases[] = {
        // wide picture on a portrait page: the width decides, centred, at the top
        {800, 600, 4000, 6000, 5.0, 0, 4000, 3000},
        // tall picture: the height decides and it is centred across
        {100, 400, 4000, 6000, 15.0, 1250, 1500, 6000},
        // larger than the page: shrinks
        {8000, 1000, 4000, 6000, 0.5, 0, 4000, 500},
        // exactly the page
        {4000, 6000, 4000, 6000, 1.0, 0, 4000, 6000},
    };
    for (const Case& c : cases) {
        const PrintPlacement p = FitToPage(c.w, c.h, c.pageW, c.pageH);
        EXPECT_DOUBLE_EQ(p.scale, c.scale) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(p.left, c.left) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(p.top, 0);
        EXPECT_DOUBLE_EQ(p.width, c.width);
        EXPECT_DOUBLE_EQ(p.height, c.height);
        EXPECT_LE(p.left + p.width, c.pageW + 1e-9);
        EXPECT_LE(p.height, c.pageH + 1e-9);
    }
    // Nothing to place, or no page.
    EXPECT_EQ(FitToPage(0, 600, 4000, 6000).scale, 0);
    EXPECT_EQ(FitToPage(800, 600, 0, 6000).scale, 0);
}

namespace {

// The row list's columns at their start widths.
const std::vector<int> kListColumns = {95, 110, 35, 50, 30, 30, 25, 30, 50,
                                       30, 200, 50, 50, 50, 50, 50, 50, 50};

TablePrintInput Table(int rows, double pageW, double pageH)
{
    TablePrintInput in;
    in.columnWidths = kListColumns;
    in.headerHeight = 24;
    in.rowHeight = 20;
    in.rowCount = rows;
    in.pageWidth = pageW;
    in.pageHeight = pageH;
    return in;
}

// Every row and every column is on exactly one page of each row or column group.
void ExpectEveryCellOnce(const TablePrintInput& in, const TablePrintPlan& plan)
{
    std::vector<int> cells(static_cast<std::size_t>(in.rowCount * in.columnWidths.size()), 0);
    for (const TablePage& p : plan.pages)
        for (int r = p.firstRow; r < p.firstRow + p.rowCount; ++r)
            for (int c = p.firstColumn; c < p.firstColumn + p.columnCount; ++c)
                ++cells[static_cast<std::size_t>(r) * in.columnWidths.size() +
                        static_cast<std::size_t>(c)];
    for (std::size_t i = 0; i < cells.size(); ++i)
        ASSERT_EQ(cells[i], 1) << "row " << i / in.columnWidths.size() << " column "
                               << i % in.columnWidths.size();
}

}  // namespace

TEST(PrintLayout, ALongListGoesOnSeveralPagesWithFullPagesFirst)
{
    // An A4 page's printable area in 96-dpi pixels is about 720 x 1060; the list (1035 wide)
    // shrinks to the width.
    const TablePrintInput in = Table(200, 720, 1060);
    const TablePrintPlan plan = PlanTablePages(in);
    EXPECT_NEAR(plan.scale, 720.0 / 1035.0, 1e-12);
    const int perPage = static_cast<int>((1060 / plan.scale - 24) / 20);
    ASSERT_EQ(static_cast<int>(plan.pages.size()), (200 + perPage - 1) / perPage);
    for (std::size_t i = 0; i < plan.pages.size(); ++i) {
        const TablePage& p = plan.pages[i];
        EXPECT_EQ(p.firstRow, static_cast<int>(i) * perPage);
        EXPECT_EQ(p.firstColumn, 0);
        EXPECT_EQ(p.columnCount, 18);
        // header and rows stay on the page
        EXPECT_LE((24 + p.rowCount * 20) * plan.scale, 1060 + 1e-9);
        if (i + 1 < plan.pages.size())
            EXPECT_EQ(p.rowCount, perPage);
    }
    ExpectEveryCellOnce(in, plan);
}

TEST(PrintLayout, ANarrowListKeepsItsSizeAndASmallOneTakesOnePage)
{
    TablePrintInput in = Table(3, 2000, 1000);
    const TablePrintPlan plan = PlanTablePages(in);
    EXPECT_DOUBLE_EQ(plan.scale, 1.0);  // never enlarged
    ASSERT_EQ(plan.pages.size(), 1u);
    EXPECT_EQ(plan.pages[0].rowCount, 3);
    EXPECT_EQ(plan.pages[0].columnCount, 18);

    // Rows exactly filling a page leave no empty page after them.
    in.rowCount = (1000 - 24) / 20;
    EXPECT_EQ(PlanTablePages(in).pages.size(), 1u);
    in.rowCount += 1;
    EXPECT_EQ(PlanTablePages(in).pages.size(), 2u);
}

TEST(PrintLayout, ATableTooWideForTheSmallestScaleGoesOnInBandsOfWholeColumns)
{
    TablePrintInput in = Table(50, 400, 600);
    in.columnWidths[10] = 900;  // a widened comment column
    const TablePrintPlan plan = PlanTablePages(in);
    EXPECT_DOUBLE_EQ(plan.scale, in.minScale);
    const double band = 400 / plan.scale;
    // Reading order: the bands of the first rows, then the next rows.
    ASSERT_GE(plan.pages.size(), 2u);
    int bands = 0;
    while (bands < static_cast<int>(plan.pages.size()) && plan.pages[bands].firstRow == 0)
        ++bands;
    ASSERT_GE(bands, 2);
    int column = 0;
    for (int b = 0; b < bands; ++b) {
        const TablePage& p = plan.pages[static_cast<std::size_t>(b)];
        EXPECT_EQ(p.firstColumn, column);
        const auto begin = in.columnWidths.begin() + p.firstColumn;
        const int width = std::accumulate(begin, begin + p.columnCount, 0);
        // whole columns that fit, or one column alone that is wider than the page
        EXPECT_TRUE(width <= band || p.columnCount == 1) << "band " << b;
        column += p.columnCount;
    }
    EXPECT_EQ(column, 18);
    ExpectEveryCellOnce(in, plan);
}

TEST(PrintLayout, EdgeCases)
{
    // No rows: the header alone, one page per band.
    TablePrintPlan plan = PlanTablePages(Table(0, 720, 1060));
    ASSERT_EQ(plan.pages.size(), 1u);
    EXPECT_EQ(plan.pages[0].rowCount, 0);
    // A page lower than header and a row still prints one row per page.
    plan = PlanTablePages(Table(3, 720, 10));
    ASSERT_EQ(plan.pages.size(), 3u);
    EXPECT_EQ(plan.pages[2].firstRow, 2);
    EXPECT_EQ(plan.pages[2].rowCount, 1);
    // No columns or no page: nothing to print.
    TablePrintInput none = Table(5, 720, 1060);
    none.columnWidths.clear();
    EXPECT_TRUE(PlanTablePages(none).pages.empty());
    EXPECT_TRUE(PlanTablePages(Table(5, 0, 1060)).pages.empty());
}
