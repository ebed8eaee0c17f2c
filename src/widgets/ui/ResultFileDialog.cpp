/*
 * Builds the save dialog's option controls, fills them once from the inherited ResultFileOptions
 * when the dialog first shows, and writes them back into those options only when the base dialog
 * accepts a name. Between the two, each change of file type runs the filter rules again, which
 * enable or disable the separators, the one-file check and the sibling check. The radio groups
 * carry ids, and they are read back through their checked ids.
 */
#include "widgets/ui/ResultFileDialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The group is parented to the dialog, which owns it, while the radios sit in the box. Each id is
// the one the caller pairs with the text.
QButtonGroup* Radios(QWidget* parent, QGroupBox* box, QBoxLayout* layout,
                     std::initializer_list<std::pair<int, const char*>> radios)
{
    auto* group = new QButtonGroup(parent);
    for (const auto& [id, text] : radios) {
        auto* radio = new QRadioButton(QString::fromUtf8(text), box);
        group->addButton(radio, id);
        layout->addWidget(radio);
    }
    return group;
}

// An id that has no button in the group is ignored, and the group keeps its current check.
void CheckId(QButtonGroup* group, int id)
{
    if (QAbstractButton* b = group->button(id))
        b->setChecked(true);
}

}  // namespace

CFileOutput::CFileOutput(int noExistCheck, const QString& defaultExt, const QString& fileName,
                         const std::string& filter, QWidget* parent,
                         std::vector<std::string>* history, const QString& okText, int templateId)
    : CFileDialogEx(noExistCheck, defaultExt, fileName, Mode::Save, filter, parent, history,
                    okText.isEmpty() ? QStringLiteral("保存(&S)") : okText),
      m_templateId(templateId),
      m_initialName(fileName)
{
    auto* row = new QHBoxLayout;
    auto* sepBox = new QGroupBox(
        QStringLiteral("テキスト形式の場合のセパレータ　（エクセルの場合 Tab 推奨）"), this);
    auto* sepLayout = new QHBoxLayout(sepBox);
    m_separator = Radios(this, sepBox, sepLayout,
                         {{SEP_SPACE, "Space"},
                          {SEP_COMMA, "Comma (.csv)"},
                          {SEP_TAB, "Tab (\\t)"},
                          {SEP_SERIAL, "直列(//)"}});
    row->addWidget(sepBox);
    auto* gridBox = new QGroupBox(
        QStringLiteral("Plotraデータファイル形式（Plotraはテキスト形式も読める）"), this);
    auto* gridLayout = new QHBoxLayout(gridBox);
    m_grid = Radios(this, gridBox, gridLayout, {{0, "通常"}, {1, "3-D （部品使用）"}});
    row->addWidget(gridBox);
    AddRow(row);

    auto* row2 = new QHBoxLayout;
    auto* turnBox = new QGroupBox(QStringLiteral("展開方向　（エクセル対応）"), this);
    auto* turnLayout = new QHBoxLayout(turnBox);
    m_transpose = Radios(this, turnBox, turnLayout,
                         {{0, "デフォルト（Plotra使用）"}, {1, "列と行を入れ替える"}});
    row2->addWidget(turnBox);
    auto* checks = new QVBoxLayout;
    m_comment = new QCheckBox(QStringLiteral("コメントを付加（あれば）"), this);
    m_header = new QCheckBox(QStringLiteral("カラムヘッダーを付加（あれば）"), this);
    m_sibling = new QCheckBox(QStringLiteral("Zorvel_L 形式で保存"), this);
    m_oneFile = new QCheckBox(QStringLiteral("計算結果を一つのファイルにまとめる。"), this);
    for (QCheckBox* c : {m_comment, m_header, m_sibling, m_oneFile})
        checks->addWidget(c);
    row2->addLayout(checks);
    row2->addWidget(new QLabel(QStringLiteral("ファイル形式は拡張子で決まります。"), this));
    AddRow(row2);
    // Only template 250 gets the label that notes the derived file names. m_note stays null
    // otherwise, and later code checks for that.
    if (m_templateId == 250) {
        m_note = new QLabel(this);
        m_note->setObjectName(QStringLiteral("FileNameStyle"));
        m_note->setTextFormat(Qt::PlainText);
        AddRow(m_note);
    }
}

void CFileOutput::showEvent(QShowEvent* event)
{
    // Runs on the first show only, so showing the dialog again keeps what the user chose.
    if (!m_bInitDone) {
        m_bInitDone = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_bReplaceExtension = 1;
        if (!m_bSeparatorChoice)
            m_nSeparator = SEP_SERIAL;
        CheckId(m_separator, m_nSeparator);
        // A stored value other than 0 or 1 leaves the group with nothing checked.
        if (m_b3DGrid == 0 || m_b3DGrid == 1)
            CheckId(m_grid, m_b3DGrid);
        for (int id : {SEP_SPACE, SEP_COMMA, SEP_TAB})
            m_separator->button(id)->setEnabled(m_bSeparatorChoice != 0);
        m_grid->button(1)->setEnabled(m_bSeparatorChoice != 0);
        m_comment->setChecked(m_bComment != 0);
        m_header->setChecked(m_bColumnHeader != 0);
        if (m_bTranspose == 0 || m_bTranspose == 1)
            CheckId(m_transpose, m_bTranspose);
        if (m_note)
            m_note->setText(
                QString::fromStdString(ResultFileNameNote(m_initialName.toStdString())));
        m_oneFile->setChecked(m_bOneFile != 0);
        ApplyFilterRules();
        QApplication::restoreOverrideCursor();
    }
    CFileDialogEx::showEvent(event);
}

void CFileOutput::ApplyFilterRules()
{
    // The dialog itself is the options object. The filter rules take it by non-const reference, so
    // m_bSiblingFormat is read only after they run.
    ResultFileOptions& options = *this;
    const ResultFileEnabling e = ApplyResultFileFilter(FilterIndex(), options);
    for (QAbstractButton* b : m_separator->buttons())
        b->setEnabled(e.separators);
    m_oneFile->setEnabled(e.oneFile);
    m_sibling->setEnabled(e.sibling);
    // Blocks the check box's signals so that setting it here reaches no toggled handler.
    const QSignalBlocker block(m_sibling);
    m_sibling->setChecked(m_bSiblingFormat != 0);
}

void CFileOutput::OnTypeChange(const QString& filter)
{
    // The rules are applied before the base class handles the change of type.
    ApplyFilterRules();
    CFileDialogEx::OnTypeChange(filter);
}

bool CFileOutput::OnFileNameOK(const QString& path)
{
    // When the base rejects the name, no option is written back.
    if (!CFileDialogEx::OnFileNameOK(path))
        return false;
    const int sep = m_separator->checkedId();
    // The checked id is mapped to the stored value: space gives 0, comma 1 and tab 2. Anything
    // else gives 3, including -1 when nothing is checked.
    m_nSeparator = sep == SEP_SPACE ? 0 : sep == SEP_COMMA ? 1 : sep == SEP_TAB ? 2 : 3;
    // Any id other than 0 gives 1, so an unchecked group stores 1.
    m_b3DGrid = m_grid->checkedId() == 0 ? 0 : 1;
    m_bTranspose = m_transpose->checkedId() == 0 ? 0 : 1;
    m_bComment = m_comment->isChecked();
    m_bColumnHeader = m_header->isChecked();
    m_bOneFile = m_oneFile->isChecked();
    m_bSiblingFormat = m_sibling->isChecked();
    return true;
}
