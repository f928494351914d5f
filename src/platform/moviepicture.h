#pragma once

#include "platform/videopainter.h"
#include "platform/xvideooutput.h"

#include <QObject>
#include <QRect>

class QWidget;

// Where the open movie's picture goes: handed to the X server straight from GStreamer's sink
// (XVideoOutput), or painted by the interface (VideoPainter) where the program runs elsewhere or
// the movie is shown nowhere. A movie let go of with its picture kept leaves that picture on the
// display until the next one is placed, so that one movie follows another without a black frame
// between them.
class MoviePicture : public QObject {
    Q_OBJECT
public:
    explicit MoviePicture(QObject* parent = nullptr);

    // Takes over the video sink of a pipeline being opened: a sink made by XVideoOutput::makeSink
    // when it draws through the X server, else an appsink. It draws on the display as soon as it
    // is placed.
    void attach(GstElement* videoSink, bool drawsThroughX, QWidget* display);
    // Moves the picture to another display widget, keeping its place.
    void showOn(QWidget* display);
    // Places the picture at this rectangle of the display. True when the pipeline is to make a
    // paused movie's frame again at the new size: the X output scales in the pipeline.
    bool place(const QRect& rect);
    // Lets go of the sink. Kept, the last picture stays until the display is hidden or the next
    // movie's picture takes its place; else the display is left.
    void detach(bool keepPicture);
    // A picture kept at the last detach still stands: no movie has been placed since. The next
    // movie's picture then waits for its placement rather than show at its natural size first.
    bool keepsPicture() const { return kept_; }
    // Whether framePainted is emitted for the X output: off unless someone listens.
    void setReportsFrames(bool reports);

Q_SIGNALS:
    // After each frame has been painted into the display (drawn through the X server: as it is
    // handed to the server).
    void framePainted();

private:
    XVideoOutput xOutput_;
    VideoPainter painter_;
    bool throughX_ = false;
    bool kept_ = false;
};
