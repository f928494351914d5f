// A movie whose file is slow to answer (a sleeping disk, a share far away) opens in the background:
// the interface goes on answering, the stop input gives the open up, and a file that never
// answers is given up with a word. The files are served by a source that waits before it opens.

#include "core/settingsstore.h"
#include "core/showstate.h"
#include "platform/mediaplayer.h"
#include "playback/blackwin.h"
#include "playback/sequencer.h"
#include "support/fixtures.h"
#include "support/modal.h"
#include "support/opened.h"
#include "support/playerstage.h"
#include "support/shownimage.h"
#include "support/slowfilesrc.h"
#include "support/testenv.h"
#include "support/xserver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QtTest>

namespace {

// The longest time the interface thread did not answer while it was watched.
class AnswerWatch : public QObject {
public:
    AnswerWatch() {
        ticks_.setInterval(10);
        connect(&ticks_, &QTimer::timeout, this,
                [this] { longest_ = std::max(longest_, sinceLast_.restart()); });
        sinceLast_.start();
        ticks_.start();
    }
    qint64 longestMs() const { return std::max(longest_, sinceLast_.elapsed()); }

private:
    QTimer ticks_;
    QElapsedTimer sinceLast_;
    qint64 longest_ = 0;
};

} // namespace

class TestSlowOpen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void interfaceAnswersWhileTheFileIsSlow_data();
    void interfaceAnswersWhileTheFileIsSlow();
    void stopInputGivesUpTheOpen();
    void infoDuringTheOpenEndsThePlay();
    void fileThatNeverAnswersIsGivenUp();

private:
    std::unique_ptr<TestEnvironment> env_;
    std::unique_ptr<PlayerStage> real_;
    QString movie_;
};

void TestSlowOpen::init() {
    ClearModalActions();
    movie_ = Fixture(FixtureKind::SolidColour);
    QVERIFY(!movie_.isEmpty());
    env_ = std::make_unique<TestEnvironment>();
    PlayerSettings.DirectDrawUse = false;
    PlayerSettings.WinSizeX = 320;
    PlayerSettings.WinSizeY = 240;
    PlayerSettings.MovieAuto = false;
    PlayerSettings.MovieShowX = 0;
    PlayerSettings.MovieShowY = 0;
    PlayerSettings.MovieSizeX = 320;
    PlayerSettings.MovieSizeY = 240;
    real_ = std::make_unique<PlayerStage>();
}

void TestSlowOpen::cleanup() {
    UseSlowFileSource(0);
    real_.reset();
    env_.reset();
    QCOMPARE(PendingModalActions(), 0);
}

void TestSlowOpen::interfaceAnswersWhileTheFileIsSlow_data() {
    QTest::addColumn<bool>("automatic");
    QTest::newRow("at the stored placement: the black stage is up meanwhile") << false;
    QTest::newRow("placed automatically: the stage comes with the movie") << true;
}

// A file that answers after 5 s plays then, and the interface answered all along.
void TestSlowOpen::interfaceAnswersWhileTheFileIsSlow() {
    QFETCH(bool, automatic);
    PlayerSettings.MovieAuto = automatic;
    UseSlowFileSource(5000);
    AnswerWatch watch;
    QElapsedTimer sinceCall;
    sinceCall.start();
    real_->sequencer.MoviePlay(movie_);
    QVERIFY2(sinceCall.elapsed() < 500, qPrintable(QString::number(sinceCall.elapsed())));
    QCOMPARE(real_->show.PlaybackState(), Opening);
    QCOMPARE(real_->stage.isVisible(), !automatic);
    QTRY_COMPARE_WITH_TIMEOUT(real_->show.PlaybackState(), Playing, 9000);
    QVERIFY2(sinceCall.elapsed() >= 4900, qPrintable(QString::number(sinceCall.elapsed())));
    QVERIFY2(watch.longestMs() < 300, qPrintable(QString::number(watch.longestMs())));
    QVERIFY(real_->stage.isVisible());
    // The movie's picture on the stage.
    QTRY_VERIFY_WITH_TIMEOUT(ShownImage(&real_->stage).pixelColor(160, 120) != QColor(Qt::black),
                             3000);
    QTest::keyClick(&real_->stage, Qt::Key_Space);
    QCOMPARE(real_->show.PlaybackState(), Idle);
}

// The stop input during the open takes the stage down at once; the file's late answer changes
// nothing.
void TestSlowOpen::stopInputGivesUpTheOpen() {
    UseSlowFileSource(3000);
    QSignalSpy ended(&real_->sequencer, &PlaybackSequencer::playEnded);
    real_->sequencer.MoviePlay(movie_);
    QCOMPARE(real_->show.PlaybackState(), Opening);
    QTest::qWait(300);
    QVERIFY(real_->stage.isVisible());
    QTest::keyClick(&real_->stage, Qt::Key_Space);
    QCOMPARE(real_->show.PlaybackState(), Idle);
    QVERIFY(!real_->stage.isVisible());
    QCOMPARE(ended.count(), 1);
    QVERIFY(!real_->player.isOpen());
    // The file answers meanwhile: nothing plays, nothing is said.
    QTest::qWait(4000);
    QCOMPARE(real_->show.PlaybackState(), Idle);
    QVERIFY(!real_->stage.isVisible());
    QVERIFY(!real_->player.isOpen());
    QVERIFY(!QApplication::activeModalWidget());

    // The next movie plays as ever.
    UseSlowFileSource(0);
    real_->sequencer.MoviePlay(movie_);
    QTRY_COMPARE_WITH_TIMEOUT(real_->show.PlaybackState(), Playing, 5000);
    QTest::keyClick(&real_->stage, Qt::Key_Space);
}

// The information command takes the player for a look at another file while the movie still
// opens: the play is over, as when the command closes a playing movie, and nothing is left waiting.
void TestSlowOpen::infoDuringTheOpenEndsThePlay() {
    UseSlowFileSource(3000);
    QSignalSpy ended(&real_->sequencer, &PlaybackSequencer::playEnded);
    real_->sequencer.MoviePlay(movie_);
    QTest::qWait(300);
    UseSlowFileSource(0);
    real_->player.setFileName(Fixture(FixtureKind::MotionJpegAvi));
    OpenAndWait(real_->player);
    QVERIFY2(!real_->player.failure(), qPrintable(real_->player.failure().text));
    QTRY_COMPARE(real_->show.PlaybackState(), Idle);
    QVERIFY(!real_->stage.isVisible());
    QCOMPARE(ended.count(), 1);
    real_->player.Close();
    // The slow file's late answer changes nothing.
    QTest::qWait(3500);
    QCOMPARE(real_->show.PlaybackState(), Idle);
    QVERIFY(!real_->stage.isVisible());
}

// A file with no answer in 10 s is given up: the operator is told which, and the interface
// answered meanwhile.
void TestSlowOpen::fileThatNeverAnswersIsGivenUp() {
    UseSlowFileSource(15000);
    AnswerWatch watch;
    QStringList texts;
    PressOnNextModal(QStringLiteral("OK"), &texts);
    QElapsedTimer sinceCall;
    sinceCall.start();
    real_->sequencer.MoviePlay(movie_);
    QTRY_COMPARE_WITH_TIMEOUT(PendingModalActions(), 0, 13000);
    const qint64 saidAfter = sinceCall.elapsed();
    // The wait is timed coarsely: up to 5 % early.
    QVERIFY2(saidAfter >= 9400 && saidAfter < 12000, qPrintable(QString::number(saidAfter)));
    QVERIFY2(watch.longestMs() < 300, qPrintable(QString::number(watch.longestMs())));
    QVERIFY2(texts.value(1).contains(QFileInfo(movie_).fileName()) &&
                 texts.value(1).contains(QStringLiteral("10 秒待っても")),
             qPrintable(texts.join(QLatin1Char('|'))));
    QTRY_COMPARE(real_->show.PlaybackState(), Idle);
    QVERIFY(!real_->stage.isVisible());
}

KESTRUNE_TEST_MAIN_ON_X_WHEN_ASKED(TestSlowOpen)
#include "tst_slowopen.moc"
