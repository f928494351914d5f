#pragma once

#include "playlist/playlistitem.h"

#include <QString>
#include <functional>

class PlaylistModel;

// Edits the playlist's model as the playlist window does, the rows named as the test names them:
// "move 3 1" (row 3 put before row 1), "remove 1", "insert x 0" (a new row x put in at 0),
// "copy 1 2" (a copy of row 1 put in at 2), "set 2 x" (row 2 given the values of x), "reset x y"
// (every row replaced). Fails the test for any other edit.
void EditModel(PlaylistModel& model, const QString& what,
               const std::function<PlaylistItem(const QString&)>& rowNamed);
