/*
 * Builds the modeless progress window of a frame run: a bar, an item label, a percent label, a
 * file line and an abort button in a three-column grid. The run feeds it through SetProgress and
 * SetFileLine. The abort button and the window's close both end in OnAbort, which only clears the
 * document's frame-run flag and leaves the dialog shown.
 */
#include "calc/ui/ListProgressDialog.h"

#include "document/ZorvelDoc.h"
#include "platform/Numbers.h"
#include "widgets/ui/TemplateSize.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

CDialogListProgress::CDialogListProgress(CZorvelDoc& doc, QWidget* parent)
    : QDialog(parent), m_doc(doc)
{
    setWindowTitle(QStringLiteral("リストを処理中です。"));
    setModal(false);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("1545"));
    // A 0..100 range lets the percent be set on the bar directly.
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    m_item = new QLabel(this);
    m_item->setObjectName(QStringLiteral("1544"));
    m_percent = new QLabel(this);
    m_percent->setObjectName(QStringLiteral("1546"));
    m_file = new QLabel(this);
    m_file->setObjectName(QStringLiteral("1548"));
    m_abort = new QPushButton(QStringLiteral("中止"), this);
    m_abort->setObjectName(QStringLiteral("1547"));
    for (QLabel* label : {m_item, m_percent, m_file})
        label->setMinimumWidth(90);
    // The file line starts empty, set through the same helper that SetFileLine uses.
    ShowShortened(*m_file, QString());

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Item on list"), this), 0, 0);
    grid->addWidget(m_item, 0, 1);
    grid->addWidget(m_percent, 0, 2);
    grid->addWidget(m_bar, 1, 0, 1, 3);
    grid->addWidget(m_file, 2, 0, 1, 2);
    grid->addWidget(m_abort, 2, 2);
    setMinimumWidth(320);
    connect(m_abort, &QPushButton::clicked, this, &CDialogListProgress::OnAbort);
}

void CDialogListProgress::SetProgress(double percent, int item)
{
    // The cast truncates, so 37.9 puts the bar at 37 while the label reads " 37.9 %".
    m_bar->setValue(static_cast<int>(percent));
    m_percent->setText(QString::fromStdString(platform::Format("%4.1f %%", percent)));
    // The item is padded to seven characters, so 42 shows as "     42".
    m_item->setText(QString::fromStdString(platform::Format("%7d", item)));
}

void CDialogListProgress::SetFileLine(const std::string& name)
{
    ShowShortened(*m_file, QString::fromStdString(platform::Format("File: %s", name.c_str())));
}

void CDialogListProgress::OnAbort()
{
    m_doc.m_bFrameRunFlag = 0;
}

void CDialogListProgress::reject()
{
    // QDialog::reject is not called, so Escape or the close button leave the window open.
    OnAbort();
}
