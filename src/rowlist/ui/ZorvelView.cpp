#include "rowlist/ui/ZorvelView.h"

#include "app/MainFrame.h"
#include "app/ToolBars.h"
#include "rowlist/RowListLogic.h"
#include "rowlist/ui/ChainSeverDialog.h"
#include "rowlist/ui/RowListArt.h"
#include "rowlist/ui/RowListModel.h"

#include <QHeaderView>
#include <QPointer>
#include <algorithm>

// The main window's side of the row list.
class CZorvelView::AppHost : public CRowListHost {
public:
    explicit AppHost(QWidget* view) : m_view(view) {}

    int ToolPaneKind() const override
    {
        const CMainFrame* frame = Frame();
        return frame ? frame->ToolPaneKind() : CRowListHost::ToolPaneKind();
    }
    void PromoteInputDirectory() override
    {
        if (CMainFrame* frame = Frame(); frame && frame->FileBar())
            frame->FileBar()->PromoteInputDirectory();
    }
    void ResetRenumberBase() override
    {
        if (CMainFrame* frame = Frame(); frame && frame->MainBar())
            frame->MainBar()->ResetRenumberBase();
    }
    bool AskChainSever(ChainSeverSettings& settings) override
    {
        CDialogChainSever dialog(m_view);
        return dialog.Ask(settings);
    }

private:
    CMainFrame* Frame() const
    {
        return m_view ? qobject_cast<CMainFrame*>(m_view->window()) : nullptr;
    }
    QPointer<QWidget> m_view;
};

CZorvelView::CZorvelView(CZorvelDoc& doc, QWidget* parent)
    : CListViewEx(parent),
      m_appHost(std::make_unique<AppHost>(this)),
      m_logic(std::make_unique<CRowListLogic>(doc, m_appHost.get(), this))
{
    setObjectName(QStringLiteral("RowList"));
    // Report view, selection shown always (the list's own drawing of full rows).
    SetShowSelectionAlways(true);
    SetStateImages(RowStateImages());
    m_model = new CRowListModel(*m_logic, this);
    setModel(m_model);
    SetFirstColumnFormat(GetRowColumn(0).format);
    // The widths are those of a list in a font of 6-pixel characters; a wider font widens them
    // alike, and no column is too narrow for "Box" or a count of three digits beside the
    // list's margins.
    const double scale = std::max(1.0, fontMetrics().averageCharWidth() / 6.0);
    const int least = fontMetrics().horizontalAdvance(QStringLiteral("Box")) + 14;
    for (int c = 0; c < kRowColumnCount; ++c) {
        SetColumnFormat(c, GetRowColumn(c).format);
        setColumnWidth(c, std::max(static_cast<int>(GetRowColumn(c).width * scale + 0.5), least));
    }
    horizontalHeader()->setStretchLastSection(false);
    verticalHeader()->setDefaultSectionSize(std::max(verticalHeader()->defaultSectionSize(), 18));
    // The rows the document holds already; every new or opened document resets the list.
    m_logic->RebuildRowItems();
}

CZorvelView::~CZorvelView()
{
    // The logic leaves the document before the model goes with the widget.
    m_logic.reset();
}

void CZorvelView::SetHost(CRowListHost* host)
{
    m_logic->SetHost(host ? host : m_appHost.get());
}

void CZorvelView::BeginResetItems()
{
    m_model->BeginReset();
}

void CZorvelView::EndResetItems()
{
    m_model->EndReset();
}

void CZorvelView::BeginRemoveItems(int first, int count)
{
    m_model->BeginRemove(first, count);
}

void CZorvelView::EndRemoveItems()
{
    m_model->EndRemove();
}

void CZorvelView::BeginInsertItems(int first, int count)
{
    m_model->BeginInsert(first, count);
}

void CZorvelView::EndInsertItems()
{
    m_model->EndInsert();
}

void CZorvelView::ItemsChanged(int first, int last)
{
    if (first > last)
        return;
    const bool scheduled = m_nDirtyFirst >= 0;
    m_nDirtyFirst = scheduled ? std::min(m_nDirtyFirst, first) : first;
    m_nDirtyLast = scheduled ? std::max(m_nDirtyLast, last) : last;
    if (!scheduled)
        QMetaObject::invokeMethod(this, &CZorvelView::FlushItemChanges, Qt::QueuedConnection);
}

void CZorvelView::FlushItemChanges()
{
    const int first = m_nDirtyFirst, last = std::min(m_nDirtyLast, m_model->rowCount() - 1);
    m_nDirtyFirst = m_nDirtyLast = -1;
    if (first >= 0 && first <= last)
        m_model->ItemsChanged(first, last);
}

void CZorvelView::InvalidateList()
{
    viewport()->update();
}

std::vector<int> CZorvelView::SelectedItems() const
{
    std::vector<int> items;
    if (!selectionModel())
        return items;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        items.push_back(index.row());
    std::sort(items.begin(), items.end());
    return items;
}

void CZorvelView::SetItemSelected(int item, bool selected)
{
    if (!selectionModel() || item < 0 || item >= m_model->rowCount())
        return;
    selectionModel()->select(m_model->index(item, 0), (selected ? QItemSelectionModel::Select
                                                                : QItemSelectionModel::Deselect) |
                                                          QItemSelectionModel::Rows);
}

bool CZorvelView::EnsureVisible(int item, bool)
{
    if (item < 0 || item >= m_model->rowCount())
        return false;
    scrollTo(m_model->index(item, horizontalHeader()->logicalIndex(0)),
             QAbstractItemView::EnsureVisible);
    return true;
}

int CZorvelView::TopIndex() const
{
    return std::max(rowAt(0), 0);
}

void CZorvelView::ApplyColumnOrder(const std::array<int, 18>& order)
{
    SetColumnOrder(std::vector<int>(order.begin(), order.end()));
}
