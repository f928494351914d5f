/*
 * FixedRows numbers its unedited rows 1 to n by position. RunPosition keeps the list's ids as last
 * seen, together with an anchor from which next() finds the row to play. onAir resets that anchor,
 * and edited re-anchors it after each edit. RowBefore finds the row above the row on air in the
 * current list.
 */
#include "playlist/runrows.h"

FixedRows::FixedRows(const QList<PlaylistItem>& rows, QObject* parent)
    : RunRows(parent), rows_(rows) {}

// Ids start at 1, so row() rejects id 0.
QList<quint64> FixedRows::ids() const {
    QList<quint64> ids;
    for (qsizetype i = 0; i < rows_.size(); ++i)
        ids << quint64(i + 1);
    return ids;
}

std::optional<PlaylistItem> FixedRows::row(quint64 id) const {
    if (id == 0 || id > quint64(rows_.size()))
        return std::nullopt;
    return rows_[qsizetype(id - 1)];
}

void RunPosition::onAir(quint64 id, const QList<quint64>& ids) {
    ids_ = ids;
    anchor_ = id;
    anchorIsNext_ = false;
    takenOut_.reset();
}

void RunPosition::edited(const QList<quint64>& ids) {
    // Example: ids [1,2,3,4] with 2 on air. When 2 is taken out, 3 becomes the anchor and is
    // itself the next row. When 2 is then put back at the end, 2 becomes the anchor again and the
    // next row is whatever follows it there.
    if (takenOut_ && ids.contains(*takenOut_)) {
        // Put back elsewhere: it was moved.
        anchor_ = std::exchange(takenOut_, std::nullopt);
        anchorIsNext_ = takenOutWasNext_;
    } else if (anchor_ && !ids.contains(*anchor_)) {
        takenOut_ = anchor_;
        takenOutWasNext_ = anchorIsNext_;
        // The anchor was taken out: the first row after it then that is still there.
        std::optional<quint64> following;
        // If the anchor was not in the last list, indexOf gives -1 and i starts at 0. The i > 0
        // test then skips the search, so no row follows.
        for (qsizetype i = ids_.indexOf(*anchor_) + 1; i > 0 && i < ids_.size(); ++i) {
            if (ids.contains(ids_[i])) {
                following = ids_[i];
                break;
            }
        }
        anchor_ = following;
        anchorIsNext_ = true;
    }
    ids_ = ids;
}

std::optional<quint64> RunPosition::next() const {
    if (!anchor_)
        return std::nullopt;
    if (anchorIsNext_)
        return anchor_;
    const qsizetype at = ids_.indexOf(*anchor_);
    if (at < 0 || at + 1 >= ids_.size())
        return std::nullopt;
    return ids_[at + 1];
}

std::optional<quint64> RowBefore(quint64 onAir, std::optional<quint64> next,
                                 const QList<quint64>& ids) {
    qsizetype at = ids.indexOf(onAir);
    // When the row on air is gone, the row that now follows it takes its place. With no following
    // row, at is the list's size, which yields the last row.
    if (at < 0)
        at = next ? ids.indexOf(*next) : ids.size();
    if (at <= 0)
        return std::nullopt;
    return ids[at - 1];
}
