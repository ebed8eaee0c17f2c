#pragma once
// Small scanners for the document's text files: the C conversions "%d" and "%lg" as sscanf
// applies them, but range-checked and in the C locale.

#include "platform/Numbers.h"

#include <cstddef>
#include <string_view>

namespace docscan {

inline bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

inline void SkipSpace(std::string_view s, std::size_t& pos)
{
    while (pos < s.size() && IsSpace(s[pos]))
        ++pos;
}

// "%d": blanks, an optional sign, digits. A number outside int is no number. On success pos
// moves past the digits.
inline bool ScanInt(std::string_view s, std::size_t& pos, int& value)
{
    std::size_t used = 0;
    if (pos > s.size() ||
        platform::ScanInt(s.substr(pos), value, &used) != platform::NumberScan::Number)
        return false;
    pos += used;
    return true;
}

inline bool ScanInt(std::string_view s, int& value)
{
    std::size_t pos = 0;
    return ScanInt(s, pos, value);
}

}  // namespace docscan
