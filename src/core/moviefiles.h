#pragma once

#include <QString>
#include <QStringList>

// The patterns of every kind of movie the program plays, "*.AVI;*.MOV;...", for the movie entry of
// a file dialog's filter written "Name|patterns". They are the kinds the desktop entry declares by
// MIME type, so a file the desktop opens with the program is also one its dialogs show.
QString MoviePatterns();

// The MIME types of the same kinds, and of the program's playlists, as the desktop entry declares
// them: what the program says it opens (its MPRIS player).
QStringList MovieMimeTypes();
