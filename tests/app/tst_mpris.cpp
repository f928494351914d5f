// Kestrune as an MPRIS player, driven over a private session bus as playerctl, media keys and a
// desktop's media controls drive it, with the whole program on a real X server: the stage
// follows the calls, and the status, the metadata and every PropertiesChanged follow the stage.

#include "app/application.h"
#include "app/mainwin.h"
#include "app/mpris.h"
#include "app/startup.h"
#include "audio/meterwindow.h"
#include "audio/mixer.h"
#include "core/showstate.h"
#include "platform/localpath.h"
#include "platform/mediaplayer.h"
#include "playback/blackwin.h"
#include "playback/sequencer.h"
#include "playlist/ksxfile.h"
#include "playlist/movielist.h"
#include "playlist/playlistrun.h"
#include "playlist/showcontrols.h"
#include "support/fixtures.h"
#include "support/kestruneprocess.h"
#include "support/modal.h"
#include "support/playlistwindow.h"
#include "support/pulseserver.h"
#include "support/sessionbus.h"
#include "support/testenv.h"
#include "support/xserver.h"

#include <QDBusError>
#include <QDBusObjectPath>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QUrl>
#include <QtTest>

#include <unistd.h>

namespace {

// The well-known name the player claims on the bus; playerctl lists and addresses the player by
// what follows "org.mpris.MediaPlayer2.", which is why it answers to "kestrune".
const QString busName = QStringLiteral("org.mpris.MediaPlayer2.kestrune");
// The error a call gets when it is refused outright: Seek, SetPosition, and OpenUri with a URI
// that is not a file or has no scheme.
const QString notSupported = QStringLiteral("org.freedesktop.DBus.Error.NotSupported");
// The error OpenUri gets when the path in a file URI holds a control byte, whether or not a file
// of that name exists.
const QString invalidArgs = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");

// The whole program with its player on the bus, and a client of it.
struct Program {
    // The settings are written before the windows are made, so the windows read them as they
    // start. afterKey chooses whether the stage is held after a movie's end, as the rows of
    // statusAndMetadataFollowACueToItsEnd show. The client talks over a connection named "client",
    // which the destructor drops.
    explicit Program(const TestSessionBus& bus, bool afterKey = true) {
        env.writeSettings(CueingSettings(afterKey));
        windows = std::make_unique<KestruneWindows>(QStringList{});
        client = std::make_unique<MprisClient>(bus.connect(QStringLiteral("client")), busName);
    }
    // Each test makes its own Program; dropping the named connection ends it with the Program that
    // opened it.
    ~Program() { QDBusConnection::disconnectFromBus(QStringLiteral("client")); }

    // Read directly, not over the bus, so the tests can tell what the show did apart from what the
    // player reports.
    TPlaybackState state() { return windows->show().PlaybackState(); }

    // Declared first, so it is destroyed last: the windows and the client go before the
    // environment they were made in.
    TestEnvironment env;
    std::unique_ptr<KestruneWindows> windows;
    std::unique_ptr<MprisClient> client;
};

// The error's name, or empty for a reply.
QString errorOf(const QDBusMessage& reply) {
    // An empty result means the call succeeded, so tests compare against QString() for success and
    // against notSupported or invalidArgs for a refusal.
    return reply.type() == QDBusMessage::ErrorMessage ? reply.errorName() : QString();
}

// The MIME types the installed desktop entry names.
QStringList desktopEntryMimeTypes(const QString& entry) {
    // The entry is the DesktopEntry value with ".desktop" added, read from the packaging folder of
    // the source tree rather than from an installed copy.
    QFile desktop(QStringLiteral(KESTRUNE_SOURCE_DIR "/packaging/") + entry +
                  QStringLiteral(".desktop"));
    // An unreadable file gives an empty list, which playerDescribesItself rejects with the entry's
    // name in the message.
    if (!desktop.open(QIODevice::ReadOnly))
        return {};
    // Only the first MimeType= line counts, and every type on it is kept, not just the video ones;
    // mid(9) skips "MimeType=". A trailing ';' leaves an empty part that SkipEmptyParts drops, so
    // "MimeType=video/mp4;" gives one type.
    for (const QByteArray& line : desktop.readAll().split('\n')) {
        if (line.startsWith("MimeType="))
            return QString::fromUtf8(line.mid(9)).split(u';', Qt::SkipEmptyParts);
    }
    return {};
}

// Runs playerctl on the bus; what it printed, trimmed, or "exit N" when it failed. It is waited
// for in an event loop, so the player in this process answers it.
QString playerctl(const QStringList& arguments) {
    QProcess tool;
    QEventLoop loop;
    // Either the process finishing or failing to start ends the loop; without the second, a
    // missing playerctl would hold the loop until the timeout.
    QObject::connect(&tool, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&tool, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    tool.start(QStringLiteral("playerctl"), arguments);
    // A cap of 20 seconds, so a playerctl that never returns ends the wait instead of hanging the
    // test.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    // After the cap the process is still running, and after a crash its exit is not normal; either
    // way the result starts with "not run: ", which matches no expected output. Qt's QProcess
    // destructor kills a process still running.
    if (tool.state() != QProcess::NotRunning || tool.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("not run: ") + tool.errorString();
    // A refusal by playerctl itself comes back as, for example, "exit 1", which
    // playerctlDrivesTheStage expects for "next" with no run.
    if (tool.exitCode() != 0)
        return QStringLiteral("exit %1").arg(tool.exitCode());
    // Only standard output is kept; trimming drops the trailing newline, so "Stopped\n" compares
    // equal to "Stopped".
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// Every run in these tests uses rows built here, so all movie rows share the same fixed arguments
// and differ only in the file.
PlaylistItem movieRow(const QString& path) {
    return NewMovieItem(path, 2000, QSize(160, 120), QSize(160, 120), QPoint(0, 0), 50, 50);
}

} // namespace

// Each test builds its own Program and drops it at the end, so no stage state carries from one
// test or data row to the next.
class TestMpris : public QObject {
    Q_OBJECT
public:
    // The bus is owned by main and outlives this object.
    explicit TestMpris(const TestSessionBus& bus) : bus_(bus) {}

private Q_SLOTS:
    void initTestCase();
    // Clears modal handlers left by the previous test; a refused OpenUri row leaves its handler
    // unused, and without this it would fire on a later test's dialog.
    void init() { ClearModalActions(); }
    void playerDescribesItself();
    void statusAndMetadataFollowACueToItsEnd_data();
    void statusAndMetadataFollowACueToItsEnd();
    void controlsHoldAndSkip_data();
    void controlsHoldAndSkip();
    void commandsActAsTheStartStopInput_data();
    void commandsActAsTheStartStopInput();
    void metadataIsTheRowOfARun();
    void openUriOpensAsFileOpenDoes_data();
    void openUriOpensAsFileOpenDoes();
    void raiseBringsTheMainWindowToTheFront();
    void quitEndsTheProgram();
    void playerctlDrivesTheStage();

private:
    const TestSessionBus& bus_;
    // Kept for the whole run so the private sound server stays up; it stays null when the server
    // could not start, and the tests run anyway.
    std::unique_ptr<TestPulseServer> pulse_;
};

void TestMpris::initTestCase() {
    // A run sets its rows' volumes: on a private sound server, never on the desktop's.
    QString failure;
    // A failure is only warned about: the tests check the show and the bus, not the sound.
    pulse_ = TestPulseServer::start(&failure);
    if (!pulse_)
        qWarning("no PulseAudio server, the fallback sink plays: %s", qPrintable(failure));
}

void TestMpris::playerDescribesItself() {
    Program program(bus_);
    MprisClient& client = *program.client;
    // Exactly one player is on the bus, under its well-known name and with this process's pid,
    // because the windows live in this process.
    QCOMPARE(KestrunePlayers(bus_.connect(QStringLiteral("client"))),
             (QMap<QString, qint64>{{busName, QCoreApplication::applicationPid()}}));
    QCOMPARE(program.windows->mpris().busName(), busName);
    const QString root = QStringLiteral("org.mpris.MediaPlayer2");
    QCOMPARE(client.property(QStringLiteral("Identity"), root).toString(),
             QStringLiteral("Kestrune"));
    // The desktop names the player by its installed entry, and offers it the same files.
    const QString entry = client.property(QStringLiteral("DesktopEntry"), root).toString();
    // The types come from the entry the player names itself, so the check fails if DesktopEntry
    // and the file disagree.
    QStringList types = desktopEntryMimeTypes(entry);
    QVERIFY2(!types.isEmpty(), qPrintable(entry));
    QStringList offered =
        client.property(QStringLiteral("SupportedMimeTypes"), root).toStringList();
    // Both lists are sorted before comparing, because neither the file nor the property promises
    // an order.
    types.sort();
    offered.sort();
    QCOMPARE(offered, types);
    QCOMPARE(client.property(QStringLiteral("SupportedUriSchemes"), root).toStringList(),
             QStringList{QStringLiteral("file")});
    // Both are checked as true, since the player can quit and raise whether or not anything is
    // cued.
    for (const char* name : {"CanQuit", "CanRaise"})
        QVERIFY2(client.property(QString::fromLatin1(name), root).toBool(), name);
    // Nothing on the stage: nothing to play, and no pause or seek ever.
    QCOMPARE(client.status(), QStringLiteral("Stopped"));
    QCOMPARE(client.metadata(), QVariantMap());
    // Control is allowed even when idle; only the actions that need something on the stage are
    // false.
    QCOMPARE(client.property(QStringLiteral("CanControl")), QVariant(true));
    for (const char* name : {"CanPlay", "CanPause", "CanSeek", "CanGoNext", "CanGoPrevious"})
        QCOMPARE(client.property(QString::fromLatin1(name)), QVariant(false));
}

void TestMpris::statusAndMetadataFollowACueToItsEnd_data() {
    QTest::addColumn<bool>("afterKey");
    QTest::addColumn<QStringList>("statuses");
    // With the stage held, the hold shows as Paused between Playing and the final Stopped; without
    // it, the end goes straight from Playing to Stopped.
    QTest::newRow("stage held after the end")
        << true << QStringList{"Paused", "Playing", "Paused", "Stopped"};
    QTest::newRow("stage down at the end") << false << QStringList{"Paused", "Playing", "Stopped"};
}

// Cued through OpenUri, started with Play, held after the end and released with Play again.
void TestMpris::statusAndMetadataFollowACueToItsEnd() {
    QFETCH(bool, afterKey);
    QFETCH(QStringList, statuses);
    // A fixture that ends soon, so the end of the cue is reached within the 5-second waits below.
    const QString movie = Fixture(FixtureKind::SolidColour);
    QVERIFY(!movie.isEmpty());
    Program program(bus_, afterKey);
    MprisClient& client = *program.client;

    // The path is sent fully encoded, as a desktop sends it.
    QCOMPARE(errorOf(client.call(QStringLiteral("OpenUri"),
                                 {QUrl::fromLocalFile(movie).toString(QUrl::FullyEncoded)})),
             QString());
    // Cueing finishes after OpenUri replies, so the state is polled.
    QTRY_COMPARE(program.state(), Cued);
    QCOMPARE(client.status(), QStringLiteral("Paused"));
    const QVariantMap cued = client.metadata();
    QCOMPARE(cued.value(QStringLiteral("xesam:title")).toString(), QFileInfo(movie).fileName());
    QCOMPARE(PathFromUrl(QUrl(cued.value(QStringLiteral("xesam:url")).toString())), movie);
    const qlonglong length = cued.value(QStringLiteral("mpris:length")).toLongLong();
    // MPRIS gives the length in microseconds; the range asks for about one second with 10% leeway
    // either way, for example 1000000 for a one-second fixture.
    QVERIFY2(length >= 900000 && length <= 1100000, qPrintable(QString::number(length)));
    // The track id is a D-Bus object path, so it must start with '/'.
    QVERIFY(cued.value(QStringLiteral("mpris:trackid")).toString().startsWith(u'/'));
    QCOMPARE(client.property(QStringLiteral("CanPlay")), QVariant(true));

    QCOMPARE(errorOf(client.call(QStringLiteral("Play"))), QString());
    // Compared at once, not polled: Play has changed the state by the time its reply arrives.
    QCOMPARE(program.state(), Playing);
    QCOMPARE(client.status(), QStringLiteral("Playing"));
    // Starting the movie does not change what the player reports about it.
    QCOMPARE(client.metadata(), cued);
    // Polled until the reported position rises above zero, which happens only once playback has
    // advanced.
    QTRY_VERIFY(client.property(QStringLiteral("Position")).toLongLong() > 0);

    if (afterKey) {
        // The movie reaches its end and is held there, within 5 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(program.state(), Holding, 5000);
        QCOMPARE(client.status(), QStringLiteral("Paused"));
        // The movie's device is closed during the hold; its length is still told.
        QCOMPARE(client.metadata(), cued);
        // This second Play releases the hold rather than starting anything.
        QCOMPARE(errorOf(client.call(QStringLiteral("Play"))), QString());
    }
    QTRY_COMPARE_WITH_TIMEOUT(program.state(), Idle, 5000);
    // At Idle the stage window is hidden.
    QVERIFY(!program.windows->stage().isVisible());
    QCOMPARE(client.status(), QStringLiteral("Stopped"));
    QCOMPARE(client.metadata(), QVariantMap());
    QCOMPARE(client.property(QStringLiteral("CanPlay")), QVariant(false));

    // Each change announced once, as it came.
    QTRY_COMPARE(client.announcedStatuses(), statuses);
    QList<QVariantMap> metadata;
    // Only changes that carry Metadata count; playing and holding leave it as it was, so only the
    // cue and the clearing appear.
    for (const QVariantMap& change : client.changes) {
        if (change.contains(QStringLiteral("Metadata")))
            metadata << change.value(QStringLiteral("Metadata")).toMap();
    }
    QCOMPARE(metadata, (QList<QVariantMap>{cued, QVariantMap()}));
    // The first change announced can play, and the last one, at Idle, cannot.
    QCOMPARE(client.changes.constFirst().value(QStringLiteral("CanPlay")), QVariant(true));
    QCOMPARE(client.changes.constLast().value(QStringLiteral("CanPlay")), QVariant(false));
}

void TestMpris::commandsActAsTheStartStopInput_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<int>("after");
    QTest::addColumn<bool>("stageAfter");
    QTest::addColumn<QString>("error");
    const QVariantList none;
    // Half a second in microseconds, a value Seek would accept if seeking were supported.
    const QVariantList seek{qlonglong(500000)};
    // SetPosition takes the track id and the position in microseconds.
    const QVariantList position{
        QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/quillmoor/Kestrune/track/1"))),
        qlonglong(500000)};
    QTest::newRow("Play starts a cued movie")
        << "cued"
        << "Play" << none << int(Playing) << true << QString();
    QTest::newRow("PlayPause starts a cued movie")
        << "cued"
        << "PlayPause" << none << int(Playing) << true << QString();
    // Stop acts only on what is airing: a cued movie and a hold are left as they are, while a
    // playing movie, a blank or a run's movie goes to Idle.
    QTest::newRow("Stop leaves a cued movie") << "cued"
                                              << "Stop" << none << int(Cued) << true << QString();
    QTest::newRow("Play leaves a playing movie")
        << "playing"
        << "Play" << none << int(Playing) << true << QString();
    QTest::newRow("Stop stops a playing movie")
        << "playing"
        << "Stop" << none << int(Idle) << false << QString();
    QTest::newRow("Seek is refused") << "playing"
                                     << "Seek" << seek << int(Playing) << true << notSupported;
    QTest::newRow("SetPosition is refused")
        << "cued"
        << "SetPosition" << position << int(Cued) << true << notSupported;
    // Play and PlayPause act as the start/stop input: on a hold they release it and the stage
    // comes down.
    QTest::newRow("Play releases a hold") << "holding"
                                          << "Play" << none << int(Idle) << false << QString();
    QTest::newRow("PlayPause releases a hold")
        << "holding"
        << "PlayPause" << none << int(Idle) << false << QString();
    QTest::newRow("Stop leaves a hold") << "holding"
                                        << "Stop" << none << int(Holding) << true << QString();
    // With nothing cued, Play does nothing and is not an error.
    QTest::newRow("Play with nothing on the stage")
        << "idle"
        << "Play" << none << int(Idle) << false << QString();
    QTest::newRow("Stop stops a blank") << "blank"
                                        << "Stop" << none << int(Idle) << false << QString();
    // Play on a held blank leaves it held.
    QTest::newRow("Play leaves a blank") << "blank"
                                         << "Play" << none << int(BlankHeld) << true << QString();
    QTest::newRow("Stop stops a run's movie") << "run"
                                              << "Stop" << none << int(Idle) << false << QString();
}

// Pause, resume and skip, as media keys give them: what the show does after each series of calls.
void TestMpris::controlsHoldAndSkip_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QStringList>("methods");
    QTest::addColumn<int>("after");
    QTest::addColumn<bool>("pausedAfter");
    QTest::addColumn<QString>("statusAfter");
    // Builds the sequence of method names, called in this order by controlsHoldAndSkip.
    const auto methods = [](std::initializer_list<const char*> names) {
        QStringList list;
        for (const char* name : names)
            list << QString::fromLatin1(name);
        return list;
    };
    // Pause does not change the playback state: the show stays Playing with its Paused flag set,
    // and only the MPRIS status shows Paused.
    QTest::newRow("Pause holds a playing movie")
        << "playing" << methods({"Pause"}) << int(Playing) << true << "Paused";
    QTest::newRow("PlayPause holds, and goes on")
        << "playing" << methods({"PlayPause", "PlayPause"}) << int(Playing) << false << "Playing";
    QTest::newRow("Play goes on after Pause")
        << "playing" << methods({"Pause", "Play"}) << int(Playing) << false << "Playing";
    // Stop still ends a movie while it is paused, clearing the pause.
    QTest::newRow("Stop ends a paused movie")
        << "playing" << methods({"Pause", "Stop"}) << int(Idle) << false << "Stopped";
    // Pause on a movie not yet started leaves it cued, not paused; the status is already Paused
    // for a cue.
    QTest::newRow("Pause leaves a cued movie cued")
        << "cued" << methods({"Pause"}) << int(Cued) << false << "Paused";
    QTest::newRow("Pause holds a run's blank")
        << "blank" << methods({"Pause"}) << int(BlankHeld) << true << "Paused";
    // Next airs the blank row at once; a held blank reports Stopped, since no movie is playing.
    QTest::newRow("Next airs the run's next row")
        << "run" << methods({"Next"}) << int(BlankHeld) << false << "Stopped";
    QTest::newRow("Next from a paused movie airs the next row")
        << "run" << methods({"Pause", "Next"}) << int(BlankHeld) << false << "Stopped";
    // On the first row Previous has nothing to go back to, so the movie plays on.
    QTest::newRow("Previous before the first row does nothing")
        << "run" << methods({"Previous"}) << int(Playing) << false << "Playing";
    // Going back cues the first row again rather than playing it: Cued, reported as Paused.
    QTest::newRow("Next and Previous air the first row again")
        << "run" << methods({"Next", "Previous"}) << int(Cued) << false << "Paused";
    // CanGoNext is false outside a run, and the call succeeds without doing anything.
    QTest::newRow("Next outside a run does nothing")
        << "playing" << methods({"Next"}) << int(Playing) << false << "Playing";
}

void TestMpris::controlsHoldAndSkip() {
    QFETCH(QString, before);
    QFETCH(QStringList, methods);
    QFETCH(int, after);
    QFETCH(bool, pausedAfter);
    QFETCH(QString, statusAfter);
    const QString movie = Fixture(FixtureKind::VideoOnly);
    QVERIFY(!movie.isEmpty());
    Program program(bus_);
    KestruneWindows& windows = *program.windows;
    PlaylistRun& run = windows.run();
    if (before == QLatin1String("blank")) {
        // Two blank rows, so the run is still on a row, with one left after it, when the calls
        // arrive.
        QVERIFY(run.start({BlankRow(5000), BlankRow(5000)}));
        QTRY_COMPARE(program.state(), BlankHeld);
    } else if (before == QLatin1String("run")) {
        // A movie row then a blank; "run" means the movie has been started by the start/stop
        // input.
        QVERIFY(run.start({movieRow(movie), BlankRow(5000)}));
        QTRY_COMPARE(program.state(), Cued);
        windows.sequencer().StageStartStop();
    } else {
        // A single movie cued on its own, outside any run; "cued" stops here and "playing" starts
        // it.
        windows.main().MoviePlay(movie);
        QTRY_COMPARE(program.state(), Cued);
        if (before == QLatin1String("playing"))
            windows.sequencer().StageStartStop();
    }
    // Only a run has rows to skip to; a held blank counts because its rows belong to a run.
    const bool canSkip = before == QLatin1String("run") || before == QLatin1String("blank");
    QCOMPARE(program.client->property(QStringLiteral("CanGoNext")).toBool(), canSkip);
    // Every call in the sequence must be accepted, even the ones that do nothing.
    for (const QString& method : methods)
        QCOMPARE(errorOf(program.client->call(method)), QString());
    // Polled because a skip may settle after the reply.
    QTRY_COMPARE(int(program.state()), after);
    QCOMPARE(windows.show().Paused(), pausedAfter);
    QCOMPARE(program.client->status(), statusAfter);
    // The stage stays up in every state but Idle, including a held blank.
    QCOMPARE(windows.stage().isVisible(), after != Idle);
}

void TestMpris::commandsActAsTheStartStopInput() {
    QFETCH(QString, before);
    QFETCH(QString, method);
    QFETCH(QVariantList, arguments);
    QFETCH(int, after);
    QFETCH(bool, stageAfter);
    QFETCH(QString, error);
    // A movie that plays on while the call is answered, or one whose end is soon held.
    const QString movie = Fixture(before == QLatin1String("holding") ? FixtureKind::SolidColour
                                                                     : FixtureKind::VideoOnly);
    QVERIFY(!movie.isEmpty());
    Program program(bus_);
    KestruneWindows& windows = *program.windows;
    PlaylistRun& run = windows.run();
    // The blank row is not waited for here; the poll on the reached state below covers it.
    if (before == QLatin1String("blank")) {
        QVERIFY(run.start({BlankRow(5000), BlankRow(5000)}));
    } else if (before == QLatin1String("run")) {
        QVERIFY(run.start({movieRow(movie), BlankRow(5000)}));
        QTRY_COMPARE(program.state(), Cued);
        windows.sequencer().StageStartStop();
    } else if (before != QLatin1String("idle")) {
        windows.main().MoviePlay(movie);
        QTRY_COMPARE(program.state(), Cued);
        if (before != QLatin1String("cued"))
            windows.sequencer().StageStartStop();
    }
    // The state each starting point must reach before the call; "run" and "playing" both end up
    // Playing, and "holding" reaches Holding once the short movie ends.
    const TPlaybackState reached = before == QLatin1String("cued")      ? Cued
                                   : before == QLatin1String("holding") ? Holding
                                   : before == QLatin1String("blank")   ? BlankHeld
                                   : before == QLatin1String("idle")    ? Idle
                                                                        : Playing;
    QTRY_COMPARE(program.state(), reached);

    // The state is compared at once: a command has acted by the time its reply arrives, refused
    // ones leaving the state as it was.
    QCOMPARE(errorOf(program.client->call(method, arguments)), error);
    QCOMPARE(int(program.state()), after);
    QCOMPARE(windows.stage().isVisible(), stageAfter);
    // A stop ends a run with the row it stopped: the blank after it is never held.
    if (before == QLatin1String("blank") || before == QLatin1String("run")) {
        QCOMPARE(run.isRunning(), after != Idle);
        // A short wait so that a run which went on to its next row after the stop would show a
        // different state.
        QTest::qWait(100);
        QCOMPARE(int(program.state()), after);
    }
}

// During a run the player tells the row's movie, one after the other.
void TestMpris::metadataIsTheRowOfARun() {
    const QString first = Fixture(FixtureKind::SolidColour);
    const QString second = Fixture(FixtureKind::VideoOnly);
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    Program program(bus_);
    MprisClient& client = *program.client;
    PlaylistRun& run = program.windows->run();
    // Two movie rows; each is cued in turn, started, held at its end and released.
    QVERIFY(run.start({movieRow(first), movieRow(second)}));
    for (const QString& movie : {first, second}) {
        QTRY_COMPARE(program.state(), Cued);
        // Each row's movie is reported as a file URI of its path while it is cued.
        QCOMPARE(client.metadata().value(QStringLiteral("xesam:url")).toString(),
                 FileUriOfPath(movie));
        QCOMPARE(errorOf(client.call(QStringLiteral("Play"))), QString());
        QTRY_COMPARE_WITH_TIMEOUT(program.state(), Holding, 5000);
        // Releasing the hold moves the run on to its next row, or ends the run after the last.
        QCOMPARE(errorOf(client.call(QStringLiteral("Play"))), QString());
    }
    QTRY_VERIFY(!run.isRunning());
    QCOMPARE(client.metadata(), QVariantMap());
    // The same four statuses once per row: cue, play, hold, stop.
    QTRY_COMPARE(client.announcedStatuses(),
                 (QStringList{"Paused", "Playing", "Paused", "Stopped", "Paused", "Playing",
                              "Paused", "Stopped"}));
}

void TestMpris::openUriOpensAsFileOpenDoes_data() {
    // Names are bytes, so the tests can make files whose names are not UTF-8.
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("opens");
    // Each file is a link to the movie, or a playlist, under that name in the settings folder;
    // the URI's "{folder}" is that folder.
    QTest::newRow("movie") << QByteArray("movie.avi") << "file://{folder}/movie.avi"
                           << "movie";
    // The path's '#', '%', '?' and spaces arrive percent-encoded and must be decoded to find the
    // file.
    QTest::newRow("name with marks and spaces")
        << QByteArray("take #2 (100% done?).avi")
        << "file://{folder}/take%20%232%20(100%25%20done%3F).avi"
        << "movie";
    QTest::newRow("Japanese name")
        << QByteArray("番組.avi") << "file://{folder}/%E7%95%AA%E7%B5%84.avi"
        << "movie";
    // Names that are not UTF-8 are opened under their own bytes, those in the C1 range too.
    QTest::newRow("Latin-1 name") << QByteArray("caf\xE9.avi") << "file://{folder}/caf%E9.avi"
                                  << "movie";
    QTest::newRow("Shift-JIS name")
        << QByteArray("\x83\x66\x83\x82\x85.avi") << "file://{folder}/%83%66%83%82%85.avi"
        << "movie";
    // The name has no playlist extension; the file is opened as a playlist because of what it
    // contains.
    QTest::newRow("playlist by its contents")
        << QByteArray("show.dat") << "file://{folder}/show.dat"
        << "playlist";
    // Only file URIs are supported, so another scheme is refused even when the name would match.
    QTest::newRow("web address") << QByteArray("movie.avi") << "http://localhost/movie.avi"
                                 << "refused";
    QTest::newRow("path without a scheme") << QByteArray("movie.avi") << "{folder}/movie.avi"
                                           << "refused";
    // A control byte in the path: refused even where a file of that name is there. A NUL would
    // cut the path to "movie.avi" while the player's metadata named the whole.
    QTest::newRow("NUL") << QByteArray("movie.avi") << "file://{folder}/movie.avi%00.txt"
                         << "invalid";
    QTest::newRow("line feed") << QByteArray("take\n1.avi") << "file://{folder}/take%0A1.avi"
                               << "invalid";
    QTest::newRow("unit separator") << QByteArray("take\x1F"
                                                  "1.avi")
                                    << "file://{folder}/take%1F1.avi"
                                    << "invalid";
    QTest::newRow("delete") << QByteArray("take\x7F"
                                          "1.avi")
                            << "file://{folder}/take%7F1.avi"
                            << "invalid";
    // An unencoded tab inside the URI is treated like an encoded control byte.
    QTest::newRow("raw tab") << QByteArray("take\t1.avi") << "file://{folder}/take\t1.avi"
                             << "invalid";
}

void TestMpris::openUriOpensAsFileOpenDoes() {
    QFETCH(QByteArray, name);
    QFETCH(QString, uri);
    QFETCH(QString, opens);
    const QString movie = Fixture(FixtureKind::VideoOnly);
    QVERIFY(!movie.isEmpty());
    Program program(bus_);
    KestruneWindows& windows = *program.windows;
    // The settings folder as bytes, so the test name's bytes can be joined to it without going
    // through UTF-8.
    const QByteArray folder = QFile::encodeName(program.env.configHome());
    const QString path = PathFromBytes(folder + '/' + name);
    // The playlist has two blank rows, which the modal handler checks as the row count.
    if (opens == QLatin1String("playlist")) {
        QCOMPARE(WritePlaylistFile(path, {NewBlankItem(), NewBlankItem()}).outcome,
                 PlaylistWriteResult::Written);
    } else {
        // A symbolic link under the tested name points at the fixture, so each name opens the same
        // movie; symlink returns 0 on success.
        QCOMPARE(::symlink(QFile::encodeName(movie).constData(), BytesOfPath(path).constData()), 0);
    }
    // The temporary folder cannot remove a name that is not UTF-8 itself.
    const auto removeFile = qScopeGuard([&] { ::unlink(BytesOfPath(path).constData()); });
    int rows = -1;
    // Opening a playlist shows the playlist window as a modal; the handler records its row count
    // there, while it is open, and then closes it. rows stays -1 if no playlist is shown.
    OnNextModal([&](QWidget* modal) {
        QCOMPARE(modal, static_cast<QWidget*>(&windows.playlist()));
        rows = windows.playlist().rowCount();
        ClickButton(modal, QStringLiteral("閉じる"));
    });

    // The folder is percent-encoded with '/' left as is, so it sits in the URI's path; the encoded
    // result is plain ASCII, which makes the Latin-1 conversion exact.
    const QDBusMessage reply =
        program.client->call(QStringLiteral("OpenUri"),
                             {uri.replace(QStringLiteral("{folder}"),
                                          QString::fromLatin1(folder.toPercentEncoding("/")))});
    if (opens == QLatin1String("refused") || opens == QLatin1String("invalid")) {
        QCOMPARE(errorOf(reply), opens == QLatin1String("refused") ? notSupported : invalidArgs);
        // A short wait so a late effect of a refused call would show in the checks below.
        QTest::qWait(100);
        QCOMPARE(program.state(), Idle);
        QCOMPARE(windows.main().MediaPlayer1->fileName(), QString());
        // The modal handler is still waiting: no playlist window was shown.
        QCOMPARE(PendingModalActions(), 1);
        return;
    }
    QCOMPARE(errorOf(reply), QString());
    if (opens == QLatin1String("playlist")) {
        // Polled until the handler has seen both rows; opening a playlist leaves the stage Idle.
        QTRY_COMPARE(rows, 2);
        QCOMPARE(program.state(), Idle);
        return;
    }
    QTRY_COMPARE(program.state(), Cued);
    // The player opens the path under its own bytes, even when they are not UTF-8.
    QCOMPARE(windows.main().MediaPlayer1->fileName(), path);
    const QVariantMap metadata = program.client->metadata();
    QCOMPARE(PathFromUrl(QUrl(metadata.value(QStringLiteral("xesam:url")).toString())), path);
    // The title is the file's name read as UTF-8.
    QCOMPARE(metadata.value(QStringLiteral("xesam:title")).toString(), QString::fromUtf8(name));
}

void TestMpris::raiseBringsTheMainWindowToTheFront() {
    Program program(bus_);
    KestruneWindows& windows = *program.windows;
    TMainWin& main = windows.main();
    // The first modal dialog shown during the test is accepted, so it cannot hold the window steps
    // below.
    OnNextModal([](QWidget* about) { qobject_cast<QDialog*>(about)->accept(); });
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // The main window is minimized and the meter window is opened and made active, so Raise has to
    // both restore the main window and take the focus back.
    main.showMinimized();
    main.LevelMeter1Click();
    QTRY_VERIFY(windows.meter().isActiveWindow());

    QCOMPARE(errorOf(program.client->call(QStringLiteral("Raise"))), QString());
    // Raise restores the window at once; activation comes from the window system, so it is polled.
    QVERIFY(!(main.windowState() & Qt::WindowMinimized));
    QTRY_VERIFY(main.isActiveWindow());
}

// Quit ends the program's loop as closing the main window does.
void TestMpris::quitEndsTheProgram() {
    Program program(bus_);
    // Queued so the call runs only once the loop below has started; Quit can end the loop only
    // while the loop is running.
    QTimer::singleShot(0, [&] { program.client->call(QStringLiteral("Quit")); });
    QTimer guard;
    guard.setSingleShot(true);
    // If Quit does not end the loop within 10 seconds, the loop exits with 1 and the comparison
    // below fails instead of hanging.
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(10000);
    // exec returns 0 when Quit ends the loop, as closing the main window would.
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(program.windows->main().ending());
}

// As an operator at a terminal, or a foot pedal mapped to playerctl, drives it: playerctl checks
// the player's properties before it calls.
void TestMpris::playerctlDrivesTheStage() {
    const QString movie = Fixture(FixtureKind::VideoOnly);
    QVERIFY(!movie.isEmpty());
    // The stage is not held after the end, so a stop takes it straight to Idle.
    Program program(bus_, false);
    KestruneWindows& windows = *program.windows;
    // playerctl lists players by the part of the bus name after "org.mpris.MediaPlayer2.".
    QCOMPARE(playerctl({QStringLiteral("--list-all")}), QStringLiteral("kestrune"));
    const QStringList player{QStringLiteral("--player=kestrune")};
    QCOMPARE(playerctl(player + QStringList{QStringLiteral("status")}), QStringLiteral("Stopped"));

    // playerctl's open takes a plain path and prints nothing when the call succeeds.
    QCOMPARE(playerctl(player + QStringList{QStringLiteral("open"), movie}), QString());
    QTRY_COMPARE(program.state(), Cued);
    QCOMPARE(playerctl(player + QStringList{QStringLiteral("status")}), QStringLiteral("Paused"));
    QCOMPARE(playerctl(player + QStringList{QStringLiteral("metadata"), QStringLiteral("title")}),
             QFileInfo(movie).fileName());
    QCOMPARE(playerctl(player + QStringList{QStringLiteral("play")}), QString());
    // playerctl returns only after the player replies, and Play has acted by then, so no polling
    // is needed.
    QCOMPARE(program.state(), Playing);
    QCOMPARE(playerctl(player + QStringList{QStringLiteral("status")}), QStringLiteral("Playing"));
    // A pause holds the movie, the stage up; play goes on with it.
    QCOMPARE(playerctl(player + QStringList{QStringLiteral("pause")}), QString());
    QTRY_VERIFY(windows.show().Paused());
    QCOMPARE(playerctl(player + QStringList{QStringLiteral("status")}), QStringLiteral("Paused"));
    QCOMPARE(playerctl(player + QStringList{QStringLiteral("play-pause")}), QString());
    QTRY_VERIFY(!windows.show().Paused());
    QCOMPARE(program.state(), Playing);
    // The wave volume, read and set.
    QCOMPARE(playerctl(player + QStringList{QStringLiteral("volume"), QStringLiteral("0.4")}),
             QString());
    QTRY_COMPARE(windows.mixer().GetWaveVolume(), 40);
    QCOMPARE(windows.controls().volume(), 0.4);
    // No run, nothing to skip to: playerctl refuses it itself, and the movie plays on.
    QCOMPARE(playerctl(player + QStringList{QStringLiteral("next")}), QStringLiteral("exit 1"));
    QCOMPARE(program.state(), Playing);
    QCOMPARE(playerctl(player + QStringList{QStringLiteral("stop")}), QString());
    QCOMPARE(program.state(), Idle);
    QVERIFY(!windows.stage().isVisible());
    QCOMPARE(playerctl(player + QStringList{QStringLiteral("status")}), QStringLiteral("Stopped"));

    // During a run: next and previous air the rows at once, the first one cued again.
    PlaylistRun& run = windows.run();
    QVERIFY(run.start({movieRow(movie), BlankRow(5000)}));
    QTRY_COMPARE(program.state(), Cued);
    // Next airs the blank row at once, with nothing to start.
    QCOMPARE(playerctl(player + QStringList{QStringLiteral("next")}), QString());
    QTRY_COMPARE(program.state(), BlankHeld);
    // Previous goes back to the movie row and cues it again rather than playing it.
    QCOMPARE(playerctl(player + QStringList{QStringLiteral("previous")}), QString());
    QTRY_COMPARE(program.state(), Cued);
    QCOMPARE(playerctl(player + QStringList{QStringLiteral("play")}), QString());
    QTRY_COMPARE(program.state(), Playing);
    // Stopping the run's movie ends the run itself.
    QCOMPARE(playerctl(player + QStringList{QStringLiteral("stop")}), QString());
    QTRY_VERIFY(!run.isRunning());
}

int main(int argc, char** argv) {
    QString failure;
    // Before the application object: Qt connects to the session bus once.
    const std::unique_ptr<TestSessionBus> bus = TestSessionBus::start(&failure);
    if (!bus) {
        qWarning("no session bus: %s", qPrintable(failure));
        return 1;
    }
    // Made the bus of this process and of the playerctl processes it starts, before any connection
    // is opened.
    bus->useForThisProcess();
    // Tests run on an Xvfb server; without one the program exits with 1.
    const std::unique_ptr<TestXServer> server = TestXServer::useXvfb(argc, argv);
    if (!server)
        return 1;
    // Made after the bus and the display are set, so the application connects to both.
    KestruneApplication app(argc, argv);
    // The test holds a reference to the bus; both are locals here, so the test object is destroyed
    // before the bus.
    TestMpris test(*bus);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mpris.moc"
