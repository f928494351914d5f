#include "playlist/ksxfile.h"

#include "platform/filekind.h"
#include "platform/localpath.h"
#include "playlist/replacefile.h"

#include <array>
#include <cstdio>
#include <memory>

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

PlaylistReadResult ReadPlaylistFile(const QString& path) {
    if (IsSpecialFile(path))
        return {ListOpenFailed, {}};
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(BytesOfPath(path).constData(), "rb"));
    if (!file) {
        return {ListOpenFailed, {}};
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
    if (result.error) {
        result.rows.clear();
        result.damaged = false;
    }
    return result;
}

QString DamagedListText(qsizetype rows) {
    return QStringLiteral("このリストファイルは壊れています\n%1行を読み込みました").arg(rows);
}

PlaylistWriteResult WritePlaylistFile(const QString& path, const QList<PlaylistItem>& rows) {
    std::vector<KsxRecord> records;
    records.reserve(static_cast<std::size_t>(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const std::optional<KsxRecord> record = RecordFromItem(rows[i]);
        if (!record) {
            return {PlaylistWriteResult::NameDoesNotFit, static_cast<int>(i)};
        }
        records.push_back(*record);
    }
    const std::vector<unsigned char> bytes = EncodePlaylist(records);
    if (const std::error_code error = ReplaceFile(BytesOfPath(path).toStdString(), bytes)) {
        return {PlaylistWriteResult::SaveFailed, -1, QString::fromLocal8Bit(error.message())};
    }
    return {PlaylistWriteResult::Written};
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
    return file && std::fread(magic.data(), 1, magic.size(), file.get()) == magic.size() &&
           magic == KsxMagic;
}
