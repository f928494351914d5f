/*
 * Points the XDG config, state and cache variables at folders inside a temporary folder for the
 * life of a TestEnvironment, and puts the old values back when it goes. The temporary folder and
 * everything written into it are removed with the object.
 */
#include "testenv.h"

#include "core/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TestEnvironment::TestEnvironment()
    : oldConfig_(qgetenv("XDG_CONFIG_HOME")), oldState_(qgetenv("XDG_STATE_HOME")),
      oldCache_(qgetenv("XDG_CACHE_HOME")) {
    QDir().mkpath(configHome());
    QDir().mkpath(stateHome());
    QDir().mkpath(cacheHome());
    qputenv("XDG_CONFIG_HOME", configHome().toLocal8Bit());
    qputenv("XDG_STATE_HOME", stateHome().toLocal8Bit());
    qputenv("XDG_CACHE_HOME", cacheHome().toLocal8Bit());
    ResetProcessState();
}

TestEnvironment::~TestEnvironment() {
    // A variable that was unset comes back set to empty, since qgetenv gave the same empty value
    // for unset and empty.
    qputenv("XDG_CONFIG_HOME", oldConfig_);
    qputenv("XDG_STATE_HOME", oldState_);
    qputenv("XDG_CACHE_HOME", oldCache_);
}

QString TestEnvironment::settingsFile() const {
    return configHome() + QStringLiteral("/Quillmoor/Kestrune.conf");
}

void TestEnvironment::writeSettings(const QByteArray& ini) const {
    QDir().mkpath(QFileInfo(settingsFile()).absolutePath());
    QFile file(settingsFile());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(ini);
}

QByteArray TestEnvironment::readSettings() const {
    QFile file(settingsFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void ResetProcessState() {
    PlayerSettings = TPlayerSettings{};
}
