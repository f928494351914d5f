/*
 * Bridges list files and rows: reading feeds fread into DecodePlaylist, builds a row from each
 * record, then resolves relative movie names against the list's folder while remembering what was
 * stored; writing undoes that where it still holds, encodes every record first and hands all the
 * bytes to ReplaceFile at once.
 */
#include "playlist/ksxfile.h"

#include "platform/filekind.h"
#include "platform/localpath.h"
#include "playlist/replacefile.h"

#include <array>
#include <cstdio>
#include <memory>
#include <utility>

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Whether a name starts from a root: a path of this system, or one of the Windows the list may
// come from (on a drive, or on a share).
bool IsAbsoluteName(const QString& name) {
    // Only an ASCII letter before the colon makes a drive, so "C:clip" counts as absolute.
    const bool drive = name.size() >= 2 && name[0].unicode() < 0x80 && name[0].isLetter() &&
                       name[1] == QLatin1Char(':');
    return drive || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\'));
}

// The movie a row's name stands for in a list kept in that folder.
QString MovieInFolder(const QString& folder, const QString& name) {
    // An empty name stays empty rather than becoming the folder itself.
    if (name.isEmpty() || IsAbsoluteName(name))
        return name;
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

PlaylistReadResult ReadPlaylistFile(const QString& path) {
    if (IsSpecialFile(path))
        return {ListOpenFailed, {}, {}};
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(BytesOfPath(path).constData(), "rb"));
    if (!file) {
        return {ListOpenFailed, {}, {}};
    }
    PlaylistReadResult result;
    result.error = DecodePlaylist(
        [&file](std::span<unsigned char> out) {
            return std::fread(out.data(), 1, out.size(), file.get());
        },
        [&result](const KsxRecord& record) { result.rows.append(ItemFromRecord(record)); },
        &result.damaged);
    // A read error is not the end of the list: nothing of the file is taken.
    if (std::ferror(file.get())) {
        result.error = ListOpenFailed;
    }
    file.reset();
    // On any error the partial rows and the damaged flag are dropped, so an error never comes with
    // rows.
    if (result.error) {
        result.rows.clear();
        result.damaged = false;
    }
    const QString folder = AbsoluteFolderOf(path);
    for (PlaylistItem& row : result.rows) {
        const QString movie = IsMovie(row) ? MovieInFolder(folder, row.caption) : row.caption;
        // storedNames gets exactly one entry per row, in step with rows by index: empty when the
        // caption is unchanged, else the old caption while the row takes the resolved path.
        result.storedNames << (movie == row.caption ? QString()
                                                    : std::exchange(row.caption, movie));
    }
    return result;
}

QString DamagedListText(qsizetype rows) {
    return QStringLiteral("このリストファイルは壊れています\n%1行を読み込みました").arg(rows);
}

PlaylistWriteResult WritePlaylistFile(const QString& path, const QList<PlaylistItem>& rows,
                                      const QStringList& storedNames) {
    const QString folder = AbsoluteFolderOf(path);
    std::vector<KsxRecord> records;
    records.reserve(static_cast<std::size_t>(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        PlaylistItem row = rows[i];
        const QString stored = storedNames.value(i);
        // The stored name is used only while it still resolves from this folder to the caption:
        // stored "a.mpg" with caption "/shows/a.mpg" is kept when saved into /shows, not
        // elsewhere.
        if (!stored.isEmpty() && MovieInFolder(folder, stored) == row.caption)
            row.caption = stored;
        const std::optional<KsxRecord> record = RecordFromItem(row);
        if (!record) {
            return {PlaylistWriteResult::NameDoesNotFit, static_cast<int>(i), {}};
        }
        records.push_back(*record);
    }
    const std::vector<unsigned char> bytes = EncodePlaylist(records);
    // Every record is built before this, so a name that does not fit leaves the file untouched.
    if (const std::error_code error = ReplaceFile(BytesOfPath(path).toStdString(), bytes)) {
        return {PlaylistWriteResult::SaveFailed, -1, QString::fromLocal8Bit(error.message())};
    }
    return {PlaylistWriteResult::Written, -1, {}};
}

QString NameDoesNotFitText(int row, const QString& caption) {
    return QStringLiteral(
               "%1行目のファイル名が長すぎるためリストをセーブできません(255バイトまで)\n%2")
        .arg(row + 1)
        .arg(caption);
}

bool HasPlaylistMagic(const QString& path) {
    if (IsSpecialFile(path))
        return false;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(BytesOfPath(path).constData(), "rb"));
    std::array<unsigned char, 4> magic{};
    // A file that fails to open or holds fewer than four bytes is not a playlist.
    return file && std::fread(magic.data(), 1, magic.size(), file.get()) == magic.size() &&
           magic == KsxMagic;
}
