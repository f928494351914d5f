// One Kestrune per X display, with the program itself on real X servers: a second start on the
// same display, however DISPLAY spells it, hands its file over on the session bus and ends;
// without a session bus the lock in the runtime folder still keeps it to one, also where no
// runtime folder is named, in a folder of the user's alone; another display, or --new-instance,
// starts another one.

#include "app/commandline.h"
#include "app/mpris.h"
#include "app/singleinstance.h"
#include "platform/displaykey.h"
#include "platform/localpath.h"
#include "platform/runtimefolder.h"
#include "support/fixtures.h"
#include "support/kestruneprocess.h"
#include "support/sessionbus.h"
#include "support/testenv.h"
#include "support/xserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <csignal>
#include <netdb.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The bus name that the instance holding the display owns, and that a second start looks for.
const QString busName = QString::fromLatin1(MprisBusName);

// The process id that the lock file of the display names; 0 while none.
qint64 lockHolder(const QString& runtimeFolder, const QString& display) {
    // The path comes from DisplayKey, so every spelling of one display leads to the same file.
    QFile lock(InstanceLockPath(runtimeFolder, DisplayKey(display.toLocal8Bit())));
    // The file holds the holder's process id as text. A missing file, a file that cannot be read,
    // or text that is not a number all give 0.
    return lock.open(QIODevice::ReadOnly) ? lock.readAll().trimmed().toLongLong() : 0;
}

// The display's lock file that the process holds open; empty while it holds none.
QString heldLockFile(qint64 pid) {
    // Each entry under /proc/<pid>/fd is a symbolic link to a file the process has open.
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(pid));
    // QDir::System is needed so that links whose targets are not ordinary files, such as sockets,
    // are listed too.
    for (const QFileInfo& descriptor : descriptors.entryInfoList(QDir::AllEntries | QDir::System)) {
        const QString target = descriptor.symLinkTarget();
        const QString name = QFileInfo(target).fileName();
        // Matches a name starting with "kestrune" and ending in ".lock"; the first match is
        // returned.
        if (name.startsWith(QLatin1String("kestrune")) && name.endsWith(QLatin1String(".lock")))
            return target;
    }
    return {};
}

// A folder of a user who is not this one: made, then given away (needs root). False when it
// cannot be given away.
bool makeOtherUsersFolder(const QString& path) {
    // 65534 is used as both user and group id; the && chain stops at the first failed step, so
    // without root the folder may exist but still belong to this user.
    constexpr uid_t nobody = 65534;
    return QDir().mkpath(path) && ::chmod(QFile::encodeName(path).constData(), 0700) == 0 &&
           ::chown(QFile::encodeName(path).constData(), nobody, nobody) == 0;
}

// A candidate runtime folder as a test finds it.
enum FolderFound {
    // Nothing is named: makeFolder gives "" and the candidate is left out.
    Unnamed,
    Missing,
    // The states run from a folder that will do (Private) to ones that must be passed over.
    Private,
    GroupWritable,
    WorldWritable,
    OtherUsers,
    LinkToPrivate,
    PlainFile,
    RootFolder,
    RelativePath,
};

// The candidates in the order they are tried, and none.
enum Candidate { Session, Login, Temporary, NoCandidate };

// Makes what is found at the path; the path to name as the candidate (empty when unnamed), none
// when it cannot be made. A link points to the private folder made at elsewhere.
std::optional<QString> makeFolder(const QString& path, FolderFound found,
                                  const QString& elsewhere) {
    // Returns the text the chooser is given: the path, "/", a bare file name, or "" for none.
    const QByteArray bytes = QFile::encodeName(path);
    switch (found) {
    case Unnamed:
        return QString();
    case RootFolder:
        return QStringLiteral("/");
    case RelativePath:
        // Only the last path component, so the name is relative.
        return QFileInfo(path).fileName();
    case Private:
    case GroupWritable:
    case WorldWritable:
        ::mkdir(bytes.constData(), 0700);
        ::chmod(bytes.constData(), found == Private ? 0700 : found == GroupWritable ? 0770 : 01777);
        break;
    case OtherUsers:
        if (!makeOtherUsersFolder(path))
            return std::nullopt;
        break;
    case LinkToPrivate:
        // The folder is made at elsewhere and a link to it is put at path, so the candidate itself
        // is a link, not a folder.
        QDir().mkdir(elsewhere);
        QFile::link(elsewhere, path);
        break;
    case PlainFile:
        // Opening for writing creates an empty file where a folder is expected.
        QFile(path).open(QIODevice::WriteOnly);
        break;
    case Missing:
        // The path is named, but nothing is made there.
        break;
    }
    return path;
}

// The display ":N" as spelt by the pattern, whose %1 is N.
QString spelt(const QString& display, const QString& spelling) {
    // For display ":70" and pattern "unix:%1", mid(1) gives "70" and the result is "unix:70".
    return spelling.arg(display.mid(1));
}

// The path of the movie that the player shows.
QString moviePlayed(MprisClient& client) {
    // The player reports the movie as an xesam:url; turning it back into a local path lets it be
    // compared with the fixture paths.
    return PathFromUrl(QUrl(client.metadata().value(QStringLiteral("xesam:url")).toString()));
}

} // namespace

// Starts real Kestrune processes against private X servers and a private session bus, and also
// calls the display-key, lock-path and runtime-folder functions directly.
class TestSingleInstance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void secondStartHandsItsFileOver_data();
    void secondStartHandsItsFileOver();
    void oneInstancePerDisplay_data();
    void oneInstancePerDisplay();
    void lockGoesWithAKilledInstance();
    void twoStartsAtOnceLeaveOne();
    void commandLineAsksForAnotherInstance_data();
    void commandLineAsksForAnotherInstance();
    void lockIsOnePerDisplay_data();
    void lockIsOnePerDisplay();
    void aNameTellsItsDisplay_data();
    void aNameTellsItsDisplay();
    void theConnectionTellsItsDisplay_data();
    void theConnectionTellsItsDisplay();
    void everySpellingReachesOneKey_data();
    void everySpellingReachesOneKey();
    void runtimeFolderIsTheUsersAlone_data();
    void runtimeFolderIsTheUsersAlone();
    void withoutARuntimeFolderTheLockIsTheUsersOwn_data();
    void withoutARuntimeFolderTheLockIsTheUsersOwn();

private:
    // The session on the first display (DISPLAY spelt by the pattern, see spelt()), with the bus
    // or without.
    KestruneSession session(bool bus, bool otherDisplay = false,
                            const QString& spelling = QStringLiteral(":%1")) const;
    // Waits until the first Kestrune of the session holds the display: on the bus as its player
    // with a movie cued, or, without a bus, in the lock file.
    bool waitForFirst(const KestruneProcess& first, bool bus);
    // The Kestrune players on the bus, each with its process id.
    QMap<QString, qint64> players() const {
        // A fresh connection named "client", listing every owner of a Kestrune name with its
        // process id.
        return KestrunePlayers(bus_->connect(QStringLiteral("client")));
    }

    // The display that the first instance of each test runs on.
    std::unique_ptr<TestXServer> display_;
    // A second server, for starts that must not count as the same display.
    std::unique_ptr<TestXServer> otherDisplay_;
    // Started only by everySpellingReachesOneKey, on its first row, and kept for the later rows.
    std::unique_ptr<TestXServer> tcpDisplay_;
    std::unique_ptr<TestSessionBus> bus_;
    std::unique_ptr<TestEnvironment> env_;
    // Remade for each test so no lock file from an earlier test is found.
    std::unique_ptr<QTemporaryDir> runtime_;
    std::unique_ptr<MprisClient> client_;
    QString movie_;
    QString otherMovie_;
};

// Both servers and the bus live for the whole run; any that fails to start fails initTestCase, and
// with it every test.
void TestSingleInstance::initTestCase() {
    QString failure;
    const QStringList screen{QStringLiteral("-screen"), QStringLiteral("0"),
                             QStringLiteral("1024x768x24")};
    display_ = TestXServer::startXvfb(screen, &failure);
    QVERIFY2(display_, qPrintable(failure));
    otherDisplay_ = TestXServer::startXvfb(screen, &failure);
    QVERIFY2(otherDisplay_, qPrintable(failure));
    bus_ = TestSessionBus::start(&failure);
    QVERIFY2(bus_, qPrintable(failure));
    movie_ = Fixture(FixtureKind::VideoOnly);
    otherMovie_ = Fixture(FixtureKind::SolidColour);
    QVERIFY(!movie_.isEmpty() && !otherMovie_.isEmpty());
}

void TestSingleInstance::init() {
    env_ = std::make_unique<TestEnvironment>();
    env_->writeSettings(CueingSettings(false));
    // Restricted to the owner, as a runtime folder must be to be chosen (see
    // runtimeFolderIsTheUsersAlone).
    runtime_ = std::make_unique<QTemporaryDir>();
    QFile::setPermissions(runtime_->path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Watches the player under the bus name through the same bus the instances use.
    client_ = std::make_unique<MprisClient>(bus_->connect(QStringLiteral("client")), busName);
}

void TestSingleInstance::cleanup() {
    client_.reset();
    // Drops the named connection so the next init's connect under "client" gets a new one.
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
}

KestruneSession TestSingleInstance::session(bool bus, bool otherDisplay,
                                            const QString& spelling) const {
    // An empty bus address starts the program with no session bus.
    return {spelt(otherDisplay ? otherDisplay_->display() : display_->display(), spelling),
            env_->configHome(), env_->stateHome(), runtime_->path(),
            bus ? bus_->address() : QString()};
}

bool TestSingleInstance::waitForFirst(const KestruneProcess& first, bool bus) {
    // Polls every 50 ms for at most 20 s and gives up at once if the process has ended.
    for (QDeadlineTimer deadline(20000); !deadline.hasExpired(); QTest::qWait(50)) {
        if (!first.running())
            return false;
        const QString lock = heldLockFile(first.pid());
        QFile held(lock);
        // Without a bus, the instance counts as up once it holds a lock file that names its own
        // process id.
        if (!bus && !lock.isEmpty() && held.open(QIODevice::ReadOnly) &&
            held.readAll().trimmed().toLongLong() == first.pid())
            return true;
        // With a bus, it must own the player name and report "Paused", its movie cued but not
        // playing.
        if (bus && players().value(busName) == first.pid() &&
            client_->status() == QLatin1String("Paused"))
            return true;
    }
    return false;
}

void TestSingleInstance::secondStartHandsItsFileOver_data() {
    QTest::addColumn<QString>("given");
    // DISPLAY of the second start; the first's is ":N".
    QTest::addColumn<QString>("spelling");
    QTest::newRow("absolute path") << "absolute" << QStringLiteral(":%1");
    QTest::newRow("path relative to the second's folder") << "relative" << QStringLiteral(":%1");
    // With no file given, the first keeps showing its own movie.
    QTest::newRow("no file: the main window comes to the front") << "none" << QStringLiteral(":%1");
    // Spellings of the same display that differ from the first's ":N".
    QTest::newRow("DISPLAY spelt unix:N") << "absolute" << QStringLiteral("unix:%1");
    QTest::newRow("DISPLAY spelt :N.0") << "absolute" << QStringLiteral(":%1.0");
}

void TestSingleInstance::secondStartHandsItsFileOver() {
    QFETCH(QString, given);
    QFETCH(QString, spelling);
    KestruneProcess first(session(true), {movie_});
    QVERIFY(waitForFirst(first, true));

    const QFileInfo other(otherMovie_);
    const QStringList arguments = given == QLatin1String("absolute") ? QStringList{otherMovie_}
                                  : given == QLatin1String("relative")
                                      ? QStringList{other.fileName()}
                                      : QStringList{};
    // Run from the other movie's folder, so a bare file name is found relative to the second's
    // working folder.
    KestruneProcess second(session(true, false, spelling), arguments, other.absolutePath());
    // Exit code 0 with no error output is how a hand-over looks from outside.
    QCOMPARE(second.waitForExit(), 0);
    QVERIFY2(second.errorOutput().isEmpty(), qPrintable(second.errorOutput()));

    if (given == QLatin1String("none")) {
        // A short wait gives a wrongly sent file time to arrive before the check that the movie is
        // unchanged.
        QTest::qWait(200);
        QCOMPARE(moviePlayed(*client_), movie_);
    } else {
        // The hand-over is asynchronous, so the check is retried until the new movie shows, and
        // the player must still be paused.
        QTRY_COMPARE(moviePlayed(*client_), otherMovie_);
        QCOMPARE(client_->status(), QStringLiteral("Paused"));
    }
    QVERIFY(first.running());
    // Exactly one player is on the bus, and it is the first instance.
    QCOMPARE(players(), (QMap<QString, qint64>{{busName, first.pid()}}));
}

void TestSingleInstance::oneInstancePerDisplay_data() {
    QTest::addColumn<bool>("bus");
    QTest::addColumn<bool>("otherDisplay");
    QTest::addColumn<bool>("newInstance");
    // DISPLAY of the second start; the first's is ":N".
    QTest::addColumn<QString>("spelling");
    QTest::addColumn<bool>("secondRuns");
    // On the same display without a bus, the second start fails, exits and leaves the first
    // running.
    QTest::newRow("no bus: the lock keeps one")
        << false << false << false << QStringLiteral(":%1") << false;
    QTest::newRow("no bus, --new-instance")
        << false << false << true << QStringLiteral(":%1") << true;
    QTest::newRow("no bus, another display")
        << false << true << false << QStringLiteral(":%1") << true;
    // Two displays on one bus: a start on the other one is not handed to the first.
    QTest::newRow("bus, another display") << true << true << false << QStringLiteral(":%1") << true;
    QTest::newRow("bus, --new-instance") << true << false << true << QStringLiteral(":%1") << true;
    // The same display however it is spelt.
    QTest::newRow("no bus, unix:N")
        << false << false << false << QStringLiteral("unix:%1") << false;
    QTest::newRow("no bus, :N.0") << false << false << false << QStringLiteral(":%1.0") << false;
    QTest::newRow("no bus, unix/:N")
        << false << false << false << QStringLiteral("unix/:%1") << false;
}

void TestSingleInstance::oneInstancePerDisplay() {
    QFETCH(bool, bus);
    QFETCH(bool, otherDisplay);
    QFETCH(bool, newInstance);
    QFETCH(QString, spelling);
    QFETCH(bool, secondRuns);
    KestruneProcess first(session(bus), {movie_});
    QVERIFY(waitForFirst(first, bus));

    // The option goes in front, since anything after the file is ignored (see
    // commandLineAsksForAnotherInstance).
    QStringList arguments{otherMovie_};
    if (newInstance)
        arguments.prepend(QStringLiteral("--new-instance"));
    KestruneProcess second(session(bus, otherDisplay, spelling), arguments);
    if (!secondRuns) {
        // A refused start exits with code 1 and says why on its error output.
        QCOMPARE(second.waitForExit(), 1);
        QVERIFY2(second.errorOutput().contains(QStringLiteral("already runs on this display")),
                 qPrintable(second.errorOutput()));
        QVERIFY(first.running());
        return;
    }
    if (bus) {
        // The second is a player of its own; the first keeps the name a start looks for.
        const QString instance = busName + QStringLiteral(".instance%1").arg(second.pid());
        QTRY_COMPARE_WITH_TIMEOUT(players().value(instance), second.pid(), 20000);
        QCOMPARE(players().value(busName), first.pid());
    } else if (otherDisplay) {
        // On its own display the second start takes that display's lock.
        QTRY_COMPARE_WITH_TIMEOUT(lockHolder(runtime_->path(), otherDisplay_->display()),
                                  second.pid(), 20000);
    } else {
        // Still running after 3 s, so the wait gives −1.
        QCOMPARE(second.waitForExit(3000), -1);
    }
    QVERIFY(second.running());
    QVERIFY(first.running());
    // --new-instance leaves the display's lock with the first.
    QCOMPARE(lockHolder(runtime_->path(), display_->display()), first.pid());
}

// A Kestrune that was killed leaves its lock file behind, but not its lock.
void TestSingleInstance::lockGoesWithAKilledInstance() {
    // Held through a pointer so the process object can be destroyed after the kill and before the
    // second start.
    auto first = std::make_unique<KestruneProcess>(session(true), QStringList{movie_});
    QVERIFY(waitForFirst(*first, true));
    // SIGKILL ends the process with no chance to remove its lock file.
    QCOMPARE(::kill(static_cast<pid_t>(first->pid()), SIGKILL), 0);
    QCOMPARE(first->waitForExit(), -1);
    first.reset();
    // The file is still there, so the second start has to tell a left-over file from a held lock.
    QVERIFY(QFileInfo::exists(
        InstanceLockPath(runtime_->path(), DisplayKey(display_->display().toLocal8Bit()))));

    KestruneProcess second(session(true), {otherMovie_});
    QVERIFY(waitForFirst(second, true));
    QCOMPARE(moviePlayed(*client_), otherMovie_);
    // The new instance writes its own process id into the file that was left behind.
    QCOMPARE(lockHolder(runtime_->path(), display_->display()), second.pid());
}

// Two files opened from the file manager at once: the second start waits until the first is on
// the bus, and one Kestrune is left.
void TestSingleInstance::twoStartsAtOnceLeaveOne() {
    // Both start at once, with no wait between them.
    KestruneProcess one(session(true), {movie_});
    KestruneProcess two(session(true), {otherMovie_});
    QTRY_VERIFY_WITH_TIMEOUT(!one.running() || !two.running(), 20000);
    // Whichever process ended first is the one that handed its file over.
    KestruneProcess& ended = one.running() ? two : one;
    KestruneProcess& left = one.running() ? one : two;
    // Exit code 0: it handed over rather than being refused.
    QCOMPARE(ended.waitForExit(), 0);
    QVERIFY(waitForFirst(left, true));
    const QString played = moviePlayed(*client_);
    // Either movie may be showing, depending on which start won and when the hand-over arrived.
    QVERIFY2(played == movie_ || played == otherMovie_, qPrintable(played));
    QCOMPARE(players(), (QMap<QString, qint64>{{busName, left.pid()}}));
}

void TestSingleInstance::commandLineAsksForAnotherInstance_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("newInstance");
    QTest::addColumn<QString>("file");
    QTest::newRow("before the file")
        << QStringList{"--new-instance", "movie.avi"} << true << "movie.avi";
    QTest::newRow("alone") << QStringList{"--new-instance"} << true << QString();
    QTest::newRow("before --") << QStringList{"--new-instance", "--", "-odd.avi"} << true
                               << "-odd.avi";
    // After the file everything is ignored, as ever.
    QTest::newRow("after the file")
        << QStringList{"movie.avi", "--new-instance"} << false << "movie.avi";
    // After "--" the word is taken as a file name, not as the option.
    QTest::newRow("after --: a name")
        << QStringList{"--", "--new-instance"} << false << "--new-instance";
}

void TestSingleInstance::commandLineAsksForAnotherInstance() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, newInstance);
    QFETCH(QString, file);
    // Parses the arguments only; no process is started.
    const CommandLine parsed = ParseCommandLine(arguments);
    QCOMPARE(int(parsed.request), int(CommandLineRequest::Run));
    QCOMPARE(parsed.newInstance, newInstance);
    QCOMPARE(parsed.file, file);
    // The usage text must list the option.
    QVERIFY(UsageText().contains(QStringLiteral("--new-instance")));
}

void TestSingleInstance::lockIsOnePerDisplay_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("lock");
    // The key ":0" goes into the file name as it is.
    QTest::newRow("display") << QStringLiteral(":0") << "/run/kestrune-:0.lock";
    QTest::newRow("host with dots")
        << QStringLiteral("host.example.org:10") << "/run/kestrune-host.example.org:10.lock";
    // Every '/' in the key becomes '_', so the lock file stays directly in the runtime folder.
    QTest::newRow("socket path stays in the folder")
        << QStringLiteral("/tmp/launch-x/org.xquartz:0")
        << "/run/kestrune-_tmp_launch-x_org.xquartz:0.lock";
    // With no display key, the file has no suffix.
    QTest::newRow("no display") << QString() << "/run/kestrune.lock";
}

void TestSingleInstance::lockIsOnePerDisplay() {
    QFETCH(QString, key);
    QFETCH(QString, lock);
    QCOMPARE(InstanceLockPath(QStringLiteral("/run"), key), lock);
}

void TestSingleInstance::aNameTellsItsDisplay_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("key");
    QTest::newRow("display") << QByteArray(":70") << ":70";
    // The screen number is dropped, because all screens of a server are one display.
    QTest::newRow("its screens are one display") << QByteArray(":70.1") << ":70";
    QTest::newRow("host unix") << QByteArray("unix:70") << ":70";
    QTest::newRow("host unix, a screen") << QByteArray("unix:70.0") << ":70";
    QTest::newRow("protocol unix") << QByteArray("unix/:70") << ":70";
    // After "unix/", the host name does not change the key.
    QTest::newRow("protocol unix with a host") << QByteArray("unix/myhost:70") << ":70";
    QTest::newRow("localhost") << QByteArray("localhost:70") << ":70";
    // localhost over TCP, and the loopback addresses on the next rows, name this machine and give
    // the local key.
    QTest::newRow("localhost over TCP") << QByteArray("tcp/localhost:70.0") << ":70";
    QTest::newRow("IPv4 loopback") << QByteArray("127.0.0.1:70") << ":70";
    QTest::newRow("IPv6 loopback") << QByteArray("[::1]:70") << ":70";
    QTest::newRow("another display") << QByteArray(":7") << ":7";
    QTest::newRow("host with dots") << QByteArray("host.example.org:10.0") << "host.example.org:10";
    // Host names are lowercased.
    QTest::newRow("host names have no case")
        << QByteArray("Host.Example.ORG:10") << "host.example.org:10";
    // When no display number can be read, the name itself becomes the key.
    QTest::newRow("no number: the name itself") << QByteArray("unix:") << "unix:";
    QTest::newRow("no colon: the name itself") << QByteArray("myhost") << "myhost";
    QTest::newRow("screen that is no number") << QByteArray(":70.x") << ":70.x";
    // An empty name gives an empty key.
    QTest::newRow("none") << QByteArray() << QString();
}

void TestSingleInstance::aNameTellsItsDisplay() {
    QFETCH(QByteArray, name);
    QFETCH(QString, key);
    QCOMPARE(DisplayKeyOfName(name), key);
}

void TestSingleInstance::theConnectionTellsItsDisplay_data() {
    using Kind = XServerEnd::Kind;
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("pathOrAddress");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("thisMachine");
    QTest::addColumn<QString>("key");
    // The socket X70 in the X socket folder gives display :70; the abstract form, with its leading
    // '@', gives the same key.
    QTest::newRow("X's socket") << int(Kind::UnixSocket) << QByteArray("/tmp/.X11-unix/X70") << 0
                                << false << ":70";
    QTest::newRow("X's abstract socket")
        << int(Kind::UnixSocket) << QByteArray("@/tmp/.X11-unix/X70") << 0 << false << ":70";
    QTest::newRow("another socket: its path")
        << int(Kind::UnixSocket) << QByteArray("/run/xserver/socket") << 0 << false
        << "/run/xserver/socket";
    // The path only begins like X's socket, so the whole path is the key.
    QTest::newRow("X's socket in name only")
        << int(Kind::UnixSocket) << QByteArray("/tmp/.X11-unix/X70/other") << 0 << false
        << "/tmp/.X11-unix/X70/other";
    // On TCP the display is the port minus 6000: 6070 − 6000 = 70, and since the address is this
    // machine the key is ":70".
    QTest::newRow("TCP to this machine")
        << int(Kind::Tcp) << QByteArray("127.0.0.1") << 6070 << true << ":70";
    QTest::newRow("TCP to another machine")
        << int(Kind::Tcp) << QByteArray("192.0.2.5") << 6010 << false << "192.0.2.5:10";
    // An IPv6 address is joined to the display number as it is, without brackets.
    QTest::newRow("TCP over IPv6")
        << int(Kind::Tcp) << QByteArray("2001:db8::5") << 6000 << false << "2001:db8::5:0";
    // 22 is below 6000, so no display number follows and the key is empty.
    QTest::newRow("TCP below X's ports tells nothing")
        << int(Kind::Tcp) << QByteArray("192.0.2.5") << 22 << false << QString();
    QTest::newRow("unknown") << int(Kind::Unknown) << QByteArray() << 0 << false << QString();
}

void TestSingleInstance::theConnectionTellsItsDisplay() {
    QFETCH(int, kind);
    QFETCH(QByteArray, pathOrAddress);
    QFETCH(int, port);
    QFETCH(bool, thisMachine);
    QFETCH(QString, key);
    XServerEnd end;
    end.kind = XServerEnd::Kind(kind);
    (end.kind == XServerEnd::Kind::UnixSocket ? end.path : end.address) = pathOrAddress;
    end.port = port;
    end.thisMachine = thisMachine;
    QCOMPARE(DisplayKeyOfEnd(end), key);
}

void TestSingleInstance::everySpellingReachesOneKey_data() {
    QTest::addColumn<QString>("spelling");
    QTest::addColumn<bool>("overTcp");
    QTest::newRow(":N") << QStringLiteral(":%1") << false;
    QTest::newRow("unix:N") << QStringLiteral("unix:%1") << false;
    QTest::newRow(":N.0") << QStringLiteral(":%1.0") << false;
    QTest::newRow("unix/:N") << QStringLiteral("unix/:%1") << false;
    QTest::newRow("unix/host:N") << QStringLiteral("unix/anyhost:%1") << false;
    QTest::newRow("localhost:N over TCP") << QStringLiteral("localhost:%1") << true;
    QTest::newRow("127.0.0.1:N over TCP") << QStringLiteral("127.0.0.1:%1.0") << true;
    // This machine reached by its own host name over TCP.
    QTest::newRow("this machine's name over TCP") << QSysInfo::machineHostName() + ":%1" << true;
}

// A server that listens on TCP as well, where every spelling connects to it.
void TestSingleInstance::everySpellingReachesOneKey() {
    QFETCH(QString, spelling);
    QFETCH(bool, overTcp);
    if (!tcpDisplay_) {
        QString failure;
        tcpDisplay_ =
            TestXServer::startXvfb({QStringLiteral("-listen"), QStringLiteral("tcp")}, &failure);
        QVERIFY2(tcpDisplay_, qPrintable(failure));
    }
    const QString display = tcpDisplay_->display();
    const QString name = spelt(display, spelling);
    // The host is the text after the last '/' and before the first ':'; for "tcp/localhost:70.0"
    // that is "localhost".
    const QByteArray host =
        name.section(QLatin1Char('/'), -1).section(QLatin1Char(':'), 0, 0).toLocal8Bit();
    addrinfo* found = nullptr;
    // Only TCP rows need the name to resolve; if it does not, the row is skipped rather than
    // failed.
    if (overTcp && getaddrinfo(host.constData(), nullptr, nullptr, &found) != 0)
        QSKIP("the name is not resolved on this machine");
    freeaddrinfo(found);
    // The name connects, and over the transport it names.
    const std::optional<XServerEnd> end = ReachDisplay(name.toLocal8Bit());
    QVERIFY2(end, qPrintable(name));
    QCOMPARE(end->kind, overTcp ? XServerEnd::Kind::Tcp : XServerEnd::Kind::UnixSocket);
    // Every spelling must give the server's own ":N" as its key.
    QCOMPARE(DisplayKey(name.toLocal8Bit()), display);
}

void TestSingleInstance::runtimeFolderIsTheUsersAlone_data() {
    QTest::addColumn<FolderFound>("session");
    QTest::addColumn<FolderFound>("login");
    QTest::addColumn<FolderFound>("temporary");
    QTest::addColumn<Candidate>("chosen");
    QTest::newRow("the session's") << Private << Missing << Missing << Session;
    QTest::newRow("the session's before the login's") << Private << Private << Missing << Session;
    QTest::newRow("none named: the login's") << Unnamed << Private << Missing << Login;
    QTest::newRow("none at all: the temporary one is made")
        << Unnamed << Missing << Missing << Temporary;
    QTest::newRow("the temporary one from before") << Unnamed << Missing << Private << Temporary;
    // A group-writable folder does not count as the user's alone, so the next candidate is taken.
    QTest::newRow("the session's group-writable: passed over")
        << GroupWritable << Private << Missing << Login;
    QTest::newRow("the session's another user's") << OtherUsers << Missing << Missing << Temporary;
    QTest::newRow("the session's is the root") << RootFolder << Missing << Missing << Temporary;
    QTest::newRow("the session's is relative") << RelativePath << Missing << Missing << Temporary;
    QTest::newRow("the login's world-writable") << Unnamed << WorldWritable << Missing << Temporary;
    // Only the temporary candidate may be made, so when it is there but will not do, no candidate
    // is chosen.
    QTest::newRow("the temporary one another user's: none")
        << Unnamed << Missing << OtherUsers << NoCandidate;
    QTest::newRow("the temporary one group-writable: none")
        << Unnamed << Missing << GroupWritable << NoCandidate;
    QTest::newRow("the temporary one world-writable: none")
        << Unnamed << Missing << WorldWritable << NoCandidate;
    QTest::newRow("the temporary one a link to a private folder: none")
        << Unnamed << Missing << LinkToPrivate << NoCandidate;
    QTest::newRow("the temporary one a file: none")
        << Unnamed << Missing << PlainFile << NoCandidate;
}

void TestSingleInstance::runtimeFolderIsTheUsersAlone() {
    QFETCH(FolderFound, session);
    QFETCH(FolderFound, login);
    QFETCH(FolderFound, temporary);
    QFETCH(Candidate, chosen);
    QTemporaryDir base;
    QVERIFY(base.isValid());
    // Indexed by Candidate: Session 0, Login 1, Temporary 2.
    const FolderFound found[] = {session, login, temporary};
    QStringList paths;
    QList<RuntimeCandidate> candidates;
    for (int candidate = Session; candidate <= Temporary; ++candidate) {
        const std::optional<QString> path =
            makeFolder(base.filePath(QString::number(candidate)), found[candidate],
                       base.filePath(QStringLiteral("elsewhere")));
        // Giving a folder away to another user needs root; without root the row is skipped.
        if (!path)
            QSKIP("a folder of another user's needs root");
        paths << *path;
        // An unnamed candidate is left out of the chooser's list, but paths keeps its "" so the
        // indexes stay in step with Candidate.
        if (!path->isEmpty())
            candidates.append({*path, candidate == Temporary});
    }
    // lstat rather than stat, so a link is examined itself and not the folder it points to; if
    // nothing is there, before stays zeroed.
    const QByteArray temporaryPath = QFile::encodeName(paths[Temporary]);
    struct stat before {};
    ::lstat(temporaryPath.constData(), &before);

    QCOMPARE(ChooseRuntimeFolder(candidates), chosen == NoCandidate ? QString() : paths[chosen]);
    struct stat after {};
    const bool there = ::lstat(temporaryPath.constData(), &after) == 0;
    // Made only where it is chosen.
    QCOMPARE(there, temporary != Missing || chosen == Temporary);
    if (chosen == Temporary) {
        // Made, or found, the user's alone.
        QCOMPARE(after.st_uid, ::geteuid());
        // Masking with 07777 keeps the sticky and set-id bits, so the mode must be exactly 0700.
        QCOMPARE(after.st_mode & 07777, mode_t(0700));
    } else if (temporary != Missing) {
        // A folder that will not do is left as it was.
        QCOMPARE(after.st_uid, before.st_uid);
        // The whole st_mode, file type included, must be unchanged, so nothing at the path may be
        // replaced or given new permissions.
        QCOMPARE(after.st_mode, before.st_mode);
    }
}

void TestSingleInstance::withoutARuntimeFolderTheLockIsTheUsersOwn_data() {
    QTest::addColumn<bool>("bus");
    // A folder in the temporary folder that is there already, another user's; %1 is this user's
    // id, %2 the user's name.
    QTest::addColumn<QString>("taken");
    QTest::newRow("no bus: the lock keeps one") << false << QString();
    QTest::newRow("bus: the file is handed over") << true << QString();
    // Where Qt would have put it; it then had none and took the root.
    QTest::newRow("another user's runtime-<name>: the lock keeps one")
        << false << QStringLiteral("runtime-%2");
    QTest::newRow("another user's kestrune-<uid>: left alone")
        << true << QStringLiteral("kestrune-%1");
}

// Started where XDG_RUNTIME_DIR is not set (su, sudo, a service): the lock is still the user's
// own, never at the root nor in a folder another user made.
void TestSingleInstance::withoutARuntimeFolderTheLockIsTheUsersOwn() {
    QFETCH(bool, bus);
    QFETCH(QString, taken);
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    // The user's name fills %2 in the folder name taken by another user.
    const passwd* user = ::getpwuid(::geteuid());
    QVERIFY(user);
    const QString foreign = temporary.filePath(
        QString(taken)
            .replace(QLatin1String("%1"), QString::number(::geteuid()))
            .replace(QLatin1String("%2"), QString::fromLocal8Bit(user->pw_name)));
    // An empty taken means no foreign folder is made.
    if (!taken.isEmpty() && !makeOtherUsersFolder(foreign))
        QSKIP("a folder of another user's needs root");
    // No runtime folder is passed; the last field points the program at a temporary folder of the
    // test's own.
    KestruneSession session{display_->display(),
                            env_->configHome(),
                            env_->stateHome(),
                            QString(),
                            bus ? bus_->address() : QString(),
                            temporary.path()};

    KestruneProcess first(session, {movie_});
    QVERIFY(waitForFirst(first, bus));
    const QString lock = heldLockFile(first.pid());
    // For the kestrune-<uid> row, the lock must be somewhere other than the other user's folder,
    // and that folder must stay empty.
    if (taken.startsWith(QLatin1String("kestrune"))) {
        QVERIFY2(!lock.startsWith(foreign + QLatin1Char('/')), qPrintable(lock));
        QVERIFY(QDir(foreign).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                      QDir::System));
        return;
    }
    // The lock is in a folder of the user's alone, below the root.
    const QString folder = QFileInfo(lock).path();
    QVERIFY2(!lock.isEmpty() && folder != QLatin1String("/"), qPrintable(lock));
    struct stat info {};
    QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &info), 0);
    QVERIFY(S_ISDIR(info.st_mode));
    QCOMPARE(info.st_uid, ::geteuid());
    // Masking with 077 keeps only the group and other permission bits, which must all be clear.
    QCOMPARE(info.st_mode & 077, mode_t(0));

    // A second start on the same display shows that the lock in this folder still keeps one
    // instance.
    KestruneProcess second(session, {otherMovie_});
    if (bus) {
        QCOMPARE(second.waitForExit(), 0);
        QTRY_COMPARE(moviePlayed(*client_), otherMovie_);
        QCOMPARE(players(), (QMap<QString, qint64>{{busName, first.pid()}}));
    } else {
        QCOMPARE(second.waitForExit(), 1);
        QVERIFY2(second.errorOutput().contains(QStringLiteral("already runs on this display")),
                 qPrintable(second.errorOutput()));
    }
    QVERIFY(first.running());
}

// No GUI application in the test process; each Kestrune runs as a child process on the test X
// servers.
QTEST_GUILESS_MAIN(TestSingleInstance)

#include "tst_singleinstance.moc"
