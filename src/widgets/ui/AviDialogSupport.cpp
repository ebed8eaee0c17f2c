/*
 * Gives the frame-rate and AVI dialogs shared pieces. Numbers are read from line edits through
 * platform range checks, and a failed read sends the user back to that edit. Doubles are formatted
 * with a set number of significant digits. A row of five rate radios is built with a custom-rate
 * edit.
 */
#include "widgets/ui/AviDialogSupport.h"

#include "platform/FieldCheck.h"
#include "platform/Numbers.h"
#include "widgets/ui/EntryEdit.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <cmath>

namespace avidialogs {

std::optional<double> ReadDouble(QLineEdit* edit, double min, double max)
{
    // An empty optional tells the caller to stop, and ReturnToEntry has already put the user back
    // in the edit.
    std::optional<double> value = platform::CheckDoubleField(edit->text().toStdString(), min, max);
    if (!value)
        ReturnToEntry(edit);
    return value;
}

std::optional<int> ReadInt(QLineEdit* edit, int min, int max)
{
    std::optional<int> value = platform::CheckIntField(edit->text().toStdString(), min, max);
    if (!value)
        ReturnToEntry(edit);
    return value;
}

std::optional<std::uint32_t> ReadUnsigned(QLineEdit* edit, std::uint32_t min, std::uint32_t max)
{
    std::optional<std::uint32_t> value =
        platform::CheckUnsignedField(edit->text().toStdString(), min, max);
    if (!value)
        ReturnToEntry(edit);
    return value;
}

QString FormatDouble(double value, int digits)
{
    // The precision goes in through `*`, and %g drops trailing zeros, so 29.97 at 15 digits shows
    // as 29.97.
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
    // Group ids 0 to 4 and object names 1594 to 1598; the custom edit sits on row 4 beside the
    // last radio.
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
