#include "playlist/modelrows.h"

#include "playlist/playlistmodel.h"

ModelRows::ModelRows(const PlaylistModel& model, QObject* parent) : RunRows(parent), model_(model) {
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(&model_, signal, this, &RunRows::changed);
    connect(&model_, &QAbstractItemModel::rowsMoved, this, &RunRows::changed);
    connect(&model_, &QAbstractItemModel::modelReset, this, &RunRows::changed);
    connect(&model_, &QAbstractItemModel::layoutChanged, this, &RunRows::changed);
    // A row's contents change too: a movie being added is a row first, filled in once its file
    // has been read, and a row's file can be replaced. Those replace the row whole (no roles
    // named); the marks of the rows on air and next, set from the run, do not count.
    connect(&model_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                if (roles.isEmpty())
                    Q_EMIT changed();
            });
}

QList<quint64> ModelRows::ids() const {
    return model_.ids();
}

std::optional<PlaylistItem> ModelRows::row(quint64 id) const {
    const int index = model_.rowOf(id);
    if (index < 0)
        return std::nullopt;
    return model_.item(index);
}
