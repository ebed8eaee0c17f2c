// Point-file reader: any bytes are read or refused without harm, and whatever is read is
// written back readable. After one round the text is stable (a row whose point lines all fell
// outside any group is read back without them and gets its row number as frame). One document
// serves every read, as in the program: each read starts from the flags the reader clears.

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CDocParams doc;
    const CHeldParamsSnapshot held = TakeHeldParams(doc);
    CParamRecord record;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (auto content = ReadPointBytes(bytes, record, doc, PointFileKeyTable)) {
        std::string previous = platform::EncodeText(WriteBack(content->rows, record, doc));
        std::string texts[2];
        for (std::string& next : texts) {
            CParamRecord again;
            auto rows = ReadPointBytes(previous, again, doc, PointFileKeyTable);
            if (!rows)
                std::abort();
            next = platform::EncodeText(WriteBack(rows->rows, again, doc));
            previous = next;
        }
        if (texts[0] != texts[1])
            std::abort();
    }
    RestoreHeldParams(held, doc);
    return 0;
}
