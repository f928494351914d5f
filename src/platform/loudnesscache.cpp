/*
 * Keeps each movie's measured loudness in a small text file named by the SHA-1 of the path's
 * bytes, and gives it back only when the heading, path, stamp and values all check out. store
 * writes eight lines in a fixed order (heading, base64 path, size, modification time, kind, then
 * integrated, range and true peak), and find reads them by position and by field name, so the two
 * must keep the same order. A QSaveFile writes the whole text or nothing.
 */
#include "platform/loudnesscache.h"

#include "platform/localpath.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>
#include <cmath>
#include <limits>

namespace {

// The first line of every cache file; a file whose first line differs is never read.
const QByteArray Heading = QByteArrayLiteral("KestruneLoudness 1");

QByteArray numberText(double value) {
    if (std::isinf(value))
        return value < 0 ? QByteArrayLiteral("-inf") : QByteArrayLiteral("inf");
    // 17 significant digits are enough for a double to read back as the same value.
    return QByteArray::number(value, 'g', 17);
}

std::optional<double> numberOf(const QByteArray& text) {
    if (text == "-inf")
        return -std::numeric_limits<double>::infinity();
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Any other non-finite value, or text that is not a number, makes the whole result not found.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Only Measured or NoSound reach here, because store refuses Failed.
QByteArray kindText(Loudness::Kind kind) {
    return kind == Loudness::Kind::NoSound ? QByteArrayLiteral("nosound")
                                           : QByteArrayLiteral("measured");
}

} // namespace

std::optional<FileStamp> StampOf(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    // Size and modification time in milliseconds; a change in either makes a stored result stale.
    return FileStamp{info.size(), info.lastModified().toMSecsSinceEpoch()};
}

LoudnessCache::LoudnessCache()
    : LoudnessCache(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                    QStringLiteral("/Quillmoor/loudness")) {}

LoudnessCache::LoudnessCache(QString folder) : folder_(std::move(folder)) {}

QString LoudnessCache::fileOf(const QString& path) const {
    // The key comes from the path's bytes, not its text, so a name holding non-UTF-8 bytes has its
    // own file: folder_/<40 hex digits>.txt.
    const QByteArray key = QCryptographicHash::hash(BytesOfPath(path), QCryptographicHash::Sha1);
    return folder_ + QLatin1Char('/') + QString::fromLatin1(key.toHex()) + QStringLiteral(".txt");
}

std::optional<Loudness> LoudnessCache::find(const QString& path, const FileStamp& stamp) const {
    QFile file(fileOf(path));
    // A result is a few lines; anything larger is not one of ours.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 4096)
        return std::nullopt;
    const QList<QByteArray> lines = file.readAll().split('\n');
    // store ends every line with '\n', so a whole file splits into nine parts; fewer than eight
    // means it was cut short.
    if (lines.size() < 8 || lines[0] != Heading)
        return std::nullopt;
    auto field = [&lines](int at, const char* name) -> QByteArray {
        const QByteArray prefix = QByteArray(name) + ' ';
        return lines[at].startsWith(prefix) ? lines[at].mid(prefix.size()) : QByteArray();
    };
    // Two paths whose hashes collide cannot answer for each other. A missing field decodes to
    // empty bytes, which never match a non-empty path.
    if (QByteArray::fromBase64(field(1, "path")) != BytesOfPath(path))
        return std::nullopt;
    bool sizeOk = false;
    bool modifiedOk = false;
    const FileStamp stored{field(2, "size").toLongLong(&sizeOk),
                           field(3, "modified").toLongLong(&modifiedOk)};
    if (!sizeOk || !modifiedOk || stored != stamp)
        return std::nullopt;
    const QByteArray kind = field(4, "kind");
    // NoSound carries no numbers, so the three remaining lines are not checked.
    if (kind == "nosound")
        return Loudness{Loudness::Kind::NoSound};
    if (kind != "measured")
        return std::nullopt;
    const std::optional<double> integrated = numberOf(field(5, "integrated"));
    const std::optional<double> range = numberOf(field(6, "range"));
    const std::optional<double> truePeak = numberOf(field(7, "truepeak"));
    if (!integrated || !range || !truePeak)
        return std::nullopt;
    return Loudness{Loudness::Kind::Measured, *integrated, *range, *truePeak};
}

bool LoudnessCache::store(const QString& path, const FileStamp& stamp,
                          const Loudness& loudness) const {
    // A failure may pass (a file still being copied): it is measured again next time.
    if (loudness.kind == Loudness::Kind::Failed || !QDir().mkpath(folder_))
        return false;
    QByteArray text = Heading + '\n';
    text += "path " + BytesOfPath(path).toBase64() + '\n';
    text += "size " + QByteArray::number(stamp.size) + '\n';
    text += "modified " + QByteArray::number(stamp.modifiedMs) + '\n';
    text += "kind " + kindText(loudness.kind) + '\n';
    text += "integrated " + numberText(loudness.integrated) + '\n';
    text += "range " + numberText(loudness.range) + '\n';
    text += "truepeak " + numberText(loudness.truePeak) + '\n';
    QSaveFile file(fileOf(path));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text);
    // commit moves the temporary file into place; on failure the old cache file, if any, stays.
    return file.commit();
}
