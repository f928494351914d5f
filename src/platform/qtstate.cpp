#include "platform/qtstate.h"

#include <QDir>
#include <QSettings>

void KeepQtStateOutOfTheSettingsFolder() {
    QString stateHome = qEnvironmentVariable("XDG_STATE_HOME");
    if (stateHome.isEmpty())
        stateHome = QDir::homePath() + QStringLiteral("/.local/state");
    const QString folder = stateHome + QStringLiteral("/Quillmoor/qt");
    // Kestrune's own settings name their file; only settings found by organisation move here.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}
