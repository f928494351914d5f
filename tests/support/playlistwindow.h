#pragma once

#include "playlist/playlistitem.h"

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
