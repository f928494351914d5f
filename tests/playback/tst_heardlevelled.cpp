// Levelled as it is heard: a loud movie (a 1 kHz tone at -12 dBFS, -12 LUFS) and a quiet one (-32
// dBFS), played on the stage of a real X server to a real sound server (a private PulseAudio) and
// listened to through its monitor. With 「ラウドネスを揃える」 on, both are heard within 0.5 dB of
// each other and of the target's level, played one by one or as the rows of a run; with it off,
// each is heard at its own level, 20 dB apart, as before. The meter reads what is heard, and the
// loudness a level analysis gives is that of the sound heard.

#include "core/settingsstore.h"
#include "platform/loudnessmeasurer.h"
#include "platform/outputstage.h"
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
#include <algorithm>
#include <cmath>
#include <functional>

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
    OutputStage& output = OutputStage::instance();
    output.beginHeardLoudness();
    // The meter's reading, the largest of each movie's.
    int meterPeaks[2] = {0, 0};
    const auto playUntil = [&](const std::function<bool()>& over) {
        const double began = SteadyNowMs();
        while (!over() && SteadyNowMs() - began < 30000) {
            const OutputStage::Peaks peaks = output.takePeaks();
            const double into = playingFrom.isEmpty() ? -1 : SteadyNowMs() - playingFrom.last();
            if (real_->show.PlaybackState() == Playing && into >= ListenFromMs &&
                into <= ListenToMs)
                meterPeaks[playingFrom.size() - 1] = std::max(
                    {meterPeaks[playingFrom.size() - 1], int(peaks.left), int(peaks.right)});
            QTest::qWait(10);
        }
        return over();
    };
    const auto idle = [this] {
        return real_->show.PlaybackState() == Idle && !real_->stage.isVisible();
    };
    if (asRun) {
        QVERIFY(run_->start(items));
        QVERIFY(playUntil([&finished] { return finished; }));
    } else {
        for (const PlaylistItem& item : items) {
            real_->sequencer.MoviePlay(item.caption);
            QVERIFY(playUntil([this] { return real_->show.PlaybackState() != Idle; }));
            QVERIFY(playUntil(idle));
        }
    }
    QTest::qWait(300);
    const Loudness analysed = output.endHeardLoudness();
    QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(QLatin1String(" | "))));
    QCOMPARE(playingFrom.size(), 2);

    const double loud = heard->levelDb(playingFrom[0] + ListenFromMs, playingFrom[0] + ListenToMs);
    const double quiet = heard->levelDb(playingFrom[1] + ListenFromMs, playingFrom[1] + ListenToMs);
    const auto db = [](int peak) {
        return 20 * std::log10(peak / 32768.0);
    };
    const QString told =
        QStringLiteral("heard: loud %1 dBFS, quiet %2 dBFS (%3 dB apart); meter: %4 and %5 dBFS; "
                       "analysis: %6 LUFS, %7 dBTP")
            .arg(loud, 0, 'f', 2)
            .arg(quiet, 0, 'f', 2)
            .arg(loud - quiet, 0, 'f', 2)
            .arg(db(meterPeaks[0]), 0, 'f', 2)
            .arg(db(meterPeaks[1]), 0, 'f', 2)
            .arg(analysed.integrated, 0, 'f', 2)
            .arg(analysed.truePeak, 0, 'f', 2);
    qInfo("%s", qPrintable(told));
    const double loudTarget = levelled ? target : -12;
    const double quietTarget = levelled ? target : -32;
    QVERIFY2(std::abs(loud - loudTarget) <= MostOffDb, qPrintable(told));
    QVERIFY2(std::abs(quiet - quietTarget) <= MostOffDb, qPrintable(told));
    if (levelled)
        QVERIFY2(std::abs(loud - quiet) <= MostOffDb, qPrintable(told));
    // The meter shows the level heard, not the level of the file.
    QVERIFY2(std::abs(db(meterPeaks[0]) - loud) <= MostOffDb, qPrintable(told));
    QVERIFY2(std::abs(db(meterPeaks[1]) - quiet) <= MostOffDb, qPrintable(told));
    // The analysis gives the loudness of both together: the quiet one left out by the relative
    // gate when it is 20 dB below.
    QVERIFY2(analysed.measured(), qPrintable(told));
    QVERIFY2(std::abs(analysed.integrated - loudTarget) <= MostOffDb, qPrintable(told));
    // Each tone starts and stops at once: between the samples there, the sound reaches above the
    // sine's peak (0.5 to 1.4 dB seen, with the phase at the cut).
    QVERIFY2(analysed.truePeak >= loudTarget - MostOffDb && analysed.truePeak <= loudTarget + 2,
             qPrintable(told));
}

KESTRUNE_XVFB_TEST_MAIN(TestHeardLevelled, QApplication)
#include "tst_heardlevelled.moc"
