/*
 * Starts a private dbus-daemon and reads the address it prints, and gives MPRIS test clients that
 * call a player over a connection of their own. MprisClient sends each call asynchronously and
 * spins a local event loop until the reply comes, so a player served by the same thread can
 * answer. Replies and PropertiesChanged signals are turned into plain values by plain() before
 * tests see them. KestrunePlayers lists the kestrune player names on a bus with their owners'
 * process ids.
 */
#include "sessionbus.h"

#include "kestruneprocess.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusVariant>
#include <QEventLoop>
#include <csignal>
#include <sys/prctl.h>

namespace {

// Bounds both the daemon's start and each wait for its address line.
constexpr int StartWaitMs = 20000;
// Passed as the timeout of each asynchronous call, so a silent player ends in an error reply
// rather than a hang.
constexpr int CallWaitMs = 20000;
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// A value as it came over the bus, as a plain one.
QVariant plain(const QVariant& value) {
    // Unwraps recursively, so a variant inside a variant still reaches the path or map cases
    // below.
    if (value.metaType() == QMetaType::fromType<QDBusVariant>())
        return plain(value.value<QDBusVariant>().variant());
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    QVariantMap map;
    // A dict still in wire form comes as a QDBusArgument and is demarshalled; a map already
    // converted is taken as it is; any other value leaves as it came.
    if (value.metaType() == QMetaType::fromType<QDBusArgument>())
        map = qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    else if (value.metaType() == QMetaType::fromType<QVariantMap>())
        map = value.toMap();
    else
        return value;
    // Each value of the map goes through plain too, so an object path nested in Metadata ends as
    // text.
    for (auto it = map.begin(); it != map.end(); ++it)
        it.value() = plain(it.value());
    return map;
}

} // namespace

std::unique_ptr<TestSessionBus> TestSessionBus::start(QString* failure) {
    std::unique_ptr<TestSessionBus> bus(new TestSessionBus);
    if (!bus->dir_.isValid()) {
        *failure = QStringLiteral("no temporary folder");
        return nullptr;
    }
    bus->process_.setChildProcessModifier([] {
        // The bus goes with the test process, however that ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
    });
    bus->process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // --print-address=1 writes the address the daemon chose under the temporary folder to standard
    // output as one line; --nofork keeps the daemon as this QProcess's child, so it can be ended.
    bus->process_.start(QStringLiteral("dbus-daemon"),
                        {QStringLiteral("--session"), QStringLiteral("--nofork"),
                         QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1"),
                         QStringLiteral("--address=unix:dir=") + bus->dir_.path()});
    if (!bus->process_.waitForStarted(StartWaitMs)) {
        *failure = QStringLiteral("dbus-daemon cannot be started: ") + bus->process_.errorString();
        return nullptr;
    }
    // The address may arrive in pieces, so reading waits for a whole line; a wait that brings
    // nothing new ends the start with a failure.
    while (!bus->process_.canReadLine()) {
        if (!bus->process_.waitForReadyRead(StartWaitMs)) {
            *failure = QStringLiteral("dbus-daemon told no address");
            return nullptr;
        }
    }
    bus->address_ = QString::fromLocal8Bit(bus->process_.readLine()).trimmed();
    return bus;
}

TestSessionBus::~TestSessionBus() {
    EndProcess(process_);
}

void TestSessionBus::useForThisProcess() const {
    qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toLocal8Bit());
}

QDBusConnection TestSessionBus::connect(const QString& name) const {
    // connectToBus with a name already in use hands back that existing connection, not a new one.
    return QDBusConnection::connectToBus(address_, name);
}

MprisClient::MprisClient(const QDBusConnection& connection, const QString& service)
    : connection_(connection), service_(service) {
    // Subscribes to every PropertiesChanged on the player's object path; the slot keeps only those
    // of the player interface.
    connection_.connect(service_, QStringLiteral("/org/mpris/MediaPlayer2"),
                        QStringLiteral("org.freedesktop.DBus.Properties"),
                        QStringLiteral("PropertiesChanged"), this,
                        SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
}

QDBusMessage MprisClient::send(const QDBusMessage& message) {
    // Sent without blocking the thread: a blocking call would stall this thread's event loop, and
    // a player living in it could never answer.
    QDBusPendingCall pending = connection_.asyncCall(message, CallWaitMs);
    // A reply that is already there, or an immediate error, needs no loop.
    if (!pending.isFinished()) {
        QDBusPendingCallWatcher watcher(pending);
        QEventLoop loop;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // On a timeout or a missing service this is an error message, not an empty one.
    return pending.reply();
}

QDBusMessage MprisClient::call(const QString& method, const QVariantList& arguments) {
    // Only these two names go to the root interface; any other name, a misspelt one included, goes
    // to the Player interface.
    const bool root = method == QLatin1String("Raise") || method == QLatin1String("Quit");
    QDBusMessage message = QDBusMessage::createMethodCall(
        service_, QStringLiteral("/org/mpris/MediaPlayer2"),
        root ? QStringLiteral("org.mpris.MediaPlayer2") : playerInterface, method);
    message.setArguments(arguments);
    return send(message);
}

QVariant MprisClient::property(const QString& name, const QString& interface) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        service_, QStringLiteral("/org/mpris/MediaPlayer2"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    // Properties.Get takes the interface first and the property name second.
    message << interface << name;
    const QDBusMessage reply = send(message);
    // Any error reply, such as one for an unknown property, and a reply without arguments both
    // give an invalid QVariant.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return plain(reply.arguments().constFirst());
}

QStringList MprisClient::announcedStatuses() const {
    QStringList statuses;
    for (const QVariantMap& change : changes) {
        if (change.contains(QStringLiteral("PlaybackStatus")))
            statuses << change.value(QStringLiteral("PlaybackStatus")).toString();
    }
    return statuses;
}

void MprisClient::propertiesChanged(const QString& interface, const QVariantMap& changed,
                                    const QStringList&) {
    // Changes of other interfaces, such as the root one, are dropped, so changes and
    // announcedStatuses see only the player.
    if (interface == playerInterface)
        changes << plain(changed).toMap();
}

QMap<QString, qint64> KestrunePlayers(const QDBusConnection& connection) {
    QMap<QString, qint64> players;
    const QDBusReply<QStringList> names = connection.interface()->registeredServiceNames();
    for (const QString& name : names.value()) {
        // registeredServiceNames also lists unique names such as ":1.5"; the prefix keeps only
        // kestrune's well-known names.
        if (!name.startsWith(QLatin1String("org.mpris.MediaPlayer2.kestrune")))
            continue;
        const QDBusReply<uint> pid = connection.interface()->servicePid(name);
        // A pid the bus cannot tell is recorded as 0, so the name is still listed.
        players.insert(name, pid.isValid() ? qint64(pid.value()) : 0);
    }
    return players;
}
