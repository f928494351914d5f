/*
 * Holds the playlist rows behind the list view as a flat table model. Each Row pairs an item with
 * an id taken from a counter that only grows. An id therefore keeps naming the same row across
 * moves and is not handed out again after a delete, reset or copy. The name column shows the
 * caption, each other column shows the sub-item one before it, and the loudness column shows texts
 * kept per path. Marks for the row on air, the next row and handed-over rows are kept by id and
 * shown only in the name column. Snapshot and restore copy the whole row list, ids included.
 */
#include "playlist/playlistmodel.h"

#include <QFont>

namespace {

// The header texts in column order; headerData indexes this array by section only after checking
// its range.
const QString HeaderTexts[PlaylistModel::ColumnCount] = {
    QStringLiteral("ファイル名"), QStringLiteral("時間"),       QStringLiteral("ﾑｰﾋﾞｰｻｲｽﾞ"),
    QStringLiteral("表示ｻｲｽﾞ"),   QStringLiteral("表示位置"),   QStringLiteral("ﾏｽﾀVol."),
    QStringLiteral("WaveVol."),   QStringLiteral("ラウドネス"),
};

// A row is picked as a whole and never edited in place; the drag that moves it is the view's own
// (TRowDrag), not the model's.
constexpr Qt::ItemFlags RowFlags =
    Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;

} // namespace

int PlaylistModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int PlaylistModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PlaylistModel::data(const QModelIndex& index, int role) const {
    // Refuses an index out of range, an index from another model and any child index, so the rows_
    // access below stays in bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = rows_[index.row()];
    const int column = index.column();
    if (column == LoudnessColumn)
        return loudnessData(row, role);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // Each column after the name shows sub-item column-1. A row with fewer sub-items, such as
        // a blank, shows empty text in the remaining columns.
        return column == NameColumn ? row.item.caption : row.item.subItems.value(column - 1);
    case Qt::ToolTipRole:
        // The whole path, which the column may show elided.
        return column == NameColumn ? QVariant(row.item.caption) : QVariant();
    case Qt::TextAlignmentRole:
        return column == NameColumn ? QVariant()
                                    : QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    default:
        // Every other role (decoration, font, accessible description) is answered by markData, and
        // only for the name column.
        return column == NameColumn ? markData(row, role) : QVariant();
    }
}

QVariant PlaylistModel::loudnessData(const Row& row, int role) const {
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::AccessibleTextRole:
        // Loudness is keyed by path, so every row of one file shows the same text; a blank row
        // shows none even if an entry exists under its caption.
        return IsMovie(row.item) ? loudness_.value(row.item.caption) : QString();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    default:
        return {};
    }
}

QVariant PlaylistModel::markData(const Row& row, int role) const {
    // The on-air and next marks take precedence: a handed-over row that becomes on air or next
    // shows that icon and loses its italics.
    const bool onAir = row.id == onAir_;
    if (!onAir && row.id != next_) {
        if (!handedOver_.contains(row.id))
            return {};
        if (role == Qt::AccessibleDescriptionRole)
            return QStringLiteral("放送中に追加");
        if (role != Qt::FontRole)
            return {};
        QFont italic;
        italic.setItalic(true);
        return italic;
    }
    switch (role) {
    case Qt::DecorationRole:
        return onAir ? onAirIcon_ : nextIcon_;
    case Qt::AccessibleDescriptionRole:
        // Seen at a glance by the icon, and told by a screen reader.
        return onAir ? QStringLiteral("放送中") : QStringLiteral("次に放送");
    case Qt::FontRole: {
        // The next row gets only its icon; only the row on air is bold.
        if (!onAir)
            return {};
        // The name only: bold figures would no longer fit their columns. Only the weight is
        // set, so the rest comes from the list's font.
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    default:
        return {};
    }
}

QVariant PlaylistModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return HeaderTexts[section];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(section == NameColumn ? Qt::AlignLeading | Qt::AlignVCenter
                                                         : Qt::Alignment(Qt::AlignCenter));
    return {};
}

Qt::ItemFlags PlaylistModel::flags(const QModelIndex& index) const {
    return index.isValid() ? RowFlags : Qt::NoItemFlags;
}

// Every insertion goes through this function. The begin and end calls let views and selections
// shift their rows correctly.
void PlaylistModel::putRow(int at, Row row) {
    beginInsertRows({}, at, at);
    rows_.insert(at, std::move(row));
    endInsertRows();
}

bool PlaylistModel::removeRows(int row, int count, const QModelIndex& parent) {
    // An empty, out-of-range or child removal is refused without any signal.
    if (parent.isValid() || row < 0 || count < 1 || row + count > rowCount())
        return false;
    beginRemoveRows({}, row, row + count - 1);
    rows_.remove(row, count);
    endRemoveRows();
    return true;
}

bool PlaylistModel::moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                             const QModelIndex& destinationParent, int destinationChild) {
    if (sourceParent.isValid() || destinationParent.isValid() || count < 1 || sourceRow < 0 ||
        sourceRow + count > rowCount() || destinationChild < 0 || destinationChild > rowCount())
        return false;
    // Refuses a destination inside or right at the end of the moved rows, where they would stay.
    if (!beginMoveRows({}, sourceRow, sourceRow + count - 1, {}, destinationChild))
        return false;
    const QList<Row> moved = rows_.mid(sourceRow, count);
    rows_.remove(sourceRow, count);
    // The destination counts positions before removal. For rows A B C D E, moving B (row 1) to
    // destinationChild 4 removes it, gives to = 3, and yields A C D B E, with B just before E.
    const int to = destinationChild > sourceRow ? destinationChild - count : destinationChild;
    for (int i = 0; i < count; ++i)
        rows_.insert(to + i, moved[i]);
    endMoveRows();
    return true;
}

PlaylistItem PlaylistModel::item(int row) const {
    // A row out of range gives an empty item instead of failing.
    return row >= 0 && row < rowCount() ? rows_[row].item : PlaylistItem{};
}

QList<PlaylistItem> PlaylistModel::items() const {
    QList<PlaylistItem> items;
    items.reserve(rows_.size());
    for (const Row& row : rows_)
        items << row.item;
    return items;
}

void PlaylistModel::insertItem(int row, const PlaylistItem& item) {
    // A position out of range inserts nothing; row == rowCount() appends. Each inserted row takes
    // a new id.
    if (row >= 0 && row <= rowCount())
        putRow(row, Row{item, ++lastId_, {}});
}

void PlaylistModel::setItem(int row, const PlaylistItem& item) {
    if (row < 0 || row >= rowCount())
        return;
    rows_[row].item = item;
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void PlaylistModel::insertCopy(int row, int at) {
    if (row < 0 || row >= rowCount() || at < 0 || at > rowCount())
        return;
    // The copy keeps the item and its stored name but takes a fresh id. It therefore carries no
    // on-air, next or handed-over mark of the original.
    Row copy = rows_[row];
    copy.id = ++lastId_;
    putRow(at, std::move(copy));
}

void PlaylistModel::setItems(const QList<PlaylistItem>& items, const QStringList& storedNames) {
    beginResetModel();
    rows_.clear();
    rows_.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        rows_.append(Row{items[i], ++lastId_, storedNames.value(i)});
    endResetModel();
}

QStringList PlaylistModel::storedNames() const {
    QStringList names;
    names.reserve(rows_.size());
    for (const Row& row : rows_)
        names << row.storedName;
    return names;
}

quint64 PlaylistModel::idAt(int row) const {
    // Answers 0 for a row that does not exist.
    return row >= 0 && row < rowCount() ? rows_[row].id : 0;
}

int PlaylistModel::rowOf(quint64 id) const {
    // A linear search; it answers -1 when no row holds the id.
    for (int i = 0; i < rowCount(); ++i) {
        if (rows_[i].id == id)
            return i;
    }
    return -1;
}

QList<quint64> PlaylistModel::ids() const {
    QList<quint64> ids;
    ids.reserve(rows_.size());
    for (const Row& row : rows_)
        ids << row.id;
    return ids;
}

void PlaylistModel::setMarkIcons(const QIcon& onAir, const QIcon& next) {
    onAirIcon_ = onAir;
    // Only stores the icons; no dataChanged is sent here.
    nextIcon_ = next;
}

PlaylistModel::Snapshot PlaylistModel::snapshot() const {
    Snapshot snapshot;
    // Only the rows are copied. Marks, the handed-over set, loudness texts and lastId_ stay as
    // they are, so restored ids stay below the counter and later rows never reuse them.
    snapshot.rows_ = rows_;
    return snapshot;
}

void PlaylistModel::restore(const Snapshot& snapshot) {
    beginResetModel();
    rows_ = snapshot.rows_;
    endResetModel();
}

void PlaylistModel::markHandedOver(quint64 id) {
    // An id of 0 clears every handed-over mark instead of adding one.
    if (id == 0)
        handedOver_.clear();
    else
        handedOver_.insert(id);
    // Resending the current marks emits dataChanged over the name column, so the italics appear or
    // vanish.
    setMarks(onAir_, next_);
}

void PlaylistModel::setLoudnessText(const QString& path, const QString& text) {
    // A missing key reads as an empty string, so contains is checked too: a first empty text for a
    // path is still stored.
    if (loudness_.value(path) == text && loudness_.contains(path))
        return;
    loudness_.insert(path, text);
    for (int i = 0; i < rowCount(); ++i) {
        // Every row whose caption is exactly this path is refreshed, since loudness is shared by
        // path.
        if (rows_[i].item.caption == path)
            Q_EMIT dataChanged(index(i, LoudnessColumn), index(i, LoudnessColumn),
                               {Qt::DisplayRole, Qt::AccessibleTextRole});
    }
}

void PlaylistModel::setMarks(quint64 onAir, quint64 next) {
    onAir_ = onAir;
    next_ = next;
    // An empty model has no index to span; otherwise the whole name column is refreshed for the
    // three roles markData answers.
    if (!rows_.isEmpty())
        Q_EMIT dataChanged(index(0, NameColumn), index(rowCount() - 1, NameColumn),
                           {Qt::DecorationRole, Qt::AccessibleDescriptionRole, Qt::FontRole});
}
