/*
 * Formats with printf and parses numbers with the C locale set for the calling thread, so the
 * decimal point is always '.'; whole-text parses go through from_chars, prefix parses scan from
 * the start and report the characters taken, and one clamping scan serves both the atoi-style and
 * the range-checked integer readers.
 */
#include "platform/Numbers.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <locale.h>
#include <vector>

namespace platform {

namespace {

locale_t CLocale()
{
    // Created once, on first use, and kept for the process; uselocale and strtod_l share it.
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// Switches this thread to the C locale for its lifetime.
class CLocaleScope {
public:
    // uselocale changes only this thread's locale and returns the previous one, which the
    // destructor puts back.
    CLocaleScope() : m_old(uselocale(CLocale())) {}
    ~CLocaleScope() { uselocale(m_old); }

private:
    locale_t m_old;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

template <typename T>
std::optional<T> ParseWhole(std::string_view text)
{
    text = Trim(text);
    // from_chars takes no '+', so one is stripped here; "++5" then fails, while "+-5" reads as -5.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing text such as "5x" or an overflowing "99999999999" fails.
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

}  // namespace

std::string Format(const char* format, ...)
{
    CLocaleScope scope;
    char buffer[256];
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first vsnprintf consumes args, so the copy feeds the second pass.
    va_copy(copy, args);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    std::string out;
    if (n < 0) {
        va_end(copy);
        return out;
    }
    if (static_cast<std::size_t>(n) < sizeof buffer) {
        out.assign(buffer, static_cast<std::size_t>(n));
    } else {
        // A 300-character result does not fit the buffer (n = 300); the second pass writes into
        // the string, its terminator landing on the string's own.
        out.resize(static_cast<std::size_t>(n));
        std::vsnprintf(out.data(), out.size() + 1, format, copy);
    }
    va_end(copy);
    return out;
}

std::optional<double> ParseDouble(std::string_view text) { return ParseWhole<double>(text); }
std::optional<int> ParseInt(std::string_view text) { return ParseWhole<int>(text); }
std::optional<std::int64_t> ParseInt64(std::string_view text)
{
    return ParseWhole<std::int64_t>(text);
}

std::optional<int> ReadTypedInteger(std::string_view text)
{
    // "-", " " and "--5" reach ScanInt as NoNumber and give 0; "12345678901" is OutOfRange and
    // gives none.
    if (text.empty() || text.find_first_not_of(" +-0123456789") != std::string_view::npos)
        return std::nullopt;
    int value = 0;
    switch (ScanInt(text, value)) {
        case NumberScan::Number:
            return value;
        case NumberScan::NoNumber:
            return 0;
        default:
            return std::nullopt;
    }
}

namespace {

NumberScan ScanDoublePrefix(std::string_view text, double& value, std::size_t& used)
{
    // strtod_l needs a terminated string; numbers are short, so copy a bounded prefix.
    std::size_t start = 0;
    while (start < text.size() && IsBlank(text[start]))
        ++start;
    std::string buf(text.substr(start, 512));
    char* end = nullptr;
    value = strtod_l(buf.c_str(), &end, CLocale());
    const std::size_t n = static_cast<std::size_t>(end - buf.c_str());
    // The count includes the skipped blanks: "  7" gives 3.
    used = n ? start + n : 0;
    if (!n)
        return NumberScan::NoNumber;
    // "1e400" overflows to infinity and is OutOfRange, but used still covers its characters.
    return std::isfinite(value) ? NumberScan::Number : NumberScan::OutOfRange;
}

// The value of the number at the start of `text` as atof / atoi give it (0 for none).
template <typename T>
T PrefixValue(NumberScan (*prefix)(std::string_view, T&, std::size_t&), std::string_view text,
              std::size_t* used)
{
    T v{};
    std::size_t n = 0;
    const bool number = prefix(text, v, n) != NumberScan::NoNumber;
    if (used)
        *used = n;
    return number ? v : T{};
}

}  // namespace

double ToDouble(std::string_view text, std::size_t* used)
{
    return PrefixValue(ScanDoublePrefix, text, used);
}

int ToInt(std::string_view text, std::size_t* used)
{
    return PrefixValue(ScanIntClamped, text, used);
}

NumberScan ScanDouble(std::string_view text, double& value, std::size_t* used)
{
    return ScanInRange(ScanDoublePrefix, text, value, used);
}

}  // namespace platform
