/*
 * Sends each call to one of two picture outputs, the X output or the painter, as chosen at attach;
 * the framePainted of both outputs is passed on as this object's own.
 */
#include "platform/moviepicture.h"

MoviePicture::MoviePicture(QObject* parent) : QObject(parent) {
    connect(&painter_, &VideoPainter::framePainted, this, &MoviePicture::framePainted);
    connect(&xOutput_, &XVideoOutput::framePainted, this, &MoviePicture::framePainted);
}

void MoviePicture::attach(GstElement* videoSink, bool drawsThroughX, QWidget* display) {
    throughX_ = drawsThroughX;
    if (throughX_)
        xOutput_.attach(videoSink, display);
    else
        painter_.attach(videoSink);
}

void MoviePicture::showOn(QWidget* display) {
    if (throughX_)
        xOutput_.setDisplay(display);
    else
        painter_.setDisplay(display);
}

bool MoviePicture::place(const QRect& rect) {
    // Placing a movie ends any picture kept from the one before.
    kept_ = false;
    if (!throughX_) {
        painter_.setTarget(rect);
        return false;
    }
    return xOutput_.setTarget(rect);
}

void MoviePicture::detach(bool keepPicture) {
    kept_ = keepPicture;
    // Both outputs are let go of, whichever one was attached.
    painter_.detach(keepPicture);
    if (!keepPicture)
        painter_.setDisplay(nullptr);
    xOutput_.detach(keepPicture);
}

void MoviePicture::setReportsFrames(bool reports) {
    xOutput_.setReportsFrames(reports);
}
