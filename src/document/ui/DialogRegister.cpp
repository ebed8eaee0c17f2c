/*
 * Builds the figure-registration confirmation dialogs: a question icon and the message above a row
 * holding one check box and the Yes, No and Cancel buttons. The caller sets m_strMessage and
 * m_nCheck before exec(), and showEvent copies them into the widgets. Yes and No go through
 * Finish, which stores the check box's state back into m_nCheck before ending with their code.
 * Cancel rejects directly, so m_nCheck keeps the caller's value. The two subclasses differ only in
 * the check box's text.
 */
#include "document/ui/DialogRegister.h"

#include "document/DocumentDialogs.h"
#include "widgets/ui/EntryEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

CDialogRegisterBase::CDialogRegisterBase(const QString& checkText, QWidget* parent)
    : CCodeDialog(kDialogCancel, parent)
{
    setWindowTitle("図形登録");
    auto* icon = new QLabel(this);
    // The icon is sized by the style's message-box metric, so it matches the platform's own
    // message boxes.
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(size, size));
    icon->setAlignment(Qt::AlignTop);
    m_message = new QLabel(this);
    m_message->setTextFormat(Qt::PlainText);
    m_check = new QCheckBox(checkText, this);
    m_yes = new QPushButton("はい(&Y)", this);
    m_no = new QPushButton("いいえ(&N)", this);
    m_cancel = new QPushButton("ｷｬﾝｾﾙ", this);
    // Enter answers Yes.
    m_yes->setDefault(true);

    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    // The stretch factor of 1 gives the message all spare width beside the icon.
    top->addWidget(m_message, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_check);
    buttons->addStretch(1);
    buttons->addWidget(m_yes);
    buttons->addWidget(m_no);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    connect(m_yes, &QPushButton::clicked, this, [this] { Finish(kDialogYes); });
    connect(m_no, &QPushButton::clicked, this, [this] { Finish(kDialogNo); });
    // Cancel bypasses Finish, so the check box's state is not written back.
    connect(m_cancel, &QPushButton::clicked, this, &CCodeDialog::reject);
}

void CDialogRegisterBase::showEvent(QShowEvent* event)
{
    // This is done here rather than in the constructor, so values assigned between construction
    // and exec() still appear.
    m_message->setText(m_strMessage);
    m_check->setChecked(m_nCheck != 0);
    QDialog::showEvent(event);
}

void CDialogRegisterBase::Finish(int code)
{
    // The state is stored as 1 or 0, whatever the caller passed in.
    m_nCheck = m_check->isChecked() ? 1 : 0;
    CEntryEdit::EndDialog(this, code);
}

CDialogRegisterRows::CDialogRegisterRows(QWidget* parent)
    : CDialogRegisterBase("選択された行にも登録", parent)
{
}

CDialogRegisterConfirm::CDialogRegisterConfirm(QWidget* parent)
    : CDialogRegisterBase("登録時確認", parent)
{
}
