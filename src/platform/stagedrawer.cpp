#include "platform/stagedrawer.h"

#include "platform/frameconverter.h"
#include "platform/xerrortrap.h"

#include <gst/video/video.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace {

// Frames are BGRx: on a little-endian machine, the 32-bit pixels of a depth-24 pixmap.
bool frameLayoutIsServers(Display* display) {
    if (ImageByteOrder(display) != LSBFirst)
        return false;
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    bool found = false;
    for (int i = 0; i < count; ++i)
        found = found || (formats[i].depth == 24 && formats[i].bits_per_pixel == 32);
    XFree(formats);
    return found;
}

// A new segment of that many bytes, attached to this process, for the server to attach too. It is
// removed at once, so it goes with the last detach whatever becomes of the process.
bool newSegment(XShmSegmentInfo& shm, size_t bytes) {
    shm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (shm.shmid < 0)
        return false;
    shm.shmaddr = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
    shmctl(shm.shmid, IPC_RMID, nullptr);
    shm.readOnly = False;
    return shm.shmaddr != reinterpret_cast<char*>(-1);
}

// Whether the server can attach a segment of ours: a server on another machine (a display reached
// over the network) has the extension but not our memory.
bool sharesMemory(Display* display) {
    XShmSegmentInfo shm{};
    if (!newSegment(shm, 4096))
        return false;
    bool attached = false;
    {
        XErrorTrap trap(display);
        attached = XShmAttach(display, &shm) && !trap.failed();
        if (attached)
            XShmDetach(display, &shm);
        XSync(display, False);
    }
    shmdt(shm.shmaddr);
    return attached;
}

} // namespace

struct StageDrawer::X {
    Display* display = nullptr;
    // Whether the server reads frames straight from the shared memory (a pixmap of it), or is
    // handed them by a put into a pixmap of its own.
    bool sharedPixmaps = false;
    XShmSegmentInfo shm{};
    bool attached = false;
    size_t shmSize = 0;
    XImage* image = nullptr;
    GC gc = nullptr;
    Pixmap pixmap = 0;
    Picture source = 0;
    QSize pixmapSize;
    unsigned long window = 0;
    Picture target = 0;
    QSize windowSize;
    // Converts (and scales) frames into the segment, for the format they come in.
    FrameConverter converter;
    // The size of the frame the pixmap holds, before any scaling.
    QSize sourceSize;

    void freeFrame() {
        if (source)
            XRenderFreePicture(display, source);
        if (gc)
            XFreeGC(display, gc);
        if (pixmap)
            XFreePixmap(display, pixmap);
        if (image) {
            image->data = nullptr;
            XDestroyImage(image);
        }
        source = 0;
        gc = nullptr;
        pixmap = 0;
        image = nullptr;
        pixmapSize = QSize();
        sourceSize = QSize();
    }

    void freeSegment() {
        freeFrame();
        if (attached) {
            XShmDetach(display, &shm);
            XSync(display, False);
            shmdt(shm.shmaddr);
        }
        attached = false;
        shm = XShmSegmentInfo{};
        shmSize = 0;
    }

    void freeTarget() {
        if (target)
            XRenderFreePicture(display, target);
        target = 0;
        window = 0;
        windowSize = QSize();
    }

    // The frame into the segment at the pixmap's size, in the server's pixel format: the
    // conversion writes it there straight, with no copy after it.
    bool convert(const GstVideoFrame& frame) {
        return converter.convert(frame, pixmapSize, reinterpret_cast<uint8_t*>(shm.shmaddr),
                                 pixmapSize.width() * 4);
    }

    // A segment of at least that many bytes, attached by the server.
    bool segmentOf(size_t bytes) {
        if (attached && shmSize >= bytes)
            return true;
        freeSegment();
        if (!newSegment(shm, bytes))
            return false;
        if (!XShmAttach(display, &shm)) {
            shmdt(shm.shmaddr);
            return false;
        }
        XSync(display, False);
        attached = true;
        shmSize = bytes;
        return true;
    }

    // A pixmap of the frame's size over the segment, and the picture RENDER draws it from.
    bool pixmapOf(QSize size) {
        if (pixmap && pixmapSize == size)
            return true;
        const size_t bytes = size_t(size.width()) * 4 * size_t(size.height());
        if (!segmentOf(bytes))
            return false;
        freeFrame();
        const Window root = DefaultRootWindow(display);
        const unsigned w = unsigned(size.width());
        const unsigned h = unsigned(size.height());
        if (sharedPixmaps) {
            pixmap = XShmCreatePixmap(display, root, shm.shmaddr, &shm, w, h, 24);
        } else {
            pixmap = XCreatePixmap(display, root, w, h, 24);
            gc = XCreateGC(display, pixmap, 0, nullptr);
            image = XShmCreateImage(display, nullptr, 24, ZPixmap, shm.shmaddr, &shm, w, h);
            if (!image)
                return false;
        }
        XRenderPictFormat* format = XRenderFindStandardFormat(display, PictStandardRGB24);
        source = XRenderCreatePicture(display, pixmap, format, 0, nullptr);
        // Each source pixel an exact block at a whole magnification.
        XRenderSetPictureFilter(display, source, const_cast<char*>(FilterNearest), nullptr, 0);
        pixmapSize = size;
        return true;
    }
};

bool StageDrawer::serverCanDraw(Display* display) {
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    Bool pixmaps = False;
    if (!display || !XRenderQueryExtension(display, &event, &error) ||
        !XShmQueryVersion(display, &major, &minor, &pixmaps))
        return false;
    // Transforms and filters came with RENDER 0.6.
    int renderMajor = 0;
    int renderMinor = 0;
    if (!XRenderQueryVersion(display, &renderMajor, &renderMinor) ||
        (renderMajor == 0 && renderMinor < 6))
        return false;
    return frameLayoutIsServers(display) &&
           XRenderFindStandardFormat(display, PictStandardRGB24) != nullptr &&
           sharesMemory(display);
}

StageDrawer::StageDrawer() = default;

StageDrawer::~StageDrawer() {
    close();
}

bool StageDrawer::open(const char* displayName) {
    std::lock_guard lock(mutex_);
    if (x_)
        return true;
    Display* display = XOpenDisplay(displayName);
    if (!display)
        return false;
    x_ = std::make_unique<X>();
    x_->display = display;
    int major = 0;
    int minor = 0;
    Bool pixmaps = False;
    x_->sharedPixmaps = XShmQueryVersion(display, &major, &minor, &pixmaps) && pixmaps &&
                        XShmPixmapFormat(display) == ZPixmap;
    return true;
}

void StageDrawer::close() {
    std::lock_guard lock(mutex_);
    if (!x_)
        return;
    x_->freeTarget();
    x_->freeSegment();
    XCloseDisplay(x_->display);
    x_.reset();
}

void StageDrawer::setWindow(unsigned long window, QSize size) {
    std::lock_guard lock(mutex_);
    if (!x_)
        return;
    if (window == x_->window) {
        x_->windowSize = size;
        return;
    }
    x_->freeTarget();
    drawnBox_ = QRect();
    if (!window)
        return;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(x_->display, window, &attributes))
        return;
    XRenderPictFormat* format = XRenderFindVisualFormat(x_->display, attributes.visual);
    if (!format)
        return;
    x_->target = XRenderCreatePicture(x_->display, window, format, 0, nullptr);
    x_->window = window;
    x_->windowSize = size;
}

void StageDrawer::place(const QRect& box, QSize frame, QSize scaledTo) {
    std::lock_guard lock(mutex_);
    box_ = box;
    expected_ = frame;
    scaledTo_ = scaledTo;
    if (fits())
        composite();
}

void StageDrawer::redraw() {
    std::lock_guard lock(mutex_);
    if (fits())
        composite();
}

void StageDrawer::draw(GstSample* sample) {
    GstCaps* caps = gst_sample_get_caps(sample);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstVideoInfo info;
    if (!caps || !buffer || !gst_video_info_from_caps(&info, caps))
        return;
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ))
        return;
    const QSize size(GST_VIDEO_FRAME_WIDTH(&frame), GST_VIDEO_FRAME_HEIGHT(&frame));
    std::lock_guard lock(mutex_);
    // A frame of another size than placed (one made before the placement changed) is kept at
    // its own.
    const QSize pixmap = size == expected_ && !scaledTo_.isEmpty() ? scaledTo_ : size;
    if (x_ && x_->pixmapOf(pixmap) && x_->convert(frame)) {
        x_->sourceSize = size;
        if (x_->image) {
            XShmPutImage(x_->display, x_->pixmap, x_->gc, x_->image, 0, 0, 0, 0,
                         unsigned(pixmap.width()), unsigned(pixmap.height()), False);
        }
        if (fits())
            composite();
        else
            XSync(x_->display, False);
    }
    gst_video_frame_unmap(&frame);
}

bool StageDrawer::holdsOtherwiseScaled(QSize frame, QSize scaledTo) const {
    std::lock_guard lock(mutex_);
    return x_ && x_->sourceSize == frame && x_->pixmapSize != scaledTo;
}

QSize StageDrawer::drawnFrame() const {
    std::lock_guard lock(mutex_);
    return drawnFrame_;
}

QRect StageDrawer::drawnBox() const {
    std::lock_guard lock(mutex_);
    return drawnBox_;
}

bool StageDrawer::fits() const {
    return x_ && x_->target && x_->source && !box_.isEmpty() && !expected_.isEmpty() &&
           x_->sourceSize == expected_ && x_->pixmapSize == scaledTo_;
}

// The whole window in one request: outside the frame's transformed extent the source is
// transparent, which the Src operator writes as black on the window's opaque pixels.
void StageDrawer::composite() {
    const QSize frame = x_->pixmapSize;
    XTransform scale{};
    scale.matrix[0][0] = XDoubleToFixed(double(frame.width()) / box_.width());
    scale.matrix[1][1] = XDoubleToFixed(double(frame.height()) / box_.height());
    scale.matrix[2][2] = XDoubleToFixed(1);
    XRenderSetPictureTransform(x_->display, x_->source, &scale);
    XRenderComposite(x_->display, PictOpSrc, x_->source, None, x_->target, -box_.x(), -box_.y(), 0,
                     0, 0, 0, unsigned(x_->windowSize.width()), unsigned(x_->windowSize.height()));
    // The segment is written again only once the server has read it.
    XSync(x_->display, False);
    drawnFrame_ = frame;
    drawnBox_ = box_;
}
