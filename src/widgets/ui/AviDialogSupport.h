#pragma once
// What the frame-rate and AVI dialogs share: reading numbers from edits with the class
// library's validation messages, and the playback-rate radios with their custom-rate edit.

#include <QString>
#include <cstdint>
#include <optional>

class QButtonGroup;
class QLineEdit;
class QWidget;

namespace avidialogs {

// The number in an edit (C locale). A missing or out-of-range value is reported with the class
// library's message, the edit gets the focus with its text selected, and nothing is returned.
std::optional<double> ReadDouble(QLineEdit* edit, double min, double max);
std::optional<int> ReadInt(QLineEdit* edit, int min, int max);
std::optional<std::uint32_t> ReadUnsigned(QLineEdit* edit, std::uint32_t min, std::uint32_t max);
// A double as the dialogs show it: `digits` significant digits, C locale.
QString FormatDouble(double value, int digits = 15);

// Radios 1594..1598 ("29.97 fps" .. "カスタム", ids 0..4 in the group) and edit 1599 with its
// unit, laid out on `parent`.
struct RateChoiceControls {
    QWidget* widget = nullptr;
    QButtonGroup* group = nullptr;
    QLineEdit* customRate = nullptr;
};
RateChoiceControls MakeRateChoiceControls(QWidget* parent);

}  // namespace avidialogs
