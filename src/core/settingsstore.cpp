#include "core/settingsstore.h"

#include "platform/settingskey.h"

#include <QList>
#include <QString>
#include <utility>

TPlayerSettings PlayerSettings;

namespace {

// The value names and defaults, in the order they are loaded.
struct IntegerField {
    const char* name;
    int32_t TPlayerSettings::*field;
    int32_t defaultValue;
};
struct BoolField {
    const char* name;
    bool TPlayerSettings::*field;
    bool defaultValue;
};

constexpr IntegerField placementFields[] = {
    {"WinShowX", &TPlayerSettings::WinShowX, 0},
    {"WinShowY", &TPlayerSettings::WinShowY, 0},
    {"WinSizeX", &TPlayerSettings::WinSizeX, 640},
    {"WinSizeY", &TPlayerSettings::WinSizeY, 480},
    {"MovieShowX", &TPlayerSettings::MovieShowX, 0},
    {"MovieShowY", &TPlayerSettings::MovieShowY, 0},
    {"MovieSizeX", &TPlayerSettings::MovieSizeX, 640},
    {"MovieSizeY", &TPlayerSettings::MovieSizeY, 480},
};
constexpr BoolField switchFields[] = {
    {"MovieAuto", &TPlayerSettings::MovieAuto, true},
    {"KeyWait", &TPlayerSettings::KeyWait, false},
    {"AfterKey", &TPlayerSettings::AfterKey, false},
    {"DirectDrawUse", &TPlayerSettings::DirectDrawUse, true},
};
constexpr BoolField play32Field{"Play32", &TPlayerSettings::Play32, false};
const char* const errorFlagName = "ErrorFlag";

// Loading writes nothing until every stored value has been read: a file the program refuses is
// left as it was. A value is read as its default when it is missing, and the missing ones are
// written together once all the others were read cleanly.
class DefaultingReader {
public:
    explicit DefaultingReader(SettingsKey& key) : key_(key) {}

    int32_t read(const char* name, int32_t defaultValue) {
        const QString key = QString::fromLatin1(name);
        if (key_.exists(key))
            return key_.readInteger(key);
        missing_.append({key, defaultValue});
        return defaultValue;
    }
    void writeMissing() {
        for (const auto& [name, value] : missing_)
            key_.writeInteger(name, value);
    }

private:
    SettingsKey& key_;
    QList<std::pair<QString, int32_t>> missing_;
};

void loadBool(DefaultingReader& reader, const BoolField& f) {
    PlayerSettings.*f.field = reader.read(f.name, f.defaultValue) != 0;
}

void storeBool(SettingsKey& key, const BoolField& f) {
    key.writeInteger(QString::fromLatin1(f.name), PlayerSettings.*f.field ? 1 : 0);
}

} // namespace

void LoadSettings() {
    SettingsKey key = SettingsKey::openOrCreate();
    DefaultingReader reader(key);
    for (const auto& f : placementFields)
        PlayerSettings.*f.field = reader.read(f.name, f.defaultValue);
    for (const auto& f : switchFields)
        loadBool(reader, f);
    PlayerSettings.ErrorFlag = static_cast<uint32_t>(reader.read(errorFlagName, 0));
    loadBool(reader, play32Field);
    reader.writeMissing();
}

void SaveOptionSettings() {
    SettingsKey key = SettingsKey::openOrCreate();
    for (const auto& f : placementFields)
        key.writeInteger(QString::fromLatin1(f.name), PlayerSettings.*f.field);
    for (const auto& f : switchFields)
        storeBool(key, f);
    storeBool(key, play32Field);
}

void SaveErrorFlag() {
    SettingsKey key = SettingsKey::openOrCreate();
    key.writeInteger(QString::fromLatin1(errorFlagName),
                     static_cast<int32_t>(PlayerSettings.ErrorFlag));
}

bool LoadMeterSettings(int32_t& interval, bool& volflag) {
    std::unique_ptr<SettingsKey> key = SettingsKey::openExisting();
    if (!key)
        return false;
    DefaultingReader reader(*key);
    const int32_t storedInterval = reader.read("Interval", 10);
    const bool storedVolflag = reader.read("Volflag", 1) != 0;
    reader.writeMissing();
    interval = storedInterval;
    volflag = storedVolflag;
    return true;
}

void SaveMeterSettings(int32_t interval, bool volflag) {
    SettingsKey key = SettingsKey::openOrCreate();
    key.writeInteger(QStringLiteral("Interval"), interval);
    key.writeInteger(QStringLiteral("Volflag"), volflag ? 1 : 0);
}
