/*
 * Builds the state folder's path, falling back to ~/.local/state under the home folder when
 * XDG_STATE_HOME is unset or empty.
 */
#include "platform/statefolder.h"

#include <QDir>

QString KestruneStateFolder() {
    QString stateHome = qEnvironmentVariable("XDG_STATE_HOME");
    if (stateHome.isEmpty())
        stateHome = QDir::homePath() + QStringLiteral("/.local/state");
    return stateHome + QStringLiteral("/Quillmoor");
}
