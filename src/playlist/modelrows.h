#pragma once

#include "playlist/runrows.h"

class PlaylistModel;

// The rows of the playlist model as a run reads them, by the ids the model gives them. Told of
// rows put in, taken out, moved or all replaced; a row's values edited in place is no edit of
// the list's order.
class ModelRows : public RunRows {
    Q_OBJECT
public:
    explicit ModelRows(const PlaylistModel& model, QObject* parent = nullptr);

    QList<quint64> ids() const override;
    std::optional<PlaylistItem> row(quint64 id) const override;

private:
    const PlaylistModel& model_;
};
