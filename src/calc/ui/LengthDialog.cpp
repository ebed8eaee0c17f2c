/*
 * Shows length statistics and can turn the mean length into a scale factor. The caller fills in
 * the text, mean length and public values before showing the dialog; showEvent copies them into
 * the controls and sets enabling. "設定して閉じる" reads the controls, works out
 * LengthToScaleFactor(reference, mean), sends it to every view through the document with
 * HINT_CALC_LENGTH_RESULT, and closes the same way "Close" does. "Save as ..." accepts through
 * CEntryEdit::EndDialog.
 */
#include "calc/ui/LengthDialog.h"

#include "calc/CalcV.h"
#include "document/ZorvelDoc.h"
#include "widgets/ui/AviDialogSupport.h"
#include "widgets/ui/EntryEdit.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cfloat>

CLengthDialog::CLengthDialog(CZorvelDoc* doc, QWidget* parent)
    : CCodeDialog(QDialog::Rejected, parent), m_doc(doc)
{
    setWindowTitle(QStringLiteral("Length"));
    m_text = new QLabel(QStringLiteral("Length"), this);
    m_text->setObjectName(QStringLiteral("1452"));
    m_text->setTextFormat(Qt::PlainText);
    // The statistics are laid out in columns of blanks.
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setMinimumWidth(260);
    m_meanToScale = new QCheckBox(QStringLiteral("長さの平均値　→　スケール"), this);
    m_meanToScale->setObjectName(QStringLiteral("1464"));
    // Kept as a CEntryEdit so SetCheck can be installed below, but stored as a plain QLineEdit.
    auto* reference = new CEntryEdit(this);
    m_reference = reference;
    m_reference->setObjectName(QStringLiteral("1465"));
    m_reference->setFixedWidth(90);
    m_setAndClose = new QPushButton(QStringLiteral("設定して閉じる"), this);
    m_setAndClose->setObjectName(QStringLiteral("1466"));
    // Save as is the dialog's OK and Close its Cancel: leaving the reference length for Close
    // checks nothing.
    auto* buttons = new QDialogButtonBox(this);
    m_saveAs = buttons->addButton(QStringLiteral("Save as ..."), QDialogButtonBox::AcceptRole);
    m_saveAs->setObjectName(QStringLiteral("1"));
    m_saveAs->setDefault(true);
    m_close = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    m_close->setObjectName(QStringLiteral("2"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_text, 0, 0, 1, 3);
    grid->addWidget(m_meanToScale, 1, 0, 1, 3);
    auto* ref = new QHBoxLayout;
    ref->addWidget(new QLabel(QStringLiteral("基準長"), this));
    ref->addWidget(m_reference);
    ref->addWidget(m_setAndClose);
    ref->addStretch(1);
    grid->addLayout(ref, 2, 0, 1, 3);
    grid->addWidget(buttons, 3, 0, 1, 3);

    // ReadReference becomes the reference edit's entry check, so the edit uses the same range rule
    // as the dialog's own reads.
    reference->SetCheck([this] { return ReadReference(); });
    connect(m_meanToScale, &QCheckBox::clicked, this, &CLengthDialog::OnMeanToScale);
    connect(m_setAndClose, &QPushButton::clicked, this, &CLengthDialog::OnSetAndClose);
    connect(buttons, &QDialogButtonBox::accepted, this,
            [this] { CEntryEdit::EndDialog(this, QDialog::Accepted); });
    connect(buttons, &QDialogButtonBox::rejected, this, &CCodeDialog::reject);
}

// Runs on every show, so values changed by the caller between shows appear in the controls.
void CLengthDialog::showEvent(QShowEvent* event)
{
    ShowControls();
    EnableSet();
    QDialog::showEvent(event);
}

bool CLengthDialog::ReadReference()
{
    // Any positive length; 0 and below are refused with the range message.
    const std::optional<double> length = avidialogs::ReadDouble(m_reference, DBL_MIN, DBL_MAX);
    if (!length)
        return false;
    // On refusal this assignment is skipped, and the last accepted reference length stays.
    m_dReferenceLength = *length;
    return true;
}

bool CLengthDialog::ReadControls()
{
    if (!ReadReference())
        return false;
    // Stored as the int 0 or 1, which ShowControls and EnableSet test against 0.
    m_bMeanToScale = m_meanToScale->isChecked() ? 1 : 0;
    return true;
}

void CLengthDialog::ShowControls()
{
    m_text->setText(m_strText);
    m_meanToScale->setChecked(m_bMeanToScale != 0);
    m_reference->setText(avidialogs::FormatDouble(m_dReferenceLength));
}

void CLengthDialog::EnableSet()
{
    // Both controls turn on only when the box is ticked and the reference is positive; for
    // example, ticking the box with the default reference of 1.0 turns them on.
    const bool on = m_bMeanToScale != 0 && m_dReferenceLength > 0.0;
    m_reference->setEnabled(on);
    m_setAndClose->setEnabled(on);
}

void CLengthDialog::OnMeanToScale()
{
    // If the reference is refused, the tick goes back to the stored flag, so that click does not
    // change the box.
    if (!ReadControls()) {
        m_meanToScale->setChecked(m_bMeanToScale != 0);
        return;
    }
    EnableSet();
    // Rewrites the reference edit in its formatted form after a successful read.
    ShowControls();
}

void CLengthDialog::OnSetAndClose()
{
    // Pending entries must be accepted before the controls are read; if either step fails, the
    // dialog stays open.
    if (!CEntryEdit::EntriesTaken(this) || !ReadControls())
        return;
    LengthResult result{LengthToScaleFactor(m_dReferenceLength, m_dMeanLength)};
    // Without a mean length the factor is 0: the pane refuses the scale it gives and says so.
    if (m_doc)
        m_doc->UpdateAllViews(nullptr, HINT_CALC_LENGTH_RESULT, &result);
    reject();
}
