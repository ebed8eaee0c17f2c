// Placement-file importer: any bytes are read or refused without harm; read points are
// finite and placed finitely.

#include "document/PlacementFile.h"
#include "platform/Text.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text =
        platform::DecodeText(std::string_view(reinterpret_cast<const char*>(data), size));
    auto pairs = ParsePlacementText(text);
    if (!pairs)
        return 0;
    if (pairs->empty())
        std::abort();
    PlacementReference reference{Vec2(100, 50), 0.5};
    for (Vec2 p : PlacePairs(*pairs, true, 0.5, reference))
        if (std::isnan(p.real()) || std::isnan(p.imag()))
            std::abort();
    return 0;
}
