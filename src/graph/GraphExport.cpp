/*
 * Turns the graph window's curves into named columns and writes them as text in one of four
 * layouts. Layout 1 lists every value as <name>[index]=value. Layout 2 puts the profile columns
 * side by side in rows. Layout 3 writes x, y and z blocks of indexed values for a grid. Layout 4
 * writes each profile under a // heading. WriteGraphData picks the layout, builds the whole text
 * in memory and only then writes it.
 */
#include "graph/GraphExport.h"

#include "document/PointFile.h"
#include "platform/AtomicFile.h"
#include "platform/FileReports.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"

#include <algorithm>
#include <cctype>

namespace {

// Columns are told apart by their name prefix alone, so layouts 2 and 4 drop any column whose name
// starts with x_.
bool IsXColumn(const CCalcColumn& column)
{
    return column.m_strName.rfind("x_", 0) == 0;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// %lg keeps six significant digits, so 1.23456789 is written as 1.23457.
std::string Number(double value)
{
    return platform::Format("%lg", value);
}

// For name "z", index 4 and value 2.5 this appends <z>[4]=2.5 followed by CR LF.
void ValueLine(std::string& out, const char* name, std::size_t index, double value)
{
    out += '<';
    out += name;
    out += ">[";
    out += std::to_string(index);
    out += "]=";
    out += Number(value);
    out += "\r\n";
}

}  // namespace

// Type 2 and any unlisted value fall through to the tab.
const char* GraphSeparatorText(int separator)
{
    switch (separator) {
        case 0:
            return " ";
        case 1:
            return ",";
        case 3:
            return "//";
        default:
            return "\t";
    }
}

void BuildGraphColumns(const std::vector<CGraphCurve>& curves, CalcColumnList& columns,
                       GraphExportSettings& settings)
{
    columns.clear();
    settings.equalLengths = 1;
    // Counts are compared with the first curve's, so if the first curve has no points (and is
    // skipped below), every non-empty curve counts as unequal.
    const int reference = curves.empty() ? 0 : curves.front().Count();
    for (const CGraphCurve& curve : curves) {
        if (curve.Count() < 1)
            continue;
        if (curve.Count() != reference)
            settings.equalLengths = 0;
        std::vector<double> x, y;
        x.reserve(curve.m_points.size());
        y.reserve(curve.m_points.size());
        for (const GraphPoint& p : curve.m_points) {
            x.push_back(p.x);
            y.push_back(p.y);
        }
        // Each curve gives two adjacent columns named by its id; for example, id 3 gives x_3 and
        // then prof_3.
        columns.emplace_back("x_" + std::to_string(curve.m_nId), std::move(x));
        columns.emplace_back("prof_" + std::to_string(curve.m_nId), std::move(y));
    }
}

int ChooseGraphLayout(const std::string& extension, GraphExportSettings& settings)
{
    const std::string ext = Lower(extension);
    int code;
    if (ext == "dat") {
        code = settings.layout == 1 ? 3 : 1;
    } else {
        // The csv extension overwrites the separator in the kept settings, so the comma stays for
        // later exports too.
        if (ext == "csv")
            settings.separator = 1;
        code = settings.separator == 3 ? 4 : 2;
    }
    settings.lastLayout = code;
    return code;
}

std::string BuildGraphExportText(const CalcColumnList& columns, int layoutCode, int separator,
                                 int& lines)
{
    std::string out;
    lines = 0;
    if (columns.empty())
        return out;
    switch (layoutCode) {
        case 1:
            for (const CCalcColumn& column : columns)
                for (std::size_t i = 0; i < column.m_values.size(); ++i, ++lines)
                    ValueLine(out, column.m_strName.c_str(), i, column.m_values[i]);
            break;
        case 2: {
            // Rows as long as the longest profile: a shorter one leaves its field empty.
            std::vector<const CCalcColumn*> profiles;
            for (const CCalcColumn& column : columns)
                if (!IsXColumn(column))
                    profiles.push_back(&column);
            std::size_t rows = 0;
            for (const CCalcColumn* column : profiles)
                rows = std::max(rows, column->m_values.size());
            const char* sep = GraphSeparatorText(separator);
            // With profiles of 3 and 5 values, rows 3 and 4 start with an empty field followed by
            // the separator. The last field of each row ends in CR LF instead of a separator.
            for (std::size_t r = 0; r < rows; ++r, ++lines) {
                for (std::size_t k = 0; k < profiles.size(); ++k) {
                    if (r < profiles[k]->m_values.size())
                        out += Number(profiles[k]->m_values[r]);
                    out += k + 1 < profiles.size() ? sep : "\r\n";
                }
            }
            break;
        }
        case 3: {
            // Every value has an index of its own: position + column x the longest column.
            const std::size_t c = columns.size();
            std::size_t n = 0;
            for (const CCalcColumn& column : columns)
                n = std::max(n, column.m_values.size());
            // The report counts one line per column in the x and y blocks and one per value in
            // the z block.
            for (std::size_t i = 0; i < c; ++i, ++lines)
                for (std::size_t j = 0; j < n; ++j)
                    ValueLine(out, "x", j + i * n, static_cast<double>(j));
            for (std::size_t i = 0; i < c; ++i, ++lines)
                for (std::size_t j = 0; j < n; ++j)
                    ValueLine(out, "y", j + i * n, static_cast<double>(i));
            for (std::size_t k = 0; k < c; ++k)
                for (std::size_t j = 0; j < columns[k].m_values.size(); ++j, ++lines)
                    ValueLine(out, "z", j + k * n, columns[k].m_values[j]);
            break;
        }
        case 4:
            for (const CCalcColumn& column : columns) {
                if (IsXColumn(column))
                    continue;
                out += "//" + column.m_strName + "\r\n";
                for (double v : column.m_values) {
                    out += Number(v) + "\r\n";
                    ++lines;
                }
            }
            break;
        default:
            break;
    }
    return out;
}

int WriteGraphData(const std::filesystem::path& path, const std::string& extension,
                   const CalcColumnList& columns, GraphExportSettings& settings)
{
    // The layout is chosen, and settings.lastLayout updated, even when there is no data to write.
    const int code = ChooseGraphLayout(extension, settings);
    if (columns.empty()) {
        platform::MessageBox(kGraphNoDataMessage, platform::kAppCaption, platform::Icon::Warning);
        return 0;
    }
    platform::AtomicFile file(path);
    if (!file.Open()) {
        platform::ReportLoadFailure(path);
        return 0;
    }
    int lines = 0;
    {
        // The wait cursor lives only in this block, so it is gone before any failure report or
        // result message box appears.
        platform::WaitCursor wait;
        const std::string text = BuildGraphExportText(columns, code, settings.separator, lines);
        if (!file.Write(text) || !file.Commit()) {
            file.Abandon();
            platform::ReportSaveFailure(path);
            return 0;
        }
    }
    platform::MessageBox(platform::Format("グラフデータ書き込み正常終了\n%d lines in\n%s\n", lines,
                                          path.string().c_str()),
                         platform::kAppCaption, platform::Icon::Information);
    return 1;
}
