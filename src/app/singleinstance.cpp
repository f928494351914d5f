/*
 * Decides whether this start runs on its display by taking an exclusive, non-blocking flock on a
 * per-display lock file and writing its process id there; the descriptor stays open for the
 * object's life, so the lock lasts as long as the object. When the lock is held, claim reads the
 * holder's pid from the file, looks up that process's MPRIS bus name and calls Raise or OpenUri on
 * it. It polls every 100 ms until HandOverWaitMs runs out.
 */
#include "app/singleinstance.h"

#include "app/mpris.h"
#include "core/log.h"
#include "platform/displaykey.h"
#include "platform/localpath.h"
#include "platform/runtimefolder.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

namespace {

// How long a start waits for the Kestrune that holds the lock to come up on the bus, and for
// its answer.
constexpr int HandOverWaitMs = 10000;

// The bus name of the player that the process runs; empty while it has none.
QString playerOf(const QDBusConnection& bus, qint64 pid) {
    const QString name = QString::fromLatin1(MprisBusName);
    const QDBusReply<QStringList> names = bus.interface()->registeredServiceNames();
    // Takes the plain bus name or one with the ".instance" suffix, and returns the first whose
    // owning process is pid.
    for (const QString& candidate : names.value()) {
        if (candidate != name && !candidate.startsWith(name + QStringLiteral(".instance")))
            continue;
        const QDBusReply<uint> owner = bus.interface()->servicePid(candidate);
        if (owner.isValid() && owner.value() == pid)
            return candidate;
    }
    return {};
}

// The exit status of the start that hands the file over.
int handOver(const QDBusConnection& bus, const QString& player, const QString& file) {
    const QString path = QString::fromLatin1(MprisObjectPath);
    // The file is made absolute against this start's working folder, because the running Kestrune
    // has a working folder of its own.
    QDBusMessage call =
        file.isEmpty()
            ? QDBusMessage::createMethodCall(player, path, QString::fromLatin1(MprisRootInterface),
                                             QStringLiteral("Raise"))
            : QDBusMessage::createMethodCall(player, path,
                                             QString::fromLatin1(MprisPlayerInterface),
                                             QStringLiteral("OpenUri"))
                  << FileUriOfPath(AbsoluteCommandLinePath(file));
    const QDBusMessage reply = bus.call(call, QDBus::Block, HandOverWaitMs);
    // Any reply but an error counts as taken.
    if (reply.type() != QDBusMessage::ErrorMessage) {
        qCDebug(lcApp) << "handed over to" << player << file;
        return 0;
    }
    std::fprintf(stderr, "kestrune: the Kestrune that runs on this display did not take it: %s\n",
                 reply.errorMessage().toLocal8Bit().constData());
    return 1;
}

} // namespace

QString InstanceLockPath(const QString& runtimeFolder, const QString& displayKey) {
    QString name = QStringLiteral("kestrune");
    // Slashes become underscores so the key cannot add folder levels: key "a/b" gives
    // "<folder>/kestrune-a_b.lock", and an empty key gives "kestrune.lock".
    if (!displayKey.isEmpty())
        name += QLatin1Char('-') + QString(displayKey).replace(QLatin1Char('/'), QLatin1Char('_'));
    return runtimeFolder + QLatin1Char('/') + name + QStringLiteral(".lock");
}

QString AbsoluteCommandLinePath(const QString& path) {
    if (path.startsWith(QLatin1Char('/')))
        return path;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    // An unreadable working folder leaves the path relative, as it was given.
    if (error)
        return path;
    return PathFromBytes(QByteArray::fromStdString(folder.native())) + QLatin1Char('/') + path;
}

SingleInstance::SingleInstance() {
    const QString folder = RuntimeFolder();
    // Without a runtime folder lockPath_ stays empty, and takeLock then lets the start run
    // unlocked.
    if (!folder.isEmpty())
        lockPath_ = InstanceLockPath(folder, DisplayKey(qgetenv("DISPLAY")));
}

SingleInstance::SingleInstance(const QString& lockPath) : lockPath_(lockPath) {}

SingleInstance::~SingleInstance() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool SingleInstance::takeLock() {
    if (lockPath_.isEmpty()) {
        qCWarning(lcApp) << "no lock of the display: no runtime folder of this user's alone";
        return true;
    }
    if (fd_ < 0) {
        // Opened once and kept, so claim's retries reuse it; O_CLOEXEC keeps child processes from
        // inheriting the descriptor.
        fd_ = ::open(BytesOfPath(lockPath_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            qCWarning(lcApp) << "no lock of the display at" << lockPath_ << std::strerror(errno);
            return true;
        }
    }
    // Fails at once while another process holds the lock.
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0)
        return false;
    const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid()) + '\n';
    // Truncating first keeps old digits out: "987\n" written over "12345\n" alone would read back
    // as "987\n5\n".
    if (::ftruncate(fd_, 0) != 0 || ::pwrite(fd_, pid.constData(), pid.size(), 0) != pid.size())
        qCWarning(lcApp) << "the lock of the display does not tell who holds it";
    return true;
}

qint64 SingleInstance::holder() const {
    char text[32] = {};
    const ssize_t n = ::pread(fd_, text, sizeof text - 1, 0);
    // Nothing read, or text that is not a number, gives 0, as with a file the holder has not
    // written yet.
    return n > 0 ? QByteArray(text, n).trimmed().toLongLong() : 0;
}

bool SingleInstance::claim(const QString& file, int* status) {
    if (takeLock())
        return true;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    // One deadline covers the whole wait, across all retries.
    const QDeadlineTimer deadline(HandOverWaitMs);
    while (bus.isConnected()) {
        const qint64 pid = holder();
        // A pid of 0 skips the bus lookup and keeps waiting for the holder to write its pid.
        const QString player = pid > 0 ? playerOf(bus, pid) : QString();
        if (!player.isEmpty()) {
            *status = handOver(bus, player, file);
            return false;
        }
        if (deadline.hasExpired())
            break;
        // Each pass sleeps 100 ms, then tries the lock again before it looks up the holder anew.
        QThread::msleep(100);
        // The one that ran has ended meanwhile.
        if (takeLock())
            return true;
    }
    // Reached when there is no bus connection or the deadline has passed; the pid is read again
    // for the message.
    std::fprintf(stderr,
                 "kestrune: Kestrune already runs on this display (process %lld), and it cannot "
                 "be reached on the session bus.\n"
                 "Try 'kestrune --new-instance' to start another one.\n",
                 static_cast<long long>(holder()));
    *status = 1;
    return false;
}
