/*
 * Reads CPU time from three sources: getrusage for this whole process, the calling thread's CPU
 * clock, and the tick counts in /proc for another process. PlayToEnd ties the playback helpers
 * together: it builds a BenchStage, opens the movie through OpenOnStage, and waits in RunUntil for
 * the player's notify signal. It runs the caller's two callbacks around that playback.
 * PlayerCpuPerSecond fills those callbacks with a start reading and a final ratio.
 * PrepareBenchEnvironment has to run before the application object is made.
 */
#include "support/playbackload.h"

#include "platform/mediaplayer.h"
#include "support/fixtures.h"
#include "support/opened.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPalette>
#include <QTimer>

#include <cstdio>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace {

double seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

} // namespace

double OwnCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double ProcessCpuSeconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // Fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // Fewer than 13 fields means the system-time field is absent, which reads as 0 like an
    // unreadable file.
    if (fields.size() < 13)
        return 0;
    // Counting from the state field after the name, index 11 is user time and 12 system time, both
    // in clock ticks; 250 ticks at 100 per second give 2.5 s.
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    return (fields[11].toDouble() + fields[12].toDouble()) / ticks;
}

bool RunUntil(const std::function<bool()>& done, int timeoutMs) {
    QEventLoop loop;
    QTimer check;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        // The timeout is only noticed on a 20 ms tick, so the loop may run up to one tick past it.
        if (done() || clock.elapsed() > timeoutMs)
            loop.quit();
    });
    check.start(20);
    // A condition that already holds skips the loop entirely; the final done() makes a timeout
    // return false.
    if (!done())
        loop.exec();
    return done();
}

BenchStage::BenchStage(int factor) {
    // The panel is a child of the window, which owns and deletes it; a factor of 2 gives 1280 x
    // 960.
    window.resize(640 * factor, 480 * factor);
    QPalette black = window.palette();
    black.setColor(QPalette::Window, Qt::black);
    window.setPalette(black);
    window.setAutoFillBackground(true);
    panel = new QWidget(&window);
    panel->setPalette(black);
    panel->setAutoFillBackground(true);
    panel->setGeometry(0, 0, 640 * factor, 480 * factor);
    panel->hide();
    window.show();
}

void PrepareBenchEnvironment() {
    // A platform already chosen in the environment is kept; scaling is switched off every time.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
}

QString BenchmarkMovie(const char* title, const QString& setting) {
    const QString path = Fixture(FixtureKind::Benchmark640);
    // With no movie the heading is not printed, and the empty path tells the caller to stop.
    if (path.isEmpty())
        return path;
    const FixtureFacts facts = FixtureInfo(FixtureKind::Benchmark640);
    std::printf("%s: %s\n  Motion JPEG %d x %d at 25 fps with PCM sound, %.1f s; Qt platform %s; "
                "%s\n\n",
                title, qPrintable(path), facts.width, facts.height, facts.lengthMs / 1000.0,
                qgetenv("QT_QPA_PLATFORM").constData(), qPrintable(setting));
    return path;
}

void OpenOnStage(TMediaPlayer& player, BenchStage& stage, const QString& path, const QRect& area) {
    player.setFileName(path);
    player.setDisplay(stage.panel);
    OpenAndWait(player);
    if (const MediaFailure failure = player.failure())
        qFatal("the movie does not open: %s", qPrintable(failure.text));
    // The drawing area is set only after the movie has opened.
    player.setDisplayRect(area);
}

void PlayToEnd(const QString& path, int factor, const std::function<void()>& onPlay,
               const std::function<void()>& onEnd) {
    BenchStage stage(factor);
    TMediaPlayer player;
    OpenOnStage(player, stage, path, QRect(0, 0, 640 * factor, 480 * factor));
    bool ended = false;
    // Connected before notifying is switched on, so no signal is missed; the first OnNotify of any
    // kind counts as the end.
    QObject::connect(&player, &TMediaPlayer::OnNotify, [&] { ended = true; });
    player.setNotify(true);
    onPlay();
    player.Play();
    stage.panel->show();
    // After two minutes without the signal, onEnd still runs and measures up to that point.
    RunUntil([&] { return ended; }, 120000);
    onEnd();
    player.Close();
}

double PlayerCpuPerSecond(const QString& path, int factor) {
    QElapsedTimer wall;
    double cpu0 = 0;
    double cpuPerSecond = 0;
    PlayToEnd(
        path, factor,
        [&] {
            cpu0 = OwnCpuSeconds();
            wall.start();
        },
        [&] {
            // Example: 3 CPU seconds over 12 wall seconds gives 0.25; all threads of the process
            // count.
            cpuPerSecond =
                (OwnCpuSeconds() - cpu0) / (static_cast<double>(wall.nsecsElapsed()) / 1e9);
        });
    return cpuPerSecond;
}
