/*
 * Builds playlist rows and converts them to and from the records of a saved list. A row's
 * sub-items hold each value twice: first as display texts (a duration, "w,h" pairs, "N%" volumes),
 * then, after the kind, as plain numbers. AllSubItems writes both forms from the same values.
 * Reading a value back goes through NumberFromText, which takes the leading integer of a text, so
 * "80%" yields 80. Names cross to and from the record's byte field through EncodeListName and
 * DecodeListName.
 */
#include "playlist/playlistitem.h"

#include "core/formatduration.h"
#include "playlist/cp932.h"

#include <algorithm>

namespace {

QString Pair(int32_t a, int32_t b) {
    return QString::number(a) + QLatin1Char(',') + QString::number(b);
}

QString Percent(int32_t value) {
    return QString::number(value) + QLatin1Char('%');
}

// Matches the C locale's whitespace: the space and the controls from tab through carriage return.
bool IsCSpace(QChar c) {
    return c == QLatin1Char(' ') || (c >= QLatin1Char('\t') && c <= QLatin1Char('\r'));
}

// The fourteen sub-items of a movie as probing makes them and of any row as loading makes it.
QStringList AllSubItems(int32_t lengthMs, int32_t kind, QSize natural, QSize shown, QPoint position,
                        int32_t masterVol, int32_t waveVol) {
    return {FormatDuration(lengthMs),
            Pair(natural.width(), natural.height()),
            Pair(shown.width(), shown.height()),
            Pair(position.x(), position.y()),
            Percent(masterVol),
            Percent(waveVol),
            QString::number(kind),
            QString::number(lengthMs),
            QString::number(natural.width()),
            QString::number(natural.height()),
            QString::number(shown.width()),
            QString::number(shown.height()),
            QString::number(position.x()),
            QString::number(position.y())};
}

} // namespace

int32_t NumberFromText(const QString& text) {
    // Limit is one past INT32_MAX, so a long run of digits stops growing there instead of
    // overflowing, and "-2147483648" still reaches INT32_MIN after negation.
    constexpr int64_t Limit = int64_t{INT32_MAX} + 1;
    qsizetype i = 0;
    while (i < text.size() && IsCSpace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    int64_t value = 0;
    // Reading stops at the first non-digit: "80%" gives 80, " -12px" gives -12, and "" or "abc"
    // gives 0.
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        value = std::min(value * 10 + (text[i].unicode() - u'0'), Limit);
    }
    // Out-of-range text saturates: "99999999999" gives INT32_MAX and "-99999999999" gives
    // INT32_MIN.
    return static_cast<int32_t>(
        std::clamp<int64_t>(negative ? -value : value, INT32_MIN, INT32_MAX));
}

int32_t SubItemNumber(const PlaylistItem& item, int index) {
    // A missing sub-item reads as an empty text and so as 0.
    return NumberFromText(item.subItems.value(index));
}

bool IsMovie(const PlaylistItem& item) {
    // Only the exact text "0" counts as a movie. NewMovieItem writes kind 0 and NewBlankItem kind
    // 1.
    return item.subItems.value(SubItemKind) == QLatin1String("0");
}

PlaylistItem NewBlankItem() {
    // A blank row carries only eight sub-items: zero pairs, 0% volumes, kind 1 and its length,
    // with none of the trailing number columns a movie has.
    constexpr int32_t LengthMs = 2000;
    const QString zeroPair = Pair(0, 0);
    return {QStringLiteral("空白"),
            {FormatDuration(LengthMs), zeroPair, zeroPair, zeroPair, Percent(0), Percent(0),
             QString::number(1), QString::number(LengthMs)}};
}

PlaylistItem NewMovieItem(const QString& path, int32_t lengthMs, QSize natural, QSize shown,
                          QPoint position, int32_t masterVol, int32_t waveVol) {
    return {path, AllSubItems(lengthMs, 0, natural, shown, position, masterVol, waveVol)};
}

PlaylistItem ItemFromRecord(const KsxRecord& record) {
    // The view spans the whole fixed field, its terminator and padding included; finding where the
    // name ends is left to DecodeListName.
    const QByteArrayView field(record.Name.data(), static_cast<qsizetype>(record.Name.size()));
    return {DecodeListName(field),
            AllSubItems(record.LengthMs, record.ItemKind, QSize(record.MovSizeX, record.MovSizeY),
                        QSize(record.ShowSizeX, record.ShowSizeY),
                        QPoint(record.ShowPosX, record.ShowPosY), record.MasterVol,
                        record.WaveVol)};
}

std::optional<KsxRecord> RecordFromItem(const PlaylistItem& item) {
    const QByteArray name = EncodeListName(item.caption);
    // The text and its terminating 0 must fit the field, and a 0 inside would cut the name.
    if (name.size() >= static_cast<qsizetype>(KsxNameSize) || name.contains('\0')) {
        return std::nullopt;
    }
    KsxRecord record;
    // The check above keeps the name shorter than the field, so this copy stays inside it.
    std::ranges::copy(name, record.Name.begin());
    record.LengthMs = SubItemNumber(item, SubLengthMs);
    record.ItemKind = SubItemNumber(item, SubItemKind);
    // Only a movie carries its placement and volumes into the record; any other kind leaves those
    // fields as KsxRecord starts them. A volume such as "80%" is stored as 80.
    if (record.ItemKind == 0) {
        record.MovSizeX = SubItemNumber(item, SubMovSizeX);
        record.MovSizeY = SubItemNumber(item, SubMovSizeY);
        record.ShowSizeX = SubItemNumber(item, SubShowSizeX);
        record.ShowSizeY = SubItemNumber(item, SubShowSizeY);
        record.ShowPosX = SubItemNumber(item, SubShowPosX);
        record.ShowPosY = SubItemNumber(item, SubShowPosY);
        record.MasterVol = SubItemNumber(item, SubMasterVol);
        record.WaveVol = SubItemNumber(item, SubWaveVol);
    }
    return record;
}
