/*
 * Starts and ends the watchdog process. start launches it with the display name, waits for its
 * single line "ready WINDOW" and keeps the window id, which must be a non-zero number. The
 * destructor sends 'r', closes the process's input and waits, killing it if it has not finished.
 */
#include "platform/xrandrguard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString DisplayGuardProgram;

namespace {

// Generous: the watchdog only connects to the server and reads its configuration.
constexpr int StartWaitMs = 10000;
// Used for the write, the normal end and the wait after a kill, so the destructor can block up to
// 15 seconds.
constexpr int EndWaitMs = 5000;

// Beside the program in the build tree; in libexec once installed.
QString programPath() {
    if (!DisplayGuardProgram.isEmpty())
        return DisplayGuardProgram;
    const QString programDir = QCoreApplication::applicationDirPath();
    const QString beside = programDir + QStringLiteral("/kestrune-displayguard");
    if (QFileInfo(beside).isExecutable())
        return beside;
    return QDir(programDir + QStringLiteral("/../libexec/kestrune/kestrune-displayguard"))
        .absolutePath();
}

} // namespace

bool DisplayGuard::start(const QString& displayName) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(programPath(), {displayName});
    if (!process_.waitForStarted(StartWaitMs))
        return false;
    // The line may arrive in pieces; each wait for more gets the full ten seconds.
    while (!process_.canReadLine()) {
        if (!process_.waitForReadyRead(StartWaitMs))
            return false;
    }
    const QList<QByteArray> words = process_.readLine().trimmed().split(' ');
    if (words.size() != 2 || words[0] != "ready")
        return false;
    bool number = false;
    window_ = words[1].toULong(&number);
    return number && window_ != 0;
}

DisplayGuard::~DisplayGuard() {
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.write("r");
    process_.closeWriteChannel();
    process_.waitForBytesWritten(EndWaitMs);
    if (!process_.waitForFinished(EndWaitMs))
        process_.kill();
    process_.waitForFinished(EndWaitMs);
}
