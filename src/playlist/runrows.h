#pragma once

#include "playlist/playlistitem.h"

#include <QList>
#include <QObject>
#include <optional>

// The rows a playlist run plays, as they stand now. Each row has an id of its own for as long as it
// is in the list, whatever is moved, added or taken out around it, so a run can find the row on
// air and the one that follows it after every edit.
class RunRows : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The ids of the rows, in their order.
    virtual QList<quint64> ids() const = 0;
    // The row with that id; none when it is no longer in the list.
    virtual std::optional<PlaylistItem> row(quint64 id) const = 0;

Q_SIGNALS:
    // Rows were added, taken out, moved or replaced.
    void changed();
};

// Rows handed over as they are, which nothing edits.
class FixedRows : public RunRows {
    Q_OBJECT
public:
    explicit FixedRows(const QList<PlaylistItem>& rows, QObject* parent = nullptr);

    QList<quint64> ids() const override;
    std::optional<PlaylistItem> row(quint64 id) const override;

private:
    QList<PlaylistItem> rows_;
};

// Where a run goes on after the row on air, found anew after every edit of the list: the row that
// now follows the row on air; when the row on air was itself taken out, the row that followed it
// then (the first of those after it that is still in the list). A row taken out and put back (a
// move) is the same row. None: the run ends after the row on air.
class RunPosition {
public:
    // A row goes on air.
    void onAir(quint64 id, const QList<quint64>& ids);
    // The list was edited: its ids now.
    void edited(const QList<quint64>& ids);
    // The row to play next, in the list as it is.
    std::optional<quint64> next() const;

private:
    QList<quint64> ids_;
    // The row from which the next is found, and whether it is itself the next (the row on air was
    // taken out) or the row after it is.
    std::optional<quint64> anchor_;
    bool anchorIsNext_ = false;
    // The anchor last taken out, which is the anchor again if it comes back.
    std::optional<quint64> takenOut_;
    bool takenOutWasNext_ = false;
};

// The row before the row on air, in the list as it now stands: the row just above it, or, when the
// row on air was taken out, the row just above the row that now follows it (the last row when none
// follows). None when no row is there.
std::optional<quint64> RowBefore(quint64 onAir, std::optional<quint64> next,
                                 const QList<quint64>& ids);
