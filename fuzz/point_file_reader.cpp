// Point-file reader: any bytes are read or refused without harm, and whatever is read is
// written back readable. After one round the text is stable (a row whose point lines all fell
// outside any group is read back without them and gets its row number as frame).

#include "document/PointFile.h"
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

std::optional<PointFileContent> Read(std::string_view text, CParamRecord& record, CDocParams& doc)
{
    auto content = ParsePointText(text, record, doc, PointFileKeyTable);
    if (content)
        for (auto& row : content->rows)
            row->SplitItemName();
    return content;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CDocParams doc;
    const CHeldParamsSnapshot held = TakeHeldParams(doc);
    CParamRecord record;
    std::string text =
        platform::DecodeText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (auto content = Read(text, record, doc)) {
        std::string previous = WriteBack(content->rows, record, doc);
        std::string texts[2];
        for (std::string& next : texts) {
            CParamRecord again;
            auto rows = Read(previous, again, doc);
            if (!rows)
                std::abort();
            next = WriteBack(rows->rows, again, doc);
            previous = next;
        }
        if (texts[0] != texts[1])
            std::abort();
    }
    RestoreHeldParams(held, doc);
    return 0;
}
