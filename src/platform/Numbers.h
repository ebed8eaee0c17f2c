#pragma once
// Numbers in files are always written and read in the C locale, whatever the process locale.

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

// The same prefix parses for numbers a reader takes from a file ("%lg" and "%d" as sscanf
// reads them), telling a number the type cannot hold from no number at all: a double must be
// finite (an overflow such as "1e400", "inf" and "nan" are out of range), an int must lie
// within int. `used` gets the characters consumed by the number, also when it is out of range
// (0 when there is none); `value` is set only for a number in range.
enum class NumberScan { Number, NoNumber, OutOfRange };
NumberScan ScanDouble(std::string_view text, double& value, std::size_t* used = nullptr);
NumberScan ScanInt(std::string_view text, int& value, std::size_t* used = nullptr);

}  // namespace platform
