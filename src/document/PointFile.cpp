/*
 * Reads and writes the point-file text. Such a file holds bracketed parameter lines, the header
 * line, and then, for each row, a row line (number, point count, [name field], <comment>) followed
 * by that many numbered point lines "n: x y label". ReadPointFile loads the bytes, and
 * ReadPointBytes decodes them when they are not plain ASCII. ReadPointBytes also snapshots the
 * held parameters and the record so that a failed parse restores both. ParsePointText reads the
 * parameter section and the header, then hands each row's point lines to DataSetParser, which
 * turns the labels into the groups and runs of a CRowRecord. For writing, BuildPointFileText emits
 * parameter lines, the header and one DumpPointList block per row, using the same labels the
 * parser accepts; WriteFileReported commits the bytes through an atomic file.
 */
#include "document/PointFile.h"

#include "document/LegacyConvert.h"
#include "document/WriteReported.h"
#include "document/TextScan.h"
#include "image/RGBquad.h"
#include "platform/AtomicFile.h"
#include "platform/FileReports.h"
#include "platform/Numbers.h"
#include "platform/Text.h"
#include "platform/Ui.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cmath>
#include <new>

namespace {

void Show(const std::string& text)
{
    platform::MessageBox(text);
}

// Shown when the first line without '[' (the one ending the parameter section) is not exactly
// kPointFileHeader.
const char* kHeaderMessage =
    "不正なデータファイルです。\nデータファイルには、\n[Image_file_name = A_005.G]\nなどの\n"
    "[xxx = yyy]\nの形式のパラメータ設定行の後に\ndata number    number of points\n"
    "という行が必要です。\n";

// ---------------------------------------------------------------------------------------------
// Reading one row's point lines

class DataSetParser {
public:
    // Holds a reference to the point lines, so the vector must outlive the parser; ParseDataSets
    // builds one only for the length of a single Parse call.
    DataSetParser(const std::vector<PointRecord>& p, int number) : m_p(p), m_number(number) {}

    // Returns null after a refusal message has been shown; any malformed label sequence in the row
    // refuses the whole file.
    std::unique_ptr<CRowRecord> Parse(std::string name, std::string comment);

private:
    Vec2 At(std::size_t i) const { return Vec2(m_p[i].x, m_p[i].y); }
    int Label(std::size_t i) const { return m_p[i].label; }
    // The first line after i that carries `label`, or npos.
    std::size_t FindClose(std::size_t i, int label) const
    {
        // Scans forward for the first later line with that label, with no nesting: for labels
        // s,_,_,S at indices 0 to 3, FindClose(0, 'S') returns 3.
        for (std::size_t j = i + 1; j < m_p.size(); ++j)
            if (m_p[j].label == label)
                return j;
        return std::string::npos;
    }
    // An inclusive range; callers pass first <= last < m_p.size(), as guaranteed by the FindClose
    // results.
    std::vector<Vec2> Span(std::size_t first, std::size_t last) const
    {
        std::vector<Vec2> v;
        v.reserve(last - first + 1);
        for (std::size_t k = first; k <= last; ++k)
            v.push_back(At(k));
        return v;
    }
    // Prefixes the message with the row number and returns nullptr, so that a case can end with
    // `return Refuse(...)`.
    std::nullptr_t Refuse(const std::string& rest) const
    {
        Show(platform::Format("n_set: %d\nデータファイル異常！　読み込み中止\n", m_number) + rest);
        return nullptr;
    }
    std::nullptr_t RefusePair(char a, char b) const
    {
        return Refuse(platform::Format("ラベル %c と %c が対になっていません。\n", a, b));
    }
    // A run closed by `close`, exactly `span` lines long when span > 0; npos after a refusal.
    std::size_t CloseRun(std::size_t i, char open, char close, int span)
    {
        std::size_t j = FindClose(i, close);
        if (j == std::string::npos) {
            RefusePair(open, close);
            return std::string::npos;
        }
        if (span > 0 && j - i + 1 != static_cast<std::size_t>(span)) {
            Refuse(
                platform::Format("ラベル %c と %c で%d行になっていません。\n", open, close, span));
            return std::string::npos;
        }
        return j;
    }

    const std::vector<PointRecord>& m_p;
    int m_number;
};

// These are the labels that open a group, a run or a dot. Parse refuses any of them between a
// chain's B and its T.
bool InRegionRule(int label)
{
    switch (label) {
        case 's':
        case 'S':
        case 'a':
        case 'A':
        case 't':
        case 'm':
        case 'd':
        case 'g':
        case 'c':
        case 'l':
        case 'x':
        case 'p':
        case 'u':
        case 'h':
            return true;
        default:
            return false;
    }
}

// Makes a single pass over the points. Each case moves i past the lines it consumed, so a run's
// closing line is never seen again as a lone label. Chain points are not collected here; only
// their indices are noted, and the points are taken afterwards by index.
std::unique_ptr<CRowRecord> DataSetParser::Parse(std::string name, std::string comment)
{
    const std::size_t n = m_p.size();
    // An index of -1 means the label was not seen. chainStart stays 0 when no B or T appears,
    // which is what makes the no-chain case below come out as zero counts.
    long chainStart = 0, tip = -1, end = -1;
    bool chainOpen = false, tipSeen = false;
    bool sOpened = false, aOpened = false, tOpened = false;
    std::vector<Vec2> ref, sGroup, aGroup, tGroup;
    std::vector<CPointRunEx> runsM;
    PointRunList runsG, lines, boxes, ellipses, tshapes, hshapes, chains;
    std::vector<Vec2> dots;

    std::size_t i = 0;
    while (i < n) {
        const int label = Label(i);
        if (chainOpen && !tipSeen && InRegionRule(label))
            return Refuse(platform::Format("ラベル B とラベル T/E の間にラベル %c があります。\n",
                                           static_cast<char>(label)));
        switch (label) {
            case 'B':
                chainStart = static_cast<long>(i);
                chainOpen = true;
                ++i;
                break;
            // A T with no B before it starts the chain at itself, so a chain may be a lone tip
            // point.
            case 'T':
                if (!chainOpen) {
                    chainStart = static_cast<long>(i);
                    chainOpen = true;
                }
                tip = static_cast<long>(i);
                tipSeen = true;
                ++i;
                break;
            case 'E':
                // E closes a chain only after its tip
                if (chainOpen && !tipSeen)
                    return Refuse("ラベル E はあるなら、ラベル T の後でなければなりません。\n");
                end = static_cast<long>(i);
                chainOpen = false;
                ++i;
                break;
            // R must come as two adjacent lines. A later R pair replaces the whole reference,
            // including any r pair already added.
            case 'R':
                if (i + 1 >= n || Label(i + 1) != 'R')
                    return RefusePair('R', 'R');
                ref = {At(i), At(i + 1)};
                i += 2;
                break;
            // The r pair is accepted only directly on top of one R pair (two points). A second r
            // pair sees four points and is refused.
            case 'r':
                if (ref.size() != 2)
                    return Refuse("ラベル R の対になしに、ラベル r の対が現れました。\n");
                if (i + 1 >= n || Label(i + 1) != 'r')
                    return RefusePair('r', 'r');
                ref.push_back(At(i));
                ref.push_back(At(i + 1));
                i += 2;
                break;
            // Each of s and a may open once per row. The group is every line from the opener up to
            // the first later S or A.
            case 's':
            case 'a': {
                bool& opened = label == 's' ? sOpened : aOpened;
                if (opened)
                    return Refuse(platform::Format("ラベル %c がダブっています。\n",
                                                   static_cast<char>(label)));
                std::size_t j = CloseRun(i, static_cast<char>(label), label == 's' ? 'S' : 'A', 0);
                if (j == std::string::npos)
                    return nullptr;
                (label == 's' ? sGroup : aGroup) = Span(i, j);
                opened = true;
                i = j + 1;
                break;
            }
            // A lone S or A is a one-point group, which is how DumpPointList writes a single-point
            // group. Once an s..S run has been read, a stray S is refused as an unpaired label.
            case 'S':
            case 'A':
                if (label == 'S' ? sOpened : aOpened)
                    return label == 'S' ? RefusePair('s', 'S') : RefusePair('a', 'A');
                (label == 'S' ? sGroup : aGroup) = {At(i)};
                ++i;
                break;
            // t takes its point and, when the very next line is labelled 'e', that point too; t
            // may appear only once.
            case 't':
                if (tOpened)
                    return Refuse("ラベル t がダブっています。\n");
                tOpened = true;
                if (i + 1 < n && Label(i + 1) == 'e') {
                    tGroup = {At(i), At(i + 1)};
                    i += 2;
                } else {
                    tGroup = {At(i)};
                    ++i;
                }
                break;
            // An m run is four lines. Its first three are points, while the x and y of the M line
            // are kept as two integers, which the writer puts back with Line(value1, value2, 'M').
            case 'm': {
                std::size_t j = CloseRun(i, 'm', 'M', 4);
                if (j == std::string::npos)
                    return nullptr;
                CPointRunEx run;
                run.m_points = Span(i, i + 2);
                run.m_nValue1 = m_p[j].x;
                run.m_nValue2 = m_p[j].y;
                runsM.push_back(std::move(run));
                i = j + 1;
                break;
            }
            case 'd':
                dots.push_back(At(i));
                ++i;
                break;
            case 'g':
            case 'c': {
                std::size_t j = CloseRun(i, static_cast<char>(label), label == 'g' ? 'G' : 'C', 0);
                if (j == std::string::npos)
                    return nullptr;
                (label == 'g' ? runsG : chains).push_back(CPointRun{Span(i, j)});
                i = j + 1;
                break;
            }
            case 'l':
            case 'x':
            case 'p':
            case 'u':
            case 'h': {
                // The closing label is the upper-case form by arithmetic: 'x' - 'a' + 'A' gives
                // 'X'. Lines take exactly 2 lines; boxes, ellipses and the u and h shapes take
                // exactly 3.
                const char close = static_cast<char>(label - 'a' + 'A');
                std::size_t j = CloseRun(i, static_cast<char>(label), close, label == 'l' ? 2 : 3);
                if (j == std::string::npos)
                    return nullptr;
                PointRunList& list = label == 'l'   ? lines
                                     : label == 'x' ? boxes
                                     : label == 'p' ? ellipses
                                     : label == 'u' ? tshapes
                                                    : hshapes;
                list.push_back(CPointRun{Span(i, j)});
                i = j + 1;
                break;
            }
            // Unlabelled lines, the inner lines of a chain and any other label are skipped here.
            default:
                ++i;
                break;
        }
    }

    // For B at 2, T at 5 and E at 8: tipCount is 4 and endCount is 7, so the chain holds 7 points.
    // A lone T at 3: tipCount is 1 and endCount is -1 - 3 + 1 = -3, so one point. Nothing seen:
    // both counts are 0. An E with no T gives endCount > 0 with tipCount 0, which is refused.
    const long tipCount = tip - chainStart + 1;
    const long endCount = end - chainStart + 1;
    long chainCount = 0;
    if (tipCount > 0 && endCount <= 0)
        chainCount = tipCount;
    else if (tipCount > 0 && endCount > tipCount)
        chainCount = endCount;
    else if (tipCount == 0 && endCount == 0)
        chainCount = 0;
    else
        return Refuse("ラベル E はあるなら、ラベル T の後でなければなりません。\n");

    // A name starting with '*' marks an item row. For an item row, an s or a group alone is enough
    // to make the row trace-prepared; other rows also need a t group.
    const bool isItem = !name.empty() && name[0] == '*';
    int kind = kRowKindImage;
    if (chainCount > 0)
        kind = kRowKindChain;
    else if ((!sGroup.empty() || !aGroup.empty()) && (!tGroup.empty() || isItem))
        kind = kRowKindTracePrepared;

    auto row = CRowRecord::FromFile(kind, std::move(name), m_number, std::move(comment));
    if (chainCount > 0)
        row->m_chainPoints = Span(static_cast<std::size_t>(chainStart),
                                  static_cast<std::size_t>(chainStart + chainCount - 1));
    // This is the number of points up to and including T, and 0 without a tip; DumpPointList uses
    // it to place the T label.
    row->m_nChainTip = tipCount > 0 ? static_cast<int>(tipCount) : 0;
    row->m_refPoints = std::move(ref);
    row->m_sPoints = std::move(sGroup);
    row->m_aPoints = std::move(aGroup);
    row->m_tePoints = std::move(tGroup);
    row->m_runsM = std::move(runsM);
    row->m_runsG = std::move(runsG);
    row->m_dots = std::move(dots);
    row->m_lines = std::move(lines);
    row->m_boxes = std::move(boxes);
    row->m_ellipses = std::move(ellipses);
    row->m_tshapes = std::move(tshapes);
    row->m_hshapes = std::move(hshapes);
    row->m_chains = std::move(chains);
    // A row holding points by GroupTotal gets the has-points bit. A name beginning with "*Samp"
    // instead makes it a select row.
    if (row->GroupTotal() > 0)
        row->m_nKind =
            row->m_strName.rfind("*Samp", 0) == 0 ? kRowKindSelect : (kind | kRowKindHasPoints);
    return row;
}

// ---------------------------------------------------------------------------------------------
// Reading lines

// Lines of a text one at a time: LF or CR LF ends a line, a last line without one counts.
class LineCursor {
public:
    // Only views into the text are kept, so the text must outlive the cursor. For "a\r\nb\n" the
    // lines are "a" and "b"; a final LF adds no empty line, but an empty line between others is
    // returned as an empty view.
    explicit LineCursor(std::string_view text) : m_text(text) {}
    bool Next(std::string_view& line)
    {
        if (m_pos >= m_text.size())
            return false;
        std::size_t lf = m_text.find('\n', m_pos);
        std::size_t end = lf == std::string_view::npos ? m_text.size() : lf;
        line = m_text.substr(m_pos, end - m_pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        m_pos = lf == std::string_view::npos ? m_text.size() : lf + 1;
        return true;
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

// "%d: %d %d %c"
bool ScanPointLine(std::string_view line, PointRecord& rec)
{
    // The leading line number is read and thrown away; it is not checked against the line's
    // position.
    std::size_t pos = 0;
    int position = 0;
    if (!docscan::ScanInt(line, pos, position))
        return false;
    if (pos >= line.size() || line[pos] != ':')
        return false;
    ++pos;
    if (!docscan::ScanInt(line, pos, rec.x) || !docscan::ScanInt(line, pos, rec.y))
        return false;
    docscan::SkipSpace(line, pos);
    // The label is the first non-blank character after y, with anything after it ignored. A line
    // with no label gives 0, the same as an unlabelled point written by PointWriter.
    rec.label = pos < line.size() ? static_cast<unsigned char>(line[pos]) : 0;
    return true;
}

// The row line: two numbers, then "[name]" and "<comment>". False when a part is missing.
enum class RowLineResult { Ok, NoNumbers, NoNameEnd };
// For example, "  3   5 [img F1] <note>" gives number 3, count 5, name "img F1" and comment
// "note". The name ends at the first ']', so it cannot hold one. The comment runs from the first
// '<' after that ']' to the last '>'.
RowLineResult ScanRowLine(std::string_view line, int& number, int& count, std::string& name,
                          std::string& comment)
{
    std::size_t pos = 0;
    if (!docscan::ScanInt(line, pos, number) || !docscan::ScanInt(line, pos, count))
        return RowLineResult::NoNumbers;
    std::string_view rest = line.substr(pos);
    name.clear();
    comment.clear();
    std::size_t open = rest.find('[');
    // A line without '[' is accepted with an empty name and an empty comment.
    if (open == std::string_view::npos)
        return RowLineResult::Ok;
    std::size_t close = rest.find(']', open + 1);
    if (close == std::string_view::npos)
        return RowLineResult::NoNameEnd;
    name.assign(rest.substr(open + 1, close - open - 1));
    std::size_t lt = rest.find('<', close + 1);
    if (lt != std::string_view::npos) {
        std::size_t gt = rest.rfind('>');
        if (gt != std::string_view::npos && gt > lt)
            comment.assign(rest.substr(lt + 1, gt - lt - 1));
    }
    // A carriage return inside a line is a blank, as the writer makes it (names and comments
    // are one line each): what is read is what a save keeps.
    std::replace(name.begin(), name.end(), '\r', ' ');
    std::replace(comment.begin(), comment.end(), '\r', ' ');
    return RowLineResult::Ok;
}

// ---------------------------------------------------------------------------------------------
// Writing

void AppendInt(std::string& out, int v)
{
    // Sixteen characters hold any int, whose longest form is eleven characters.
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// "%10d"
void AppendInt10(std::string& out, int v)
{
    // Numbers are right-aligned in ten columns, and longer ones are not cut: 42 gives eight blanks
    // and then "42".
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    std::size_t len = static_cast<std::size_t>(r.ptr - buf);
    if (len < 10)
        out.append(10 - len, ' ');
    out.append(buf, len);
}

// Stored coordinates are written as whole numbers, truncated toward zero; values beyond int
// are held at its ends so that a wild point cannot make an unreadable line.
int TruncateCoordinate(double v)
{
    // NaN is written as 0. Otherwise the cast truncates toward zero, so 3.9 gives 3 and -3.9 gives
    // -3.
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return INT_MAX;
    if (v <= -2147483648.0)
        return INT_MIN;
    return static_cast<int>(v);
}

// Names and comments are one line each in the file.
std::string OneLine(std::string_view text)
{
    std::string s(text);
    for (char& c : s)
        if (c == '\r' || c == '\n')
            c = ' ';
    return s;
}

// Numbers a row's point lines from 0 upward. Count, taken after the last point, is the number that
// DumpPointList patches into the row line.
class PointWriter {
public:
    explicit PointWriter(std::string& out) : m_out(out) {}
    void Point(Vec2 p, char label = 0)
    {
        Line(TruncateCoordinate(p.real()), TruncateCoordinate(p.imag()), label);
    }
    void Line(int x, int y, char label)
    {
        AppendInt(m_out, m_count++);
        m_out.append(": ");
        AppendInt(m_out, x);
        m_out.push_back(' ');
        AppendInt(m_out, y);
        // Label 0 writes no label at all, which the reader takes back as label 0.
        if (label) {
            m_out.push_back(' ');
            m_out.push_back(label);
        }
        m_out.append("\r\n");
    }
    // first labelled `open`, last `close`, the others unlabelled
    void Run(const std::vector<Vec2>& pts, char open, char close)
    {
        // Three points are written as open, unlabelled, close. A single point gets only the
        // opening label, which the reader would refuse as unpaired, so callers write one-point
        // groups or runs in another way or skip them.
        for (std::size_t k = 0; k < pts.size(); ++k)
            Point(pts[k], k == 0 ? open : k + 1 == pts.size() ? close : 0);
    }
    int Count() const { return m_count; }

private:
    std::string& m_out;
    int m_count = 0;
};

void WriteRunList(PointWriter& w, const PointRunList& runs, char open, char close,
                  std::size_t exact)
{
    // With exact set to 0, any run of two or more points is written. Otherwise only runs of
    // exactly that length are written, matching the spans CloseRun demands: a box of four points
    // is skipped.
    for (const CPointRun& run : runs) {
        // A run the format cannot hold is left out rather than written unreadable.
        if (exact ? run.m_points.size() != exact : run.m_points.size() < 2)
            continue;
        w.Run(run.m_points, open, close);
    }
}

// Most point files are plain ASCII and are parsed in place; the others are decoded first.
bool IsPlainAscii(std::string_view bytes)
{
    // All bytes are ORed together, eight at a time and then the tail. The mask then tests the high
    // bit of every byte in the combined word, so any byte of 0x80 or above makes the text
    // non-ASCII.
    const char* p = bytes.data();
    std::size_t n = bytes.size();
    std::uint64_t high = 0;
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        high |= word;
    }
    for (; n > 0; ++p, --n)
        high |= static_cast<unsigned char>(*p);
    return (high & 0x8080808080808080ULL) == 0;
}

}  // namespace

void ReportBadLine(int lineNumber, std::string_view line)
{
    Show(platform::Format("不正なデータファイルです。\nat %d:\n %s", lineNumber,
                          std::string(line).c_str()));
}

// `open` is the index of the line's '['. Only the text between it and the first ']' after it goes
// to ParseLine, and anything after the ']' is ignored. A "[#" line is a comment, accepted without
// parsing.
bool TakeParameterLine(std::string_view line, std::size_t open, int lineNumber,
                       CParamRecord& record, CDocParams& doc, const ParamKey* table, bool& known)
{
    known = false;
    const std::size_t close = line.find(']', open + 1);
    if (close == std::string_view::npos) {
        ReportBadLine(lineNumber, line);
        return false;
    }
    if (open + 1 < line.size() && line[open + 1] == '#')
        return true;
    // A negative result from ParseLine is reported with the line and stops the read. `known` tells
    // the caller whether the line set a known key, for the parameter-line count.
    if (record.ParseLine(line.substr(open + 1, close - open - 1), doc, table, &known) < 0) {
        ReportBadLine(lineNumber, line);
        return false;
    }
    return true;
}

std::unique_ptr<CRowRecord> ParseDataSets(const std::vector<PointRecord>& points, int number,
                                          std::string name, std::string comment)
{
    return DataSetParser(points, number).Parse(std::move(name), std::move(comment));
}

// ParsePointText reads the parameter section up to the first line without '[', then row lines,
// each followed by its point lines. count is the one-based number of the line last read, used in
// every message. Any failure shows a message and returns nothing.
std::optional<PointFileContent> ParsePointText(std::string_view text, CParamRecord& record,
                                               CDocParams& doc, const ParamKey* table)
{
    PointFileContent content;
    LineCursor lines(text);
    std::string_view line;
    int& count = content.lineCount;

    // parameter section
    std::string_view ending;
    while (lines.Next(line)) {
        ++count;
        std::size_t open = line.find('[');
        if (open == std::string_view::npos) {
            ending = line;
            break;
        }
        bool known = false;
        if (!TakeParameterLine(line, open, count, record, doc, table, known))
            return std::nullopt;
        if (known)
            ++content.parameterLines;
    }
    // The digitizer switch is set only by this file's own parameter lines, since ReadPointBytes
    // clears it first. The scale is then multiplied by 0.005 once: 200 becomes 1.
    if (doc.m_bDigitizerConvert)
        record.scale *= 0.005;
    // An empty text leaves `ending` empty, and it is refused here like any other wrong header.
    if (ending != kPointFileHeader) {
        Show(kHeaderMessage);
        return std::nullopt;
    }

    // rows
    std::vector<PointRecord> points;
    std::string name, comment;
    try {
        while (lines.Next(line)) {
            ++count;
            int number = 0, announced = 0;
            RowLineResult r = ScanRowLine(line, number, announced, name, comment);
            // A row line with a missing part, or whose name CRowRecord::NameNumbersFit rejects,
            // ends the read and is reported as a bad line.
            if (r != RowLineResult::Ok || !CRowRecord::NameNumbersFit(name)) {
                ReportBadLine(count, line);
                return std::nullopt;
            }
            content.lastNumber = number;
            std::unique_ptr<CRowRecord> row;
            // A count of 0 or less means the row has no point lines, and the next line is read as
            // the following row line.
            if (announced > 0) {
                // Records grow with the lines present, never ahead of them.
                points.clear();
                std::string_view pl;
                while (points.size() < static_cast<std::size_t>(announced)) {
                    PointRecord rec;
                    if (!lines.Next(pl)) {
                        Show(platform::Format(
                            "不正なデータファイルです。\nat line%d  & set: %d with %d points \n %s",
                            count, number, announced, ""));
                        return std::nullopt;
                    }
                    ++count;
                    if (!ScanPointLine(pl, rec)) {
                        Show(platform::Format(
                            "不正なデータファイルです。\nat line%d  & set: %d with %d points \n %s",
                            count, number, announced, std::string(pl).c_str()));
                        return std::nullopt;
                    }
                    points.push_back(rec);
                }
                row = ParseDataSets(points, number, name, comment);
                if (!row)
                    return std::nullopt;
            } else {
                // Read like a row with points: no frame unless the name gives one.
                row = CRowRecord::FromFile(kRowKindImage, name, number, comment);
            }
            // The name field of an item row carries its two texts; every row read enters the
            // document split, so that writing it gives back the same field.
            row->SplitItemName();
            content.rows.push_back(std::move(row));
        }
    } catch (const std::bad_alloc&) {
        Show("メモリーが不足しています。\n");
        return std::nullopt;
    }
    return content;
}

std::optional<PointFileContent> ReadPointBytes(std::string_view bytes, CParamRecord& record,
                                               CDocParams& doc, const ParamKey* table)
{
    // The held parameters and the record are copied first so that a failed read puts both back as
    // they were. Both convert switches are cleared so that only this file's lines can turn them
    // on.
    CHeldParamsSnapshot held = TakeHeldParams(doc);
    CParamRecord recordBefore = record;
    doc.m_bDigitizerConvert = 0;
    doc.m_bAspectConvert = 0;
    platform::TextEncoding encoding = platform::TextEncoding::Cp932;
    // ASCII bytes are parsed in place. Other bytes are decoded into a temporary text that lives
    // for the call, and DecodeText reports the encoding it found. The rows keep only owned copies
    // of names and comments.
    std::optional<PointFileContent> content =
        IsPlainAscii(bytes)
            ? ParsePointText(bytes, record, doc, table)
            : ParsePointText(platform::DecodeText(bytes, &encoding), record, doc, table);
    if (!content) {
        RestoreHeldParams(held, doc);
        record = recordBefore;
        return std::nullopt;
    }
    content->encoding = encoding;
    // The conversions apply to the points after the whole file has parsed, using the switches as
    // the file's parameter lines left them.
    for (auto& row : content->rows) {
        if (doc.m_bDigitizerConvert)
            ConvertRowDigitizer(*row, doc.m_bDigitizerConvert);
        if (doc.m_bAspectConvert)
            ConvertRowAspect(*row, AspectFactor(theRGBquad.m_widthResampling));
    }
    return content;
}

std::optional<PointFileContent> ReadPointFile(const std::filesystem::path& path,
                                              CParamRecord& record, CDocParams& doc,
                                              const ParamKey* table)
{
    std::string bytes;
    // A file that cannot be read is reported and leaves the record and parameters untouched. The
    // wait cursor covers only the parse.
    if (!platform::ReadWholeFile(path, bytes)) {
        platform::ReportLoadFailure(path);
        return std::nullopt;
    }
    platform::WaitCursor wait;
    return ReadPointBytes(bytes, record, doc, table);
}

// An item row writes its name, '*', its second text, '*', then its first text. A plain row writes
// its name, a blank and its field label, then optional marks: "|12|" for frame 12, and
// "|Rate=...|" for a nonzero rate.
std::string RowNameField(const CRowRecord& row)
{
    std::string field = OneLine(row.m_strName);
    if (row.IsItemRow()) {
        // A name whose second star ends it was read unsplit, without texts: written as it
        // stands, it reads back so again (with the two stars after it, it would not).
        const std::size_t second = field.find('*', 1);
        // If no second '*' is found, npos + 1 wraps to 0, which never equals the size of a
        // non-empty name. For "*A*" with both texts empty, the second star is at 2 and 2 + 1 == 3,
        // so the name is written alone.
        if (second + 1 == field.size() && row.m_strItemText1.empty() && row.m_strItemText2.empty())
            return field;
        field.append("*")
            .append(OneLine(row.m_strItemText2))
            .append("*")
            .append(OneLine(row.m_strItemText1));
        return field;
    }
    field.push_back(' ');
    field.append(FieldLabel(row.m_field.Get()));
    if (row.m_bFieldRow)
        field.append("<AVI_sep>");
    else if (row.m_strName.find('<') != std::string::npos)
        field.push_back('<');  // the reader cuts at the last '<': keep the name's own
    if (row.m_nFrame != -1) {
        field.push_back('|');
        AppendInt(field, row.m_nFrame);
        field.push_back('|');
    }
    if (row.m_dRate != 0)
        field.append(platform::Format("|Rate=%lg|", row.m_dRate));
    return field;
}

// Accepts a name only if it survives the whole trip: the name is put on a row, split and cloned,
// its row line written, encoded, decoded and scanned back, and the row rebuilt. The result must
// have the same name and the same name field. Reference names are tried with the "*|" prefix, and
// the special row names are refused.
bool PointFileHoldsFileName(std::string_view fileName, bool reference)
{
    if (fileName.empty() || !platform::IsValidUtf8(fileName) ||
        fileName.find_first_of("\r\n") != std::string_view::npos ||
        (!reference && fileName.front() == '*'))
        return false;
    const std::string name = (reference ? "*|" : "") + std::string(fileName);
    if (name == kSelectImageName || name == kIntervalName)
        return false;
    CRowRecord row(kRowKindImage, name, 1, "");
    row.SplitItemName();
    if (row.m_strName != name || row.CloneRow()->m_strName != name)
        return false;
    std::string text;
    DumpPointList(row, text);
    int number = 0, count = 0;
    std::string field, comment;
    if (ScanRowLine(platform::SplitLines(platform::DecodeText(platform::EncodeText(text)))[0],
                    number, count, field, comment) != RowLineResult::Ok)
        return false;
    std::unique_ptr<CRowRecord> back = CRowRecord::FromFile(kRowKindImage, field, number, comment);
    back->SplitItemName();
    return back->m_strName == name && RowNameField(*back) == RowNameField(row);
}

bool PointFileHoldsImageFolder(std::string_view folder)
{
    // ']' would end the bracketed parameter line, and a line break would split it. The folder must
    // also come back unchanged through the file encoding. A folder beginning with '/' is refused
    // when it also holds '\\'.
    if (!platform::IsValidUtf8(folder) || folder.find_first_of("]\r\n") != std::string_view::npos ||
        platform::DecodeText(platform::EncodeText(folder)) != folder)
        return false;
    return folder.empty() || folder.front() != '/' || folder.find('\\') == std::string_view::npos;
}

// DumpPointList returns the number of lines written, the row line included; special rows write
// nothing and return 0. With nameOverride, a copy of the whole row is renamed for the name field
// only.
int DumpPointList(const CRowRecord& row, std::string& out, const std::string* nameOverride)
{
    if (row.IsSpecialRow())
        return 0;

    // The row line: its count is patched in once the point lines are written.
    AppendInt10(out, row.m_nNumber);
    out.append("     ");
    // Ten blanks hold the place of the point count. Any int count fits in AppendInt10's ten
    // columns, so the patch below keeps the line's width.
    const std::size_t countAt = out.size();
    out.append(10, ' ');
    out.append(" [");
    if (nameOverride) {
        CRowRecord renamed = row;
        renamed.m_strName = *nameOverride;
        out.append(RowNameField(renamed));
    } else {
        out.append(RowNameField(row));
    }
    out.push_back(']');
    if (!row.m_strComment.empty())
        out.append("<").append(OneLine(row.m_strComment)).append(">");
    out.append("\r\n");

    PointWriter w(out);
    // reference: R R, then r r; a three-point reference gets (0, 0) as its fourth point
    const auto& ref = row.m_refPoints;
    // A reference of fewer than two points is not written.
    if (ref.size() >= 2) {
        w.Point(ref[0], 'R');
        w.Point(ref[1], 'R');
        if (ref.size() >= 3) {
            w.Point(ref[2], 'r');
            w.Point(ref.size() >= 4 ? ref[3] : Vec2(0, 0), 'r');
        }
    }
    // chain: B .. T, then up to E
    const auto& chain = row.m_chainPoints;
    // For a chain of 6 points with tip 3, the labels come out as B, none, T, none, none, E. With
    // tip 1, the first point is T, which the reader takes as a chain that starts at its tip. When
    // the tip is the last point, no E is written.
    if (!chain.empty()) {
        std::size_t tip = static_cast<std::size_t>(std::max(row.m_nChainTip, 0));
        if (tip == 0 || tip > chain.size())
            tip = chain.size();  // a chain without a tip is written as reaching its last point
        for (std::size_t k = 0; k < tip; ++k)
            w.Point(chain[k], k + 1 == tip ? 'T' : k == 0 ? 'B' : 0);
        for (std::size_t k = tip; k < chain.size(); ++k)
            w.Point(chain[k], k + 1 == chain.size() ? 'E' : 0);
    }
    for (auto [group, open, close] :
         {std::tuple{&row.m_sPoints, 's', 'S'}, std::tuple{&row.m_aPoints, 'a', 'A'}}) {
        // A one-point group is written as its lone closing label, the single-point form the reader
        // accepts. An empty group writes nothing.
        if (group->size() == 1)
            w.Point((*group)[0], close);
        else
            w.Run(*group, open, close);
    }
    if (!row.m_tePoints.empty()) {
        w.Point(row.m_tePoints[0], 't');
        if (row.m_tePoints.size() >= 2)
            w.Point(row.m_tePoints[1], 'e');
    }
    for (const CPointRunEx& run : row.m_runsM) {
        // Only runs of three points match the four-line m..M form the reader requires; others are
        // left out.
        if (run.m_points.size() != 3)
            continue;
        w.Point(run.m_points[0], 'm');
        w.Point(run.m_points[1]);
        w.Point(run.m_points[2]);
        w.Line(run.m_nValue1, run.m_nValue2, 'M');
    }
    for (Vec2 dot : row.m_dots)
        w.Point(dot, 'd');
    WriteRunList(w, row.m_runsG, 'g', 'G', 0);
    WriteRunList(w, row.m_lines, 'l', 'L', 2);
    WriteRunList(w, row.m_boxes, 'x', 'X', 3);
    WriteRunList(w, row.m_ellipses, 'p', 'P', 3);
    WriteRunList(w, row.m_tshapes, 'u', 'U', 3);
    WriteRunList(w, row.m_hshapes, 'h', 'H', 3);
    WriteRunList(w, row.m_chains, 'c', 'C', 0);

    std::string countText;
    AppendInt10(countText, w.Count());
    // The real count replaces the ten placeholder blanks. For 5 points, the row line reads nine
    // blanks and then "5" in that place.
    out.replace(countAt, 10, countText);
    return w.Count() + 1;
}

// Every key position is offered to WriteLine, and only the lines it produces are written. The
// result is their count, used for the file's line total.
int AppendParameterLines(std::string& out, CParamRecord& record, const CDocParams& doc)
{
    int count = 0;
    std::string line;
    for (int pos = 0; pos < record.m_nKeyCount; ++pos) {
        if (record.WriteLine(line, pos, doc)) {
            out.append(line).append("\r\n");
            ++count;
        }
    }
    return count;
}

// lineCount sums the parameter lines, the header line and each row's lines. An empty override
// string, or a row beyond the overrides, keeps that row's own name.
PointFileText BuildPointFileText(CParamRecord& record, const CDocParams& doc,
                                 const std::vector<const CRowRecord*>& rows,
                                 const std::vector<std::string>* nameOverrides)
{
    PointFileText result;
    result.lineCount = AppendParameterLines(result.text, record, doc);
    result.text.append(kPointFileHeader).append("\r\n");
    ++result.lineCount;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string* name = nullptr;
        if (nameOverrides && i < nameOverrides->size() && !(*nameOverrides)[i].empty())
            name = &(*nameOverrides)[i];
        result.lineCount += DumpPointList(*rows[i], result.text, name);
    }
    return result;
}

bool IsPointFile(const std::filesystem::path& path)
{
    // The extension test ignores case, so ".ZVH" also counts.
    std::string ext = path.extension().string();
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".zvh" || ext == ".pnt")
        return true;
    // The header line follows the parameter lines, a few kilobytes into any point file.
    std::FILE* file = platform::OpenRegularFile(path);
    if (!file)
        return false;
    // Up to 1 MiB is read. The header counts only as a whole line: at the start or after an LF,
    // and followed by the end of the data, CR or LF. A file that cannot be opened is not a point
    // file.
    std::string head(std::size_t(1) << 20, '\0');
    head.resize(std::fread(head.data(), 1, head.size(), file));
    std::fclose(file);
    std::size_t at = 0;
    while ((at = head.find(kPointFileHeader, at)) != std::string::npos) {
        const std::size_t end = at + kPointFileHeader.size();
        if ((at == 0 || head[at - 1] == '\n') &&
            (end == head.size() || head[end] == '\r' || head[end] == '\n'))
            return true;
        at = end;
    }
    return false;
}

bool WriteFileReported(const std::filesystem::path& path, std::string_view bytes)
{
    // A file that cannot be opened for writing is reported through the load-failure report. A
    // failed write or commit abandons the file and is reported as a save failure.
    platform::AtomicFile file(path);
    if (!file.Open()) {
        platform::ReportLoadFailure(path);
        return false;
    }
    if (!file.Write(bytes) || !file.Commit()) {
        file.Abandon();
        platform::ReportSaveFailure(path);
        return false;
    }
    return true;
}
