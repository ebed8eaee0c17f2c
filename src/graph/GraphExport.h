#pragma once
// The graph window's export of its curves: the curves become result columns ("x_<id>" and
// "prof_<id>"), written in one of four layouts chosen by the file's extension and the export
// dialog's separator and layout. Lines end in CR LF; numbers are written in the C locale.

#include "calc/CalcColumn.h"
#include "graph/PlotScale.h"

#include <filesystem>
#include <string>
#include <vector>

// The export dialog's choices, kept by the graph frame between exports (not in the profile).
struct GraphExportSettings {
    int separator = 2;     // 0 space, 1 comma, 2 tab, 3 serial ("//")
    int layout = 0;        // 0 normal, 1 three-dimensional (".dat" files)
    int lastLayout = 1;    // layout code 1 .. 4 of the last export
    int equalLengths = 1;  // set by the last column build
    int comment = 1;
    int header = 1;
};

// Separator texts by separator type.
const char* GraphSeparatorText(int separator);

// Columns x_<id> and prof_<id> per curve with points; sets settings.equalLengths.
void BuildGraphColumns(const std::vector<CGraphCurve>& curves, CalcColumnList& columns,
                       GraphExportSettings& settings);

// The layout code for an extension (without its dot; case ignored): 1 or 3 for "dat", else 2,
// or 4 with the serial separator. A "csv" extension sets the comma separator first.
int ChooseGraphLayout(const std::string& extension, GraphExportSettings& settings);

// The file's bytes in a layout; `lines` receives the number of lines the report gives: the lines
// written, except that layout 4 leaves out its headings and layout 3 counts one line per column
// in its x and y blocks.
std::string BuildGraphExportText(const CalcColumnList& columns, int layoutCode, int separator,
                                 int& lines);

// Chooses the layout, writes the file through a temporary file and a rename, and reports the
// outcome in a message box. 1 when written; 0 after the message (no data, open or write
// failure: the previous file is left whole).
int WriteGraphData(const std::filesystem::path& path, const std::string& extension,
                   const CalcColumnList& columns, GraphExportSettings& settings);

inline constexpr const char* kGraphNoDataMessage = "グラフデータがありません！\n";
inline constexpr const char* kGraphExportFilter =
    "Plotra Data Files(*.dat)|*.dat|Text Files(*.txt)|*.txt|CSV Files(*.csv)|*.csv|All "
    "Files(*.*)|*.*||";
