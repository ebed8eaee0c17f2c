// Parameter-file reader: any bytes are read or refused without harm; what is read is saved in
// the file's encoding and opened again, and reads the same.

#include "document/ParamFile.h"
#include "platform/Text.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CDocParams doc;
    const CHeldParamsSnapshot held = TakeHeldParams(doc);
    CParamRecord record;
    int lines = 0;
    platform::TextEncoding found{};
    std::string text =
        platform::DecodeText(std::string_view(reinterpret_cast<const char*>(data), size), &found);
    if (ParseParameterText(text, record, doc, ParamKeyTable, lines)) {
        int written = 0;
        const std::string first = BuildParameterFileText(record, doc, written);
        // Saved as the document saves it, in the encoding the file was read in, and opened.
        platform::TextEncoding used{}, again{};
        const std::string bytes = platform::EncodeText(first, &used, found);
        const std::string reread = platform::DecodeText(bytes, &again);
        if (reread != first || again != used)
            std::abort();
        CParamRecord record2;
        if (!ParseParameterText(reread, record2, doc, ParamKeyTable, lines) || lines != written)
            std::abort();
        if (BuildParameterFileText(record2, doc, written) != first)
            std::abort();
    }
    RestoreHeldParams(held, doc);
    return 0;
}
