// Memory over many plays: the resident memory over 200 plays of a short movie on the stage, each
// started and stopped after a few frames. KESTRUNE_BENCH_STARTS sets the number of plays (200);
// KESTRUNE_BENCH_VIDEO_ONLY plays a movie without sound, which leaves the sound's path out.
//
// Figures: the resident memory after the warm-up (the first 20 plays) and at the end, and the
// growth per play in between, and the resident memory every 100 plays. Goal: under 1 KB a play
// after the warm-up. The growth settles over the first 200 or so plays: KESTRUNE_BENCH_STARTS=600
// shows where it tends.
//
// Beside it, the growth of what the allocator holds in use (mallinfo2): what the program holds,
// and what glibc's per-thread caches (tcache, up to seven chunks of each size below 1 KB a thread)
// keep for the threads that made them. While GStreamer's streaming threads came from a pool and
// lived on from one play to the next, each taking a different part every time, their caches
// filled over the first few hundred plays, about 2 KB a play; every task now has a thread of its
// own that ends with it (platform/taskthreads). Resident growth beyond the in-use growth is pages
// the freed memory leaves partly used.

#include "core/settingsstore.h"
#include "core/showstate.h"
#include "platform/allocator.h"
#include "platform/mediaplayer.h"
#include "playback/blackwin.h"
#include "playback/sequencer.h"
#include "support/fixtures.h"
#include "support/opened.h"
#include "support/playerstage.h"
#include "support/resident.h"
#include "support/testenv.h"

#include <QApplication>
#include <QTest>

#include <cstdio>

namespace {

int plays() {
    bool given = false;
    const int asked = qEnvironmentVariableIntValue("KESTRUNE_BENCH_STARTS", &given);
    return given && asked > 20 ? asked : 200;
}

} // namespace

int main(int argc, char** argv) {
    const MemoryBenchSetUp setUp(argc, argv);
    PlayerSettings.MovieAuto = true;
    const QString movie = Fixture(qEnvironmentVariableIsSet("KESTRUNE_BENCH_VIDEO_ONLY")
                                      ? FixtureKind::VideoOnly
                                      : FixtureKind::MotionJpegAvi);
    if (movie.isEmpty())
        return 1;
    PlayerStage real;
    auto& [show, messages, stage, player, sequencer] = real;
    const int count = plays();
    double afterWarmUp = 0;
    double inUseAfterWarmUp = 0;
    for (int i = 0; i < count; ++i) {
        sequencer.MoviePlay(movie);
        if (!WaitUntilOpened(show))
            return 1;
        QTest::qWait(120);
        sequencer.StageStartStop();
        QTest::qWait(30);
        if (i + 1 == 20) {
            afterWarmUp = ResidentKb();
            inUseAfterWarmUp = InUseKb();
        }
        // How the growth settles.
        if ((i + 1) % 100 == 0)
            std::printf("  after %d plays: %.0f KB\n", i + 1, ResidentKb());
    }
    const double atEnd = ResidentKb();
    const double inUseAtEnd = InUseKb();
    std::printf("  in use by the allocator after 20 plays %.0f KB, after %d plays %.0f KB: %.2f KB"
                " a play\n",
                inUseAfterWarmUp, count, inUseAtEnd,
                (inUseAtEnd - inUseAfterWarmUp) / (count - 20));
    std::printf("  resident after 20 plays %.0f KB, after %d plays %.0f KB: %.2f KB a play"
                "   (goal: under 1 KB)\n",
                afterWarmUp, count, atEnd, (atEnd - afterWarmUp) / (count - 20));
    return 0;
}
