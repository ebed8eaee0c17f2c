/*
 * Presents the row list as a flat table whose rows and texts are asked of CRowListLogic on each
 * request. data() answers text, kind image, state image and alignment. Only the number column is
 * editable, and its edits go to the logic. The Begin/End methods wrap the logic's changes in Qt's
 * reset, layout, insert and remove notices so that views and persistent indices stay in step.
 */
#include "rowlist/ui/RowListModel.h"

#include "document/RowRecord.h"
#include "rowlist/RowListLogic.h"
#include "rowlist/ui/RowListArt.h"
#include "widgets/ui/ListViewEx.h"

CRowListModel::CRowListModel(CRowListLogic& logic, QObject* parent)
    : QAbstractTableModel(parent), m_logic(logic)
{
}

int CRowListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent would mean children of a row; a flat table has none.
    return parent.isValid() ? 0 : m_logic.ItemCount();
}

int CRowListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kRowColumnCount;
}

QVariant CRowListModel::data(const QModelIndex& index, int role) const
{
    const int item = index.row(), column = index.column();
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return QString::fromStdString(m_logic.ItemText(item, column));
        case Qt::DecorationRole:
            // Only the number column shows the kind image. A row the logic does not return, or a
            // kind outside 0..11 (a null pixmap), shows none.
            if (column == kColNumber)
                if (const CRowRecord* row = m_logic.ItemRow(item))
                    if (const QPixmap& icon = RowKindIcon(row->m_nKind); !icon.isNull())
                        return QVariant::fromValue(icon);
            return {};
        case StateImageRole:
            // 0 means no state image; every column but the number column gives 0.
            return column == kColNumber ? m_logic.GetItemState(item) : 0;
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(
                Qt::AlignVCenter |
                (GetRowColumn(column).format == 1 ? Qt::AlignRight : Qt::AlignLeft));
        default:
            return {};
    }
}

QVariant CRowListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kRowColumnCount)
        return {};
    const RowColumnInfo& info = GetRowColumn(section);
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromUtf8(info.title);
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::AlignVCenter |
                                       (info.format == 1 ? Qt::AlignRight : Qt::AlignLeft));
        default:
            return {};
    }
}

void CRowListModel::ItemsChanged(int first, int last)
{
    // Reversed or out-of-range ranges are dropped, not clipped: with 5 rows, (3, 7) emits nothing.
    if (first > last || first < 0 || last >= rowCount())
        return;
    emit dataChanged(index(first, 0), index(last, kRowColumnCount - 1));
}

void CRowListModel::BeginReorder()
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
}

void CRowListModel::EndReorder(const std::vector<int>& placeOf)
{
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& old : from) {
        const auto row = static_cast<std::size_t>(old.row());
        // Example: placeOf {2, 0, 1} moves a persistent index on row 0 to row 2. Indices on rows
        // beyond placeOf keep their place.
        to.push_back(row < placeOf.size() ? index(placeOf[row], old.column()) : old);
    }
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

Qt::ItemFlags CRowListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // A loaded row parks cut, copy, paste and undo; numbers stay editable.
    if (index.isValid() && index.column() == kColNumber)
        f |= Qt::ItemIsEditable;
    return f;
}

bool CRowListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Other roles, invalid indices and other columns are refused before the logic sees the text.
    if (role != Qt::EditRole || !index.isValid() || index.column() != kColNumber)
        return false;
    // When the logic refuses the text, no dataChanged is emitted and the view keeps showing the
    // old number.
    if (!m_logic.EndNumberEdit(index.row(), value.toString().toStdString()))
        return false;
    emit dataChanged(index, index);
    return true;
}
