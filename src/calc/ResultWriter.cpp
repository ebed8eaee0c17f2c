/*
 * Writes calculation result columns to a text file. The layout (values, grid, columns, rows,
 * serial or x-y pairs) is chosen from the file extension and the options. WriteResultFile reads
 * the old text when appending and opens an AtomicFile so that output goes to a temporary file. It
 * then decides one encoding for the whole file, CP932 or UTF-8 with a byte-order mark, and encodes
 * the column names once. Old text, header and body then stream through ResultOut's 64 KiB buffer.
 * Body holds the layout writers and counts written lines starting from the header's count. The
 * file is committed only if every buffered write succeeded; otherwise it is abandoned and a save
 * failure is reported.
 */
#include "calc/ResultWriter.h"

#include "calc/CalcPrompts.h"
#include "calc/CalcSettings.h"
#include "document/PointFile.h"
#include "platform/AtomicFile.h"
#include "platform/FileReports.h"
#include "platform/Numbers.h"
#include "platform/Text.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>

namespace {

// Folds only ASCII A to Z, so it suits comparing extensions such as "dat" and "csv".
bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

const char* SeparatorText(int separator)
{
    // SEP_SERIAL gives "//", which the pair layout later tests for by text; an unknown value gives
    // a tab.
    switch (separator) {
        case SEP_SPACE:
            return " ";
        case SEP_COMMA:
            return ",";
        case SEP_SERIAL:
            return "//";
        default:
            return "\t";
    }
}

// Buffered output into the temporary file; after a failed write everything else is dropped.
class ResultOut {
public:
    explicit ResultOut(platform::AtomicFile& file) : m_file(file) {}

    void Put(std::string_view s)
    {
        // When the text does not fit the free space, the buffer is flushed first. Text longer than
        // the whole buffer, such as a large old file, is then written directly, and order is kept
        // because the buffer is empty at that point.
        if (s.size() > kSize - m_used) {
            Flush();
            if (s.size() > kSize) {
                if (m_ok)
                    m_ok = m_file.Write(s);
                return;
            }
        }
        std::copy(s.begin(), s.end(), m_buf + m_used);
        m_used += s.size();
    }
    // "%lg" in the C locale: to_chars with six significant digits gives printf's %g text.
    void Num(double v)
    {
        // 40 free bytes cover the longest six-digit general form of a double (about 13 characters)
        // and of any int, so to_chars has room.
        Room();
        auto r = std::to_chars(m_buf + m_used, m_buf + kSize, v, std::chars_format::general, 6);
        m_used = static_cast<std::size_t>(r.ptr - m_buf);
    }
    void Int(int v)
    {
        Room();
        auto r = std::to_chars(m_buf + m_used, m_buf + kSize, v);
        m_used = static_cast<std::size_t>(r.ptr - m_buf);
    }
    void Eol() { Put("\r\n"); }
    bool Finish()
    {
        // Writes what is left and reports whether every write, buffered or direct, succeeded.
        Flush();
        return m_ok;
    }

private:
    static constexpr std::size_t kSize = 1 << 16;
    void Room()
    {
        if (kSize - m_used < 40)
            Flush();
    }
    void Flush()
    {
        // After a failure the buffer is still emptied, so later output is silently dropped instead
        // of being written.
        if (m_used && m_ok)
            m_ok = m_file.Write(m_buf, m_used);
        m_used = 0;
    }

    platform::AtomicFile& m_file;
    char m_buf[kSize];
    std::size_t m_used = 0;
    bool m_ok = true;
};

// Texts of the file in its one encoding.
struct Coder {
    bool cp932 = true;
    std::string operator()(std::string_view utf8) const
    {
        // Pure ASCII is returned unchanged. If CP932 conversion fails, the UTF-8 bytes are
        // returned as they are.
        if (!cp932 || platform::IsAscii(utf8))
            return std::string(utf8);
        std::optional<std::string> bytes = platform::Utf8ToCp932(utf8);
        return bytes ? *bytes : std::string(utf8);
    }
    // Encoded, with CR LF line ends.
    std::string Lines(std::string_view utf8) const
    {
        // Encoding happens before the CR is inserted, so the header's '\n' line ends become CR LF;
        // for example, "a\nb" becomes "a\r\nb".
        std::string bytes = (*this)(utf8);
        std::string out;
        out.reserve(bytes.size() + 32);
        for (char c : bytes) {
            if (c == '\n')
                out.push_back('\r');
            out.push_back(c);
        }
        return out;
    }
};

bool FitsCp932(std::string_view utf8)
{
    return platform::IsAscii(utf8) || platform::Utf8ToCp932(utf8).has_value();
}

// The group names of the sibling sets from the last x and y column names.
void PairNames(std::string& x, std::string& y)
{
    // An x name containing 'X' and a y name containing 'Y' give the groups "X" and "Y". Otherwise
    // x is cut before its first '(' and y keeps the text before '=' and is closed with ")": for
    // example, "t(s)" and "f(s=1.5)" become "t" and "f(s)".
    if (x.find('X') != std::string::npos && y.find('Y') != std::string::npos) {
        x.assign(1, 'X');  // not = "X": GCC 12 warns falsely about that (-Wrestrict)
        y.assign(1, 'Y');
        return;
    }
    const std::size_t eq = y.find('=');
    if (eq == std::string::npos)
        return;  // names without "=" are written as they stand
    x = x.substr(0, x.find('('));
    y = y.substr(0, eq) + ")";
}

struct Body {
    ResultOut& out;
    const CalcColumnList& columns;
    const std::vector<std::string>& names;  // encoded
    std::string_view sep;
    // Starts at the header's line count and rises with each written data line, as the layout
    // writers below define a line.
    int lines;

    void DatValues()
    {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const std::vector<double>& v = columns[c].m_values;
            for (std::size_t i = 0; i < v.size(); ++i)
                DatLine(names[c], static_cast<int>(i), v[i]);
        }
    }

    // One "<name>[index]=value" line per value, with the index counted within its column.
    void DatLine(std::string_view name, int index, double value)
    {
        out.Put("<");
        out.Put(name);
        out.Put(">[");
        out.Int(index);
        out.Put("]=");
        out.Num(value);
        out.Eol();
        ++lines;
    }

    // x varies with the row i, y with the column j; the stride is the longest column, which
    // for the square grids the layout is made for is the number of columns.
    void DatGrid()
    {
        const int m = static_cast<int>(columns.size());
        int stride = 0;
        for (const CCalcColumn& c : columns)
            stride = std::max(stride, c.Count());
        for (const char* axis : {"x", "y"}) {
            const bool isX = axis[0] == 'x';
            // The x and y index lists are written before any z value. The line count rises once
            // per column for x and once for y, but once per value for z; for example, three
            // columns of three values add 3 + 3 + 9 = 15 lines.
            for (int j = 0; j < m; ++j) {
                for (int i = 0; i < stride; ++i) {
                    out.Put("<");
                    out.Put(axis);
                    out.Put(">[");
                    out.Int(i + j * stride);
                    out.Put("]=");
                    out.Num(isX ? i : j);
                    out.Eol();
                }
                ++lines;
            }
        }
        for (int j = 0; j < m; ++j) {
            const std::vector<double>& v = columns[static_cast<std::size_t>(j)].m_values;
            for (std::size_t i = 0; i < v.size(); ++i) {
                out.Put("<z>[");
                out.Int(static_cast<int>(i) + j * stride);
                out.Put("]=");
                out.Num(v[i]);
                out.Eol();
                ++lines;
            }
        }
    }

    void Columns(bool nameRow)
    {
        const std::size_t m = columns.size();
        if (nameRow) {
            // The name row is not counted in lines.
            for (std::size_t c = 0; c < m; ++c) {
                out.Put(names[c]);
                if (c + 1 < m)
                    out.Put(sep);
            }
            out.Eol();
        }
        std::size_t rows = 0;
        for (const CCalcColumn& c : columns)
            rows = std::max(rows, c.m_values.size());
        // The row count is the longest column; a shorter column leaves an empty cell between
        // separators.
        for (std::size_t r = 0; r < rows; ++r) {
            for (std::size_t c = 0; c < m; ++c) {
                const std::vector<double>& v = columns[c].m_values;
                if (r < v.size())
                    out.Num(v[r]);
                if (c + 1 < m)
                    out.Put(sep);
            }
            out.Eol();
            ++lines;
        }
    }

    void Serial()
    {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            // Columns whose name starts with "x_" are left out. Each remaining column gets a
            // "//name" line followed by one value per line, and only the value lines are counted.
            if (columns[c].m_strName.rfind("x_", 0) == 0)
                continue;
            out.Put("//");
            out.Put(names[c]);
            out.Eol();
            for (double v : columns[c].m_values) {
                out.Num(v);
                out.Eol();
                ++lines;
            }
        }
    }

    void Rows()
    {
        // The transposed layout: each column becomes one row, starting with its name.
        for (std::size_t c = 0; c < columns.size(); ++c) {
            out.Put(names[c]);
            for (double v : columns[c].m_values) {
                out.Put(sep);
                out.Num(v);
            }
            out.Eol();
            ++lines;
        }
    }

    void PairSets()
    {
        // Columns are taken as consecutive (x, y) pairs, and an odd last column is skipped. Rows
        // follow the x length: when y is shorter, the row ends after the separator.
        for (std::size_t c = 0; c + 1 < columns.size(); c += 2) {
            const std::vector<double>& x = columns[c].m_values;
            const std::vector<double>& y = columns[c + 1].m_values;
            out.Put("//");
            out.Put(sep);
            out.Put(names[c + 1]);
            out.Eol();
            ++lines;
            for (std::size_t i = 0; i < x.size(); ++i) {
                out.Num(x[i]);
                out.Put(sep);
                if (i < y.size())
                    out.Num(y[i]);
                out.Eol();
                ++lines;
            }
        }
    }
};

}  // namespace

int ChooseResultLayout(std::string_view ext, int columnCount, int kind, CResultOptions& options)
{
    // Pairs need the global sibling flag, an even column count and kind 0.
    const bool pairs = g_bSiblingFormat && columnCount % 2 == 0 && kind == 0;
    // The chosen layout is saved in m_nLastLayout, except for a sibling ".dat", which only forces
    // tabs. For example, a 4-column ".CSV" of kind 0 with siblings on switches to commas, saves
    // columns or rows, and still returns pairs.
    if (EqualsNoCase(ext, "dat")) {
        // A sibling ".dat" of another kind has no sets to write: it takes the values or the
        // grid like any other ".dat" file.
        if (pairs)
            options.m_nSeparator = SEP_TAB;
        else
            options.m_nLastLayout = options.m_b3DGrid ? LAYOUT_DAT_GRID : LAYOUT_DAT_VALUES;
    } else {
        if (EqualsNoCase(ext, "csv"))
            options.m_nSeparator = SEP_COMMA;
        if (options.m_nSeparator == SEP_SERIAL)
            options.m_nLastLayout = LAYOUT_SERIAL;
        else
            options.m_nLastLayout = options.m_bTranspose ? LAYOUT_ROWS : LAYOUT_COLUMNS;
    }
    return pairs ? LAYOUT_PAIRS : options.m_nLastLayout;
}

int WriteResultFile(const std::string& path, std::string_view ext, const CalcColumnList& columns,
                    int kind, int silent, int append, CResultOptions& options,
                    const CResultHeader& header, CCalcPrompts& prompts)
{
    // The options are updated before the empty check, so they change even when nothing is written.
    const int layout = ChooseResultLayout(ext, static_cast<int>(columns.size()), kind, options);
    if (columns.empty()) {
        prompts.Tell("計算結果がありません！\n", platform::Icon::Warning);
        return 0;
    }
    const bool dat = EqualsNoCase(ext, "dat");
    const std::string_view sep = SeparatorText(options.m_nSeparator);

    std::error_code ec;
    std::string old;
    // A directory, or an unreadable file when appending, is reported as a load failure, and
    // nothing is opened.
    if (std::filesystem::is_directory(path, ec) ||
        (append && !platform::ReadWholeFile(path, old))) {
        platform::ReportLoadFailure(path);
        return 0;
    }
    platform::WaitCursor wait;
    // Output goes to a temporary file; the target file is replaced only by Commit.
    platform::AtomicFile file(path);
    if (!file.Open()) {
        platform::ReportLoadFailure(path);
        return 0;
    }

    // Pair group names are known before anything is written, so the encoding is too.
    std::string pairX, pairY;
    if (layout == LAYOUT_PAIRS) {
        pairX = columns[columns.size() - 2].m_strName;
        pairY = columns.back().m_strName;
        PairNames(pairX, pairY);
    }
    Coder coder;
    // CP932 is used only if the header, both pair names and every column name can be encoded in
    // it.
    coder.cp932 = FitsCp932(header.text) && FitsCp932(pairX) && FitsCp932(pairY);
    for (std::size_t c = 0; coder.cp932 && c < columns.size(); ++c)
        coder.cp932 = FitsCp932(columns[c].m_strName);
    // The file keeps one encoding, decided for the whole of it as a reader decides it: a UTF-8
    // file stays UTF-8; a CP932 one stays CP932 while the new part fits, else the whole file
    // becomes UTF-8. UTF-8 is written after its byte-order mark.
    if (!old.empty()) {
        platform::TextEncoding oldEncoding = platform::TextEncoding::Cp932;
        std::string oldText = platform::DecodeText(old, &oldEncoding);
        const bool keepOld = oldEncoding == platform::TextEncoding::Cp932
                                 ? coder.cp932 && platform::Cp932ToUtf8(old).has_value()
                                 : old.starts_with(platform::kUtf8Bom) &&
                                       platform::IsValidUtf8(std::string_view(old).substr(3));
        // For example, an old CP932 file appended with a name outside CP932: the old text is
        // re-encoded as UTF-8 behind the byte-order mark, and all new text is written as UTF-8.
        if (!keepOld) {
            coder.cp932 = false;
            old = std::string(platform::kUtf8Bom) + oldText;
        }
        // An old UTF-8 file forces UTF-8 for the new text, even when the whole old file is kept.
        if (oldEncoding == platform::TextEncoding::Utf8)
            coder.cp932 = false;
    } else if (!coder.cp932) {
        // A new file, or an empty old one, with non-CP932 text starts with just the byte-order
        // mark.
        old = platform::kUtf8Bom;
    }
    std::vector<std::string> names;
    names.reserve(columns.size());
    for (const CCalcColumn& c : columns)
        names.push_back(coder(c.m_strName));

    ResultOut out(file);
    // The old content is rewritten first, so an append recreates the whole file through the
    // temporary file.
    out.Put(old);
    Body body{out, columns, names, sep, header.count};
    // Non-".dat" files get the header when comments are on; the ".dat" pair layout writes its own
    // header below.
    if (!dat && options.m_bComment)
        out.Put(coder.Lines(header.text));
    switch (layout) {
        case LAYOUT_DAT_VALUES:
            body.DatValues();
            break;
        case LAYOUT_COLUMNS:
            body.Columns(options.m_bColumnHeader != 0);
            break;
        case LAYOUT_DAT_GRID:
            body.DatGrid();
            break;
        case LAYOUT_SERIAL:
            body.Serial();
            break;
        case LAYOUT_ROWS:
            body.Rows();
            break;
        case LAYOUT_PAIRS: {
            const std::string x = coder(pairX), y = coder(pairY);
            if (dat) {
                int n = 0;
                for (std::size_t c = 0; c + 1 < columns.size(); c += 2)
                    n += 1 + columns[c].Count();
                out.Put(coder.Lines(platform::Format(
                    "*組番､表示率 0 -1 1 %d\n*組番､表示率 1 -2 1 %d\n*組名 0 -1 ", n, n)));
                out.Put(x);
                out.Put(coder.Lines("\n*組名 1 -2 "));
                out.Put(y);
                out.Eol();
                if (options.m_bComment || options.m_nLastLayout == LAYOUT_DAT_VALUES)
                    out.Put(coder.Lines(header.text));
                // Restarting at 0 leaves the header's count out of the reported lines for the
                // ".dat" pair file.
                body.lines = 0;
            } else if (options.m_bColumnHeader && sep != "//") {
                out.Put(x);
                out.Put(sep);
                out.Put(y);
                out.Eol();
                ++body.lines;
            }
            body.PairSets();
            break;
        }
        default:
            break;
    }
    // The temporary file is committed only when all writes succeeded; otherwise it is abandoned, a
    // save failure is reported and 0 is returned.
    if (!out.Finish() || !file.Commit()) {
        file.Abandon();
        platform::ReportSaveFailure(path);
        return 0;
    }
    // On success, the line count and path are shown unless silent is set, and 1 is returned.
    if (!silent)
        prompts.Tell(platform::Format("計算結果書き込み正常終了\n%d lines in\n%s\n", body.lines,
                                      path.c_str()),
                     platform::Icon::Information);
    return 1;
}
