// One Kestrune per X display, with the program itself on real X servers: a second start on the
// same display hands its file over on the session bus and ends; without a session bus the lock
// in the runtime folder still keeps it to one; another display, or --new-instance, starts
// another one.

#include "app/commandline.h"
#include "app/mpris.h"
#include "app/singleinstance.h"
#include "platform/localpath.h"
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

namespace {

const QString busName = QString::fromLatin1(MprisBusName);

// The process id that the lock file of the display names; 0 while none.
qint64 lockHolder(const QString& runtimeFolder, const QString& display) {
    QFile lock(InstanceLockPath(runtimeFolder, InstanceDisplay(display.toLocal8Bit())));
    return lock.open(QIODevice::ReadOnly) ? lock.readAll().trimmed().toLongLong() : 0;
}

// The path of the movie that the player shows.
QString moviePlayed(MprisClient& client) {
    return PathFromUrl(QUrl(client.metadata().value(QStringLiteral("xesam:url")).toString()));
}

} // namespace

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

private:
    // The session on the first display, with the bus or without.
    KestruneSession session(bool bus, bool otherDisplay = false) const;
    // Waits until the first Kestrune of the session holds the display: on the bus as its player
    // with a movie cued, or, without a bus, in the lock file.
    bool waitForFirst(const KestruneProcess& first, bool bus);
    // The Kestrune players on the bus, each with its process id.
    QMap<QString, qint64> players() const {
        return KestrunePlayers(bus_->connect(QStringLiteral("client")));
    }

    std::unique_ptr<TestXServer> display_;
    std::unique_ptr<TestXServer> otherDisplay_;
    std::unique_ptr<TestSessionBus> bus_;
    std::unique_ptr<TestEnvironment> env_;
    std::unique_ptr<QTemporaryDir> runtime_;
    std::unique_ptr<MprisClient> client_;
    QString movie_;
    QString otherMovie_;
};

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
    runtime_ = std::make_unique<QTemporaryDir>();
    QFile::setPermissions(runtime_->path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    client_ = std::make_unique<MprisClient>(bus_->connect(QStringLiteral("client")), busName);
}

void TestSingleInstance::cleanup() {
    client_.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
}

KestruneSession TestSingleInstance::session(bool bus, bool otherDisplay) const {
    return {otherDisplay ? otherDisplay_->display() : display_->display(), env_->configHome(),
            env_->stateHome(), runtime_->path(), bus ? bus_->address() : QString()};
}

bool TestSingleInstance::waitForFirst(const KestruneProcess& first, bool bus) {
    for (QDeadlineTimer deadline(20000); !deadline.hasExpired(); QTest::qWait(50)) {
        if (!first.running())
            return false;
        if (!bus && lockHolder(runtime_->path(), display_->display()) == first.pid())
            return true;
        if (bus && players().value(busName) == first.pid() &&
            client_->status() == QLatin1String("Paused"))
            return true;
    }
    return false;
}

void TestSingleInstance::secondStartHandsItsFileOver_data() {
    QTest::addColumn<QString>("given");
    QTest::newRow("absolute path") << "absolute";
    QTest::newRow("path relative to the second's folder") << "relative";
    QTest::newRow("no file: the main window comes to the front") << "none";
}

void TestSingleInstance::secondStartHandsItsFileOver() {
    QFETCH(QString, given);
    KestruneProcess first(session(true), {movie_});
    QVERIFY(waitForFirst(first, true));

    const QFileInfo other(otherMovie_);
    const QStringList arguments = given == QLatin1String("absolute") ? QStringList{otherMovie_}
                                  : given == QLatin1String("relative")
                                      ? QStringList{other.fileName()}
                                      : QStringList{};
    KestruneProcess second(session(true), arguments, other.absolutePath());
    QCOMPARE(second.waitForExit(), 0);
    QVERIFY2(second.errorOutput().isEmpty(), qPrintable(second.errorOutput()));

    if (given == QLatin1String("none")) {
        QTest::qWait(200);
        QCOMPARE(moviePlayed(*client_), movie_);
    } else {
        QTRY_COMPARE(moviePlayed(*client_), otherMovie_);
        QCOMPARE(client_->status(), QStringLiteral("Paused"));
    }
    QVERIFY(first.running());
    QCOMPARE(players(), (QMap<QString, qint64>{{busName, first.pid()}}));
}

void TestSingleInstance::oneInstancePerDisplay_data() {
    QTest::addColumn<bool>("bus");
    QTest::addColumn<bool>("otherDisplay");
    QTest::addColumn<bool>("newInstance");
    QTest::addColumn<bool>("secondRuns");
    QTest::newRow("no bus: the lock keeps one") << false << false << false << false;
    QTest::newRow("no bus, --new-instance") << false << false << true << true;
    QTest::newRow("no bus, another display") << false << true << false << true;
    // Two displays on one bus: a start on the other one is not handed to the first.
    QTest::newRow("bus, another display") << true << true << false << true;
    QTest::newRow("bus, --new-instance") << true << false << true << true;
}

void TestSingleInstance::oneInstancePerDisplay() {
    QFETCH(bool, bus);
    QFETCH(bool, otherDisplay);
    QFETCH(bool, newInstance);
    QFETCH(bool, secondRuns);
    KestruneProcess first(session(bus), {movie_});
    QVERIFY(waitForFirst(first, bus));

    QStringList arguments{otherMovie_};
    if (newInstance)
        arguments.prepend(QStringLiteral("--new-instance"));
    KestruneProcess second(session(bus, otherDisplay), arguments);
    if (!secondRuns) {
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
        QTRY_COMPARE_WITH_TIMEOUT(lockHolder(runtime_->path(), otherDisplay_->display()),
                                  second.pid(), 20000);
    } else {
        QCOMPARE(second.waitForExit(3000), -1);
    }
    QVERIFY(second.running());
    QVERIFY(first.running());
    // --new-instance leaves the display's lock with the first.
    QCOMPARE(lockHolder(runtime_->path(), display_->display()), first.pid());
}

// A Kestrune that was killed leaves its lock file behind, but not its lock.
void TestSingleInstance::lockGoesWithAKilledInstance() {
    auto first = std::make_unique<KestruneProcess>(session(true), QStringList{movie_});
    QVERIFY(waitForFirst(*first, true));
    QCOMPARE(::kill(static_cast<pid_t>(first->pid()), SIGKILL), 0);
    QCOMPARE(first->waitForExit(), -1);
    first.reset();
    QVERIFY(QFileInfo::exists(
        InstanceLockPath(runtime_->path(), InstanceDisplay(display_->display().toLocal8Bit()))));

    KestruneProcess second(session(true), {otherMovie_});
    QVERIFY(waitForFirst(second, true));
    QCOMPARE(moviePlayed(*client_), otherMovie_);
    QCOMPARE(lockHolder(runtime_->path(), display_->display()), second.pid());
}

// Two files opened from the file manager at once: the second start waits until the first is on
// the bus, and one Kestrune is left.
void TestSingleInstance::twoStartsAtOnceLeaveOne() {
    KestruneProcess one(session(true), {movie_});
    KestruneProcess two(session(true), {otherMovie_});
    QTRY_VERIFY_WITH_TIMEOUT(!one.running() || !two.running(), 20000);
    KestruneProcess& ended = one.running() ? two : one;
    KestruneProcess& left = one.running() ? one : two;
    QCOMPARE(ended.waitForExit(), 0);
    QVERIFY(waitForFirst(left, true));
    const QString played = moviePlayed(*client_);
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
    QTest::newRow("after --: a name")
        << QStringList{"--", "--new-instance"} << false << "--new-instance";
}

void TestSingleInstance::commandLineAsksForAnotherInstance() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, newInstance);
    QFETCH(QString, file);
    const CommandLine parsed = ParseCommandLine(arguments);
    QCOMPARE(int(parsed.request), int(CommandLineRequest::Run));
    QCOMPARE(parsed.newInstance, newInstance);
    QCOMPARE(parsed.file, file);
    QVERIFY(UsageText().contains(QStringLiteral("--new-instance")));
}

void TestSingleInstance::lockIsOnePerDisplay_data() {
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QString>("lock");
    QTest::newRow("display") << QByteArray(":0") << "/run/kestrune-:0.lock";
    QTest::newRow("its screens are one display") << QByteArray(":0.1") << "/run/kestrune-:0.lock";
    QTest::newRow("host with dots")
        << QByteArray("host.example.org:10.0") << "/run/kestrune-host.example.org:10.lock";
    QTest::newRow("socket path stays in the folder")
        << QByteArray("/tmp/launch-x/org.xquartz:0")
        << "/run/kestrune-_tmp_launch-x_org.xquartz:0.lock";
    QTest::newRow("no display") << QByteArray() << "/run/kestrune.lock";
}

void TestSingleInstance::lockIsOnePerDisplay() {
    QFETCH(QByteArray, display);
    QFETCH(QString, lock);
    QCOMPARE(InstanceLockPath(QStringLiteral("/run"), InstanceDisplay(display)), lock);
}

QTEST_GUILESS_MAIN(TestSingleInstance)

#include "tst_singleinstance.moc"
