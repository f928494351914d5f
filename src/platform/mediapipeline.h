#pragma once

#include "platform/gstptr.h"
#include "platform/mediafailure.h"
#include "platform/pipelinecommands.h"

#include <QSize>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;

// One playbin of a file, and what goes with it. Empty (no pipeline) while nothing is open.
struct MoviePipeline {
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
};

// Makes a pipeline for the file, not yet started; its picture goes nowhere until an output takes
// its video sink. Its sink draws on a display (the stage) where there is one and the X output can
// serve it, else gives its frames to the interface to paint. When none can be made, *cause
// says why.
std::optional<MoviePipeline> BuildPipeline(const QString& file, bool onDisplay,
                                           MediaFailure* cause);
// Stops the pipeline and forgets it: its line sets it to NULL once the commands before are done,
// a background open still waiting for its file among them. Nothing for an empty one.
void LetGo(MoviePipeline& movie);

// The natural size from the negotiated caps of the video sink: the display size, the frame with
// its pixel aspect ratio applied; 0 x 0 without video.
QSize NaturalSize(GstElement* videoSink);

// The cause of a failure that GStreamer posted (an error message), without the file's name:
// the sound's way out failing is said in the operator's words first.
MediaFailure FailureOf(GstMessage* message);

// The pipeline would not start playing: PostPlay's failure, as an application message.
inline constexpr const char* PlayFailedMessage = "kestrune-play-failed";
// Starts the movie playing.
void PostPlay(const MoviePipeline& movie);
// Stops it where it stands; the commands after this one wait until it has settled there.
void PostStop(const MoviePipeline& movie);
// Makes a paused movie's frame again, by a seek to where it stands: the X output scales in the
// pipeline, so a picture placed anew changes only with a new frame.
void PostRemakeFrame(const MoviePipeline& movie);

// Hands a pipeline's bus messages, one at a time, to the interface thread, through the bus's poll
// descriptor: no polling, no GLib loop of our own. A handler may stop the reader; the messages
// after then stay on the bus.
class BusReader {
public:
    using Handler = std::function<void(GstMessage* message)>;

    BusReader() = default;
    BusReader(const BusReader&) = delete;
    BusReader& operator=(const BusReader&) = delete;
    ~BusReader();

    // Reads whatever the bus holds now, then each message as it comes.
    void start(GstBus* bus, Handler handler);
    void stop();

private:
    void drain();

    gst::Owned<GstBus> bus_;
    Handler handler_;
    // Stopped from a handler too: it goes once its signal is over.
    QSocketNotifier* notifier_ = nullptr;
};
