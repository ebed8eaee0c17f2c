// Point-file reader: any bytes are read or refused without harm. Whatever is read is saved, in
// the encoding the file was read in, and opened again: the same rows come back with the same
// names, texts and numbers, and the same parameters. After one round the text is stable (a row
// whose point lines all fell outside any group is read back without them and gets its row number
// as frame). One document serves every read, as in the program: each read starts from the flags
// the reader clears.

#include "document/PointFile.h"
#include "platform/Numbers.h"
#include "platform/Text.h"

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

// What a row names and says, as the user sees it in the list.
bool SameRow(const CRowRecord& a, const CRowRecord& b)
{
    return a.m_strName == b.m_strName && a.m_strComment == b.m_strComment &&
           a.m_strItemText1 == b.m_strItemText1 && a.m_strItemText2 == b.m_strItemText2 &&
           a.m_nNumber == b.m_nNumber && a.m_field.Get() == b.m_field.Get() &&
           a.m_bFieldRow == b.m_bFieldRow &&
           platform::Format("%lg", a.m_dRate) == platform::Format("%lg", b.m_dRate);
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
