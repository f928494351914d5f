// The sequencer's states, driven through every transition with a media player double: no
// GStreamer, no movie files, milliseconds a row.

#include "core/errorwindow.h"
#include "core/settingsstore.h"
#include "core/showstate.h"
#include "playback/blackwin.h"
#include "playback/sequencer.h"
#include "support/doubledstage.h"
#include "support/modal.h"
#include "support/placementwatch.h"
#include "support/testenv.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Paths that are never read from disk; the media player double decides their fate, and init marks
// Broken as one that cannot be opened.
const QString Movie = QStringLiteral("/movies/good.avi");
const QString Other = QStringLiteral("/movies/other.avi");
const QString Broken = QStringLiteral("/movies/broken.avi");

// What must hold after the steps of a row.
struct Outcome {
    // The defaults describe a sequencer that has done nothing: Idle, stage hidden, device closed.
    TPlaybackState state = Idle;
    bool stageShown = false;
    bool movieActive = false;
    bool moreItemsFollow = false;
    // How often the sequencer said a play was over.
    int playsEnded = 0;
    bool deviceOpen = false;
    // Checked only when stageShown is true, because the panel of a hidden stage tells nothing.
    bool panelShown = false;
};

} // namespace

// Needed so Outcome can be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(Outcome)

class TestShowStates : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void transitions_data();
    void transitions();
    void stopIgnoresTheAbortedNotification();
    void rowPlacementOverridesTheSettings();
    void largeMovieUnderMovieAuto_data();
    void largeMovieUnderMovieAuto();
    void everyChangeIsAnnounced();

private:
    // Runs one step: play, other, fail (a file that cannot be opened), key (the start/stop
    // input), end (the play reaches its end), stale (a notification of an earlier play),
    // blank (a playlist run holds a blank), slow (later opens answer only at opened),
    // opened (the open under way answers), info (another command opens a file in the player),
    // keywait-off, afterkey-off.
    void step(const QString& name);

    std::unique_ptr<TestEnvironment> env_;
    std::unique_ptr<DoubledStage> doubled_;
    // Counts playEnded emissions from the sequencer; init resets it and connects the counter.
    int playsEnded_ = 0;
};

void TestShowStates::init() {
    env_ = std::make_unique<TestEnvironment>();
    PlayerSettings.DirectDrawUse = false;
    // A stored placement of 480 x 360 at (80, 60) is the default, so the rows do not depend on the
    // movie's natural size.
    PlayerSettings.MovieAuto = false;
    PlayerSettings.MovieShowX = 80;
    PlayerSettings.MovieShowY = 60;
    PlayerSettings.MovieSizeX = 480;
    PlayerSettings.MovieSizeY = 360;
    doubled_ = std::make_unique<DoubledStage>();
    doubled_->player.broken = {Broken};
    playsEnded_ = 0;
    connect(&doubled_->sequencer, &PlaybackSequencer::playEnded, this, [this] { ++playsEnded_; });
}

void TestShowStates::cleanup() {
    doubled_.reset();
    // Every modal action armed in a test must have been used; one still pending means an expected
    // dialog never appeared.
    QCOMPARE(PendingModalActions(), 0);
    ClearModalActions();
    env_.reset();
}

void TestShowStates::step(const QString& name) {
    if (name == QLatin1String("play")) {
        doubled_->sequencer.MoviePlay(Movie);
    } else if (name == QLatin1String("other")) {
        doubled_->sequencer.MoviePlay(Other);
    } else if (name == QLatin1String("fail")) {
        doubled_->sequencer.MoviePlay(Broken);
    } else if (name == QLatin1String("key")) {
        QTest::keyClick(&doubled_->stage, Qt::Key_Space);
    } else if (name == QLatin1String("end")) {
        doubled_->player.finishPlay();
    } else if (name == QLatin1String("stale")) {
        // One below the last play's number, so it stands for a notification of an earlier play
        // arriving late.
        Q_EMIT doubled_->player.OnNotify(doubled_->player.lastPlay() - 1);
    } else if (name == QLatin1String("blank")) {
        doubled_->stage.showStage();
        // The stage is shown by hand and the state set directly, as a playlist run holding a blank
        // leaves it, with no movie in the player.
        doubled_->show.setPlaybackState(BlankHeld);
    } else if (name == QLatin1String("slow")) {
        doubled_->player.opensLater = true;
    } else if (name == QLatin1String("opened")) {
        doubled_->player.finishOpen();
    } else if (name == QLatin1String("info")) {
        // The information command's open, answered at once.
        doubled_->player.setFileName(Other);
        // The player opens another file outside the sequencer, so the sequencer's play no longer
        // holds the device.
        doubled_->player.BeginOpen();
        doubled_->player.finishOpen();
    } else if (name == QLatin1String("keywait-off")) {
        PlayerSettings.KeyWait = false;
    } else if (name == QLatin1String("afterkey-off")) {
        PlayerSettings.AfterKey = false;
    } else {
        QFAIL(qPrintable(QStringLiteral("no step ") + name));
    }
}

void TestShowStates::transitions_data() {
    QTest::addColumn<bool>("keyWait");
    QTest::addColumn<bool>("afterKey");
    QTest::addColumn<bool>("moreItems");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<Outcome>("outcome");

    // state, stage shown, movie active, more items follow, plays ended, device open, panel shown
    QTest::newRow("play starts at once")
        << false << false << false << "play" << Outcome{Playing, true, true, false, 0, true, true};
    QTest::newRow("KeyWait cues the movie")
        << true << false << false << "play" << Outcome{Cued, true, true, false, 0, true, false};
    QTest::newRow("the key starts a cued movie")
        << true << false << false << "play key"
        << Outcome{Playing, true, true, false, 0, true, true};
    QTest::newRow("KeyWait switched off, the cued movie still starts")
        << true << false << false << "play keywait-off key"
        << Outcome{Playing, true, true, false, 0, true, true};
    QTest::newRow("a key with nothing on the stage does nothing")
        << false << false << false << "key" << Outcome{Idle, false, false, false, 0, false, false};
    QTest::newRow("the end hides the stage") << false << false << false << "play end"
                                             << Outcome{Idle, false, false, false, 1, false, true};
    QTest::newRow("the end with more rows keeps the stage")
        << false << false << true << "play end" << Outcome{Idle, true, false, true, 1, false, true};
    // AfterKey keeps the end from counting yet: plays ended stays 0 until the key releases the
    // hold, which the next row shows as 1.
    QTest::newRow("AfterKey holds the stage after the end")
        << false << true << false << "play end"
        << Outcome{Holding, true, false, false, 0, false, true};
    QTest::newRow("the key releases a hold") << false << true << false << "play end key"
                                             << Outcome{Idle, false, false, false, 1, false, true};
    QTest::newRow("a released hold with more rows keeps the stage")
        << false << true << true << "play end key"
        << Outcome{Idle, true, false, true, 1, false, true};
    QTest::newRow("AfterKey switched off, the hold is still released")
        << false << true << false << "play end afterkey-off key"
        << Outcome{Idle, false, false, false, 1, false, true};
    QTest::newRow("the key stops a play and ends the run")
        << false << false << true << "play key"
        << Outcome{Idle, false, true, false, 1, false, true};
    QTest::newRow("a second key after a stop does nothing")
        << false << false << false << "play key key"
        << Outcome{Idle, false, true, false, 1, false, true};
    QTest::newRow("a notification of an earlier play is ignored")
        << false << false << false << "play other stale"
        << Outcome{Playing, true, true, false, 1, true, true};
    QTest::newRow("a newer movie replaces a cued one")
        << true << false << false << "play other"
        << Outcome{Cued, true, true, false, 0, true, false};
    QTest::newRow("a newer movie ends a hold")
        << false << true << false << "play end other"
        << Outcome{Playing, true, true, false, 1, true, true};
    QTest::newRow("a file that cannot be opened")
        << false << false << false << "fail" << Outcome{Idle, false, true, false, 0, false, false};
    QTest::newRow("a failed open ends the play it replaced")
        << false << false << false << "play fail"
        << Outcome{Idle, false, true, false, 1, false, true};
    QTest::newRow("a movie still opening keeps the black stage up")
        << false << false << false << "slow play"
        << Outcome{Opening, true, true, false, 0, false, false};
    QTest::newRow("a slow open that answers plays")
        << false << false << false << "slow play opened"
        << Outcome{Playing, true, true, false, 0, true, true};
    QTest::newRow("the key gives up a movie still opening and ends the run")
        << false << false << true << "slow play key"
        << Outcome{Idle, false, true, false, 1, false, false};
    QTest::newRow("an open that answers after the key changes nothing")
        << false << false << false << "slow play key opened"
        << Outcome{Idle, false, true, false, 1, false, false};
    QTest::newRow("Info during an open ends the play")
        << false << false << false << "slow play info"
        << Outcome{Idle, false, true, false, 1, true, false};
    QTest::newRow("Info during an open of a run's row keeps the stage")
        << false << false << true << "slow play info"
        << Outcome{Idle, true, true, true, 1, true, false};
    QTest::newRow("a newer movie replaces one still opening")
        << true << false << false << "slow play other opened"
        << Outcome{Cued, true, true, false, 0, true, false};
    QTest::newRow("the key stops a blank and ends the run")
        << false << false << true << "blank key"
        << Outcome{Idle, false, false, false, 0, false, false};
    QTest::newRow("a movie opened during a blank replaces it")
        << false << false << true << "blank play"
        << Outcome{Playing, true, true, true, 0, true, true};
}

void TestShowStates::transitions() {
    QFETCH(bool, keyWait);
    QFETCH(bool, afterKey);
    QFETCH(bool, moreItems);
    QFETCH(QString, steps);
    QFETCH(Outcome, outcome);
    PlayerSettings.KeyWait = keyWait;
    PlayerSettings.AfterKey = afterKey;
    doubled_->show.setMoreItemsFollow(moreItems);
    // Steps are separated by single spaces and run in order.
    for (const QString& name : steps.split(QLatin1Char(' ')))
        step(name);
    // Notifications posted by a stop or a close arrive, and change nothing more.
    QCoreApplication::processEvents();

    // processEvents above has delivered notifications posted by stops and closes, so these checks
    // see the final state.
    QCOMPARE(doubled_->show.PlaybackState(), outcome.state);
    QCOMPARE(doubled_->stage.isVisible(), outcome.stageShown);
    QCOMPARE(doubled_->show.StageShown(), outcome.stageShown);
    QCOMPARE(doubled_->show.MovieActive(), outcome.movieActive);
    QCOMPARE(doubled_->show.MoreItemsFollow(), outcome.moreItemsFollow);
    QCOMPARE(playsEnded_, outcome.playsEnded);
    QCOMPARE(doubled_->player.isOpen(), outcome.deviceOpen);
    // The panel is checked only on a shown stage.
    if (outcome.stageShown)
        QCOMPARE(!doubled_->stage.Panel1->isHidden(), outcome.panelShown);
}

// The stop's own notification is posted: it arrives after the state is Idle and ends nothing,
// not even a play that started since.
void TestShowStates::stopIgnoresTheAbortedNotification() {
    step(QStringLiteral("play"));
    // The stop posts its notification instead of sending it at once; "other" starts before it is
    // delivered.
    step(QStringLiteral("key"));
    step(QStringLiteral("other"));
    QCoreApplication::processEvents();
    QCOMPARE(doubled_->show.PlaybackState(), Playing);
    QCOMPARE(doubled_->player.fileName(), Other);
    // The only ended play is the stopped one; the late notification did not end the play started
    // since.
    QCOMPARE(playsEnded_, 1);
}

void TestShowStates::rowPlacementOverridesTheSettings() {
    PlayerSettings.MovieAuto = true;
    const TPlayerSettings before = PlayerSettings;
    // The row's placement gives the panel's position and size and is used in place of MovieAuto.
    doubled_->sequencer.MoviePlay(Movie, MoviePlacement{10, 20, 320, 240});
    QCOMPARE(doubled_->stage.Panel1->geometry(), QRect(10, 20, 320, 240));
    // The player draws into the panel's own coordinates, so the rectangle starts at (0, 0) with
    // the panel's size.
    QCOMPARE(doubled_->player.displayRectSet(), QRect(0, 0, 320, 240));
    // Not probed for an automatic placement: opened once, and the settings untouched.
    QCOMPARE(doubled_->player.opened, QStringList{Movie});
    // The row's placement is not written back into the stored settings.
    QCOMPARE(PlayerSettings.MovieSizeX, before.MovieSizeX);
    QCOMPARE(PlayerSettings.MovieShowX, before.MovieShowX);
    // Without one, MovieAuto places it at the largest whole factor, centred.
    doubled_->sequencer.MoviePlay(Movie);
    QCOMPARE(doubled_->stage.Panel1->geometry(), QRect(0, 0, 640, 480));
}

// A movie larger than the 640 x 480 stage: reported and shown at its natural size, or with
// ShrinkLarge shrunk to fit, centred, without a report. The placement found is the one stored.
void TestShowStates::largeMovieUnderMovieAuto_data() {
    QTest::addColumn<bool>("shrinkLarge");
    QTest::addColumn<QSize>("natural");
    QTest::addColumn<QRect>("shown");
    QTest::addColumn<bool>("reported");
    // Without shrinking, the overhang is centred: ((640-1280)/2, (480-720)/2) = (-320, -120).
    QTest::newRow("1280x720 overhangs")
        << false << QSize(1280, 720) << QRect(-320, -120, 1280, 720) << true;
    QTest::newRow("1280x720 shrunk") << true << QSize(1280, 720) << QRect(0, 60, 640, 360) << false;
    QTest::newRow("720x576 shrunk") << true << QSize(720, 576) << QRect(20, 0, 600, 480) << false;
    QTest::newRow("160x120 still by four")
        << true << QSize(160, 120) << QRect(0, 0, 640, 480) << false;
}

void TestShowStates::largeMovieUnderMovieAuto() {
    QFETCH(bool, shrinkLarge);
    QFETCH(QSize, natural);
    QFETCH(QRect, shown);
    QFETCH(bool, reported);
    PlayerSettings.MovieAuto = true;
    PlayerSettings.ShrinkLarge = shrinkLarge;
    // The double reports this size as the natural size, so the placement comes from it alone.
    doubled_->player.naturalSize = natural;
    // The placement found, told for the options to show next.
    const PlacementWatch placement(doubled_->sequencer);
    doubled_->sequencer.MoviePlay(Movie);
    // Only the overhanging case reports MovieTooLarge; a shrunk movie plays without a report.
    QCOMPARE(doubled_->messages.reported,
             reported ? QList<ErrorCode>{MovieTooLarge} : QList<ErrorCode>{});
    QCOMPARE(doubled_->show.PlaybackState(), Playing);
    QCOMPARE(doubled_->stage.Panel1->geometry(), shown);
    QCOMPARE(doubled_->player.displayRectSet(), QRect(QPoint(0, 0), shown.size()));
    QCOMPARE(placement.found(), shown);
}

void TestShowStates::everyChangeIsAnnounced() {
    QList<std::pair<TPlaybackState, TPlaybackState>> changes;
    connect(&doubled_->show, &ShowState::playbackStateChanged, this,
            [&](TPlaybackState state, TPlaybackState previous) {
                // The slot receives the new state first, but the pairs are stored as (previous,
                // new) to match the list below.
                changes << std::pair{previous, state};
            });
    QSignalSpy stageShown(&doubled_->show, &ShowState::stageShownChanged);
    QSignalSpy active(&doubled_->show, &ShowState::movieActiveChanged);
    PlayerSettings.KeyWait = true;
    PlayerSettings.AfterKey = true;
    // With KeyWait and AfterKey both set, this one sequence passes through every state from Idle
    // to Holding and back.
    for (const char* name : {"play", "key", "end", "key"})
        step(QString::fromLatin1(name));
    QCOMPARE(changes, (QList<std::pair<TPlaybackState, TPlaybackState>>{{Idle, Opening},
                                                                        {Opening, Cued},
                                                                        {Cued, Playing},
                                                                        {Playing, Holding},
                                                                        {Holding, Idle}}));
    // Two stage changes: shown when the play is opened, hidden when the hold is released.
    QCOMPARE(stageShown.count(), 2);
    // Two changes of the active flag: set by the play and cleared at its end.
    QCOMPARE(active.count(), 2);
}

QTEST_MAIN(TestShowStates)
#include "tst_showstates.moc"
