// Playing the whole playlist on the stage with real movies: the stage kept up between rows, each
// movie at its row's placement and volumes, blanks held, stops by key, AfterKey holds, KeyWait
// cues, and the settings and volumes put back after every run.

#include "app/mainwin.h"
#include "app/startup.h"
#include "audio/mixer.h"
#include "core/settingsstore.h"
#include "core/showstate.h"
#include "playback/blackwin.h"
#include "playlist/movielist.h"
#include "playlist/playlistrun.h"
#include "support/fixtures.h"
#include "support/mixerdouble.h"
#include "support/mixersetup.h"
#include "support/modal.h"
#include "support/playlistwindow.h"
#include "support/testenv.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QtTest>

namespace {

// A movie row the run handed to the stage, and what the stage made of it.
struct PlayRecord {
    QString path;
    int master = -1;
    int wave = -1;
    bool movieActiveBefore = false;
    QRect panel;
};

// The state of things, taken every few milliseconds while a run goes on.
struct Sample {
    qint64 at = 0;
    int plays = 0;
    TPlaybackState state = Idle;
    bool stageShown = false;
    int master = -1;
    int wave = -1;
};

// Counts the stage's appearances and disappearances.
class ShowCounter : public QObject {
public:
    int shows = 0;
    int hides = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show)
            ++shows;
        else if (event->type() == QEvent::Hide)
            ++hides;
        return false;
    }
};

PlaylistItem movieRow(const QString& path, QRect placement, int master, int wave) {
    return NewMovieItem(path, 2000, QSize(160, 120), placement.size(), placement.topLeft(), master,
                        wave);
}

struct Saved {
    TPlayerSettings settings;
    uint32_t master;
    uint32_t wave;
};

Saved saveState(const TMixer& mixer) {
    return {PlayerSettings, mixer.ReadMasterRaw(), mixer.ReadWaveRaw()};
}

QIcon iconOf(const QModelIndex& index) {
    return qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
}

} // namespace

class TestPlayPlaylist : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void emptyListBringsTheWindowBack();
    void playsEveryRowOnOneStage();
    void keyEndsTheRunAndTheWindowComesBack();
    void afterKeyReleasesEachHold();
    void restoredAfterEveryRun_data();
    void restoredAfterEveryRun();
    void keyWaitWaitsForEachCuedMovie();
    void listEmptiedDuringTheRunLeavesNoStage();
    void listEditedDuringARun();
    void rowOnAirAndNextAreMarked();
    void playFromTheSelectedRow();
    // Last: it ends the program's loops.
    void closingTheMainWindowEndsTheRun();
    void playDuringARunAsksFirst_data();
    void playDuringARunAsksFirst();
    void fileHandedOverDuringARunAirsLast();
    void undoDuringARunIsFollowed();
    void countdownCountsDown();

private:
    void setRows(const QList<PlaylistItem>& rows) { windows_->playlist().replaceRows(rows); }
    // Plays the list's rows as the play button does, and waits for the run's end.
    void playPlaylist();
    void pressKeyOnStage() { QTest::keyClick(&windows_->stage(), Qt::Key_Space); }
    ShowState& show() const { return windows_->show(); }
    TMainWin& main() const { return windows_->main(); }
    TBlackWin& stage() const { return windows_->stage(); }
    TMovieList& playlist() const { return windows_->playlist(); }
    // Takes a sample every 50 ms until the object goes.
    void startSampling();
    void checkRestored(const Saved& before) const;

    QString m1_;
    QString m2_;
    QString broken_;
    std::unique_ptr<TestEnvironment> env_;
    std::unique_ptr<MixerDouble> mixer_;
    // The windows' mixer, over the double.
    TMixer* output_ = nullptr;
    std::unique_ptr<KestruneWindows> windows_;
    std::unique_ptr<ShowCounter> stageShows_;
    std::unique_ptr<QTimer> sampler_;
    QElapsedTimer clock_;
    QList<PlayRecord> plays_;
    QList<Sample> samples_;
    std::function<void()> onPlay_;
    bool movieActiveBefore_ = false;
};

void TestPlayPlaylist::initTestCase() {
    m1_ = Fixture(FixtureKind::MotionJpegAvi);
    m2_ = Fixture(FixtureKind::VideoOnly);
    broken_ = Fixture(FixtureKind::NotAMovie);
    QVERIFY(!m1_.isEmpty() && !m2_.isEmpty() && !broken_.isEmpty());
}

void TestPlayPlaylist::init() {
    env_ = std::make_unique<TestEnvironment>();
    mixer_ = std::make_unique<MixerDouble>(DoubleDevices{PlainDevice(1, 2, 3)});
    windows_ = std::make_unique<KestruneWindows>(QStringList{}, *mixer_);
    output_ = &windows_->mixer();
    QVERIFY(output_->state().MixerReady);
    output_->SetMasterVolume(75);
    output_->SetWaveVolume(50);
    // No display-mode switch where there is no X server.
    PlayerSettings.DirectDrawUse = false;
    PlayerSettings.MovieAuto = true;
    PlayerSettings.MovieSizeX = 111;
    PlayerSettings.MovieSizeY = 222;
    PlayerSettings.MovieShowX = -3;
    PlayerSettings.MovieShowY = 4;

    stageShows_ = std::make_unique<ShowCounter>();
    stage().installEventFilter(stageShows_.get());
    plays_.clear();
    samples_.clear();
    onPlay_ = nullptr;
    clock_.start();
    // Each movie row as the run hands it to the stage: the show before, the stage after.
    PlaylistRun& run = windows_->run();
    connect(&run, &PlaylistRun::stepChanged, this, [this, &run](PlaylistRun::Step step) {
        if (step == PlaylistRun::Step::Starting) {
            movieActiveBefore_ = show().MovieActive();
            return;
        }
        if (step != PlaylistRun::Step::OnStage)
            return;
        plays_ << PlayRecord{run.onAirRow().caption, output_->GetMasterVolume(),
                             output_->GetWaveVolume(), movieActiveBefore_, QRect()};
        if (onPlay_)
            onPlay_();
    });
    // The movie is placed once it has opened.
    connect(&show(), &ShowState::playbackStateChanged, this, [this](TPlaybackState state) {
        if ((state == Cued || state == Playing) && !plays_.isEmpty() &&
            plays_.last().panel.isNull())
            plays_.last().panel = stage().Panel1->geometry();
    });
}

void TestPlayPlaylist::playPlaylist() {
    QSignalSpy finished(&windows_->run(), &PlaylistRun::finished);
    QVERIFY(windows_->run().start(playlist().runRows()));
    QVERIFY(finished.wait(60000));
}

void TestPlayPlaylist::cleanup() {
    // A closed main window ends every loop, also those not yet begun: a main loop of its own,
    // ended at once, lets the next test's loops run.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    sampler_.reset();
    QCOMPARE(PendingModalActions(), 0);
    ClearModalActions();
    windows_.reset();
    stageShows_.reset();
    output_ = nullptr;
    mixer_.reset();
    env_.reset();
}

void TestPlayPlaylist::startSampling() {
    sampler_ = std::make_unique<QTimer>();
    sampler_->setInterval(50);
    connect(sampler_.get(), &QTimer::timeout, this, [this] {
        samples_ << Sample{clock_.elapsed(),           static_cast<int>(plays_.size()),
                           show().PlaybackState(),     stage().isVisible(),
                           output_->GetMasterVolume(), output_->GetWaveVolume()};
    });
    sampler_->start();
}

void TestPlayPlaylist::checkRestored(const Saved& before) const {
    QCOMPARE(PlayerSettings.MovieAuto, before.settings.MovieAuto);
    QCOMPARE(PlayerSettings.MovieSizeX, before.settings.MovieSizeX);
    QCOMPARE(PlayerSettings.MovieSizeY, before.settings.MovieSizeY);
    QCOMPARE(PlayerSettings.MovieShowX, before.settings.MovieShowX);
    QCOMPARE(PlayerSettings.MovieShowY, before.settings.MovieShowY);
    QCOMPARE(output_->ReadMasterRaw(), before.master);
    QCOMPARE(output_->ReadWaveRaw(), before.wave);
}

void TestPlayPlaylist::emptyListBringsTheWindowBack() {
    const Saved before = saveState(*output_);
    int shown = 0;
    OnNextModal([this, &shown](QWidget* modal) {
        QCOMPARE(modal, static_cast<QWidget*>(&playlist()));
        ++shown;
        playlist().Play->click();
    });
    OnNextModal([this, &shown](QWidget* modal) {
        QCOMPARE(modal, static_cast<QWidget*>(&playlist()));
        ++shown;
        playlist().Cancel->click();
    });
    main().List1Click();
    QCOMPARE(shown, 2);
    QCOMPARE(stageShows_->shows, 0);
    QVERIFY(plays_.isEmpty());
    checkRestored(before);
    QCOMPARE(mixer_->writes.size(), size_t{2}); // only the two of init
}

void TestPlayPlaylist::playsEveryRowOnOneStage() {
    const Saved before = saveState(*output_);
    const QRect a(10, 20, 320, 240);
    const QRect b(-40, 0, 160, 120);
    setRows({movieRow(m1_, a, 30, 40), BlankRow(3000), movieRow(m2_, b, 60, 70)});
    startSampling();
    playPlaylist();

    QCOMPARE(plays_.size(), 2);
    QCOMPARE(plays_[0].path, m1_);
    QCOMPARE(plays_[1].path, m2_);
    for (const auto& [record, placement, master, wave] :
         {std::tuple{plays_[0], a, 30, 40}, std::tuple{plays_[1], b, 60, 70}}) {
        QCOMPARE(record.panel, placement);
        QCOMPARE(record.master, master);
        QCOMPARE(record.wave, wave);
    }
    // Shown once, kept up between the rows, hidden by the last movie's end.
    QCOMPARE(stageShows_->shows, 1);
    QCOMPARE(stageShows_->hides, 1);
    QVERIFY(!stage().isVisible());
    // The blank: the black stage held with the first movie's volumes, while timers still ran.
    QList<Sample> hold;
    for (const Sample& s : samples_) {
        if (s.plays == 1 && s.state == BlankHeld)
            hold << s;
    }
    QVERIFY(hold.size() > 10);
    for (const Sample& s : hold) {
        QVERIFY(s.stageShown);
        QCOMPARE(s.master, 30);
        QCOMPARE(s.wave, 40);
    }
    QVERIFY2(hold.constLast().at - hold.constFirst().at >= 2500,
             qPrintable(QString::number(hold.constLast().at - hold.constFirst().at)));
    QCOMPARE(show().PlaybackState(), Idle);
    QVERIFY(!show().MoreItemsFollow());
    checkRestored(before);
}

void TestPlayPlaylist::keyEndsTheRunAndTheWindowComesBack() {
    const Saved before = saveState(*output_);
    const QRect placement(0, 0, 160, 120);
    setRows({movieRow(m1_, placement, 30, 40), movieRow(m2_, placement, 60, 70),
             movieRow(m1_, placement, 80, 90)});
    onPlay_ = [this] {
        QTimer::singleShot(300, this, [this] { pressKeyOnStage(); });
    };
    int shown = 0;
    OnNextModal([this, &shown](QWidget*) {
        ++shown;
        playlist().Play->click();
    });
    bool stageHiddenWhenBack = false;
    OnNextModal([this, &shown, &stageHiddenWhenBack](QWidget*) {
        ++shown;
        stageHiddenWhenBack = !stage().isVisible();
        playlist().Cancel->click();
    });
    main().List1Click();
    // The run goes on after the click has returned; its end brings the window back.
    QTRY_COMPARE_WITH_TIMEOUT(shown, 2, 20000);

    QCOMPARE(plays_.size(), 1);
    QVERIFY(stageHiddenWhenBack);
    QCOMPARE(show().PlaybackState(), Idle);
    QVERIFY(!show().MoreItemsFollow());
    checkRestored(before);
}

// 全削除 in the playlist window while the run's first movie plays: the run goes on with the rows
// it started with, and once its closing blank is over no stage is left, the cursor back.
void TestPlayPlaylist::listEmptiedDuringTheRunLeavesNoStage() {
    const QRect placement(0, 0, 160, 120);
    setRows({movieRow(m2_, placement, 30, 40), BlankRow(1000)});
    onPlay_ = [this] {
        playlist().replaceRows({});
    };
    playPlaylist();

    QCOMPARE(plays_.size(), 1);
    QCOMPARE(show().PlaybackState(), Idle);
    QVERIFY(!stage().isVisible());
    QVERIFY(CursorShownMemory);
    QVERIFY(!show().MoreItemsFollow());
}

void TestPlayPlaylist::afterKeyReleasesEachHold() {
    PlayerSettings.AfterKey = true;
    const Saved before = saveState(*output_);
    const QRect placement(0, 0, 160, 120);
    setRows({movieRow(m1_, placement, 30, 40), movieRow(m2_, placement, 60, 70)});
    QList<int> releasedAfter; // plays started when each hold was released
    QList<bool> shownWhenHeld;
    QTimer releaser;
    releaser.setInterval(20);
    connect(&releaser, &QTimer::timeout, this, [&] {
        if (show().PlaybackState() != Holding)
            return;
        releasedAfter << static_cast<int>(plays_.size());
        shownWhenHeld << stage().isVisible();
        pressKeyOnStage();
    });
    releaser.start();
    playPlaylist();

    QCOMPARE(plays_.size(), 2);
    QCOMPARE(releasedAfter, (QList<int>{1, 2}));
    QCOMPARE(shownWhenHeld, (QList<bool>{true, true}));
    QCOMPARE(stageShows_->shows, 1);
    QVERIFY(!stage().isVisible());
    QCOMPARE(show().PlaybackState(), Idle);
    checkRestored(before);
}

void TestPlayPlaylist::restoredAfterEveryRun_data() {
    QTest::addColumn<QString>("shape");
    QTest::newRow("played to the end") << "end";
    QTest::newRow("stopped by a key") << "key";
    QTest::newRow("stopped by a click") << "click";
    QTest::newRow("ends with a blank") << "blank";
    QTest::newRow("last movie cannot be opened") << "broken";
    QTest::newRow("only blanks below a second") << "short blanks";
}

void TestPlayPlaylist::restoredAfterEveryRun() {
    QFETCH(QString, shape);
    // Volumes between two whole percents: a run must give back these, not the nearest percent.
    output_->WriteMasterRaw(37360);
    output_->WriteWaveRaw(12345);
    const Saved before = saveState(*output_);
    const QRect placement(5, 6, 160, 120);
    const PlaylistItem first = movieRow(m1_, placement, 30, 40);
    QList<PlaylistItem> rows{first, movieRow(m2_, placement, 60, 70)};
    if (shape == QLatin1String("blank"))
        rows = {first, BlankRow(1000)};
    else if (shape == QLatin1String("broken"))
        rows = {first, movieRow(broken_, placement, 60, 70)};
    else if (shape == QLatin1String("short blanks"))
        rows = {BlankRow(-5000), BlankRow(999), BlankRow(INT32_MIN)};
    setRows(rows);

    onPlay_ = [this, shape] {
        if (plays_.size() != 1)
            return;
        // The volumes moved during the run, as the level meter's bars do.
        QTimer::singleShot(100, this, [this] {
            output_->SetMasterVolume(5);
            output_->SetWaveVolume(6);
        });
        if (shape == QLatin1String("key"))
            QTimer::singleShot(300, this, [this] { pressKeyOnStage(); });
        else if (shape == QLatin1String("click"))
            QTimer::singleShot(300, this, [this] { QTest::mouseClick(&stage(), Qt::LeftButton); });
    };
    QStringList boxes;
    if (shape == QLatin1String("broken"))
        PressOnNextModal(QStringLiteral("OK"), &boxes);
    playPlaylist();

    checkRestored(before);
    QVERIFY(!stage().isVisible());
    QCOMPARE(show().PlaybackState(), Idle);
    if (shape == QLatin1String("key") || shape == QLatin1String("click"))
        QCOMPARE(plays_.size(), 1);
    if (shape == QLatin1String("broken"))
        QCOMPARE(boxes.value(0), QStringLiteral("Kestrune"));
    if (shape == QLatin1String("short blanks")) {
        QVERIFY(plays_.isEmpty());
        QCOMPARE(stageShows_->shows, 1);
    }
}

void TestPlayPlaylist::keyWaitWaitsForEachCuedMovie() {
    PlayerSettings.KeyWait = true;
    const Saved before = saveState(*output_);
    const QRect placement(0, 0, 160, 120);
    setRows({movieRow(broken_, placement, 10, 20), movieRow(m1_, placement, 30, 40),
             movieRow(m2_, placement, 60, 70)});
    PressOnNextModal(QStringLiteral("OK"));
    QList<int> startedPlays;
    QTimer starter;
    starter.setInterval(50);
    connect(&starter, &QTimer::timeout, this, [&] {
        const int plays = static_cast<int>(plays_.size());
        if (show().PlaybackState() == Cued && stage().isVisible() && plays >= 2 &&
            !startedPlays.contains(plays)) {
            startedPlays << plays;
            pressKeyOnStage();
        }
    });
    starter.start();
    playPlaylist();

    QCOMPARE(plays_.size(), 3);
    QCOMPARE(startedPlays, (QList<int>{2, 3}));
    // The second movie played to its end before the third was handed over.
    QVERIFY(!plays_[2].movieActiveBefore);
    QVERIFY(!show().MovieActive());
    QVERIFY(!stage().isVisible());
    QCOMPARE(show().PlaybackState(), Idle);
    checkRestored(before);
}

void TestPlayPlaylist::listEditedDuringARun() {
    const QRect placement(0, 0, 160, 120);
    const QList<PlaylistItem> rows{movieRow(m1_, placement, 30, 40),
                                   movieRow(m2_, placement, 60, 70),
                                   movieRow(m1_, placement, 80, 90)};
    setRows(rows);
    // While the first movie plays the operator opens the list from the main window, moves the
    // last row up, deletes the first and closes the window again.
    bool edited = false;
    onPlay_ = [this, &edited] {
        if (edited)
            return;
        edited = true;
        QTimer::singleShot(0, &main(), [this] {
            OnNextModal([this](QWidget* modal) {
                TMovieList& list = playlist();
                QCOMPARE(modal, static_cast<QWidget*>(&list));
                SetCurrentRow(list, 2);
                list.MoveRowUp();
                SetCurrentRow(list, 0);
                list.DeleteClick();
                list.Cancel->click();
            });
            main().List1Click();
        });
    };
    playPlaylist();

    QVERIFY(edited);
    // After the row on air, taken out, the run went on with the row that followed it then, the
    // one moved up, and then the one after that.
    QCOMPARE(plays_.size(), 3);
    const QList<std::pair<QString, int>> played{{plays_[0].path, plays_[0].master},
                                                {plays_[1].path, plays_[1].master},
                                                {plays_[2].path, plays_[2].master}};
    QCOMPARE(played, (QList<std::pair<QString, int>>{{m1_, 30}, {m1_, 80}, {m2_, 60}}));
    // The edits stay in the list for the next run.
    QCOMPARE(playlist().rows(), (QList<PlaylistItem>{rows[2], rows[1]}));
}

// While the list is open during a run, the row on air and the next one are marked for the eye and
// for a screen reader; the marks go with the run.
void TestPlayPlaylist::rowOnAirAndNextAreMarked() {
    const QRect placement(0, 0, 160, 120);
    setRows({movieRow(m1_, placement, 30, 40), movieRow(m2_, placement, 60, 70), BlankRow(1000)});
    QStringList marksSeen;
    onPlay_ = [this, &marksSeen] {
        QStringList marks;
        for (int i = 0; i < playlist().rowCount(); ++i) {
            const QModelIndex name = CellOf(playlist(), i);
            marks << name.data(Qt::AccessibleDescriptionRole).toString() +
                         (iconOf(name).isNull() ? QString() : QStringLiteral("+icon")) +
                         (qvariant_cast<QFont>(name.data(Qt::FontRole)).bold()
                              ? QStringLiteral("+bold")
                              : QString());
        }
        marksSeen << marks.join(QLatin1Char('|'));
    };
    playPlaylist();
    QCOMPARE(marksSeen, (QStringList{QStringLiteral("放送中+icon+bold|次に放送+icon|"),
                                     QStringLiteral("|放送中+icon+bold|次に放送+icon")}));
    for (int i = 0; i < playlist().rowCount(); ++i) {
        const QModelIndex name = CellOf(playlist(), i);
        QVERIFY(iconOf(name).isNull());
        QVERIFY(name.data(Qt::AccessibleDescriptionRole).toString().isEmpty());
    }
}

// Ctrl+Return in the playlist window plays the list from the selected row; 再生 from the first.
void TestPlayPlaylist::playFromTheSelectedRow() {
    const QRect placement(0, 0, 160, 120);
    setRows({movieRow(m1_, placement, 30, 40), movieRow(m2_, placement, 60, 70)});
    OnNextModal([this](QWidget*) {
        TMovieList& list = playlist();
        SetCurrentRow(list, 1);
        // The list's menu entry, whose key is Ctrl+Return (a key to a window that is not active
        // may go nowhere on a loaded machine).
        auto* fromHere = list.ListView->findChild<QAction*>(QStringLiteral("PlayFromSelected"));
        QVERIFY(fromHere);
        QCOMPARE(fromHere->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Return));
        fromHere->trigger();
    });
    OnNextModal([this](QWidget*) { playlist().Cancel->click(); });
    main().List1Click();
    QTRY_COMPARE_WITH_TIMEOUT(PendingModalActions(), 0, 20000);
    QCOMPARE(plays_.size(), 1);
    QCOMPARE(plays_[0].path, m2_);
    QCOMPARE(plays_[0].master, 60);
}

void TestPlayPlaylist::closingTheMainWindowEndsTheRun() {
    const Saved before = saveState(*output_);
    const QRect placement(0, 0, 160, 120);
    setRows({movieRow(m1_, placement, 30, 40), BlankRow(60000), movieRow(m2_, placement, 60, 70)});
    onPlay_ = [this] {
        QTimer::singleShot(300, &main(), &QWidget::close);
    };
    OnNextModal([this](QWidget*) { playlist().Play->click(); });
    main().List1Click();
    QTRY_VERIFY_WITH_TIMEOUT(main().ending(), 10000);
    QVERIFY(!windows_->run().isRunning());
    QCOMPARE(plays_.size(), 1);
    checkRestored(before);
}

// While the first movie plays the operator opens the list from the main window and plays it: the
// newer run plays its rows, the earlier one does not carry on after it.
void TestPlayPlaylist::playDuringARunAsksFirst_data() {
    QTest::addColumn<bool>("fromHere"); // ここから再生 on the second row, else 再生
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QList<int>>("masters"); // of the rows aired, in order
    // Yes: a newer run replaces the one on air; No: the window comes back, the run goes on.
    QTest::newRow("play, yes") << false << true << QList<int>{30, 30, 60};
    QTest::newRow("play, no") << false << false << QList<int>{30, 60};
    QTest::newRow("play from here, yes") << true << true << QList<int>{30, 60};
    QTest::newRow("play from here, no") << true << false << QList<int>{30, 60};
}

void TestPlayPlaylist::playDuringARunAsksFirst() {
    QFETCH(bool, fromHere);
    QFETCH(bool, yes);
    QFETCH(QList<int>, masters);
    const Saved before = saveState(*output_);
    const QRect placement(0, 0, 160, 120);
    setRows({movieRow(m2_, placement, 30, 40), movieRow(m2_, placement, 60, 70)});
    bool asked = false;
    bool noDefault = false;
    bool playedAgain = false;
    QStringList question;
    onPlay_ = [&, this] {
        if (std::exchange(playedAgain, true))
            return;
        QTimer::singleShot(0, &main(), [&, this] {
            OnNextModal([&, this](QWidget*) {
                if (fromHere) {
                    SetCurrentRow(playlist(), 1);
                    playlist().PlayFromSelectedClick();
                } else {
                    playlist().Play->click();
                }
            });
            OnNextModal([&](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                QVERIFY(box);
                asked = true;
                question = WidgetTexts(box);
                noDefault = box->defaultButton() == box->button(QMessageBox::No);
                box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
            });
            // Declined, the window comes back over the run that goes on; else at the end of the
            // newer run, started from it.
            OnNextModal([this](QWidget*) { playlist().Cancel->click(); });
            main().List1Click();
        });
    };
    playPlaylist();
    QTRY_COMPARE(PendingModalActions(), 0);

    QVERIFY(asked);
    QVERIFY2(question.contains(QStringLiteral("放送中です。最初から再生しますか？")),
             qPrintable(question.join(QLatin1Char('|'))));
    QVERIFY(noDefault);
    QList<int> aired;
    for (const PlayRecord& play : std::as_const(plays_))
        aired << play.master;
    QCOMPARE(aired, masters);
    QVERIFY(!stage().isVisible());
    QCOMPARE(show().PlaybackState(), Idle);
    QVERIFY(!show().MoreItemsFollow());
    checkRestored(before);
}

// A file handed over from outside during a run (a second start, the session bus, a drop) cuts
// nothing: it becomes the list's last row, marked, named in the status line, and airs last.
void TestPlayPlaylist::fileHandedOverDuringARunAirsLast() {
    const QRect placement(0, 0, 160, 120);
    setRows({movieRow(m2_, placement, 30, 40), movieRow(m2_, placement, 60, 70),
             movieRow(m2_, placement, 80, 90)});
    QString status;
    QString mark;
    onPlay_ = [&, this] {
        if (plays_.size() == 1)
            main().openFile(m1_);
        if (plays_.size() == 2) {
            status = playlist().RunStatus->text();
            mark = playlist()
                       .ListView->model()
                       ->index(3, 0)
                       .data(Qt::AccessibleDescriptionRole)
                       .toString();
        }
    };
    playPlaylist();

    QStringList aired;
    for (const PlayRecord& play : std::as_const(plays_))
        aired << play.path;
    QCOMPARE(aired, (QStringList{m2_, m2_, m2_, m1_}));
    QCOMPARE(playlist().rowCount(), 4);
    QVERIFY2(status.contains(
                 QStringLiteral("「%1」を最後の行に加えました").arg(QFileInfo(m1_).fileName())),
             qPrintable(status));
    QVERIFY2(status.contains(QStringLiteral("残り ")), qPrintable(status));
    QCOMPARE(mark, QStringLiteral("放送中に追加"));
    // Once the run is over the status line says nothing of it.
    QCOMPARE(playlist().RunStatus->text(), QString());
}

// The next row deleted during a run and the delete undone: the run airs it after all; redone, it
// does not air.
void TestPlayPlaylist::undoDuringARunIsFollowed() {
    const QRect placement(0, 0, 160, 120);
    for (const bool redo : {false, true}) {
        plays_.clear();
        setRows({movieRow(m2_, placement, 30, 40), movieRow(m2_, placement, 60, 70),
                 movieRow(m2_, placement, 80, 90)});
        onPlay_ = [&, this] {
            if (plays_.size() != 1)
                return;
            SetCurrentRow(playlist(), 1);
            playlist().DeleteClick();
            QCOMPARE(playlist().rowCount(), 2);
            playlist().undoStack().undo();
            QCOMPARE(playlist().rowCount(), 3);
            if (redo)
                playlist().undoStack().redo();
        };
        playPlaylist();
        QList<int> aired;
        for (const PlayRecord& play : std::as_const(plays_))
            aired << play.master;
        QCOMPARE(aired, redo ? (QList<int>{30, 80}) : (QList<int>{30, 60, 80}));
    }
}

// The time left of the row on air and of the run, as a screen reader reads the status line and as
// the main window's title shows it: it counts down each second, a blank's too, and is gone after.
void TestPlayPlaylist::countdownCountsDown() {
    setRows({BlankRow(3000), BlankRow(2000)});
    QStringList read;
    QStringList titles;
    QTimer sampler;
    connect(&sampler, &QTimer::timeout, this, [&, this] {
        QAccessibleInterface* status = QAccessible::queryAccessibleInterface(playlist().RunStatus);
        QVERIFY(status);
        const QString text = status->text(QAccessible::Name);
        if (!text.isEmpty() && (read.isEmpty() || read.constLast() != text))
            read << text;
        if (titles.isEmpty() || titles.constLast() != main().windowTitle())
            titles << main().windowTitle();
    });
    sampler.start(50);
    playPlaylist();
    sampler.stop();

    // A row's last moment may read 0:00 before the next row is on air.
    read.removeIf([](const QString& text) { return text.startsWith(QStringLiteral("残り 0:00")); });
    QCOMPARE(read, (QStringList{QStringLiteral("残り 0:03 / 全体 0:05"),
                                QStringLiteral("残り 0:02 / 全体 0:04"),
                                QStringLiteral("残り 0:01 / 全体 0:03"),
                                QStringLiteral("残り 0:02 / 全体 0:02"),
                                QStringLiteral("残り 0:01 / 全体 0:01")}));
    QVERIFY2(titles.contains(QStringLiteral("Kestrune - 残り 0:02 / 全体 0:04")),
             qPrintable(titles.join(QLatin1Char('|'))));
    QCOMPARE(main().windowTitle(), QStringLiteral("Kestrune"));
    QCOMPARE(playlist().RunStatus->text(), QString());
}

QTEST_MAIN(TestPlayPlaylist)
#include "tst_playplaylist.moc"
