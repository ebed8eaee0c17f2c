/*
 * Lists user-defined raw image formats in a multi-select tree and lets rows be cut, pasted and
 * undone through a CRawFormatEditor built over the given format list. Each button handler calls
 * the editor, then rebuilds the whole tree from the editor's rows with FillRows and resets Paste
 * and Undo from what the editor allows. "Close (Fix)" calls the editor's Fix before ending the
 * dialog as accepted, while Cancel only rejects. Tree row i always shows editor row i, since each
 * rebuild clears the tree and fills it from index 0.
 */
#include "rowlist/ui/DialogRawFormats.h"

#include "widgets/ui/EntryEdit.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

struct Column {
    const char* title;
    int width;
    Qt::Alignment alignment;
};

// Title, width and alignment per column, in the same order as the cells RowTexts returns.
constexpr Column kColumns[] = {
    {"File ext", 40, Qt::AlignLeft}, {"File size", 90, Qt::AlignRight},
    {"Width", 60, Qt::AlignRight},   {"Height", 60, Qt::AlignRight},
    {"Header", 60, Qt::AlignRight},  {"Stream", 110, Qt::AlignLeft},
};

QStringList RowTexts(const CImgcb& r)
{
    // A file size of zero or less marks a MediaPlayer file; otherwise direction 0 reads top to
    // bottom and any other value bottom to top.
    const QString stream = r.m_fileSize <= 0    ? "MediaPlayer file"
                           : r.m_direction == 0 ? "Top to bottom"
                                                : "Bottom to top";
    return {QString::fromStdString(r.m_extension),
            QString::number(r.m_fileSize),
            QString::number(r.m_width),
            QString::number(r.m_height),
            QString::number(r.m_headerSize),
            stream};
}

}  // namespace

CDialogRawFormats::CDialogRawFormats(ImageFormatList& list, QWidget* parent)
    : CCodeDialog(QDialog::Rejected, parent), m_editor(list)
{
    setWindowTitle("User definition of 8-bit monochrome image");
    m_list = new QTreeWidget(this);
    m_list->setObjectName("list1247");
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setAllColumnsShowFocus(true);
    m_list->setColumnCount(static_cast<int>(std::size(kColumns)));
    QStringList titles;
    for (const Column& c : kColumns)
        titles << c.title;
    m_list->setHeaderLabels(titles);
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i) {
        m_list->header()->resizeSection(i, kColumns[i].width);
        // Header cells take the same alignment as the cells of their column.
        m_list->headerItem()->setTextAlignment(i, kColumns[i].alignment | Qt::AlignVCenter);
    }

    auto* hint =
        new QLabel("定義の追加：　定義希望のイメージファイルを含む行をダブルクリックする", this);
    auto* fix = new QPushButton("Close (Fix)", this);
    fix->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    m_cut = new QPushButton("Cut", this);
    m_cut->setObjectName("button1251");
    m_paste = new QPushButton("Paste", this);
    m_paste->setObjectName("button1249");
    m_undo = new QPushButton("Undo", this);
    m_undo->setObjectName("button1250");
    connect(fix, &QPushButton::clicked, this, &CDialogRawFormats::OnFix);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_cut, &QPushButton::clicked, this, &CDialogRawFormats::OnCut);
    connect(m_paste, &QPushButton::clicked, this, &CDialogRawFormats::OnPaste);
    connect(m_undo, &QPushButton::clicked, this, &CDialogRawFormats::OnUndo);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_cut);
    buttons->addWidget(m_paste);
    buttons->addWidget(m_undo);
    buttons->addStretch();
    buttons->addWidget(fix);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(hint);
    layout->addLayout(buttons);

    FillRows(-1);
    // Cut starts enabled only when there are rows; Paste and Undo start off since nothing has been
    // cut or edited yet.
    m_cut->setEnabled(m_editor.RowCount() > 0);
    m_paste->setEnabled(false);
    m_undo->setEnabled(false);
}

void CDialogRawFormats::FillRows(int select)
{
    m_list->clear();
    for (int i = 0; i < m_editor.RowCount(); ++i) {
        auto* item = new QTreeWidgetItem(m_list, RowTexts(*m_editor.RowRecord(i)));
        for (int c = 0; c < static_cast<int>(std::size(kColumns)); ++c)
            item->setTextAlignment(c, kColumns[c].alignment | Qt::AlignVCenter);
    }
    // A selection index outside the rebuilt rows, such as -1, selects nothing.
    if (select >= 0 && select < m_list->topLevelItemCount()) {
        m_list->topLevelItem(select)->setSelected(true);
        m_list->setCurrentItem(m_list->topLevelItem(select));
    }
}

void CDialogRawFormats::UpdateButtons()
{
    m_paste->setEnabled(m_editor.CanPaste());
    m_undo->setEnabled(m_editor.CanUndo());
}

void CDialogRawFormats::OnCut()
{
    std::vector<int> selected;
    for (QTreeWidgetItem* item : m_list->selectedItems())
        selected.push_back(m_list->indexOfTopLevelItem(item));
    if (selected.empty())
        return;
    // The editor's Cut returns the row to select once the tree is rebuilt.
    FillRows(m_editor.Cut(selected));
    UpdateButtons();
}

void CDialogRawFormats::OnPaste()
{
    int at = -1;
    for (QTreeWidgetItem* item : m_list->selectedItems()) {
        const int index = m_list->indexOfTopLevelItem(item);
        // Paste goes in at the lowest selected index, whatever the order of selectedItems; with
        // nothing selected it does nothing.
        at = at < 0 ? index : std::min(at, index);
    }
    if (at < 0 || !m_editor.Paste(at))
        return;
    FillRows(at);
    UpdateButtons();
}

void CDialogRawFormats::OnUndo()
{
    if (!m_editor.Undo())
        return;
    // After an undo the tree is rebuilt with no row selected.
    FillRows(-1);
    UpdateButtons();
}

void CDialogRawFormats::OnFix()
{
    m_editor.Fix();
    CEntryEdit::EndDialog(this, QDialog::Accepted);
}
