// Memory over many plays: the resident memory over 200 plays of a short movie on the stage, each
// started and stopped after a few frames. KESTRUNE_BENCH_STARTS sets the number of plays (200);
// KESTRUNE_BENCH_VIDEO_ONLY plays a movie without sound, which leaves the sound's path out.
//
// Figures: the resident memory after the warm-up (the first 20 plays) and at the end, and the
// growth per play in between, and the resident memory every 100 plays. Goal: under 1 KB a play
// after the warm-up. The growth settles over the first 200 or so plays: KESTRUNE_BENCH_STARTS=600
// shows where it tends.

#include "core/settingsstore.h"
#include "core/showstate.h"
#include "platform/allocator.h"
#include "platform/mediaplayer.h"
#include "playback/blackwin.h"
#include "playback/sequencer.h"
#include "support/fixtures.h"
#include "support/opened.h"
#include "support/playerstage.h"
#include "support/testenv.h"

#include <QApplication>
#include <QFile>
#include <QTest>

#include <cstdio>
#include <malloc.h>
#include <unistd.h>

namespace {

int plays() {
    bool given = false;
    const int asked = qEnvironmentVariableIntValue("KESTRUNE_BENCH_STARTS", &given);
    return given && asked > 20 ? asked : 200;
}

// Resident memory in kilobytes, with what the allocator keeps free given back first: only what
// is in use counts.
double residentKb() {
    malloc_trim(0);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / 1024 : 0;
}

} // namespace

int main(int argc, char** argv) {
    // As the program does.
    LimitAllocatorArenas();
    QApplication app(argc, argv);
    TestEnvironment env;
    PlayerSettings.DirectDrawUse = false;
    PlayerSettings.WinSizeX = 320;
    PlayerSettings.WinSizeY = 240;
    PlayerSettings.MovieAuto = true;
    const QString movie = Fixture(qEnvironmentVariableIsSet("KESTRUNE_BENCH_VIDEO_ONLY")
                                      ? FixtureKind::VideoOnly
                                      : FixtureKind::MotionJpegAvi);
    if (movie.isEmpty())
        return 1;
    PlayerStage real;
    auto& [show, stage, player, sequencer] = real;
    const int count = plays();
    double afterWarmUp = 0;
    for (int i = 0; i < count; ++i) {
        sequencer.MoviePlay(movie);
        if (!WaitUntilOpened(show))
            return 1;
        QTest::qWait(120);
        sequencer.StageStartStop();
        QTest::qWait(30);
        if (i + 1 == 20)
            afterWarmUp = residentKb();
        // How the growth settles.
        if ((i + 1) % 100 == 0)
            std::printf("  after %d plays: %.0f KB\n", i + 1, residentKb());
    }
    const double atEnd = residentKb();
    std::printf("  resident after 20 plays %.0f KB, after %d plays %.0f KB: %.2f KB a play\n",
                afterWarmUp, count, atEnd, (atEnd - afterWarmUp) / (count - 20));
    return 0;
}
