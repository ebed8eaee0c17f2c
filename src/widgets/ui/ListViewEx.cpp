/*
 * A table view made to act as a report list. With full-row select on, its own delegate paints each
 * cell from the texts that DrawnTexts plans for the whole row, with the state image and icon
 * before the label in the first visual column. paintEvent adds the selection band past the last
 * column and the dotted focus rectangle round the row. Left and right keys scroll instead of
 * moving the focus, and the scroll paths keep the sideways position through m_bRowScrollOnly.
 * Printing takes two calls: PreparePrintRows plans pages from the column widths and row height,
 * then PaintPrintRows draws one planned page at a time.
 */
#include "widgets/ui/ListViewEx.h"

#include "shell/ShortenText.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <utility>

namespace {

// Square size of row icons in list pixels; labels start 2 pixels past the icon.
constexpr int kIconSize = 16;

// Any value that is neither right nor centre aligns left.
Qt::Alignment ToQt(int align)
{
    switch (align) {
        case kAlignRight:
            return Qt::AlignRight;
        case kAlignCenter:
            return Qt::AlignHCenter;
        default:
            return Qt::AlignLeft;
    }
}

}  // namespace

CListViewEx::CListViewEx(QWidget* parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("CListViewEx"));
    // Both delegates are children of the view; SetFullRowSelect switches between them.
    m_plainDelegate = new QStyledItemDelegate(this);
    m_ownDelegate = new CListExDelegate(this);
    m_textBackground = palette().color(QPalette::Base);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed rows one text line plus 4 pixels high: a 13-pixel font gives 17-pixel rows.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    setShowGrid(false);
    setWordWrap(false);
    // Editing opens from a click on an already selected cell or from the edit key, never from a
    // double-click.
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setIconSize(QSize(kIconSize, kIconSize));
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // This switch takes effect even if the flag already reads true: Qt's default delegate is
    // neither of the two, so the check in SetFullRowSelect fails and installs the own delegate.
    SetFullRowSelect(true);
}

bool CListViewEx::SetFullRowSelect(bool on)
{
    // Returns false only when both the flag and the installed delegate already match; a delegate
    // set from outside is replaced.
    if (on == m_bFullRowSelect && itemDelegate() == (on ? m_ownDelegate : m_plainDelegate))
        return false;
    // Updates stay off while the delegate and selection behaviour change, so no half-switched
    // state is painted.
    setUpdatesEnabled(false);
    m_bFullRowSelect = on;
    setItemDelegate(on ? static_cast<QAbstractItemDelegate*>(m_ownDelegate) : m_plainDelegate);
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    setUpdatesEnabled(true);
    viewport()->update();
    return true;
}

void CListViewEx::SetColumnFormat(int column, int format)
{
    if (column < 0)
        return;
    if (static_cast<int>(m_columnFormats.size()) <= column)
        m_columnFormats.resize(static_cast<std::size_t>(column) + 1, 0);
    // Only the low two bits are kept. Column 0 is stored too, but ColumnFormat answers
    // m_firstColumnFormat for it.
    m_columnFormats[static_cast<std::size_t>(column)] = format & 3;
}

int CListViewEx::ColumnFormat(int column) const
{
    if (column == 0)
        return m_firstColumnFormat;
    return column > 0 && column < static_cast<int>(m_columnFormats.size())
               ? m_columnFormats[static_cast<std::size_t>(column)]
               : 0;
}

void CListViewEx::SetColumnOrder(const std::vector<int>& order)
{
    // Lists that forbid reordering, such as CListCtrlEx, ignore the order.
    if (!m_bColumnOrderAllowed)
        return;
    QHeaderView* header = horizontalHeader();
    // Each slot is filled in turn, and a move only shifts the sections after it. Example: order
    // {2,0,1} from 0,1,2 moves column 2 to slot 0, giving 2,0,1; columns 0 and 1 then already
    // stand in slots 1 and 2. Unknown columns are skipped.
    for (int visual = 0; visual < static_cast<int>(order.size()); ++visual) {
        const int logical = order[static_cast<std::size_t>(visual)];
        const int from = header->visualIndex(logical);
        if (from >= 0 && from != visual)
            header->moveSection(from, visual);
    }
    viewport()->update();
}

bool CListViewEx::IsRowDrawnSelected(int row) const
{
    if (!model() || row < 0)
        return false;
    // The drop highlight is read from the row's first visual column and marks the row whether or
    // not the list has focus.
    const QModelIndex first = model()->index(row, horizontalHeader()->logicalIndex(0));
    if (first.data(DropHighlightRole).toBool())
        return true;
    return DrawsSelection(*this, m_bShowSelAlways) && selectionModel() &&
           selectionModel()->isRowSelected(row, QModelIndex());
}

bool CListViewEx::DrawsSelection(const QAbstractItemView& view, bool showSelectionAlways)
{
    // The selection shows while the view or its viewport has the focus, or always when asked to.
    return showSelectionAlways || view.hasFocus() || view.viewport()->hasFocus();
}

int CListViewEx::LabelLeft(const QModelIndex& index) const
{
    int left = columnViewportPosition(index.column());
    // Only the first visual column has images before its label.
    if (horizontalHeader()->visualIndex(index.column()) != 0)
        return left;
    const int state = index.data(StateImageRole).toInt();
    // A state role value n from 1 up picks image n-1; 0 or an out-of-range value adds nothing.
    if (state > 0 && state <= m_stateImages.size())
        left += m_stateImages.at(state - 1).width();
    if (!index.data(Qt::DecorationRole).isNull())
        left += kIconSize + 2;
    return left;
}

int CListViewEx::LabelWidth(int row) const
{
    if (!model())
        return 0;
    const int column = horizontalHeader()->logicalIndex(0);
    const QModelIndex index = model()->index(row, column);
    // Example: a column at 0 that is 120 wide, with a 16-pixel state image and an icon, gives a
    // label left of 0 + 16 + 18 = 34 and a width of 120 - 34 = 86.
    return columnWidth(column) - (LabelLeft(index) - columnViewportPosition(column));
}

std::vector<std::string> CListViewEx::DrawnTexts(int row, std::vector<int>* alignments) const
{
    std::vector<std::string> drawn;
    if (!model())
        return drawn;
    QHeaderView* header = horizontalHeader();
    const int columns = model()->columnCount();
    std::vector<std::string> texts;
    std::vector<int> widths, formats, logical;
    for (int visual = 0; visual < columns; ++visual) {
        const int column = header->logicalIndex(visual);
        if (column < 0 || isColumnHidden(column))
            continue;
        logical.push_back(column);
        texts.push_back(model()->index(row, column).data(Qt::DisplayRole).toString().toStdString());
        // The first visual column is planned with its label width, after the images; the others
        // with their full width.
        widths.push_back(visual == 0 ? LabelWidth(row) : columnWidth(column));
        formats.push_back(ColumnFormat(column));
    }
    const QFontMetrics metrics(font());
    const auto cells = PlanRowTexts(texts, widths, formats, [&metrics](std::string_view s) {
        return metrics.horizontalAdvance(
            QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())));
    });
    // Results are indexed by logical column. Hidden columns, and cells the plan leaves undrawn,
    // stay empty and align left.
    drawn.assign(static_cast<std::size_t>(columns), std::string());
    if (alignments)
        alignments->assign(static_cast<std::size_t>(columns), kAlignLeft);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const auto column = static_cast<std::size_t>(logical[i]);
        drawn[column] = cells[i].drawn ? cells[i].text : std::string();
        if (alignments)
            (*alignments)[column] = cells[i].align;
    }
    return drawn;
}

bool CListViewEx::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (!m_bLabelEditAllowed)
        return false;
    // A list that selects whole rows has one editable text per row, its label: the edit key
    // opens it on the focused row whichever cell of the row was clicked.
    const QModelIndex target = m_bFullRowSelect && trigger == EditKeyPressed && index.isValid()
                                   ? index.siblingAtColumn(0)
                                   : index;
    // Recorded before editing so that only a newly opened editor is scrolled into view.
    const bool wasEditing = state() == EditingState;
    if (!QTableView::edit(target, trigger, event))
        return false;
    // The editor that opened now is put where the user sees it (typing blind would follow).
    if (!wasEditing && state() == EditingState && indexWidget(target)) {
        // The base scrollTo is called directly, past this class's override, so the editor is also
        // brought into view sideways.
        QTableView::scrollTo(target, EnsureVisible);
        updateEditorGeometries();
    }
    return true;
}

void CListViewEx::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The view gives the keyboard back only when the editor holds it now; a box that refused
    // the entry holds it (or, closed, has left the window without any) until its window
    // manager activates the frame again. Left by a click elsewhere, the keyboard stays there.
    const QWidget* keys = window()->focusWidget();
    // With no focus widget at all, the editor counts as having held the keys.
    const bool editorHadKeys = !keys || keys == editor || (editor && editor->isAncestorOf(keys));
    QTableView::closeEditor(editor, hint);
    if (editorHadKeys && focusPolicy() != Qt::NoFocus && !hasFocus())
        setFocus(Qt::OtherFocusReason);
}

void CListViewEx::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    QScrollBar* sideways = horizontalScrollBar();
    // The sideways position is put back only while row-only scrolling is on; the vertical scroll
    // always applies.
    const int column = sideways->value();
    QTableView::scrollTo(index, hint);
    if (m_bRowScrollOnly)
        sideways->setValue(column);
}

void CListViewEx::EnsureRowVisible(int row)
{
    if (!model() || row < 0 || row >= model()->rowCount())
        return;
    // std::exchange keeps the caller's flag so that nested calls restore it.
    const bool rowOnly = std::exchange(m_bRowScrollOnly, true);
    scrollTo(model()->index(row, horizontalHeader()->logicalIndex(0)), EnsureVisible);
    m_bRowScrollOnly = rowOnly;
}

void CListViewEx::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The focus moved to another row (or cell) by a click or a key: the list follows it up or
    // down only.
    const bool rowOnly = std::exchange(m_bRowScrollOnly, true);
    QTableView::currentChanged(current, previous);
    m_bRowScrollOnly = rowOnly;
    // The focus rectangle goes round the whole band: both rows repaint whole.
    if (m_bFullRowSelect)
        for (const QModelIndex& index : {previous, current})
            if (index.isValid())
                viewport()->update(QRect(0, rowViewportPosition(index.row()), viewport()->width(),
                                         rowHeight(index.row())));
}

void CListViewEx::timerEvent(QTimerEvent* event)
{
    // Qt scrolls to a clicked cell once more from a timer after the release: up or down only.
    const bool rowOnly = std::exchange(m_bRowScrollOnly, true);
    QTableView::timerEvent(event);
    m_bRowScrollOnly = rowOnly;
}

QModelIndex CListViewEx::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    switch (action) {
        case MoveHome:
        case MoveEnd: {
            // The first or the last row, whatever the modifiers; the focus stays in its column.
            if (!model() || model()->rowCount() == 0)
                return current;
            // With a valid current index its column is kept; otherwise the label column is used.
            const int row = action == MoveHome ? 0 : model()->rowCount() - 1;
            const int column =
                current.isValid() ? current.column() : horizontalHeader()->logicalIndex(0);
            return model()->index(row, column);
        }
        case MoveLeft:
        case MoveRight:
            // The returned current index means the focus does not move.
            horizontalScrollBar()->triggerAction(action == MoveLeft
                                                     ? QAbstractSlider::SliderSingleStepSub
                                                     : QAbstractSlider::SliderSingleStepAdd);
            return current;
        default:
            return QTableView::moveCursor(action, modifiers);
    }
}

int CListViewEx::ColumnsRight() const
{
    // Right edge of the last visual column in viewport coordinates; 0 without a model or columns.
    const int lastVisual = model() ? model()->columnCount() - 1 : -1;
    return lastVisual >= 0 ? columnViewportPosition(horizontalHeader()->logicalIndex(lastVisual)) +
                                 columnWidth(horizontalHeader()->logicalIndex(lastVisual))
                           : 0;
}

void CListViewEx::keyPressEvent(QKeyEvent* event)
{
    // Select-all is swallowed, so the key selects nothing.
    if (event->matches(QKeySequence::SelectAll)) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void CListViewEx::keyboardSearch(const QString& search)
{
    // Qt searches the current cell's column: the search starts from the current row's label.
    const QModelIndex current = currentIndex();
    const int labels = horizontalHeader()->logicalIndex(0);
    // Qt's own search runs unchanged when nothing is current or the current cell already is a
    // label.
    if (!current.isValid() || current.column() == labels || !selectionModel()) {
        QTableView::keyboardSearch(search);
        return;
    }
    const QModelIndex label = current.siblingAtColumn(labels);
    // NoUpdate moves the current index without touching the selection.
    selectionModel()->setCurrentIndex(label, QItemSelectionModel::NoUpdate);
    QTableView::keyboardSearch(search);
    if (currentIndex() == label)
        selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
}

void CListViewEx::paintEvent(QPaintEvent* event)
{
    const int right = ColumnsRight();
    const int clientWidth = viewport()->width();
    // A row repainted for its selection or focus (Qt repaints its cells only) repaints its band
    // beyond the last column too: once, as the paint asked for takes it in (a part that Qt
    // leaves out of every paint asks no more).
    const bool asked = std::exchange(m_bBandAsked, false);
    if (!asked && model() && m_bFullRowSelect && m_bClientWidthSelection && right < clientWidth) {
        const QRect painted = event->region().boundingRect();
        const QRect beyond(right, painted.top(), clientWidth - right, painted.height());
        // A second paint is asked for only when part of the strip lies outside the region being
        // painted; m_bBandAsked makes that follow-up paint skip this check, so the requests do not
        // repeat.
        if (!(QRegion(beyond) - event->region()).isEmpty()) {
            m_bBandAsked = true;
            viewport()->update(beyond);
        }
    }
    QTableView::paintEvent(event);
    if (!model() || !m_bFullRowSelect)
        return;
    QPainter p(viewport());
    // rowAt gives -1 outside the rows: the top clamps to row 0 and the bottom to the last row.
    const int firstRow = std::max(0, rowAt(0));
    int lastRow = rowAt(viewport()->height() - 1);
    if (lastRow < 0)
        lastRow = model()->rowCount() - 1;
    for (int row = firstRow; row <= lastRow; ++row) {
        const int top = rowViewportPosition(row);
        const int height = rowHeight(row);
        const bool selected = IsRowDrawnSelected(row);
        // The band reaches the window's right edge when the columns end before it.
        if (selected && m_bClientWidthSelection && right < clientWidth)
            p.fillRect(QRect(right, top, clientWidth - right, height),
                       palette().color(QPalette::Active, QPalette::Highlight));
        // The focus rectangle is drawn only while the view itself has the focus.
        if (currentIndex().isValid() && currentIndex().row() == row && hasFocus()) {
            const QModelIndex first = model()->index(row, horizontalHeader()->logicalIndex(0));
            const int left = LabelLeft(first);
            // Example: with the columns ending at 300 in a 500-wide viewport, the rectangle
            // reaches 500 under client-width selection and stops at 300 otherwise.
            const int bandRight = m_bClientWidthSelection ? std::max(right, clientWidth) : right;
            QPen pen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
            pen.setStyle(Qt::DotLine);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            // One pixel less each way keeps the dotted line inside the row.
            p.drawRect(QRect(left, top, bandRight - left - 1, height - 1));
        }
    }
}

void CListViewEx::RepaintFocusAndSelection(QWidget* other)
{
    // The in-place edit box is ours: moving between it and the list repaints nothing.
    if (other && isAncestorOf(other))
        return;
    if (m_bFullRowSelect)
        viewport()->repaint();
}

void CListViewEx::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    // Coming back from its own editor the list skips the repaint; focusOutEvent set the flag when
    // the focus left for the editor.
    const bool fromEditor = m_bFocusInEditor;
    m_bFocusInEditor = false;
    if (!fromEditor)
        RepaintFocusAndSelection(nullptr);
}

void CListViewEx::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    QWidget* now = QApplication::focusWidget();
    m_bFocusInEditor = now && isAncestorOf(now);
    RepaintFocusAndSelection(now);
}

int CListViewEx::PreparePrintRows(const QSize& area, int dpi)
{
    // The old plan is cleared first, so a call without a model or dpi leaves zero pages.
    m_print = PrintRows();
    if (!model() || dpi <= 0)
        return 0;
    QHeaderView* header = horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (column < 0 || isColumnHidden(column))
            continue;
        m_print.columns.push_back(column);
        m_print.input.columnWidths.push_back(columnWidth(column));
    }
    const int rows = model()->rowCount();
    // Printer pixels per list pixel: a 600 dpi printer with a 96 dpi screen gives 6.25.
    m_print.unit = static_cast<double>(dpi) / std::max(1, logicalDpiY());
    m_print.input.headerHeight = std::max(header->sizeHint().height(), header->height());
    m_print.input.rowHeight = std::max(
        1, rows > 0 && rowHeight(0) > 0 ? rowHeight(0) : verticalHeader()->defaultSectionSize());
    m_print.input.rowCount = rows;
    // The page size is converted into list pixels so that the planner works in the list's units.
    m_print.input.pageWidth = area.width() / m_print.unit;
    m_print.input.pageHeight = area.height() / m_print.unit;
    m_print.plan = PlanTablePages(m_print.input);
    return static_cast<int>(m_print.plan.pages.size());
}

void CListViewEx::PaintPrintRows(QPainter& painter, int page) const
{
    if (!model() || page < 0 || page >= static_cast<int>(m_print.plan.pages.size()))
        return;
    const TablePage& p = m_print.plan.pages[static_cast<std::size_t>(page)];
    const TablePrintInput& in = m_print.input;
    // Drawing is done in list pixels; unit converts them to printer pixels, and the plan's scale
    // is applied on top.
    const double scale = m_print.unit * m_print.plan.scale;
    painter.save();
    painter.scale(scale, scale);
    // The clip is the page in scaled coordinates, so nothing is drawn past its edge.
    painter.setClipRect(
        QRectF(0, 0, in.pageWidth / m_print.plan.scale, in.pageHeight / m_print.plan.scale));
    // The list's font at its size on the screen, in list pixels.
    QFont font = this->font();
    // A pixel size keeps the text as large as on screen relative to the columns, whatever the
    // printer's resolution.
    font.setPixelSize(std::max(1, QFontInfo(this->font()).pixelSize()));
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const QColor text(Qt::black);
    const QColor rule(0x80, 0x80, 0x80);
    const QColor titleBackground(0xE8, 0xE8, 0xE8);

    // The column titles.
    int x = 0;
    for (int i = p.firstColumn; i < p.firstColumn + p.columnCount; ++i) {
        const int column = m_print.columns[static_cast<std::size_t>(i)];
        const int width = in.columnWidths[static_cast<std::size_t>(i)];
        const QRect cell(x, 0, width, in.headerHeight);
        painter.fillRect(cell, titleBackground);
        painter.setPen(rule);
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
        const QString title = model()->headerData(column, Qt::Horizontal).toString();
        painter.setPen(text);
        // Titles are inset 6 pixels on each side and elided to fit their column.
        painter.drawText(cell.adjusted(6, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(title, Qt::ElideRight, std::max(0, width - 12)));
        x += width;
    }

    // The rows, each as the list draws it.
    for (int r = 0; r < p.rowCount; ++r) {
        const int row = p.firstRow + r;
        // Rows are stacked under the title row at one fixed height.
        const int top = in.headerHeight + r * in.rowHeight;
        std::vector<int> alignments;
        // Texts are planned with the screen column widths, so cells are cut on paper as they are
        // in the list.
        const std::vector<std::string> texts = DrawnTexts(row, &alignments);
        x = 0;
        for (int i = p.firstColumn; i < p.firstColumn + p.columnCount; ++i) {
            const int column = m_print.columns[static_cast<std::size_t>(i)];
            const int width = in.columnWidths[static_cast<std::size_t>(i)];
            const QRect cell(x, top, width, in.rowHeight);
            x += width;
            const QModelIndex index = model()->index(row, column);
            const bool first = horizontalHeader()->visualIndex(column) == 0;
            int labelLeft = cell.left();
            if (first) {
                const int state = index.data(StateImageRole).toInt();
                if (state > 0 && state <= m_stateImages.size()) {
                    painter.drawPixmap(cell.topLeft(), m_stateImages.at(state - 1));
                    labelLeft += m_stateImages.at(state - 1).width();
                }
                const QVariant decoration = index.data(Qt::DecorationRole);
                if (!decoration.isNull()) {
                    const QIcon icon = decoration.value<QIcon>();
                    const QPixmap pm = icon.isNull() ? decoration.value<QPixmap>()
                                                     : icon.pixmap(kIconSize, kIconSize);
                    painter.drawPixmap(QRect(labelLeft, top + (in.rowHeight - kIconSize) / 2,
                                             kIconSize, kIconSize),
                                       pm);
                    labelLeft += kIconSize + 2;
                }
            }
            const auto at = static_cast<std::size_t>(column);
            // Empty or undrawn cells still leave their images but draw no text.
            if (at >= texts.size() || texts[at].empty())
                continue;
            const int inset = first ? 2 : 6;
            // The label is inset 2 pixels and other cells 6, on both sides of the band.
            const QRect band(labelLeft + inset, top, cell.right() + 1 - labelLeft - 2 * inset,
                             in.rowHeight);
            painter.setPen(text);
            painter.drawText(band, Qt::TextSingleLine | Qt::AlignVCenter | ToQt(alignments[at]),
                             QString::fromStdString(texts[at]));
        }
    }
    painter.restore();
}

CListCtrlEx::CListCtrlEx(QWidget* parent) : CListViewEx(parent)
{
    setObjectName(QStringLiteral("CListCtrlEx"));
    // These lists keep their columns in model order.
    m_bColumnOrderAllowed = false;
    SetLabelEditAllowed(false);
    // The list on a dialog or bar never learns its client width: its band ends with its
    // columns.
    SetClientWidthSelection(false);
}

// ---------------------------------------------------------------------------------------------

CListSelectionDelegate::CListSelectionDelegate(QAbstractItemView* view, bool showSelectionAlways)
    : QStyledItemDelegate(view), m_view(view), m_bShowSelAlways(showSelectionAlways)
{
}

void CListSelectionDelegate::initStyleOption(QStyleOptionViewItem* option,
                                             const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The selected state is cleared when the view would not show a selection, so an unfocused list
    // draws its rows unselected.
    if (!CListViewEx::DrawsSelection(*m_view, m_bShowSelAlways))
        option->state &= ~QStyle::State_Selected;
}

// ---------------------------------------------------------------------------------------------

CListExDelegate::CListExDelegate(CListViewEx* view) : QStyledItemDelegate(view), m_view(view)
{
}

void CListExDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const
{
    const int row = index.row();
    // Selection is decided per row, so every cell of a selected row highlights.
    const bool selected = m_view->IsRowDrawnSelected(row);
    const QPalette& pal = m_view->palette();
    const bool first = m_view->horizontalHeader()->visualIndex(index.column()) == 0;
    QRect cell = option.rect;
    p->save();
    // The whole cell gets the text background first, under the images and the band.
    p->fillRect(cell, m_view->TextBackground());

    int labelLeft = cell.left();
    if (first) {
        const int state = index.data(StateImageRole).toInt();
        const auto& images = m_view->StateImages();
        if (state > 0 && state <= images.size()) {
            p->drawPixmap(cell.topLeft(), images.at(state - 1));
            labelLeft += images.at(state - 1).width();
        }
        const QVariant decoration = index.data(Qt::DecorationRole);
        if (!decoration.isNull()) {
            const QIcon icon = decoration.value<QIcon>();
            const QPixmap pm =
                icon.isNull() ? decoration.value<QPixmap>() : icon.pixmap(kIconSize, kIconSize);
            const bool cut = index.data(CutRole).toBool();
            // Cut rows and selected rows show their icon blended.
            p->setOpacity(cut || selected ? 0.5 : 1.0);
            p->drawPixmap(QRect(labelLeft, cell.top() + (cell.height() - kIconSize) / 2, kIconSize,
                                kIconSize),
                          pm);
            p->setOpacity(1.0);
            labelLeft += kIconSize + 2;
        }
    }
    // The band starts after the images, so in the first column only the label area is highlighted.
    const QRect band(labelLeft, cell.top(), cell.right() - labelLeft + 1, cell.height());
    if (selected)
        p->fillRect(band, pal.color(QPalette::Active, QPalette::Highlight));

    std::vector<int> alignments;
    // The whole row is planned for every cell painted, so each cell matches what the other cells
    // of the row show.
    const std::vector<std::string> texts = m_view->DrawnTexts(row, &alignments);
    const auto column = static_cast<std::size_t>(index.column());
    // A column the plan left empty draws its background and band only.
    if (column < texts.size() && !texts[column].empty()) {
        const int inset = first ? 2 : 6;
        const QRect textRect = band.adjusted(inset, 0, -inset, 0);
        p->setPen(
            pal.color(QPalette::Active, selected ? QPalette::HighlightedText : QPalette::Text));
        p->setFont(m_view->font());
        p->drawText(textRect, Qt::TextSingleLine | Qt::AlignVCenter | ToQt(alignments[column]),
                    QString::fromStdString(texts[column]));
    }
    p->restore();
}
