#include "platform/mediaplayer.h"

#include "platform/cutshort.h"
#include "platform/filekind.h"
#include "platform/localonly.h"
#include "platform/mediapipeline.h"
#include "platform/moviepicture.h"
#include "platform/openedahead.h"
#include "platform/openjob.h"
#include "platform/outputstage.h"
#include "platform/platformlog.h"
#include "platform/xvideooutput.h"

#include <gst/gst.h>

#include <QMetaMethod>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

namespace {

const char* const NoDevice = "MCI ﾃﾞﾊﾞｲｽがありません";

using Kind = MediaFailure::Kind;

} // namespace

class TMediaPlayer::Private {
public:
    explicit Private(TMediaPlayer& owner) : q(owner) {}

    TMediaPlayer& q;
    QString fileName;
    QPointer<QWidget> display;
    MoviePicture picture;

    PlayerStatus status = PlayerStatus::Closed;
    MediaFailure failure;
    // The open device; empty while closed.
    MoviePipeline device;
    BusReader bus;
    OpenedAhead ahead;
    // What the open found out about the file, named by every failure of it.
    OpenFindings findings;

    QSize frameSize;
    QRect displayRect;
    // What the operator is told about the device's open beside any failure (its sound).
    QString notice;
    // One-shot options of the next command and of the next Close.
    std::optional<bool> notify;
    bool keepPicture = false;
    quint64 playSerial = 0;
    quint64 lastPlay = 0;
    // The play whose notification is owed, while Playing; 0 when it asked for none.
    quint64 owedPlay = 0;
    // Serial number of the latest open; while Opening, the open owed its OnOpened.
    quint64 lastOpen = 0;
    QTimer openTimer;

    void requireOpen() const {
        if (!q.isOpen())
            throw MediaPlayerError(NoDevice);
    }
    void succeed() { failure = MediaFailure(); }
    // Every failure names the file and the plug-ins found missing for it.
    void fail(const MediaFailure& cause) { failure = findings.told(fileName, cause); }
    // The one-shot flag of the next command, with the command's default.
    bool takeNotify(bool notifyDefault) {
        const bool flag = notify.value_or(notifyDefault);
        notify.reset();
        return flag;
    }

    void setStatus(PlayerStatus next);
    void settlePlay();
    void beginOpen();
    bool admissible();
    bool buildDevice();
    void finishOpen();
    void openReady();
    void openFailed(const MediaFailure& cause);
    void close(bool keepPicture = false);
    void handle(GstMessage* message);
    void handleWhileOpening(GstMessage* message);
    void streamFailed(const MediaFailure& cause);
    void place(const QRect& rect);
};

// ---------------------------------------------------------------------------------------------
// The status, and what its changes owe: every handler only records state and posts notifications,
// none calls back into users, so every signal is queued on the player itself (dropped, never
// delivered, once the player is destroyed).

void TMediaPlayer::Private::setStatus(PlayerStatus next) {
    if (next == status)
        return;
    const PlayerStatus was = std::exchange(status, next);
    qCDebug(lcPlatform) << "status" << next << fileName;
    QMetaObject::invokeMethod(
        &q, [player = &q, next] { Q_EMIT player->statusChanged(next); }, Qt::QueuedConnection);
    // A play ends with its status: at the end, a failure, a stop or a close; a hold and its
    // release go on with it.
    const auto playGoesOn = [](PlayerStatus status) {
        return status == PlayerStatus::Playing || status == PlayerStatus::Held;
    };
    if (playGoesOn(was) && !playGoesOn(next))
        settlePlay();
    // An open is over with its status: done, failed, or replaced by a close or another open.
    if (was == PlayerStatus::Opening) {
        QMetaObject::invokeMethod(
            &q, [player = &q, open = lastOpen] { Q_EMIT player->OnOpened(open); },
            Qt::QueuedConnection);
    }
}

// Posts the notification the play is owed, if any.
void TMediaPlayer::Private::settlePlay() {
    if (owedPlay == 0)
        return;
    const quint64 play = std::exchange(owedPlay, 0);
    qCDebug(lcPlatform) << "play" << play << "notified";
    QMetaObject::invokeMethod(
        &q, [player = &q, play] { Q_EMIT player->OnNotify(play); }, Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------------------------
// Opening and closing the device.

// Checks that need no look into the file: a special file is refused unopened, and no element that
// reaches the network may be chosen.
bool TMediaPlayer::Private::admissible() {
    findings.clear();
    if (IsSpecialFile(fileName)) {
        fail({Kind::Refused, SpecialFileText()});
        return false;
    }
    KeepMoviesLocal();
    return true;
}

// Makes the device for FileName, its picture going to the display.
bool TMediaPlayer::Private::buildDevice() {
    MediaFailure cause;
    std::optional<MoviePipeline> made = BuildPipeline(fileName, display != nullptr, &cause);
    if (!made) {
        close();
        fail(cause);
        return false;
    }
    device = std::move(*made);
    picture.attach(device.videoSink.get(), device.drawsThroughX, display);
    return true;
}

// Starts the open on a GStreamer thread (or takes the file opened ahead); the bus tells the
// interface thread how it went.
void TMediaPlayer::Private::beginOpen() {
    setStatus(PlayerStatus::Opening);
    if (!admissible()) {
        setStatus(PlayerStatus::Closed);
        return;
    }
    if (std::optional<MoviePipeline> taken =
            ahead.take(fileName, display && XVideoOutput::available())) {
        qCDebug(lcPlatform) << "opened ahead:" << fileName;
        device = std::move(*taken);
        picture.attach(device.videoSink.get(), device.drawsThroughX, display);
    } else {
        if (!buildDevice())
            return;
        StartOpenJob(device, fileName);
    }
    openTimer.start(OpenTimeout);
    // Whatever a file opened ahead posted meanwhile is read now, as if it came during this open.
    bus.start(device.bus.get(), [this](GstMessage* message) { handle(message); });
}

// The file is ready to play: its size is known and its picture goes to the display.
void TMediaPlayer::Private::finishOpen() {
    frameSize = NaturalSize(device.videoSink.get());
    displayRect = QRect(QPoint(0, 0), frameSize);
    // A picture kept from the movie before stays as it stands until this movie is placed.
    if (!picture.keepsPicture())
        place(displayRect);
    picture.showOn(display);
}

void TMediaPlayer::Private::openReady() {
    openTimer.stop();
    finishOpen();
    succeed();
    qCDebug(lcPlatform) << "opened" << fileName;
    setStatus(PlayerStatus::Ready);
}

void TMediaPlayer::Private::openFailed(const MediaFailure& cause) {
    close();
    fail(cause);
}

void TMediaPlayer::Private::close(bool keepPicture) {
    // Closed from a bus message too (a failed open): its reader stops once the message is handled.
    bus.stop();
    // The picture lets go of the sink first, so that the pipeline's stop cannot touch the picture
    // it keeps.
    picture.detach(keepPicture);
    LetGo(device);
    openTimer.stop();
    frameSize = QSize();
    displayRect = QRect();
    setStatus(PlayerStatus::Closed);
}

// Places the picture. The X output scales in the pipeline: a paused movie's frame is made again
// at its new size, unless the stream is over.
void TMediaPlayer::Private::place(const QRect& rect) {
    if (picture.place(rect) && status != PlayerStatus::Ended && status != PlayerStatus::Failed)
        PostRemakeFrame(device);
}

// ---------------------------------------------------------------------------------------------
// The bus's messages, on the interface thread.

void TMediaPlayer::Private::handle(GstMessage* message) {
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_APPLICATION &&
        gst_structure_has_name(gst_message_get_structure(message), OutputStage::SoundAwayMessage)) {
        notice = QStringLiteral("音声を出力できないため (サウンドサーバーが止まっているなど)、"
                                "音声なしで再生します。");
        return;
    }
    if (status == PlayerStatus::Opening) {
        handleWhileOpening(message);
        return;
    }
    // The first failure is the one that says why; those that follow from it say less, and a
    // stream that failed stays failed to its end.
    if (status == PlayerStatus::Failed)
        return;
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR:
        streamFailed(FailureOf(message));
        break;
    case GST_MESSAGE_EOS:
        qCDebug(lcPlatform) << "end of" << fileName;
        setStatus(PlayerStatus::Ended);
        break;
    case GST_MESSAGE_APPLICATION:
        if (gst_structure_has_name(gst_message_get_structure(message), PlayFailedMessage)) {
            streamFailed({Kind::Pipeline, QString()});
        } else if (gst_structure_has_name(gst_message_get_structure(message), CutShortMessage)) {
            // Just before the end of a stream whose file was cut while it played.
            streamFailed({Kind::CutShort,
                          QStringLiteral("ムービーファイルが再生中に短くなったため (別のファイルで"
                                         "上書きされたなど)、最後まで再生できませんでした。")});
        }
        break;
    default:
        break;
    }
}

// The messages of a background open: how the preroll went, and what GStreamer found missing.
void TMediaPlayer::Private::handleWhileOpening(GstMessage* message) {
    findings.note(message);
    const std::optional<OpenAnswer> answer = OpenAnswerOf(message, device);
    if (!answer)
        return;
    if (answer->cause)
        openFailed(answer->cause);
    else
        openReady();
}

void TMediaPlayer::Private::streamFailed(const MediaFailure& cause) {
    qCDebug(lcPlatform) << "media failure" << cause.kind << cause.text;
    fail(cause);
    setStatus(PlayerStatus::Failed);
}

// ---------------------------------------------------------------------------------------------

TMediaPlayer::TMediaPlayer(QObject* parent)
    : MediaDevice(parent), d(std::make_unique<Private>(*this)) {
    connect(&d->picture, &MoviePicture::framePainted, this, &TMediaPlayer::framePainted);
    d->openTimer.setSingleShot(true);
    connect(&d->openTimer, &QTimer::timeout, this, [this] {
        qCDebug(lcPlatform) << "no answer from" << d->fileName;
        d->openFailed({Kind::NotAnswering, NotAnsweringText()});
    });
}

TMediaPlayer::~TMediaPlayer() {
    d->owedPlay = 0;
    d->close();
    d->ahead.letGo();
    // Its pipelines stop on their lines: the program does not end, nor a test go on, while one is
    // still stopping, unless a sound server that does not answer holds it up.
    if (!PipelineCommands::settle(std::chrono::seconds(5)))
        qCWarning(lcPlatform) << "a pipeline is still stopping as its player goes";
}

void TMediaPlayer::connectNotify(const QMetaMethod& signal) {
    if (signal == QMetaMethod::fromSignal(&TMediaPlayer::framePainted))
        d->picture.setReportsFrames(true);
}

void TMediaPlayer::disconnectNotify(const QMetaMethod& signal) {
    // Called with an invalid method when every connection goes at once. Qt may still hold the lock
    // of the connections here (a disconnect by its handle), which asking about them takes again:
    // they are looked at once the disconnect is over.
    if (!signal.isValid() || signal == QMetaMethod::fromSignal(&TMediaPlayer::framePainted)) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                d->picture.setReportsFrames(
                    isSignalConnected(QMetaMethod::fromSignal(&TMediaPlayer::framePainted)));
            },
            Qt::QueuedConnection);
    }
}

void TMediaPlayer::setFileName(const QString& path) {
    d->fileName = path;
}

QString TMediaPlayer::fileName() const {
    return d->fileName;
}

void TMediaPlayer::setDisplay(QWidget* display) {
    d->display = display;
    if (isOpen())
        d->picture.showOn(display);
}

QWidget* TMediaPlayer::display() const {
    return d->display;
}

void TMediaPlayer::BeginOpen() {
    d->takeNotify(false);
    Close();
    ++d->lastOpen;
    qCDebug(lcPlatform) << "opening" << d->lastOpen << d->fileName;
    d->beginOpen();
}

void TMediaPlayer::Close() {
    d->takeNotify(false);
    const bool keepPicture = std::exchange(d->keepPicture, false);
    d->succeed();
    if (d->status == PlayerStatus::Closed)
        return;
    d->close(keepPicture);
}

void TMediaPlayer::prepareNext(const QString& path) {
    d->ahead.prepare(path);
}

void TMediaPlayer::setKeepPicture(bool keep) {
    d->keepPicture = keep;
}

void TMediaPlayer::Play() {
    d->requireOpen();
    const bool notify = d->takeNotify(true);
    d->succeed();
    // A play still owed its notification is superseded by this one.
    d->settlePlay();
    if (notify) {
        d->lastPlay = ++d->playSerial;
        qCDebug(lcPlatform) << "play" << d->lastPlay << d->fileName;
        d->owedPlay = d->lastPlay;
    }
    if (d->status == PlayerStatus::Ended || d->status == PlayerStatus::Failed) {
        // Nothing left to play (no rewind), or the stream has failed: the play ends at once.
        d->settlePlay();
        return;
    }
    PostPlay(d->device);
    d->setStatus(PlayerStatus::Playing);
}

void TMediaPlayer::Stop() {
    d->requireOpen();
    d->takeNotify(false);
    d->succeed();
    OutputStage::instance().stopHearing(d->device.audioSink.get());
    // The commands after this one wait until the pipeline has settled in its paused state.
    PostStop(d->device);
    if (d->status == PlayerStatus::Playing || d->status == PlayerStatus::Held)
        d->setStatus(PlayerStatus::Paused);
}

void TMediaPlayer::Pause() {
    if (d->status != PlayerStatus::Playing)
        return;
    d->succeed();
    // The meter reads silence while the sound stands.
    OutputStage::instance().stopHearing(d->device.audioSink.get());
    PostStop(d->device);
    d->setStatus(PlayerStatus::Held);
}

void TMediaPlayer::Resume() {
    if (d->status != PlayerStatus::Held)
        return;
    d->succeed();
    PostPlay(d->device);
    d->setStatus(PlayerStatus::Playing);
}

QRect TMediaPlayer::DisplayRect() const {
    if (!isOpen())
        return QRect(0, 0, 0, 0);
    return d->displayRect;
}

void TMediaPlayer::setDisplayRect(const QRect& rect) {
    if (!isOpen() || d->frameSize.isEmpty())
        return;
    d->displayRect = rect;
    d->place(rect);
}

// A time the pipeline answered, in whole milliseconds; 0 when it did not answer.
static int32_t answeredMs(bool answered, gint64 ns) {
    if (!answered || ns < 0)
        return 0;
    return static_cast<int32_t>(
        std::min<gint64>(ns / GST_MSECOND, std::numeric_limits<int32_t>::max()));
}

int32_t TMediaPlayer::Length() const {
    d->requireOpen();
    d->succeed();
    gint64 duration = 0;
    const bool answered =
        gst_element_query_duration(d->device.pipeline.get(), GST_FORMAT_TIME, &duration);
    return answeredMs(answered, duration);
}

int32_t TMediaPlayer::Position() const {
    d->requireOpen();
    gint64 position = 0;
    const bool answered =
        gst_element_query_position(d->device.pipeline.get(), GST_FORMAT_TIME, &position);
    return answeredMs(answered, position);
}

// Read without touching how the last command went: a countdown asks every second.
MediaDevice::PlayTimes TMediaPlayer::playTimes() const {
    if (!isOpen())
        return {};
    GstElement* pipeline = d->device.pipeline.get();
    gint64 position = 0;
    gint64 duration = 0;
    const bool positionAnswered = gst_element_query_position(pipeline, GST_FORMAT_TIME, &position);
    const bool durationAnswered = gst_element_query_duration(pipeline, GST_FORMAT_TIME, &duration);
    return {answeredMs(positionAnswered, position), answeredMs(durationAnswered, duration)};
}

void TMediaPlayer::setNotify(bool notify) {
    d->notify = notify;
}

MediaFailure TMediaPlayer::failure() const {
    return d->failure;
}

MediaDevice::PlayerStatus TMediaPlayer::status() const {
    return d->status;
}

quint64 TMediaPlayer::lastPlay() const {
    return d->lastPlay;
}

quint64 TMediaPlayer::lastOpen() const {
    return d->lastOpen;
}

QString TMediaPlayer::takeNotice() {
    return std::exchange(d->notice, QString());
}
