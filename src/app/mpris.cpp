#include "app/mpris.h"

#include "app/mainwin.h"
#include "core/log.h"
#include "core/moviefiles.h"
#include "core/showstate.h"
#include "platform/localpath.h"
#include "platform/mediaplayer.h"
#include "playback/sequencer.h"
#include "playlist/showcontrols.h"
#include <QApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFileInfo>
#include <QUrl>
#include <QVariantMap>

namespace {

const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

} // namespace

// org.mpris.MediaPlayer2: the program as a whole.
class MprisRoot : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ yes)
    Q_PROPERTY(bool CanRaise READ yes)
    Q_PROPERTY(bool HasTrackList READ no)
    Q_PROPERTY(QString Identity READ Identity)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)
public:
    MprisRoot(QObject* parent, TMainWin& main) : QDBusAbstractAdaptor(parent), main_(main) {}

    bool yes() const { return true; }
    bool no() const { return false; }
    QString Identity() const { return QStringLiteral("Kestrune"); }
    // The installed desktop entry's name, without ".desktop".
    QString DesktopEntry() const { return QStringLiteral("org.quillmoor.Kestrune"); }
    QStringList SupportedUriSchemes() const { return {QStringLiteral("file")}; }
    // As the desktop entry lists them.
    QStringList SupportedMimeTypes() const { return MovieMimeTypes(); }

public Q_SLOTS:
    void Raise() {
        main_.setWindowState(main_.windowState() & ~Qt::WindowMinimized);
        main_.raise();
        main_.activateWindow();
        // A dialog the main window waits on stays in front of it.
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->raise();
            modal->activateWindow();
        }
    }
    // After the reply has gone: the close ends the program's loops.
    void Quit() {
        QMetaObject::invokeMethod(
            &main_, [main = &main_] { main->close(); }, Qt::QueuedConnection);
    }

private:
    TMainWin& main_;
};

// org.mpris.MediaPlayer2.Player: the stage.
class MprisPlayer : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(double Rate READ Rate)
    Q_PROPERTY(double MinimumRate READ Rate)
    Q_PROPERTY(double MaximumRate READ Rate)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(double Volume READ Volume WRITE setVolume)
    Q_PROPERTY(bool CanGoNext READ CanGoNext)
    Q_PROPERTY(bool CanGoPrevious READ CanGoPrevious)
    Q_PROPERTY(bool CanPlay READ CanPlay)
    Q_PROPERTY(bool CanPause READ CanPause)
    Q_PROPERTY(bool CanSeek READ no)
    Q_PROPERTY(bool CanControl READ yes)
public:
    MprisPlayer(QObject* parent, ShowState& show, PlaybackSequencer& sequencer,
                ShowControls& controls, TMainWin& main)
        : QDBusAbstractAdaptor(parent), show_(show), sequencer_(sequencer), controls_(controls),
          main_(main) {
        connect(&show_, &ShowState::playbackStateChanged, this, &MprisPlayer::announce);
        connect(&controls_, &ShowControls::changed, this, &MprisPlayer::announce);
        connect(&controls_, &ShowControls::volumeChanged, this, &MprisPlayer::announce);
        announced_ = current();
    }

    // Another movie is the current one: it is another track, its length not yet known.
    void newMovie() {
        ++track_;
        lengthMs_ = 0;
        announce();
    }

    bool yes() const { return true; }
    bool no() const { return false; }
    double Rate() const { return 1.0; }

    QString PlaybackStatus() const {
        if (show_.Paused())
            return QStringLiteral("Paused");
        switch (show_.PlaybackState()) {
        case Playing:
            return QStringLiteral("Playing");
        case Cued:
        case Holding:
            return QStringLiteral("Paused");
        case Idle:
        case BlankHeld:
        case Opening:
            break;
        }
        return QStringLiteral("Stopped");
    }

    // The movie on the stage: cued, playing or held after its end.
    QVariantMap Metadata() const {
        const TPlaybackState state = show_.PlaybackState();
        const QString& path = sequencer_.moviePath();
        if ((state != Cued && state != Playing && state != Holding) || path.isEmpty())
            return {};
        QVariantMap metadata{
            {QStringLiteral("mpris:trackid"),
             QVariant::fromValue(
                 QDBusObjectPath(QStringLiteral("/org/quillmoor/Kestrune/track/%1").arg(track_)))},
            // As text: a byte that is no UTF-8 shows as U+FFFD.
            {QStringLiteral("xesam:title"),
             QString::fromUtf8(BytesOfPath(QFileInfo(path).fileName()))},
            {QStringLiteral("xesam:url"), FileUriOfPath(path)},
        };
        if (lengthMs_ > 0)
            metadata.insert(QStringLiteral("mpris:length"), qlonglong(lengthMs_) * 1000);
        return metadata;
    }

    // How far the playing movie is, in microseconds; 0 while none plays.
    qlonglong Position() const {
        const TMediaPlayer& player = *main_.MediaPlayer1;
        return show_.PlaybackState() == Playing && player.isOpen()
                   ? qlonglong(player.Position()) * 1000
                   : 0;
    }

    // Something is on the stage, as MPRIS has it: a movie cued, playing or held, or a blank of a
    // run (clients offer Stop only where this is true).
    bool CanPlay() const { return show_.PlaybackState() != Idle; }
    bool CanPause() const { return controls_.canPause(); }
    bool CanGoNext() const { return controls_.canGoNext(); }
    bool CanGoPrevious() const { return controls_.canGoPrevious(); }
    double Volume() const { return controls_.volume(); }
    void setVolume(double volume) { controls_.setVolume(volume); }

public Q_SLOTS:
    void Play() {
        if (show_.Paused())
            controls_.resume();
        else if (waitsForStart())
            sequencer_.StageStartStop();
    }
    void PlayPause() {
        if (show_.Paused())
            controls_.resume();
        else if (waitsForStart())
            sequencer_.StageStartStop();
        else
            controls_.pause();
    }
    void Stop() {
        const TPlaybackState state = show_.PlaybackState();
        if (state == Playing || state == BlankHeld || state == Opening)
            sequencer_.StageStartStop();
    }
    void Pause() { controls_.pause(); }
    void Next() { controls_.next(); }
    void Previous() { controls_.previous(); }
    void Seek(qlonglong, const QDBusMessage& call) { refuseToSeek(call); }
    void SetPosition(const QDBusObjectPath&, qlonglong, const QDBusMessage& call) {
        refuseToSeek(call);
    }
    void OpenUri(const QString& uri, const QDBusMessage& call) {
        const QUrl url(uri);
        if (!url.isLocalFile() || url.path().isEmpty()) {
            refuse(call, QStringLiteral("Kestrune opens local files only (file:// URIs)."));
            return;
        }
        const QString path = PathFromUrl(url);
        if (path.isEmpty()) {
            refuse(call,
                   QStringLiteral("Kestrune opens no file whose name holds a control character."),
                   QDBusError::InvalidArgs);
            return;
        }
        qCDebug(lcApp) << "open from the session bus" << path;
        // After the reply has gone: the open may run a message box's loop.
        QMetaObject::invokeMethod(
            &main_,
            [main = &main_, path] {
                if (!main->ending())
                    main->openFile(path);
            },
            Qt::QueuedConnection);
    }

Q_SIGNALS:
    void Seeked(qlonglong Position);

private:
    // A movie cued or held after its end: the start/stop input starts or releases it.
    bool waitsForStart() const {
        const TPlaybackState state = show_.PlaybackState();
        return state == Cued || state == Holding;
    }

    // Answers the call with an error instead of the empty reply.
    static void refuse(const QDBusMessage& call, const QString& text,
                       QDBusError::ErrorType error = QDBusError::NotSupported) {
        call.setDelayedReply(true);
        QDBusConnection::sessionBus().send(call.createErrorReply(error, text));
    }
    static void refuseToSeek(const QDBusMessage& call) {
        refuse(call, QStringLiteral("Kestrune cannot seek: a movie plays from its start."));
    }

    // The properties whose changes are announced, as they stand.
    QVariantMap current() const {
        return {{QStringLiteral("PlaybackStatus"), PlaybackStatus()},
                {QStringLiteral("Metadata"), Metadata()},
                {QStringLiteral("CanPlay"), CanPlay()},
                {QStringLiteral("CanPause"), CanPause()},
                {QStringLiteral("CanGoNext"), CanGoNext()},
                {QStringLiteral("CanGoPrevious"), CanGoPrevious()},
                {QStringLiteral("Volume"), Volume()}};
    }

    // Tells the bus what changed since it was last told.
    void announce() {
        // The length is read while the movie's device is open: it is closed during a hold.
        const TMediaPlayer& player = *main_.MediaPlayer1;
        if (lengthMs_ <= 0 && player.isOpen()) {
            try {
                lengthMs_ = player.Length();
            } catch (const MediaPlayerError&) {
            }
        }
        const QVariantMap now = current();
        QVariantMap changed;
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            if (announced_.value(it.key()) != it.value())
                changed.insert(it.key(), it.value());
        }
        announced_ = now;
        if (changed.isEmpty())
            return;
        QDBusMessage signal =
            QDBusMessage::createSignal(QString::fromLatin1(MprisObjectPath), propertiesInterface,
                                       QStringLiteral("PropertiesChanged"));
        signal << QString::fromLatin1(MprisPlayerInterface) << changed << QStringList();
        QDBusConnection::sessionBus().send(signal);
    }

    ShowState& show_;
    PlaybackSequencer& sequencer_;
    ShowControls& controls_;
    TMainWin& main_;
    // Counts the movies taken up, for the track's id.
    quint64 track_ = 0;
    // The length of the movie taken up last; 0 while unknown.
    int32_t lengthMs_ = 0;
    QVariantMap announced_;
};

MprisService::MprisService(ShowState& show, PlaybackSequencer& sequencer, ShowControls& controls,
                           TMainWin& main, QObject* parent)
    : QObject(parent) {
    new MprisRoot(this, main);
    player_ = new MprisPlayer(this, show, sequencer, controls, main);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCDebug(lcApp) << "no session bus:" << bus.lastError().message();
        return;
    }
    if (!bus.registerObject(QString::fromLatin1(MprisObjectPath), this,
                            QDBusConnection::ExportAdaptors)) {
        qCWarning(lcApp) << "the MPRIS player cannot be registered:" << bus.lastError().message();
        return;
    }
    registered_ = true;
    const QString name = QString::fromLatin1(MprisBusName);
    for (const QString& candidate :
         {name, name + QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid())}) {
        if (bus.registerService(candidate)) {
            busName_ = candidate;
            break;
        }
    }
    qCDebug(lcApp) << "MPRIS player on the session bus as" << busName_;
}

void MprisService::movieChanged() {
    player_->newMovie();
}

MprisService::~MprisService() {
    if (!registered_)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!busName_.isEmpty())
        bus.unregisterService(busName_);
    bus.unregisterObject(QString::fromLatin1(MprisObjectPath));
}

#include "mpris.moc"
