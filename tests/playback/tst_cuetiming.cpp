// A cued movie on air, watched over time on a real X server: the picture on the stage is read
// every few milliseconds while a movie whose colour changes every 2 s plays, with a real sound
// server (a private PulseAudio with a null sink) or, with KESTRUNE_TEST_SOUND=none, on the
// fallback sink. The start input starts the movie at once, and it ends its own length later,
// however long it was cued.

#include "core/settingsstore.h"
#include "core/showstate.h"
#include "platform/mediaplayer.h"
#include "playback/blackwin.h"
#include "playback/sequencer.h"
#include "support/fixtures.h"
#include "support/heardasseen.h"
#include "support/opened.h"
#include "support/playerstage.h"
#include "support/pulseserver.h"
#include "support/testenv.h"
#include "support/xserver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QtTest>

namespace {

using Seen = StepColour;

Seen classify(const QColor& c) {
    return StepColourOf(c);
}

} // namespace

class TestCueTiming : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void playsItsLengthFromTheKey_data();
    void playsItsLengthFromTheKey();

private:
    std::unique_ptr<TestPulseServer> pulse_;
    std::unique_ptr<TestEnvironment> env_;
    std::unique_ptr<PlayerStage> real_;
};

void TestCueTiming::initTestCase() {
    if (qEnvironmentVariable("KESTRUNE_TEST_SOUND") != QLatin1String("none")) {
        QString failure;
        pulse_ = TestPulseServer::start(&failure);
        QVERIFY2(pulse_, qPrintable(failure));
    }
    QVERIFY(!Fixture(FixtureKind::ColourSteps).isEmpty());
}

void TestCueTiming::init() {
    env_ = std::make_unique<TestEnvironment>();
    PlayerSettings.DirectDrawUse = false;
    PlayerSettings.WinSizeX = 320;
    PlayerSettings.WinSizeY = 240;
    PlayerSettings.MovieAuto = true;
    real_ = std::make_unique<PlayerStage>();
}

void TestCueTiming::cleanup() {
    real_.reset();
    env_.reset();
}

void TestCueTiming::playsItsLengthFromTheKey_data() {
    QTest::addColumn<int>("cueMs");
    QTest::newRow("started at once") << -1;
    QTest::newRow("cued 1 s") << 1000;
    QTest::newRow("cued 5 s") << 5000;
}

void TestCueTiming::playsItsLengthFromTheKey() {
    QFETCH(int, cueMs);
    PlayerSettings.KeyWait = cueMs >= 0;
    QElapsedTimer clock;
    real_->sequencer.MoviePlay(Fixture(FixtureKind::ColourSteps));
    QVERIFY(WaitUntilOpened(real_->show));
    if (cueMs >= 0) {
        QCOMPARE(real_->show.PlaybackState(), Cued);
        QVERIFY(QTest::qWaitForWindowExposed(&real_->stage));
        QTest::qWait(cueMs);
        // Cued, the television shows black.
        QCOMPARE(classify(QGuiApplication::primaryScreen()
                              ->grabWindow(0, 160, 120, 1, 1)
                              .toImage()
                              .pixelColor(0, 0)),
                 Seen::Black);
        QTest::keyClick(&real_->stage, Qt::Key_Space);
    }
    clock.start();
    QCOMPARE(real_->show.PlaybackState(), Playing);

    // When each colour was first seen in the middle of the stage, and when the stage went.
    QMap<Seen, qint64> firstSeen;
    qint64 stageGone = -1;
    while (clock.elapsed() < 10000) {
        const QColor centre = QGuiApplication::primaryScreen()
                                  ->grabWindow(0, 160, 120, 1, 1)
                                  .toImage()
                                  .pixelColor(0, 0);
        const Seen seen = classify(centre);
        if (!firstSeen.contains(seen))
            firstSeen[seen] = clock.elapsed();
        if (!real_->stage.isVisible()) {
            stageGone = clock.elapsed();
            break;
        }
        QTest::qWait(20);
    }
    const QString seen = QStringLiteral("red %1, green %2, blue %3, gone %4 ms after the start")
                             .arg(firstSeen.value(Seen::Red, -1))
                             .arg(firstSeen.value(Seen::Green, -1))
                             .arg(firstSeen.value(Seen::Blue, -1))
                             .arg(stageGone);
    qInfo("%s", qPrintable(seen));
    QVERIFY2(firstSeen.value(Seen::Red, -1) >= 0 && firstSeen[Seen::Red] <= 300, qPrintable(seen));
    QVERIFY2(std::abs(firstSeen.value(Seen::Green, -1) - 2000) <= 200, qPrintable(seen));
    QVERIFY2(std::abs(firstSeen.value(Seen::Blue, -1) - 4000) <= 200, qPrintable(seen));
    QVERIFY2(std::abs(stageGone - 6000) <= 300, qPrintable(seen));
}

KESTRUNE_XVFB_TEST_MAIN(TestCueTiming, QApplication)

#include "tst_cuetiming.moc"
