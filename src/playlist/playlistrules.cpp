/*
 * Pure helpers for the playlist window: scroll distance for an appended row, a new movie's
 * placement, the blank dialog's integer text, blank limits, and a movie row's placement and
 * volumes from its sub-items. None keeps state between calls.
 */
#include "playlist/playlistrules.h"

#include "core/numbertext.h"
#include "playback/placement.h"

#include <QRegularExpression>
#include <limits>

int RowsToScroll(int topIndex, int rowsPerPage, int rowCount) {
    // Example: top row 10, 20 rows per page, 35 rows: 10 + 20 < 35, so it scrolls 35 - 20 - 10 = 5
    // rows.
    if (topIndex + rowsPerPage < rowCount)
        return rowCount - rowsPerPage - topIndex;
    return 0;
}

NewMoviePlacement PlacementForNewMovie(QSize natural, const TPlayerSettings& settings) {
    if (!settings.MovieAuto)
        return {QSize(settings.MovieSizeX, settings.MovieSizeY),
                QPoint(settings.MovieShowX, settings.MovieShowY), false};
    const MoviePlacement placement =
        AutoPlacement(natural.width(), natural.height(), settings.WinSizeX, settings.WinSizeY,
                      settings.ShrinkLarge);
    return {QSize(placement.sizeX, placement.sizeY), QPoint(placement.showX, placement.showY),
            placement.tooLarge};
}

int32_t WholeIntegerFromText(QStringView text) {
    static const QRegularExpression hexadecimal(
        QStringLiteral("^ *([+-]?)(?:\\$|0[xX]|[xX])([0-9A-Fa-f]+)\\z"));
    const QString whole = text.toString();
    const QRegularExpressionMatch match = hexadecimal.match(whole);
    if (!match.hasMatch())
        return NumberOr(text, 0);
    // The magnitude is read as 64-bit and the sign applied before the range check, so "-$80000000"
    // gives INT32_MIN while "$80000000" gives 0; digits beyond 64 bits clear `fits` and give 0.
    bool fits = false;
    const qint64 magnitude = match.capturedView(2).toLongLong(&fits, 16);
    const qint64 value = match.capturedView(1) == u"-" ? -magnitude : magnitude;
    if (!fits || value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max())
        return 0;
    return static_cast<int32_t>(value);
}

bool IsBlankSecondsAllowed(int64_t seconds) {
    return seconds >= 1 && seconds <= MaxBlankSeconds;
}

int32_t BlankHoldSeconds(int32_t lengthMs) {
    // Whole seconds, rounded down: 999 ms gives 0, 2500 ms gives 2.
    return lengthMs < 1000 ? 0 : lengthMs / 1000;
}

MovieRowValues MovieRowValuesOf(const PlaylistItem& item) {
    const auto volume = [&item](int index) {
        QString text = item.subItems.value(index);
        // Drops the last character, the "%" of "75%", before the number is read.
        text.chop(1);
        return NumberFromText(text);
    };
    return {SubItemNumber(item, SubShowSizeX),
            SubItemNumber(item, SubShowSizeY),
            SubItemNumber(item, SubShowPosX),
            SubItemNumber(item, SubShowPosY),
            volume(SubMasterVol),
            volume(SubWaveVol)};
}
