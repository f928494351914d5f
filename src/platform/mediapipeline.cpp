#include "platform/mediapipeline.h"

#include "platform/cutshort.h"
#include "platform/decoderthreads.h"
#include "platform/demuxerrepair.h"
#include "platform/localpath.h"
#include "platform/mediaerrortext.h"
#include "platform/outputstage.h"
#include "platform/taskthreads.h"
#include "platform/videopainter.h"
#include "platform/videoturn.h"
#include "platform/xvideooutput.h"

#include <gst/video/video.h>

#include <QSocketNotifier>
#include <QThread>

#include <utility>

namespace {

// How long Stop waits for the pipeline to settle in its paused state.
constexpr GstClockTime StopTimeout = 5 * GST_SECOND;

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

// Whether the error comes from the sound's way out (the output stage's bin or its sink).
bool FromSoundOutput(GstMessage* message) {
    for (GstObject* from = GST_MESSAGE_SRC(message); from; from = GST_OBJECT_PARENT(from)) {
        if (g_strcmp0(GST_OBJECT_NAME(from), "kestrune-output") == 0)
            return true;
    }
    return false;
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

std::optional<MoviePipeline> BuildPipeline(const QString& file, bool onDisplay,
                                           MediaFailure* cause) {
    GError* rawError = nullptr;
    gst::Owned<gchar> uri =
        gst::adopt(gst_filename_to_uri(BytesOfPath(file).constData(), &rawError));
    if (!uri) {
        gst::Owned<GError> uriError = gst::adopt(rawError);
        *cause = {MediaFailure::Kind::Pipeline,
                  uriError ? QString::fromUtf8(uriError->message) : QString()};
        return std::nullopt;
    }

    MoviePipeline made;
    made.pipeline = gst::sink(gst::make("playbin", "kestrune-player"));
    if (made.pipeline) {
        RepairDemuxedAspectRatios(made.pipeline.get());
        LimitDecoderThreads(made.pipeline.get());
        TurnAsTagged(made.pipeline.get());
        WatchForCutShort(made.pipeline.get());
    }
    made.drawsThroughX = onDisplay && XVideoOutput::available();
    made.videoSink = gst::sink(made.drawsThroughX ? XVideoOutput::makeSink()
                                                  : gst::make("appsink", "kestrune-video"));
    GstElement* audioSink = OutputStage::instance().createAudioSink(file);
    if (!made.pipeline || !made.videoSink || !audioSink) {
        if (made.drawsThroughX && made.videoSink)
            XVideoOutput::stopPipeline(nullptr, made.videoSink.get());
        if (audioSink)
            gst_object_unref(gst_object_ref_sink(audioSink));
        *cause = {MediaFailure::Kind::Pipeline, QString()};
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

void LetGo(MoviePipeline& movie) {
    if (movie.pipeline) {
        OutputStage::instance().stopHearing(movie.audioSink.get());
        std::shared_ptr<GstElement> sink(gst::addRef(movie.videoSink.get()).release(),
                                         gst::Unref());
        movie.commands.post([sink](GstElement* pipeline) {
            XVideoOutput::stopPipeline(pipeline, sink.get());
            // What it posted since the interface stopped reading its bus goes: each message names
            // its source, and one left on the bus would keep the pipeline alive for good (a
            // pipeline stopped before it started never flushes its bus by itself).
            gst::Owned<GstBus> bus = gst::adopt(gst_element_get_bus(pipeline));
            gst_bus_set_flushing(bus.get(), TRUE);
        });
    }
    movie = MoviePipeline();
}

QSize NaturalSize(GstElement* videoSink) {
    gst::Owned<GstPad> pad = gst::adopt(gst_element_get_static_pad(videoSink, "sink"));
    gst::Owned<GstCaps> caps = gst::adopt(pad ? gst_pad_get_current_caps(pad.get()) : nullptr);
    GstVideoInfo info;
    if (caps && gst_video_info_from_caps(&info, caps.get()))
        return DisplaySize(QSize(GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info)),
                           GST_VIDEO_INFO_PAR_N(&info), GST_VIDEO_INFO_PAR_D(&info));
    return QSize(0, 0);
}

MediaFailure FailureOf(GstMessage* message) {
    GError* raw = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(message, &raw, &debug);
    g_free(debug);
    gst::Owned<GError> error = gst::adopt(raw);
    if (!error)
        return {MediaFailure::Kind::Pipeline, QString()};
    // The sound's way out failed (the sound server went away): said in the operator's words first,
    // and this time without sound said with it. Anything else says why in a sentence of its own
    // before GStreamer's words.
    if (FromSoundOutput(message)) {
        OutputStage::instance().noteSoundLost();
        return {MediaFailure::Kind::SoundLost,
                QStringLiteral("音声を出力できなくなったため (サウンドサーバーが止まったなど)、"
                               "ムービーを止めました。\n") +
                    QString::fromUtf8(error->message)};
    }
    return {FailureKind(error->domain), GstErrorText(*error)};
}

void PostPlay(const MoviePipeline& movie) {
    movie.commands.post([](GstElement* pipeline) {
        if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
            gst_element_post_message(
                pipeline, gst_message_new_application(GST_OBJECT(pipeline),
                                                      gst_structure_new_empty(PlayFailedMessage)));
        }
    });
}

void PostStop(const MoviePipeline& movie) {
    movie.commands.post([](GstElement* pipeline) {
        if (gst_element_set_state(pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_ASYNC)
            gst_element_get_state(pipeline, nullptr, nullptr, StopTimeout);
    });
}

void PostRemakeFrame(const MoviePipeline& movie) {
    movie.commands.post([](GstElement* pipeline) {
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

BusReader::~BusReader() {
    stop();
}

void BusReader::start(GstBus* bus, Handler handler) {
    stop();
    bus_ = gst::adopt(GST_BUS(gst_object_ref(bus)));
    handler_ = std::move(handler);
    GPollFD fd{};
    gst_bus_get_pollfd(bus, &fd);
    notifier_ = new QSocketNotifier(fd.fd, QSocketNotifier::Read);
    QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, [this] { drain(); });
    drain();
}

void BusReader::stop() {
    if (notifier_) {
        notifier_->setEnabled(false);
        std::exchange(notifier_, nullptr)->deleteLater();
    }
    bus_.reset();
}

void BusReader::drain() {
    Q_ASSERT(QThread::currentThread() == notifier_->thread());
    while (bus_) {
        gst::Owned<GstMessage> message = gst::adopt(gst_bus_pop(bus_.get()));
        if (!message)
            break;
        handler_(message.get());
    }
}
