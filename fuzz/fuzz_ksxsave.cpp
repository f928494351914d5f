// libFuzzer target for saving a list: the rows go through WritePlaylistFile, over an old file, in
// a folder of their own, and are loaded again with ReadPlaylistFile. The rows are those a fuzzed
// list file loads as (an input that starts with the list's magic), or else movies named by the
// input's lines, an empty line a blank. A save writes a file that loads as the same rows under the
// same names, and the same file again when those rows are saved; or it refuses the first row whose
// name does not fit the name field and leaves the old file as it was. Nothing else is left behind.

#include "fuzzcheck.h"
#include "platform/localpath.h"
#include "playlist/ksxfile.h"
#include "savedrow.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Put(const QString& path, QByteArrayView bytes) {
    QFile file(path);
    Require(file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
            file.write(bytes.data(), bytes.size()) == bytes.size());
}

PlaylistItem MovieNamed(const QString& path) {
    return NewMovieItem(path, 61234, QSize(320, 240), QSize(640, 480), QPoint(16, 8), 80, 95);
}

PlaylistReadResult RowsOfLines(QByteArrayView bytes) {
    PlaylistReadResult rows;
    for (const QByteArray& line : bytes.toByteArray().split('\n')) {
        rows.rows << (line.isEmpty() ? NewBlankItem() : MovieNamed(PathFromBytes(line)));
    }
    return rows;
}

// The name a row goes under in the list's file: its stored name where loading gave it one.
QString NameOf(const PlaylistReadResult& list, qsizetype i) {
    const QString stored = list.storedNames.value(i);
    return stored.isEmpty() ? list.rows[i].caption : stored;
}

PlaylistItem Named(PlaylistItem row, const QString& name) {
    row.caption = name;
    return row;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir scratch(ScratchFolderTemplate());
    Require(scratch.isValid());
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    const QString folder = scratch.path();
    const QString list = folder + QStringLiteral("/list.ksx");
    PlaylistReadResult saved;
    const bool fromFile = bytes.startsWith(QByteArrayView(KsxMagic.data(), KsxMagic.size()));
    if (fromFile) {
        // Loaded from the same folder, so that its relative names name the same movies.
        const QString input = folder + QStringLiteral("/input.ksx");
        Put(input, bytes);
        saved = ReadPlaylistFile(input);
        Require(QFile::remove(input));
        if (saved.error) {
            return 0;
        }
    } else {
        saved = RowsOfLines(bytes);
    }
    const QByteArray old("an older list");
    Put(list, old);

    const PlaylistWriteResult written = WritePlaylistFile(list, saved.rows, saved.storedNames);
    Require(written.outcome != PlaylistWriteResult::SaveFailed);
    Require(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot) ==
            QStringList{QStringLiteral("list.ksx")});
    if (written.outcome == PlaylistWriteResult::NameDoesNotFit) {
        // Reported at the first row whose name is too long or holds a 0 byte, and nothing
        // written.
        Require(written.row >= 0 && written.row < saved.rows.size());
        for (qsizetype i = 0; i <= written.row; ++i) {
            const bool fits = RecordFromItem(Named(saved.rows[i], NameOf(saved, i))).has_value();
            Require(fits == (i < written.row));
        }
        Require(Contents(list) == old);
        return 0;
    }
    Require(written.row == -1);

    const PlaylistReadResult loaded = ReadPlaylistFile(list);
    Require(!loaded.error && !loaded.damaged);
    Require(loaded.rows.size() == saved.rows.size());
    Require(loaded.storedNames.size() == loaded.rows.size());
    for (qsizetype i = 0; i < saved.rows.size(); ++i) {
        const QString name = NameOf(saved, i);
        Require(NameOf(loaded, i) == name);
        Require(SameRow(Named(saved.rows[i], name), Named(loaded.rows[i], name)));
    }
    // Rows loaded from this folder load as they were, with the names they were stored under.
    if (fromFile) {
        for (qsizetype i = 0; i < saved.rows.size(); ++i) {
            Require(SameRow(saved.rows[i], loaded.rows[i]));
        }
        Require(loaded.storedNames == saved.storedNames);
    }

    // The rows as they loaded are saved as the same file.
    const QByteArray file = Contents(list);
    Require(WritePlaylistFile(list, loaded.rows, loaded.storedNames).outcome ==
            PlaylistWriteResult::Written);
    Require(Contents(list) == file);
    Require(QFile::remove(list));
    return 0;
}
