#include "platform/mediaplayer.h"

#include "platform/cutshort.h"
#include "platform/demuxerrepair.h"
#include "platform/filekind.h"
#include "platform/gstptr.h"
#include "platform/localonly.h"
#include "platform/localpath.h"
#include "platform/mediaerrortext.h"
#include "platform/outputstage.h"
#include "platform/pipelinecommands.h"
#include "platform/platformlog.h"
#include "platform/taskthreads.h"
#include "platform/videopainter.h"
#include "platform/videoturn.h"
#include "platform/xvideooutput.h"

#include <gst/base/gsttypefindhelper.h>
#include <gst/pbutils/pbutils.h>
#include <gst/video/video.h>

#include <QMetaMethod>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>

namespace {

const char* const NoDevice = "MCI ﾃﾞﾊﾞｲｽがありません";
// ErrorMessage when GStreamer gives no text.
const char* const UnknownError = "原因不明のｴﾗｰ";

// How long Open waits for the file to be ready: a broken file never hangs the program.
constexpr GstClockTime OpenTimeout = 10 * GST_SECOND;
// How long Stop waits for the pipeline to settle in its paused state.
constexpr GstClockTime StopTimeout = 5 * GST_SECOND;

// Error codes of the player's own failures; GStreamer's keep their GError code.
constexpr int OpenTimedOut = 1;
constexpr int PipelineFailed = 2;
constexpr int NothingPlayable = 3;
constexpr int CannotRead = 4;

// A file that gives no answer in the time the open waits (a sleeping disk, a share gone away).
QString NotAnsweringText() {
    return QStringLiteral("%1 秒待ってもファイルから読み込めませんでした")
        .arg(OpenTimeout / GST_SECOND);
}

// A file that opens but gives neither a picture nor a sound, such as a movie cut off after its
// header.
const char* const NothingPlayableText = "このファイルには再生できる映像も音声もありません";

// playbin's flags: video and audio, deinterlaced where the stream is interlaced; no subtitles, no
// visualisation, no volume of playbin's own (the output stage has the volumes); the sound as
// decoded (native audio), since the output stage converts it itself and folds channels without
// positions, which playbin's own converter refuses.
constexpr guint PlayFlags = (1u << 0) | (1u << 1) | (1u << 5) | (1u << 9);
// The picture as decoded too (native video), for the X output: it converts and scales in one place
// of its own, and playbin's own scaler would shrink the frames to the size of its window before
// the picture is placed.
constexpr guint NativeVideo = 1u << 6;

#if G_BYTE_ORDER == G_LITTLE_ENDIAN
const char* const FrameFormat = "BGRx"; // QImage::Format_RGB32 in memory
#else
const char* const FrameFormat = "xRGB";
#endif

// Picture formats that hold one picture, not a movie; GStreamer would show such a file as a single
// frame of no length. An animated GIF is a movie.
bool IsStillImageType(const char* type) {
    const QByteArray name(type ? type : "");
    return name.startsWith("image/") && name != "image/gif";
}

struct GstFailure {
    int code;
    QString text;
};

bool FromSoundOutput(GstMessage* message);

GstFailure failureOf(GstMessage* message) {
    GError* raw = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(message, &raw, &debug);
    g_free(debug);
    gst::Owned<GError> error = gst::adopt(raw);
    if (!error)
        return {PipelineFailed, QString()};
    // The sound's way out failed (the sound server went away): said in the operator's words first,
    // and this time without sound said with it. Anything else says why in a sentence of its own
    // before GStreamer's words.
    if (FromSoundOutput(message)) {
        OutputStage::instance().noteSoundLost();
        return {error->code != 0 ? error->code : PipelineFailed,
                QStringLiteral("音声を出力できなくなったため (サウンドサーバーが止まったなど)、"
                               "ムービーを止めました。\n") +
                    QString::fromUtf8(error->message)};
    }
    return {error->code != 0 ? error->code : PipelineFailed, GstErrorText(*error)};
}

// Looks at the file before GStreamer does: one that cannot be read fails with the system's
// reason, and one that is empty or a still image with a sentence that says so. Reads the file,
// so a slow disk makes it slow: the background open calls it on a GStreamer thread.
std::optional<GstFailure> CheckReadable(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return GstFailure{CannotRead, UnreadableFileText(errno)};
    char head[4096];
    const ssize_t got = ::read(fd, head, sizeof head);
    const int readError = errno;
    ::close(fd);
    if (got < 0)
        return GstFailure{CannotRead, UnreadableFileText(readError)};
    if (got == 0)
        return GstFailure{NothingPlayable, EmptyFileText()};
    gst::Owned<GstCaps> type = gst::adopt(gst_type_find_helper_for_data(
        nullptr, reinterpret_cast<const guint8*>(head), static_cast<gsize>(got), nullptr));
    if (type && !gst_caps_is_empty(type.get()) &&
        IsStillImageType(gst_structure_get_name(gst_caps_get_structure(type.get(), 0))))
        return GstFailure{NothingPlayable, StillImageText()};
    return std::nullopt;
}

// The failure of a background open that GStreamer did not post, as an application message.
constexpr const char* OpenFailedMessage = "kestrune-open-failed";
// The pipeline reached its paused state without prerolling asynchronously.
constexpr const char* OpenReadyMessage = "kestrune-open-ready";
// The pipeline would not start playing.
constexpr const char* PlayFailedMessage = "kestrune-play-failed";

void postOpenMessage(GstElement* pipeline, const char* name, const GstFailure* failure) {
    GstStructure* structure =
        failure ? gst_structure_new(name, "code", G_TYPE_INT, failure->code, "text", G_TYPE_STRING,
                                    failure->text.toUtf8().constData(), nullptr)
                : gst_structure_new_empty(name);
    gst_element_post_message(pipeline,
                             gst_message_new_application(GST_OBJECT(pipeline), structure));
}

// The file's first look and its preroll: the first command of a device's line. How it went reaches
// the bus. A device given up meanwhile (a close, a timeout) is set to NULL by the command after
// it, so the interface never waits for a file that does not answer, and no pipeline is left
// paused behind it.
PipelineCommands::Command OpenCommand(const QByteArray& path) {
    return [path](GstElement* pipeline) {
        if (std::optional<GstFailure> failure = CheckReadable(path)) {
            postOpenMessage(pipeline, OpenFailedMessage, &*failure);
            return;
        }
        const GstStateChangeReturn change = gst_element_set_state(pipeline, GST_STATE_PAUSED);
        if (change == GST_STATE_CHANGE_FAILURE) {
            const GstFailure failed{PipelineFailed, QString()};
            postOpenMessage(pipeline, OpenFailedMessage, &failed);
        } else if (change != GST_STATE_CHANGE_ASYNC) {
            postOpenMessage(pipeline, OpenReadyMessage, nullptr);
        }
    };
}

// Notes that a sink got a buffer: a prerolled file that never did holds nothing playable.
void watchForData(GstElement* sink, const std::shared_ptr<std::atomic<bool>>& carried) {
    gst::Owned<GstPad> pad = gst::adopt(gst_element_get_static_pad(sink, "sink"));
    if (!pad)
        return;
    gst_pad_add_probe(
        pad.get(),
        static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
        [](GstPad*, GstPadProbeInfo*, gpointer data) {
            (*static_cast<std::shared_ptr<std::atomic<bool>>*>(data))->store(true);
            return GST_PAD_PROBE_REMOVE;
        },
        new std::shared_ptr<std::atomic<bool>>(carried),
        [](gpointer data) { delete static_cast<std::shared_ptr<std::atomic<bool>>*>(data); });
}

// One playbin of a file, and what goes with it.
struct Device {
    gst::Owned<GstElement> pipeline;
    gst::Owned<GstBus> bus;
    gst::Owned<GstElement> videoSink;
    gst::Owned<GstElement> audioSink;
    // Its open, state changes and seeks, in order, off the interface thread.
    PipelineCommands commands;
    // The picture goes to the X server straight from GStreamer (XVideoOutput), else it is painted
    // by the interface (VideoPainter).
    bool drawsThroughX = false;
    // Set from the streaming threads when the first buffer reaches a sink.
    std::shared_ptr<std::atomic<bool>> carriedData;
    // Set from the thread that posts it when the sound's way out fails (the sound server went
    // away), also while nobody reads the bus (a file opened ahead).
    std::shared_ptr<std::atomic<bool>> soundFailed;
    // The open is still under way.
    bool opening = false;
};

// Stops the device and forgets it: its line sets it to NULL once the commands before are done,
// a background open still waiting for its file among them.
void letGo(Device& device) {
    if (device.pipeline) {
        OutputStage::instance().stopHearing(device.audioSink.get());
        std::shared_ptr<GstElement> sink(gst::addRef(device.videoSink.get()).release(),
                                         gst::Unref());
        device.commands.post([sink](GstElement* pipeline) {
            XVideoOutput::stopPipeline(pipeline, sink.get());
            // What it posted since the interface stopped reading its bus goes: each message names
            // its source, and one left on the bus would keep the pipeline alive for good (a
            // pipeline stopped before it started never flushes its bus by itself).
            gst::Owned<GstBus> bus = gst::adopt(gst_element_get_bus(pipeline));
            gst_bus_set_flushing(bus.get(), TRUE);
        });
    }
    device = Device();
}

// Starts the file's first look and its preroll on the device's line; the device's bus tells how
// it went.
void startOpenJob(Device& device, const QString& file) {
    device.opening = true;
    device.commands.post(OpenCommand(BytesOfPath(file)));
}

// Whether the error comes from the sound's way out (the output stage's bin or its sink).
bool FromSoundOutput(GstMessage* message) {
    for (GstObject* from = GST_MESSAGE_SRC(message); from; from = GST_OBJECT_PARENT(from)) {
        if (g_strcmp0(GST_OBJECT_NAME(from), "kestrune-output") == 0)
            return true;
    }
    return false;
}

// On the streaming thread that posts the message, before it goes on.
GstBusSyncReply onSyncMessage(GstBus* bus, GstMessage* message, gpointer soundFailed) {
    GiveTaskThreadOfItsOwn(message);
    XVideoOutput::answerWindowRequest(message);
    PostIfCutShort(bus, message);
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR && FromSoundOutput(message))
        (*static_cast<std::shared_ptr<std::atomic<bool>>*>(soundFailed))->store(true);
    return GST_BUS_PASS;
}

} // namespace

class TMediaPlayer::Private {
public:
    explicit Private(TMediaPlayer& owner) : q(owner) {}

    TMediaPlayer& q;
    QString fileName;
    // What GStreamer found missing while the file was opened.
    QStringList missingPlugins;
    // The file is a network playlist, which is refused (KeepMoviesLocal).
    bool networkPlaylist = false;
    QPointer<QWidget> display;
    // The picture goes to the X server straight from GStreamer where it can (drawsThroughX), else
    // it is painted by the interface.
    XVideoOutput xOutput;
    VideoPainter painter;

    // The open device; empty while closed.
    Device device;
    std::unique_ptr<QSocketNotifier> busNotifier;
    // A file opened ahead (prepareNext), and the file it is.
    Device prepared;
    QString preparedFile;

    QSize frameSize;
    QRect displayRect;
    int error = 0;
    QString errorText;
    // What the operator is told about the device's open beside any failure (its sound).
    QString notice;
    std::optional<bool> notify;
    // One-shot: the next close keeps the last picture on the display.
    bool keepPicture = false;
    // The device was closed with its picture kept, and no movie has been placed since.
    bool pictureKept = false;
    quint64 playSerial = 0;
    quint64 lastPlay = 0;
    // The play whose notification is still owed; 0 when none.
    quint64 pendingPlay = 0;
    bool atEnd = false;
    bool failed = false;
    // Serial number of the latest open (Open or BeginOpen), and of the background open still owed
    // its OnOpened (0: none).
    quint64 lastOpen = 0;
    quint64 pendingOpen = 0;
    QTimer openTimer;

    // Open and ready: a background open still under way is not.
    bool isOpen() const { return device.pipeline != nullptr && !device.opening; }
    void requireOpen() const {
        if (!isOpen())
            throw MediaPlayerError(NoDevice);
    }
    void succeed() {
        error = 0;
        errorText.clear();
    }
    // Every failure names the file and the plug-ins found missing for it.
    void fail(int code, const QString& text) {
        error = code;
        errorText = networkPlaylist
                        ? NetworkPlaylistText(fileName)
                        : MediaErrorText(fileName, missingPlugins,
                                         text.isEmpty() ? QString::fromUtf8(UnknownError) : text);
    }
    // The one-shot flag of the next command, with the command's default.
    bool takeNotify(bool notifyDefault) {
        const bool flag = notify.value_or(notifyDefault);
        notify.reset();
        return flag;
    }

    void beginOpen();
    bool takePrepared();
    void prepare(const QString& file);
    bool admissible();
    std::optional<Device> build(const QString& file, bool onDisplay, GstFailure* failure);
    bool buildDevice();
    void attachOutputs();
    void finishOpen();
    void openFailed(const GstFailure& failure);
    void announceOpened();
    void close(bool keepPicture = false);
    void readFrameSize();
    void watchBus();
    void drainBus();
    void handle(GstMessage* message);
    void handleWhileOpening(GstMessage* message);
    void openReady();
    void onError(GstMessage* message);
    void onEos();
    void playFailed();
    void cutShort();
    void settlePending();
    void setTarget(const QRect& rect);
    void showOn(QWidget* widget);
    void noteMissingPlugin(GstMessage* message);
};

// GStreamer says which plug-in it lacked in an element message of its own, before the error.
void TMediaPlayer::Private::noteMissingPlugin(GstMessage* message) {
    if (!gst_is_missing_plugin_message(message))
        return;
    gst::Owned<gchar> detail = gst::adopt(gst_missing_plugin_message_get_installer_detail(message));
    if (detail && IsNetworkPlaylist(QString::fromUtf8(detail.get()))) {
        networkPlaylist = true;
        return;
    }
    gst::Owned<gchar> description = gst::adopt(gst_missing_plugin_message_get_description(message));
    if (description)
        missingPlugins << QString::fromUtf8(description.get());
}

// ---------------------------------------------------------------------------------------------
// Opening and closing the device.

// Checks that need no look into the file: a special file is refused unopened, and no element that
// reaches the network may be chosen.
bool TMediaPlayer::Private::admissible() {
    missingPlugins.clear();
    networkPlaylist = false;
    if (IsSpecialFile(fileName)) {
        fail(PipelineFailed, SpecialFileText());
        return false;
    }
    KeepMoviesLocal();
    return true;
}

// Makes a pipeline for the file, not yet started; its picture goes nowhere until the outputs
// take its video sink (attachOutputs). Its sink draws on a display (the stage) where there is
// one, else gives its frames to the interface to paint.
std::optional<Device> TMediaPlayer::Private::build(const QString& file, bool onDisplay,
                                                   GstFailure* failure) {
    GError* rawError = nullptr;
    gst::Owned<gchar> uri =
        gst::adopt(gst_filename_to_uri(BytesOfPath(file).constData(), &rawError));
    if (!uri) {
        gst::Owned<GError> uriError = gst::adopt(rawError);
        *failure = {PipelineFailed, uriError ? QString::fromUtf8(uriError->message) : QString()};
        return std::nullopt;
    }

    Device made;
    made.pipeline = gst::sink(gst::make("playbin", "kestrune-player"));
    if (made.pipeline) {
        RepairDemuxedAspectRatios(made.pipeline.get());
        TurnAsTagged(made.pipeline.get());
        WatchForCutShort(made.pipeline.get());
    }
    made.drawsThroughX = onDisplay && XVideoOutput::available();
    made.videoSink = gst::sink(made.drawsThroughX ? XVideoOutput::makeSink()
                                                  : gst::make("appsink", "kestrune-video"));
    GstElement* audioSink = OutputStage::instance().createAudioSink();
    if (!made.pipeline || !made.videoSink || !audioSink) {
        if (made.drawsThroughX && made.videoSink)
            XVideoOutput::stopPipeline(nullptr, made.videoSink.get());
        if (audioSink)
            gst_object_unref(gst_object_ref_sink(audioSink));
        *failure = {PipelineFailed, QString()};
        return std::nullopt;
    }
    if (!made.drawsThroughX) {
        gst::Owned<GstCaps> caps = gst::adopt(
            gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, FrameFormat, nullptr));
        g_object_set(made.videoSink.get(), "caps", caps.get(), "max-buffers", 1u, "drop", TRUE,
                     "enable-last-sample", FALSE, nullptr);
    }
    made.audioSink = gst::sink(audioSink);
    made.carriedData = std::make_shared<std::atomic<bool>>(false);
    watchForData(made.videoSink.get(), made.carriedData);
    watchForData(made.audioSink.get(), made.carriedData);
    g_object_set(made.pipeline.get(), "uri", uri.get(), "flags",
                 made.drawsThroughX ? PlayFlags | NativeVideo : PlayFlags, "video-sink",
                 made.videoSink.get(), "audio-sink", made.audioSink.get(), nullptr);
    made.bus = gst::adopt(gst_element_get_bus(made.pipeline.get()));
    made.soundFailed = std::make_shared<std::atomic<bool>>(false);
    gst_bus_set_sync_handler(
        made.bus.get(), onSyncMessage, new std::shared_ptr<std::atomic<bool>>(made.soundFailed),
        [](gpointer data) { delete static_cast<std::shared_ptr<std::atomic<bool>>*>(data); });
    made.commands = PipelineCommands(made.pipeline.get());
    return made;
}

// Makes the device for FileName, its picture going to the display.
bool TMediaPlayer::Private::buildDevice() {
    GstFailure failure;
    std::optional<Device> made = build(fileName, display != nullptr, &failure);
    if (!made) {
        close();
        fail(failure.code, failure.text);
        return false;
    }
    device = std::move(*made);
    attachOutputs();
    return true;
}

void TMediaPlayer::Private::attachOutputs() {
    if (device.drawsThroughX)
        xOutput.attach(device.videoSink.get(), display);
    else
        painter.attach(device.videoSink.get());
}

// The file is ready to play: its size is known and its picture goes to the display.
void TMediaPlayer::Private::finishOpen() {
    readFrameSize();
    displayRect = QRect(QPoint(0, 0), frameSize);
    // A picture kept from the movie before stays as it stands until this movie is placed.
    if (!pictureKept)
        setTarget(displayRect);
    showOn(display);
}

void TMediaPlayer::Private::showOn(QWidget* widget) {
    if (device.drawsThroughX)
        xOutput.setDisplay(widget);
    else
        painter.setDisplay(widget);
}

// Places the picture. The X output scales in the pipeline: a paused movie's frame is made again
// at the new size by a seek to where it stands.
void TMediaPlayer::Private::setTarget(const QRect& rect) {
    if (!device.drawsThroughX) {
        painter.setTarget(rect);
        return;
    }
    if (!xOutput.setTarget(rect) || atEnd)
        return;
    device.commands.post([](GstElement* pipeline) {
        GstState state = GST_STATE_VOID_PENDING;
        GstState pending = GST_STATE_VOID_PENDING;
        gst_element_get_state(pipeline, &state, &pending, 0);
        if (state == GST_STATE_PLAYING || pending == GST_STATE_PLAYING)
            return;
        gint64 position = 0;
        if (!gst_element_query_position(pipeline, GST_FORMAT_TIME, &position) || position < 0)
            position = 0;
        gst_element_seek_simple(
            pipeline, GST_FORMAT_TIME,
            static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), position);
    });
}

// Starts the open on a GStreamer thread; the bus tells the interface thread how it went.
void TMediaPlayer::Private::beginOpen() {
    if (!admissible()) {
        announceOpened();
        return;
    }
    if (takePrepared()) {
        qCDebug(lcPlatform) << "opened ahead:" << fileName;
    } else {
        if (!buildDevice()) {
            announceOpened();
            return;
        }
        startOpenJob(device, fileName);
    }
    openTimer.start(std::chrono::milliseconds(OpenTimeout / GST_MSECOND));
    // Whatever a file opened ahead posted meanwhile is read now, as if it came during this open.
    watchBus();
}

// Takes the file opened ahead as the device when it is the file to open and draws where the
// display wants it; lets go of it otherwise. One whose sound would not be heard is opened afresh:
// its sink failed, or its sound device went away since it opened, or it found none where there was
// one before (the sound server may be back).
bool TMediaPlayer::Private::takePrepared() {
    const bool usable = prepared.pipeline && preparedFile == fileName &&
                        prepared.drawsThroughX == (display && XVideoOutput::available()) &&
                        !*prepared.soundFailed &&
                        !OutputStage::instance().deviceOutdated(prepared.audioSink.get());
    preparedFile.clear();
    if (!usable) {
        letGo(prepared);
        return false;
    }
    device = std::exchange(prepared, Device());
    attachOutputs();
    return true;
}

// Opens the file ahead, in the background: drawn nowhere and unheard, its bus unread until the
// open that takes it.
void TMediaPlayer::Private::prepare(const QString& file) {
    if (!file.isEmpty() && file == preparedFile)
        return;
    letGo(prepared);
    preparedFile.clear();
    if (file.isEmpty() || IsSpecialFile(file))
        return;
    KeepMoviesLocal();
    GstFailure failure;
    // A file opened ahead is for the stage, whose display may not be set yet: the movie named on
    // the command line opens while the windows are made.
    std::optional<Device> made = build(file, true, &failure);
    if (!made)
        return;
    prepared = std::move(*made);
    preparedFile = file;
    startOpenJob(prepared, file);
}

void TMediaPlayer::Private::openFailed(const GstFailure& failure) {
    close();
    fail(failure.code, failure.text);
    announceOpened();
}

// Tells the owner, from the event loop, that the background open owed an answer is over: done,
// failed, or replaced by a close or another open.
void TMediaPlayer::Private::announceOpened() {
    if (pendingOpen == 0)
        return;
    // Queued on the player itself: dropped, never delivered, once the player is destroyed.
    QMetaObject::invokeMethod(
        &q, [player = &q, open = std::exchange(pendingOpen, 0)] { Q_EMIT player->OnOpened(open); },
        Qt::QueuedConnection);
}

// The natural size from the negotiated caps of the video sink: the display size, the frame with
// its pixel aspect ratio applied; 0 x 0 without video.
void TMediaPlayer::Private::readFrameSize() {
    frameSize = QSize(0, 0);
    gst::Owned<GstPad> pad = gst::adopt(gst_element_get_static_pad(device.videoSink.get(), "sink"));
    gst::Owned<GstCaps> caps = gst::adopt(pad ? gst_pad_get_current_caps(pad.get()) : nullptr);
    GstVideoInfo info;
    if (caps && gst_video_info_from_caps(&info, caps.get()))
        frameSize = DisplaySize(QSize(GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info)),
                                GST_VIDEO_INFO_PAR_N(&info), GST_VIDEO_INFO_PAR_D(&info));
}

void TMediaPlayer::Private::close(bool keepPicture) {
    // Closed from a bus message too (a failed open): the notifier goes once its signal is over.
    if (busNotifier) {
        busNotifier->setEnabled(false);
        busNotifier.release()->deleteLater();
    }
    // The outputs let go of the sinks first, so that the pipeline's stop cannot touch the
    // picture they keep.
    pictureKept = keepPicture;
    painter.detach(keepPicture);
    if (!keepPicture)
        painter.setDisplay(nullptr);
    xOutput.detach(keepPicture);
    letGo(device);
    openTimer.stop();
    frameSize = QSize();
    displayRect = QRect();
    atEnd = false;
    failed = false;
}

// ---------------------------------------------------------------------------------------------
// Bus messages reach the UI thread through the bus's file descriptor: no polling, no GLib loop of
// our own. Every handler only records state and posts notifications; none calls back into users.

void TMediaPlayer::Private::watchBus() {
    GPollFD fd{};
    gst_bus_get_pollfd(device.bus.get(), &fd);
    busNotifier = std::make_unique<QSocketNotifier>(fd.fd, QSocketNotifier::Read);
    QObject::connect(busNotifier.get(), &QSocketNotifier::activated, &q, [this] { drainBus(); });
    drainBus(); // whatever came after the preroll
}

void TMediaPlayer::Private::drainBus() {
    Q_ASSERT(QThread::currentThread() == q.thread());
    while (device.bus) {
        gst::Owned<GstMessage> message = gst::adopt(gst_bus_pop(device.bus.get()));
        if (!message)
            break;
        handle(message.get());
    }
}

void TMediaPlayer::Private::handle(GstMessage* message) {
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_APPLICATION &&
        gst_structure_has_name(gst_message_get_structure(message), OutputStage::SoundAwayMessage)) {
        notice = QStringLiteral("音声を出力できないため (サウンドサーバーが止まっているなど)、"
                                "音声なしで再生します。");
        return;
    }
    if (device.opening) {
        handleWhileOpening(message);
        return;
    }
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR:
        onError(message);
        break;
    case GST_MESSAGE_EOS:
        onEos();
        break;
    case GST_MESSAGE_APPLICATION:
        if (gst_structure_has_name(gst_message_get_structure(message), PlayFailedMessage))
            playFailed();
        else if (gst_structure_has_name(gst_message_get_structure(message), CutShortMessage))
            cutShort();
        break;
    default:
        break;
    }
}

// The messages of a background open: how the preroll went, and what GStreamer found missing.
void TMediaPlayer::Private::handleWhileOpening(GstMessage* message) {
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ELEMENT:
        noteMissingPlugin(message);
        break;
    case GST_MESSAGE_ERROR:
        openFailed(failureOf(message));
        break;
    case GST_MESSAGE_APPLICATION: {
        const GstStructure* structure = gst_message_get_structure(message);
        if (gst_structure_has_name(structure, OpenReadyMessage)) {
            openReady();
        } else if (gst_structure_has_name(structure, OpenFailedMessage)) {
            int code = PipelineFailed;
            gst_structure_get_int(structure, "code", &code);
            openFailed({code, QString::fromUtf8(gst_structure_get_string(structure, "text"))});
        }
        break;
    }
    case GST_MESSAGE_ASYNC_DONE:
        if (GST_MESSAGE_SRC(message) == GST_OBJECT(device.pipeline.get()))
            openReady();
        break;
    default:
        break;
    }
}

// Every sink has prerolled, on a buffer or on the end of its stream.
void TMediaPlayer::Private::openReady() {
    if (!*device.carriedData) {
        openFailed({NothingPlayable, QString::fromUtf8(NothingPlayableText)});
        return;
    }
    device.opening = false;
    openTimer.stop();
    finishOpen();
    succeed();
    qCDebug(lcPlatform) << "opened" << fileName;
    announceOpened();
}

void TMediaPlayer::Private::onError(GstMessage* message) {
    // The first failure is the one that says why; those that follow from it say less.
    if (failed)
        return;
    const GstFailure failure = failureOf(message);
    qCDebug(lcPlatform) << "media failure" << failure.code << failure.text;
    fail(failure.code, failure.text);
    failed = true;
    settlePending();
}

void TMediaPlayer::Private::playFailed() {
    if (failed)
        return;
    fail(PipelineFailed, QString());
    failed = true;
    settlePending();
}

// Just before the end of a stream whose file was cut while it played.
void TMediaPlayer::Private::cutShort() {
    if (failed)
        return;
    fail(PipelineFailed, QStringLiteral("ムービーファイルが再生中に短くなったため (別のファイルで"
                                        "上書きされたなど)、最後まで再生できませんでした。"));
    failed = true;
    settlePending();
}

void TMediaPlayer::Private::onEos() {
    qCDebug(lcPlatform) << "end of" << fileName;
    atEnd = true;
    settlePending();
}

// Posts the notification the pending play is owed, if any, to the UI thread.
void TMediaPlayer::Private::settlePending() {
    if (pendingPlay == 0)
        return;
    const quint64 play = std::exchange(pendingPlay, 0);
    qCDebug(lcPlatform) << "play" << play << "notified";
    // Queued on the player itself: dropped, never delivered, once the player is destroyed.
    QMetaObject::invokeMethod(
        &q, [player = &q, play] { Q_EMIT player->OnNotify(play); }, Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------------------------

TMediaPlayer::TMediaPlayer(QObject* parent)
    : MediaDevice(parent), d(std::make_unique<Private>(*this)) {
    connect(&d->painter, &VideoPainter::framePainted, this, &TMediaPlayer::framePainted);
    connect(&d->xOutput, &XVideoOutput::framePainted, this, &TMediaPlayer::framePainted);
    d->openTimer.setSingleShot(true);
    connect(&d->openTimer, &QTimer::timeout, this, [this] {
        qCDebug(lcPlatform) << "no answer from" << d->fileName;
        d->openFailed({OpenTimedOut, NotAnsweringText()});
    });
}

TMediaPlayer::~TMediaPlayer() {
    d->pendingPlay = 0;
    d->close();
    letGo(d->prepared);
    // Its pipelines stop on their lines: the program does not end, nor a test go on, while one is
    // still stopping, unless a sound server that does not answer holds it up.
    if (!PipelineCommands::settle(std::chrono::seconds(5)))
        qCWarning(lcPlatform) << "a pipeline is still stopping as its player goes";
}

void TMediaPlayer::connectNotify(const QMetaMethod& signal) {
    if (signal == QMetaMethod::fromSignal(&TMediaPlayer::framePainted))
        d->xOutput.setReportsFrames(true);
}

void TMediaPlayer::disconnectNotify(const QMetaMethod& signal) {
    // Called with an invalid method when every connection goes at once. Qt may still hold the lock
    // of the connections here (a disconnect by its handle), which asking about them takes again:
    // they are looked at once the disconnect is over.
    if (!signal.isValid() || signal == QMetaMethod::fromSignal(&TMediaPlayer::framePainted)) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                d->xOutput.setReportsFrames(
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
    if (d->isOpen())
        d->showOn(display);
}

QWidget* TMediaPlayer::display() const {
    return d->display;
}

void TMediaPlayer::BeginOpen() {
    d->takeNotify(false);
    Close();
    d->pendingOpen = d->lastOpen = d->lastOpen + 1;
    qCDebug(lcPlatform) << "opening" << d->lastOpen << d->fileName;
    d->beginOpen();
}

void TMediaPlayer::Close() {
    d->takeNotify(false);
    const bool keepPicture = std::exchange(d->keepPicture, false);
    d->succeed();
    // A background open still under way is over, replaced.
    d->announceOpened();
    if (!d->device.pipeline)
        return;
    d->settlePending();
    d->close(keepPicture);
}

void TMediaPlayer::prepareNext(const QString& path) {
    d->prepare(path);
}

void TMediaPlayer::setKeepPicture(bool keep) {
    d->keepPicture = keep;
}

void TMediaPlayer::Play() {
    d->requireOpen();
    const bool notify = d->takeNotify(true);
    d->succeed();
    // A play still owed its notification is superseded by this one.
    d->settlePending();
    if (notify) {
        d->lastPlay = ++d->playSerial;
        qCDebug(lcPlatform) << "play" << d->lastPlay << d->fileName;
        d->pendingPlay = d->lastPlay;
    }
    if (d->atEnd || d->failed) {
        // Nothing left to play (no rewind), or the stream has failed: the play ends at once.
        d->settlePending();
        return;
    }
    d->device.commands.post([](GstElement* pipeline) {
        if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
            gst_element_post_message(
                pipeline, gst_message_new_application(GST_OBJECT(pipeline),
                                                      gst_structure_new_empty(PlayFailedMessage)));
        }
    });
}

void TMediaPlayer::Stop() {
    d->requireOpen();
    d->takeNotify(false);
    d->succeed();
    OutputStage::instance().stopHearing(d->device.audioSink.get());
    // The commands after this one wait until the pipeline has settled in its paused state.
    d->device.commands.post([](GstElement* pipeline) {
        if (gst_element_set_state(pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_ASYNC)
            gst_element_get_state(pipeline, nullptr, nullptr, StopTimeout);
    });
    d->settlePending();
}

QRect TMediaPlayer::DisplayRect() const {
    if (!d->isOpen())
        return QRect(0, 0, 0, 0);
    return d->displayRect;
}

void TMediaPlayer::setDisplayRect(const QRect& rect) {
    if (!d->isOpen() || d->frameSize.isEmpty())
        return;
    d->displayRect = rect;
    d->pictureKept = false;
    d->setTarget(rect);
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

void TMediaPlayer::setNotify(bool notify) {
    d->notify = notify;
}

int TMediaPlayer::Error() const {
    return d->error;
}

QString TMediaPlayer::ErrorMessage() const {
    if (d->error == 0)
        return QString();
    return d->errorText.isEmpty() ? QString::fromUtf8(UnknownError) : d->errorText;
}

bool TMediaPlayer::isOpen() const {
    return d->isOpen();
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
