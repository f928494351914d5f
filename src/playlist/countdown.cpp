/*
 * Turns row lengths and player positions into the countdown line: the row's remaining time and the
 * run's total are each kept at 0 or above and rounded up to whole seconds for display.
 */
#include "playlist/countdown.h"

#include "playlist/playlistrules.h"

#include <algorithm>

QString CountdownClock(qint64 ms) {
    // Rounds up, so 1 ms shows as 0:01 and 60001 ms as 61 seconds, 1:01.
    const qint64 seconds = (std::max<qint64>(ms, 0) + 999) / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

qint64 RowAirMs(const PlaylistItem& row) {
    const int32_t lengthMs = SubItemNumber(row, SubLengthMs);
    if (IsMovie(row))
        return std::max<qint64>(lengthMs, 0);
    // A blank's stored length goes through BlankHoldSeconds and then back to milliseconds.
    return std::max<qint64>(BlankHoldSeconds(lengthMs), 0) * 1000;
}

qint64 RunLeftMs(qint64 rowLeftMs, const QList<PlaylistItem>& rowsToCome) {
    qint64 left = std::max<qint64>(rowLeftMs, 0);
    for (const PlaylistItem& row : rowsToCome)
        left += RowAirMs(row);
    return left;
}

qint64 MovieLeftMs(qint64 positionMs, qint64 lengthMs, qint64 rowLengthMs) {
    const qint64 length = lengthMs > 0 ? lengthMs : rowLengthMs;
    return std::max<qint64>(length - std::max<qint64>(positionMs, 0), 0);
}

QString CountdownText(qint64 rowLeftMs, qint64 runLeftMs) {
    return QStringLiteral("残り %1 / 全体 %2")
        .arg(CountdownClock(rowLeftMs), CountdownClock(runLeftMs));
}
