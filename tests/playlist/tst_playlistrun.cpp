// The rules of a playlist run, row by row, with a media player double: the run moves on only on
// the show's changes (an end, a released hold, the start/stop input, a blank's time up, a failed
// open), so each row of the table drives it with events and takes milliseconds.

#include "audio/mixer.h"
#include "core/settingsstore.h"
#include "core/showstate.h"
#include "playback/blackwin.h"
#include "playback/sequencer.h"
#include "playlist/modelrows.h"
#include "playlist/playlistmodel.h"
#include "playlist/playlistrules.h"
#include "playlist/playlistrun.h"
#include "support/doubledstage.h"
#include "support/mixerdouble.h"
#include "support/mixersetup.h"
#include "support/modal.h"
#include "support/modeledits.h"
#include "support/playlistwindow.h"
#include "support/testenv.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// A row of the list by a short name: m1 and m2 are movies (volumes 30/40 and 60/70), x a movie
// that cannot be opened, bN a blank of N seconds.
PlaylistItem rowNamed(const QString& name) {
    // A name starting with b is a blank of the number after it in seconds, so b0 is a blank of 0
    // ms. Every other name is a movie of 2000 ms with a 160x120 picture.
    if (name.startsWith(QLatin1Char('b')))
        return BlankRow(name.mid(1).toInt() * 1000);
    // Only m2 gets its own placement, 320x240 at (10,20), and volumes 60/70. Every other movie,
    // m1, x and p to s among them, is shown 160x120 at (0,0) at 30/40. Whether x can be opened is
    // set on the player double, not here.
    const bool second = name == QLatin1String("m2");
    return NewMovieItem(QStringLiteral("/movies/%1.avi").arg(name), 2000, QSize(160, 120),
                        second ? QSize(320, 240) : QSize(160, 120),
                        second ? QPoint(10, 20) : QPoint(0, 0), second ? 60 : 30, second ? 70 : 40);
}

// Gives the same path as rowNamed, so expected plays compare with what the player double recorded.
QString pathOf(const QString& name) {
    return QStringLiteral("/movies/%1.avi").arg(name);
}

// A playlist the test edits while a run plays it, its rows named by their movie (p, q, r, s).
class EditedRows : public RunRows {
public:
    // Ids count up from 1 and each new row takes the next one. An id is never given twice, and 0
    // is left to mean no row.
    explicit EditedRows(const QStringList& names) {
        for (const QString& name : names)
            rows_ << std::pair{++lastId_, name};
    }
    QList<quint64> ids() const override {
        QList<quint64> ids;
        for (const auto& [id, name] : rows_)
            ids << id;
        return ids;
    }
    // The row is built anew from its name on each call. An id no longer in the list gives no row.
    std::optional<PlaylistItem> row(quint64 id) const override {
        for (const auto& [rowId, name] : rows_)
            if (rowId == id)
                return rowNamed(name);
        return std::nullopt;
    }
    // Returns the id of the first row with that name, or 0 when there is none.
    quint64 idOf(const QString& name) const {
        for (const auto& [id, rowName] : rows_)
            if (rowName == name)
                return id;
        return 0;
    }
    // One edit: "-b" takes b out, "+d@1" puts a new row d at index 1, "b@0" moves b to index 0,
    // "clear" empties the list.
    void edit(const QString& what) {
        if (what == QLatin1String("clear")) {
            rows_.clear();
        } else if (what.startsWith(QLatin1Char('-'))) {
            // Takes out every row of that name.
            rows_.removeIf([&](const auto& row) { return row.second == what.mid(1); });
        } else {
            const QStringList parts = what.split(QLatin1Char('@'));
            // Without an @ part the index is 0.
            const int at = parts.value(1).toInt();
            if (parts[0].startsWith(QLatin1Char('+'))) {
                // An added row takes a new id, never one that a taken-out row had.
                rows_.insert(at, std::pair{++lastId_, parts[0].mid(1)});
            } else {
                // Taken out and put back: two edits, which a run must take as one move.
                const auto row = std::find_if(rows_.begin(), rows_.end(),
                                              [&](const auto& r) { return r.second == parts[0]; });
                // The row is copied before erase, since erase invalidates the iterator. The name
                // must be in the list.
                const auto moved = *row;
                rows_.erase(row);
                // The run is told between the two steps, so it sees the row gone and then back
                // under the same id.
                Q_EMIT changed();
                rows_.insert(at, moved);
            }
        }
        // Every edit ends with one changed signal, sent once the list stands as edited.
        Q_EMIT changed();
    }

private:
    // Id and name pairs in list order.
    QList<std::pair<quint64, QString>> rows_;
    quint64 lastId_ = 0;
};

} // namespace

class TestPlaylistRun : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls init before and cleanup after each test function, once per data row, so every
    // row starts with a new mixer, stage and run.
    void init();
    void cleanup();
    void runs_data();
    void runs();
    void eachMovieAtItsRowsPlacementAndVolumes();
    void blankHoldsTheBlackStage();
    void emptyListChangesNothing();
    void newRunReplacesTheRunningOne();
    void followsTheListAsItIsEdited_data();
    void followsTheListAsItIsEdited();
    void followsThePlaylistModel_data();
    void followsThePlaylistModel();
    void opensTheFollowingMovieAhead_data();
    void opensTheFollowingMovieAhead();
    void opensAheadWhatTheModelsRowBecomes_data();
    void opensAheadWhatTheModelsRowBecomes();
    void marksTheRowOnAirAndTheNext();
    void abandonedRunGivesTheVolumesBack();

private:
    // Gives one event: end (the movie on the stage ends), key (the start/stop input), elapse (the
    // blank's time is up), open (a movie opened from the main window).
    void event(const QString& name);
    void start(const QStringList& names);

    // Held by unique_ptr so cleanup can tear them down in an order of its own.
    std::unique_ptr<TestEnvironment> env_;
    std::unique_ptr<MixerDouble> mixer_;
    std::unique_ptr<TMixer> output_;
    std::unique_ptr<DoubledStage> doubled_;
    std::unique_ptr<PlaylistRun> run_;
    std::unique_ptr<QSignalSpy> finished_;
    // These are the raw values read back after init's writes; every run must leave the mixer at
    // exactly these.
    uint32_t masterBefore_ = 0;
    uint32_t waveBefore_ = 0;
};

void TestPlaylistRun::init() {
    env_ = std::make_unique<TestEnvironment>();
    mixer_ = std::make_unique<MixerDouble>(DoubleDevices{PlainDevice(1, 2, 3)});
    output_ = std::make_unique<TMixer>(*mixer_);
    // OpenMixerClosingErrors must complete, or the test stops before any run is made.
    QVERIFY(OpenMixerClosingErrors(*output_).completed);
    // Between two whole percents: a run gives back these, not the nearest percent.
    output_->WriteMasterRaw(37360);
    output_->WriteWaveRaw(12345);
    // The values are read back rather than taken as written, so the end checks compare with what
    // the mixer holds.
    masterBefore_ = output_->ReadMasterRaw();
    waveBefore_ = output_->ReadWaveRaw();
    // PlayerSettings is global and outlives each row, so the fields a run reads are set here for
    // every row. runs sets KeyWait and AfterKey itself.
    PlayerSettings.DirectDrawUse = false;
    PlayerSettings.MovieAuto = true;
    doubled_ = std::make_unique<DoubledStage>();
    // The player double fails to open x's path.
    doubled_->player.broken = {pathOf(QStringLiteral("x"))};
    // The run works on the doubled show, sequencer and stage, and on the mixer opened above.
    run_ = std::make_unique<PlaylistRun>(doubled_->show, doubled_->sequencer, doubled_->stage,
                                         *output_);
    // The spy is made before any run starts, so it counts every finished signal of this row.
    finished_ = std::make_unique<QSignalSpy>(run_.get(), &PlaylistRun::finished);
}

void TestPlaylistRun::cleanup() {
    // Torn down in order: the spy before the run it watches, and the run before the doubles and
    // mixer it was given.
    finished_.reset();
    run_.reset();
    doubled_.reset();
    // Every modal answer a row queued must have been used. The count is checked before the answers
    // are cleared.
    QCOMPARE(PendingModalActions(), 0);
    ClearModalActions();
    output_.reset();
    mixer_.reset();
    env_.reset();
}

void TestPlaylistRun::start(const QStringList& names) {
    QList<PlaylistItem> rows;
    for (const QString& name : names) {
        rows << rowNamed(name);
    }
    // A QVERIFY here returns only from start, so the row is marked failed but its caller goes on.
    QVERIFY(run_->start(rows));
    QCoreApplication::processEvents();
}

void TestPlaylistRun::event(const QString& name) {
    if (name == QLatin1String("end")) {
        // An end is given only to a playing movie; otherwise the row fails with this text.
        QVERIFY2(doubled_->player.playing(), "no movie plays");
        doubled_->player.finishPlay();
    } else if (name == QLatin1String("key")) {
        // The start/stop input is the space key on the stage.
        QTest::keyClick(&doubled_->stage, Qt::Key_Space);
    } else if (name == QLatin1String("elapse")) {
        // The blank's timer, found by its object name, is restarted with interval 0 so its time is
        // up at once. The test then waits until the timer stops.
        auto* timer = run_->findChild<QTimer*>(QStringLiteral("blankTimer"));
        QVERIFY(timer && timer->isActive());
        timer->start(0);
        QTRY_VERIFY(!timer->isActive());
    } else if (name == QLatin1String("open")) {
        // A movie opened through the sequencer as from the main window; its path ends in other.
        doubled_->sequencer.MoviePlay(pathOf(QStringLiteral("other")));
    } else if (name == QLatin1String("pause")) {
        // After pause the show is paused, the player has stopped and any blank's timer has
        // stopped.
        run_->pause();
        QVERIFY(doubled_->show.Paused());
        // The movie holds where it is; a blank's time stands.
        auto* timer = run_->findChild<QTimer*>(QStringLiteral("blankTimer"));
        QVERIFY(!doubled_->player.playing() && !timer->isActive());
    } else if (name == QLatin1String("resume")) {
        run_->resume();
        QVERIFY(!doubled_->show.Paused());
    } else if (name == QLatin1String("next")) {
        run_->next();
    } else if (name == QLatin1String("previous")) {
        run_->previous();
    } else {
        // A name not listed fails the row.
        QFAIL(qPrintable(QStringLiteral("no event ") + name));
    }
    // The run moves on once the handler that changed the show has returned.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

void TestPlaylistRun::runs_data() {
    // KeyWait and AfterKey go into the global settings. rows names the list's rows, events gives
    // the events in order, and played lists the movies the player opened, in order.
    QTest::addColumn<bool>("keyWait");
    QTest::addColumn<bool>("afterKey");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("played");

    QTest::newRow("two movies") << false << false << "m1 m2"
                                << "end end"
                                << "m1 m2";
    // A blank plays nothing, so it never shows in played.
    QTest::newRow("a blank between two movies") << false << false << "m1 b3 m2"
                                                << "end elapse end"
                                                << "m1 m2";
    QTest::newRow("the key in the first movie ends the run") << false << false << "m1 m2 m1"
                                                             << "key"
                                                             << "m1";
    QTest::newRow("the key in a blank ends the run") << false << false << "m1 b3 m2"
                                                     << "end key"
                                                     << "m1";
    // With AfterKey each ended movie is held until a key: end and key for m1, then end and key for
    // m2.
    QTest::newRow("each AfterKey hold released by a key") << false << true << "m1 m2"
                                                          << "end key end key"
                                                          << "m1 m2";
    // With KeyWait each movie waits for a key before it plays, so every end follows a key.
    QTest::newRow("each KeyWait cue started by a key") << true << false << "m1 m2"
                                                       << "key end key end"
                                                       << "m1 m2";
    // A second key while a cued movie plays stops the run, so m2 never plays.
    QTest::newRow("the key stops a cued movie's play and the run") << true << false << "m1 m2"
                                                                   << "key key"
                                                                   << "m1";
    // x fails to open, and the run goes on to m1 without any event.
    QTest::newRow("a movie that cannot be opened is passed over") << false << false << "x m1"
                                                                  << "end"
                                                                  << "m1";
    // After m1 ends, x fails to open and the run ends with no further event.
    QTest::newRow("the last movie cannot be opened") << false << false << "m1 x"
                                                     << "end"
                                                     << "m1";
    QTest::newRow("a blank after a failed open is held all the same") << false << false << "x b2 m1"
                                                                      << "elapse end"
                                                                      << "m1";
    // The blank after the last movie is still held, and its elapse ends the run.
    QTest::newRow("ends with a blank") << false << false << "m1 b2"
                                       << "end elapse"
                                       << "m1";
    // b0 blanks are below a second and are not held, so the run ends with no event and nothing
    // played.
    QTest::newRow("blanks below a second are not held") << false << false << "b0 b0"
                                                        << ""
                                                        << "";
    // The movie opened from the main window while m1 plays is recorded in played. Its end is
    // waited for before m2 plays.
    QTest::newRow("a movie opened meanwhile is waited for") << false << false << "m1 m2"
                                                            << "open end end"
                                                            << "m1 other m2";
    // Pause and skip, as the playlist window's buttons and the media keys give them.
    const struct {
        const char* name;
        bool keyWait;
        const char* rows;
        const char* events;
        const char* played;
    } controls[] = {
        {"a paused movie plays on after resume", false, "m1 m2", "pause resume end end", "m1 m2"},
        {"the key stops a paused movie and the run", false, "m1 m2", "pause key", "m1"},
        {"a paused blank holds until resumed", false, "b3 m1", "pause resume elapse end", "m1"},
        {"next airs the next row at once", false, "m1 m2 m1", "next end end", "m1 m2 m1"},
        {"next from a paused movie", false, "m1 m2", "pause next end", "m1 m2"},
        {"next to a blank", false, "m1 b3 m2", "next elapse end", "m1 m2"},
        {"next from a blank", false, "b3 m1", "next end", "m1"},
        {"next on the last row does nothing", false, "m1", "next end", "m1"},
        {"previous airs the row before again", false, "m1 m2", "end previous end end",
         "m1 m2 m1 m2"},
        {"previous on the first row does nothing", false, "m1 m2", "previous end end", "m1 m2"},
        {"previous from a blank", false, "m1 b3", "end previous end elapse", "m1 m1"},
        {"next from a cued movie cues the next", true, "m1 m2", "next key end", "m2"},
    };
    // Every control row runs with AfterKey off.
    for (const auto& c : controls)
        QTest::newRow(c.name) << c.keyWait << false << QString::fromLatin1(c.rows)
                              << QString::fromLatin1(c.events) << QString::fromLatin1(c.played);
}

void TestPlaylistRun::runs() {
    QFETCH(bool, keyWait);
    QFETCH(bool, afterKey);
    QFETCH(QString, rows);
    QFETCH(QString, events);
    QFETCH(QString, played);
    PlayerSettings.KeyWait = keyWait;
    PlayerSettings.AfterKey = afterKey;
    // A copy of the settings as they stand, used to show after the run that it wrote none of them.
    const TPlayerSettings before = PlayerSettings;
    start(rows.split(QLatin1Char(' ')));
    for (const QString& name : events.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Each event is given only while the run is on, so a run that ends early fails the row
        // with the event's name.
        QVERIFY2(run_->isRunning(), qPrintable(QStringLiteral("ended before ") + name));
        event(name);
    }

    QStringList expected;
    for (const QString& name : played.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        expected << pathOf(name);
    // Rows that hold nothing follow each other through the event loop.
    QTRY_COMPARE(finished_->count(), 1);
    QCOMPARE(doubled_->player.played, expected);
    QVERIFY(!run_->isRunning());
    // After the end the show is idle with nothing to follow, the stage is hidden, and both volumes
    // are back at their raw values.
    QCOMPARE(doubled_->show.PlaybackState(), Idle);
    QVERIFY(!doubled_->show.MoreItemsFollow());
    QVERIFY(!doubled_->stage.isVisible());
    QCOMPARE(output_->ReadMasterRaw(), masterBefore_);
    QCOMPARE(output_->ReadWaveRaw(), waveBefore_);
    // A run never writes its rows into the settings.
    QCOMPARE(PlayerSettings.MovieAuto, before.MovieAuto);
    QCOMPARE(PlayerSettings.MovieSizeX, before.MovieSizeX);
    QCOMPARE(PlayerSettings.MovieShowY, before.MovieShowY);
}

// At each OnStage step the stage panel's geometry, both volumes and MoreItemsFollow are recorded.
// m1 shows at its row's 160x120 at (0,0) with 30/40 and a row to follow; m2 shows at 320x240 at
// (10,20) with 60/70 and none.
void TestPlaylistRun::eachMovieAtItsRowsPlacementAndVolumes() {
    QList<std::tuple<QRect, int, int, bool>> seen;
    connect(run_.get(), &PlaylistRun::stepChanged, this, [&](PlaylistRun::Step step) {
        if (step == PlaylistRun::Step::OnStage)
            seen << std::tuple{doubled_->stage.Panel1->geometry(), output_->GetMasterVolume(),
                               output_->GetWaveVolume(), doubled_->show.MoreItemsFollow()};
    });
    start({QStringLiteral("m1"), QStringLiteral("m2")});
    event(QStringLiteral("end"));
    event(QStringLiteral("end"));
    QCOMPARE(seen,
             (QList<std::tuple<QRect, int, int, bool>>{{QRect(0, 0, 160, 120), 30, 40, true},
                                                       {QRect(10, 20, 320, 240), 60, 70, false}}));
}

void TestPlaylistRun::blankHoldsTheBlackStage() {
    // Counts how often the stage is shown or hidden across the run.
    QSignalSpy shows(&doubled_->show, &ShowState::stageShownChanged);
    start({QStringLiteral("m1"), QStringLiteral("b5"), QStringLiteral("m2")});
    event(QStringLiteral("end"));
    QCOMPARE(run_->step(), PlaylistRun::Step::Blank);
    QCOMPARE(doubled_->show.PlaybackState(), BlankHeld);
    QVERIFY(doubled_->stage.isVisible());
    // During the blank the picture panel is hidden or no movie is open.
    QVERIFY(doubled_->stage.Panel1->isHidden() || !doubled_->player.isOpen());
    // The first movie's volumes stay during the blank.
    QCOMPARE(output_->GetMasterVolume(), 30);
    // b5 gives a 5000 ms timer.
    QCOMPARE(run_->findChild<QTimer*>(QStringLiteral("blankTimer"))->interval(), 5000);
    event(QStringLiteral("elapse"));
    QCOMPARE(doubled_->show.PlaybackState(), Playing);
    // The stage came up once and stayed up between the rows.
    QCOMPARE(shows.count(), 1);
}

void TestPlaylistRun::emptyListChangesNothing() {
    QSignalSpy volumes(run_.get(), &PlaylistRun::volumesChanged);
    // An empty list is refused: start returns false, the stage stays hidden, no volume signal is
    // sent and the mixer has no writes past init's two.
    QVERIFY(!run_->start({}));
    QVERIFY(!run_->isRunning());
    QVERIFY(!doubled_->stage.isVisible());
    QCOMPARE(volumes.count(), 0);
    QCOMPARE(mixer_->writes.size(), size_t{2}); // only the two of init
}

// A run started while another is on (from the playlist window opened meanwhile): the newer one
// plays its rows, and the volumes come back as they were before the first.
void TestPlaylistRun::newRunReplacesTheRunningOne() {
    start({QStringLiteral("m1"), QStringLiteral("m1")});
    // The second start replaces the first. The first run's m1 had already played, its second m1
    // never plays, and only one finished signal is sent.
    start({QStringLiteral("m2")});
    event(QStringLiteral("end"));
    QCOMPARE(doubled_->player.played,
             (QStringList{pathOf(QStringLiteral("m1")), pathOf(QStringLiteral("m2"))}));
    QCOMPARE(finished_->count(), 1);
    QVERIFY(!run_->isRunning());
    QCOMPARE(output_->ReadMasterRaw(), masterBefore_);
}

void TestPlaylistRun::abandonedRunGivesTheVolumesBack() {
    // The run is abandoned during a 60 s blank. It stops at once, the show goes idle and the raw
    // volumes come back, with no finished signal.
    start({QStringLiteral("m1"), QStringLiteral("b60"), QStringLiteral("m2")});
    event(QStringLiteral("end"));
    run_->abandon();
    QVERIFY(!run_->isRunning());
    QCOMPARE(doubled_->show.PlaybackState(), Idle);
    QCOMPARE(output_->ReadMasterRaw(), masterBefore_);
    QCOMPARE(output_->ReadWaveRaw(), waveBefore_);
    // Nothing plays on after it.
    QTest::qWait(50);
    QCOMPARE(doubled_->player.played.size(), 1);
    QCOMPARE(finished_->count(), 0);
}

void TestPlaylistRun::followsTheListAsItIsEdited_data() {
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("edits");
    QTest::addColumn<QString>("played");
    // The list, the row the run starts from (empty: the first), the edits made while the first
    // row is on air, and the rows that air.
    const struct {
        const char* name;
        const char* rows;
        const char* from;
        const char* edits;
        const char* played;
    } cases[] = {
        {"no edit", "p q r", "", "", "p q r"},
        {"the next row taken out never airs", "p q r", "", "-q", "p r"},
        {"the last row taken out", "p q r", "", "-r", "p q"},
        {"a row before the one on air taken out", "p q r", "q", "-p", "q r"},
        {"the row on air taken out: the one after it follows", "p q r", "", "-p", "p q r"},
        {"the row on air and then its follower taken out", "p q r", "", "-p -q", "p r"},
        {"a row moved up airs in its new place", "p q r", "", "r@1", "p r q"},
        {"the row on air moved: the row after its new place follows", "p q r", "", "p@1", "p r"},
        {"the row on air moved last: nothing follows", "p q r", "", "p@2", "p"},
        {"a row moved, then the row on air taken out: the moved row follows", "p q r", "", "r@1 -p",
         "p r q"},
        {"a row added after the one on air airs", "p q r", "", "+s@1", "p s q r"},
        {"a row added after the last one on air", "p q", "q", "+s@2", "q s"},
        {"an emptied list ends the run after the row on air", "p q r", "", "clear", "p"},
        {"started from a selected row", "p q r", "q", "", "q r"},
    };
    // Traced cases: taking out p while it airs leaves q r, so q follows. Moving p to index 1 gives
    // q p r, so r follows. r@1 then -p gives p r q, then r q, so r and q follow.
    for (const auto& c : cases)
        QTest::newRow(c.name) << QString::fromLatin1(c.rows) << QString::fromLatin1(c.from)
                              << QString::fromLatin1(c.edits) << QString::fromLatin1(c.played);
}

void TestPlaylistRun::followsTheListAsItIsEdited() {
    QFETCH(QString, rows);
    QFETCH(QString, from);
    QFETCH(QString, edits);
    QFETCH(QString, played);
    // Rows are made once from the names, and their ids count from 1 in list order.
    EditedRows list(rows.split(QLatin1Char(' ')));
    // from names the row the run starts at; when it is empty, the run starts at the first row.
    QVERIFY(run_->start(list, from.isEmpty() ? std::optional<quint64>() : list.idOf(from)));
    QCoreApplication::processEvents();
    // Every edit is made while the first row is on air, before any end is given.
    for (const QString& edit : edits.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        list.edit(edit);
    // Up to eight ends are given, enough for every row of the table; the loop stops as soon as the
    // run is over.
    for (int i = 0; i < 8 && run_->isRunning(); ++i)
        event(QStringLiteral("end"));

    QStringList expected;
    for (const QString& name : played.split(QLatin1Char(' ')))
        expected << pathOf(name);
    QTRY_COMPARE(finished_->count(), 1);
    QCOMPARE(doubled_->player.played, expected);
    QVERIFY(!doubled_->stage.isVisible());
    // Nothing remains opened ahead once the run has ended.
    QCOMPARE(doubled_->player.openedAhead, QString());
}

void TestPlaylistRun::followsThePlaylistModel_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("played");
    // The playlist window's rows p q r, the edit made (EditModel) while p is on air, and the rows
    // that air.
    const struct {
        const char* name;
        const char* edit;
        const char* played;
    } cases[] = {
        {"no edit", "", "p q r"},
        {"a copy of the row on air airs once, then the row after it", "copy 0 1", "p p q r"},
        {"a row moved up airs in its new place", "move 2 1", "p r q"},
        {"the row on air moved last: nothing follows", "move 0 3", "p"},
        {"the next row taken out never airs", "remove 1", "p r"},
        {"a row put in after the one on air airs", "insert s 1", "p s q r"},
        {"the next row airs with the values it was given", "set 1 s", "p s r"},
        {"every row replaced: the run ends after the row on air", "reset s t", "p"},
        {"the next row taken out and put back by undo airs", "remove 1|undo", "p q r"},
        {"taken out, undone and redone: it does not air", "remove 1|undo|redo", "p r"},
        {"every row replaced and undone: the list airs on", "reset s t|undo", "p q r"},
    };
    // Traced cases: copy 0 1 puts a new copy of p just below p, so p airs twice. move 0 3 puts p
    // last, so nothing follows it.
    for (const auto& c : cases)
        QTest::newRow(c.name) << QString::fromLatin1(c.edit) << QString::fromLatin1(c.played);
}

// The run reads the rows of the playlist window's model by their ids, as they stand after each
// edit.
void TestPlaylistRun::followsThePlaylistModel() {
    QFETCH(QString, edit);
    QFETCH(QString, played);
    PlaylistModel model;
    model.setItems({rowNamed(QStringLiteral("p")), rowNamed(QStringLiteral("q")),
                    rowNamed(QStringLiteral("r"))});
    // ModelRows lets the run read the model's rows by their ids.
    ModelRows rows(model);
    QVERIFY(run_->start(rows));
    QCoreApplication::processEvents();
    // An edit, then undo and redo as the window's undo stack does them: the list put back whole.
    const QStringList steps = edit.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    // This snapshot is taken before any edit. undo restores it, and redo restores the snapshot
    // taken at the undo, so the list is put back whole each time.
    const PlaylistModel::Snapshot before = model.snapshot();
    std::optional<PlaylistModel::Snapshot> after;
    for (const QString& step : steps) {
        if (step == QLatin1String("undo")) {
            after = model.snapshot();
            model.restore(before);
        } else if (step == QLatin1String("redo")) {
            // A redo needs an undo before it in the same case.
            QVERIFY(after);
            model.restore(*after);
        } else {
            EditModel(model, step, rowNamed);
        }
    }
    for (int i = 0; i < 8 && run_->isRunning(); ++i)
        event(QStringLiteral("end"));

    QStringList expected;
    for (const QString& name : played.split(QLatin1Char(' ')))
        expected << pathOf(name);
    QTRY_COMPARE(finished_->count(), 1);
    QCOMPARE(doubled_->player.played, expected);
}

void TestPlaylistRun::opensTheFollowingMovieAhead_data() {
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("edits");
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("ahead");
    // ahead is the movie the player double holds opened ahead after the edits and events; an empty
    // text means none.
    QTest::newRow("the next movie, while the first plays") << "m1 m2 m3"
                                                           << ""
                                                           << ""
                                                           << "m2";
    QTest::newRow("the one after, while the second plays") << "m1 m2 m3"
                                                           << ""
                                                           << "end"
                                                           << "m3";
    QTest::newRow("nothing before a blank") << "m1 b3 m2"
                                            << ""
                                            << ""
                                            << "";
    QTest::newRow("the movie after a blank, during the blank") << "m1 b3 m2"
                                                               << ""
                                                               << "end"
                                                               << "m2";
    QTest::newRow("nothing after the last row") << "m1 m2"
                                                << ""
                                                << "end"
                                                << "";
    // EditedRows edits by name: -m2 takes m2 out, and m3@1 moves m3 to index 1.
    QTest::newRow("the row that follows once the next was taken out") << "m1 m2 m3"
                                                                      << "-m2"
                                                                      << ""
                                                                      << "m3";
    QTest::newRow("a row moved in next") << "m1 m2 m3"
                                         << "m3@1"
                                         << ""
                                         << "m3";
}

// The movie of the row that follows is opened while the row before is on the stage, so that it
// starts at once; what follows is read as the list is edited.
void TestPlaylistRun::opensTheFollowingMovieAhead() {
    QFETCH(QString, rows);
    QFETCH(QString, edits);
    QFETCH(QString, events);
    QFETCH(QString, ahead);
    EditedRows list(rows.split(QLatin1Char(' ')));
    QVERIFY(run_->start(list));
    QCoreApplication::processEvents();
    for (const QString& edit : edits.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        list.edit(edit);
    for (const QString& name : events.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        event(name);
    QCOMPARE(doubled_->player.openedAhead, ahead.isEmpty() ? QString() : pathOf(ahead));
    // Abandoning the run closes what it had opened ahead.
    run_->abandon();
    QCOMPARE(doubled_->player.openedAhead, QString());
}

void TestPlaylistRun::opensAheadWhatTheModelsRowBecomes_data() {
    QTest::addColumn<QString>("edits");
    QTest::addColumn<QString>("ahead");
    // As the playlist window adds a movie: an empty row first, filled in once the file is read.
    QTest::newRow("a movie added after the row on air") << "insert b0 1|set 1 q"
                                                        << "q";
    QTest::newRow("the next row's file replaced") << "insert q 1|set 1 r"
                                                  << "r";
    // A next row turned into a blank leaves nothing opened ahead.
    QTest::newRow("the next row made a blank") << "insert q 1|set 1 b2"
                                               << "";
}

// What the run opens ahead follows a row's contents as they change, not only rows added, taken
// out or moved.
void TestPlaylistRun::opensAheadWhatTheModelsRowBecomes() {
    QFETCH(QString, edits);
    QFETCH(QString, ahead);
    PlaylistModel model;
    model.setItems({rowNamed(QStringLiteral("p"))});
    ModelRows rows(model);
    // The window marks the rows on air and next as the run announces them.
    connect(run_.get(), &PlaylistRun::onAirChanged, &model, &PlaylistModel::setMarks);
    QVERIFY(run_->start(rows));
    QCoreApplication::processEvents();
    // Each edit is made right after start, while p is on air.
    for (const QString& edit : edits.split(QLatin1Char('|')))
        EditModel(model, edit, rowNamed);
    QCOMPARE(doubled_->player.openedAhead, ahead.isEmpty() ? QString() : pathOf(ahead));
}

void TestPlaylistRun::marksTheRowOnAirAndTheNext() {
    EditedRows list({QStringLiteral("p"), QStringLiteral("q"), QStringLiteral("r")});
    // onAirChanged carries the id on air and the next id, with 0 for none.
    QSignalSpy marks(run_.get(), &PlaylistRun::onAirChanged);
    QVERIFY(run_->start(list));
    const quint64 a = list.idOf(QStringLiteral("p"));
    const quint64 b = list.idOf(QStringLiteral("q"));
    const quint64 c = list.idOf(QStringLiteral("r"));
    // Checked right after start, and after the edit, with no pass of the event loop, so the marks
    // must be sent as the run starts and as the list changes.
    QCOMPARE(marks.last(), (QVariantList{a, b}));
    list.edit(QStringLiteral("-q"));
    // With q taken out, r becomes the next row.
    QCOMPARE(marks.last(), (QVariantList{a, c}));
    event(QStringLiteral("end"));
    // While r airs nothing follows it; after its end both marks are 0.
    QCOMPARE(marks.last(), (QVariantList{c, quint64(0)}));
    event(QStringLiteral("end"));
    QCOMPARE(marks.last(), (QVariantList{quint64(0), quint64(0)}));
}

// QTEST_MAIN makes the application object that the stage, the key clicks and the timers need.
QTEST_MAIN(TestPlaylistRun)
#include "tst_playlistrun.moc"
