#pragma once
// The checks the old class library made when a dialog or form read its edits: a number that
// does not parse, or lies outside its range, is refused with the library's message (a warning
// box) and nothing is returned. Callers put the focus back on the field.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The program's own refusal of a value its dialogs do not accept (an interval below 1 ...).
inline constexpr const char* kBadValueMessage = "入力した値が不適切です\n";

namespace platform {

// "Please enter an integer." / "Please enter an integer between %d and %d."
std::optional<int> CheckIntField(std::string_view text, int min, int max);
// "Please enter a positive integer." / "Please enter an integer between %u and %u."
std::optional<std::uint32_t> CheckUnsignedField(std::string_view text, std::uint32_t min,
                                                std::uint32_t max);
// "Please enter a number." / "Please enter a number between %.15g and %.15g."
std::optional<double> CheckDoubleField(std::string_view text, double min, double max);
// A double as the library wrote it into an edit: 15 significant digits, C locale.
std::string FormatField(double value);

}  // namespace platform
