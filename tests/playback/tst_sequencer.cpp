/*
 * Drives the real playback sequencer, a real media player and the black stage through whole plays
 * of generated movie fixtures, then checks the show state, whether the stage is visible, the
 * picture panel's geometry and pixels grabbed from the stage. Each test starts from a fresh
 * environment and player stage built in init. play() gives a path to the sequencer and waits until
 * the open has finished. Keys and mouse clicks sent to the stage start cued movies, stop plays and
 * release holds. Modal dialogs are answered by actions armed beforehand. A handler connected in
 * init counts the analyses that playEnded ends.
 */
#include "core/settingsstore.h"
#include "core/showstate.h"
#include "platform/mediaplayer.h"
#include "playback/blackwin.h"
#include "playback/sequencer.h"
#include "support/fixtures.h"
#include "support/modal.h"
#include "support/opened.h"
#include "support/placementwatch.h"
#include "support/playerstage.h"
#include "support/shownimage.h"
#include "support/testenv.h"
#include "support/xserver.h"

#include <QApplication>
#include <QWindow>
#include <QtTest>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Counts how often a widget is shown.
class ShowCounter : public QObject {
public:
    int shows = 0;
    // Counts Show events for whatever object the filter is installed on; returning false lets
    // every event go on to the widget, so counting changes nothing the stage does.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show)
            ++shows;
        return false;
    }
};

// How often a file is opened while it is watched.
class OpenCounter {
public:
    // The descriptor is non-blocking, so opens() can drain whatever is queued without waiting. If
    // inotify_init1 or inotify_add_watch fails, the stored value is negative, which watching()
    // reports.
    explicit OpenCounter(const QString& path)
        : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
          // Closes too: events alike in a row are merged into one.
          watch_(inotify_add_watch(fd_, QFile::encodeName(path).constData(), IN_OPEN | IN_CLOSE)) {}
    ~OpenCounter() { ::close(fd_); }
    bool watching() const { return fd_ >= 0 && watch_ >= 0; }
    // Reads every queued event and adds the IN_OPEN ones to a running total, so each call returns
    // all opens since construction, not just the new ones. On a non-blocking descriptor, read
    // returns -1 once the queue is empty, which ends the loop.
    int opens() {
        // Aligned for inotify_event, because the records are read in place through a cast.
        alignas(inotify_event) char buffer[4096];
        ssize_t length;
        while ((length = ::read(fd_, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->mask & IN_OPEN)
                    ++opens_;
                // Each record is a fixed header followed by len bytes of name, so the next record
                // starts that far on.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return opens_;
    }

private:
    int fd_;
    int watch_;
    int opens_ = 0;
};

// True when every channel of the two colours differs by at most the tolerance, which allows for
// colour conversion and scaling of decoded frames.
bool near(const QColor& a, const QColor& b, int tolerance = 24) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

class TestSequencer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void automaticPlacementFillsTheStage_data();
    void automaticPlacementFillsTheStage();
    void movieFileIsOpenedOnce_data();
    void movieFileIsOpenedOnce();
    void endOfPlayReturnsToIdleAndHidesTheStage();
    void keyWaitCuesUntilAKey();
    void afterKeyHoldsTheStageUntilAKey();
    void keyOrClickStopsPlay_data();
    void keyOrClickStopsPlay();
    void secondMovieReplacesThePlayingOne();
    void movieThatCannotBeOpened_data();
    void movieThatCannotBeOpened();
    void moreItemsKeepTheStageUp();
    void failedOpenEndsThePlayItReplaced_data();
    void failedOpenEndsThePlayItReplaced();
    void cuedMovieReplacingAnotherStartsAtTheKey_data();
    void cuedMovieReplacingAnotherStartsAtTheKey();
    void settingsSwitchedMeanwhileStrandNothing_data();
    void settingsSwitchedMeanwhileStrandNothing();

private:
    void play(const QString& path);
    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<PlayerStage> real;
    ShowCounter stageShows;
    int analysesFinished = 0;
};

void TestSequencer::init() {
    // Clears modal actions left by a test that failed before using them, so they cannot answer a
    // dialog in this test.
    ClearModalActions();
    env = std::make_unique<TestEnvironment>();
    PlayerSettings.DirectDrawUse = false;
    real = std::make_unique<PlayerStage>();
    stageShows.shows = 0;
    // The counter is reset and installed again for each new stage, so stageShows counts only the
    // shows in the current test.
    real->stage.installEventFilter(&stageShows);
    analysesFinished = 0;
    // As the level meter does: the end of a play ends an armed analysis.
    connect(&real->sequencer, &PlaybackSequencer::playEnded, this, [this] {
        // Only a play that ends while an analysis is armed counts; clearing the flag means one
        // analysis is never counted twice.
        if (real->show.AnalysisArmed()) {
            ++analysesFinished;
            real->show.setAnalysisArmed(false);
        }
    });
}

void TestSequencer::cleanup() {
    // A style sheet set by a data row would otherwise stay on the application for the tests that
    // follow.
    qApp->setStyleSheet(QString());
    // The stage goes before the environment it was built in, the reverse of the order in init.
    real.reset();
    env.reset();
}

void TestSequencer::play(const QString& path) {
    // A failed check here returns only from this helper; QtTest still marks the test as failed,
    // but the calling test goes on running.
    QVERIFY2(!path.isEmpty(), "fixture could not be made");
    real->sequencer.MoviePlay(path);
    // Waits until the show state reports the open as done; the checks that follow rely on the
    // movie having been opened.
    QVERIFY(WaitUntilOpened(real->show));
}

void TestSequencer::automaticPlacementFillsTheStage_data() {
    QTest::addColumn<FixtureKind>("kind");
    QTest::addColumn<QRect>("movieArea");
    // The application's style sheet, as a dark desktop theme gives one.
    QTest::addColumn<QString>("styleSheet");
    QTest::newRow("160x120 at factor 4")
        << FixtureKind::SolidColour << QRect(0, 0, 640, 480) << QString();
    QTest::newRow("352x240 centred")
        << FixtureKind::MpegProgram << QRect(144, 120, 352, 240) << QString();
    QTest::newRow("352x240 centred on a dark desktop")
        << FixtureKind::MpegProgram << QRect(144, 120, 352, 240)
        << QStringLiteral("QWidget { background-color: #2b2b2b; color: #e0e0e0; }");
    // 160 x 120 frames of pixels twice as wide as high show as 320 x 120; the whole factor 2 gives
    // 640 x 240, centred at y = (480-240)/2 = 120.
    QTest::newRow("160x120 of 2:1 pixels at factor 2")
        << FixtureKind::AnamorphicCheckerboard << QRect(0, 120, 640, 240) << QString();
    QTest::newRow("2:1 pixels at factor 2 on a dark desktop")
        << FixtureKind::AnamorphicCheckerboard << QRect(0, 120, 640, 240)
        << QStringLiteral("* { background: #2b2b2b; }");
    // Factor 3 leaves the width at 639, one pixel short of the stage, and centres the height at y
    // = 60.
    QTest::newRow("16:9 MPEG-2 of 4:3 pixels at factor 3")
        << FixtureKind::AnamorphicMpeg << QRect(0, 60, 639, 360) << QString();
}

void TestSequencer::automaticPlacementFillsTheStage() {
    QFETCH(FixtureKind, kind);
    QFETCH(QRect, movieArea);
    QFETCH(QString, styleSheet);
    // The style sheet is set before the play, so a background it paints could show through the
    // black around the picture.
    qApp->setStyleSheet(styleSheet);
    // The placement found, told for the options to show next.
    const PlacementWatch placement(real->sequencer);
    play(Fixture(kind));
    QCOMPARE(real->show.PlaybackState(), Playing);
    QVERIFY(real->stage.isVisible());
    QCOMPARE(real->stage.Panel1->geometry(), movieArea);
    QCOMPARE(placement.found(), movieArea);
    // Pixels of the picture inside the movie area, black around it.
    const QPoint inside = movieArea.topLeft() + QPoint(3, 3);
    // The first frame arrives asynchronously after the open, so the test waits up to five seconds
    // for the picture before grabbing it.
    QTRY_VERIFY_WITH_TIMEOUT(ShownImage(&real->stage).pixelColor(inside) != QColor(Qt::black),
                             5000);
    const QImage shot = ShownImage(&real->stage);
    if (kind == FixtureKind::SolidColour) {
        // The four corners and the centre: at factor 4 the solid colour must fill the whole 640 x
        // 480 stage.
        for (QPoint p :
             {QPoint(0, 0), QPoint(639, 0), QPoint(0, 479), QPoint(639, 479), QPoint(320, 240)})
            QVERIFY2(near(shot.pixelColor(p), FixtureSolidColour),
                     qPrintable(shot.pixelColor(p).name()));
    } else if (kind == FixtureKind::AnamorphicCheckerboard) {
        // Every frame pixel a block of 4 x 2: twice as wide as high, as the movie is meant.
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                const QPoint p(x, y);
                const QColor expected =
                    movieArea.contains(p)
                        ? FixtureCheckerColours[(x / 4 + (y - movieArea.y()) / 2) % 2]
                        : QColor(Qt::black);
                if (shot.pixelColor(p) != expected)
                    QFAIL(qPrintable(QStringLiteral("pixel %1, %2 is %3")
                                         .arg(x)
                                         .arg(y)
                                         .arg(shot.pixelColor(p).name())));
            }
        }
    } else {
        // Black just above and below the area, and beside it where the stage leaves room.
        const QPoint above(movieArea.center().x(), movieArea.top() - 1);
        const QPoint below(movieArea.center().x(), movieArea.bottom() + 1);
        QCOMPARE(shot.pixelColor(above), QColor(Qt::black));
        QCOMPARE(shot.pixelColor(below), QColor(Qt::black));
        if (movieArea.left() > 0)
            QCOMPARE(shot.pixelColor(movieArea.topLeft() - QPoint(1, 1)), QColor(Qt::black));
    }
}

void TestSequencer::movieFileIsOpenedOnce_data() {
    QTest::addColumn<bool>("movieAuto");
    QTest::newRow("placed automatically") << true;
    QTest::newRow("at the stored placement") << false;
}

// The natural size is read from the device that plays: the file is not opened a second time.
void TestSequencer::movieFileIsOpenedOnce() {
    QFETCH(bool, movieAuto);
    // Both rows must come out equal: with automatic placement the natural size must come from the
    // playing device and not from another open.
    PlayerSettings.MovieAuto = movieAuto;
    // Cueing holds the movie until the key, so the sequencer's opens are done before playback
    // begins.
    PlayerSettings.KeyWait = true;
    const QString movie = Fixture(FixtureKind::SolidColour);
    // GStreamer's own reading opens the file more than once for one device.
    int opensOfOneDevice = 0;
    {
        OpenCounter counter(movie);
        QVERIFY(counter.watching());
        TMediaPlayer device;
        device.setFileName(movie);
        OpenAndWait(device);
        QVERIFY2(!device.failure(), qPrintable(device.failure().text));
        device.Close();
        // The opens from one device open and close form the baseline; the sequencer's play must
        // cause exactly the same number.
        opensOfOneDevice = counter.opens();
        QVERIFY(opensOfOneDevice > 0);
    }
    OpenCounter counter(movie);
    QVERIFY(counter.watching());
    play(movie);
    QTest::keyClick(&real->stage, Qt::Key_Space);
    QCOMPARE(real->show.PlaybackState(), Playing);
    // Waits for a frame, so any later open made for playback would have happened before the count.
    QTRY_VERIFY(ShownImage(&real->stage).pixelColor(QPoint(3, 3)) != QColor(Qt::black));
    QCOMPARE(counter.opens(), opensOfOneDevice);
}

void TestSequencer::endOfPlayReturnsToIdleAndHidesTheStage() {
    // Armed so the playEnded handler from init can show that the natural end of the play ends the
    // analysis exactly once.
    real->show.setAnalysisArmed(true);
    play(Fixture(FixtureKind::VideoOnly));
    QVERIFY(real->show.MovieActive());
    QCOMPARE(real->show.PlaybackState(), Playing);
    QTRY_COMPARE_WITH_TIMEOUT(real->show.PlaybackState(), Idle, 10000);
    QVERIFY(!real->stage.isVisible());
    QVERIFY(!real->show.MovieActive());
    QCOMPARE(analysesFinished, 1);
    // At the end the device is closed as well as the stage hidden.
    QVERIFY(!real->player.isOpen());
}

void TestSequencer::keyWaitCuesUntilAKey() {
    PlayerSettings.KeyWait = true;
    play(Fixture(FixtureKind::VideoOnly));
    QCOMPARE(real->show.PlaybackState(), Cued);
    QVERIFY(real->stage.isVisible());
    QVERIFY(real->stage.Panel1->isHidden());
    // Waits to show that a cued movie does not start by itself.
    QTest::qWait(300);
    QCOMPARE(real->show.PlaybackState(), Cued);
    QTest::keyClick(&real->stage, Qt::Key_Space);
    QCOMPARE(real->show.PlaybackState(), Playing);
    QVERIFY(!real->stage.Panel1->isHidden());
    // A second key stops it.
    QTest::keyClick(&real->stage, Qt::Key_Space);
    // A key during play stops it at once, with no end of play to wait for.
    QCOMPARE(real->show.PlaybackState(), Idle);
    QVERIFY(!real->stage.isVisible());
}

void TestSequencer::afterKeyHoldsTheStageUntilAKey() {
    PlayerSettings.AfterKey = true;
    real->show.setAnalysisArmed(true);
    play(Fixture(FixtureKind::VideoOnly));
    // With AfterKey the end of the play does not return to Idle; the stage stays up while the
    // device is already closed.
    QTRY_COMPARE_WITH_TIMEOUT(real->show.PlaybackState(), Holding, 10000);
    QVERIFY(real->stage.isVisible());
    QVERIFY(!real->show.MovieActive());
    QVERIFY(!real->player.isOpen());
    // While the stage is held, playEnded has not been emitted, so the analysis is still armed; the
    // release emits it.
    QCOMPARE(analysesFinished, 0);
    // A key other than Space releases the hold too.
    QTest::keyClick(&real->stage, Qt::Key_A);
    QCOMPARE(real->show.PlaybackState(), Idle);
    QVERIFY(!real->stage.isVisible());
    QCOMPARE(analysesFinished, 1);
}

void TestSequencer::keyOrClickStopsPlay_data() {
    QTest::addColumn<bool>("click");
    QTest::newRow("key") << false;
    QTest::newRow("click") << true;
}

void TestSequencer::keyOrClickStopsPlay() {
    QFETCH(bool, click);
    // Set so the test can show that a stop by the operator clears it, which ends the run.
    real->show.setMoreItemsFollow(true);
    play(Fixture(FixtureKind::VideoOnly));
    QVERIFY(QTest::qWaitForWindowExposed(&real->stage));
    // Lets the play run for a moment so the stop happens during playback, not during the open.
    QTest::qWait(200);
    if (click)
        QTest::mouseClick(real->stage.windowHandle(), Qt::LeftButton, {}, QPoint(320, 240));
    else
        QTest::keyClick(&real->stage, Qt::Key_Escape);
    QCOMPARE(real->show.PlaybackState(), Idle);
    QVERIFY(!real->stage.isVisible());
    // Unlike the natural end of a play, a stop leaves the movie marked active.
    QVERIFY(real->show.MovieActive());
    QVERIFY(!real->show.MoreItemsFollow());
    // The aborted notification of the stop changes nothing.
    QTest::qWait(300);
    QCOMPARE(real->show.PlaybackState(), Idle);
    QVERIFY(real->show.MovieActive());
    // Right and middle buttons are no input.
    PlayerSettings.KeyWait = true;
    play(Fixture(FixtureKind::VideoOnly));
    // Both clicks are sent while the movie is cued; it stays cued and its panel hidden, so neither
    // counts as the start key.
    QTest::mouseClick(real->stage.windowHandle(), Qt::RightButton, {}, QPoint(10, 10));
    QTest::mouseClick(real->stage.windowHandle(), Qt::MiddleButton, {}, QPoint(10, 10));
    QCOMPARE(real->show.PlaybackState(), Cued);
    QVERIFY(real->stage.Panel1->isHidden());
}

void TestSequencer::secondMovieReplacesThePlayingOne() {
    play(Fixture(FixtureKind::VideoOnly));
    // Lets the first movie play a while before the second open replaces it.
    QTest::qWait(200);
    const QString second = Fixture(FixtureKind::SolidColour);
    play(second);
    QCOMPARE(real->show.PlaybackState(), Playing);
    // The replaced play's notification does not end the new one.
    QTest::qWait(300);
    QCOMPARE(real->show.PlaybackState(), Playing);
    QVERIFY(real->stage.isVisible());
    // The player now holds the second file; the replaced play did not reopen it or stay loaded.
    QCOMPARE(real->player.fileName(), second);
    QTRY_COMPARE_WITH_TIMEOUT(real->show.PlaybackState(), Idle, 10000);
    QVERIFY(!real->stage.isVisible());
}

void TestSequencer::movieThatCannotBeOpened_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("automatic");
    const QString missing = QStringLiteral("/nonexistent/movie.avi");
    QTest::newRow("missing, automatic") << missing << true;
    QTest::newRow("missing, stored placement") << missing << false;
    QTest::newRow("not a movie, automatic") << Fixture(FixtureKind::NotAMovie) << true;
    QTest::newRow("not a movie, stored placement") << Fixture(FixtureKind::NotAMovie) << false;
    QTest::newRow("truncated, automatic") << Fixture(FixtureKind::TruncatedMpeg) << true;
    QTest::newRow("cut at 2 KB, automatic") << Fixture(FixtureKind::HeaderOnlyAvi) << true;
    QTest::newRow("cut at 2 KB, stored placement") << Fixture(FixtureKind::HeaderOnlyAvi) << false;
}

void TestSequencer::movieThatCannotBeOpened() {
    QFETCH(QString, path);
    QFETCH(bool, automatic);
    PlayerSettings.MovieAuto = automatic;
    QStringList texts;
    // Arms a press of OK on the next modal dialog and collects its texts, so the error dialog
    // cannot block the test.
    PressOnNextModal(QStringLiteral("OK"), &texts);
    play(path);
    // An action still pending means no dialog appeared, which only the truncated row may do.
    if (PendingModalActions() != 0) {
        // A truncated movie may still open: then it plays what it has, and that is fine too.
        ClearModalActions();
        QVERIFY(path.contains(QStringLiteral("runcated")));
        QTRY_COMPARE_WITH_TIMEOUT(real->show.PlaybackState(), Idle, 10000);
        return;
    }
    // The first collected text is expected to be the dialog's title, and the second a non-empty
    // message.
    QCOMPARE(texts.value(0), QStringLiteral("Kestrune"));
    QVERIFY(texts.size() >= 2 && !texts.at(1).isEmpty());
    QVERIFY(!real->stage.isVisible());
    // With automatic placement the failure comes before the stage is shown; with the stored
    // placement the stage is shown once and hidden again.
    QCOMPARE(stageShows.shows, automatic ? 0 : 1);
    QCOMPARE(real->show.PlaybackState(), Idle);
    // The movie stays marked active after a failed open, as after a stop.
    QVERIFY(real->show.MovieActive());
}

void TestSequencer::moreItemsKeepTheStageUp() {
    real->show.setMoreItemsFollow(true);
    play(Fixture(FixtureKind::VideoOnly));
    QTRY_COMPARE_WITH_TIMEOUT(real->show.PlaybackState(), Idle, 10000);
    // With more rows to follow, the end of the play keeps the black stage up for the next row
    // while the movie is no longer active.
    QVERIFY(real->stage.isVisible());
    QVERIFY(!real->show.MovieActive());
}

void TestSequencer::failedOpenEndsThePlayItReplaced_data() {
    QTest::addColumn<bool>("automatic");
    QTest::newRow("automatic placement") << true;
    QTest::newRow("stored placement") << false;
}

// A file that cannot be opened, given while a movie plays: the open closed the playing movie, so
// its play is over; the stage goes, and the next cued movie starts at its key.
void TestSequencer::failedOpenEndsThePlayItReplaced() {
    QFETCH(bool, automatic);
    PlayerSettings.MovieAuto = automatic;
    play(Fixture(FixtureKind::VideoOnly));
    QCOMPARE(real->show.PlaybackState(), Playing);
    PressOnNextModal(QStringLiteral("OK"));
    play(Fixture(FixtureKind::NotAMovie));
    // Zero pending actions show that the error dialog appeared and was answered.
    QCOMPARE(PendingModalActions(), 0);
    QCOMPARE(real->show.PlaybackState(), Idle);
    QVERIFY(!real->stage.isVisible());
    // The pointer memory is set again after the failed open, as after any other end of the stage.
    QVERIFY(CursorShownMemory);

    PlayerSettings.KeyWait = true;
    play(Fixture(FixtureKind::VideoOnly));
    QCOMPARE(real->show.PlaybackState(), Cued);
    QTest::keyClick(&real->stage, Qt::Key_Space);
    QCOMPARE(real->show.PlaybackState(), Playing);
    QVERIFY(!real->stage.Panel1->isHidden());
}

void TestSequencer::cuedMovieReplacingAnotherStartsAtTheKey_data() {
    QTest::addColumn<bool>("held");
    QTest::newRow("while another plays") << false;
    QTest::newRow("while another is held") << true;
}

void TestSequencer::cuedMovieReplacingAnotherStartsAtTheKey() {
    QFETCH(bool, held);
    real->show.setAnalysisArmed(true);
    // With held true the first movie is playing, and once it has ended the stage is held for the
    // key; the second play then replaces the hold rather than the play.
    PlayerSettings.AfterKey = held;
    play(Fixture(FixtureKind::VideoOnly));
    if (held)
        QTRY_COMPARE_WITH_TIMEOUT(real->show.PlaybackState(), Holding, 10000);
    PlayerSettings.KeyWait = true;
    const QString cued = Fixture(FixtureKind::SolidColour);
    play(cued);
    // The play or hold it replaced is over, and so is its analysis.
    QCOMPARE(real->show.PlaybackState(), Cued);
    // Exactly one analysis ended: the replaced play or hold counts as ended, before the new movie
    // starts.
    QCOMPARE(analysesFinished, 1);
    QVERIFY(real->stage.isVisible());
    QVERIFY(real->stage.Panel1->isHidden());
    QTest::keyClick(&real->stage, Qt::Key_Space);
    QCOMPARE(real->show.PlaybackState(), Playing);
    QCOMPARE(real->player.fileName(), cued);
    QVERIFY(!real->stage.Panel1->isHidden());
}

void TestSequencer::settingsSwitchedMeanwhileStrandNothing_data() {
    QTest::addColumn<bool>("cue");
    QTest::newRow("KeyWait off while a movie is cued") << true;
    QTest::newRow("AfterKey off while a movie is held") << false;
}

// The operator changes the options between cueing or holding and the key: the key still starts
// the cued movie or releases the hold, and never leaves a black stage that nothing ends.
void TestSequencer::settingsSwitchedMeanwhileStrandNothing() {
    QFETCH(bool, cue);
    PlayerSettings.KeyWait = cue;
    PlayerSettings.AfterKey = !cue;
    play(Fixture(FixtureKind::VideoOnly));
    if (cue) {
        // KeyWait is switched off after the movie was cued; the key must still start the cued
        // movie rather than be taken for a stop.
        PlayerSettings.KeyWait = false;
        QTest::keyClick(&real->stage, Qt::Key_Space);
        QCOMPARE(real->show.PlaybackState(), Playing);
        // The second key stops the play, so both branches end at Idle with the stage hidden.
        QTest::keyClick(&real->stage, Qt::Key_Space);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(real->show.PlaybackState(), Holding, 10000);
        // AfterKey is switched off during the hold; the key must still release it.
        PlayerSettings.AfterKey = false;
        QTest::keyClick(&real->stage, Qt::Key_Space);
    }
    QCOMPARE(real->show.PlaybackState(), Idle);
    QVERIFY(!real->stage.isVisible());
    QVERIFY(CursorShownMemory);
}

KESTRUNE_TEST_MAIN_ON_X_WHEN_ASKED(TestSequencer)
#include "tst_sequencer.moc"
