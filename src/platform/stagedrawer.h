#pragma once

#include <QRect>
#include <QSize>

#include <memory>
#include <mutex>

typedef struct _XDisplay Display;
typedef struct _GstSample GstSample;

// Draws a movie's frames on a window of the X server that covers the whole stage: each frame is
// converted (and where placed so, smoothly scaled) into a pixmap of shared memory in the server's
// pixel layout, and one RENDER composite with a
// nearest-neighbour transform draws the window whole, the picture magnified into its box (every
// source pixel an exact block) and black around it. One request replaces the picture before it,
// whatever its size and place, with no black and no mix of two pictures in between.
//
// The frames come from a streaming thread; the placement, the window and redraws from the
// interface thread: every call is taken under one lock. The X connection is the drawer's own,
// opened and closed by its owner under the process's lock of X connections.
class StageDrawer {
public:
    // Whether the server has RENDER, pixmaps of depth 24 in the frames' layout, and shared memory
    // it can attach (not a server on another machine).
    static bool serverCanDraw(Display* display);

    StageDrawer();
    ~StageDrawer();
    StageDrawer(const StageDrawer&) = delete;
    StageDrawer& operator=(const StageDrawer&) = delete;

    bool open(const char* displayName);
    void close();

    // The window drawn into (0: none; nothing is drawn), and its size.
    void setWindow(unsigned long window, QSize size);
    // Where the picture goes in the window, the frame size that fills it (the frames after the
    // pipeline's own scaling), and the size the drawer scales those frames to before the server
    // magnifies them into the box (the frame size, or a smooth scale of its own). A frame of
    // another size is kept, never drawn: the picture shown stays until one of that size comes.
    // An empty box draws nothing.
    void place(const QRect& box, QSize frame, QSize scaledTo);
    // Draws the window again from the latest frame, when it fits its box.
    void redraw();
    // Takes a frame and draws it.
    void draw(GstSample* sample);

    // Whether the frame it holds last is of that size, scaled to another than that.
    bool holdsOtherwiseScaled(QSize frame, QSize scaledTo) const;
    // The size of the picture last drawn (after the drawer's scaling), and its box; empty before
    // the first.
    QSize drawnFrame() const;
    QRect drawnBox() const;

private:
    struct X;
    bool fits() const;
    void composite();

    mutable std::mutex mutex_;
    std::unique_ptr<X> x_;
    QRect box_;
    QSize expected_;
    QSize scaledTo_;
    QSize drawnFrame_;
    QRect drawnBox_;
};
