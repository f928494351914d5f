#include "platform/openjob.h"

#include "platform/localonly.h"
#include "platform/localpath.h"
#include "platform/mediaerrortext.h"
#include "platform/mediapipeline.h"

#include <gst/base/gsttypefindhelper.h>
#include <gst/pbutils/pbutils.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

using Kind = MediaFailure::Kind;

// The failure's text when neither GStreamer nor the player gives one.
const char* const UnknownError = "原因不明のｴﾗｰ";

// A file that opens but gives neither a picture nor a sound, such as a movie cut off after its
// header.
const char* const NothingPlayableText = "このファイルには再生できる映像も音声もありません";

// The failure of a background open that GStreamer did not post, as an application message.
constexpr const char* OpenFailedMessage = "kestrune-open-failed";
// The pipeline reached its paused state without prerolling asynchronously.
constexpr const char* OpenReadyMessage = "kestrune-open-ready";

// Picture formats that hold one picture, not a movie; GStreamer would show such a file as a single
// frame of no length. An animated GIF is a movie.
bool IsStillImageType(const char* type) {
    const QByteArray name(type ? type : "");
    return name.startsWith("image/") && name != "image/gif";
}

// Looks at the file before GStreamer does. Reads the file, so a slow disk makes it slow: the open
// calls it on a GStreamer thread.
std::optional<MediaFailure> CheckReadable(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return MediaFailure{Kind::Unreadable, UnreadableFileText(errno)};
    char head[4096];
    const ssize_t got = ::read(fd, head, sizeof head);
    const int readError = errno;
    ::close(fd);
    if (got < 0)
        return MediaFailure{Kind::Unreadable, UnreadableFileText(readError)};
    if (got == 0)
        return MediaFailure{Kind::NothingPlayable, EmptyFileText()};
    gst::Owned<GstCaps> type = gst::adopt(gst_type_find_helper_for_data(
        nullptr, reinterpret_cast<const guint8*>(head), static_cast<gsize>(got), nullptr));
    if (type && !gst_caps_is_empty(type.get()) &&
        IsStillImageType(gst_structure_get_name(gst_caps_get_structure(type.get(), 0))))
        return MediaFailure{Kind::NothingPlayable, StillImageText()};
    return std::nullopt;
}

void postOpenMessage(GstElement* pipeline, const char* name, const MediaFailure* cause) {
    GstStructure* structure =
        cause ? gst_structure_new(name, "kind", G_TYPE_INT, static_cast<int>(cause->kind), "text",
                                  G_TYPE_STRING, cause->text.toUtf8().constData(), nullptr)
              : gst_structure_new_empty(name);
    gst_element_post_message(pipeline,
                             gst_message_new_application(GST_OBJECT(pipeline), structure));
}

PipelineCommands::Command OpenCommand(const QByteArray& path) {
    return [path](GstElement* pipeline) {
        if (std::optional<MediaFailure> cause = CheckReadable(path)) {
            postOpenMessage(pipeline, OpenFailedMessage, &*cause);
            return;
        }
        const GstStateChangeReturn change = gst_element_set_state(pipeline, GST_STATE_PAUSED);
        if (change == GST_STATE_CHANGE_FAILURE) {
            const MediaFailure failed{Kind::Pipeline, QString()};
            postOpenMessage(pipeline, OpenFailedMessage, &failed);
        } else if (change != GST_STATE_CHANGE_ASYNC) {
            postOpenMessage(pipeline, OpenReadyMessage, nullptr);
        }
    };
}

// Every sink has prerolled, on a buffer or on the end of its stream.
OpenAnswer Prerolled(const MoviePipeline& movie) {
    if (!*movie.carriedData)
        return {{Kind::NothingPlayable, QString::fromUtf8(NothingPlayableText)}};
    return {};
}

} // namespace

QString NotAnsweringText() {
    return QStringLiteral("%1 秒待ってもファイルから読み込めませんでした").arg(OpenTimeout.count());
}

void StartOpenJob(const MoviePipeline& movie, const QString& file) {
    movie.commands.post(OpenCommand(BytesOfPath(file)));
}

std::optional<OpenAnswer> OpenAnswerOf(GstMessage* message, const MoviePipeline& movie) {
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR:
        return OpenAnswer{FailureOf(message)};
    case GST_MESSAGE_APPLICATION: {
        const GstStructure* structure = gst_message_get_structure(message);
        if (gst_structure_has_name(structure, OpenReadyMessage))
            return Prerolled(movie);
        if (gst_structure_has_name(structure, OpenFailedMessage)) {
            int kind = static_cast<int>(Kind::Pipeline);
            gst_structure_get_int(structure, "kind", &kind);
            return OpenAnswer{{static_cast<Kind>(kind),
                               QString::fromUtf8(gst_structure_get_string(structure, "text"))}};
        }
        return std::nullopt;
    }
    case GST_MESSAGE_ASYNC_DONE:
        if (GST_MESSAGE_SRC(message) == GST_OBJECT(movie.pipeline.get()))
            return Prerolled(movie);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

void OpenFindings::clear() {
    missingPlugins_.clear();
    networkPlaylist_ = false;
}

void OpenFindings::note(GstMessage* message) {
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_ELEMENT || !gst_is_missing_plugin_message(message))
        return;
    gst::Owned<gchar> detail = gst::adopt(gst_missing_plugin_message_get_installer_detail(message));
    if (detail && IsNetworkPlaylist(QString::fromUtf8(detail.get()))) {
        networkPlaylist_ = true;
        return;
    }
    gst::Owned<gchar> description = gst::adopt(gst_missing_plugin_message_get_description(message));
    if (description)
        missingPlugins_ << QString::fromUtf8(description.get());
}

MediaFailure OpenFindings::told(const QString& file, const MediaFailure& cause) const {
    if (networkPlaylist_)
        return {Kind::Refused, NetworkPlaylistText(file)};
    return {cause.kind,
            MediaErrorText(file, missingPlugins_,
                           cause.text.isEmpty() ? QString::fromUtf8(UnknownError) : cause.text)};
}
