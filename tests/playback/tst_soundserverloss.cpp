// The sound server goes away while a movie plays: the operator is told why the movie ended, and
// the next movie plays.

#include "core/settingsstore.h"
#include "core/showstate.h"
#include "platform/mediaplayer.h"
#include "playback/blackwin.h"
#include "playback/sequencer.h"
#include "support/fixtures.h"
#include "support/modal.h"
#include "support/opened.h"
#include "support/playerstage.h"
#include "support/pulseserver.h"
#include "support/testenv.h"

#include <QtTest>

class TestSoundServerLoss : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void movieEndsWithAWord();
};

void TestSoundServerLoss::movieEndsWithAWord() {
    QString failure;
    std::unique_ptr<TestPulseServer> pulse = TestPulseServer::start(&failure);
    QVERIFY2(pulse, qPrintable(failure));
    TestEnvironment env;
    PlayerSettings.DirectDrawUse = false;
    PlayerSettings.WinSizeX = 320;
    PlayerSettings.WinSizeY = 240;
    PlayerStage real;
    auto& [show, stage, player, sequencer] = real;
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
    QCOMPARE(player.Error(), 0);
    QTest::keyClick(&stage, Qt::Key_Space);
    QCOMPARE(show.PlaybackState(), Idle);
}

QTEST_MAIN(TestSoundServerLoss)
#include "tst_soundserverloss.moc"
