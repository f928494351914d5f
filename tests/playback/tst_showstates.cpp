// The sequencer's states, driven through every transition with a media player double: no
// GStreamer, no movie files, milliseconds a row.

#include "core/settingsstore.h"
#include "core/showstate.h"
#include "playback/blackwin.h"
#include "playback/sequencer.h"
#include "support/mediadouble.h"
#include "support/modal.h"
#include "support/testenv.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

const QString Movie = QStringLiteral("/movies/good.avi");
const QString Other = QStringLiteral("/movies/other.avi");
const QString Broken = QStringLiteral("/movies/broken.avi");

// What must hold after the steps of a row.
struct Outcome {
    TPlaybackState state = Idle;
    bool stageShown = false;
    bool movieActive = false;
    bool moreItemsFollow = false;
    // How often the sequencer said a play was over.
    int playsEnded = 0;
    bool deviceOpen = false;
    bool panelShown = false;
};

} // namespace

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
    void everyChangeIsAnnounced();

private:
    // Runs one step: play, other, fail (a file that cannot be opened), key (the start/stop
    // input), end (the play reaches its end), stale (a notification of an earlier play),
    // blank (a playlist run holds a blank), keywait-off, afterkey-off.
    void step(const QString& name);

    std::unique_ptr<TestEnvironment> env_;
    std::unique_ptr<ShowState> show_;
    std::unique_ptr<TBlackWin> stage_;
    std::unique_ptr<MediaDouble> player_;
    std::unique_ptr<PlaybackSequencer> sequencer_;
    int playsEnded_ = 0;
};

void TestShowStates::init() {
    env_ = std::make_unique<TestEnvironment>();
    PlayerSettings.DirectDrawUse = false;
    PlayerSettings.MovieAuto = false;
    PlayerSettings.MovieShowX = 80;
    PlayerSettings.MovieShowY = 60;
    PlayerSettings.MovieSizeX = 480;
    PlayerSettings.MovieSizeY = 360;
    show_ = std::make_unique<ShowState>();
    stage_ = std::make_unique<TBlackWin>(*show_);
    player_ = std::make_unique<MediaDouble>();
    player_->broken = {Broken};
    sequencer_ = std::make_unique<PlaybackSequencer>(*show_, *player_, *stage_);
    playsEnded_ = 0;
    connect(sequencer_.get(), &PlaybackSequencer::playEnded, this, [this] { ++playsEnded_; });
}

void TestShowStates::cleanup() {
    sequencer_.reset();
    player_.reset();
    stage_.reset();
    show_.reset();
    QCOMPARE(PendingModalActions(), 0);
    ClearModalActions();
    env_.reset();
}

void TestShowStates::step(const QString& name) {
    if (name == QLatin1String("play")) {
        sequencer_->MoviePlay(Movie);
    } else if (name == QLatin1String("other")) {
        sequencer_->MoviePlay(Other);
    } else if (name == QLatin1String("fail")) {
        PressOnNextModal(QStringLiteral("OK"));
        sequencer_->MoviePlay(Broken);
    } else if (name == QLatin1String("key")) {
        QTest::keyClick(stage_.get(), Qt::Key_Space);
    } else if (name == QLatin1String("end")) {
        player_->finishPlay();
    } else if (name == QLatin1String("stale")) {
        Q_EMIT player_->OnNotify(player_->lastPlay() - 1);
    } else if (name == QLatin1String("blank")) {
        stage_->showStage();
        show_->setPlaybackState(BlankHeld);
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
    show_->setMoreItemsFollow(moreItems);
    for (const QString& name : steps.split(QLatin1Char(' ')))
        step(name);
    // Notifications posted by a stop or a close arrive, and change nothing more.
    QCoreApplication::processEvents();

    QCOMPARE(show_->PlaybackState(), outcome.state);
    QCOMPARE(stage_->isVisible(), outcome.stageShown);
    QCOMPARE(show_->StageShown(), outcome.stageShown);
    QCOMPARE(show_->MovieActive(), outcome.movieActive);
    QCOMPARE(show_->MoreItemsFollow(), outcome.moreItemsFollow);
    QCOMPARE(playsEnded_, outcome.playsEnded);
    QCOMPARE(player_->isOpen(), outcome.deviceOpen);
    if (outcome.stageShown)
        QCOMPARE(!stage_->Panel1->isHidden(), outcome.panelShown);
}

// The stop's own notification is posted: it arrives after the state is Idle and ends nothing,
// not even a play that started since.
void TestShowStates::stopIgnoresTheAbortedNotification() {
    step(QStringLiteral("play"));
    step(QStringLiteral("key"));
    step(QStringLiteral("other"));
    QCoreApplication::processEvents();
    QCOMPARE(show_->PlaybackState(), Playing);
    QCOMPARE(player_->fileName(), Other);
    QCOMPARE(playsEnded_, 1);
}

void TestShowStates::rowPlacementOverridesTheSettings() {
    PlayerSettings.MovieAuto = true;
    const TPlayerSettings before = PlayerSettings;
    sequencer_->MoviePlay(Movie, MoviePlacement{10, 20, 320, 240});
    QCOMPARE(stage_->Panel1->geometry(), QRect(10, 20, 320, 240));
    QCOMPARE(player_->displayRectSet(), QRect(0, 0, 320, 240));
    // Not probed for an automatic placement: opened once, and the settings untouched.
    QCOMPARE(player_->opened, QStringList{Movie});
    QCOMPARE(PlayerSettings.MovieSizeX, before.MovieSizeX);
    QCOMPARE(PlayerSettings.MovieShowX, before.MovieShowX);
    // Without one, MovieAuto places it at the largest whole factor, centred.
    sequencer_->MoviePlay(Movie);
    QCOMPARE(stage_->Panel1->geometry(), QRect(0, 0, 640, 480));
}

void TestShowStates::everyChangeIsAnnounced() {
    QList<std::pair<TPlaybackState, TPlaybackState>> changes;
    connect(show_.get(), &ShowState::playbackStateChanged, this,
            [&](TPlaybackState state, TPlaybackState previous) {
                changes << std::pair{previous, state};
            });
    QSignalSpy stageShown(show_.get(), &ShowState::stageShownChanged);
    QSignalSpy active(show_.get(), &ShowState::movieActiveChanged);
    PlayerSettings.KeyWait = true;
    PlayerSettings.AfterKey = true;
    for (const char* name : {"play", "key", "end", "key"})
        step(QString::fromLatin1(name));
    QCOMPARE(changes, (QList<std::pair<TPlaybackState, TPlaybackState>>{
                          {Idle, Cued}, {Cued, Playing}, {Playing, Holding}, {Holding, Idle}}));
    QCOMPARE(stageShown.count(), 2);
    QCOMPARE(active.count(), 2);
}

QTEST_MAIN(TestShowStates)
#include "tst_showstates.moc"
