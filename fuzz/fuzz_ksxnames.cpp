// libFuzzer target for the names a list's rows are stored under, as ReadPlaylistFile resolves
// them against the folder of the list. The input's first line is a folder (made under a folder of
// the target's own; "." and ".." are not taken), the rest the name field of a movie row and of a
// blank row (up to 255 bytes, cut at a 0 byte). Loaded there, the movie's caption is its name,
// or for a relative name the path of that name inside the folder, and the name is kept as the
// row's stored name; a blank's caption is always its name. Saved into the same folder the list
// loads the same again; saved elsewhere, it names the same movie (the same bytes), or the save is
// refused because that path does not fit the name field.

#include "fuzzcheck.h"
#include "platform/localpath.h"
#include "playlist/cp932.h"
#include "playlist/ksxfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Whether the name starts from a root, here or on the Windows a list may come from.
bool IsRootedName(const QString& name) {
    const bool drive = name.size() >= 2 && name[0].unicode() < 0x80 && name[0].isLetter() &&
                       name[1] == QLatin1Char(':');
    return drive || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\'));
}

// The folder the input's first line names under root, made; empty when it cannot be.
QByteArray MakeFolder(const QByteArray& root, QByteArrayView line) {
    QByteArray folder = root;
    for (const QByteArray& part : line.toByteArray().split('/')) {
        if (part.isEmpty()) {
            continue;
        }
        if (part == "." || part == ".." || part.contains('\0')) {
            return {};
        }
        folder += '/' + part;
    }
    std::error_code error;
    std::filesystem::create_directories(folder.toStdString(), error);
    return error ? QByteArray() : folder;
}

bool WriteBytes(const QByteArray& path, const std::vector<unsigned char>& bytes) {
    std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path.constData(), "wb"),
                                                            &std::fclose);
    return file && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir scratch(ScratchFolderTemplate());
    static int run = 0;
    Require(scratch.isValid());
    const QByteArrayView input(data, static_cast<qsizetype>(size));
    const qsizetype lineEnd = input.indexOf('\n');
    if (lineEnd < 0) {
        return 0;
    }
    const QByteArray root = QFile::encodeName(scratch.path()) + '/' + QByteArray::number(++run);
    const struct Removed {
        std::string path;
        ~Removed() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } removed{root.toStdString()};
    // The list's folder is below "in", so that root is another folder.
    const QByteArray folder = MakeFolder(root + "/in", input.first(lineEnd));
    if (folder.isEmpty()) {
        return 0;
    }
    QByteArrayView field = input.sliced(lineEnd + 1);
    field = field.first(std::min<qsizetype>(field.size(), KsxNameSize - 1));
    if (const qsizetype end = field.indexOf('\0'); end >= 0) {
        field = field.first(end);
    }
    KsxRecord movie;
    std::ranges::copy(field, movie.Name.begin());
    KsxRecord blank = movie;
    blank.ItemKind = 1;
    const QByteArray listBytes = folder + "/list.ksx";
    if (!WriteBytes(listBytes, EncodePlaylist({movie, blank}))) {
        return 0;
    }

    const QString name = DecodeListName(field);
    const PlaylistReadResult loaded = ReadPlaylistFile(PathFromBytes(listBytes));
    Require(!loaded.error && !loaded.damaged && loaded.rows.size() == 2);
    Require(loaded.rows[1].caption == name && loaded.storedNames[1].isEmpty());
    const QString& caption = loaded.rows[0].caption;
    if (name.isEmpty() || IsRootedName(name)) {
        Require(caption == name && loaded.storedNames[0].isEmpty());
    } else {
        Require(loaded.storedNames[0] == name);
        Require(BytesOfPath(caption) == folder + '/' + BytesOfPath(name));
    }

    // Saved into its own folder: the same rows under the same names.
    const QString again = PathFromBytes(folder + "/again.ksx");
    Require(WritePlaylistFile(again, loaded.rows, loaded.storedNames).outcome ==
            PlaylistWriteResult::Written);
    const PlaylistReadResult reloaded = ReadPlaylistFile(again);
    Require(!reloaded.error && reloaded.rows == loaded.rows &&
            reloaded.storedNames == loaded.storedNames);

    // Saved into another folder: the movie by its path, where that fits.
    const QString elsewhere = PathFromBytes(root + "/elsewhere.ksx");
    const PlaylistWriteResult moved = WritePlaylistFile(elsewhere, loaded.rows, loaded.storedNames);
    if (!RecordFromItem(loaded.rows[0])) {
        Require(moved.outcome == PlaylistWriteResult::NameDoesNotFit && moved.row == 0);
        return 0;
    }
    Require(moved.outcome == PlaylistWriteResult::Written);
    const PlaylistReadResult there = ReadPlaylistFile(elsewhere);
    Require(!there.error && there.rows.size() == 2);
    // The same movie: the same bytes, and the same text but where the caption joins bytes kept
    // by the folder's reading and the name's (cp932.h).
    Require(BytesOfPath(there.rows[0].caption) == BytesOfPath(caption));
    Require(there.rows[0].caption == caption || PathFromBytes(BytesOfPath(caption)) != caption);
    Require(there.storedNames[0].isEmpty());
    Require(there.rows[1].caption == name);
    return 0;
}
