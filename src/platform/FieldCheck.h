#pragma once
// The checks the old class library made when a dialog or form read its edits: a number that
// does not parse, or lies outside its range, is refused with the library's message (a warning
// box) and nothing is returned. Callers put the focus back on the field. Every field check of
// the program speaks through the texts below.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The program's own refusal of a value its dialogs do not accept (an interval below 1 ...).
inline constexpr const char* kBadValueMessage = "入力した値が不適切です\n";

namespace platform {

// The library's texts, in the language the program speaks.
inline constexpr const char* kIntParseMessage = "整数を入力してください。";
inline constexpr const char* kUnsignedParseMessage = "正の整数を入力してください。";
inline constexpr const char* kNumberParseMessage = "数値を入力してください。";
// "%1 から %2 までの整数を入力してください。"
std::string IntRangeMessage(std::int64_t min, std::int64_t max);
// "%1 から %2 までの数値を入力してください。", the bounds with 15 significant digits.
std::string NumberRangeMessage(double min, double max);

// kIntParseMessage / IntRangeMessage.
std::optional<int> CheckIntField(std::string_view text, int min, int max);
// kUnsignedParseMessage / IntRangeMessage.
std::optional<std::uint32_t> CheckUnsignedField(std::string_view text, std::uint32_t min,
                                                std::uint32_t max);
// kNumberParseMessage / NumberRangeMessage.
std::optional<double> CheckDoubleField(std::string_view text, double min, double max);
// A double as the library wrote it into an edit: 15 significant digits, C locale.
std::string FormatField(double value);

// What a field shows after its entry was refused, with the keyboard back in it and the text
// selected: the entry as typed, for the user to mend, wherever the window's own rule is silent;
// or the value the field had before, put back, where the rule says so.
enum class RefusedEntry { KeptTyped, PreviousBack };
inline std::string RefusedEntryText(RefusedEntry rule, const std::string& typed,
                                    const std::string& previous)
{
    return rule == RefusedEntry::PreviousBack ? previous : typed;
}

}  // namespace platform
