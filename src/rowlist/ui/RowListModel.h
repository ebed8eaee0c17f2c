#pragma once
// The Qt model of the row list: it reads the document's rows where they live, through the
// list's logic (texts, kind image, state image); nothing is copied. The logic's change notices
// reach it through the view and become the model's begin/end calls.

#include <QAbstractTableModel>

#include <vector>

class CRowListLogic;

class CRowListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    CRowListModel(CRowListLogic& logic, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The number column is edited in place; the logic decides what a text becomes.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }
    // A new order of the same rows: row i moved to `placeOf[i]`; persistent indices (the
    // selection, the current item) follow their rows.
    void BeginReorder();
    void EndReorder(const std::vector<int>& placeOf);
    void BeginRemove(int first, int count) { beginRemoveRows({}, first, first + count - 1); }
    void EndRemove() { endRemoveRows(); }
    void BeginInsert(int first, int count) { beginInsertRows({}, first, first + count - 1); }
    void EndInsert() { endInsertRows(); }
    void ItemsChanged(int first, int last);

private:
    CRowListLogic& m_logic;
};
