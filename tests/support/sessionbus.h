#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantMap>
#include <memory>

// A private D-Bus session bus (dbus-daemon --session) for one test run, listening in a folder of
// its own; it is stopped when the object goes and dies with the test process if that dies first.
class TestSessionBus {
public:
    static std::unique_ptr<TestSessionBus> start(QString* failure);
    ~TestSessionBus();

    QString address() const { return address_; }
    // Points this process's session bus at it. Call before anything in the process uses the
    // session bus (before the application object: Qt's platform may use it as it starts), since
    // Qt connects to it once.
    void useForThisProcess() const;
    // A connection of its own to the bus, as another program has.
    QDBusConnection connect(const QString& name) const;

private:
    TestSessionBus() = default;

    QTemporaryDir dir_;
    QProcess process_;
    QString address_;
};

// An MPRIS client on a connection of its own. It waits for every answer in an event loop, so a
// player in this same process answers meanwhile. Properties come back as plain values: a map as
// a QVariantMap, an object path as its text.
class MprisClient : public QObject {
    Q_OBJECT
public:
    MprisClient(const QDBusConnection& connection, const QString& service);

    // Calls a method of the player (org.mpris.MediaPlayer2.Player) or, for "Raise" and "Quit",
    // of org.mpris.MediaPlayer2; the reply, an error reply too.
    QDBusMessage call(const QString& method, const QVariantList& arguments = {});
    // A property of org.mpris.MediaPlayer2.Player, or of the interface given.
    QVariant property(const QString& name,
                      const QString& interface = QStringLiteral("org.mpris.MediaPlayer2.Player"));
    QString status() { return property(QStringLiteral("PlaybackStatus")).toString(); }
    QVariantMap metadata() { return property(QStringLiteral("Metadata")).toMap(); }

    // The properties of each PropertiesChanged of the player so far, in order.
    QList<QVariantMap> changes;
    // The PlaybackStatus values among them, in order.
    QStringList announcedStatuses() const;

private Q_SLOTS:
    void propertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList& invalidated);

private:
    QDBusMessage send(const QDBusMessage& message);

    QDBusConnection connection_;
    QString service_;
};

// The bus names of the MPRIS players on the bus whose name starts with
// org.mpris.MediaPlayer2.kestrune, each with the process id of its owner.
QMap<QString, qint64> KestrunePlayers(const QDBusConnection& connection);
