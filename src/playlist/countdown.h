#pragma once

#include "playlist/playlistitem.h"

#include <QList>
#include <QString>
#include <optional>

// A time still to run as a countdown shows it, "m:ss" (minutes unbounded: 75:03): a part of a
// second still counts as a second, so 0:00 is shown only when nothing is left. A negative time
// reads 0:00.
QString CountdownClock(qint64 ms);

// The time a row takes on air when it plays through: a movie's length, a blank's whole seconds.
qint64 RowAirMs(const PlaylistItem& row);

// The time a run still takes: what the row on air still runs and every row still to come.
qint64 RunLeftMs(qint64 rowLeftMs, const QList<PlaylistItem>& rowsToCome);

// What a movie on air still runs, from where its player stands: its length less its position,
// the row's stored length while the player does not tell its length; never below 0.
qint64 MovieLeftMs(qint64 positionMs, qint64 lengthMs, qint64 rowLengthMs);

// The line that shows it: "残り 1:23 / 全体 12:34" (the row's time, then the run's).
QString CountdownText(qint64 rowLeftMs, qint64 runLeftMs);
