#pragma once

#include "playlist/runrows.h"

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

// The rows of the playlist window's list view, as a run reads them. Each row gets its id when it
// is put into the list and keeps it while it is moved (taken out and put back).
class ListViewRows : public RunRows {
    Q_OBJECT
public:
    // rowAt gives the row at an index of the view.
    ListViewRows(QTreeWidget& view, std::function<PlaylistItem(int)> rowAt,
                 QObject* parent = nullptr);

    QList<quint64> ids() const override;
    std::optional<PlaylistItem> row(quint64 id) const override;

    // The id of an item of the view; 0 for none.
    static quint64 idOf(const QTreeWidgetItem* item);

private:
    void giveIds();
    void edited();

    QTreeWidget& view_;
    std::function<PlaylistItem(int)> rowAt_;
    quint64 lastId_ = 0;
};
