#pragma once

#include "playlist/playlistitem.h"

#include <QString>
#include <QStringList>

class TMovieList;

// Rows and answers for tests of the playlist window.

// A movie row as probing makes it (160 x 120 shown at 320 x 240 in the stage's corner, volumes
// 75 % and 50 %), without a file behind it.
PlaylistItem MovieRow(const QString& caption, int lengthMs);
// A blank of that length, as a file may hold it.
PlaylistItem BlankRow(int lengthMs);
QStringList CaptionsOf(const TMovieList& list);
// Makes the playlist window and its item dialogs, shows the window and returns it once it is on
// screen; null if it never shows.
TMovieList* ShowPlaylistWindows();
// Deletes the playlist window and its item dialogs, and forgets them and the notice's hooks.
void DeletePlaylistWindows();
// Chooses the path in the next file dialog as a user typing it whole into the name box. The
// dialog accepts from its own loop, so a question it asks (overwrite) can be answered too.
void ChooseFileInNextDialog(const QString& path);
