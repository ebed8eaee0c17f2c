#include "rowlist/ui/ZorvelView.h"

#include "document/ZorvelDoc.h"
#include "image/Imgcb.h"
#include "rowlist/RowListLogic.h"
#include "rowlist/ui/ChainSeverDialog.h"
#include "rowlist/ui/DialogRawFormats.h"
#include "rowlist/ui/RowListArt.h"
#include "rowlist/ui/RowListDialogs.h"
#include "rowlist/ui/RowListModel.h"
#include "shell/CommandIds.h"
#include "shell/CommandMap.h"
#include "shell/FigureKindBar.h"
#include "widgets/ui/CommandActions.h"
#include "widgets/ui/FrameServices.h"
#include "widgets/ui/OtherFileDialogs.h"

#include <QApplication>
#include <QHeaderView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QWidgetAction>
#include <algorithm>
#include <utility>

namespace {

// The menu's own command ids.
enum RowMenuId {
    ID_ROW_TOP = 33108,
    ID_ROW_TOP_LOAD = 33121,
    ID_ROW_BOTTOM = 33109,
    ID_ROW_BOTTOM_LOAD = 33122,
    ID_ROW_JUMP = 33119,
    ID_ROW_SWATCH = 32888,
    ID_ROW_PALETTE = 32889,
    ID_ROW_CHAIN_TO_CURVE = 33056,
    ID_ROW_REMOVE_RAW = 33057,
    ID_ROW_SELECT_ALL = 33060,
    ID_ROW_SELECT_DIALOG = 33120,
    ID_ROW_JOIN = 33096,
    ID_ROW_SPLIT = 33097,
};
constexpr int kIdRenumber = 32789;
constexpr int kIdSort = 32798;
constexpr int kIdUndoSort = 32799;
constexpr int kIdEditPaste = 57637;
constexpr int kIdEditUndo = 57643;
constexpr int kListCommands[] = {ID_EDIT_CUT, ID_EDIT_COPY, kIdEditPaste, kIdEditUndo,
                                 kIdRenumber, kIdSort,      kIdUndoSort};
// The status bar's panes while the list has the focus: the message and "Line %d".
constexpr int kLineIndicator = 32985;
const int kLineIndicators[] = {ID_SEPARATOR, kLineIndicator};

// The menu's colour item: as high as a menu bar, as wide as the menu, filled with the colour
// inside a margin of 6 pixels left and right and 4 at the top and bottom.
class MenuSwatch : public QWidget {
public:
    MenuSwatch(const QColor& color, QWidget* parent) : QWidget(parent), m_color(color)
    {
        setObjectName(QStringLiteral("RowMenuSwatch"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        // The height of a menu bar: its item around one line of text, and the bar's margins.
        QStyleOptionMenuItem option;
        option.initFrom(this);
        option.menuItemType = QStyleOptionMenuItem::Normal;
        option.text = QStringLiteral("X");
        const QSize text = fontMetrics().size(Qt::TextShowMnemonic, option.text);
        const int item =
            style()->sizeFromContents(QStyle::CT_MenuBarItem, &option, text, this).height();
        const int side =
            item + 2 * (style()->pixelMetric(QStyle::PM_MenuBarVMargin, nullptr, this) +
                        style()->pixelMetric(QStyle::PM_MenuBarPanelWidth, nullptr, this));
        return {side, side};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect().adjusted(6, 4, -6, -4), m_color);
    }

private:
    QColor m_color;
};

}  // namespace

// The main window's side of the row list.
class CZorvelView::AppHost : public CRowListHost {
public:
    AppHost(QWidget* view, CZorvelDoc& doc) : m_view(view), m_doc(doc) {}

    int ToolPaneKind() const override
    {
        const CFrameServices* frame = Frame();
        return frame ? frame->ToolPaneKind() : CRowListHost::ToolPaneKind();
    }
    void PromoteInputDirectory() override
    {
        if (CFrameServices* frame = Frame())
            frame->PromoteInputDirectory();
    }
    void ResetRenumberBase() override
    {
        if (CFrameServices* frame = Frame())
            frame->ResetRenumberBase();
    }
    bool AskChainSever(ChainSeverSettings& settings) override
    {
        CDialogChainSever dialog(m_view);
        return dialog.Ask(settings);
    }
    void CommitRenumberBase() override
    {
        if (CFrameServices* frame = Frame())
            frame->CommitRenumberBase();
    }
    // The drawn figures of the selected kinds go into the rows before a step or an unload.
    int RegisterSelectedKinds(int trackedOnly) override
    {
        return FigureKindBar().RegisterSelectedKinds(trackedOnly);
    }
    void ShowReferenceLayerTools() override
    {
        m_doc.Host().ShowLayer(1);
        m_doc.Host().SwitchLayerToolBars(1);
    }
    bool AskTail(TailDialogValues& values) override
    {
        CDialogTailDelete dialog(values, m_view);
        return dialog.exec() == QDialog::Accepted;
    }
    int AskFigureDelete(const std::string& message) override
    {
        CDialogFigureDelete dialog(message, m_view);
        return dialog.exec();
    }
    int AskFigureConvert(FigureConvertValues& values) override
    {
        CDialogFigureConvert dialog(values, m_view);
        return dialog.exec();
    }
    bool EditRowText(int id, const CRowRecord& row, std::string& text) override
    {
        CRecordEditorDialog dialog(id, m_view);
        dialog.SetRow(row, text);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        text = dialog.Text();
        return true;
    }
    bool AskSelectRows(RowSelectValues& values) override
    {
        CDialogRowSelect dialog(values, m_view);
        return dialog.exec() == QDialog::Accepted;
    }
    bool AskJump(JumpValues& values) override
    {
        CDialogJump dialog(values, m_view);
        return dialog.exec() == QDialog::Accepted;
    }
    bool AskImageFiles(int& filter, std::vector<std::string>& paths, int& split) override
    {
        CFileDialogMt dialog(QString(), QString(), kImageFilesFilter, m_view,
                             &m_doc.Host().FolderHistory("DirHistBar"));
        dialog.SetFilterIndex(filter);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        for (const QString& path : dialog.PathNames())
            paths.push_back(path.toStdString());
        filter = dialog.FilterIndex();
        split = dialog.m_bSplitFields;
        return true;
    }
    bool EditRawFormats() override
    {
        CDialogRawFormats dialog(UserImageFormats(), m_view);
        return dialog.exec() == QDialog::Accepted;
    }

private:
    CFrameServices* Frame() const { return CFrameServices::Of(m_view); }
    QPointer<QWidget> m_view;
    CZorvelDoc& m_doc;
};

CZorvelView::CZorvelView(CZorvelDoc& doc, QWidget* parent)
    : CListViewEx(parent),
      m_appHost(std::make_unique<AppHost>(this, doc)),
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
    // A header click acts on the selected rows; it never selects a column.
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicatorShown(false);
    disconnect(horizontalHeader(), &QHeaderView::sectionPressed, this, nullptr);
    disconnect(horizontalHeader(), &QHeaderView::sectionEntered, this, nullptr);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { RunReported([&] { m_logic->OnColumnClick(column); }); });
    // The number is edited in place by a click on the selected row's label, or F2.
    SetLabelEditAllowed(true);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    // The rows the document holds already; every new or opened document resets the list.
    m_logic->RebuildRowItems();
    // Made inside the main window: the frame's commands act on this list from the start, shown
    // or not.
    if (CFrameServices* frame = CFrameServices::Of(parent))
        RegisterCommands(frame->ViewCommands(this));
}

CZorvelView::~CZorvelView()
{
    if (m_commands)
        for (int id : kListCommands)
            m_commands->Remove(id);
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

void CZorvelView::BeginReorderItems()
{
    m_model->BeginReorder();
}

void CZorvelView::EndReorderItems(const std::vector<int>& placeOf)
{
    m_model->EndReorder(placeOf);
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
    EnsureRowVisible(item);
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

// ----- commands -------------------------------------------------------------------------------

void CZorvelView::RegisterCommands(CCommandMap& map)
{
    m_commands = &map;
    CRowListLogic& l = *m_logic;
    auto when = [](std::function<bool()> test) {
        return [test](CmdUI& ui) { ui.enabled = test(); };
    };
    map.Set(
        ID_EDIT_CUT, [&l] { l.OnEditCut(); }, when([&l] { return l.CanCut(); }));
    map.Set(
        ID_EDIT_COPY, [&l] { l.OnEditCopy(); }, when([&l] { return l.CanCut(); }));
    map.Set(
        kIdEditPaste, [&l] { l.OnEditPaste(); }, when([&l] { return l.CanPaste(); }));
    map.Set(
        kIdEditUndo, [&l] { l.OnEditUndo(); }, when([&l] { return l.CanUndo(); }));
    map.Set(
        kIdRenumber,
        [&l] { l.OnRenumber((QApplication::keyboardModifiers() & Qt::ShiftModifier) != 0); },
        when([&l] { return l.CanRenumber(); }));
    map.Set(
        kIdSort, [&l] { l.OnSortRows(); }, when([&l] { return l.CanSort(); }));
    map.Set(
        kIdUndoSort, [&l] { l.OnUndoSort(); }, when([&l] { return l.CanUndoSort(); }));
}

void CZorvelView::showEvent(QShowEvent* event)
{
    CListViewEx::showEvent(event);
    // A list put into the main window after it was made.
    if (!m_commands)
        if (CFrameServices* frame = CFrameServices::Of(this))
            RegisterCommands(frame->ViewCommands(this));
}

void CZorvelView::focusInEvent(QFocusEvent* event)
{
    CListViewEx::focusInEvent(event);
    // The user's click or tab brings the line indicator; a window that only became active
    // keeps the indicators it shows.
    const Qt::FocusReason reason = event->reason();
    const bool byUser = reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason ||
                        reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    if (CFrameServices* frame = CFrameServices::Of(this); frame && byUser) {
        frame->SetStatusIndicators(kLineIndicators, 2);
        ShowLineIndicator();
    }
}

void CZorvelView::ShowLineIndicator()
{
    CFrameServices* frame = CFrameServices::Of(this);
    if (!frame || frame->CurrentIndicators() != kLineIndicators)
        return;
    const int row = m_logic->m_nClickedRow;
    frame->SetPaneText(
        1, row == -1 ? QStringLiteral("Line -----") : QStringLiteral("Line %1").arg(row));
}

// ----- mouse and keys ---------------------------------------------------------------------------

bool CZorvelView::InCheckZone(const QPoint& pos, int item) const
{
    if (item < 0 || !m_logic->m_bShowChecks)
        return false;
    const int column = horizontalHeader()->logicalIndex(0);
    const QModelIndex index = m_model->index(item, column);
    const int left = columnViewportPosition(column);
    int iconLeft = left;
    const int state = index.data(StateImageRole).toInt();
    if (state > 0 && state <= StateImages().size())
        iconLeft += StateImages().at(state - 1).width();
    return pos.x() >= left && pos.x() < iconLeft;
}

void CZorvelView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        // The list's own right-button selection never runs.
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        CListViewEx::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    const int item = index.isValid() ? index.row() : -1;
    m_logic->OnLButtonDown(item);
    ShowLineIndicator();
    m_bCheckPress = InCheckZone(pos, item);
    if (m_bCheckPress) {
        m_logic->ToggleRowCheck(item);
        event->accept();
    } else {
        CListViewEx::mousePressEvent(event);
    }
    m_logic->UpdateMultiSelection();
}

void CZorvelView::mouseMoveEvent(QMouseEvent* event)
{
    // The list would extend a selection from its last press of its own, made before the check
    // box was hit.
    if (m_bCheckPress && (event->buttons() & Qt::LeftButton)) {
        event->accept();
        return;
    }
    CListViewEx::mouseMoveEvent(event);
}

void CZorvelView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && std::exchange(m_bCheckPress, false)) {
        event->accept();
        return;
    }
    if (event->button() != Qt::RightButton) {
        CListViewEx::mouseReleaseEvent(event);
        // A drag, or a click the list decides on its release, changed the selection after the
        // press: the rows the commands take are the rows shown selected.
        if (event->button() == Qt::LeftButton)
            m_logic->UpdateMultiSelection();
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    if (QMenu* menu = BuildContextMenu(index.isValid() ? index.row() : -1)) {
        menu->exec(event->globalPosition().toPoint());
        menu->deleteLater();
    }
    event->accept();
}

void CZorvelView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid())
        return;
    // Anywhere on the row, its check box included: the first click of the pair already toggled
    // the check as a single click does.
    const int item = index.row();
    RunReported([&] { m_logic->OnLButtonDblClk(item); });
}

void CZorvelView::keyPressEvent(QKeyEvent* event)
{
    // The list has no keys of its own: Space and Return select, as the platform's report list
    // does, and neither check nor load a row (only the mouse does).
    // The copy key reaches the list only while the copy command is disabled: the list's own
    // copy of a cell's text would replace the clipboard.
    if (event->matches(QKeySequence::Copy)) {
        event->accept();
        return;
    }
    CListViewEx::keyPressEvent(event);
    m_logic->UpdateMultiSelection();
}

// ----- context menu -----------------------------------------------------------------------------

QMenu* CZorvelView::BuildContextMenu(int item)
{
    CRowListLogic& l = *m_logic;
    if (!l.PrepareContextMenu(item))
        return nullptr;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("RowListMenu"));
    auto add = [&](int id, const char* text, std::function<void()> run, bool enabled = true) {
        QAction* action = menu->addAction(QString::fromUtf8(text));
        action->setData(id);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, [run = std::move(run)] { RunReported(run); });
        return action;
    };
    add(ID_ROW_TOP, "Top", [&l] { l.OnTop(); });
    add(ID_ROW_TOP_LOAD, "   Top, loading ...", [&l] { l.OnTopLoad(); });
    add(ID_ROW_BOTTOM, "Bottom", [&l] { l.OnBottom(); });
    add(ID_ROW_BOTTOM_LOAD, "   Bottom, loading ...", [&l] { l.OnBottomLoad(); });
    add(ID_ROW_JUMP, "Jump to ...", [&l] { l.OnJumpToLine(); });
    menu->addSeparator();
    // The Curve kind's colour as a swatch (no command).
    CZorvelDoc& doc = l.Document();
    COLORREF color = 0;
    if (doc.m_pPickedTool) {
        color = doc.m_pPickedTool->color;
    } else {
        doc.Host().SetPaintColor(doc.Host().GetPaintColor());
        color = doc.Host().GetPaintColor();
    }
    auto* swatch = new QWidgetAction(menu);
    swatch->setDefaultWidget(
        new MenuSwatch(QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF), menu));
    swatch->setData(ID_ROW_SWATCH);
    menu->addAction(swatch);
    menu->addSeparator();
    add(ID_ROW_PALETTE, "パレット (Curve)", [&doc] { doc.OnPalette(); });
    add(
        ID_ROW_CHAIN_TO_CURVE, "Chain to Curve", [&l] { l.OnChainToCurve(); }, l.CanChainToCurve());
    menu->addSeparator();
    add(
        ID_ROW_REMOVE_RAW, "カスタムイメージファイル定義削除", [&l] { l.OnRemoveRawFormats(); },
        l.CanRemoveRawFormats());
    menu->addSeparator();
    add(
        ID_ROW_SELECT_ALL, "全選択", [&l] { l.OnSelectAll(); }, l.CanSelectAll());
    add(ID_ROW_SELECT_DIALOG, "選択（ダイアログ）", [&l] { l.OnSelectRows(); });
    menu->addSeparator();
    add(
        ID_ROW_JOIN, "遊泳軌跡結合", [&l] { l.OnJoinTracks(); }, l.CanJoinTracks());
    add(
        ID_ROW_SPLIT, "遊泳軌跡分割", [&l] { l.OnSplitTracks(); }, l.CanSplitTracks());
    return menu;
}
