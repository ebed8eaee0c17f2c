#include "shell/PrintLayout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

PrintPlacement FitToPage(double pictureWidth, double pictureHeight, double pageWidth,
                         double pageHeight)
{
    PrintPlacement placed;
    if (!(pictureWidth > 0) || !(pictureHeight > 0) || !(pageWidth > 0) || !(pageHeight > 0))
        return placed;
    placed.scale = std::min(pageWidth / pictureWidth, pageHeight / pictureHeight);
    placed.width = pictureWidth * placed.scale;
    placed.height = pictureHeight * placed.scale;
    placed.left = (pageWidth - placed.width) / 2;
    placed.top = 0;
    return placed;
}

TablePrintPlan PlanTablePages(const TablePrintInput& input)
{
    TablePrintPlan plan;
    const std::vector<int>& widths = input.columnWidths;
    if (widths.empty() || !(input.pageWidth > 0) || !(input.pageHeight > 0))
        return plan;
    const double tableWidth = std::accumulate(
        widths.begin(), widths.end(), 0.0, [](double sum, int w) { return sum + std::max(w, 0); });
    const double minScale = std::clamp(input.minScale, 0.01, 1.0);
    plan.scale = tableWidth > 0 ? std::clamp(input.pageWidth / tableWidth, minScale, 1.0) : 1.0;

    // Bands of whole columns that fit the page at that scale; a column wider than the page
    // gets a band of its own (and is cut at the page edge).
    const double bandWidth = input.pageWidth / plan.scale;
    struct Band {
        int first, count;
    };
    std::vector<Band> bands;
    double used = 0;
    for (int c = 0; c < static_cast<int>(widths.size()); ++c) {
        const double w = std::max(widths[static_cast<std::size_t>(c)], 0);
        if (bands.empty() || (used + w > bandWidth + 1e-9 && used > 0)) {
            bands.push_back({c, 0});
            used = 0;
        }
        ++bands.back().count;
        used += w;
    }

    // Rows per page below the header; at least one, so every row gets printed.
    const double pageRows = (input.pageHeight / plan.scale - std::max(input.headerHeight, 0)) /
                            std::max(input.rowHeight, 1);
    const int perPage = std::max(1, static_cast<int>(std::floor(pageRows + 1e-9)));
    const int rows = std::max(input.rowCount, 0);
    int first = 0;
    do {
        const int count = std::min(perPage, rows - first);
        for (const Band& band : bands)
            plan.pages.push_back({first, count, band.first, band.count});
        first += perPage;
    } while (first < rows);
    return plan;
}
