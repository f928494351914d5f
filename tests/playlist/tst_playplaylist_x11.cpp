// The blank's hold on a real X server: while the stage is held, timers and painting still run, and
// a key or click on the stage stops the blank at once, and with it the run: no movie after it airs.

#include "core/operatormessages.h"
#include "core/settingsstore.h"
#include "core/showstate.h"
#include "platform/mediaplayer.h"
#include "playback/blackwin.h"
#include "playback/sequencer.h"
#include "playlist/movielist.h"
#include "playlist/playlistrun.h"
#include "support/fixtures.h"
#include "support/mixerdouble.h"
#include "support/modal.h"
#include "support/playlistwindow.h"
#include "support/testenv.h"
#include "support/xserver.h"

#include <QApplication>
#include <QtTest>

namespace {

enum class Input { Key, Click };

// Sends a key press and release, or a left button press and release, to the X window from a
// connection of its own, as the window system delivers what the user does.
bool sendInput(const QString& display, unsigned long window, Input input);

PlaylistItem movieRow(const QString& path) {
    return NewMovieItem(path, 2000, QSize(160, 120), QSize(160, 120), QPoint(0, 0), 50, 50);
}

} // namespace

Q_DECLARE_METATYPE(Input)

class TestPlayPlaylistX11 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void inputDuringTheHoldStopsTheRun_data();
    void inputDuringTheHoldStopsTheRun();

private:
    std::unique_ptr<TestEnvironment> env_;
    std::unique_ptr<ShowState> show_;
    MessageBoxes messages_;
    std::unique_ptr<TBlackWin> stage_;
    std::unique_ptr<TMediaPlayer> player_;
    std::unique_ptr<PlaybackSequencer> sequencer_;
    std::unique_ptr<PlaylistRun> run_;
    QStringList plays_;
};

void TestPlayPlaylistX11::init() {
    env_ = std::make_unique<TestEnvironment>();
    PlayerSettings.WinSizeX = 320;
    PlayerSettings.WinSizeY = 240;
    PlayerSettings.DirectDrawUse = false;
    show_ = std::make_unique<ShowState>();
    stage_ = std::make_unique<TBlackWin>(*show_, messages_);
    player_ = std::make_unique<TMediaPlayer>();
    sequencer_ = std::make_unique<PlaybackSequencer>(*show_, *player_, *stage_, messages_);
    connect(stage_.get(), &TBlackWin::startStop, sequencer_.get(),
            &PlaybackSequencer::StageStartStop);
    run_ = std::make_unique<PlaylistRun>(*show_, *sequencer_, *stage_, UnopenedMixer());
    plays_.clear();
    connect(run_.get(), &PlaylistRun::stepChanged, this, [this](PlaylistRun::Step step) {
        if (step == PlaylistRun::Step::OnStage)
            plays_ << run_->onAirRow().caption;
    });
}

void TestPlayPlaylistX11::cleanup() {
    run_.reset();
    sequencer_.reset();
    player_.reset();
    stage_.reset();
    show_.reset();
    ClearModalActions();
    env_.reset();
}

void TestPlayPlaylistX11::inputDuringTheHoldStopsTheRun_data() {
    QTest::addColumn<Input>("input");
    QTest::newRow("key") << Input::Key;
    QTest::newRow("left click") << Input::Click;
}

void TestPlayPlaylistX11::inputDuringTheHoldStopsTheRun() {
    QFETCH(Input, input);
    const QString first = Fixture(FixtureKind::MotionJpegAvi);
    const QString second = Fixture(FixtureKind::VideoOnly);
    QVERIFY(!first.isEmpty() && !second.isEmpty());

    // Each start/stop input, noted with the movies handed over by then.
    QList<qsizetype> inputsAfterPlays;
    connect(stage_.get(), &TBlackWin::startStop, this, [&] { inputsAfterPlays << plays_.size(); });
    // Timers keep running during the hold; one of them gives the input half-way through.
    int ticksInHold = 0;
    bool sent = false;
    QElapsedTimer sinceInput;
    QTimer ticker;
    ticker.setInterval(50);
    connect(&ticker, &QTimer::timeout, this, [&] {
        if (!plays_.isEmpty() || sent)
            return;
        ++ticksInHold;
        if (ticksInHold == 10) {
            QVERIFY(stage_->isVisible());
            QCOMPARE(show_->PlaybackState(), BlankHeld);
            sent = sendInput(qEnvironmentVariable("DISPLAY"), stage_->winId(), input);
            sinceInput.start();
        }
    });
    ticker.start();
    QSignalSpy finished(run_.get(), &PlaylistRun::finished);
    QVERIFY(run_->start({BlankRow(4000), movieRow(first), movieRow(second)}));
    QVERIFY(finished.wait(10000));

    QVERIFY(sent);
    // The input ended the blank at once, long before its 4 seconds were up.
    QVERIFY2(sinceInput.elapsed() < 1500, qPrintable(QString::number(sinceInput.elapsed())));
    QCOMPARE(inputsAfterPlays, QList<qsizetype>{0});
    QVERIFY(plays_.isEmpty());
    QVERIFY(!stage_->isVisible());
    QCOMPARE(show_->PlaybackState(), Idle);
    QVERIFY(!show_->MoreItemsFollow());
}

KESTRUNE_XVFB_TEST_MAIN(TestPlayPlaylistX11, QApplication)

#include "tst_playplaylist_x11.moc"

// Xlib last: its macros would clash with the names above.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

bool sendInput(const QString& display, unsigned long window, Input input) {
    ::Display* connection = XOpenDisplay(display.toLocal8Bit().constData());
    if (!connection)
        return false;
    bool ok = true;
    for (const bool press : {true, false}) {
        XEvent event{};
        long mask = 0;
        if (input == Input::Key) {
            XKeyEvent& key = event.xkey;
            key.type = press ? KeyPress : KeyRelease;
            key.keycode = XKeysymToKeycode(connection, XK_space);
            mask = press ? KeyPressMask : KeyReleaseMask;
        } else {
            XButtonEvent& button = event.xbutton;
            button.type = press ? ButtonPress : ButtonRelease;
            button.button = Button1;
            button.x = 10;
            button.y = 10;
            mask = press ? ButtonPressMask : ButtonReleaseMask;
        }
        event.xany.display = connection;
        event.xany.window = window;
        event.xkey.root = DefaultRootWindow(connection);
        event.xkey.same_screen = True;
        event.xkey.time = CurrentTime;
        ok = XSendEvent(connection, window, False, mask, &event) != 0 && ok;
    }
    XSync(connection, False);
    XCloseDisplay(connection);
    return ok;
}

} // namespace
