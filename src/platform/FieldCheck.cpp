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

std::optional<int> CheckIntField(std::string_view text, int min, int max)
{
    const std::optional<std::int64_t> value = ParseInt64(text);
    if (!value || *value < INT32_MIN || *value > INT32_MAX) {
        Refuse("Please enter an integer.");
        return std::nullopt;
    }
    if (*value < min || *value > max) {
        Refuse(Format("Please enter an integer between %d and %d.", min, max));
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

std::optional<std::uint32_t> CheckUnsignedField(std::string_view text, std::uint32_t min,
                                                std::uint32_t max)
{
    const std::optional<std::int64_t> value = ParseInt64(text);
    if (!value || *value < 0) {
        Refuse("Please enter a positive integer.");
        return std::nullopt;
    }
    if (*value < min || *value > max) {
        Refuse(Format("Please enter an integer between %u and %u.", min, max));
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(*value);
}

std::optional<double> CheckDoubleField(std::string_view text, double min, double max)
{
    const std::optional<double> value = ParseDouble(text);
    if (!value || !std::isfinite(*value)) {
        Refuse("Please enter a number.");
        return std::nullopt;
    }
    if (*value < min || *value > max) {
        Refuse(Format("Please enter a number between %.15g and %.15g.", min, max));
        return std::nullopt;
    }
    return value;
}

std::string FormatField(double value)
{
    return Format("%.15g", value);
}

}  // namespace platform
