/*
 * Starts a private PulseAudio, or a PipeWire stack when KESTRUNE_TEST_SOUND_SERVER is pipewire,
 * inside a temporary folder, with a null sink that tests play into and read volumes from. launch
 * makes the folders, starts the processes, waits until pactl answers and then points this
 * process's sound variables at the server; the destructor restores them and stops every process.
 * Each child and each pactl run gets the environment built by environment(). freeze and thaw stop
 * and resume the server with signals.
 */
#include "pulseserver.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <csignal>
#include <sys/prctl.h>

namespace {

// In milliseconds, the limit for each helper's socket and for the first pactl answer; on PipeWire
// the null sink set-up shares the deadline of the answer wait.
constexpr int StartWaitMs = 20000;

} // namespace

// listening reaches only the PulseAudio null sink, as norewinds=1; on PipeWire it changes nothing.
// A failed launch returns null, and the destructor then stops whatever had started.
std::unique_ptr<TestPulseServer> TestPulseServer::start(QString* failure, bool listening) {
    std::unique_ptr<TestPulseServer> server(new TestPulseServer);
    if (!server->launch(failure, listening))
        return nullptr;
    return server;
}

QString TestPulseServer::sinkName() {
    return QStringLiteral("kestrune_test_sink");
}

// Home, runtime, state, cookie and server socket all lie in the temporary folder; DISPLAY is
// dropped, and the session bus is the private one on PipeWire and removed otherwise.
QProcessEnvironment TestPulseServer::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir_.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("PULSE_RUNTIME_PATH"),
               dir_.filePath(QStringLiteral("runtime/pulse")));
    env.insert(QStringLiteral("PULSE_STATE_PATH"), dir_.filePath(QStringLiteral("state")));
    env.insert(QStringLiteral("PULSE_COOKIE"),
               dir_.filePath(QStringLiteral("home/.config/pulse/cookie")));
    env.insert(QStringLiteral("PULSE_SERVER"),
               QStringLiteral("unix:") + dir_.filePath(QStringLiteral("runtime/pulse/native")));
    env.remove(QStringLiteral("DISPLAY"));
    if (onPipeWire())
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QStringLiteral("unix:path=") + dir_.filePath(QStringLiteral("bus")));
    else
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return env;
}

bool TestPulseServer::onPipeWire() {
    return qgetenv("KESTRUNE_TEST_SOUND_SERVER") == "pipewire";
}

bool TestPulseServer::startProcess(QProcess& process, const QString& program,
                                   const QStringList& arguments, QString* failure) {
    process.setProcessEnvironment(environment());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setChildProcessModifier([] {
        // The server goes with the test process, however that ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
    });
    process.start(program, arguments);
    // waitForStarted only says the program ran; a server that fails afterwards is caught by the
    // later waits.
    if (!process.waitForStarted()) {
        *failure = program + QStringLiteral(" cannot be started: ") + process.errorString();
        return false;
    }
    return true;
}

// Each part waits for the one before: its socket is there once it has come up.
bool TestPulseServer::launchPipeWire(QString* failure) {
    // Polls every 20 ms for the socket file, giving up after StartWaitMs with the program's name
    // in the failure.
    const auto waitFor = [&](const QString& socket, const QString& what) {
        const QDeadlineTimer deadline(StartWaitMs);
        while (!QFile::exists(socket)) {
            if (deadline.hasExpired()) {
                *failure = what + QStringLiteral(" did not come up");
                return false;
            }
            QThread::msleep(20);
        }
        return true;
    };
    const QStringList parts[] = {
        {QStringLiteral("dbus-daemon"), QStringLiteral("--session"), QStringLiteral("--nofork"),
         QStringLiteral("--address=unix:path=") + dir_.filePath(QStringLiteral("bus"))},
        {QStringLiteral("pipewire")},
        {QStringLiteral("wireplumber")},
    };
    // Sockets pair with parts by index; wireplumber has none to wait for, so its empty path skips
    // the wait.
    const QString sockets[] = {dir_.filePath(QStringLiteral("bus")),
                               dir_.filePath(QStringLiteral("runtime/pipewire-0")), QString()};
    for (size_t i = 0; i < std::size(parts); ++i) {
        // Each helper is kept before it is started, so the destructor stops it even when a later
        // step fails.
        auto& helper = helpers_.emplace_back(std::make_unique<QProcess>());
        if (!startProcess(*helper, parts[i].first(), parts[i].mid(1), failure))
            return false;
        if (!sockets[i].isEmpty() && !waitFor(sockets[i], parts[i].first()))
            return false;
    }
    return startProcess(process_, QStringLiteral("pipewire-pulse"), {}, failure);
}

bool TestPulseServer::launch(QString* failure, bool listening) {
    if (!dir_.isValid()) {
        *failure = QStringLiteral("no temporary folder");
        return false;
    }
    for (const char* sub : {"home", "runtime", "state"})
        QDir(dir_.path()).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(dir_.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const QProcessEnvironment env = environment();
    if (onPipeWire()) {
        if (!launchPipeWire(failure))
            return false;
    } else {
        // Run as root (as on the build machines) the server wants to be told it is not the
        // system's.
        if (!startProcess(process_, QStringLiteral("pulseaudio"),
                          {QStringLiteral("--daemonize=no"), QStringLiteral("--system=false"),
                           QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disallow-exit"),
                           QStringLiteral("--use-pid-file=false"),
                           QStringLiteral("--log-level=error"), QStringLiteral("-n"),
                           QStringLiteral("-L"), QStringLiteral("module-native-protocol-unix"),
                           QStringLiteral("-L"),
                           QStringLiteral("module-null-sink sink_name=") + sinkName() +
                               (listening ? QStringLiteral(" norewinds=1") : QString())},
                          failure))
            return false;
    }

    const QDeadlineTimer deadline(StartWaitMs);
    // The wait also ends when process_ has exited, since a server that died will never answer.
    while (pactl({QStringLiteral("info")}).isEmpty()) {
        if (process_.state() != QProcess::Running || deadline.hasExpired()) {
            *failure = QStringLiteral("the sound server did not come up");
            return false;
        }
        QThread::msleep(50);
    }
    // PipeWire's server has a null sink of its own; the tests' is made as on PulseAudio. Its
    // session manager may not take modules yet when the server first answers (seen on a loaded
    // machine): each step is tried again until the wait is over.
    if (onPipeWire()) {
        bool loaded = false;
        bool chosen = false;
        // loaded stays true once the module is in, so a retry only repeats the default-sink step
        // and never loads a second null sink.
        while (!chosen) {
            loaded =
                loaded || !pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                  QStringLiteral("sink_name=") + sinkName()})
                               .isEmpty();
            chosen = loaded && !pactl({QStringLiteral("set-default-sink"), sinkName()}).isEmpty();
            if (chosen)
                break;
            if (process_.state() != QProcess::Running || deadline.hasExpired()) {
                *failure = QStringLiteral("PipeWire's server made no null sink");
                return false;
            }
            QThread::msleep(50);
        }
    }

    // Only these four variables change in this process, each saved first as its old value or as
    // unset, so the destructor puts back exactly what was there.
    for (const QString& name :
         {QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("PULSE_RUNTIME_PATH"),
          QStringLiteral("PULSE_COOKIE"), QStringLiteral("PULSE_SERVER")}) {
        const QByteArray key = name.toLatin1();
        savedEnvironment_.emplace_back(key, qEnvironmentVariableIsSet(key.constData())
                                                ? std::optional(qgetenv(key.constData()))
                                                : std::nullopt);
        qputenv(key.constData(), env.value(name).toLocal8Bit());
    }
    return true;
}

TestPulseServer::~TestPulseServer() {
    // Thawed first so that a stopped server can act on the terminate signal and exit.
    thaw();
    for (const auto& [key, value] : savedEnvironment_) {
        if (value)
            qputenv(key.constData(), *value);
        else
            qunsetenv(key.constData());
    }
    // process_ is stopped first, then the helpers in reverse start order, so each part goes down
    // before the parts it waits on.
    std::vector<QProcess*> processes{&process_};
    for (auto it = helpers_.rbegin(); it != helpers_.rend(); ++it)
        processes.push_back(it->get());
    for (QProcess* process : processes) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        // Each process gets 5 s to exit on SIGTERM before it is killed.
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
}

QByteArray TestPulseServer::pactl(const QStringList& arguments) const {
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.start(QStringLiteral("pactl"), arguments);
    // A tool that runs over 10 s, crashes or exits non-zero counts as no answer; it is killed and
    // reaped before returning.
    if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0) {
        tool.kill();
        tool.waitForFinished();
        return {};
    }
    const QByteArray out = tool.readAllStandardOutput();
    // Success with no output gives a lone newline, so callers treat any non-empty result as
    // success, as the set-default-sink step does.
    return out.isEmpty() ? QByteArray("\n") : out;
}

int TestPulseServer::sinkVolumePercent() const {
    const QString out =
        QString::fromLocal8Bit(pactl({QStringLiteral("get-sink-volume"), sinkName()}));
    // Takes the highest percent over all channels, or -1 when pactl failed or printed no percent;
    // front-left 57% and front-right 60% give 60.
    int loudest = -1;
    QRegularExpression percent(QStringLiteral("(\\d+)%"));
    for (auto it = percent.globalMatch(out); it.hasNext();)
        loudest = std::max(loudest, it.next().captured(1).toInt());
    return loudest;
}

QList<uint32_t> TestPulseServer::sinkVolumeRaw() const {
    const QString out =
        QString::fromLocal8Bit(pactl({QStringLiteral("get-sink-volume"), sinkName()}));
    // "Volume: front-left: 37355 /  57% / -14.65 dB,   front-right: ..."
    QList<uint32_t> raw;
    // Only the first output line is searched, and each channel's raw value is the number before a
    // slash and a percent: the example line gives 37355 for front-left.
    QRegularExpression channel(QStringLiteral(":\\s*(\\d+)\\s*/\\s*\\d+%"));
    for (auto it = channel.globalMatch(out.section(QLatin1Char('\n'), 0, 0)); it.hasNext();)
        raw << it.next().captured(1).toUInt();
    return raw;
}

// On PipeWire both the protocol's server and the daemon that runs the sound stop.
void TestPulseServer::freeze() {
    ::kill(static_cast<pid_t>(process_.processId()), SIGSTOP);
    // helpers_ index 1 is pipewire, since launchPipeWire adds dbus-daemon, pipewire and
    // wireplumber in that order.
    if (onPipeWire())
        ::kill(static_cast<pid_t>(helpers_.at(1)->processId()), SIGSTOP);
}

void TestPulseServer::thaw() {
    // The size check lets the destructor thaw after a PipeWire start that ended before pipewire
    // was added; process_ is signalled only once it has a process ID.
    if (onPipeWire() && helpers_.size() > 1)
        ::kill(static_cast<pid_t>(helpers_.at(1)->processId()), SIGCONT);
    if (process_.processId() > 0)
        ::kill(static_cast<pid_t>(process_.processId()), SIGCONT);
}
