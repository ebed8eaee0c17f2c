// Point-file reader: any bytes are read or refused without harm. Whatever is read is saved, in
// the encoding the file was read in, and opened again: the same rows come back with the same
// names, texts, numbers and every stored point of every group and figure run, and the same
// parameters. After one round the text is stable (a row
// whose point lines all fell outside any group is read back without them and gets its row number
// as frame). One document serves every read, as in the program: each read starts from the flags
// the reader clears.

#include "document/PointFile.h"
#include "platform/Numbers.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

std::string WriteBack(const RowList& rows, CParamRecord& record, const CDocParams& doc)
{
    std::vector<const CRowRecord*> pointers;
    for (const auto& row : rows)
        pointers.push_back(row.get());
    return BuildPointFileText(record, doc, pointers).text;
}

// The whole number a coordinate is stored as: the file holds whole numbers, cut toward zero
// (the rows of old files are converted on reading and may hold fractions).
long long Stored(double v)
{
    if (std::isnan(v))
        return 0;
    return static_cast<long long>(std::clamp(v, -2147483648.0, 2147483647.0));
}

bool SamePoints(const std::vector<Vec2>& a, const std::vector<Vec2>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Stored(a[i].real()) != Stored(b[i].real()) ||
            Stored(a[i].imag()) != Stored(b[i].imag()))
            return false;
    return true;
}

bool SameRuns(const PointRunList& a, const PointRunList& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!SamePoints(a[i].m_points, b[i].m_points))
            return false;
    return true;
}

// A chain without a tip (or one past its end) is written as reaching its last point.
std::size_t ChainTip(const CRowRecord& row)
{
    const std::size_t tip = static_cast<std::size_t>(std::max(row.m_nChainTip, 0));
    return tip == 0 || tip > row.m_chainPoints.size() ? row.m_chainPoints.size() : tip;
}

// Every point the row stores, group by group and run by run.
bool SameRowPoints(const CRowRecord& a, const CRowRecord& b)
{
    if (!SamePoints(a.m_chainPoints, b.m_chainPoints) || ChainTip(a) != ChainTip(b) ||
        !SamePoints(a.m_refPoints, b.m_refPoints) || !SamePoints(a.m_sPoints, b.m_sPoints) ||
        !SamePoints(a.m_tePoints, b.m_tePoints) || !SamePoints(a.m_aPoints, b.m_aPoints) ||
        !SamePoints(a.m_dots, b.m_dots))
        return false;
    if (a.m_runsM.size() != b.m_runsM.size())
        return false;
    for (std::size_t i = 0; i < a.m_runsM.size(); ++i)
        if (!SamePoints(a.m_runsM[i].m_points, b.m_runsM[i].m_points) ||
            a.m_runsM[i].m_nValue1 != b.m_runsM[i].m_nValue1 ||
            a.m_runsM[i].m_nValue2 != b.m_runsM[i].m_nValue2)
            return false;
    return SameRuns(a.m_runsG, b.m_runsG) && SameRuns(a.m_lines, b.m_lines) &&
           SameRuns(a.m_boxes, b.m_boxes) && SameRuns(a.m_ellipses, b.m_ellipses) &&
           SameRuns(a.m_tshapes, b.m_tshapes) && SameRuns(a.m_hshapes, b.m_hshapes) &&
           SameRuns(a.m_chains, b.m_chains);
}

// What a row names and says, as the user sees it in the list, and the points it holds.
bool SameRow(const CRowRecord& a, const CRowRecord& b)
{
    return a.m_strName == b.m_strName && a.m_strComment == b.m_strComment &&
           a.m_strItemText1 == b.m_strItemText1 && a.m_strItemText2 == b.m_strItemText2 &&
           a.m_nNumber == b.m_nNumber && a.m_field.Get() == b.m_field.Get() &&
           a.m_bFieldRow == b.m_bFieldRow &&
           platform::Format("%lg", a.m_dRate) == platform::Format("%lg", b.m_dRate) &&
           a.PointTotal() == b.PointTotal() && SameRowPoints(a, b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CDocParams doc;
    const CHeldParamsSnapshot held = TakeHeldParams(doc);
    CParamRecord record;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (auto content = ReadPointBytes(bytes, record, doc, PointFileKeyTable)) {
        std::string previous =
            platform::EncodeText(WriteBack(content->rows, record, doc), nullptr, content->encoding);
        CParamRecord first;
        auto reopened = ReadPointBytes(previous, first, doc, PointFileKeyTable);
        if (!reopened || reopened->rows.size() != content->rows.size())
            std::abort();
        for (std::size_t i = 0; i < content->rows.size(); ++i)
            if (!SameRow(*content->rows[i], *reopened->rows[i]))
                std::abort();
        std::string lines, linesAgain;
        AppendParameterLines(lines, record, doc);
        AppendParameterLines(linesAgain, first, doc);
        if (lines != linesAgain)
            std::abort();

        std::string texts[2];
        for (std::string& next : texts) {
            CParamRecord again;
            auto rows = ReadPointBytes(previous, again, doc, PointFileKeyTable);
            if (!rows)
                std::abort();
            next = platform::EncodeText(WriteBack(rows->rows, again, doc), nullptr, rows->encoding);
            previous = next;
        }
        if (texts[0] != texts[1])
            std::abort();
    }
    RestoreHeldParams(held, doc);
    return 0;
}
