#pragma once
// Numbers in files are always written and read in the C locale, whatever the process locale.

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// printf in the C locale ("%d", "%lg", "%.3f" ...).
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Whole-text parses: surrounding blanks and a leading '+' are allowed, anything else that is
// left over fails. Accepts "5e-05" and "5e-005"; "inf" and "nan" parse (callers that need
// finite values check).
std::optional<double> ParseDouble(std::string_view text);
std::optional<int> ParseInt(std::string_view text);
std::optional<std::int64_t> ParseInt64(std::string_view text);

// Prefix parses in the manner of atof / atoi: leading blanks skipped, the longest number at
// the start is taken, 0 when there is none; out-of-range integers saturate. `used` gets the
// number of characters consumed (0 when no number).
double ToDouble(std::string_view text, std::size_t* used = nullptr);
int ToInt(std::string_view text, std::size_t* used = nullptr);

// A whole number typed into one of the program's integer fields (a row's number, the renumber
// base): only blanks, signs and digits may stand in it, and it is then read as C atoi reads it
// ("--5", "- 3", "-" and " " are 0, "3 4" is 3). None for an empty text, any other character,
// or a number int cannot hold.
std::optional<int> ReadTypedInteger(std::string_view text);

// The same prefix parses for numbers a reader takes from a file ("%lg" and "%d" as sscanf
// reads them), telling a number the type cannot hold from no number at all: a double must be
// finite (an overflow such as "1e400", "inf" and "nan" are out of range), an int must lie
// within int. `used` gets the characters consumed by the number, also when it is out of range
// (0 when there is none); `value` is set only for a number in range.
enum class NumberScan { Number, NoNumber, OutOfRange };
NumberScan ScanDouble(std::string_view text, double& value, std::size_t* used = nullptr);
inline NumberScan ScanInt(std::string_view text, int& value, std::size_t* used = nullptr);

// ScanInt's digits, with the value held at int's ends when it lies beyond them. Inline: the
// point-file reader takes millions of coordinates through it.
inline NumberScan ScanIntClamped(std::string_view text, int& value, std::size_t& used)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const std::size_t digits = i;
    long long v = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        if (v <= INT_MAX)
            v = v * 10 + (text[i] - '0');
        ++i;
    }
    used = i == digits ? 0 : i;
    if (!used)
        return NumberScan::NoNumber;
    if (negative)
        v = -v;
    const bool inRange = v >= INT_MIN && v <= INT_MAX;
    value = static_cast<int>(inRange ? v : v < 0 ? INT_MIN : INT_MAX);
    return inRange ? NumberScan::Number : NumberScan::OutOfRange;
}

// A clamping scan whose value is kept only for a number in range.
template <typename T, typename ClampingScan>
NumberScan ScanInRange(ClampingScan scan, std::string_view text, T& value, std::size_t* used)
{
    T v{};
    std::size_t n = 0;
    const NumberScan result = scan(text, v, n);
    if (result == NumberScan::Number)
        value = v;
    if (used)
        *used = n;
    return result;
}

inline NumberScan ScanInt(std::string_view text, int& value, std::size_t* used)
{
    return ScanInRange(ScanIntClamped, text, value, used);
}

}  // namespace platform
