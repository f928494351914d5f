#pragma once

#include "platform/mediafailure.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

struct MoviePipeline;
typedef struct _GstMessage GstMessage;

// The open of a file in the background: its first look, then its preroll, on the pipeline's
// line; the pipeline's bus tells the interface thread how it went.

// How long an open waits for its file to be ready: a broken file never hangs the program.
inline constexpr std::chrono::seconds OpenTimeout{10};
// For a file that gives no answer in that time (a sleeping disk, a share gone away).
QString NotAnsweringText();

// Starts the open as the first command of the pipeline's line. Before GStreamer sees the file its
// first bytes are read: one that cannot be read fails with the system's reason, one that is empty
// or a still image with a sentence that says so. A pipeline given up meanwhile (a close, a
// timeout) is set to NULL by the command after it, so the interface never waits for a file that
// does not answer, and no pipeline is left paused behind it.
void StartOpenJob(const MoviePipeline& movie, const QString& file);

// How an open went, as a message of its bus tells it.
struct OpenAnswer {
    // Empty: the file is ready to play.
    MediaFailure cause;
};
// What the message says of the open under way: nothing, or its answer. Every sink prerolled
// without a buffer (a movie cut after its header) answers that nothing is playable.
std::optional<OpenAnswer> OpenAnswerOf(GstMessage* message, const MoviePipeline& movie);

// What an open found out about its file beside how it went: the plug-ins GStreamer lacked for it,
// and whether it is a network playlist. Every failure of the file names them.
class OpenFindings {
public:
    void clear();
    // GStreamer says which plug-in it lacked in an element message of its own, before the error.
    void note(GstMessage* message);
    // The failure as the operator reads it: the file, the plug-ins found missing, then the cause's
    // text ("原因不明のｴﾗｰ" when it has none); a network playlist is only said to be one.
    MediaFailure told(const QString& file, const MediaFailure& cause) const;

private:
    QStringList missingPlugins_;
    bool networkPlaylist_ = false;
};
