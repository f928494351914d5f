#pragma once

#include "playlist/playlistitem.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QSet>
#include <QStringList>

// The rows of the playlist, for as long as the program runs: each a PlaylistItem value with an id
// of its own and, for a row loaded from a list, its name as the list held it. The playlist window
// shows it in a list view, a run reads it by the ids, and the list file is saved from it and loaded
// into it. Column 0 shows the caption (the whole path as its tooltip), columns 1 to 6 sub-items 0
// to 5, centred; the other sub-items are kept with the row unseen. The last column shows a movie's
// loudness, which is no part of the row (a list file does not hold it): the texts are set by path.
//
// A row keeps its id while it is moved and gets a new one when it is put in (a copy too), so the
// row on air and the one that follows it, which the list marks, stay the rows they are.
class PlaylistModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column : int {
        NameColumn,
        TimeColumn,
        MovieSizeColumn,
        ShowSizeColumn,
        ShowPosColumn,
        MasterVolColumn,
        WaveVolColumn,
        LoudnessColumn,
        ColumnCount,
    };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;
    // The rows keep their ids, values and marks.
    bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                  const QModelIndex& destinationParent, int destinationChild) override;

    // The row's values; an empty row for an index outside the list.
    PlaylistItem item(int row) const;
    QList<PlaylistItem> items() const;
    // A row put in at that index (0 to rowCount), with a new id.
    void insertItem(int row, const PlaylistItem& item);
    // Replaces the values of a row, which keeps its id and its stored name.
    void setItem(int row, const PlaylistItem& item);
    // A copy of row `row` put in at `at`, with a new id: it keeps the stored name, not the marks.
    void insertCopy(int row, int at);
    // Every row replaced by these, each with a new id, and the stored name at its index.
    void setItems(const QList<PlaylistItem>& items, const QStringList& storedNames = {});

    // The name the loaded list held for each row, where that is not its caption; else empty.
    QStringList storedNames() const;

    // The id of a row (0 outside the list), and the row of an id (-1 when it is not there).
    quint64 idAt(int row) const;
    int rowOf(quint64 id) const;
    QList<quint64> ids() const;

    // Marks the row on air and the row that follows it, by id (0: none), with these icons, the row
    // on air in bold; a screen reader reads the marks as the rows' descriptions.
    void setMarks(quint64 onAir, quint64 next);
    void setMarkIcons(const QIcon& onAir, const QIcon& next);
    // Marks a row as handed over during a run (in italics; a screen reader reads it as its
    // description where it is neither on air nor next); 0 clears every such mark.
    void markHandedOver(quint64 id);

    // The loudness column's text for every movie row of that path, seen and read by a screen
    // reader alike; blank rows show none.
    void setLoudnessText(const QString& path, const QString& text);
    QString loudnessText(const QString& path) const { return loudness_.value(path); }

private:
    struct Row {
        PlaylistItem item;
        quint64 id = 0;
        QString storedName;
    };

public:
    // The whole list as it stands, each row with its id: an edit can be undone by putting it back,
    // and a run then finds its rows again by their ids.
    class Snapshot {
        friend class PlaylistModel;
        QList<Row> rows_;
    };
    Snapshot snapshot() const;
    void restore(const Snapshot& snapshot);

private:
    void putRow(int at, Row row);
    QVariant markData(const Row& row, int role) const;
    QVariant loudnessData(const Row& row, int role) const;

    QList<Row> rows_;
    quint64 lastId_ = 0;
    quint64 onAir_ = 0;
    quint64 next_ = 0;
    QSet<quint64> handedOver_;
    QIcon onAirIcon_;
    QIcon nextIcon_;
    QHash<QString, QString> loudness_;
};
