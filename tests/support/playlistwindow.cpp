/*
 * Builds playlist rows and drives the playlist window's list view as a user would, reaching into
 * TMovieList's ListView and its selection model. ShowPlaylistWindows creates the item dialogs
 * before the list that refers to them, and file dialogs are answered through the modal helpers'
 * queue.
 */
#include "playlistwindow.h"

#include "core/formatduration.h"
#include "mixerdouble.h"
#include "modal.h"
#include "playlist/blankset.h"
#include "playlist/movielist.h"
#include "playlist/movsetup.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <utility>

PlaylistItem MovieRow(const QString& caption, int lengthMs) {
    return NewMovieItem(caption, lengthMs, QSize(160, 120), QSize(320, 240), QPoint(0, 0), 75, 50);
}

PlaylistItem BlankRow(int lengthMs) {
    PlaylistItem blank = NewBlankItem();
    // Both the length in milliseconds and its formatted time are set, so the row's stored length
    // and shown time agree.
    blank.subItems[SubLengthMs] = QString::number(lengthMs);
    blank.subItems[SubTime] = FormatDuration(lengthMs);
    return blank;
}

QStringList CaptionsOf(const TMovieList& list) {
    QStringList captions;
    for (const PlaylistItem& row : list.rows())
        captions << row.caption;
    return captions;
}

QModelIndex CellOf(const TMovieList& list, int row, int column) {
    return list.ListView->model()->index(row, column);
}

QRect RowRect(const TMovieList& list, int row) {
    const QHeaderView* header = list.ListView->header();
    // The header's logical columns at the first and last pixel of its full length bound the row,
    // so uniting their cells' rectangles spans every column in whatever order the columns were
    // moved.
    const int first = header->logicalIndexAt(-header->offset());
    const int last = header->logicalIndexAt(header->length() - header->offset() - 1);
    return list.ListView->visualRect(CellOf(list, row, first)) |
           list.ListView->visualRect(CellOf(list, row, last));
}

void SetCurrentRow(TMovieList& list, int row) {
    list.ListView->setCurrentIndex(row < 0 ? QModelIndex() : CellOf(list, row));
}

void SelectRow(TMovieList& list, int row) {
    list.ListView->selectionModel()->select(CellOf(list, row), QItemSelectionModel::Select |
                                                                   QItemSelectionModel::Rows);
}

QList<int> SelectedRows(const TMovieList& list) {
    QList<int> rows;
    // selectedIndexes gives one index per selected cell, so each row is added only the first time
    // it appears.
    for (const QModelIndex& index : list.ListView->selectionModel()->selectedIndexes()) {
        if (!rows.contains(index.row()))
            rows << index.row();
    }
    return rows;
}

bool WaitUntilAdded(const TMovieList& list, int timeoutMs) {
    return QTest::qWaitFor([&list] { return !list.adding(); }, timeoutMs);
}

void ChooseFileInNextDialog(const QString& path) {
    OnNextModal([path](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        auto* name =
            dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!name) {
            qWarning("no file dialog with a name box");
            modal->close();
            return;
        }
        name->setText(path);
        // The dialog's file list, filled by a thread of its own, may select a file of the folder
        // shown after the name was typed, and a selected file wins over the typed name: on a
        // loaded machine that chose another file (which then asked to be overwritten). The
        // name is typed again, with nothing selected, right before the dialog accepts it.
        QTimer::singleShot(0, dialog, [dialog, name, path] {
            for (QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>())
                view->clearSelection();
            name->setText(path);
            static_cast<QDialog*>(dialog)->accept();
        });
    });
}

// Members are built in declaration order, so movSetup and blankSet exist before the list that is
// given references to them.
PlaylistWindows::PlaylistWindows(const TMixer& mixer)
    : movSetup(std::make_unique<TMovSetup>()), blankSet(std::make_unique<TBlankSet>()),
      list(std::make_unique<TMovieList>(*movSetup, *blankSet, mixer)) {}

PlaylistWindows::~PlaylistWindows() = default;

std::unique_ptr<PlaylistWindows> ShowPlaylistWindows(const TMixer* mixer) {
    // Without a mixer the list reads volumes from the shared unopened mixer, whose volumes all
    // read 0; as_const gives the const reference the constructor takes.
    auto windows =
        std::make_unique<PlaylistWindows>(mixer ? *mixer : std::as_const(UnopenedMixer()));
    windows->list->show();
    // If the window is never exposed, the windows are destroyed on return and null is returned.
    if (!QTest::qWaitForWindowExposed(windows->list.get()))
        return nullptr;
    return windows;
}
