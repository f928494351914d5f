/*
 * Classifies a path with stat, which follows symbolic links: something that exists but is not
 * regular is special.
 */
#include "platform/filekind.h"

#include "platform/localpath.h"

#include <sys/stat.h>

bool IsSpecialFile(const QString& path) {
    struct stat facts {};
    if (::stat(BytesOfPath(path).constData(), &facts) != 0)
        return false;
    return !S_ISREG(facts.st_mode);
}

QString SpecialFileText() {
    return QStringLiteral("通常のファイルではないため開けません");
}
