/*
 * Tests CCalcV::WriteResults, which writes a header plus named numeric columns to a file. It picks
 * a layout (columns, rows, serial, ".dat" values or grid, sibling sets) from the extension and the
 * writer's flags, ends every line with CR LF, and writes CP932 unless some text does not fit, in
 * which case it writes UTF-8 after a byte-order mark. The fixture wires a CCalcV to fixed source
 * folders and scripted prompts. Write derives the extension from the file name and returns the
 * bytes on disk, and the prompts and recorded UI messages show how each outcome is reported.
 * Several cases compare whole files with golden copies.
 */
#include "calc/CalcSettings.h"
#include "calc/ResultHeader.h"
#include "calc/ResultWriter.h"
#include "CalcTestSupport.h"
#include "platform/Text.h"

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <sys/resource.h>

#include <gtest/gtest.h>

using calctest::Column;
using platform::Answer;

namespace {

class ResultWriterTest : public ::testing::Test {
protected:
    // m_source and m_prompts are declared before m_calc, so both are already constructed when
    // their addresses are handed over.
    ResultWriterTest() : m_calc(&m_source, &m_prompts)
    {
        // The image folder holds non-ASCII text, which the UTF-8 golden case checks in its
        // "*Folder:" line.
        m_source.m_strImageFolder = "/data/画像/";
        m_source.m_strPointFileName = "p.zvh";
        m_source.m_strFileListFolder = "/data/in/";
    }
    // g_bSiblingFormat is a global that tests switch on, so it is cleared to keep later tests in
    // the plain format.
    ~ResultWriterTest() override { g_bSiblingFormat = 0; }

    std::string Path(std::string_view name) const { return (m_dir / name).string(); }
    std::string Write(std::string_view name, const CalcColumnList& columns, int kind = 6,
                      int append = 0)
    {
        // The extension is what follows the last '.'. For "r.CSV" it is "CSV", and for a name
        // without a dot, npos + 1 wraps to 0 and the whole name is used.
        std::string ext(name.substr(name.rfind('.') + 1));
        // The fifth argument 0 keeps messages on, and the result (1 on success, 0 on failure) is
        // kept for the tests to check.
        m_result = m_calc.WriteResults(Path(name), ext, columns, kind, 0, append);
        return testsupport::ReadFile(Path(name));
    }
    // Compares with tests/data/calc/<name>; ZORVEL_UPDATE_GOLDEN=1 rewrites the golden file.
    void ExpectGolden(std::string_view name, const std::string& bytes)
    {
        const auto golden = testsupport::DataPath("calc/" + std::string(name));
        // When the variable is set, the golden file is rewritten first, so the comparison that
        // follows passes by construction.
        if (std::getenv("ZORVEL_UPDATE_GOLDEN"))
            testsupport::WriteFile(golden, bytes);
        EXPECT_EQ(bytes, testsupport::ReadFile(golden)) << name;
    }
    std::string LastText() const
    {
        // Returns an empty string when no prompt was shown, so checks never index an empty vector.
        return m_prompts.texts.empty() ? std::string() : m_prompts.texts.back();
    }

    // The two columns differ in length (3 and 5 values), one name is non-ASCII, and the values
    // need exponent notation, which together exercise empty cells, encoding and number format.
    static CalcColumnList Ab()
    {
        CalcColumnList c;
        c.push_back(Column("a", {1, 2.5, -3e-05}));
        c.push_back(Column("長さ", {10, 20, 30, 1e10, 0.1}));
        return c;
    }
    // Alternating s/c columns whose names carry "=" and whose pairs differ in length, which is the
    // input that sibling sets are built from.
    static CalcColumnList Pairs()
    {
        CalcColumnList c;
        c.push_back(Column("s(t=0)", {0, 0.5}));
        c.push_back(Column("c(t=0)", {0.25, -0.125}));
        c.push_back(Column("s(t=1)", {0, 0.5, 1}));
        c.push_back(Column("c(t=1)", {1, 2, 3}));
        return c;
    }

    testsupport::TempDir m_dir;
    platform::ScopedRecordingUi m_ui;
    calctest::ScriptedPrompts m_prompts;
    CCalcSourceData m_source;
    CCalcV m_calc;
    int m_result = -1;
};

}  // namespace

TEST_F(ResultWriterTest, EveryLayoutAndExtensionMatchesItsGoldenFile)
{
    // Each case sets the writer's flags, the sibling global, the columns, the result kind and the
    // layout the writer must report.
    struct Case {
        const char* name;
        int separator, grid, transpose, comment, columnHeader, sibling;
        CalcColumnList columns;
        int kind;
        int layout;
    };
    CalcColumnList grid;
    grid.push_back(Column("z0", {1, 2}));
    grid.push_back(Column("z1", {3, 4}));
    CalcColumnList serial;
    serial.push_back(Column("x_0", {9, 8}));
    serial.push_back(Column("y_0", {1.5, 2.5}));
    CalcColumnList wide;
    wide.push_back(Column("한", {1}));
    wide.push_back(Column("b", {2, 3}));
    std::vector<Case> cases;
    cases.push_back({"columns_tab.txt", SEP_TAB, 0, 0, 1, 1, 0, Ab(), 6, LAYOUT_COLUMNS});
    // Although this case asks for tab separators, the ".csv" extension makes the writer use
    // commas.
    cases.push_back({"columns.csv", SEP_TAB, 0, 0, 1, 1, 0, Ab(), 6, LAYOUT_COLUMNS});
    cases.push_back({"rows_space.txt", SEP_SPACE, 0, 1, 1, 0, 0, Ab(), 6, LAYOUT_ROWS});
    cases.push_back({"serial.txt", SEP_SERIAL, 0, 0, 0, 1, 0, serial, 6, LAYOUT_SERIAL});
    cases.push_back({"values.dat", SEP_TAB, 0, 0, 1, 1, 0, Ab(), 6, LAYOUT_DAT_VALUES});
    cases.push_back({"grid.dat", SEP_TAB, 1, 0, 1, 1, 0, grid, 6, LAYOUT_DAT_GRID});
    cases.push_back({"pairs.dat", SEP_COMMA, 0, 0, 1, 1, 1, Pairs(), 0, LAYOUT_DAT_VALUES});
    cases.push_back({"pairs.txt", SEP_TAB, 0, 0, 0, 1, 1, Pairs(), 0, LAYOUT_COLUMNS});
    cases.push_back({"utf8.txt", SEP_TAB, 0, 0, 1, 1, 0, wide, 4, LAYOUT_COLUMNS});
    for (Case& c : cases) {
        m_calc.m_nSeparator = c.separator;
        m_calc.m_b3DGrid = c.grid;
        m_calc.m_bTranspose = c.transpose;
        m_calc.m_bComment = c.comment;
        m_calc.m_bColumnHeader = c.columnHeader;
        // The layout is reset before every case, so a value left behind by the previous case
        // cannot carry over.
        m_calc.m_nLastLayout = LAYOUT_DAT_VALUES;
        g_bSiblingFormat = c.sibling;
        const std::string bytes = Write(c.name, c.columns, c.kind);
        EXPECT_EQ(m_result, 1) << c.name;
        EXPECT_EQ(m_calc.m_nLastLayout, c.layout) << c.name;
        ExpectGolden(c.name, bytes);
        // CR LF only
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\n') {
                ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << c.name << " at " << i;
            }
        }
    }
    // text in CP932 (the half-width "､" is one byte), or UTF-8 when a character does not fit
    const std::string pairs = testsupport::ReadFile(Path("pairs.dat"));
    EXPECT_NE(pairs.find("*\x91g\x94\xd4\xa4\x95\\\x8e\xa6\x97\xa6 0 -1 1 7\r\n"),
              std::string::npos);
    EXPECT_TRUE(platform::IsValidUtf8(testsupport::ReadFile(Path("utf8.txt"))));
    EXPECT_NE(testsupport::ReadFile(Path("utf8.txt")).find("*Folder: /data/画像/\r\n"),
              std::string::npos);
}

TEST_F(ResultWriterTest, FilesReadBackToTheSameNumbersUnderAGermanLocale)
{
    REQUIRE_PYTHON_MODULE("numpy");
    // The string returned by the query can be overwritten by the next setlocale call, so it is
    // copied into saved before the locale is switched.
    const char* old = std::setlocale(LC_ALL, nullptr);
    const std::string saved = old ? old : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
        // ToolsRequired turns a missing locale into a failure instead of a skip.
        if (testsupport::ToolsRequired())
            FAIL() << "de_DE.UTF-8 locale missing";
        GTEST_SKIP() << "de_DE.UTF-8 not generated (scripts/install-deps makes it)";
    }
    CalcColumnList columns;
    columns.push_back(Column("x", {0.5, 1.25, -2.75e-07, 123456789}));
    columns.push_back(Column("長さ", {1e300, -0.001, 3.14159265, 42}));
    m_calc.m_nSeparator = SEP_SPACE;
    // The files are written while the locale's decimal separator is a comma, so the readers below
    // only succeed if the numbers are written with '.'.
    Write("t.txt", columns);
    Write("t.csv", columns);
    Write("t.dat", columns);
    m_calc.m_nSeparator = SEP_SPACE;  // the csv file chose commas
    m_calc.m_bTranspose = 1;
    Write("rows.txt", columns);
    // The original locale is restored before the checks so later output in this process is
    // unaffected.
    std::setlocale(LC_ALL, saved.c_str());

    // Python reads back the four files, each in its own way: loadtxt for the text file, csv for
    // the comma file, the "<name>[i]=value" lines for ".dat", and name-led rows transposed back
    // for rows.txt. It prints each file's values row by row.
    auto r = testsupport::RunTool({"env", "LC_ALL=de_DE.UTF-8", testsupport::Python(), "-c", R"(
import sys, csv, io, re, numpy as np
d = sys.argv[1]
def text(name):
    return open(d + '/' + name, 'rb').read().decode('cp932')
body = [l for l in text('t.txt').splitlines() if not l.startswith('*')]
a = np.loadtxt(io.StringIO('\n'.join(body)), skiprows=1)
rows = [r for r in csv.reader(io.StringIO(text('t.csv'))) if r and not r[0].startswith('*')]
b = np.array([[float(v) for v in r] for r in rows[1:]])
vals = {}
for l in text('t.dat').splitlines():
    m = re.match(r'<(.*)>\[(\d+)\]=(.*)', l)
    if m:
        vals.setdefault(m.group(1), []).append(float(m.group(3)))
c = np.array([vals['x'], vals['長さ']]).T
t = [l.split(' ') for l in text('rows.txt').splitlines() if not l.startswith('*')]
e = np.array([[float(v) for v in r[1:]] for r in t]).T
for m in (a, b, c, e):
    print(' '.join(repr(float(v)) for v in m.ravel()))
)",
                                   m_dir.Path().string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Each file gives the same eight values, in the order x then 長さ per row, rounded to %lg's six
    // significant digits: 3.14159265 reads back as 3.14159 and 123456789 as 1.23457e+08.
    const std::vector<double> expected = {0.5,       1e300,   1.25,        -0.001,
                                          -2.75e-07, 3.14159, 1.23457e+08, 42};
    std::vector<double> got = calctest::ParseValues(r.out);
    // Four files of eight values each make 32 numbers.
    ASSERT_EQ(got.size(), 4 * expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_DOUBLE_EQ(got[i], expected[i % expected.size()]) << i;
}

TEST_F(ResultWriterTest, NumbersAreThePrintfGeneralFormInTheCLocale)
{
    CalcColumnList columns;
    // The set covers signed zero, the smallest subnormal, rounding at six digits (99999.95) and
    // the switch between fixed and exponent forms.
    std::vector<double> values = {0,       -0.0,    1,       0.1,       1e-5,        123456,
                                  1234567, 1e300,   -1e-300, 5e-324,    0.000123456, 99999.95,
                                  1.0 / 3, 2.0 / 3, 1e15,    -123.456e7};
    columns.push_back(Column("v", values));
    // With no header and no name row, the file holds only one value per line.
    m_calc.m_bComment = 0;
    m_calc.m_bColumnHeader = 0;
    const std::string bytes = Write("n.txt", columns);
    std::string expected;
    for (double v : values)
        expected += platform::Format("%lg\r\n", v);
    EXPECT_EQ(bytes, expected);
}

TEST_F(ResultWriterTest, ShorterColumnsLeaveEmptyCellsAndTheCountSkipsTheNameRow)
{
    m_calc.m_nSeparator = SEP_COMMA;
    m_calc.m_bComment = 0;
    std::string bytes = Write("ab.txt", Ab());
    EXPECT_EQ(platform::DecodeText(bytes),
              "a,長さ\r\n1,10\r\n2.5,20\r\n-3e-05,30\r\n,1e+10\r\n,0.1\r\n");
    // 5 rows plus the header writer's 9
    EXPECT_EQ(LastText(), "計算結果書き込み正常終了\n14 lines in\n" + Path("ab.txt") + "\n");
    // A successful write ends with an information prompt.
    EXPECT_EQ(m_prompts.icons.back(), platform::Icon::Information);
}

TEST_F(ResultWriterTest, AnUpperCaseCsvIsWrittenWithCommasAndPresetsTheComma)
{
    m_calc.m_nSeparator = SEP_TAB;
    m_calc.m_bComment = 0;
    // Extensions are matched without regard to case: "CSV" still selects commas and is stored as
    // the separator for later writes.
    std::string bytes = Write("r.CSV", Ab());
    // The name 長さ appears in the header as CP932 bytes, not UTF-8.
    EXPECT_EQ(bytes.substr(0, 12), "a,\x92\xb7\x82\xb3\r\n1,10");
    EXPECT_EQ(m_calc.m_nSeparator, SEP_COMMA);
    EXPECT_EQ(m_calc.m_nLastLayout, LAYOUT_COLUMNS);
}

TEST_F(ResultWriterTest, SerialAndRowLayoutsFollowTheirRules)
{
    CalcColumnList c;
    c.push_back(Column("x_0", {1, 2}));
    c.push_back(Column("y_0", {3, 4}));
    m_calc.m_nSeparator = SEP_SERIAL;
    m_calc.m_bComment = 0;
    // The serial layout writes only the second column, as "//" plus its name followed by one value
    // per line. The x column is left out of the file.
    EXPECT_EQ(Write("s.txt", c), "//y_0\r\n3\r\n4\r\n");
    // Eleven lines are the two values plus the nine header lines. The "//" name line is not
    // counted.
    EXPECT_EQ(LastText(), "計算結果書き込み正常終了\n11 lines in\n" + Path("s.txt") + "\n");

    CalcColumnList r;
    r.push_back(Column("one", {7}));
    r.push_back(Column("none", {}));
    m_calc.m_nSeparator = SEP_TAB;
    m_calc.m_bTranspose = 1;
    m_calc.m_bColumnHeader = 0;  // names are written anyway
    // With transpose on, each column becomes a row made of its name followed by its values, and an
    // empty column leaves just its name.
    EXPECT_EQ(Write("r.txt", r), "one\t7\r\nnone\r\n");
    EXPECT_EQ(m_calc.m_nLastLayout, LAYOUT_ROWS);
}

TEST_F(ResultWriterTest, SiblingSetsNameTheirGroups)
{
    g_bSiblingFormat = 1;
    m_calc.m_bComment = 0;
    m_calc.m_nLastLayout = LAYOUT_COLUMNS;
    // Kind 0 with pairs of columns yields the sibling format: group lines before the data, then
    // "//"-introduced data blocks.
    std::string dat = platform::DecodeText(Write("p.dat", Pairs(), 0));
    EXPECT_EQ(
        dat.substr(0, dat.find("//")),
        "*組番､表示率 0 -1 1 7\r\n*組番､表示率 1 -2 1 7\r\n*組名 0 -1 s\r\n*組名 1 -2 c(t)\r\n");
    // The sibling format switches the separator to tab.
    EXPECT_EQ(m_calc.m_nSeparator, SEP_TAB);
    EXPECT_EQ(m_calc.m_nLastLayout, LAYOUT_COLUMNS);  // kept
    EXPECT_NE(dat.find("//\tc(t=1)\r\n0\t1\r\n0.5\t2\r\n1\t3\r\n"), std::string::npos);
    EXPECT_EQ(LastText(), "計算結果書き込み正常終了\n7 lines in\n" + Path("p.dat") + "\n");

    CalcColumnList xy;
    xy.push_back(Column("X_1", {1}));
    xy.push_back(Column("Y_1", {2}));
    // An uppercase "X_1" gives the group name "X".
    EXPECT_NE(platform::DecodeText(Write("xy.dat", xy, 0)).find("*組名 0 -1 X\r\n"),
              std::string::npos);

    // a y name without "=": the names are written as they stand and the sets follow
    CalcColumnList plain;
    plain.push_back(Column("s(a)", {1, 2}));
    plain.push_back(Column("value", {3, 4}));
    std::string text = Write("plain.txt", plain, 0);
    EXPECT_EQ(text, "s(a)\tvalue\r\n//\tvalue\r\n1\t3\r\n2\t4\r\n");
    EXPECT_EQ(m_result, 1);

    // an odd number of columns, or another kind: no sets, ".dat" value lines
    CalcColumnList odd = Pairs();
    odd.pop_back();
    // With three columns the pairing fails, so the ".dat" file falls back to "<name>[index]=value"
    // lines.
    EXPECT_EQ(Write("odd.dat", odd, 0).substr(0, 13), "<s(t=0)>[0]=0");
    EXPECT_EQ(Write("kind4.dat", Pairs(), 4).substr(0, 13), "<s(t=0)>[0]=0");
}

TEST_F(ResultWriterTest, NothingToWriteOrNowhereToWriteIsReported)
{
    // no columns: the warning even when silent, and no file
    EXPECT_EQ(m_calc.WriteResults(Path("e.txt"), "txt", {}, 6, 1, 0), 0);
    EXPECT_EQ(LastText(), "計算結果がありません！\n");
    EXPECT_EQ(m_prompts.icons.back(), platform::Icon::Warning);
    EXPECT_FALSE(std::filesystem::exists(Path("e.txt")));

    // appending to a missing file fails to open
    EXPECT_EQ(m_calc.WriteResults(Path("missing.txt"), "txt", Ab(), 6, 0, 1), 0);
    ASSERT_EQ(m_ui.messages.size(), 1u);
    // Opening a missing file for append fails, and the failure is shown through the UI, not as a
    // prompt.
    EXPECT_NE(m_ui.messages[0].text.find("ﾄﾞｷｭﾒﾝﾄを開くことに失敗しました。"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(Path("missing.txt")));

    // a missing folder
    EXPECT_EQ(m_calc.WriteResults(Path("no/such.txt"), "txt", Ab(), 6, 0, 0), 0);
    EXPECT_EQ(m_ui.messages.size(), 2u);

    // silent leaves out only the success message
    m_prompts.texts.clear();
    // Silent mode suppresses only the success message and still returns 1.
    EXPECT_EQ(m_calc.WriteResults(Path("quiet.txt"), "txt", Ab(), 6, 1, 0), 1);
    EXPECT_TRUE(m_prompts.texts.empty());
}

TEST_F(ResultWriterTest, AppendingKeepsTheOldTextAndOneEncoding)
{
    m_calc.m_bComment = 0;
    CalcColumnList one;
    one.push_back(Column("長さ", {1}));
    Write("a.txt", one);
    Write("a.txt", one, 6, 1);
    EXPECT_EQ(platform::DecodeText(testsupport::ReadFile(Path("a.txt"))),
              "長さ\r\n1\r\n長さ\r\n1\r\n");
    // A file whose text fits CP932 is stored as CP932, which is not valid UTF-8 here.
    EXPECT_FALSE(platform::IsValidUtf8(testsupport::ReadFile(Path("a.txt"))));  // CP932

    // a part that does not fit CP932 turns the whole file into UTF-8, after its mark
    CalcColumnList wide;
    wide.push_back(Column("한", {2}));
    Write("a.txt", wide, 6, 1);
    const std::string bytes = testsupport::ReadFile(Path("a.txt"));
    EXPECT_TRUE(platform::IsValidUtf8(bytes));
    // When an appended part does not fit CP932, the existing text is re-encoded, so the whole file
    // becomes one UTF-8 text behind a byte-order mark.
    EXPECT_EQ(bytes, "\xEF\xBB\xBF長さ\r\n1\r\n長さ\r\n1\r\n한\r\n2\r\n");
    // and a UTF-8 file stays UTF-8
    Write("a.txt", one, 6, 1);
    // Once the file is UTF-8, later parts are appended as UTF-8 even when they would fit CP932.
    EXPECT_EQ(testsupport::ReadFile(Path("a.txt")), bytes + "長さ\r\n1\r\n");
}

// Names of every kind in a result file and in parts appended to it: the whole file reads back as
// written, whichever encoding it took, also when CP932 bytes are valid UTF-8 as well. An old
// CP932 file of the Windows version (no mark, valid UTF-8 too) is appended to as CP932.
TEST_F(ResultWriterTest, AppendedNamesReadBackAsWritten)
{
    m_calc.m_bComment = 0;
    const char* const names[] = {"ﾃｽ01",        "ｱｲｳ_ﾃｽﾄ", "癰а", "表示ソース",
                                 "cell_ﾃｽﾄ_表", "café",    "ý01", "naïve ﾃｽ"};
    // All 64 ordered pairs of names are tried, mixing half-width kana, kanji, Cyrillic and Latin
    // accents.
    for (const char* first : names) {
        for (const char* second : names) {
            SCOPED_TRACE(std::string(first) + " + " + second);
            // The file is removed first so each pair starts from a fresh file and is not appended
            // to the last.
            std::filesystem::remove(Path("r.txt"));
            CalcColumnList a, b;
            a.push_back(Column(first, {1}));
            b.push_back(Column(second, {2}));
            Write("r.txt", a);
            Write("r.txt", b, 6, 1);
            EXPECT_EQ(platform::DecodeText(testsupport::ReadFile(Path("r.txt"))),
                      std::string(first) + "\r\n1\r\n" + second + "\r\n2\r\n");
        }
    }
    testsupport::WriteFile(Path("old.txt"), "\xC3\xBD\x30\x31\r\n1\r\n");  // "ﾃｽ01" in CP932
    CalcColumnList b;
    b.push_back(Column("長さ", {2}));
    Write("old.txt", b, 6, 1);
    EXPECT_EQ(testsupport::ReadFile(Path("old.txt")),
              "\xC3\xBD\x30\x31\r\n1\r\n\x92\xB7\x82\xB3\r\n2\r\n");
}

TEST_F(ResultWriterTest, AFailedWriteLeavesThePreviousFileWhole)
{
    m_calc.m_bComment = 0;
    const std::string before = Write("big.txt", Ab());
    ASSERT_EQ(m_result, 1);
    CalcColumnList big;
    // 200000 values of 1/3, written as "0.333333\r\n" (10 bytes each), need about 2 MB, far over
    // the 64 KiB limit set below.
    big.push_back(Column("v", std::vector<double>(200000, 1.0 / 3)));
    // a file-size limit makes the writes fail as a full disk would
    struct rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which would kill the process. Ignoring it makes the
    // write fail with an error instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int result = m_calc.WriteResults(Path("big.txt"), "txt", big, 6, 0, 0);
    const int appended = m_calc.WriteResults(Path("big.txt"), "txt", big, 6, 0, 1);
    // The limit and the handler are restored before any assertion can return early from the test.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(appended, 0);
    // Neither the overwrite nor the append changed the file written before.
    EXPECT_EQ(testsupport::ReadFile(Path("big.txt")), before);
    ASSERT_EQ(m_ui.messages.size(), 2u);
    EXPECT_NE(m_ui.messages[0].text.find("ﾄﾞｷｭﾒﾝﾄの保存に失敗しました。"), std::string::npos);
    // no temporary file is left behind
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path()))
        files += entry.is_regular_file();
    // Only big.txt remains in the folder.
    EXPECT_EQ(files, 1);
}

TEST_F(ResultWriterTest, LargeGridsAndEmptyColumnsStayConsistent)
{
    // a grid whose columns differ in length: the stride is the longest column
    CalcColumnList c;
    c.push_back(Column("p", {1, 2, 3}));
    c.push_back(Column("q", {4}));
    // In grid mode, x, y and z are written as indexed ".dat" lines, with the longest column (3
    // values) setting the stride.
    m_calc.m_b3DGrid = 1;
    const std::string g = Write("g.dat", c);
    EXPECT_NE(g.find("<x>[5]=2\r\n"), std::string::npos);
    EXPECT_NE(g.find("<z>[3]=4\r\n"), std::string::npos);
    // Column q has a single value, so z stops after index 3.
    EXPECT_EQ(g.find("<z>[4]"), std::string::npos);
    // x block 2 + y block 2 + z lines 4, plus the header's 9
    EXPECT_EQ(LastText(), "計算結果書き込み正常終了\n17 lines in\n" + Path("g.dat") + "\n");
}
