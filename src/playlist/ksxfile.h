#pragma once

#include "playlist/ksxformat.h"
#include "playlist/playlistitem.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Loading and saving a whole list. Both close the file before they return, so a caller shows its
// message with the file already closed, and neither touches the rows the window holds.

struct PlaylistReadResult {
    // ListOpenFailed (also a read error), ListNotAList or ListOtherVersion; no rows then.
    std::optional<ListError> error;
    // A movie's name that is relative in the file is taken from the folder of the list, so that
    // its caption names the movie wherever the list and its movies were copied to.
    QList<PlaylistItem> rows;
    // For each row, its name as the file holds it where that is not its caption (a relative
    // name), else empty.
    QStringList storedNames;
    // The list loads, but the file does not hold what its header promises: the whole records
    // that are there are the rows.
    bool damaged = false;
};

PlaylistReadResult ReadPlaylistFile(const QString& path);

// The notice for a damaged list, with the number of rows that were read.
QString DamagedListText(qsizetype rows);

// Whether the file starts with the playlist magic ("KSX" and 0x1A): such a file is a playlist,
// never a movie.
bool HasPlaylistMagic(const QString& path);

struct PlaylistWriteResult {
    enum Outcome {
        Written,
        // ListSaveFailed: the file could not be made or written; an old file is as it was.
        SaveFailed,
        // A caption does not fit the name field; nothing was written.
        NameDoesNotFit,
    };
    Outcome outcome = Written;
    int row = -1;   // the first row whose caption does not fit
    QString reason; // SaveFailed: the system's text for what went wrong
};

// Writes every row, or nothing: a failed save leaves an existing file as it was. A row given a
// stored name (as loading gave it) is written under that name as long as it still names the
// row's movie from the folder of path, so a list saved into its own folder keeps its relative
// names; any other row is written under its caption.
PlaylistWriteResult WritePlaylistFile(const QString& path, const QList<PlaylistItem>& rows,
                                      const QStringList& storedNames = {});

// The refusal's message for the row at that index, naming it (counted from 1) and its caption.
QString NameDoesNotFitText(int row, const QString& caption);
