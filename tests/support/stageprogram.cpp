/*
 * Runs both sides of the stage program. In the child, RunStageProgram shows a TBlackWin placed
 * from the loaded settings, writes one JSON report a line to standard output and acts on commands
 * read from standard input. In the test, StageProgram starts this same binary (or kestrune itself)
 * on a given display with its own settings folder and trades those lines with it. DisplayGuardOf,
 * AdoptOrphans and WaitForProcessEnd find the kestrune-displayguard watchdog a program leaves
 * behind and wait for it, through /proc, the subreaper flag and a pidfd.
 */
#include "stageprogram.h"

#include "core/operatormessages.h"
#include "core/settingsstore.h"
#include "core/showstate.h"
#include "modal.h"
#include "platform/xrandrguard.h"
#include "playback/blackwin.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr char Flag[] = "--stage-program";
constexpr int ReportWaitMs = 30000;
constexpr int EndWaitMs = 30000;

// Flushed at once: standard output into a pipe is fully buffered, and the test waits for each
// whole line.
void report(const QJsonObject& object) {
    const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(line.constData(), 1, line.size(), stdout);
    std::fflush(stdout);
}

} // namespace

bool IsStageProgram(int argc, char** argv) {
    return argc > 1 && std::strcmp(argv[1], Flag) == 0;
}

int RunStageProgram(int argc, char** argv) {
    QApplication app(argc, argv);
    // Set before the stage is made and shown, so a display-mode switch starts the
    // kestrune-displayguard built beside the tests.
    DisplayGuardProgram = QStringLiteral(KESTRUNE_BUILD_DIR "/kestrune-displayguard");
    LoadSettings();
    ShowState show;
    MessageBoxes messages;
    TBlackWin stage(show, messages);

    QStringList modal;
    // More than any show can raise: the 32-bit notice and one error dialog.
    for (int i = 0; i < 4; ++i)
        PressOnNextModal(QStringLiteral("OK"), &modal);
    stage.setStageBounds(PlayerSettings.WinShowX, PlayerSettings.WinShowY, PlayerSettings.WinSizeX,
                         PlayerSettings.WinSizeY);
    stage.showStage();
    // The first report, the one start() waits for; changed tells whether showing the stage
    // switched the display mode.
    report({{"event", "shown"},
            {"changed", stage.displayModeChanged()},
            {"modal", QJsonArray::fromStringList(modal)},
            {"width", stage.width()},
            {"height", stage.height()}});

    // Commands come as lines on standard input, watched by the event loop so the stage stays live
    // between them.
    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, [&] {
        char line[64] = {};
        const ssize_t n = read(STDIN_FILENO, line, sizeof line - 1);
        // At most 63 bytes are taken per wake-up and trimmed, so "hide\n" becomes "hide".
        const QByteArray command = QByteArray(line, n > 0 ? n : 0).trimmed();
        if (command == "hide") {
            stage.hideStage();
            report({{"event", "hidden"}, {"changed", stage.displayModeChanged()}});
        } else if (command == "exit") {
            // exit() never returns to the event loop, so the stage and application on this stack
            // are never destroyed: the case of a program that ends without cleaning up.
            std::exit(0);
        } else {
            // Anything else, "quit" included, and end of input (n is 0 once the test closes the
            // pipe) end the loop normally, so the stage is destroyed as this function returns.
            QCoreApplication::quit();
        }
    });
    return QCoreApplication::exec();
}

StageProgram::~StageProgram() {
    if (process_.state() == QProcess::NotRunning)
        return;
    // Killed and then waited for, so the test never leaves the program running.
    process_.kill();
    process_.waitForFinished(EndWaitMs);
}

void StageProgram::launch(const QString& program, const QStringList& arguments,
                          const QString& display, const QString& configHome) {
    // Starts from this process's environment, so variables the test has set, such as a session bus
    // address, carry over.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Runs in the child between fork and exec.
    process_.setChildProcessModifier([] {
        // A process group of its own, as a program started from a shell has, so that a test can
        // signal the group as a terminal does.
        setpgid(0, 0);
        // A crash the test causes leaves no core file behind.
        const rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
    });
    process_.start(program, arguments);
}

bool StageProgram::start(const QString& display, const QString& configHome, QString* failure) {
    // Runs this test binary again with the flag, so IsStageProgram sends it to RunStageProgram.
    launch(QCoreApplication::applicationFilePath(), {QString::fromLatin1(Flag)}, display,
           configHome);
    first_ = nextReport();
    // A program that never reports fails here too, since nextReport gives an empty object after
    // ReportWaitMs without a line.
    if (first_.value(QStringLiteral("event")) != QStringLiteral("shown")) {
        *failure = QStringLiteral("the stage program did not report the shown stage");
        return false;
    }
    return true;
}

bool StageProgram::startKestrune(const QString& display, const QString& configHome,
                                 const QStringList& arguments) {
    launch(QStringLiteral(KESTRUNE_BINARY), arguments, display, configHome);
    // Only waits for the process to start, since kestrune reports nothing.
    return process_.waitForStarted(ReportWaitMs);
}

QJsonObject StageProgram::nextReport() {
    // Waits for a whole line because a report may arrive in pieces; a line that is not JSON gives
    // an empty object.
    while (!process_.canReadLine()) {
        if (!process_.waitForReadyRead(ReportWaitMs))
            return {};
    }
    return QJsonDocument::fromJson(process_.readLine()).object();
}

void StageProgram::send(const QByteArray& command) {
    process_.write(command + '\n');
    // Waits for the write itself, since the test may run no event loop that would send the bytes.
    process_.waitForBytesWritten(ReportWaitMs);
}

bool StageProgram::waitForEnd() {
    return process_.waitForFinished(EndWaitMs);
}

qint64 DisplayGuardOf(qint64 pid) {
    // Scans every numeric /proc entry for a watchdog whose parent is pid and returns the first one
    // found.
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 candidate = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(candidate));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (comm) state ppid ..."; the command name is cut to 15 characters.
        const QByteArray text = stat.readAll();
        // The name lies between the first '(' and the last ')', since a name may itself hold
        // parentheses or spaces.
        const qsizetype open = text.indexOf('(');
        const qsizetype close = text.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QByteArray comm = text.mid(open + 1, close - open - 1);
        // After ") " come the state and then the parent id, so "42 (kestrune-displa) S 17 ..."
        // gives rest ["S", "17", ...] and parent 17.
        const QList<QByteArray> rest = text.mid(close + 2).split(' ');
        // "kestrune-displayguard" cut to 15 characters.
        if (comm == "kestrune-displa" && rest.size() > 1 && rest[1].toLongLong() == pid)
            return candidate;
    }
    return 0;
}

void AdoptOrphans() {
    // Orphaned descendants are then handed to this process instead of init, so they can be waited
    // for and reaped here.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
}

bool WaitForProcessEnd(qint64 pid) {
    // pidfd_open is called through syscall; its descriptor becomes readable when the process ends.
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    if (fd < 0)
        return errno == ESRCH;
    pollfd ended{fd, POLLIN, 0};
    const bool done = poll(&ended, 1, EndWaitMs) == 1;
    close(fd);
    if (done)
        waitpid(static_cast<pid_t>(pid), nullptr, WNOHANG);
    return done;
}
