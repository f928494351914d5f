#include "platform/gstptr.h"
#include "platform/mediaplayer.h"
#include "platform/outputstage.h"
#include "support/fixtures.h"
#include "support/opened.h"
#include "support/testenv.h"

#include <QDir>
#include <QEventLoop>
#include <QLockFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <future>
#include <thread>

namespace {

QString fixture(FixtureKind kind) {
    const QString path = Fixture(kind);
    if (path.isEmpty())
        qFatal("a fixture could not be made");
    return path;
}

// Forgets whatever was heard before.
void drainPeaks() {
    OutputStage::instance().takePeaks();
}

// One reading of the peaks, and the position of the sound being played when it was taken: the
// checks compare what was read with what was playing, so a busy machine that reads late or
// seldom reads different moments but never makes a right reading look wrong.
struct Reading {
    qint64 positionMs;      // just before the reading
    qint64 positionAfterMs; // just after it
    OutputStage::Peaks peaks;
};

struct Run {
    QList<Reading> readings;
    bool ended = false;
};

// Runs the event loop for the time given, or until the condition holds; the loop is not put to
// sleep between events (QTest::qWait would), so fast timers keep their pace.
bool runLoop(int ms, const std::function<bool()>& until = {}) {
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (until && until())
            loop.quit();
    });
    limit.start(ms);
    check.start(5);
    loop.exec();
    return until && until();
}

// Plays the fixture to its end while reading the peaks every intervalMs.
Run readWhilePlaying(FixtureKind kind, int intervalMs) {
    TMediaPlayer player;
    player.setFileName(fixture(kind));
    OpenAndWait(player);
    if (player.failure())
        qFatal("the fixture does not open");
    Run run;
    QList<Reading>& readings = run.readings;
    QObject::connect(&player, &TMediaPlayer::OnNotify, [&] { run.ended = true; });
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(intervalMs);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 before = player.Position();
        const OutputStage::Peaks peaks = OutputStage::instance().takePeaks();
        if (!run.ended)
            readings.append({before, player.Position(), peaks});
    });
    drainPeaks();
    player.setNotify(true);
    player.Play();
    timer.start();
    if (!runLoop(60000, [&] { return run.ended; }))
        qFatal("the play did not end");
    runLoop(150); // what is still on its way to be heard
    timer.stop();
    player.Close();
    return run;
}

OutputStage::Peaks largest(const QList<Reading>& readings) {
    OutputStage::Peaks most;
    for (const Reading& r : readings) {
        most.left = std::max(most.left, r.peaks.left);
        most.right = std::max(most.right, r.peaks.right);
    }
    return most;
}

double volumeOf(GstElement* bin, const char* name) {
    gst::Owned<GstElement> element = gst::adopt(gst_bin_get_by_name(GST_BIN(bin), name));
    double volume = -1;
    if (element)
        g_object_get(element.get(), "volume", &volume, nullptr);
    return volume;
}

} // namespace

class TestOutputStage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void silentWhileNothingPlays();
    void peaksFollowEachChannel_data();
    void peaksFollowEachChannel();
    void burstIsSeenByFastAndSlowReaders_data();
    void burstIsSeenByFastAndSlowReaders();
    void peaksAreMeasuredBeforeTheGains();
    void gainsReachEverySinkAndAreKept();
    void eachSinkKeepsTheLevellingGainOfItsFile_data();
    void eachSinkKeepsTheLevellingGainOfItsFile();
    void slowGainsFileHoldsUpNoReading();
    void stopSilencesAtOnce();

private:
    std::unique_ptr<TestEnvironment> env_;
};

void TestOutputStage::init() {
    env_.reset(); // gives the old folders back before new ones are set
    env_ = std::make_unique<TestEnvironment>();
    OutputStage::instance().setWaveGain(1.0);
    OutputStage::instance().setMasterGain(1.0);
}

void TestOutputStage::silentWhileNothingPlays() {
    drainPeaks();
    QTest::qWait(30);
    OutputStage::Peaks peaks = OutputStage::instance().takePeaks();
    QCOMPARE(peaks.left, 0);
    QCOMPARE(peaks.right, 0);
    // Opened and ready, but not playing: nothing is heard.
    TMediaPlayer player;
    player.setFileName(fixture(FixtureKind::AudioOnly));
    OpenAndWait(player);
    QVERIFY2(!player.failure(), qPrintable(player.failure().text));
    QTest::qWait(300);
    peaks = OutputStage::instance().takePeaks();
    QCOMPARE(peaks.left, 0);
    QCOMPARE(peaks.right, 0);
}

void TestOutputStage::peaksFollowEachChannel_data() {
    QTest::addColumn<int>("interval");
    QTest::newRow("20 ms, as the level intervals") << 20;
    QTest::newRow("1 ms, faster than them") << 1;
}

void TestOutputStage::peaksFollowEachChannel() {
    QFETCH(int, interval);
    const QList<Reading> readings = readWhilePlaying(FixtureKind::AudioOnly, interval).readings;
    const OutputStage::Peaks most = largest(readings);
    QVERIFY2(std::abs(most.left - 16384) <= 64, qPrintable(QString::number(most.left)));
    QVERIFY2(std::abs(most.right - 8192) <= 64, qPrintable(QString::number(most.right)));
    // The sound lasts two seconds and the readings say so: every reading taken while it played
    // is loud, however fast they come, up to its end.
    qsizetype during = 0;
    qsizetype nearTheEnd = 0;
    for (const Reading& r : readings) {
        if (r.positionMs < 40 || r.positionAfterMs > 1960)
            continue;
        ++during;
        if (r.positionMs >= 1500)
            ++nearTheEnd;
        QVERIFY2(r.peaks.left > 8000, qPrintable(QString::number(r.positionMs)));
    }
    QVERIFY(during > 0);
    QVERIFY(nearTheEnd > 0);
    drainPeaks();
    QTest::qWait(30);
    const OutputStage::Peaks after = OutputStage::instance().takePeaks();
    QCOMPARE(after.left, 0);
    QCOMPARE(after.right, 0);
}

void TestOutputStage::burstIsSeenByFastAndSlowReaders_data() {
    QTest::addColumn<int>("interval");
    QTest::newRow("1 ms") << 1;
    QTest::newRow("100 ms") << 100;
}

void TestOutputStage::burstIsSeenByFastAndSlowReaders() {
    QFETCH(int, interval);
    const Run run = readWhilePlaying(FixtureKind::Burst, interval);
    const QList<Reading>& readings = run.readings;
    const auto isHeard = [](const Reading& r) {
        return r.peaks.left != 0 || r.peaks.right != 0;
    };
    const auto first = std::find_if(readings.begin(), readings.end(), isHeard);
    QVERIFY(first != readings.end());
    QList<Reading> heard;
    std::copy_if(readings.begin(), readings.end(), std::back_inserter(heard), isHeard);
    // Mono: the same on both channels, at the burst's level.
    const OutputStage::Peaks most = largest(heard);
    QCOMPARE(most.left, most.right);
    QVERIFY2(std::abs(most.left - 16384) <= 64, qPrintable(QString::number(most.left)));
    // Heard when it plays, from 0.500 to 0.510 s, not when it was decoded: shown once the level
    // interval that holds it (0.500 to 0.520 s) has played, so never before the burst, and by the
    // first reading after that.
    QVERIFY2(first->positionAfterMs >= 510, qPrintable(QString::number(first->positionAfterMs)));
    if (first != readings.begin())
        QVERIFY2(std::prev(first)->positionMs < 545,
                 qPrintable(QString::number(std::prev(first)->positionMs)));
    // One short burst: a reading shows it only when the span since the reading before holds
    // its interval, or the wait for a late report after it.
    for (auto r = std::next(first); r != readings.end(); ++r)
        QVERIFY2(!isHeard(*r) || std::prev(r)->positionMs <= 540 + 60 + 10,
                 qPrintable(QString::number(std::prev(r)->positionMs)));
}

void TestOutputStage::peaksAreMeasuredBeforeTheGains() {
    OutputStage::instance().setWaveGain(0.25);
    OutputStage::instance().setMasterGain(0.5);
    const OutputStage::Peaks most = largest(readWhilePlaying(FixtureKind::AudioOnly, 20).readings);
    QVERIFY2(std::abs(most.left - 16384) <= 64, qPrintable(QString::number(most.left)));
    QVERIFY2(std::abs(most.right - 8192) <= 64, qPrintable(QString::number(most.right)));
}

void TestOutputStage::gainsReachEverySinkAndAreKept() {
    OutputStage& stage = OutputStage::instance();
    gst::ensureInitialized();
    gst::Owned<GstElement> first = gst::sink(stage.createAudioSink());
    QVERIFY(first);
    stage.setWaveGain(0.5);
    gst::Owned<GstElement> second = gst::sink(stage.createAudioSink());
    QCOMPARE(volumeOf(first.get(), "wave"), 0.5);
    QCOMPARE(volumeOf(second.get(), "wave"), 0.5);
    QCOMPARE(volumeOf(second.get(), "master"), 1.0);
    stage.setMasterGain(0.75);
    QCOMPARE(volumeOf(first.get(), "master"), 0.75);
    QCOMPARE(volumeOf(second.get(), "master"), 0.75);
    stage.setWaveGain(2.0); // clamped
    QCOMPARE(stage.waveGain(), 1.0);
    stage.setWaveGain(0.3);
    // Kept as platform state under $XDG_STATE_HOME, for the next run.
    QSettings kept(env_->stateHome() + QStringLiteral("/Quillmoor/KestruneOutput.conf"),
                   QSettings::IniFormat);
    QCOMPARE(kept.value(QStringLiteral("WaveGain")).toDouble(), 0.3);
    QCOMPARE(kept.value(QStringLiteral("MasterGain")).toDouble(), 0.75);
}

// Storing a gain waits for the disk outside the lock that the sound's streaming threads take for
// every level message: a settings file held up (here by another writer's lock) stalls no reading.
void TestOutputStage::eachSinkKeepsTheLevellingGainOfItsFile_data() {
    QTest::addColumn<bool>("rule");
    QTest::addColumn<double>("given"); // what the rule gives for the file
    QTest::addColumn<double>("gain");  // the bin's levelling volume
    QTest::newRow("no rule: unity") << false << 0.0 << 1.0;
    QTest::newRow("lowered") << true << 0.25 << 0.25;
    QTest::newRow("raised") << true << 2.5 << 2.5;
    QTest::newRow("raised at most 20 dB") << true << 50.0 << 10.0;
    QTest::newRow("never negative") << true << -1.0 << 0.0;
}

void TestOutputStage::eachSinkKeepsTheLevellingGainOfItsFile() {
    QFETCH(bool, rule);
    QFETCH(double, given);
    QFETCH(double, gain);
    OutputStage& stage = OutputStage::instance();
    gst::ensureInitialized();
    QString asked;
    if (rule)
        stage.setLevellingRule([&](const QString& file) {
            asked = file;
            return given;
        });
    gst::Owned<GstElement> bin = gst::sink(stage.createAudioSink(QStringLiteral("/movies/a.avi")));
    stage.setLevellingRule({});
    QCOMPARE(asked, rule ? QStringLiteral("/movies/a.avi") : QString());
    QCOMPARE(volumeOf(bin.get(), "levelling"), gain);
    QCOMPARE(stage.levellingGain(bin.get()), gain);
    // A bin made afterwards, and the volumes set meanwhile, leave it as it was made.
    gst::Owned<GstElement> next = gst::sink(stage.createAudioSink(QStringLiteral("/movies/b.avi")));
    stage.setWaveGain(0.5);
    QCOMPARE(volumeOf(bin.get(), "levelling"), gain);
    QCOMPARE(volumeOf(next.get(), "levelling"), 1.0);
}

void TestOutputStage::slowGainsFileHoldsUpNoReading() {
    OutputStage& stage = OutputStage::instance();
    const QString folder = env_->stateHome() + QStringLiteral("/Quillmoor");
    QVERIFY(QDir().mkpath(folder));
    QLockFile otherWriter(folder + QStringLiteral("/KestruneOutput.conf.lock"));
    QVERIFY(otherWriter.lock());
    std::thread writer([&stage] { stage.setWaveGain(0.4); });
    QTest::qWait(300);
    // A level reading, as the streaming threads make them.
    std::future<double> reading =
        std::async(std::launch::async, [&stage] { return stage.waveGain(); });
    const bool answered =
        reading.wait_for(std::chrono::milliseconds(500)) == std::future_status::ready;
    otherWriter.unlock();
    writer.join();
    QVERIFY2(answered, "a reading waited for the gains file");
    QCOMPARE(reading.get(), 0.4);
    QSettings kept(folder + QStringLiteral("/KestruneOutput.conf"), QSettings::IniFormat);
    QCOMPARE(kept.value(QStringLiteral("WaveGain")).toDouble(), 0.4);
}

void TestOutputStage::stopSilencesAtOnce() {
    TMediaPlayer player;
    player.setFileName(fixture(FixtureKind::AudioOnly));
    OpenAndWait(player);
    player.Play();
    QTRY_VERIFY_WITH_TIMEOUT(OutputStage::instance().takePeaks().left > 8000, 20000);
    player.Stop();
    drainPeaks();
    QTest::qWait(100);
    QCOMPARE(OutputStage::instance().takePeaks().left, 0);
    player.Play();
    QTRY_VERIFY_WITH_TIMEOUT(OutputStage::instance().takePeaks().left > 8000, 20000);
    player.Close();
    drainPeaks();
    QTest::qWait(50);
    QCOMPARE(OutputStage::instance().takePeaks().left, 0);
}

QTEST_MAIN(TestOutputStage)
#include "tst_outputstage.moc"
