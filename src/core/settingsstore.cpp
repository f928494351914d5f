#include "core/settingsstore.h"

#include "core/messages.h"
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
constexpr BoolField shrinkLargeField{"ShrinkLarge", &TPlayerSettings::ShrinkLarge, false};
constexpr BoolField loudnessNormField{"LoudnessNorm", &TPlayerSettings::LoudnessNorm, false};
constexpr IntegerField loudnessTargetField{"LoudnessTarget", &TPlayerSettings::LoudnessTarget, -23};
const char* const errorFlagName = "ErrorFlag";

using StoredValues = QList<std::pair<QString, int32_t>>;

// Settings that cannot be written stop nothing: the program goes on with the values it holds.
// The operator is told so once for each settings file.
void TellNotSaved() {
    static QString toldFor;
    const QString path = SettingsKey::filePath();
    if (toldFor == path)
        return;
    toldFor = path;
    ShowMessage(QStringLiteral("設定ファイルに書き込めないため設定を保存できません\n%1").arg(path));
}

// Stores the values in their order, up to the first that cannot be written; false then.
bool StoreAll(SettingsKey& key, const StoredValues& values) {
    for (const auto& [name, value] : values) {
        if (!key.writeInteger(name, value))
            return false;
    }
    return true;
}

void StoreOrTell(SettingsKey& key, const StoredValues& values) {
    if (!StoreAll(key, values))
        TellNotSaved();
}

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
    void writeMissing() { StoreOrTell(key_, missing_); }

private:
    SettingsKey& key_;
    StoredValues missing_;
};

void loadBool(DefaultingReader& reader, const BoolField& f) {
    PlayerSettings.*f.field = reader.read(f.name, f.defaultValue) != 0;
}

std::pair<QString, int32_t> boolValue(const BoolField& f) {
    return {QString::fromLatin1(f.name), PlayerSettings.*f.field ? 1 : 0};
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
    loadBool(reader, shrinkLargeField);
    loadBool(reader, loudnessNormField);
    PlayerSettings.LoudnessTarget =
        reader.read(loudnessTargetField.name, loudnessTargetField.defaultValue);
    reader.writeMissing();
}

void SaveOptionSettings() {
    SettingsKey key = SettingsKey::openOrCreate();
    StoredValues values;
    for (const auto& f : placementFields)
        values.append({QString::fromLatin1(f.name), PlayerSettings.*f.field});
    for (const auto& f : switchFields)
        values.append(boolValue(f));
    values.append(boolValue(play32Field));
    values.append(boolValue(shrinkLargeField));
    values.append(boolValue(loudnessNormField));
    values.append({QString::fromLatin1(loudnessTargetField.name), PlayerSettings.LoudnessTarget});
    StoreOrTell(key, values);
}

void SaveErrorFlag() {
    SettingsKey key = SettingsKey::openOrCreate();
    StoreOrTell(key, {{QString::fromLatin1(errorFlagName),
                       static_cast<int32_t>(PlayerSettings.ErrorFlag)}});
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
    StoreAll(key, {{QStringLiteral("Interval"), interval},
                   {QStringLiteral("Volflag"), volflag ? 1 : 0}});
}
