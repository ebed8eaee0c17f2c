/*
 * Asks for a new playback rate for one AVI file, showing the file name shortened in the middle, a
 * caller-supplied info line and the same rate radios as the method dialog. It follows the same
 * field-and-UpdateData pattern, with a first-show load and a validating accept. Ask reads and
 * writes the rewrite fields of theAviSettings, which are separate from the playback fields. It
 * returns the chosen rate on OK and nullopt on Cancel.
 */
#include "browser/ui/DialogAviRate.h"

#include "image/AviWriter.h"
#include "widgets/ui/EntryEdit.h"
#include "widgets/ui/TemplateSize.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

CDialogAviRate::CDialogAviRate(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8("再生コマ速度書き換え"));
    auto* layout = new QVBoxLayout(this);
    m_fileLabel = new QLabel(this);
    m_fileLabel->setObjectName("1600");
    // The name is still unset while the constructor runs; the first showEvent shows it again,
    // after Ask has filled m_strFileName.
    ShowShortened(*m_fileLabel, m_strFileName, TextCut::Middle);
    m_infoLabel = new QLabel(this);
    m_infoLabel->setObjectName("1601");
    layout->addWidget(m_fileLabel);
    layout->addWidget(m_infoLabel);
    m_rate = avidialogs::MakeRateChoiceControls(this);
    layout->addWidget(m_rate.widget);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QString::fromUtf8("書き換え"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QString::fromUtf8("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this,
            [this] { CEntryEdit::EndDialog(this, QDialog::Accepted); });
    connect(buttons, &QDialogButtonBox::rejected, this, &CDialogAviRate::reject);
    connect(m_rate.group, &QButtonGroup::idClicked, this, [this] { OnUpdate(); });
}

bool CDialogAviRate::UpdateData(bool save)
{
    if (!save) {
        ShowShortened(*m_fileLabel, m_strFileName, TextCut::Middle);
        m_infoLabel->setText(m_strInfo);
        if (auto* b = m_rate.group->button(m_nRateChoice))
            b->setChecked(true);
        m_rate.customRate->setText(avidialogs::FormatDouble(m_dCustomRate));
        return true;
    }
    // The custom edit must hold a valid rate even when a preset choice is selected; otherwise
    // accept keeps the dialog open.
    std::optional<double> rate =
        avidialogs::ReadDouble(m_rate.customRate, kMinAviRate, kMaxAviRate);
    if (!rate)
        return false;
    m_nRateChoice = std::max(0, m_rate.group->checkedId());
    m_dCustomRate = *rate;
    return true;
}

void CDialogAviRate::OnUpdate()
{
    m_nRateChoice = std::max(0, m_rate.group->checkedId());
    // The custom-rate edit is usable only for choice 4, the custom entry.
    m_rate.customRate->setEnabled(m_nRateChoice == 4);
}

double CDialogAviRate::SelectedRate() const
{
    return AviRateOfChoice(m_nRateChoice, m_dCustomRate);
}

void CDialogAviRate::showEvent(QShowEvent* event)
{
    // The fields are loaded only once, so reshowing the dialog keeps what the user has typed.
    if (!m_started) {
        m_started = true;
        UpdateData(false);
        OnUpdate();
    }
    QDialog::showEvent(event);
}

void CDialogAviRate::accept()
{
    if (UpdateData(true))
        QDialog::accept();
}

std::optional<double> CDialogAviRate::Ask(QWidget* parent, const QString& fileName,
                                          const QString& info)
{
    CDialogAviRate dialog(parent);
    dialog.m_strFileName = fileName;
    dialog.m_strInfo = info;
    // Clamping to 0..4 keeps a stray stored choice within the radio ids.
    dialog.m_nRateChoice = std::clamp(theAviSettings.rewriteChoice, 0, 4);
    dialog.m_dCustomRate = theAviSettings.customRewriteRate;
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The settings are stored before the rate is returned, so the next rewrite opens with this
    // choice.
    theAviSettings.rewriteChoice = dialog.m_nRateChoice;
    theAviSettings.customRewriteRate = dialog.m_dCustomRate;
    return dialog.SelectedRate();
}
