// Parameter-file reader: any bytes are read or refused without harm; what is read writes
// back to a file that reads the same.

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
    std::string text =
        platform::DecodeText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (ParseParameterText(text, record, doc, ParamKeyTable, lines)) {
        int written = 0;
        std::string first = BuildParameterFileText(record, doc, written);
        CParamRecord record2;
        if (!ParseParameterText(first, record2, doc, ParamKeyTable, lines) || lines != written)
            std::abort();
        if (BuildParameterFileText(record2, doc, written) != first)
            std::abort();
    }
    RestoreHeldParams(held, doc);
    return 0;
}
