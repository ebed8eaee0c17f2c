// Text codec: any bytes decode, in one encoding for the whole text, to valid UTF-8; that text
// encoded again (in the encoding found, in CP932 by preference, or in UTF-8) decodes to the same
// text in the encoding the encoder chose.

#include "platform/Text.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void RoundTrip(const std::string& text, platform::TextEncoding preferred)
{
    platform::TextEncoding used{}, found{};
    const std::string bytes = platform::EncodeText(text, &used, preferred);
    if (platform::DecodeText(bytes, &found) != text || found != used)
        std::abort();
    if (preferred == platform::TextEncoding::Utf8 && used != platform::TextEncoding::Utf8)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    platform::TextEncoding found{};
    const std::string text = platform::DecodeText(bytes, &found);
    if (!platform::IsValidUtf8(text))
        std::abort();
    for (platform::TextEncoding preferred :
         {found, platform::TextEncoding::Cp932, platform::TextEncoding::Utf8})
        RoundTrip(text, preferred);

    // The bytes taken as UTF-8 text, with what is not UTF-8 replaced.
    const std::string repaired = platform::RepairUtf8(bytes);
    if (!platform::IsValidUtf8(repaired) || (platform::IsValidUtf8(bytes) && repaired != bytes))
        std::abort();
    RoundTrip(repaired, platform::TextEncoding::Cp932);
    return 0;
}
