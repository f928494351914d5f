// Playback speed of the media player against GStreamer's own command-line player on the same file,
// in the same run: gst-launch-1.0 playbin with a fakesink as the video sink (decoding and timing
// only, no picture drawn).
//
//   first frame: from the start of play to the first frame painted (for the reference: to the
//                fakesink's first rendered buffer), median of several runs;
//   CPU:         CPU seconds (user and system, all threads) per second of playback, from the
//                start of play to its end, at magnification 1 and 2 (the reference draws nothing,
//                so it has one figure for both).
//
// Goals: the player needs at most 1.5 times the reference's CPU at factor 1, 1.8 times at factor 2.

#include "platform/mediaplayer.h"
#include "support/median.h"
#include "support/playbackload.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QUrl>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Runs = 5;

double playerFirstFrameMs(const QString& path) {
    BenchStage stage(1);
    TMediaPlayer player;
    OpenOnStage(player, stage, path, QRect(0, 0, 640, 480));
    RunUntil([] { return false; }, 200); // settle
    QElapsedTimer clock;
    qint64 firstMs = -1;
    QObject::connect(&player, &TMediaPlayer::framePainted, [&] {
        if (firstMs < 0)
            firstMs = clock.nsecsElapsed() / 1000;
    });
    player.setNotify(true);
    clock.start();
    player.Play();
    stage.panel->show();
    RunUntil([&] { return firstMs >= 0; }, 5000);
    player.Close();
    return firstMs / 1000.0;
}

// gst-launch-1.0 playbin with a fakesink; calls onLine(line, milliseconds since the start of play
// was announced, or -1 before) for each line it prints; returns false when it fails.
bool runReference(const QString& path, bool verbose,
                  const std::function<void(const QByteArray&, double, qint64 pid)>& onLine) {
    const QString uri = QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded());
    QStringList arguments;
    if (verbose)
        arguments << QStringLiteral("-v") << QStringLiteral("-X") << QStringLiteral("caps");
    arguments << QStringLiteral("playbin") << QStringLiteral("uri=") + uri
              << (verbose ? QStringLiteral("video-sink=fakesink name=vsink sync=true silent=false")
                          : QStringLiteral("video-sink=fakesink sync=true"));
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer sincePlay;
    bool playing = false;
    QByteArray pending;
    QObject::connect(&process, &QProcess::readyRead, [&] {
        pending += process.readAll();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            if (!playing && line.startsWith("Setting pipeline to PLAYING")) {
                playing = true;
                sincePlay.start();
            }
            onLine(line, playing ? sincePlay.nsecsElapsed() / 1e6 : -1, process.processId());
        }
    });
    process.start(QStringLiteral("gst-launch-1.0"), arguments);
    if (!process.waitForStarted(10000))
        return false;
    RunUntil([&] { return process.state() == QProcess::NotRunning; }, 120000);
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

double referenceFirstFrameMs(const QString& path) {
    double firstMs = -1;
    runReference(path, true, [&](const QByteArray& line, double ms, qint64) {
        if (ms >= 0 && firstMs < 0 && line.contains("vsink: last-message = chain"))
            firstMs = ms;
    });
    return firstMs;
}

double referenceCpuPerSecond(const QString& path) {
    double cpu0 = 0;
    double cpu = 0;
    double elapsed = 0;
    runReference(path, false, [&](const QByteArray& line, double ms, qint64 pid) {
        if (line.startsWith("Setting pipeline to PLAYING"))
            cpu0 = ProcessCpuSeconds(pid);
        else if (line.startsWith("Got EOS")) {
            cpu = ProcessCpuSeconds(pid) - cpu0;
            elapsed = ms / 1000;
        }
    });
    return elapsed > 0 ? cpu / elapsed : 0;
}

} // namespace

int main(int argc, char** argv) {
    PrepareBenchEnvironment();
    QApplication app(argc, argv);
    const QString path =
        BenchmarkMovie("Playback", QStringLiteral("%1 runs for the first frame").arg(Runs));
    if (path.isEmpty())
        return 1;

    // BENCH_ONLY_FACTOR=n: only the player's CPU figure at that factor, for quick comparisons.
    if (qEnvironmentVariableIsSet("BENCH_ONLY_FACTOR")) {
        const int factor = qEnvironmentVariableIntValue("BENCH_ONLY_FACTOR");
        std::printf("factor %d: %.3f\n", factor, PlayerCpuPerSecond(path, factor));
        return 0;
    }
    std::vector<double> ours;
    std::vector<double> theirs;
    for (int run = 0; run < Runs; ++run) {
        ours.push_back(playerFirstFrameMs(path));
        theirs.push_back(referenceFirstFrameMs(path));
    }
    const double ourFirst = Median(ours);
    const double theirFirst = Median(theirs);
    std::printf("%-44s %10s %14s %7s\n", "", "Kestrune", "gst-launch", "ratio");
    std::printf("%-44s %10.1f %14.1f %7.2f\n", "first frame after play start, ms (median)",
                ourFirst, theirFirst, theirFirst > 0 ? ourFirst / theirFirst : 0.0);
    std::fflush(stdout);

    const double reference = referenceCpuPerSecond(path);
    for (int factor : {1, 2}) {
        const double cpu = PlayerCpuPerSecond(path, factor);
        char label[64];
        std::snprintf(label, sizeof label, "CPU s per s of playback, factor %d", factor);
        std::printf("%-44s %10.3f %14.3f %7.2f%s\n", label, cpu, reference,
                    reference > 0 ? cpu / reference : 0.0,
                    factor == 1 ? "   (goal: at most 1.50)" : "   (goal: at most 1.80)");
        std::fflush(stdout);
    }
    return 0;
}
