/*
 * Tests graph export from plotted curves. BuildGraphColumns turns each non-empty curve into an x_
 * and a prof_ column and records whether all lengths agree. ChooseGraphLayout picks a layout code
 * from the file extension and the settings, and may change the settings. BuildGraphExportText
 * renders the columns in that layout and counts the lines it reports, and WriteGraphData writes
 * the file and reports the result through the UI. Expected output is given as literal CRLF text,
 * and one test reads the written files back with numpy under a comma-decimal locale.
 */
#include "graph/GraphExport.h"
#include "platform/Ui.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using testsupport::ReadFile;
using testsupport::TempDir;

// The first curve has three points at x = -1 .. 1 with id 0. The second has `secondCount` points
// (i, 10 + i) with id 1, so lengths can be made to differ.
std::vector<CGraphCurve> TwoCurves(int secondCount = 3)
{
    std::vector<CGraphCurve> curves;
    curves.emplace_back(std::vector<GraphPoint>{{-1, 0.5}, {0, 1.25}, {1, 2}}, 0, 0xFF);
    std::vector<GraphPoint> second;
    for (int i = 0; i < secondCount; ++i)
        second.push_back({double(i), 10.0 + i});
    curves.emplace_back(std::move(second), 1, 0xFF00);
    return curves;
}

TEST(GraphExport, ColumnsFromCurves)
{
    GraphExportSettings settings;
    CalcColumnList columns;
    auto curves = TwoCurves();
    // An empty curve adds no columns, and lengths are still judged equal. The column names carry
    // each curve's id (x_0, prof_1).
    curves.emplace_back(std::vector<GraphPoint>{}, 7, 0);
    BuildGraphColumns(curves, columns, settings);
    ASSERT_EQ(columns.size(), 4u);
    EXPECT_EQ(columns[0].m_strName, "x_0");
    EXPECT_EQ(columns[3].m_strName, "prof_1");
    EXPECT_EQ(settings.equalLengths, 1);
    // Three points against five makes the lengths unequal.
    BuildGraphColumns(TwoCurves(5), columns, settings);
    EXPECT_EQ(settings.equalLengths, 0);
}

// The export's cases as one table of expected files.
TEST(GraphExport, LayoutsAsExpectedFiles)
{
    // Each case gives the extension, separator and layout settings, the expected layout code, the
    // reported line count and the exact text.
    struct Case {
        const char* name;
        int curvesSecond;
        const char* ext;
        int separator;
        int layout;
        int code;
        int lines;
        const char* text;
    } cases[] = {
        {"txt tab", 3, "txt", 2, 0, 2, 3, "0.5\t10\r\n1.25\t11\r\n2\t12\r\n"},
        {"dat normal", 3, "dat", 2, 0, 1, 12,
         "<x_0>[0]=-1\r\n<x_0>[1]=0\r\n<x_0>[2]=1\r\n<prof_0>[0]=0.5\r\n<prof_0>[1]=1.25\r\n"
         "<prof_0>[2]=2\r\n<x_1>[0]=0\r\n<x_1>[1]=1\r\n<x_1>[2]=2\r\n<prof_1>[0]=10\r\n"
         "<prof_1>[1]=11\r\n<prof_1>[2]=12\r\n"},
        {"csv forces comma", 3, "CSV", 0, 0, 2, 3, "0.5,10\r\n1.25,11\r\n2,12\r\n"},
        {"other extension, space", 3, "", 0, 0, 2, 3, "0.5 10\r\n1.25 11\r\n2 12\r\n"},
        {"serial", 2, "txt", 3, 0, 4, 5,
         "//prof_0\r\n0.5\r\n1.25\r\n2\r\n//prof_1\r\n10\r\n11\r\n"},
        {"csv, different lengths", 2, "csv", 3, 0, 2, 3, "0.5,10\r\n1.25,11\r\n2,\r\n"},
    };
    for (const Case& c : cases) {
        GraphExportSettings settings;
        settings.separator = c.separator;
        settings.layout = c.layout;
        CalcColumnList columns;
        BuildGraphColumns(TwoCurves(c.curvesSecond), columns, settings);
        const int code = ChooseGraphLayout(c.ext, settings);
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_EQ(settings.lastLayout, c.code) << c.name;
        int lines = 0;
        EXPECT_EQ(BuildGraphExportText(columns, code, settings.separator, lines), c.text) << c.name;
        EXPECT_EQ(lines, c.lines) << c.name;
    }
    GraphExportSettings csv;
    csv.separator = 2;
    ChooseGraphLayout("csv", csv);
    // A csv extension writes the comma separator (1) into the settings, so it carries over to the
    // next export.
    EXPECT_EQ(csv.separator, 1);  // kept for the next export
}

TEST(GraphExport, ThreeDimensionalBlocksHaveAnIndexPerValue)
{
    GraphExportSettings settings;
    settings.layout = 1;
    CalcColumnList columns;
    BuildGraphColumns(TwoCurves(), columns, settings);  // 4 columns of 3 values
    const int code = ChooseGraphLayout("dat", settings);
    // Layout 1 with a dat extension selects the three-dimensional block layout, code 3.
    ASSERT_EQ(code, 3);
    int lines = 0;
    const std::string text = BuildGraphExportText(columns, code, 0, lines);
    std::map<char, std::set<std::string>> indexes;
    int written = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        const std::string line = text.substr(at, end - at);
        // line[1] is the block letter just inside the leading '<'; the part before '=' identifies
        // the entry within that block.
        indexes[line[1]].insert(line.substr(0, line.find('=')));
        ++written;
        at = end + 2;
    }
    // Three blocks (x, y, z) of 12 values each make 36 lines.
    EXPECT_EQ(written, 3 * 12);
    // The report counts one line per column in the x and y blocks, one per value in z.
    EXPECT_EQ(lines, 4 + 4 + 12);

    // One curve: 2 columns of 3 values are reported as 10 lines.
    std::vector<CGraphCurve> one = TwoCurves();
    one.pop_back();
    BuildGraphColumns(one, columns, settings);
    BuildGraphExportText(columns, code, 0, lines);
    // With one curve, the count is 2 + 2 + 6 = 10, one per column in x and y plus one per value in
    // z.
    EXPECT_EQ(lines, 10);
    // Checks the index sets collected from the two-curve text, gathered before `one` was exported.
    for (char block : {'x', 'y', 'z'})
        EXPECT_EQ(indexes[block].size(), 12u) << block;
}

TEST(GraphExport, WritesAtomicallyAndReports)
{
    platform::ScopedRecordingUi ui;
    TempDir dir;
    GraphExportSettings settings;
    CalcColumnList columns;
    // With no columns, nothing is written: the call returns 0, raises the no-data message and
    // creates no file.
    EXPECT_EQ(WriteGraphData(dir / "none.txt", "txt", columns, settings), 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kGraphNoDataMessage);
    EXPECT_FALSE(std::filesystem::exists(dir / "none.txt"));

    BuildGraphColumns(TwoCurves(), columns, settings);
    ui.Clear();
    ASSERT_EQ(WriteGraphData(dir / "p.txt", "txt", columns, settings), 1);
    EXPECT_EQ(ReadFile(dir / "p.txt"), "0.5\t10\r\n1.25\t11\r\n2\t12\r\n");
    ASSERT_EQ(ui.messages.size(), 1u);
    // The success report states the count, here "3 lines in".
    EXPECT_NE(ui.messages[0].text.find("3 lines in"), std::string::npos);

    // A target that is no file: it cannot be opened for writing, as the platform says, and what
    // was there is left whole.
    std::filesystem::create_directory(dir / "taken.txt");
    testsupport::WriteFile(dir / "taken.txt" / "keep", "x");
    ui.Clear();
    EXPECT_EQ(WriteGraphData(dir / "taken.txt", "txt", columns, settings), 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("ﾄﾞｷｭﾒﾝﾄを開くことに失敗しました。"), std::string::npos);
    EXPECT_EQ(ReadFile(dir / "taken.txt" / "keep"), "x");
    // A folder that does not exist: the open failure.
    ui.Clear();
    EXPECT_EQ(WriteGraphData(dir / "no" / "p.txt", "txt", columns, settings), 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("ﾄﾞｷｭﾒﾝﾄを開くことに失敗しました。"), std::string::npos);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              2);  // p.txt and taken.txt: no temporary file left behind
}

// Under the German locale the decimal separator is a comma. numpy reading both files with '.'
// decimals shows the export ignores the process locale.
TEST(GraphExport, NumpyReadsThePlottedValuesInAnyLocale)
{
    REQUIRE_PYTHON_MODULE("numpy");
    platform::ScopedRecordingUi ui;
    TempDir dir;
    GraphExportSettings settings;
    CalcColumnList columns;
    std::vector<CGraphCurve> curves;
    std::vector<GraphPoint> a, b;
    for (int i = 0; i < 50; ++i) {
        a.push_back({double(i - 25), 0.001 * i * i + 1e-7});
        b.push_back({double(i - 25), 255.0 / (i + 1)});
    }
    curves.emplace_back(a, 0, 0);
    curves.emplace_back(b, 1, 0);
    BuildGraphColumns(curves, columns, settings);
    // If that locale is not installed, setlocale leaves the locale unchanged and the check runs in
    // the C locale.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    settings.separator = 1;
    ASSERT_EQ(WriteGraphData(dir / "p.csv", "csv", columns, settings), 1);
    settings.separator = 2;
    ASSERT_EQ(WriteGraphData(dir / "p.txt", "txt", columns, settings), 1);
    // Set back to "C" so the rest of the process does not run under the German locale.
    std::setlocale(LC_ALL, "C");
    const char* script = R"(
import sys, numpy as np
for path, sep in ((sys.argv[1], ','), (sys.argv[2], None)):
    d = np.loadtxt(path, delimiter=sep)
    print(' '.join('%.17g' % v for v in d.ravel()))
)";
    auto result =
        testsupport::RunPython(script, {(dir / "p.csv").string(), (dir / "p.txt").string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::istringstream in(result.out);
    for (int file = 0; file < 2; ++file)
        for (int i = 0; i < 50; ++i) {
            double x, y;
            // Each line holds only the two y values; the x columns are not written in this layout.
            ASSERT_TRUE(in >> x >> y);
            // %lg keeps six significant digits
            EXPECT_NEAR(x, a[i].y, 1e-5 * std::abs(a[i].y) + 1e-12);
            EXPECT_NEAR(y, b[i].y, 1e-5 * b[i].y);
        }
}

}  // namespace
