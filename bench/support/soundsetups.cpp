/*
 * Runs in two roles, chosen by the environment variable. The parent reruns its own executable once
 * per sound set-up, forwarding output, and returns the worst exit code. A child starts what its
 * set-up needs, then the application, then the measurement.
 */
#include "support/soundsetups.h"

#include "support/pulseserver.h"
#include "support/xserver.h"

#include <QApplication>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <memory>

int MeasureWithEachSoundSetUp(int argc, char** argv, const std::function<int()>& measure,
                              bool onX) {
    const QByteArray sound = qgetenv("KESTRUNE_BENCH_SOUND");
    if (sound.isEmpty()) {
        int status = 0;
        for (const char* kind : {"pulse", "none"}) {
            std::printf("%s:\n", kind[0] == 'p' ? "with a PulseAudio server (null sink)"
                                                : "without a sound server (fallback sink)");
            std::fflush(stdout);
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("KESTRUNE_BENCH_SOUND"), QString::fromLatin1(kind));
            child.setProcessEnvironment(environment);
            // The child gets no command-line arguments.
            child.start(QString::fromLocal8Bit(argv[0]), {});
            child.waitForFinished(-1);
            // Exit codes 0 and 1 give 1.
            status = std::max(status, child.exitCode());
        }
        return status;
    }
    std::unique_ptr<TestPulseServer> pulse;
    if (sound == "pulse") {
        QString failure;
        pulse = TestPulseServer::start(&failure);
        if (!pulse) {
            std::printf("  no PulseAudio server: %s\n", qPrintable(failure));
            // A missing PulseAudio skips this set-up without failing it, unlike a missing Xvfb.
            return 0;
        }
    }
    std::unique_ptr<TestXServer> server;
    if (onX) {
        server = TestXServer::useXvfb(argc, argv);
        if (!server)
            return 1;
    }
    // Declared after the server pointers, so the application is destroyed before those servers.
    QApplication app(argc, argv);
    return measure();
}
