/*
 * Reads numbers typed into line edits against a closed range, and formats doubles for display.
 * When an entry is refused, it warns the user and selects the edit's whole text. It also builds
 * the frame-rate radio group with a custom-rate edit. Each reader returns an empty optional on
 * refusal, so a caller can stop at the first bad field.
 */
#include "image/ui/AviDialogSupport.h"

#include "platform/Numbers.h"
#include "platform/Ui.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <cmath>

namespace avidialogs {
namespace {

// Selecting the whole entry after the warning lets the user type over the refused text at once.
void Refuse(QLineEdit* edit, const std::string& message)
{
    platform::MessageBox(message, platform::kAppCaption, platform::Icon::Warning);
    edit->setFocus();
    edit->selectAll();
}

}  // namespace

std::optional<double> ReadDouble(QLineEdit* edit, double min, double max)
{
    std::optional<double> value = platform::ParseDouble(edit->text().toStdString());
    // A text that does not parse, or that parses to NaN or infinity, is refused before the range
    // test. NaN would pass that test, since both of its comparisons are false.
    if (!value || !std::isfinite(*value)) {
        Refuse(edit, "Please enter a number.");
        return std::nullopt;
    }
    if (*value < min || *value > max) {
        Refuse(edit, platform::Format("Please enter a number between %.15g and %.15g.", min, max));
        return std::nullopt;
    }
    return value;
}

std::optional<std::uint32_t> ReadUnsigned(QLineEdit* edit, std::uint32_t min, std::uint32_t max)
{
    std::optional<std::int64_t> value = platform::ParseInt64(edit->text().toStdString());
    // Parsing as 64-bit lets negatives and values above the 32-bit range be refused before the
    // narrowing cast. For example, 5000000000 fails the max test instead of wrapping.
    if (!value || *value < 0) {
        Refuse(edit, "Please enter a positive integer.");
        return std::nullopt;
    }
    if (*value < min || *value > max) {
        Refuse(edit, platform::Format("Please enter an integer between %u and %u.", min, max));
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(*value);
}

QString FormatDouble(double value, int digits)
{
    return QString::fromStdString(platform::Format("%.*g", digits, value));
}

RateChoiceControls MakeRateChoiceControls(QWidget* parent)
{
    RateChoiceControls controls;
    controls.widget = new QWidget(parent);
    controls.group = new QButtonGroup(controls.widget);
    auto* grid = new QGridLayout(controls.widget);
    grid->setContentsMargins(0, 0, 0, 0);
    const char* labels[] = {"29.97 fps", "30.00 fps", "59.94 fps", "60.00 fps", "カスタム"};
    // The button ids 0 to 4 follow the label order, so id 4 is the last choice, and the edit
    // placed beside it in row 4 holds its rate.
    for (int i = 0; i < 5; ++i) {
        auto* radio = new QRadioButton(QString::fromUtf8(labels[i]), controls.widget);
        radio->setObjectName(QString::number(1594 + i));
        controls.group->addButton(radio, i);
        grid->addWidget(radio, i, 0);
    }
    controls.customRate = new QLineEdit(controls.widget);
    controls.customRate->setObjectName("1599");
    grid->addWidget(controls.customRate, 4, 1);
    grid->addWidget(new QLabel("fps", controls.widget), 4, 2);
    return controls;
}

}  // namespace avidialogs
