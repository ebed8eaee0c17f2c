#pragma once
// Where things go on printed pages, without a printer: the image view's picture fitted to the
// page, and the row list's table cut into pages of rows and, when it is too wide even at the
// smallest scale, into bands of columns. Sizes are in one unit of the caller's choosing (the
// row list uses its own screen pixels, the image view the printer's).

#include <vector>

struct PrintPlacement {
    double scale = 0;  // page units per picture unit; 0 when there is nothing to place
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

// The largest scale at which the whole picture fits the page, keeping its aspect ratio;
// centred across the page, at its top.
PrintPlacement FitToPage(double pictureWidth, double pictureHeight, double pageWidth,
                         double pageHeight);

struct TablePrintInput {
    std::vector<int> columnWidths;  // the shown columns, left to right
    int headerHeight = 0;
    int rowHeight = 1;
    int rowCount = 0;
    double pageWidth = 0;
    double pageHeight = 0;
    // The table shrinks to the page width, but not below this; wider tables go on as bands.
    double minScale = 0.6;
};

struct TablePage {
    int firstRow = 0;
    int rowCount = 0;
    int firstColumn = 0;  // index into columnWidths
    int columnCount = 0;
};

struct TablePrintPlan {
    double scale = 1;  // page units per table unit, at most 1
    std::vector<TablePage> pages;
};

// Pages in reading order: the rows of a page, band after band, then the next rows. Each page
// repeats the header; a table without rows still gets its header page; one without columns
// gets no page.
TablePrintPlan PlanTablePages(const TablePrintInput& input);
