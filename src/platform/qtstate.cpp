#include "platform/qtstate.h"

#include "platform/statefolder.h"

#include <QSettings>

void KeepQtStateOutOfTheSettingsFolder() {
    const QString folder = KestruneStateFolder() + QStringLiteral("/qt");
    // Kestrune's own settings name their file; only settings found by organisation move here.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}
