// libFuzzer target for the settings file: any bytes as the file go through what reading the
// settings does (the file's own check, QSettings' parsing, each value read as a 32-bit integer).
// A file that is refused is left as it was; in a file that reads cleanly, writing the missing
// values changes none of the values that were there, and the file stays one the program reads.

#include "fuzzcheck.h"
#include "platform/settingskey.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <optional>

namespace {

// The values the program stores, and a value to write where one is missing.
const char* const Names[] = {"WinShowX",   "WinShowY",   "WinSizeX",   "WinSizeY",
                             "MovieShowX", "MovieShowY", "MovieSizeX", "MovieSizeY",
                             "MovieAuto",  "KeyWait",    "AfterKey",   "DirectDrawUse",
                             "ErrorFlag",  "Play32",     "Interval",   "Volflag"};
constexpr int32_t Written = -7;

// Each stored value as the key reads it; nothing for one that is not a 32-bit integer.
using Values = std::map<QString, std::optional<int32_t>>;

Values ReadValues(const SettingsKey& key) {
    Values values;
    for (const char* name : Names) {
        const QString value = QString::fromLatin1(name);
        if (!key.exists(value)) {
            continue;
        }
        try {
            values[value] = key.readInteger(value);
        } catch (const SettingsKeyError&) {
            values[value] = std::nullopt;
        }
    }
    return values;
}

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// QSettings keeps the files it parsed, which the leak check would take for a leak of each input
// and search the whole heap for: run with -detect_leaks=0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir homes(ScratchFolderTemplate());
    static int run = 0;
    // QSettings keeps every file it parsed for the rest of the process: each input gets a
    // settings folder of its own.
    const QString home = homes.path() + QLatin1Char('/') + QString::number(++run);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home));
    const QString path = SettingsKey::filePath();
    Require(QDir().mkpath(home + QStringLiteral("/Quillmoor")));
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    {
        QFile file(path);
        Require(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }

    std::optional<Values> before;
    try {
        SettingsKey key = SettingsKey::openOrCreate();
        before = ReadValues(key);
        // Loading writes nothing while a value is not a number.
        for (const auto& [name, value] : *before) {
            if (!value) {
                before.reset();
                break;
            }
        }
        if (before) {
            for (const char* name : Names) {
                if (!before->contains(QString::fromLatin1(name))) {
                    Require(key.writeInteger(QString::fromLatin1(name), Written));
                }
            }
        }
    } catch (const SettingsKeyError&) {
        before.reset();
    }
    if (!before) {
        Require(Contents(path) == bytes);
    } else {
        // Read again from the file as written, by a key of its own.
        const Values after = ReadValues(SettingsKey::openOrCreate());
        for (const char* name : Names) {
            const QString value = QString::fromLatin1(name);
            Require(after.at(value) == (before->contains(value) ? before->at(value) : Written));
        }
    }
    QDir(home).removeRecursively();
    return 0;
}
