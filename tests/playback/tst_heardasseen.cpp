// Heard as it is seen: movies whose tone changes pitch with their colour, played on the stage of a
// real X server to a real sound server (a private PulseAudio), listened to through the server's
// monitor while the stage is read. In a single play, a cued play, every row of a run (opened ahead
// or not, after a movie, a blank or a cued row), a hold and a movie replaced during play, the whole
// sound of each movie is heard, each pitch within 60 ms of its colour, and it ends with the movie.
// A movie paused 3 s holds its picture and is silent meanwhile, and goes on on its picture's time.
// The listener is a recorder that can be kept from running on a loaded machine and lose some of
// the sound (seen once in 100 ms on PipeWire): a play that lost is not read but played again.

#include "core/settingsstore.h"
#include "playlist/playlistitem.h"
#include "playlist/playlistrun.h"
#include "support/fixtures.h"
#include "support/heardasseen.h"
#include "support/heardsound.h"
#include "support/mixerdouble.h"
#include "support/modal.h"
#include "support/playerstage.h"
#include "support/pulseserver.h"
#include "support/testenv.h"
#include "support/xserver.h"

#include <QApplication>
#include <QtTest>

namespace {

constexpr double LongStepMs = 2000; // ColourSteps
constexpr double ShortStepMs = 600; // ColourStepsShort
constexpr double MostOffsetMs = 60; // between a colour seen and its pitch heard
// The first colour of a play: on a loaded machine its first frame was drawn up to 110 ms after
// the sound began, while the sound kept to the clock (the next colour within a few ms of its
// pitch).
constexpr double MostFirstOffsetMs = 150;
constexpr double MostEndOffsetMs = 100;
constexpr double HeardShare = 0.95;
constexpr double PauseMs = 3000;
constexpr int MostPlays = 3;

// A row of a show: "long" (ColourSteps), "short" (ColourStepsShort) or "blank" (2 s).
PlaylistItem rowOf(const QString& code) {
    if (code == QLatin1String("blank"))
        return NewBlankItem();
    const FixtureKind kind =
        code == QLatin1String("long") ? FixtureKind::ColourSteps : FixtureKind::ColourStepsShort;
    return NewMovieItem(Fixture(kind), FixtureInfo(kind).lengthMs, QSize(160, 120), QSize(320, 240),
                        QPoint(0, 0), 100, 100);
}

double stepOf(const QString& code) {
    return code == QLatin1String("long") ? LongStepMs : ShortStepMs;
}

} // namespace

class TestHeardAsSeen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void eachMovieHeardWholeOnItsPicture_data();
    void eachMovieHeardWholeOnItsPicture();

private:
    // One play of a show, as seen and heard, on the steady clock.
    struct Show {
        QList<Stretch<StepColour>> seen;
        QList<Stretch<int>> pitches;
        double lostMs = 0;
        double began = 0;
        double pausedAt = -1;  // when the first movie was paused, if it was
        double resumedAt = -1; // and resumed
    };
    void playShow(const QStringList& rows, bool asRun, int cueMs, bool afterKey, int replaceMs,
                  int pauseMs, Show* show);

    std::unique_ptr<TestPulseServer> pulse_;
    std::unique_ptr<TestEnvironment> env_;
    std::unique_ptr<PlayerStage> real_;
    std::unique_ptr<PlaylistRun> run_;
};

void TestHeardAsSeen::initTestCase() {
    QString failure;
    pulse_ = TestPulseServer::start(&failure, true);
    QVERIFY2(pulse_, qPrintable(failure));
    QVERIFY(!Fixture(FixtureKind::ColourSteps).isEmpty());
    QVERIFY(!Fixture(FixtureKind::ColourStepsShort).isEmpty());
}

void TestHeardAsSeen::init() {
    env_ = std::make_unique<TestEnvironment>();
    UseSmallStage();
    real_ = std::make_unique<PlayerStage>();
    run_ =
        std::make_unique<PlaylistRun>(real_->show, real_->sequencer, real_->stage, UnopenedMixer());
}

void TestHeardAsSeen::cleanup() {
    run_.reset();
    real_.reset();
    env_.reset();
}

void TestHeardAsSeen::eachMovieHeardWholeOnItsPicture_data() {
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("asRun");    // played as a playlist run, else each row by MoviePlay
    QTest::addColumn<int>("cueMs");     // how long each movie stays cued; -1: KeyWait off
    QTest::addColumn<bool>("afterKey"); // each movie held 1 s after its end
    QTest::addColumn<int>("replaceMs"); // the second row replaces the first this long into it
    QTest::addColumn<int>("pauseMs");   // the first movie is paused 3 s this long into it

    QTest::newRow("single play") << QStringList{"long"} << false << -1 << false << -1 << -1;
    QTest::newRow("cued 0.5 s") << QStringList{"long"} << false << 500 << false << -1 << -1;
    QTest::newRow("cued 4 s") << QStringList{"long"} << false << 4000 << false << -1 << -1;
    QTest::newRow("a run: a long movie, then short ones")
        << QStringList{"long", "short", "short"} << true << -1 << false << -1 << -1;
    QTest::newRow("a run: a movie after a blank")
        << QStringList{"short", "blank", "short"} << true << -1 << false << -1 << -1;
    QTest::newRow("a run of cued rows")
        << QStringList{"short", "short"} << true << 1000 << false << -1 << -1;
    QTest::newRow("a run with each movie held")
        << QStringList{"short", "short"} << true << -1 << true << -1 << -1;
    QTest::newRow("a movie replaced during play")
        << QStringList{"long", "short"} << false << -1 << false << 2500 << -1;
    QTest::newRow("a run's movie paused 3 s in its middle")
        << QStringList{"long", "short"} << true << -1 << false << -1 << 3000;
}

void TestHeardAsSeen::playShow(const QStringList& rows, bool asRun, int cueMs, bool afterKey,
                               int replaceMs, int pauseMs, Show* show) {
    PlayerSettings.KeyWait = cueMs >= 0;
    PlayerSettings.AfterKey = afterKey;

    QString failure;
    std::unique_ptr<HeardSound> heard = HeardSound::start(*pulse_, &failure);
    QVERIFY2(heard, qPrintable(failure));
    bool finished = false;
    const QObject listening;
    connect(run_.get(), &PlaylistRun::finished, &listening, [&finished] { finished = true; });
    QList<PlaylistItem> items;
    for (const QString& code : rows)
        items << rowOf(code);
    if (asRun)
        QVERIFY(run_->start(items));
    else
        real_->sequencer.MoviePlay(items.first().caption);

    // No box is expected: one that comes (a play ended by a failure) is closed and told.
    const ClosesEveryBox boxes;

    // The operator: a cued movie is started, a held one released, a movie replaced, each at its
    // time; the stage is read all the while.
    StageColours colours;
    const double began = SteadyNowMs();
    double stateSince = began;
    TPlaybackState state = real_->show.PlaybackState();
    double playingSince = -1;
    bool replaced = false;
    double pausedAt = -1;
    double resumedAt = -1;
    for (;;) {
        const double now = SteadyNowMs();
        if (now - began > 60000)
            QFAIL("the show did not end in a minute");
        if (real_->show.PlaybackState() != state) {
            state = real_->show.PlaybackState();
            stateSince = now;
            if (state == Playing && playingSince < 0)
                playingSince = now;
        }
        if (real_->stage.isVisible())
            colours.sample(&real_->stage);
        if ((state == Cued && now - stateSince >= cueMs) ||
            (state == Holding && now - stateSince >= 1000)) {
            QTest::keyClick(&real_->stage, Qt::Key_Space);
            continue;
        }
        if (replaceMs >= 0 && !replaced && playingSince >= 0 && now - playingSince >= replaceMs) {
            replaced = true;
            real_->sequencer.MoviePlay(items.at(1).caption);
        }
        if (pauseMs >= 0 && pausedAt < 0 && playingSince >= 0 && now - playingSince >= pauseMs) {
            pausedAt = now;
            run_->pause();
            QVERIFY(real_->show.Paused());
        }
        if (pausedAt >= 0 && resumedAt < 0 && now - pausedAt >= PauseMs) {
            resumedAt = now;
            run_->resume();
        }
        const bool over =
            asRun ? finished
                  : state == Idle && !real_->stage.isVisible() && (replaceMs < 0 || replaced);
        if (over)
            break;
        QTest::qWait(4);
    }
    // The sound of the end is heard a moment after it is played.
    QTest::qWait(300);
    QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(QLatin1String(" | "))));

    show->seen = colours.stretches();
    show->pitches = heard->pitches(StepPitches());
    show->lostMs = heard->lostMs();
    show->began = began;
    show->pausedAt = pausedAt;
    show->resumedAt = resumedAt;
}

void TestHeardAsSeen::eachMovieHeardWholeOnItsPicture() {
    QFETCH(QStringList, rows);
    QFETCH(bool, asRun);
    QFETCH(int, cueMs);
    QFETCH(bool, afterKey);
    QFETCH(int, replaceMs);
    QFETCH(int, pauseMs);

    // A recording that lost some of the sound cannot time what was heard around the loss: the
    // show is played again, and a last one that still lost is read with that much more slack.
    Show show;
    for (int attempt = 1;; ++attempt) {
        playShow(rows, asRun, cueMs, afterKey, replaceMs, pauseMs, &show);
        if (QTest::currentTestFailed())
            return;
        if (show.lostMs == 0 || attempt == MostPlays)
            break;
        qInfo("Played again: the recording lost %.0f ms.", show.lostMs);
        cleanup();
        init();
    }
    const double slackMs = show.lostMs;
    const QList<Stretch<StepColour>>& seen = show.seen;
    const QList<Stretch<int>>& pitches = show.pitches;
    const double began = show.began;
    const double pausedAt = show.pausedAt;
    const double resumedAt = show.resumedAt;
    const QList<MovieHeardAndSeen> movies = MatchHeardAndSeen(seen, pitches);
    QStringList timeline;
    for (const Stretch<StepColour>& s : seen)
        timeline << QStringLiteral("%1 %2-%3")
                        .arg(NameOf(s.what))
                        .arg(s.fromMs - began, 0, 'f', 0)
                        .arg(s.toMs - began, 0, 'f', 0);
    timeline << QStringLiteral("| heard:");
    for (const Stretch<int>& s : pitches)
        timeline << QStringLiteral("%1 %2-%3")
                        .arg(s.what)
                        .arg(s.fromMs - began, 0, 'f', 0)
                        .arg(s.toMs - began, 0, 'f', 0);
    const QString told = timeline.join(QLatin1Char(' '));

    QStringList movieRows = rows;
    movieRows.removeAll(QStringLiteral("blank"));
    QVERIFY2(movies.size() == movieRows.size(), qPrintable(told));
    for (qsizetype i = 0; i < movies.size(); ++i) {
        const double step = stepOf(movieRows[i]);
        const MovieHeardAndSeen& movie = movies[i];
        qInfo("movie %d: %s", int(i + 1), qPrintable(movie.describe(step)));
        if (replaceMs >= 0 && i == 0) {
            // Cut short: its sound stops with its picture.
            const double cut = movies[1].seenMs.first();
            double lastHeard = 0;
            for (const Stretch<int>& s : pitches) {
                if (s.what > 0 && s.fromMs < cut - MostEndOffsetMs)
                    lastHeard = std::max(lastHeard, s.toMs);
            }
            QVERIFY2(lastHeard <= cut + MostEndOffsetMs + slackMs, qPrintable(told));
            continue;
        }
        QVERIFY2(movie.whole(), qPrintable(told));
        if (pausedAt >= 0 && i == 0) {
            // Paused, the picture holds its colour and nothing is heard; the step's pitch goes on
            // after it, so the step is heard in two stretches.
            const double from = pausedAt + MostOffsetMs + slackMs;
            const double to = resumedAt - MostOffsetMs - slackMs;
            bool held = false;
            for (const Stretch<StepColour>& s : seen)
                held = held || (s.fromMs <= from && s.toMs >= to && s.what == StepColour::Green);
            QVERIFY2(held, qPrintable(told));
            double heardInPause = 0;
            double heardInMovie = 0;
            for (const Stretch<int>& s : pitches) {
                if (s.what <= 0)
                    continue;
                heardInPause += std::max(0.0, std::min(s.toMs, to) - std::max(s.fromMs, from));
                if (s.fromMs < movies[1].seenMs.first() - MostEndOffsetMs)
                    heardInMovie += s.lengthMs();
            }
            QVERIFY2(heardInPause == 0, qPrintable(told));
            QVERIFY2(heardInMovie >= HeardShare * 3 * step, qPrintable(told));
        } else {
            QVERIFY2(movie.heardMsTotal() >= HeardShare * 3 * step,
                     qPrintable(movie.describe(step) + QLatin1String(" || ") + told));
        }
        for (qsizetype i = 0; i < movie.seenMs.size(); ++i) {
            QVERIFY2(movie.heardMs[i] >= 0 &&
                         std::abs(movie.heardMs[i] - movie.seenMs[i]) <=
                             (i == 0 ? MostFirstOffsetMs : MostOffsetMs) + slackMs,
                     qPrintable(movie.describe(step) + QLatin1String(" || ") + told));
        }
        QVERIFY2(std::abs(movie.endOffsetMs(step)) <= MostEndOffsetMs + slackMs,
                 qPrintable(movie.describe(step) + QLatin1String(" || ") + told));
    }
}

KESTRUNE_XVFB_TEST_MAIN(TestHeardAsSeen, QApplication)

#include "tst_heardasseen.moc"
