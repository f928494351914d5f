#include "platform/runtimefolder.h"

#include "platform/localpath.h"
#include "platform/platformlog.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Why the folder will not do; empty when it is private.
QString unfit(const QString& path) {
    if (!QDir::isAbsolutePath(path) || QDir::cleanPath(path) == QLatin1String("/"))
        return QStringLiteral("not an absolute path below the root");
    struct stat info {};
    if (::lstat(BytesOfPath(path).constData(), &info) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("not a folder");
    if (info.st_uid != ::geteuid())
        return QStringLiteral("owned by another user");
    if (info.st_mode & (S_IWGRP | S_IWOTH))
        return QStringLiteral("others may write in it");
    return {};
}

} // namespace

bool IsPrivateFolder(const QString& path) {
    return unfit(path).isEmpty();
}

QString ChooseRuntimeFolder(const QList<RuntimeCandidate>& candidates) {
    for (const RuntimeCandidate& candidate : candidates) {
        const QByteArray path = BytesOfPath(candidate.path);
        // The mode is set again after the umask; a folder that was there already keeps its own.
        if (candidate.make && QDir::isAbsolutePath(candidate.path) &&
            ::mkdir(path.constData(), 0700) == 0)
            ::chmod(path.constData(), 0700);
        const QString reason = unfit(candidate.path);
        if (reason.isEmpty())
            return candidate.path;
        // A folder that is there and will not do is worth a word; a missing one is usual.
        if (QFileInfo(candidate.path).exists() || QFileInfo(candidate.path).isSymLink())
            qCWarning(lcPlatform) << "not a runtime folder:" << candidate.path << reason;
        else
            qCDebug(lcPlatform) << "no runtime folder at" << candidate.path;
    }
    return {};
}

QString RuntimeFolder() {
    const QString uid = QString::number(::geteuid());
    QList<RuntimeCandidate> candidates;
    const QString session = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!session.isEmpty())
        candidates.append({session, false});
    candidates.append({QStringLiteral("/run/user/") + uid, false});
    candidates.append({QDir::tempPath() + QStringLiteral("/kestrune-") + uid, true});
    return ChooseRuntimeFolder(candidates);
}
