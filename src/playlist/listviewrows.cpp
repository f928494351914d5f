/*
 * Numbers the top-level items of a QTreeWidget and lets a run read them by number instead of by
 * position. The number is kept in a data role of the item's first column, so it stays with the
 * item when the item is taken out and put back. Each insert, removal, move, reset or layout change
 * of the view's model goes through edited. edited numbers any item that has no number yet and then
 * emits changed. row finds an item by scanning the view and hands its index to rowAt_, which
 * builds the PlaylistItem.
 */
#include "playlist/listviewrows.h"

#include <QAbstractItemModel>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace {

// Where an item keeps its id: a role of its first column that no view shows.
constexpr int IdRole = Qt::UserRole + 0x4b53;

} // namespace

ListViewRows::ListViewRows(QTreeWidget& view, std::function<PlaylistItem(int)> rowAt,
                           QObject* parent)
    : RunRows(parent), view_(view), rowAt_(std::move(rowAt)) {
    QAbstractItemModel* model = view_.model();
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model, signal, this, &ListViewRows::edited);
    connect(model, &QAbstractItemModel::rowsMoved, this, &ListViewRows::edited);
    connect(model, &QAbstractItemModel::modelReset, this, &ListViewRows::edited);
    connect(model, &QAbstractItemModel::layoutChanged, this, &ListViewRows::edited);
    giveIds();
}

// An item with no number stored reads 0, because an empty QVariant converts to 0; a null item also
// gives 0.
quint64 ListViewRows::idOf(const QTreeWidgetItem* item) {
    return item ? item->data(0, IdRole).toULongLong() : 0;
}

void ListViewRows::giveIds() {
    // The id is no text of the row: nobody is told of it.
    const QSignalBlocker quiet(view_.model());
    for (int i = 0; i < view_.topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = view_.topLevelItem(i);
        // Only items without a number get one, so a moved item keeps its number. Numbers come from
        // ++lastId_, so the first is 1 and 0 never names a row.
        if (idOf(item) == 0)
            item->setData(0, IdRole, ++lastId_);
    }
}

void ListViewRows::edited() {
    giveIds();
    Q_EMIT changed();
}

QList<quint64> ListViewRows::ids() const {
    QList<quint64> ids;
    for (int i = 0; i < view_.topLevelItemCount(); ++i)
        ids << idOf(view_.topLevelItem(i));
    return ids;
}

// This is a linear scan of the view. An id that is no longer in the view gives nullopt.
std::optional<PlaylistItem> ListViewRows::row(quint64 id) const {
    for (int i = 0; i < view_.topLevelItemCount(); ++i) {
        if (idOf(view_.topLevelItem(i)) == id)
            return rowAt_(i);
    }
    return std::nullopt;
}
