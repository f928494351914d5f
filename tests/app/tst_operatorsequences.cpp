// Orders of operator actions that nobody wrote down: a seeded random walk over opening and
// dropping good, broken, sound-only and blocking files, keys and clicks on the stage, settings
// switched between actions, playlist runs edited while they run, the level analysis and the
// dialogs answered, with every window of the program on a real X server. After every action the
// invariants of checkInvariants() must hold.
//
// By default the walks are those of a fixed set of seeds, so a run of the tests fails or passes
// the same every time; KESTRUNE_WALK_RANDOM=1 walks a new random seed (make walk),
// KESTRUNE_WALK_SEED=<n> repeats a walk (the seed is printed at the start and on failure), and
// KESTRUNE_WALK_ACTIONS=<n> makes it longer than the default.

#include "app/application.h"
#include "app/mainwin.h"
#include "app/startup.h"
#include "audio/analyzewin.h"
#include "audio/meterwindow.h"
#include "core/errorwindow.h"
#include "core/settingsstore.h"
#include "core/showstate.h"
#include "playback/blackwin.h"
#include "playlist/movielist.h"
#include "playlist/playlistitem.h"
#include "playlist/playlistrun.h"
#include "support/fixtures.h"
#include "support/playlistwindow.h"
#include "support/testenv.h"
#include "support/xserver.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <random>
#include <sys/stat.h>

namespace {

enum class Act {
    OpenGood,
    OpenLarge,
    OpenSoundOnly,
    OpenBroken,
    DropGood,
    DropFifo,
    Key,
    LeftClick,
    RightClick,
    DoubleClick,
    ToggleKeyWait,
    ToggleAfterKey,
    ToggleMovieAuto,
    ToggleDirectDraw,
    RunPlaylist,
    ClearPlaylist,
    ArmAnalysis,
    AnswerDialog,
    Wait,
};

struct Weighted {
    Act act;
    const char* name;
    int weight;
};

const Weighted Actions[] = {
    {Act::OpenGood, "open a movie", 8},
    {Act::OpenLarge, "open a movie larger than the stage", 3},
    {Act::OpenSoundOnly, "open a sound-only file", 3},
    {Act::OpenBroken, "open a file that is no movie", 4},
    {Act::DropGood, "drop a movie on the main window", 3},
    {Act::DropFifo, "drop a FIFO on the main window", 2},
    {Act::Key, "key on the stage", 10},
    {Act::LeftClick, "left click on the stage", 6},
    {Act::RightClick, "right click on the stage", 2},
    {Act::DoubleClick, "double click on the stage", 3},
    {Act::ToggleKeyWait, "switch KeyWait", 4},
    {Act::ToggleAfterKey, "switch AfterKey", 4},
    {Act::ToggleMovieAuto, "switch MovieAuto", 3},
    {Act::ToggleDirectDraw, "switch DirectDrawUse", 2},
    {Act::RunPlaylist, "run the playlist", 4},
    {Act::ClearPlaylist, "delete every row of the playlist", 3},
    {Act::ArmAnalysis, "arm an analysis", 2},
    {Act::AnswerDialog, "answer the dialog", 12},
    {Act::Wait, "wait", 8},
};

bool isOnScreen(const QRect& rect) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen && screen->geometry().contains(rect);
}

// Presses the button that lets a modal box go: OK, else the first push button.
void answer(QWidget* modal) {
    const QList<QPushButton*> buttons = modal->findChildren<QPushButton*>();
    for (QPushButton* button : buttons) {
        if (button->text().remove(QLatin1Char('&')) == QStringLiteral("OK")) {
            button->click();
            return;
        }
    }
    if (!buttons.isEmpty())
        buttons.first()->click();
    else if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->done(QDialog::Accepted);
}

QString textsOf(QWidget* widget) {
    QStringList texts{widget->windowTitle()};
    if (auto* box = qobject_cast<QMessageBox*>(widget))
        texts << box->text();
    if (auto* error = qobject_cast<TErrorWindow*>(widget))
        texts << error->Error1->text();
    return texts.join(QStringLiteral(" / "));
}

} // namespace

class OperatorWalk : public QObject {
    Q_OBJECT
public:
    OperatorWalk(KestruneWindows& windows, quint32 seed, int actions)
        : w_(windows), rng_(seed), actionsWanted_(actions) {
        for (const Weighted& w : Actions)
            totalWeight_ += w.weight;
    }

    void start() { scheduleNext(); }
    // MoviePlay runs: a box inside it may stand between the stage's show and the movie's start.
    int moviePlays = 0;
    void play(const QString& path) {
        ++moviePlays;
        w_.main().MoviePlay(path);
        --moviePlays;
    }
    bool finished() const { return finished_ && depth_ == 0; }
    const QString& failure() const { return failure_; }
    QString recent() const {
        return history_.mid(std::max<qsizetype>(0, history_.size() - 25)).join(QLatin1Char('\n'));
    }
    int actionsDone() const { return actionsDone_; }

    QString good, large, soundOnly, broken, fifo;

private:
    // Each step is a timer of its own: a timer does not fire again while its own handler runs,
    // and a step taken inside a nested loop of another (a dialog, a playlist run) must run nested
    // in turn, as the operator's actions do.
    void scheduleNext() { QTimer::singleShot(40, this, &OperatorWalk::step); }

    void step() {
        if (finished_) {
            // Ended (all actions taken, or a failure): let every nested step return.
            if (depth_ > 0 || QApplication::activeModalWidget()) {
                scheduleNext();
                release();
            }
            return;
        }
        scheduleNext();
        ++depth_;
        if (actionsDone_ < actionsWanted_)
            act(pick());
        else
            drain();
        --depth_;
    }

    const Weighted& pick() {
        int roll = std::uniform_int_distribution<int>(0, totalWeight_ - 1)(rng_);
        for (const Weighted& w : Actions) {
            if (roll < w.weight)
                return w;
            roll -= w.weight;
        }
        return Actions[0];
    }

    bool chance(int percent) { return std::uniform_int_distribution<int>(0, 99)(rng_) < percent; }

    void act(const Weighted& chosen) {
        ++actionsDone_;
        history_ << QStringLiteral("%1. %2 (%3)")
                        .arg(actionsDone_)
                        .arg(QString::fromLatin1(chosen.name))
                        .arg(stateText());
        QWidget* modal = QApplication::activeModalWidget();
        // While a modal box is up the operator can only answer it; every other input is refused
        // by the window system.
        if (modal && chosen.act != Act::Wait) {
            checkBox(modal);
            if (chosen.act == Act::AnswerDialog || chance(50))
                answer(modal);
            check();
            return;
        }
        switch (chosen.act) {
        case Act::OpenGood:
            play(good);
            break;
        case Act::OpenLarge:
            play(large);
            break;
        case Act::OpenSoundOnly:
            play(soundOnly);
            break;
        case Act::OpenBroken:
            play(broken);
            break;
        case Act::DropGood:
        case Act::DropFifo:
            ++moviePlays;
            w_.main().WMDropFiles({chosen.act == Act::DropGood ? good : fifo});
            --moviePlays;
            break;
        case Act::Key:
        case Act::LeftClick:
        case Act::DoubleClick:
            startStop(chosen.act);
            break;
        case Act::RightClick:
            if (stage().isVisible())
                QTest::mouseClick(stage().windowHandle(), Qt::RightButton, {}, QPoint(5, 5));
            break;
        case Act::ToggleKeyWait:
            PlayerSettings.KeyWait = !PlayerSettings.KeyWait;
            break;
        case Act::ToggleAfterKey:
            PlayerSettings.AfterKey = !PlayerSettings.AfterKey;
            break;
        case Act::ToggleMovieAuto:
            PlayerSettings.MovieAuto = !PlayerSettings.MovieAuto;
            break;
        case Act::ToggleDirectDraw:
            PlayerSettings.DirectDrawUse = !PlayerSettings.DirectDrawUse;
            break;
        case Act::RunPlaylist:
            runPlaylist();
            break;
        case Act::ClearPlaylist:
            w_.playlist().replaceRows({});
            break;
        case Act::ArmAnalysis:
            if (w_.meter().AnalyzeButton->isEnabled())
                w_.meter().AnalyzeButton->click();
            break;
        case Act::AnswerDialog:
        case Act::Wait:
            QTest::qWait(std::uniform_int_distribution<int>(50, 600)(rng_));
            break;
        }
        check();
    }

    void startStop(Act act) {
        if (!stage().isVisible())
            return;
        const bool cued = state() == Cued;
        QWindow* stage = this->stage().windowHandle();
        if (act == Act::Key)
            QTest::keyClick(stage, Qt::Key_Space);
        else if (act == Act::LeftClick)
            QTest::mouseClick(stage, Qt::LeftButton, {}, QPoint(5, 5));
        else
            QTest::mouseDClick(stage, Qt::LeftButton, {}, QPoint(5, 5));
        if (cued && !QApplication::activeModalWidget() && state() != Playing)
            fail(QStringLiteral("the start input did not start the cued movie"));
    }

    void runPlaylist() {
        if (running())
            return;
        QList<PlaylistItem> rows;
        const int count = std::uniform_int_distribution<int>(1, 4)(rng_);
        for (int i = 0; i < count; ++i) {
            const int kind = std::uniform_int_distribution<int>(0, 3)(rng_);
            if (kind == 0)
                rows << BlankRow(1000);
            else
                rows << NewMovieItem(kind == 3 ? broken : good, 1000, QSize(160, 120),
                                     QSize(160, 120), QPoint(0, 0), 50, 50);
        }
        w_.playlist().replaceRows(rows);
        w_.run().start(rows);
    }

    // The end: answers what is open and ends what plays, checking as it goes.
    void drain() {
        // Not while a MoviePlay is still under way: a box inside it may just have been answered,
        // and the movie opens once it returns.
        if (!QApplication::activeModalWidget() && moviePlays == 0 && state() == Idle && !running())
            finished_ = true;
        release();
        check();
    }

    void release() {
        if (QWidget* modal = QApplication::activeModalWidget())
            answer(modal);
        else if (stage().isVisible() && state() != Idle)
            QTest::keyClick(stage().windowHandle(), Qt::Key_Space);
        // Else a run moves on by itself: a blank with the stage hidden ends in its time.
    }

    void checkBox(QWidget* modal) {
        const QString texts = textsOf(modal);
        if (texts.contains(QStringLiteral("ﾃﾞﾊﾞｲｽがありません")))
            fail(QStringLiteral("a failure reached the operator: ") + texts);
    }

    QString stateText() const {
        QStringList parts{QString::fromLatin1(PlaybackStateName(state()))};
        if (w_.stage().isVisible())
            parts << QStringLiteral("stage up");
        if (running())
            parts << QStringLiteral("in a run");
        if (QWidget* modal = QApplication::activeModalWidget())
            parts << QStringLiteral("box: ") + textsOf(modal).replace(QLatin1Char('\n'), u' ');
        const TPlayerSettings& s = PlayerSettings;
        parts << QStringLiteral("KeyWait %1 AfterKey %2 MovieAuto %3")
                     .arg(s.KeyWait)
                     .arg(s.AfterKey)
                     .arg(s.MovieAuto);
        return parts.join(QStringLiteral(", "));
    }

    void check() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal)
            checkBox(modal);
        const bool stageUp = stage().isVisible();
        // A movie still opening in the background may not have its stage up yet.
        const bool settled = !modal && moviePlays == 0 && state() != Opening;
        if (stageUp && settled && !running() && state() == Idle)
            fail(QStringLiteral("the stage is up with nothing cued, playing or held"));
        if (!stageUp && !CursorShownMemory)
            fail(QStringLiteral("the cursor is hidden with the stage hidden"));
        if (!stageUp && stage().displayModeChanged())
            fail(QStringLiteral("the display mode is held with the stage hidden"));
        // A blank after a movie that could not be opened is held with the stage hidden.
        if (!stageUp && settled && state() != Idle && state() != BlankHeld)
            fail(QStringLiteral("a movie is cued, playing or held with the stage hidden"));
        if (state() == BlankHeld && !running())
            fail(QStringLiteral("a blank is held with no run"));
        if (w_.show().StageShown() != stageUp)
            fail(QStringLiteral("the show does not know whether the stage is up"));
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && qobject_cast<QDialog*>(window) &&
                !isOnScreen(window->geometry()))
                fail(QStringLiteral("a dialog lies off the screen: ") + textsOf(window));
        }
        if (stageUp && w_.analysis().isVisible() &&
            w_.analysis().frameGeometry().intersects(stage().geometry()))
            fail(QStringLiteral("the analysis window covers the stage"));
    }

    void fail(const QString& what) {
        if (failure_.isEmpty())
            failure_ = QStringLiteral("after action %1: %2").arg(actionsDone_).arg(what);
        finished_ = true;
    }

    TPlaybackState state() const { return w_.show().PlaybackState(); }
    TBlackWin& stage() const { return w_.stage(); }
    bool running() const { return w_.run().isRunning(); }

    KestruneWindows& w_;
    std::mt19937 rng_;
    int totalWeight_ = 0;
    int actionsWanted_;
    int actionsDone_ = 0;
    int depth_ = 0;
    bool finished_ = false;
    QString failure_;
    QStringList history_;
};

class TestOperatorSequences : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void randomOrdersKeepTheStageTrustworthy_data();
    void randomOrdersKeepTheStageTrustworthy();
};

void TestOperatorSequences::randomOrdersKeepTheStageTrustworthy_data() {
    QTest::addColumn<quint32>("seed");
    if (qEnvironmentVariableIsSet("KESTRUNE_WALK_SEED")) {
        QTest::newRow("the seed given") << qEnvironmentVariable("KESTRUNE_WALK_SEED").toUInt();
    } else if (qEnvironmentVariableIsSet("KESTRUNE_WALK_RANDOM")) {
        QTest::newRow("a random seed") << quint32(std::random_device{}());
    } else {
        // Walks that once found a fault, and one more.
        QTest::newRow("a display-mode box before an open (3180868287)") << 3180868287u;
        QTest::newRow("a movie replaced as its X sink stopped (4017620472)") << 4017620472u;
        QTest::newRow("seed 1") << 1u;
    }
}

void TestOperatorSequences::randomOrdersKeepTheStageTrustworthy() {
    QFETCH(quint32, seed);
    TestEnvironment env;
    // The mixer's codes are not what this walk is about; every other code may come.
    env.writeSettings("[General]\nWinSizeX=320\nWinSizeY=240\nDirectDrawUse=0\nMovieAuto=1\n"
                      "ErrorFlag=9\n");
    QTemporaryDir scratch;
    const QString fifo = scratch.filePath(QStringLiteral("pipe.avi"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    const int actions = qEnvironmentVariableIsSet("KESTRUNE_WALK_ACTIONS")
                            ? qEnvironmentVariableIntValue("KESTRUNE_WALK_ACTIONS")
                            : 300;
    qInfo("walk of %d actions, KESTRUNE_WALK_SEED=%u", actions, seed);

    KestruneWindows windows({});
    OperatorWalk walk(windows, seed, actions);
    walk.good = Fixture(FixtureKind::MotionJpegAvi);
    walk.large = Fixture(FixtureKind::MpegProgram);
    walk.soundOnly = Fixture(FixtureKind::AudioOnly);
    walk.broken = Fixture(FixtureKind::NotAMovie);
    walk.fifo = fifo;
    QVERIFY(!walk.good.isEmpty() && !walk.large.isEmpty() && !walk.soundOnly.isEmpty() &&
            !walk.broken.isEmpty());
    windows.meter().show();

    walk.start();
    QTRY_VERIFY_WITH_TIMEOUT(walk.finished(), 600000);
    if (!walk.failure().isEmpty()) {
        for (const QString& line : walk.recent().split(QLatin1Char('\n')))
            qInfo("%s", qPrintable(line));
    }
    QVERIFY2(walk.failure().isEmpty(),
             qPrintable(QStringLiteral("%1 (KESTRUNE_WALK_SEED=%2 repeats it; the last actions "
                                       "are above)")
                            .arg(walk.failure())
                            .arg(seed)));
    QVERIFY(!windows.stage().isVisible());
    QVERIFY(CursorShownMemory);
}

KESTRUNE_XVFB_TEST_MAIN(TestOperatorSequences, KestruneApplication)

#include "tst_operatorsequences.moc"
