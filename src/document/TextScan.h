#pragma once
// Small scanners for the document's text files: the C conversions "%d" and "%lg" as sscanf
// applies them, but range-checked and in the C locale.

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
    std::size_t i = pos;
    SkipSpace(s, i);
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    std::size_t first = i;
    long long v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        v = v * 10 + (s[i] - '0');
        if (v > 2147483648LL)
            return false;
        ++i;
    }
    if (i == first)
        return false;
    if (negative)
        v = -v;
    if (v > 2147483647LL)
        return false;
    value = static_cast<int>(v);
    pos = i;
    return true;
}

inline bool ScanInt(std::string_view s, int& value)
{
    std::size_t pos = 0;
    return ScanInt(s, pos, value);
}

}  // namespace docscan
