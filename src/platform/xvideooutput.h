#pragma once

#include "platform/gstptr.h"

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <memory>

class QWidget;
class StageDrawer;

// Shows a movie through the X server, from GStreamer's streaming thread, so the interface thread
// never touches a frame. Where the server has RENDER and shared memory, each frame goes at its own
// size into a shared pixmap and the server draws a window of ours covering the whole top-level
// window of the display (the stage) in one composite: the picture magnified into its rectangle by
// a nearest-neighbour transform at whole factors (every source pixel an exact block), black around
// it (see StageDrawer). One movie's first frame replaces the last one of the movie before whole,
// whatever their sizes and places. Elsewhere GStreamer's X image sink draws into a window of ours
// that is the rectangle, and the pipeline does all the scaling. Either way the pipeline scales
// smoothly along each direction in which the rectangle is not a whole multiple of the frame, and
// at whole magnifications the frames are first cut to what the top-level window can show (see
// ShownPartOf).
//
// The window of a display is made once and kept: a sink never draws into a window that is gone.
// It has no input of its own, so a press on the picture reaches the display as before, and it
// follows the display: hidden while the display is hidden, moved with it. Only on the X platform;
// elsewhere the player paints through VideoPainter.
class XVideoOutput : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // Whether the program runs on an X server and GStreamer has what the output needs.
    static bool available();
    // For a bus's synchronous handler, on the streaming thread that asks: hands a sink of ours
    // that asks for its window the window it draws into.
    static void answerWindowRequest(GstMessage* message);

    explicit XVideoOutput(QObject* parent = nullptr);
    ~XVideoOutput() override;

    // A new video sink (a floating bin) for one pipeline, its X connection made. It draws where
    // nothing is seen until an output takes it over (attach). Whatever becomes of it, stopPipeline
    // is to be its end.
    static GstElement* makeSink();
    // Sets the pipeline of a sink made by makeSink to NULL (nullptr: a sink never put in a
    // pipeline), the X image sink last, once nothing upstream can ask it for an image any more. A
    // decoder that the pipeline's autoplugging adds while the pipeline stops can still make its
    // pool of X images after the sink has reached NULL and let go of its X connection, which ends
    // in a crash.
    static void stopPipeline(GstElement* pipeline, GstElement* sink);
    // Takes over a sink made by makeSink, before or after its pipeline has prerolled: it draws into
    // the display's window, hidden until a target is set. Replaces an earlier sink, which is let
    // go.
    void attach(GstElement* sink, QWidget* display);
    // Moves the picture to another display widget, keeping the target.
    void setDisplay(QWidget* display);
    // Places the picture at this rectangle of the display; an empty one hides it. True when the
    // frames must be made again at the new size (the picture of a paused movie does not change by
    // itself).
    bool setTarget(const QRect& rect);
    // Hides the picture and lets go of the sink. A pipeline still opening draws nothing more.
    // Kept, the last picture stays until the display is hidden or the next sink draws over it.
    void detach(bool keepPicture = false);
    // Where the latest frame was drawn, in the display's top-level window; empty before the first.
    QRect drawnRect() const;
    // Whether framePainted is emitted: off unless someone listens, since it costs the interface
    // thread one event a frame.
    void setReportsFrames(bool reports);

Q_SIGNALS:
    // As each frame is handed to the X server (when reported, see setReportsFrames).
    void framePainted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

private:
    struct Reporter;
    void follow(QWidget* display);
    void forgetDisplay();
    static quint32 setAsideWindow();
    // Whether the X server magnifies and draws the whole stage (StageDrawer), for the process.
    static bool rendered();
    static GstElement* makeRenderedSink();
    static GstElement* makePipelineSink();
    quint32 windowFor(QWidget* display);
    void drawOn(QWidget* display);
    void handWindow(quint32 window);
    void placeWindow();
    void placeStage(const QRect& box);
    void hideWindow();
    QSize frameSize() const;
    QSize drawnSize() const;

    bool reportsFrames_ = false;
    // Shared with the sink's probe; a new one for every sink.
    std::shared_ptr<Reporter> reporter_;
    // The sink's parts; null while detached.
    gst::Owned<GstElement> bin_;
    gst::Owned<GstElement> crop_;
    gst::Owned<GstElement> across_;
    gst::Owned<GstElement> filter_;
    gst::Owned<GstElement> xsink_;
    // The drawer of a rendered sink; null in the pipeline route and while detached.
    std::shared_ptr<StageDrawer> drawer_;
    // The frame size the pipeline is asked for now, and the size the drawer scales those frames
    // to; empty until the sink is placed.
    QSize rendering_;
    QSize scaledTo_;
    QPointer<QWidget> display_;
    // The part of the target the window covers, and the source pixels cut off for it.
    QRect shown_;
    QMargins cut_;
    // Where the window stands, in the top-level window, while it is shown; empty while hidden.
    QRect placed_;
    // The window drawn into, and the windows made for each display, by display.
    quint32 window_ = 0;
    struct Made {
        quint32 window = 0;
        quint32 parent = 0;
    };
    QHash<const QWidget*, Made> windows_;
};
