// From one movie of a playlist run to the next, as the television shows it: over a run of movies
// that follow each other at once, the time from the end of each movie (its completion
// notification, which comes once the time of its last frame is over) to the first moment the
// stage shows the next movie's picture, and whether the stage showed black between them. The movies
// (1 s each, 25 fps, so a frame lasts 40 ms) alternate between a solid colour and a checkerboard,
// placed at factor 1 and at factor 2 on a 320 x 240 stage; the stage is read from the X server
// (Xvfb) every 2 ms. KESTRUNE_BENCH_ROWS sets the number of rows of each run (10).
//
// Goal: the next movie's first frame in the frame slot after the last one (within one frame, 40 ms,
// of the end, plus the 2 ms of the reading), and never black.

#include "core/settingsstore.h"
#include "playlist/playlistitem.h"
#include "playlist/playlistrun.h"
#include "support/fixtures.h"
#include "support/median.h"
#include "support/mixerdouble.h"
#include "support/playerstage.h"
#include "support/seencolour.h"
#include "support/shownimage.h"
#include "support/soundsetups.h"
#include "support/testenv.h"

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr double FrameMs = 40;

int rowCount() {
    bool given = false;
    const int asked = qEnvironmentVariableIntValue("KESTRUNE_BENCH_ROWS", &given);
    return given && asked > 1 ? asked : 10;
}

using Seen = SeenColour;

// One run; prints the gaps of its changes.
void measureRun(PlayerStage& real, int factor) {
    PlaylistRun run(real.show, real.sequencer, real.stage, UnopenedMixer());
    const QSize size(160 * factor, 120 * factor);
    const QPoint at((320 - size.width()) / 2, (240 - size.height()) / 2);
    QList<PlaylistItem> rows;
    for (int i = 0; i < rowCount(); ++i) {
        rows << NewMovieItem(Fixture(i % 2 ? FixtureKind::Checkerboard : FixtureKind::SolidColour),
                             1000, QSize(160, 120), size, at, 50, 50);
    }
    QElapsedTimer clock;
    clock.start();
    // When each row's movie ended, by the row's id: GStreamer ends a movie once the time of its
    // last frame is over, so this is the start of the next frame slot.
    QHash<quint64, qint64> ended;
    QObject::connect(&real.player, &TMediaPlayer::OnNotify,
                     [&] { ended[run.onAirId()] = clock.elapsed(); });
    bool finished = false;
    QObject::connect(&run, &PlaylistRun::finished, [&finished] { finished = true; });

    QList<quint64> ids;
    QObject::connect(&run, &PlaylistRun::onAirChanged, [&ids](quint64 onAir, quint64) {
        if (onAir != 0 && (ids.isEmpty() || ids.last() != onAir))
            ids << onAir;
    });
    if (!run.start(rows))
        return;

    std::vector<double> gaps;
    int blacks = 0;
    Seen before = Seen::Other;
    bool blackSince = false;
    // The row whose picture the stage shows, as an index into ids.
    int showing = -1;
    while (!finished && clock.elapsed() < 30000) {
        if (real.stage.isVisible()) {
            const QImage shown = ShownImage(&real.stage);
            const Seen now = SeenColourOf(shown.pixelColor(160, 120));
            const qint64 at = clock.elapsed();
            if (now == Seen::Black && showing >= 0)
                blackSince = true;
            if ((now == Seen::Solid || now == Seen::Checker) && now != before) {
                if (showing >= 0 && showing < ids.size() && ended.contains(ids[showing])) {
                    gaps.push_back(double(at - ended.value(ids[showing])));
                    blacks += blackSince ? 1 : 0;
                }
                blackSince = false;
                before = now;
                ++showing;
            }
        }
        QTest::qWait(2);
    }
    if (gaps.empty()) {
        std::printf("  factor %d: no change measured\n", factor);
        return;
    }
    const double worst = *std::ranges::max_element(gaps);
    const auto inSlot = std::ranges::count_if(gaps, [](double g) { return g <= FrameMs + 2; });
    std::printf("  factor %d: %zu changes, end of the last frame to the next movie's first: median "
                "%.0f ms, worst %.0f ms; in the next frame slot %lld of %zu; black between %d\n",
                factor, gaps.size(), Median(gaps), worst, static_cast<long long>(inSlot),
                gaps.size(), blacks);
}

int measure() {
    TestEnvironment env;
    PlayerSettings.DirectDrawUse = false;
    PlayerSettings.WinSizeX = 320;
    PlayerSettings.WinSizeY = 240;
    PlayerSettings.KeyWait = false;
    PlayerSettings.AfterKey = false;
    if (Fixture(FixtureKind::SolidColour).isEmpty() || Fixture(FixtureKind::Checkerboard).isEmpty())
        return 1;
    PlayerStage real;
    for (int factor : {1, 2})
        measureRun(real, factor);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return MeasureWithEachSoundSetUp(argc, argv, measure, true);
}
