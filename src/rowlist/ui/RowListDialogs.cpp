/*
 * Builds the row list's small dialogs. Each dialog holds a values struct by reference.
 * Constructors lay out the controls and fill them from the values, and ReadControls copies the
 * fields back once ReadUnsigned has range-checked each number. The values' own rules then adjust
 * the numbers, and FillControls shows the result. The record editor only shows a row's counts and
 * returns the edited text. The figure dialogs end with a code from their button row rather than
 * Accepted or Rejected. Row selection and jump run their rules when a field is left and again on
 * OK, so numbers typed without leaving a field still pass through them.
 */
#include "rowlist/ui/RowListDialogs.h"

#include "document/RowRecord.h"
#include "platform/FieldCheck.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"
#include "widgets/ui/EntryEdit.h"
#include "widgets/ui/TemplateSize.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdint>
#include <optional>

namespace {

// QString::fromStdString takes the bytes as UTF-8.
QString U(const std::string& s)
{
    return QString::fromStdString(s);
}

// Reads an unsigned field within [low, high]; after a refusal (its message shown) the field
// keeps the focus.
bool ReadUnsigned(QLineEdit* edit, unsigned& value, unsigned low = 0, unsigned high = UINT32_MAX)
{
    // With the default limits every 32-bit unsigned value passes, so callers that give no limits
    // refuse only text that is no number.
    const std::optional<std::uint32_t> read =
        platform::CheckUnsignedField(edit->text().toStdString(), low, high);
    if (!read) {
        ReturnToEntry(edit);
        return false;
    }
    // The caller's variable is written only on success, so after a refusal it keeps the value it
    // had.
    value = *read;
    return true;
}

// OK (the default) and Cancel, closing the dialog with accept or reject.
void AddOkCancel(QDialog* dialog, QBoxLayout* layout)
{
    // The button box is a child of the dialog, so Qt deletes it with the dialog.
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QDialogButtonBox::Ok)->setDefault(true);
    buttons->addButton("ｷｬﾝｾﾙ", QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog,
                     [dialog] { CEntryEdit::EndDialog(dialog, QDialog::Accepted); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
}

// OK, the further button and Cancel in one row.
QHBoxLayout* ButtonRow(CCodeDialog* dialog, const char* allText, QPushButton** all)
{
    // The row is returned without a parent; the caller's addLayout takes it over.
    auto* row = new QHBoxLayout;
    auto* ok = new QPushButton("OK", dialog);
    ok->setDefault(true);
    row->addWidget(ok);
    QObject::connect(ok, &QPushButton::clicked, dialog,
                     [dialog] { CEntryEdit::EndDialog(dialog, kDialogOk); });
    // With a null allText no further button is made and *all is not written.
    if (allText) {
        *all = new QPushButton(QString::fromUtf8(allText), dialog);
        row->addWidget(*all);
        QObject::connect(*all, &QPushButton::clicked, dialog,
                         [dialog] { CEntryEdit::EndDialog(dialog, kDialogAll); });
    }
    auto* cancel = new QPushButton("ｷｬﾝｾﾙ", dialog);
    row->addWidget(cancel);
    // Cancel is the only button here left on reject; CDialogFigureConvert finds it by this same
    // text to keep that connection.
    QObject::connect(cancel, &QPushButton::clicked, dialog, &CCodeDialog::reject);
    return row;
}

}  // namespace

// ----- 151 / 191 ------------------------------------------------------------------------------

CRecordEditorDialog::CRecordEditorDialog(int dialog, QWidget* parent) : QDialog(parent)
{
    // Any id other than 191 gives the comment editor.
    const bool names = dialog == 191;
    setWindowTitle(names ? "ファイル名・エディター" : "コメント・エディター");
    auto* layout = new QVBoxLayout(this);
    // Each heading over its own value: the row's numbers are read by the heading above them.
    static constexpr const char* kHeadings[9] = {"Number", "Image file", "fld",  "決点", "基準",
                                                 "根元",   "先端",       "除域", "助点"};
    // Relative widths: the number column is twice and the file column five times as wide as each
    // count column.
    const int stretch[9] = {2, 5, 1, 1, 1, 1, 1, 1, 1};
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(2);
    for (int i = 0; i < 9; ++i) {
        // Number right, file name left, the rest centred; a heading and its value share the
        // horizontal alignment so they line up.
        const Qt::Alignment across = i == 0   ? Qt::AlignRight
                                     : i == 1 ? Qt::AlignLeft
                                              : Qt::AlignHCenter;
        grid->addWidget(new QLabel(QString::fromUtf8(kHeadings[i]), this), 0, i,
                        across | Qt::AlignBottom);
        m_texts[i] = new QLabel(this);
        m_texts[i]->setAlignment(across | Qt::AlignVCenter);
        m_texts[i]->setFrameShape(QFrame::Panel);
        m_texts[i]->setFrameShadow(QFrame::Sunken);
        grid->addWidget(m_texts[i], 1, i);
        // The row's file name, as long as the user made it.
        if (i == 1)
            ShowShortened(*m_texts[i], QString(), TextCut::Middle, 20);
        grid->setColumnStretch(i, stretch[i]);
    }
    layout->addLayout(grid);
    layout->addWidget(new QLabel(
        names ? "ファイル名入力ボックス（危険な作業です！[*Cell_]/[*Stereo_] の部分は変更禁止）"
              : "コメント入力ボックス",
        this));
    m_edit = new QLineEdit(this);
    layout->addWidget(m_edit);
    // OK is the default of both editors: Return takes the text, Escape cancels.
    AddOkCancel(this, layout);
    setMinimumWidth(560);
}

void CRecordEditorDialog::SetRow(const CRowRecord& row, const std::string& text)
{
    const int kind = row.GetReferenceKind();
    // Reference kinds other than 2, 3 and 4 show an empty box.
    const char* ref = kind == 2 ? "Line" : kind == 3 ? "Tbmp" : kind == 4 ? "Tref" : "";
    // The nine texts follow the order of kHeadings; the cycle label gets a leading space, and the
    // run count is cast to int for %d.
    const std::string texts[9] = {platform::Format("%d", row.m_nNumber),
                                  row.m_strName,
                                  " " + row.GetCycleLabel(),
                                  platform::Format("%d", row.m_nChainTip),
                                  ref,
                                  platform::Format("%d", row.SPointCount()),
                                  platform::Format("%d", row.TEPointCount()),
                                  platform::Format("%d", static_cast<int>(row.m_runsM.size())),
                                  platform::Format("%d", row.PointsG())};
    // Only the file name (index 1) is shortened in the middle to 20 characters; the other texts
    // are set in full.
    for (int i = 0; i < 9; ++i)
        if (i == 1)
            ShowShortened(*m_texts[i], U(texts[i]), TextCut::Middle, 20);
        else
            m_texts[i]->setText(U(texts[i]));
    m_edit->setText(U(text));
}

std::string CRecordEditorDialog::Text() const
{
    return m_edit->text().toStdString();
}

QLabel* CRecordEditorDialog::Display(int control) const
{
    // kControls[i] is the id of m_texts[i], so an id not in the table, such as 1082 or 1084, gives
    // null.
    static constexpr int kControls[9] = {1079, 1080, 1081, 1083, 1085, 1086, 1087, 1088, 1089};
    for (int i = 0; i < 9; ++i)
        if (kControls[i] == control)
            return m_texts[i];
    return nullptr;
}

// ----- 212 ----------------------------------------------------------------------------------

CDialogTailDelete::CDialogTailDelete(TailDialogValues& values, QWidget* parent)
    : CCodeDialog(QDialog::Rejected, parent), m_values(values)
{
    // Only the caption, the range text and n are shown; lower and upper are used only on OK.
    setWindowTitle(U(values.caption));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(U(values.rangeText), this));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("n = ", this));
    m_edit = new QLineEdit(QString::number(values.n), this);
    row->addWidget(m_edit);
    layout->addLayout(row);
    AddOkCancel(this, layout);
}

void CDialogTailDelete::accept()
{
    // Example: with lower 1 and upper 10, typing 12 is refused, the dialog stays open with the
    // focus on the field, and values.n keeps its old number.
    unsigned n = 0;
    if (!ReadUnsigned(m_edit, n, m_values.lower, m_values.upper))
        return;
    m_values.n = n;
    QDialog::accept();
}

// ----- 214 / 264 ----------------------------------------------------------------------------

CDialogFigureDelete::CDialogFigureDelete(const std::string& message, QWidget* parent)
    : CCodeDialog(kDialogCancel, parent)
{
    setWindowTitle("図形属性変換");
    auto* layout = new QVBoxLayout(this);
    // The message names the row's file.
    auto* text = new QLabel(this);
    ShowShortened(*text, U(message));
    layout->addWidget(text);
    // This dialog has no fields, so OK and the apply-to-all button end with their codes without
    // reading anything.
    layout->addLayout(ButtonRow(this, "選択範囲全削除", &m_all));
}

CDialogFigureConvert::CDialogFigureConvert(FigureConvertValues& values, QWidget* parent)
    : CCodeDialog(kDialogCancel, parent), m_values(values)
{
    setWindowTitle("図形属性変換");
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(this);
    ShowShortened(*text, U(values.message));
    layout->addWidget(text);
    auto* group = new QGroupBox("削除／変換", this);
    auto* groupLayout = new QGridLayout(group);
    m_choices = new QButtonGroup(this);
    const char* texts[8] = {"削除",           "線",
                            "始点を点",       "中点を点",
                            "終点を点",       "始点を遊泳軌跡",
                            "中点を遊泳軌跡", "終点を遊泳軌跡"};
    for (int i = 0; i < 8; ++i) {
        auto* radio = new QRadioButton(QString::fromUtf8(texts[i]), group);
        m_choices->addButton(radio, i);
        // The first two choices share row 0; the other six fill rows 1 to 3 of columns 0 and 1,
        // three per column. For i = 6: row (6 - 2) % 3 + 1 = 2, column (6 - 2) / 3 = 1.
        groupLayout->addWidget(radio, i < 2 ? 0 : (i - 2) % 3 + 1, i < 2 ? i : (i - 2) / 3);
    }
    // A choice outside 0..7 finds no button and leaves every radio unchecked; checkedId() then
    // returns -1 when the controls are read.
    if (QAbstractButton* radio = m_choices->button(values.choice))
        radio->setChecked(true);
    m_erase = new QCheckBox("変換先図形を消去してから変換", this);
    m_erase->setChecked(values.erase != 0);
    layout->addWidget(group);
    layout->addWidget(m_erase);
    QHBoxLayout* buttons = ButtonRow(this, "選択範囲全適用", &m_all);
    layout->addLayout(buttons);
    // OK and apply-to-all read the controls first.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        if (button->text() == "ｷｬﾝｾﾙ")
            continue;
        // Removes ButtonRow's lambda, whose context object is this dialog; otherwise that lambda
        // could end the dialog without ReadControls having run.
        disconnect(button, &QPushButton::clicked, this, nullptr);
        const int result = button == m_all ? kDialogAll : kDialogOk;
        connect(button, &QPushButton::clicked, this, [this, result] {
            ReadControls();
            CEntryEdit::EndDialog(this, result);
        });
    }
}

void CDialogFigureConvert::ReadControls()
{
    // Cancel never calls this, so a cancelled dialog leaves m_values as the caller passed them.
    m_values.choice = m_choices->checkedId();
    m_values.erase = m_erase->isChecked() ? 1 : 0;
}

// ----- 277 ----------------------------------------------------------------------------------

CDialogRowSelect::CDialogRowSelect(RowSelectValues& values, QWidget* parent)
    : QDialog(parent), m_values(values)
{
    setWindowTitle("行選択");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(U(values.info), this));
    auto* form = new QFormLayout;
    // Each field is read and its rule applied when it is left.
    auto* start = new CEntryEdit(this);
    auto* end = new CEntryEdit(this);
    auto* interval = new CEntryEdit(this);
    m_start = start;
    m_end = end;
    m_interval = interval;
    form->addRow("Start:", m_start);
    form->addRow("End:", m_end);
    form->addRow("                   Interval \n( 1 ... no skip, default ):", m_interval);
    layout->addLayout(form);
    auto* group = new QGroupBox("図形登録後に自動コマ送り", this);
    auto* groupLayout = new QVBoxLayout(group);
    m_load = new QCheckBox("リスト先頭ロード，スペースキーで次の選択行へ", group);
    groupLayout->addWidget(m_load);
    layout->addWidget(group);
    m_inverse = new QCheckBox("逆選択，指定行を除外して選択", this);
    layout->addWidget(m_inverse);
    AddOkCancel(this, layout);

    // The caller can disable the load box; its checked state is still filled and read.
    m_load->setEnabled(values.enableLoad != 0);
    // OnOpen runs before FillControls, so the fields show the values as the opening rule left
    // them.
    m_values.OnOpen();
    FillControls();
    // Each field's check goes through Apply, which reads all three fields; a refusal in any one of
    // them fails the check of the field being left.
    start->SetCheck([this] { return Apply(&RowSelectValues::OnStartLeft); });
    end->SetCheck([this] { return Apply(&RowSelectValues::OnEndLeft); });
    interval->SetCheck([this] { return Apply(&RowSelectValues::OnIntervalLeft); });
    // clicked fires only on user clicks, not on setChecked from FillControls, so refilling the
    // controls does not run the rule again; Apply's result is ignored here.
    connect(m_load, &QCheckBox::clicked, this, [this] { Apply(&RowSelectValues::OnLoadClicked); });
}

bool CDialogRowSelect::ReadControls()
{
    unsigned start = 0, end = 0, interval = 0;
    // Fields are read in the order start, end, interval, and the first refusal stops the read.
    // m_values is written only after all three pass, so a failed read never mixes new and old
    // numbers.
    if (!ReadUnsigned(m_start, start) || !ReadUnsigned(m_end, end) ||
        !ReadUnsigned(m_interval, interval))
        return false;
    m_values.start = start;
    m_values.end = end;
    m_values.interval = interval;
    m_values.loadFirst = m_load->isChecked() ? 1 : 0;
    m_values.inverse = m_inverse->isChecked() ? 1 : 0;
    return true;
}

void CDialogRowSelect::FillControls()
{
    m_start->setText(QString::number(m_values.start));
    m_end->setText(QString::number(m_values.end));
    m_interval->setText(QString::number(m_values.interval));
    m_load->setChecked(m_values.loadFirst != 0);
    m_inverse->setChecked(m_values.inverse != 0);
}

bool CDialogRowSelect::Apply(void (RowSelectValues::*rule)())
{
    if (!ReadControls())
        return false;
    (m_values.*rule)();
    FillControls();
    return true;
}

void CDialogRowSelect::accept()
{
    // Either check failing leaves the dialog open. The interval rule and Clamp run again here so
    // that numbers typed without leaving a field are still brought into range.
    if (!CEntryEdit::EntriesTaken(this) || !ReadControls())
        return;
    m_values.OnIntervalLeft();
    m_values.Clamp();
    QDialog::accept();
}

// ----- 278 ----------------------------------------------------------------------------------

CDialogJump::CDialogJump(JumpValues& values, QWidget* parent) : QDialog(parent), m_values(values)
{
    setWindowTitle("ジャンプ");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(U(values.info), this));
    auto* form = new QFormLayout;
    auto* line = new CEntryEdit(this);
    m_line = line;
    form->addRow("Jump to Line:", m_line);
    layout->addLayout(form);
    m_load = new QCheckBox("Go and load image.", this);
    layout->addWidget(m_load);
    AddOkCancel(this, layout);

    // As in row selection, a disabled load box is still filled and read.
    m_load->setEnabled(values.enableLoad != 0);
    m_values.OnOpen();
    FillControls();
    line->SetCheck([this] { return OnLineLeft(); });
    // A click on the load box reruns the line rule, so the box's new state is applied together
    // with the line.
    connect(m_load, &QCheckBox::clicked, this, [this] { OnLineLeft(); });
}

bool CDialogJump::ReadControls()
{
    unsigned line = 0;
    // m_values.line is written only when the field passes; the load flag is taken in the same
    // step.
    if (!ReadUnsigned(m_line, line))
        return false;
    m_values.line = line;
    m_values.load = m_load->isChecked() ? 1 : 0;
    return true;
}

void CDialogJump::FillControls()
{
    m_line->setText(QString::number(m_values.line));
    m_load->setChecked(m_values.load != 0);
}

bool CDialogJump::OnLineLeft()
{
    if (!ReadControls())
        return false;
    m_values.OnLineLeft();
    FillControls();
    return true;
}

void CDialogJump::accept()
{
    if (!CEntryEdit::EntriesTaken(this) || !ReadControls())
        return;
    // On OK only Clamp runs; the line rule is not repeated here.
    m_values.Clamp();
    QDialog::accept();
}
