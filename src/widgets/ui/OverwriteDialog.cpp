/*
 * Builds the file-exists dialogs: a form of seven selectable labels filled from a
 * COverwriteStatus, plus buttons whose layout depends on the template id. The base lays out its
 * own buttons only for 274. For 149, CBackupOverwriteDialog adds the extension radios and places
 * the base's overwrite and cancel buttons beside its backup button. SetFileStatus must succeed
 * before the dialog is shown. Overwriting makes the file writable in accept(). The backup button
 * may first ask about an older backup, then acts on what MakeBackup returns.
 */
#include "widgets/ui/OverwriteDialog.h"

#include "platform/Numbers.h"
#include "platform/Ui.h"
#include "widgets/ui/EntryEdit.h"
#include "widgets/ui/TemplateSize.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The order must match the values array in SetFileStatus: label i shows value i, and both have
// seven entries.
const char* const kLabels[] = {"パス：",     "ファイル：", "サイズ：", "作成日時：",
                               "更新日時：", "アクセス：", "属性："};

}  // namespace

COverwriteDialog::COverwriteDialog(int templateId, QWidget* parent)
    : CCodeDialog(QDialog::Rejected, parent)
{
    setWindowTitle("すでに同名のファイルがあります！　どうします？");
    // The object name carries the template id, for example "OverwriteDialog274".
    setObjectName(QStringLiteral("OverwriteDialog%1").arg(templateId));
    auto* form = new QFormLayout;
    for (const char* label : kLabels) {
        auto* value = new QLabel(this);
        value->setTextFormat(Qt::PlainText);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        ShowShortened(*value, QString(), TextCut::Middle);
        form->addRow(QString::fromUtf8(label), value);
        // The label text is kept with its value so Shown can find it.
        m_fields.emplace_back(QString::fromUtf8(label), value);
    }
    m_overwrite = new QPushButton("上書き", this);
    m_overwrite->setDefault(true);
    connect(m_overwrite, &QPushButton::clicked, this,
            [this] { CEntryEdit::EndDialog(this, QDialog::Accepted); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    // Only 274 puts the buttons in a layout here. For any other id they exist unplaced, and a
    // subclass must add them. Only the cancel caption differs between the two cases.
    if (templateId == 274) {
        m_cancel = new QPushButton("戻る", this);
        auto* note = new QLabel(
            "同名のファイルを上書きから保護するには，［戻る］をクリックしてから，\n"
            "パスまたはファイル名を変更してください",
            this);
        layout->addWidget(note);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(m_overwrite);
        buttons->addWidget(m_cancel);
        layout->addLayout(buttons);
    } else {
        m_cancel = new QPushButton("ｷｬﾝｾﾙ", this);
    }
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool COverwriteDialog::SetFileStatus(const std::string& name, const std::string& folder)
{
    // On false, the labels keep what they showed before.
    if (!m_status.SetFileStatus(name, folder))
        return false;
    const std::string values[] = {m_status.m_strFolder,    m_status.m_strName,
                                  m_status.m_strSize,      m_status.m_strCreated,
                                  m_status.m_strModified,  m_status.m_strAccessed,
                                  m_status.m_strAttributes};
    // The folder and the name as long as they are: cut to the dialog's width.
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        ShowShortened(*m_fields[i].second, QString::fromStdString(values[i]), TextCut::Middle);
    return true;
}

// Returns the first match, using WholeText rather than the label's shortened text. An unknown
// label gives an empty string.
QString COverwriteDialog::Shown(const QString& label) const
{
    for (const auto& [text, value] : m_fields)
        if (text == label)
            return WholeText(*value);
    return {};
}

void COverwriteDialog::accept()
{
    // The file is made writable before the dialog ends Accepted.
    m_status.MakeWritable();
    QDialog::accept();
}

// Template 149 keeps the base from laying out the buttons, so this constructor places them itself.
CBackupOverwriteDialog::CBackupOverwriteDialog(QWidget* parent) : COverwriteDialog(149, parent)
{
    m_backup = new QPushButton("バックアップファイルをつくって書出", this);
    connect(m_backup, &QPushButton::clicked, this, &CBackupOverwriteDialog::OnMakeBackup);

    auto* box = new QGroupBox("バックアップファイルの拡張子   ↓   -- はもとの拡張子と同じ ", this);
    auto* radios = new QHBoxLayout(box);
    m_group = new QButtonGroup(this);
    int id = 0;
    for (const char* text : {".BAK", ".$--", ".#--"}) {
        auto* radio = new QRadioButton(QString::fromUtf8(text), box);
        m_group->addButton(radio, id++);
        radios->addWidget(radio);
    }
    // m_nBackupExt is still 0 here, so ".BAK" starts checked.
    m_group->button(m_nBackupExt)->setChecked(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OverwriteButton());
    buttons->addWidget(m_backup);
    buttons->addWidget(CancelButton());
    // Relies on the base constructor having set a QVBoxLayout on the dialog. The box and button
    // row go below the form.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->addWidget(box);
    layout->addLayout(buttons);
}

void CBackupOverwriteDialog::OnMakeBackup()
{
    // max maps -1, for nothing checked, to ".BAK".
    m_nBackupExt = std::max(0, m_group->checkedId());
    // An older backup is replaced only when the user says so; otherwise the choice stays open.
    if (m_status.BackupExists(m_nBackupExt) &&
        (COverwriteStatus::AttributesOf(m_status.BackupPath(m_nBackupExt)) &
         (kAttrDirectory | kAttrSystem)) == 0 &&
        platform::MessageBox(
            platform::Format(kReplaceBackupQuestion, m_status.BackupPath(m_nBackupExt).c_str()),
            platform::kAppCaption, platform::Icon::Question,
            platform::Buttons::YesNo) != platform::Answer::Yes)
        return;
    // Asked ends through QDialog::accept, skipping COverwriteDialog::accept and its MakeWritable.
    // Refused rejects, and Failed keeps the dialog open. A backup that is a directory or system
    // entry skips the question and reaches here directly.
    switch (m_status.MakeBackup(m_nBackupExt)) {
        case COverwriteStatus::Backup::Asked:
            QDialog::accept();
            break;
        case COverwriteStatus::Backup::Refused:
            reject();
            break;
        case COverwriteStatus::Backup::Failed:
            // The user may choose again.
            break;
    }
}
