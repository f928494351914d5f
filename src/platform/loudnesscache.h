#pragma once

#include "platform/loudness.h"

#include <QString>
#include <cstdint>
#include <optional>

// A file's identity for a stored result: the same path with the same size and modification time
// is taken as the same movie.
struct FileStamp {
    qint64 size = -1;
    qint64 modifiedMs = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};
// The stamp of the file now; nothing when it cannot be read (missing, not a regular file).
std::optional<FileStamp> StampOf(const QString& path);

// The loudness measured before, one small file per movie under a folder (by default
// $XDG_CACHE_HOME/Quillmoor/loudness). A result whose file changed since, or whose cache file is
// damaged, is not found. Stored files are written whole or not at all (a temporary file renamed),
// so a crash never leaves half a result to be read.
class LoudnessCache {
public:
    LoudnessCache();
    explicit LoudnessCache(QString folder);

    std::optional<Loudness> find(const QString& path, const FileStamp& stamp) const;
    // False when it could not be written; the result then only lives in memory.
    bool store(const QString& path, const FileStamp& stamp, const Loudness& loudness) const;

    QString folder() const { return folder_; }
    // The cache file of a path.
    QString fileOf(const QString& path) const;

private:
    QString folder_;
};
