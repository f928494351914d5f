// The sound against the picture, as a viewer hears and sees them: movies whose tone changes pitch
// with their colour (every 0.6 s) played on an Xvfb to a private PulseAudio server, its monitor
// recorded while the picture is read from the X server. For every colour change, the time from
// the colour seen to its pitch heard (negative: heard first); and how much of each movie's sound
// was heard. Over 20 cues (each cued 0.5 s), over a playlist run of 20 rows (each opened while the
// row before plays), and, beside them, gst-play-1.0 playing the same file five times.
// KESTRUNE_BENCH_STARTS sets the number of cues and of rows (20).
//
// Goal: every pitch within 40 ms of its colour, and the whole sound heard.

#include "core/settingsstore.h"
#include "playlist/playlistitem.h"
#include "playlist/playlistrun.h"
#include "support/benchcount.h"
#include "support/fixtures.h"
#include "support/heardasseen.h"
#include "support/heardsound.h"
#include "support/median.h"
#include "support/mixerdouble.h"
#include "support/playerstage.h"
#include "support/pulseserver.h"
#include "support/testenv.h"
#include "support/xserver.h"

#include <QApplication>
#include <QProcess>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr double StepMs = 600;
constexpr double GoalMs = 40;

int starts() {
    return BenchCount("KESTRUNE_BENCH_STARTS", 20);
}

struct Offsets {
    std::vector<double> offsets;
    double heardMs = 0;
    double lengthMs = 0;
    int movies = 0;
};

void add(Offsets& figures, const QList<MovieHeardAndSeen>& movies) {
    for (const MovieHeardAndSeen& movie : movies) {
        if (!movie.whole())
            continue;
        ++figures.movies;
        figures.lengthMs += 3 * StepMs;
        figures.heardMs += std::min(movie.heardMsTotal(), 3 * StepMs);
        for (qsizetype i = 0; i < movie.seenMs.size(); ++i) {
            if (movie.heardMs[i] >= 0)
                figures.offsets.push_back(movie.heardMs[i] - movie.seenMs[i]);
        }
    }
}

void print(const char* what, const Offsets& figures) {
    if (figures.offsets.empty()) {
        std::printf("  %-24s nothing measured\n", what);
        return;
    }
    std::vector<double> magnitudes;
    for (const double o : figures.offsets)
        magnitudes.push_back(std::abs(o));
    const double worst = *std::ranges::max_element(magnitudes);
    std::printf("  %-24s %2d movies, %3zu colour changes: sound after picture median %+4.0f ms, "
                "worst %3.0f ms; heard %5.1f %% of the sound\n",
                what, figures.movies, figures.offsets.size(), Median(figures.offsets), worst,
                100 * figures.heardMs / std::max(figures.lengthMs, 1.0));
    std::printf("goal: %s sound within %.0f ms of the picture: worst %.0f ms, %s\n", what, GoalMs,
                worst, worst <= GoalMs ? "met" : "not met");
}

// Listens while the show plays, the show reading the picture as it goes.
Offsets listen(const TestPulseServer& pulse, const std::function<void(StageColours&)>& show) {
    Offsets figures;
    QString failure;
    std::unique_ptr<HeardSound> heard = HeardSound::start(pulse, &failure);
    if (!heard)
        return figures;
    StageColours colours;
    show(colours);
    // The sound of the end is heard a moment after it is played.
    QTest::qWait(300);
    add(figures, MatchHeardAndSeen(colours.stretches(), heard->pitches(StepPitches())));
    return figures;
}

void playCues(StageColours& colours, const QString& movie) {
    PlayerSettings.KeyWait = true;
    PlayerStage real;
    for (int i = 0; i < starts(); ++i) {
        real.sequencer.MoviePlay(movie);
        double cued = -1;
        const double began = SteadyNowMs();
        while (SteadyNowMs() - began < 10000) {
            if (real.show.PlaybackState() == Cued && cued < 0)
                cued = SteadyNowMs();
            if (cued >= 0 && real.show.PlaybackState() == Cued && SteadyNowMs() - cued >= 500)
                QTest::keyClick(&real.stage, Qt::Key_Space);
            if (real.stage.isVisible())
                colours.sample(&real.stage);
            if (cued >= 0 && real.show.PlaybackState() == Idle && !real.stage.isVisible())
                break;
            QTest::qWait(3);
        }
    }
}

void playRun(StageColours& colours, const QString& movie) {
    PlayerSettings.KeyWait = false;
    PlayerStage real;
    PlaylistRun run(real.show, real.sequencer, real.stage, UnopenedMixer());
    const QList<PlaylistItem> rows(starts(), NewMovieItem(movie, 1800, QSize(160, 120),
                                                          QSize(320, 240), QPoint(0, 0), 100, 100));
    bool finished = false;
    QObject::connect(&run, &PlaylistRun::finished, [&finished] { finished = true; });
    run.start(rows);
    const double began = SteadyNowMs();
    while (!finished && SteadyNowMs() - began < 120000) {
        if (real.stage.isVisible())
            colours.sample(&real.stage);
        QTest::qWait(3);
    }
}

// gst-play-1.0 draws its picture at the top-left of the screen, with no window manager.
void playPeer(StageColours& colours, const QString& movie) {
    for (int i = 0; i < 5; ++i) {
        QProcess player;
        player.start(QStringLiteral("gst-play-1.0"), {QStringLiteral("--videosink=ximagesink"),
                                                      QStringLiteral("--no-interactive"), movie});
        if (!player.waitForStarted())
            return;
        while (player.state() == QProcess::Running) {
            colours.sampleScreenAt(QPoint(80, 60));
            QTest::qWait(3);
        }
        colours.sampleScreenAt(QPoint(80, 60));
    }
}

} // namespace

int main(int argc, char** argv) {
    QString failure;
    std::unique_ptr<TestPulseServer> pulse = TestPulseServer::start(&failure, true);
    if (!pulse) {
        std::printf("  no PulseAudio server: %s\n", qPrintable(failure));
        return 0;
    }
    const std::unique_ptr<TestXServer> server = TestXServer::useXvfb(argc, argv);
    if (!server)
        return 1;
    QApplication app(argc, argv);
    TestEnvironment env;
    UseSmallStage();
    PlayerSettings.AfterKey = false;
    const QString movie = Fixture(FixtureKind::ColourStepsShort);
    if (movie.isEmpty())
        return 1;
    print("Kestrune, cued 0.5 s", listen(*pulse, [&](StageColours& c) { playCues(c, movie); }));
    print("Kestrune, a run", listen(*pulse, [&](StageColours& c) { playRun(c, movie); }));
    print("gst-play-1.0", listen(*pulse, [&](StageColours& c) { playPeer(c, movie); }));
    return 0;
}
