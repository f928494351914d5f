#include "playlist/modelrows.h"

#include "playlist/playlistmodel.h"

ModelRows::ModelRows(const PlaylistModel& model, QObject* parent) : RunRows(parent), model_(model) {
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(&model_, signal, this, &RunRows::changed);
    connect(&model_, &QAbstractItemModel::rowsMoved, this, &RunRows::changed);
    connect(&model_, &QAbstractItemModel::modelReset, this, &RunRows::changed);
    connect(&model_, &QAbstractItemModel::layoutChanged, this, &RunRows::changed);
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
