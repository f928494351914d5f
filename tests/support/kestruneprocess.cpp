/*
 * Starts the program under test as a child process whose environment is built from a
 * KestruneSession, and ends it through EndProcess when the object is destroyed. Standard output is
 * discarded while standard error stays piped, so errorOutput can collect it. CueingSettings writes
 * a settings text for the shows the tests run.
 */
#include "kestruneprocess.h"

#include <QProcessEnvironment>
#include <csignal>
#include <sys/prctl.h>

KestruneProcess::KestruneProcess(const KestruneSession& session, const QStringList& arguments,
                                 const QString& workingFolder) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), session.display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), session.configHome);
    env.insert(QStringLiteral("XDG_STATE_HOME"), session.stateHome);
    // An empty folder removes the variable inherited from the test's own environment, rather than
    // setting it to an empty value.
    if (session.runtimeFolder.isEmpty())
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    else
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), session.runtimeFolder);
    if (!session.temporaryFolder.isEmpty())
        env.insert(QStringLiteral("TMPDIR"), session.temporaryFolder);
    // No bus is one that cannot be reached: without an address the bus library would look for
    // one of its own (in the runtime folder, or started for the display).
    const QString nowhere =
        (session.runtimeFolder.isEmpty() ? session.temporaryFolder : session.runtimeFolder) +
        QStringLiteral("/none");
    // For example, a runtime folder of /run/t gives unix:path=/run/t/none; with no runtime folder,
    // the temporary folder takes its place.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               session.busAddress.isEmpty() ? QStringLiteral("unix:path=") + nowhere
                                            : session.busAddress);
    process_.setProcessEnvironment(env);
    if (!workingFolder.isEmpty())
        process_.setWorkingDirectory(workingFolder);
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.setChildProcessModifier([] {
        // The program goes with the test process, however that ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
    });
    process_.start(QStringLiteral(KESTRUNE_BINARY), arguments);
    // pid_ stays 0 when the program could not be started.
    if (process_.waitForStarted())
        pid_ = process_.processId();
}

KestruneProcess::~KestruneProcess() {
    EndProcess(process_);
}

int KestruneProcess::waitForExit(int ms) {
    // A program that has already ended skips the wait; a crash gives -1 even though exitCode still
    // has a value.
    if ((running() && !process_.waitForFinished(ms)) ||
        process_.exitStatus() != QProcess::NormalExit)
        return -1;
    return process_.exitCode();
}

QString KestruneProcess::errorOutput() {
    // Reading drains the pipe, so earlier output is kept in errors_ and the whole output so far is
    // returned each time.
    errors_ += process_.readAllStandardError();
    return QString::fromLocal8Bit(errors_);
}

void EndProcess(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    // terminate only asks the program to end; after ten seconds kill forces it, and the second
    // wait lets QProcess see the exit.
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(10000);
    }
}

// Every key is fixed except AfterKey, which is appended last as 1 or 0.
QByteArray CueingSettings(bool afterKey) {
    return QByteArray("[General]\nWinSizeX=320\nWinSizeY=240\nDirectDrawUse=0\nMovieAuto=0\n"
                      "MovieSizeX=160\nMovieSizeY=120\nKeyWait=1\nErrorFlag=31\nAfterKey=") +
           (afterKey ? "1\n" : "0\n");
}
