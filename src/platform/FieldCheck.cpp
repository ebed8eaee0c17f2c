/*
 * Reads a field's text as a number and refuses text that does not parse, or lies outside its
 * range, with a warning box carrying the library's message, returning nothing then; the range
 * texts come from the two message builders.
 */
#include "platform/FieldCheck.h"

#include "platform/Numbers.h"
#include "platform/Ui.h"

#include <cmath>

namespace platform {

namespace {

void Refuse(const std::string& message)
{
    MessageBox(message, kAppCaption, Icon::Warning);
}

}  // namespace

std::string IntRangeMessage(std::int64_t min, std::int64_t max)
{
    // The casts to long long match %lld whatever type int64_t is on the platform.
    return Format("%lld から %lld までの整数を入力してください。", static_cast<long long>(min),
                  static_cast<long long>(max));
}

std::string NumberRangeMessage(double min, double max)
{
    return Format("%.15g から %.15g までの数値を入力してください。", min, max);
}

std::optional<int> CheckIntField(std::string_view text, int min, int max)
{
    const std::optional<std::int64_t> value = ParseInt64(text);
    // A whole number beyond int, e.g. "3000000000", gets the parse message rather than the range
    // message.
    if (!value || *value < INT32_MIN || *value > INT32_MAX) {
        Refuse(kIntParseMessage);
        return std::nullopt;
    }
    if (*value < min || *value > max) {
        Refuse(IntRangeMessage(min, max));
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

std::optional<std::uint32_t> CheckUnsignedField(std::string_view text, std::uint32_t min,
                                                std::uint32_t max)
{
    const std::optional<std::int64_t> value = ParseInt64(text);
    // "-1" parses but gets the unsigned parse message; the uint32 bounds fit int64 exactly, so the
    // comparison and the range text stay exact.
    if (!value || *value < 0) {
        Refuse(kUnsignedParseMessage);
        return std::nullopt;
    }
    if (*value < min || *value > max) {
        Refuse(IntRangeMessage(min, max));
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(*value);
}

std::optional<double> CheckDoubleField(std::string_view text, double min, double max)
{
    const std::optional<double> value = ParseDouble(text);
    // Infinity and NaN are refused first: NaN fails both comparisons below and would slip through
    // the range check.
    if (!value || !std::isfinite(*value)) {
        Refuse(kNumberParseMessage);
        return std::nullopt;
    }
    if (*value < min || *value > max) {
        Refuse(NumberRangeMessage(min, max));
        return std::nullopt;
    }
    return value;
}

std::string FormatField(double value)
{
    return Format("%.15g", value);
}

}  // namespace platform
