/*
 * Builds the TIFF options dialog with two check boxes and OK/Cancel buttons. Each time it is
 * shown, the boxes are reset: the multi-page box from whether the caller allowed it, the 16-bit
 * box from the process-wide Tiff16BitOption. OK writes both choices back, and Cancel leaves them
 * as they were.
 */
#include "widgets/ui/DialogTiffOptions.h"

#include "image/Tiff.h"
#include "widgets/ui/EntryEdit.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

CDialogTiffOptions::CDialogTiffOptions(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("TIFF File options");
    m_sixteenBit = new QCheckBox("１６ビットモノクロ TIFF として保存（可能であれば）", this);
    m_sixteenBit->setObjectName("check1523");
    m_multi = new QCheckBox("マルチ TIFF として保存", this);
    m_multi->setObjectName("check1524");
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton("OK", QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton("ｷｬﾝｾﾙ", QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDialogTiffOptions::OnOk);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_sixteenBit);
    layout->addWidget(m_multi);
    layout->addWidget(buttons);
}

void CDialogTiffOptions::showEvent(QShowEvent* event)
{
    // Every show starts the multi-page choice from scratch, so an earlier OK never carries over.
    // When it is not allowed, the box is disabled and unchecked, and m_multiPage stays 0 unless OK
    // is pressed with it checked.
    m_multiPage = m_multiPageAllowed ? 1 : 0;
    m_multi->setEnabled(m_multiPageAllowed);
    m_multi->setChecked(m_multiPage != 0);
    m_sixteenBit->setChecked(Tiff16BitOption != 0);
    QDialog::showEvent(event);
}

void CDialogTiffOptions::OnOk()
{
    // Only OK changes the process-wide setting.
    Tiff16BitOption = m_sixteenBit->isChecked() ? 1 : 0;
    m_multiPage = m_multi->isChecked() ? 1 : 0;
    CEntryEdit::EndDialog(this, QDialog::Accepted);
}
