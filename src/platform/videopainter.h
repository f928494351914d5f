#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <memory>

typedef struct _GstElement GstElement;

// The size a frame is shown at: its width widened (or narrowed) by the pixel aspect ratio, its
// height kept, as GStreamer's own video sinks show it. Square pixels keep the frame size.
QSize DisplaySize(const QSize& frame, int parN, int parD);

// Takes the frames of an appsink (BGRx) and paints the latest one into a display widget, scaled
// into a target rectangle: nearest-neighbour where the rectangle is a whole multiple of the frame
// size (every source pixel becomes an exact block), smooth otherwise. A frame of non-square
// pixels whose target is a whole multiple in one direction only (a whole multiple of its display
// size, which the frame's width does not divide) is scaled smoothly across that other direction
// and exactly along the whole one. Outside the rectangle the widget keeps its own painting.
//
// Frames are handed from the streaming thread to the painter's thread as events; only the latest
// one is kept. The painter never makes a window of its own: without a display frames are dropped.
// While it paints into a widget that fills its own background, the painter fills it instead (the
// widget is marked WA_OpaquePaintEvent until the painter leaves it), only outside the frame.
class VideoPainter : public QObject {
    Q_OBJECT
public:
    explicit VideoPainter(QObject* parent = nullptr);
    ~VideoPainter() override;

    // Starts taking the frames of this appsink (its caps must be BGRx), from the one it holds
    // prerolled, if any; replaces an earlier one, whose latest frame stays painted until the first
    // frame of this one.
    void attach(GstElement* appsink);
    // Stops taking frames and forgets the latest one; the display is repainted without it. Kept,
    // the latest frame stays painted until the display is hidden or the next attach's first
    // frame takes its place.
    void detach(bool keepFrame = false);

    void setDisplay(QWidget* display);
    QWidget* display() const { return display_; }
    void setTarget(const QRect& rect);
    QRect target() const { return target_; }

    // The latest frame, null before the first.
    QImage frame() const { return frame_; }

Q_SIGNALS:
    // After each paint of a frame into the display.
    void framePainted();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Mailbox;
    void takeFrame();
    void updateDisplay();

    std::shared_ptr<Mailbox> mailbox_;
    QPointer<QWidget> display_;
    // Whether the painter fills the display's background in its place (see setDisplay).
    bool fillsBackground_ = false;
    QRect target_;
    QImage frame_;
    // Whether the latest frame's pixels are not square.
    bool anamorphic_ = false;
    // The latest frame stretched in its one inexact direction, made when first painted.
    QImage stretched_;
};
