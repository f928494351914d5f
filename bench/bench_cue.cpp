// A cued movie on air: over many cues, the time from the start input to the first frame of the
// movie painted on the stage (the cued picture, shown at once), to its second picture (it changes
// colour every 2 s, so due 2 s after the key), and to its end (the stage hidden, due 6 s after the
// key), with a sound server (a private PulseAudio with a null sink) and without one (the fallback
// sink). Each movie is cued for half a second before the key. KESTRUNE_BENCH_STARTS sets the number
// of cues (20).
//
// Figures: median and worst of each lateness against when it is due. Goal: the first frame within
// a frame or two, the second picture and the end within 100 ms of their time.

#include "core/settingsstore.h"
#include "core/showstate.h"
#include "platform/mediaplayer.h"
#include "playback/blackwin.h"
#include "playback/sequencer.h"
#include "support/benchcount.h"
#include "support/fixtures.h"
#include "support/median.h"
#include "support/opened.h"
#include "support/playerstage.h"
#include "support/soundsetups.h"
#include "support/testenv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <cstdio>
#include <vector>

namespace {

int starts() {
    return BenchCount("KESTRUNE_BENCH_STARTS", 20);
}

bool greenish(const QColor& c) {
    return c.green() > 180 && c.red() < 80 && c.blue() < 80;
}

struct Figures {
    std::vector<double> firstFrame;
    std::vector<double> second;
    std::vector<double> end;
};

void print(const char* what, const std::vector<double>& late, double due) {
    if (late.empty()) {
        std::printf("  %-28s none measured\n", what);
        return;
    }
    std::printf("  %-28s median %6.0f ms, worst %6.0f ms (late against %4.0f ms)\n", what,
                Median(late), *std::ranges::max_element(late), due);
}

// The cues in this process, with the sound as this process was started.
int measure() {
    TestEnvironment env;
    PlayerSettings.DirectDrawUse = false;
    PlayerSettings.WinSizeX = 320;
    PlayerSettings.WinSizeY = 240;
    PlayerSettings.MovieAuto = true;
    PlayerSettings.KeyWait = true;
    const QString movie = Fixture(FixtureKind::ColourSteps);
    if (movie.isEmpty())
        return 1;
    PlayerStage real;
    auto& [show, messages, stage, player, sequencer] = real;
    Figures figures;
    QElapsedTimer clock;
    qint64 firstFrame = -1;
    qint64 second = -1;
    QObject::connect(&player, &TMediaPlayer::framePainted, [&] {
        if (!clock.isValid() || show.PlaybackState() != Playing)
            return;
        if (firstFrame < 0)
            firstFrame = clock.elapsed();
    });
    for (int i = 0; i < starts(); ++i) {
        clock.invalidate();
        firstFrame = second = -1;
        sequencer.MoviePlay(movie);
        if (!WaitUntilOpened(show))
            return 1;
        QTest::qWait(500);
        sequencer.StageStartStop();
        clock.start();
        while (stage.isVisible() && clock.elapsed() < 15000) {
            if (second < 0 &&
                greenish(stage.grab(QRect(160, 120, 1, 1)).toImage().pixelColor(0, 0)))
                second = clock.elapsed();
            QTest::qWait(5);
        }
        const qint64 end = clock.elapsed();
        if (firstFrame >= 0)
            figures.firstFrame.push_back(double(firstFrame));
        if (second >= 0)
            figures.second.push_back(double(second - 2000));
        figures.end.push_back(double(end - 6000));
    }
    print("start input to first frame", figures.firstFrame, 0);
    print("second picture", figures.second, 2000);
    print("end of the movie", figures.end, 6000);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return MeasureWithEachSoundSetUp(argc, argv, measure);
}
