/*
 * Asks how AVI files are written: the container method, whether to convert to 24-bit RGB, and the
 * playback rate. The values live in the public m_ fields, and UpdateData copies them between those
 * fields and the controls. On the first show, the fields go into the controls and OnUpdate then
 * sets which controls are enabled. OnUpdate runs again on every radio click; accept stores the
 * values only when the custom rate is valid. Ask loads the fields from theAviSettings, and only on
 * OK writes them back and sets AviPlaybackRate.
 */
#include "browser/ui/DialogAviMethod.h"

#include "image/AviWriter.h"
#include "widgets/ui/EntryEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

CDialogAviMethod::CDialogAviMethod(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8(".AVI ファイルの作成方式の選択"));
    auto* layout = new QVBoxLayout(this);
    m_methodGroup = new QButtonGroup(this);
    const char* methods[] = {
        "VfW (AVI 1.0)          2 GB の壁がある。",
        "OpenDML (AVI 2.0)  2 GB の壁なし。　モノクロも RGB に変換後書き出す。 "};
    for (int i = 0; i < 2; ++i) {
        auto* radio = new QRadioButton(QString::fromUtf8(methods[i]), this);
        radio->setObjectName(QString::number(1591 + i));
        // Button ids 0 and 1 equal the m_nMethod values, so UpdateData can select a radio directly
        // by the stored number.
        m_methodGroup->addButton(radio, i);
        layout->addWidget(radio);
    }
    m_convertRgb = new QCheckBox(QString::fromUtf8("ＲＧＢ （24 bits）に変換"), this);
    m_convertRgb->setObjectName("1455");
    layout->addWidget(m_convertRgb);
    m_rate = avidialogs::MakeRateChoiceControls(this);
    layout->addWidget(m_rate.widget);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8("ｷｬﾝｾﾙ"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this,
            [this] { CEntryEdit::EndDialog(this, QDialog::Accepted); });
    connect(buttons, &QDialogButtonBox::rejected, this, &CDialogAviMethod::reject);
    connect(m_methodGroup, &QButtonGroup::idClicked, this, [this] { OnUpdate(); });
    connect(m_rate.group, &QButtonGroup::idClicked, this, [this] { OnUpdate(); });
}

// With save false the fields fill the controls, and the call always succeeds. With save true the
// custom rate is parsed first, even when a preset is chosen. If it is not a number within
// kMinAviRate..kMaxAviRate, the call returns false before any field changes.
bool CDialogAviMethod::UpdateData(bool save)
{
    if (!save) {
        if (auto* b = m_methodGroup->button(m_nMethod))
            b->setChecked(true);
        m_convertRgb->setChecked(m_bConvertRgb != 0);
        if (auto* b = m_rate.group->button(m_nRateChoice))
            b->setChecked(true);
        m_rate.customRate->setText(avidialogs::FormatDouble(m_dCustomRate));
        return true;
    }
    std::optional<double> rate =
        avidialogs::ReadDouble(m_rate.customRate, kMinAviRate, kMaxAviRate);
    if (!rate)
        return false;
    // checkedId() is -1 when no radio is checked; max turns that into 0.
    m_nMethod = std::max(0, m_methodGroup->checkedId());
    m_bConvertRgb = m_convertRgb->isChecked() ? 1 : 0;
    m_nRateChoice = std::max(0, m_rate.group->checkedId());
    m_dCustomRate = *rate;
    return true;
}

void CDialogAviMethod::OnUpdate()
{
    // A custom rate being typed need not be valid yet: keep the radios' state, leave the edit.
    m_nMethod = std::max(0, m_methodGroup->checkedId());
    m_bConvertRgb = m_convertRgb->isChecked() ? 1 : 0;
    m_nRateChoice = std::max(0, m_rate.group->checkedId());
    m_rate.customRate->setEnabled(m_nRateChoice == 4);
    // OpenDML forces the conversion on and locks the box. Switching back to method 0 leaves the
    // box checked until the user clears it.
    if (m_nMethod == 1)
        m_bConvertRgb = 1;
    m_convertRgb->setEnabled(m_nMethod == 0);
    m_convertRgb->setChecked(m_bConvertRgb != 0);
}

void CDialogAviMethod::showEvent(QShowEvent* event)
{
    // The guard keeps a later hide and show from reloading the fields into the controls, which
    // would wipe the user's unsaved choices.
    if (!m_started) {
        m_started = true;
        UpdateData(false);
        OnUpdate();
    }
    QDialog::showEvent(event);
}

void CDialogAviMethod::accept()
{
    if (UpdateData(true))
        QDialog::accept();
}

bool CDialogAviMethod::Ask(QWidget* parent)
{
    CDialogAviMethod dialog(parent);
    // Clamping keeps the stored numbers within the radio ids; for example, a playbackChoice of 7
    // opens with choice 4, the custom rate.
    dialog.m_nMethod = std::clamp(theAviSettings.method, 0, 1);
    dialog.m_bConvertRgb = theAviSettings.convertToRgb;
    dialog.m_nRateChoice = std::clamp(theAviSettings.playbackChoice, 0, 4);
    dialog.m_dCustomRate = theAviSettings.customPlaybackRate;
    // On Cancel, theAviSettings and AviPlaybackRate stay as they were.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    theAviSettings.method = dialog.m_nMethod;
    theAviSettings.convertToRgb = dialog.m_bConvertRgb;
    theAviSettings.playbackChoice = dialog.m_nRateChoice;
    theAviSettings.customPlaybackRate = dialog.m_dCustomRate;
    AviPlaybackRate = AviRateOfChoice(dialog.m_nRateChoice, dialog.m_dCustomRate);
    return true;
}
