#pragma once

#include "playlist/playlistitem.h"

#include <QList>
#include <QModelIndex>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>

class TBlankSet;
class TMovSetup;
class TMovieList;
class TMixer;

// Rows and answers for tests of the playlist window.

// A movie row as probing makes it (160 x 120 shown at 320 x 240 in the stage's corner, volumes
// 75 % and 50 %), without a file behind it.
PlaylistItem MovieRow(const QString& caption, int lengthMs);
// A blank of that length, as a file may hold it.
PlaylistItem BlankRow(int lengthMs);
QStringList CaptionsOf(const TMovieList& list);
// The list view's cell of a row.
QModelIndex CellOf(const TMovieList& list, int row, int column = 0);
// Where a row of the list view lies in its viewport, across every column shown.
QRect RowRect(const TMovieList& list, int row);
// Makes the row the list's current one, selected alone, as a click would (-1: none).
void SetCurrentRow(TMovieList& list, int row);
// Selects the row besides any selected before, without making it current.
void SelectRow(TMovieList& list, int row);
// The rows selected in the list view, each once, in the order they were selected.
QList<int> SelectedRows(const TMovieList& list);
// The playlist window and its item dialogs, as a test makes them; a movie added takes the
// mixer's volumes.
struct PlaylistWindows {
    explicit PlaylistWindows(const TMixer& mixer);
    ~PlaylistWindows();
    std::unique_ptr<TMovSetup> movSetup;
    std::unique_ptr<TBlankSet> blankSet;
    std::unique_ptr<TMovieList> list;
};
// Makes the playlist window and its item dialogs, shows the window and returns them once it is
// on screen; null if it never shows. Without a mixer, every volume reads 0.
std::unique_ptr<PlaylistWindows> ShowPlaylistWindows(const TMixer* mixer = nullptr);
// Waits until the movies being added to the list have their rows (or were refused); false when
// some are still being looked at after the time.
bool WaitUntilAdded(const TMovieList& list, int timeoutMs = 15000);
// Chooses the path in the next file dialog as a user typing it whole into the name box. The
// dialog accepts from its own loop, so a question it asks (overwrite) can be answered too.
void ChooseFileInNextDialog(const QString& path);
