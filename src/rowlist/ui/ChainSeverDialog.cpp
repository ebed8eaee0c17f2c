/*
 * Shows and reads the settings for cutting a swimming track into pieces: a method from four radio
 * buttons, the frames per piece, the chain's frame count as a label, and whether to ask again for
 * each chain. Ask loads the controls from the given settings and keeps a copy, runs the dialog,
 * and copies that kept copy out only when the result is Accepted. The accept override reads the
 * controls into the copy and leaves the dialog open when the piece length is refused, so a bad
 * entry never reaches the caller.
 */
#include "rowlist/ui/ChainSeverDialog.h"

#include "platform/FieldCheck.h"
#include "platform/Numbers.h"
#include "widgets/ui/EntryEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <climits>

CDialogChainSever::CDialogChainSever(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Chain Severing");
    auto* group = new QGroupBox("分割方法", this);
    auto* groupLayout = new QVBoxLayout(group);
    m_methods = new QButtonGroup(this);
    const char* texts[4] = {"等分割", "等分割端数切り捨て", "二分割", "二分割端数切り捨て"};
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(QString::fromUtf8(texts[i]), group);
        // Button ids 0 to 3 are the method values SplitTrack switches on; id 3 falls into its
        // one-piece default branch.
        m_methods->addButton(radio, i);
        groupLayout->addWidget(radio);
    }
    m_pieceFrames = new QLineEdit(this);
    m_frames = new QLabel(this);
    m_askEach = new QCheckBox("チェイン毎に再設定", this);
    auto* form = new QFormLayout;
    form->addRow("分割前のチェインの齣数（先頭）", m_frames);
    form->addRow("分割後のチェイン当たりの齣数", m_pieceFrames);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QDialogButtonBox::Ok)->setDefault(true);
    buttons->addButton("ｷｬﾝｾﾙ", QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this,
            [this] { CEntryEdit::EndDialog(this, QDialog::Accepted); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(form);
    layout->addWidget(m_askEach);
    layout->addWidget(buttons);
}

void CDialogChainSever::Show(const ChainSeverSettings& settings)
{
    m_settings = settings;
    // A method value with no button behind it leaves the radio check as it was.
    if (QAbstractButton* radio = m_methods->button(settings.method))
        radio->setChecked(true);
    m_pieceFrames->setText(QString::number(settings.pieceFrames));
    m_frames->setText(QString::fromStdString(platform::Format("%d", settings.frames)));
    m_askEach->setChecked(settings.askEach != 0);
}

bool CDialogChainSever::Read(ChainSeverSettings& settings)
{
    const std::optional<int> frames =
        platform::CheckIntField(m_pieceFrames->text().toStdString(), 1, INT_MAX);
    if (!frames) {
        ReturnToEntry(m_pieceFrames);
        return false;
    }
    settings.pieceFrames = *frames;
    // checkedId is -1 when no button is checked, and SplitTrack treats that like any unknown
    // method, as one piece.
    settings.method = m_methods->checkedId();
    settings.askEach = m_askEach->isChecked() ? 1 : 0;
    return true;
}

void CDialogChainSever::accept()
{
    if (Read(m_settings))
        QDialog::accept();
}

bool CDialogChainSever::Ask(ChainSeverSettings& settings)
{
    Show(settings);
    if (exec() != QDialog::Accepted)
        return false;
    settings = m_settings;
    return true;
}
