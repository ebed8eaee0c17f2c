/*
 * Builds the scale dialog: a length edit and an averaging check box with OK and Cancel. The public
 * fields m_dLength and m_bAverage carry the values in and out. showEvent copies them into the
 * widgets each time the dialog appears. accept writes them back only when the length reads as a
 * number within the bounds it passes.
 */
#include "calc/ui/ScaleUnitDialog.h"

#include "widgets/ui/AviDialogSupport.h"
#include "widgets/ui/EntryEdit.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CScaleUnitDialog::CScaleUnitDialog(QWidget* parent) : CCodeDialog(QDialog::Rejected, parent)
{
    setWindowTitle(QStringLiteral("Scale"));
    auto* layout = new QVBoxLayout(this);
    auto* unitBox = new QGroupBox(QStringLiteral("Unit"), this);
    auto* grid = new QGridLayout(unitBox);
    grid->addWidget(new QLabel(QStringLiteral("  |<---L----->|  L = "), unitBox), 0, 0);
    m_length = new QLineEdit(unitBox);
    m_length->setObjectName(QStringLiteral("1195"));
    m_length->setFixedWidth(100);
    grid->addWidget(m_length, 0, 1);
    grid->addWidget(
        new QLabel(QStringLiteral("          Unit = nm, μm, mm, ... 自主管理"), unitBox), 1, 0, 1,
        2);
    layout->addWidget(unitBox);
    m_average = new QCheckBox(QStringLiteral("複数回測定した場合平均する。"), this);
    m_average->setObjectName(QStringLiteral("1196"));
    layout->addWidget(m_average);
    layout->addWidget(new QLabel(QStringLiteral("チェックなしの場合最後の測定を使う。"), this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this,
            [this] { CEntryEdit::EndDialog(this, QDialog::Accepted); });
    // Cancel goes straight to QDialog::reject, leaving both fields as they were.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CScaleUnitDialog::showEvent(QShowEvent* event)
{
    // The fields are read at show time, so values set after construction but before exec() still
    // reach the widgets.
    m_length->setText(avidialogs::FormatDouble(m_dLength));
    // Any nonzero m_bAverage checks the box.
    m_average->setChecked(m_bAverage != 0);
    QDialog::showEvent(event);
}

void CScaleUnitDialog::accept()
{
    // The bounds given to ReadDouble are 1e-7 and 1e6.
    const std::optional<double> length = avidialogs::ReadDouble(m_length, 1e-7, 1e6);
    if (!length)
        return;
    m_dLength = *length;
    // Stored as 1 or 0, since the field is an int.
    m_bAverage = m_average->isChecked() ? 1 : 0;
    QDialog::accept();
}
