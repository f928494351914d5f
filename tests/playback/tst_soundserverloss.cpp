// The sound server goes away or hangs while a movie plays: the operator is told why the movie
// ended, once, the program answers throughout, a playlist run goes on, and a movie started once
// the server is back is heard.

#include "core/settingsstore.h"
#include "core/showstate.h"
#include "platform/mediaplayer.h"
#include "playback/blackwin.h"
#include "playback/sequencer.h"
#include "playlist/playlistitem.h"
#include "playlist/playlistrun.h"
#include "support/fixtures.h"
#include "support/heardasseen.h"
#include "support/heardsound.h"
#include "support/mixerdouble.h"
#include "support/modal.h"
#include "support/opened.h"
#include "support/playerstage.h"
#include "support/pulseserver.h"
#include "support/testenv.h"
#include "support/xserver.h"

#include <QApplication>
#include <QtTest>

namespace {

// How long the program may leave its events unanswered.
constexpr double MostUnansweredMs = 2000;
// Each colour of ColourSteps.
constexpr double StepMs = 2000;

PlaylistItem stepsRow(FixtureKind kind) {
    return NewMovieItem(Fixture(kind), FixtureInfo(kind).lengthMs, QSize(160, 120), QSize(320, 240),
                        QPoint(0, 0), 100, 100);
}

// The longest time the event loop went without handling a timer, nested loops included.
class Answering {
public:
    Answering() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const double now = SteadyNowMs();
            worstMs_ = std::max(worstMs_, now - lastMs_);
            lastMs_ = now;
        });
        lastMs_ = SteadyNowMs();
        timer_.start(20);
    }
    double worstMs() const { return std::max(worstMs_, SteadyNowMs() - lastMs_); }

private:
    QTimer timer_;
    double lastMs_ = 0;
    double worstMs_ = 0;
};

} // namespace

class TestSoundServerLoss : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void movieEndsWithAWord();
    void runGoesOnThroughAServerFault_data();
    void runGoesOnThroughAServerFault();
    void serverThatStaysAwayIsSaidOnce();
    void serverGoesWhilePaused();

private:
    // Runs the rows; the event is called once, the given time after the first movie started
    // playing. Reads the stage all the while; false when the run did not end in a minute.
    bool runWith(const QList<PlaylistItem>& rows, int afterMs, const std::function<void()>& event,
                 StageColours& colours);

    std::unique_ptr<TestEnvironment> env_;
};

void TestSoundServerLoss::init() {
    env_ = std::make_unique<TestEnvironment>();
    UseSmallStage();
    PlayerSettings.KeyWait = false;
    PlayerSettings.AfterKey = false;
}

void TestSoundServerLoss::cleanup() {
    env_.reset();
}

void TestSoundServerLoss::movieEndsWithAWord() {
    QString failure;
    std::unique_ptr<TestPulseServer> pulse = TestPulseServer::start(&failure);
    QVERIFY2(pulse, qPrintable(failure));
    PlayerStage real;
    auto& [show, messages, stage, player, sequencer] = real;
    const QString movie = Fixture(FixtureKind::ColourSteps);
    QVERIFY(!movie.isEmpty());
    sequencer.MoviePlay(movie);
    QVERIFY(WaitUntilOpened(show));
    QCOMPARE(show.PlaybackState(), Playing);
    QTest::qWait(800);
    QStringList texts;
    PressOnNextModal(QStringLiteral("OK"), &texts);
    pulse.reset();
    QTRY_COMPARE_WITH_TIMEOUT(show.PlaybackState(), Idle, 8000);
    QTRY_COMPARE_WITH_TIMEOUT(PendingModalActions(), 0, 3000);
    // Said in the interface's language, with the file named.
    QCOMPARE(texts.value(0), QStringLiteral("Kestrune"));
    QVERIFY2(texts.value(1).contains(QStringLiteral("音声を出力できなくなった")) &&
                 texts.value(1).contains(QFileInfo(movie).fileName()),
             qPrintable(texts.join(QLatin1Char('|'))));
    QVERIFY(!stage.isVisible());

    // The next movie plays, with sound once a server is there again.
    pulse = TestPulseServer::start(&failure);
    QVERIFY2(pulse, qPrintable(failure));
    sequencer.MoviePlay(movie);
    QVERIFY(WaitUntilOpened(show));
    QCOMPARE(show.PlaybackState(), Playing);
    QTest::qWait(500);
    QCOMPARE(show.PlaybackState(), Playing);
    QVERIFY2(!player.failure(), qPrintable(player.failure().text));
    QTest::keyClick(&stage, Qt::Key_Space);
    QCOMPARE(show.PlaybackState(), Idle);
}

bool TestSoundServerLoss::runWith(const QList<PlaylistItem>& rows, int afterMs,
                                  const std::function<void()>& event, StageColours& colours) {
    PlayerStage real;
    PlaylistRun run(real.show, real.sequencer, real.stage, UnopenedMixer());
    bool finished = false;
    connect(&run, &PlaylistRun::finished, this, [&finished] { finished = true; });
    run.start(rows);
    const double began = SteadyNowMs();
    double playing = -1;
    bool happened = false;
    while (!finished && SteadyNowMs() - began < 60000) {
        if (playing < 0 && real.show.PlaybackState() == Playing)
            playing = SteadyNowMs();
        if (!happened && playing >= 0 && SteadyNowMs() - playing >= afterMs) {
            happened = true;
            event();
        }
        if (real.stage.isVisible())
            colours.sample(&real.stage);
        QTest::qWait(4);
    }
    // Once the run is over, the stage is down.
    return finished && !real.stage.isVisible();
}

void TestSoundServerLoss::runGoesOnThroughAServerFault_data() {
    QTest::addColumn<bool>("hangs");    // stopped (SIGSTOP), else killed and started anew
    QTest::addColumn<int>("afterMs");   // into the first row
    QTest::addColumn<int>("forMs");     // until the server is back
    QTest::addColumn<int>("rows");      // of ColourSteps
    QTest::addColumn<QString>("said");  // in the one box
    QTest::addColumn<int>("heardFrom"); // the last movie is heard whole from this step on
    // Killed: the run goes on at once (the second row on the fallback sink), and the third row,
    // started with the server back, is heard whole.
    QTest::newRow("killed 3 s into a row, back 2 s later")
        << false << 3000 << 2000 << 3 << QStringLiteral("音声を出力できなくなった") << 0;
    // Stopped: the play whose sound stands still is given up, and the next row plays once the
    // server answers again (heard from its second step: the recording starts as it comes back).
    QTest::newRow("stopped 2 s into a row for 5 s")
        << true << 2000 << 5000 << 2 << QStringLiteral("応答しません") << 1;
}

// The program answers throughout, the failure is said once, and the run goes on.
void TestSoundServerLoss::runGoesOnThroughAServerFault() {
    QFETCH(bool, hangs);
    QFETCH(int, afterMs);
    QFETCH(int, forMs);
    QFETCH(int, rows);
    QFETCH(QString, said);
    QFETCH(int, heardFrom);
    QString failure;
    std::unique_ptr<TestPulseServer> pulse = TestPulseServer::start(&failure, true);
    QVERIFY2(pulse, qPrintable(failure));
    const Answering answering;
    const ClosesEveryBox boxes(500);
    std::unique_ptr<HeardSound> heard;
    StageColours colours;
    QTimer back;
    back.setSingleShot(true);
    connect(&back, &QTimer::timeout, this, [&] {
        if (hangs)
            pulse->thaw();
        else
            pulse = TestPulseServer::start(&failure, true);
        if (pulse)
            heard = HeardSound::start(*pulse, &failure);
    });
    const QList<PlaylistItem> items(rows, stepsRow(FixtureKind::ColourSteps));
    const bool over = runWith(
        items, afterMs,
        [&] {
            if (hangs)
                pulse->freeze();
            else
                pulse.reset();
            back.start(forMs);
        },
        colours);
    QVERIFY(over);
    QVERIFY2(answering.worstMs() <= MostUnansweredMs,
             qPrintable(QString::number(answering.worstMs())));
    QVERIFY2(boxes.texts().size() == 1 && boxes.texts().first().contains(said),
             qPrintable(boxes.texts().join(QLatin1String(" | "))));
    QVERIFY2(heard, qPrintable(failure));
    QTest::qWait(300);
    const QList<MovieHeardAndSeen> movies =
        MatchHeardAndSeen(colours.stretches(), heard->pitches(StepPitches()));
    QVERIFY(movies.size() >= rows);
    const MovieHeardAndSeen& last = movies.last();
    QVERIFY2(last.whole(), qPrintable(last.describe(StepMs)));
    // Where the recorder lost some of the sound (kept from running while the server came back),
    // what was heard around the loss is timed only to that much.
    const double slackMs = heard->lostMs();
    for (int step = heardFrom; step < 3; ++step) {
        QVERIFY2(last.heardLengthMs[step] >= 0.95 * StepMs - slackMs &&
                     std::abs(last.heardMs[step] - last.seenMs[step]) <= 60 + slackMs,
                 qPrintable(last.describe(StepMs)));
    }
}

// The server goes between two movies and stays away: the next movie plays, without sound, and that
// is said once; the movies after it play without a word.
void TestSoundServerLoss::serverThatStaysAwayIsSaidOnce() {
    QString failure;
    std::unique_ptr<TestPulseServer> pulse = TestPulseServer::start(&failure);
    QVERIFY2(pulse, qPrintable(failure));
    PlayerStage real;
    const ClosesEveryBox boxes(200);
    const QString movie = Fixture(FixtureKind::ColourStepsShort);
    for (int play = 0; play < 3; ++play) {
        // The server goes after the first movie.
        if (play == 1)
            pulse.reset();
        real.sequencer.MoviePlay(movie);
        QVERIFY(WaitUntilOpened(real.show));
        QTRY_COMPARE_WITH_TIMEOUT(real.show.PlaybackState(), Idle, 8000);
        QTRY_VERIFY(!real.stage.isVisible());
        if (play == 0)
            QVERIFY(boxes.texts().isEmpty());
    }
    QVERIFY2(boxes.texts().size() == 1 &&
                 boxes.texts().first().contains(QStringLiteral("音声なしで再生します")),
             qPrintable(boxes.texts().join(QLatin1String(" | "))));
}

// The server goes while the operator holds a row of a run: the program answers throughout, the
// held row ends with a word (at once: its sound stream is gone), and the run goes on to its end,
// the resume finding nothing left to hold.
void TestSoundServerLoss::serverGoesWhilePaused() {
    QString failure;
    std::unique_ptr<TestPulseServer> pulse = TestPulseServer::start(&failure, true);
    QVERIFY2(pulse, qPrintable(failure));
    const Answering answering;
    const ClosesEveryBox boxes(500);
    PlayerStage real;
    PlaylistRun run(real.show, real.sequencer, real.stage, UnopenedMixer());
    bool finished = false;
    connect(&run, &PlaylistRun::finished, this, [&finished] { finished = true; });
    const QList<PlaylistItem> items(2, stepsRow(FixtureKind::ColourStepsShort));
    QVERIFY(run.start(items));
    QVERIFY(WaitUntilOpened(real.show));
    QTRY_COMPARE(real.show.PlaybackState(), Playing);
    QTest::qWait(500);
    run.pause();
    QTRY_VERIFY(real.show.Paused());
    pulse.reset();
    QTest::qWait(1500);
    QVERIFY(real.stage.isVisible());
    run.resume();
    QTRY_VERIFY_WITH_TIMEOUT(finished, 30000);
    QTRY_VERIFY(!real.stage.isVisible());
    QVERIFY2(answering.worstMs() <= MostUnansweredMs,
             qPrintable(QString::number(answering.worstMs())));
    QVERIFY2(boxes.texts().size() == 1, qPrintable(boxes.texts().join(QLatin1String(" | "))));
}

KESTRUNE_XVFB_TEST_MAIN(TestSoundServerLoss, QApplication)
#include "tst_soundserverloss.moc"
