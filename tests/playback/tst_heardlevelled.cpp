// Levelled as it is heard: a loud movie (a 1 kHz tone at -12 dBFS, -12 LUFS) and a quiet one (-32
// dBFS), played on the stage of a real X server to a real sound server (a private PulseAudio) and
// listened to through its monitor. With 「ラウドネスを揃える」 on, both are heard within 0.5 dB of
// each other and of the target's level, played one by one or as the rows of a run; with it off,
// each is heard at its own level, 20 dB apart, as before.

#include "core/settingsstore.h"
#include "platform/loudnessmeasurer.h"
#include "playback/levelling.h"
#include "playlist/playlistitem.h"
#include "playlist/playlistrun.h"
#include "support/fixtures.h"
#include "support/heardsound.h"
#include "support/mixerdouble.h"
#include "support/modal.h"
#include "support/playerstage.h"
#include "support/pulseserver.h"
#include "support/testenv.h"
#include "support/xserver.h"

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>
#include <cmath>

namespace {

constexpr double MostOffDb = 0.5;
// The part of each 3 s movie listened to: well inside its tone, clear of the start and the end.
constexpr double ListenFromMs = 700;
constexpr double ListenToMs = 2400;

PlaylistItem rowOf(FixtureKind kind) {
    return NewMovieItem(Fixture(kind), FixtureInfo(kind).lengthMs, QSize(160, 120), QSize(160, 120),
                        QPoint(0, 0), 100, 100);
}

} // namespace

class TestHeardLevelled : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void loudAndQuietHeardAtTheTarget_data();
    void loudAndQuietHeardAtTheTarget();

private:
    std::unique_ptr<TestPulseServer> pulse_;
    std::unique_ptr<TestEnvironment> env_;
    std::unique_ptr<LoudnessMeasurer> measurer_;
    std::unique_ptr<PlayerStage> real_;
    std::unique_ptr<MovieLevelling> levelling_;
    std::unique_ptr<PlaylistRun> run_;
};

void TestHeardLevelled::initTestCase() {
    QString failure;
    pulse_ = TestPulseServer::start(&failure, true);
    QVERIFY2(pulse_, qPrintable(failure));
    QVERIFY(!Fixture(FixtureKind::LoudTone).isEmpty());
    QVERIFY(!Fixture(FixtureKind::QuietTone).isEmpty());
}

void TestHeardLevelled::init() {
    env_ = std::make_unique<TestEnvironment>();
    UseSmallStage();
    measurer_ = std::make_unique<LoudnessMeasurer>();
    real_ = std::make_unique<PlayerStage>();
    // As at start-up: the output stage's rule for each movie's gain.
    levelling_ = std::make_unique<MovieLevelling>(*measurer_);
    run_ =
        std::make_unique<PlaylistRun>(real_->show, real_->sequencer, real_->stage, UnopenedMixer());
}

void TestHeardLevelled::cleanup() {
    run_.reset();
    levelling_.reset();
    real_.reset();
    measurer_.reset();
    env_.reset();
}

void TestHeardLevelled::loudAndQuietHeardAtTheTarget_data() {
    QTest::addColumn<bool>("asRun");    // the two as the rows of a run, else each by MoviePlay
    QTest::addColumn<bool>("levelled"); // LoudnessNorm
    QTest::addColumn<int>("target");    // LoudnessTarget

    QTest::newRow("single plays, levelled to -23 LUFS") << false << true << -23;
    QTest::newRow("a run, levelled to -23 LUFS") << true << true << -23;
    QTest::newRow("a run, levelled to -16 LUFS") << true << true << -16;
    QTest::newRow("single plays, levelling off") << false << false << -23;
    QTest::newRow("a run, levelling off") << true << false << -23;
}

void TestHeardLevelled::loudAndQuietHeardAtTheTarget() {
    QFETCH(bool, asRun);
    QFETCH(bool, levelled);
    QFETCH(int, target);
    PlayerSettings.LoudnessNorm = levelled;
    PlayerSettings.LoudnessTarget = target;
    const QList<PlaylistItem> items{rowOf(FixtureKind::LoudTone), rowOf(FixtureKind::QuietTone)};
    if (levelled) {
        // Measured beforehand, as when the movies were added to the list.
        QSignalSpy measured(measurer_.get(), &LoudnessMeasurer::measured);
        for (const PlaylistItem& item : items)
            measurer_->request(item.caption);
        QTRY_COMPARE_WITH_TIMEOUT(measured.size(), 2, 20000);
    }

    QString failure;
    std::unique_ptr<HeardSound> heard = HeardSound::start(*pulse_, &failure);
    QVERIFY2(heard, qPrintable(failure));
    QList<double> playingFrom;
    connect(&real_->show, &ShowState::playbackStateChanged, this,
            [&playingFrom](TPlaybackState state) {
                if (state == Playing)
                    playingFrom << SteadyNowMs();
            });
    bool finished = false;
    connect(run_.get(), &PlaylistRun::finished, this, [&finished] { finished = true; });
    const ClosesEveryBox boxes;
    auto idle = [this] {
        return real_->show.PlaybackState() == Idle && !real_->stage.isVisible();
    };
    if (asRun) {
        QVERIFY(run_->start(items));
        QTRY_VERIFY_WITH_TIMEOUT(finished, 30000);
    } else {
        for (const PlaylistItem& item : items) {
            real_->sequencer.MoviePlay(item.caption);
            QTRY_VERIFY_WITH_TIMEOUT(real_->show.PlaybackState() != Idle, 10000);
            QTRY_VERIFY_WITH_TIMEOUT(idle(), 15000);
        }
    }
    QTest::qWait(300);
    QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(QLatin1String(" | "))));
    QCOMPARE(playingFrom.size(), 2);

    const double loud = heard->levelDb(playingFrom[0] + ListenFromMs, playingFrom[0] + ListenToMs);
    const double quiet = heard->levelDb(playingFrom[1] + ListenFromMs, playingFrom[1] + ListenToMs);
    const QString told = QStringLiteral("heard: loud %1 dBFS, quiet %2 dBFS (%3 dB apart)")
                             .arg(loud, 0, 'f', 2)
                             .arg(quiet, 0, 'f', 2)
                             .arg(loud - quiet, 0, 'f', 2);
    qInfo("%s", qPrintable(told));
    if (levelled) {
        QVERIFY2(std::abs(loud - target) <= MostOffDb, qPrintable(told));
        QVERIFY2(std::abs(quiet - target) <= MostOffDb, qPrintable(told));
        QVERIFY2(std::abs(loud - quiet) <= MostOffDb, qPrintable(told));
    } else {
        QVERIFY2(std::abs(loud - -12) <= MostOffDb, qPrintable(told));
        QVERIFY2(std::abs(quiet - -32) <= MostOffDb, qPrintable(told));
    }
}

KESTRUNE_XVFB_TEST_MAIN(TestHeardLevelled, QApplication)
#include "tst_heardlevelled.moc"
