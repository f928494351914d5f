#include "platform/xvideooutput.h"

#include "platform/platformlog.h"
#include "platform/shownpart.h"
#include "platform/stagedrawer.h"

#include <gst/app/gstappsink.h>

#include <gst/video/video.h>
#include <gst/video/videooverlay.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

// The window a sink of ours draws into, kept on the sink for its request, and the mark that it has
// asked for one.
constexpr const char* WindowKey = "kestrune-window";
constexpr const char* AskedKey = "kestrune-window-asked";
// The parts of a sink that the output sets.
constexpr const char* CropName = "crop";
constexpr const char* AcrossName = "across";
constexpr const char* FilterName = "filter";
constexpr const char* XSinkName = "xsink";
// A rendered sink's drawer, on its bin.
constexpr const char* DrawerKey = "kestrune-drawer";
// A frame later than this is dropped, as GStreamer's own video sinks do.
constexpr gint64 MaxLateness = 20 * GST_MSECOND;

// Guards the handing of windows to the sinks, by the output and on the sinks' requests.
// Every X connection of the sinks is made and closed under this lock: the X extension libraries
// keep one list of displays for the whole process, which connections made and closed at once on
// several threads corrupted (a crash in XextAddDisplay as one pipeline started while others
// stopped).
std::mutex& connectionMutex() {
    static std::mutex mutex;
    return mutex;
}

std::mutex& windowMutex() {
    static std::mutex mutex;
    return mutex;
}

xcb_connection_t* connection() {
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

Display* xlibDisplay() {
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

// The sink draws on a connection of its own. A request of it that fails (a window gone with its
// display while a late frame was drawn) must not end the program, as Xlib's own handler would.
int logXError(Display*, XErrorEvent* event) {
    qCDebug(lcPlatform) << "X error" << event->error_code << "of request" << event->request_code
                        << "in the video output";
    return 0;
}

// Waits until the server has handled every request sent so far on this connection, so that the
// sink, on its own connection, sees the window as it now is.
void roundTrip(xcb_connection_t* c) {
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

bool hasElements(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        GstElementFactory* factory = gst_element_factory_find(name);
        if (!factory)
            return false;
        gst_object_unref(factory);
    }
    return true;
}

// The frame size negotiated on that pad of the element; empty while not known.
QSize negotiatedSize(GstElement* element, const char* padName) {
    gst::Owned<GstPad> pad =
        gst::adopt(element ? gst_element_get_static_pad(element, padName) : nullptr);
    gst::Owned<GstCaps> caps = gst::adopt(pad ? gst_pad_get_current_caps(pad.get()) : nullptr);
    GstVideoInfo info;
    if (!caps || !gst_video_info_from_caps(&info, caps.get()))
        return {};
    return QSize(GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info));
}

using SharedDrawer = std::shared_ptr<StageDrawer>;

// The drawer of a sink made by makeRenderedSink; null for one of the pipeline route.
SharedDrawer drawerOf(GstElement* sink) {
    auto* held =
        sink ? static_cast<SharedDrawer*>(g_object_get_data(G_OBJECT(sink), DrawerKey)) : nullptr;
    return held ? *held : nullptr;
}

GstFlowReturn drawSample(GstSample* sample, gpointer drawer) {
    if (sample) {
        (*static_cast<SharedDrawer*>(drawer))->draw(sample);
        gst_sample_unref(sample);
    }
    return GST_FLOW_OK;
}

GstFlowReturn drawNewSample(GstAppSink* sink, gpointer drawer) {
    return drawSample(gst_app_sink_pull_sample(sink), drawer);
}

GstFlowReturn drawPreroll(GstAppSink* sink, gpointer drawer) {
    return drawSample(gst_app_sink_pull_preroll(sink), drawer);
}

// The smooth scaler keeps the frames' own size, whatever size the sink asks for first.
GstPadProbeReturn keepSizeUntilPlaced(GstPad*, GstPadProbeInfo* info, gpointer across) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS)
        return GST_PAD_PROBE_OK;
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    GstVideoInfo frames;
    if (caps && gst_video_info_from_caps(&frames, caps)) {
        gst::Owned<GstCaps> same = gst::adopt(
            gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT, GST_VIDEO_INFO_WIDTH(&frames),
                                "height", G_TYPE_INT, GST_VIDEO_INFO_HEIGHT(&frames), nullptr));
        g_object_set(across, "caps", same.get(), nullptr);
    }
    return GST_PAD_PROBE_REMOVE;
}

// Every element of a stopped pipeline that is still out of NULL is set to it. The playbin's
// autoplugging may bring an element up from a streaming thread while the pipeline stops (a stream
// synchroniser left READY), and the pipeline's last reference would then dispose of it running.
void stopStragglers(GstElement* pipeline) {
    if (!GST_IS_BIN(pipeline))
        return;
    gst::Owned<GstIterator> all = gst::adopt(gst_bin_iterate_recurse(GST_BIN(pipeline)));
    std::vector<gst::Owned<GstElement>> running;
    GValue item = G_VALUE_INIT;
    for (bool more = true; more;) {
        switch (gst_iterator_next(all.get(), &item)) {
        case GST_ITERATOR_OK: {
            auto* element = GST_ELEMENT(g_value_get_object(&item));
            // A locked element (the X image sink) is stopped by its owner.
            if (GST_STATE(element) != GST_STATE_NULL && !gst_element_is_locked_state(element))
                running.push_back(gst::addRef(element));
            g_value_reset(&item);
            break;
        }
        case GST_ITERATOR_RESYNC:
            running.clear();
            gst_iterator_resync(all.get());
            break;
        default:
            more = false;
            break;
        }
    }
    g_value_unset(&item);
    for (const gst::Owned<GstElement>& element : running)
        gst_element_set_state(element.get(), GST_STATE_NULL);
}

} // namespace

// Shared by the output and the sink's pad probe, which runs on a streaming thread.
struct XVideoOutput::Reporter {
    std::mutex mutex;
    XVideoOutput* receiver = nullptr; // nullptr once the output has let go of the sink
    bool reports = false;

    static GstPadProbeReturn onBuffer(GstPad*, GstPadProbeInfo*, gpointer data) {
        auto& self = **static_cast<std::shared_ptr<Reporter>*>(data);
        std::lock_guard lock(self.mutex);
        if (self.receiver && self.reports) {
            // Queued on the output: dropped, never delivered, once the output is destroyed.
            QMetaObject::invokeMethod(
                self.receiver, [output = self.receiver] { Q_EMIT output->framePainted(); },
                Qt::QueuedConnection);
        }
        return GST_PAD_PROBE_OK;
    }
    static void release(gpointer data) { delete static_cast<std::shared_ptr<Reporter>*>(data); }
};

bool XVideoOutput::available() {
    static const bool usable = [] {
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !connection() ||
            !xlibDisplay())
            return false;
        gst::ensureInitialized();
        if (!hasElements({"ximagesink", "videocrop", "videoconvert", "videoscale", "capsfilter"})) {
            qCWarning(lcPlatform) << "no X image sink: frames are painted by the interface";
            return false;
        }
        XSetErrorHandler(logXError);
        return true;
    }();
    return usable;
}

bool XVideoOutput::rendered() {
    static const bool usable = [] {
        if (!available() || qEnvironmentVariableIsSet("KESTRUNE_NO_RENDER") ||
            !hasElements({"appsink", "videoconvertscale"}))
            return false;
        // Asking for the extensions adds to the extension libraries' list of displays.
        std::lock_guard lock(connectionMutex());
        return StageDrawer::serverCanDraw(xlibDisplay());
    }();
    return usable;
}

void XVideoOutput::answerWindowRequest(GstMessage* message) {
    if (!gst_is_video_overlay_prepare_window_handle_message(message))
        return;
    // playbin's sink bin asks in its own name for the video sink it holds, and passes the answer
    // on.
    GstElement* asking = GST_ELEMENT(GST_MESSAGE_SRC(message));
    gst::Owned<GstElement> ours = gst::addRef(asking);
    if (!g_object_get_data(G_OBJECT(asking), WindowKey) &&
        g_object_class_find_property(G_OBJECT_GET_CLASS(asking), "video-sink")) {
        GstElement* videoSink = nullptr;
        g_object_get(asking, "video-sink", &videoSink, nullptr);
        ours = gst::adopt(videoSink);
    }
    if (!ours || !GST_IS_VIDEO_OVERLAY(asking))
        return;
    // Taken together with the output's handing over, so the sink ends up with the window the
    // output gave last.
    std::lock_guard lock(windowMutex());
    if (gpointer window = g_object_get_data(G_OBJECT(ours.get()), WindowKey)) {
        g_object_set_data(G_OBJECT(ours.get()), AskedKey, GINT_TO_POINTER(1));
        gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(asking), GPOINTER_TO_UINT(window));
    }
}

XVideoOutput::XVideoOutput(QObject* parent) : QObject(parent) {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

XVideoOutput::~XVideoOutput() {
    detach();
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

GstElement* XVideoOutput::makeSink() {
    return rendered() ? makeRenderedSink() : makePipelineSink();
}

GstElement* XVideoOutput::makeRenderedSink() {
    GstElement* bin = gst_bin_new("kestrune-video");
    // As in the pipeline route, but scaled in the decoder's own format (fewer bytes a pixel), and
    // magnified exactly by the pipeline only where the server cannot (see RenderedFrameSize);
    // the drawer converts each frame straight into the server's shared memory.
    GstElement* deinterlace = gst::make("deinterlace");
    GstElement* crop = gst::make("videocrop", CropName);
    GstElement* smooth = gst::make("videoconvertscale");
    GstElement* across = gst::make("capsfilter", AcrossName);
    GstElement* exact = gst::make("videoscale");
    GstElement* filter = gst::make("capsfilter", FilterName);
    GstElement* appsink = gst::make("appsink", XSinkName);
    gst_bin_add_many(GST_BIN(bin), deinterlace, crop, smooth, across, exact, filter, appsink,
                     nullptr);
    if (!gst_element_link_many(deinterlace, crop, smooth, across, exact, filter, appsink,
                               nullptr)) {
        gst_object_unref(gst_object_ref_sink(bin));
        return nullptr;
    }
    gst::Owned<GstPad> entry = gst::adopt(gst_element_get_static_pad(deinterlace, "sink"));
    gst_element_add_pad(bin, gst_ghost_pad_new("sink", entry.get()));
    g_object_set(smooth, "add-borders", FALSE, nullptr);
    g_object_set(exact, "add-borders", FALSE, "method", 0, nullptr);
    gst::Owned<GstCaps> drawn = gst::adopt(gst_caps_new_empty_simple("video/x-raw"));
    g_object_set(across, "caps", drawn.get(), nullptr);
    g_object_set(filter, "caps", drawn.get(), nullptr);
    // Shown on time, late frames dropped as by a video sink; none kept beyond the one drawn.
    g_object_set(appsink, "qos", TRUE, "max-lateness", MaxLateness, "enable-last-sample", FALSE,
                 "max-buffers", 1u, nullptr);

    auto drawer = std::make_shared<StageDrawer>();
    bool opened = false;
    {
        std::lock_guard lock(connectionMutex());
        opened = drawer->open(DisplayString(xlibDisplay()));
    }
    if (!opened) {
        gst_object_unref(gst_object_ref_sink(bin));
        return nullptr;
    }
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &drawNewSample;
    callbacks.new_preroll = &drawPreroll;
    gst_app_sink_set_callbacks(GST_APP_SINK(appsink), &callbacks, new SharedDrawer(drawer),
                               [](gpointer held) { delete static_cast<SharedDrawer*>(held); });
    g_object_set_data_full(G_OBJECT(bin), DrawerKey, new SharedDrawer(drawer),
                           [](gpointer held) { delete static_cast<SharedDrawer*>(held); });
    return bin;
}

GstElement* XVideoOutput::makePipelineSink() {
    GstElement* bin = gst_bin_new("kestrune-video");
    // Interlaced frames (DV, broadcast MPEG-2) are made whole first: the scalers cannot scale a
    // frame of two fields to every size (one line high, they build a scaler for fields of no
    // lines and corrupt the memory), and a picture of two fields combs when shown. Progressive
    // frames pass untouched.
    GstElement* deinterlace = gst::make("deinterlace");
    // Smooth scaling first, to the target's size along the directions that are not a whole
    // multiple, before the conversion, so a picture shrunk to fit is converted at its shown size;
    // then nearest-neighbour the rest of the way, after it, so every block is exactly one
    // converted pixel. Either scaler is a pass-through when it has nothing to do.
    GstElement* crop = gst::make("videocrop", CropName);
    GstElement* smooth = gst::make("videoscale");
    GstElement* across = gst::make("capsfilter", AcrossName);
    GstElement* convert = gst::make("videoconvert");
    GstElement* exact = gst::make("videoscale");
    GstElement* filter = gst::make("capsfilter", FilterName);
    GstElement* xsink = gst::make("ximagesink", XSinkName);
    gst_bin_add_many(GST_BIN(bin), deinterlace, crop, smooth, across, convert, exact, filter, xsink,
                     nullptr);
    if (!gst_element_link_many(deinterlace, crop, smooth, across, convert, exact, filter, xsink,
                               nullptr)) {
        gst_object_unref(gst_object_ref_sink(bin));
        return nullptr;
    }
    gst::Owned<GstPad> entry = gst::adopt(gst_element_get_static_pad(deinterlace, "sink"));
    gst_element_add_pad(bin, gst_ghost_pad_new("sink", entry.get()));
    gst::Owned<GstPad> input = gst::adopt(gst_element_get_static_pad(crop, "sink"));
    // Until the picture is placed, the first frame is made at the size of the window the sink
    // finds (the movie before's, when its picture was kept): by the exact scaler alone.
    gst_pad_add_probe(input.get(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &keepSizeUntilPlaced,
                      gst_object_ref(across), gst_object_unref);

    // The picture is stretched to the rectangle asked for, never given borders of its own.
    g_object_set(smooth, "add-borders", FALSE, nullptr);
    g_object_set(exact, "add-borders", FALSE, "method", 0, nullptr);
    // The presses and keys on the picture are the display's, and exposes are handled here: the sink
    // runs no thread of its own that would wake twenty times a second to look for them.
    g_object_set(xsink, "handle-events", FALSE, "handle-expose", FALSE, "pixel-aspect-ratio", "1/1",
                 "display", DisplayString(xlibDisplay()), nullptr);
    // Until an output takes the sink, it draws where nothing is seen.
    g_object_set_data(G_OBJECT(bin), WindowKey, GUINT_TO_POINTER(setAsideWindow()));
    // Its X connection is made now (the sink ready), under the lock of the connections, and closed
    // under it by stopPipeline.
    bool ready = false;
    {
        std::lock_guard lock(connectionMutex());
        ready = gst_element_set_state(xsink, GST_STATE_READY) == GST_STATE_CHANGE_SUCCESS;
    }
    if (!ready) {
        gst_element_set_state(xsink, GST_STATE_NULL);
        gst_object_unref(gst_object_ref_sink(bin));
        return nullptr;
    }
    return bin;
}

void XVideoOutput::stopPipeline(GstElement* pipeline, GstElement* sink) {
    gst::Owned<GstElement> xsink = gst::adopt(
        sink && GST_IS_BIN(sink) ? gst_bin_get_by_name(GST_BIN(sink), XSinkName) : nullptr);
    // Ready first: it stops taking frames (a thread waiting in it with the first frame is let go,
    // or the pipeline's stop would wait for that thread) and keeps its X connection.
    if (xsink) {
        gst_element_set_locked_state(xsink.get(), TRUE);
        gst_element_set_state(xsink.get(), GST_STATE_READY);
    }
    if (pipeline) {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        stopStragglers(pipeline);
    }
    if (xsink) {
        std::lock_guard lock(connectionMutex());
        gst_element_set_state(xsink.get(), GST_STATE_NULL);
        if (SharedDrawer drawer = drawerOf(sink))
            drawer->close();
    }
}

void XVideoOutput::attach(GstElement* sink, QWidget* display) {
    // The picture of a movie before on this display stays until this one's first frame is drawn
    // over it.
    if (display != display_)
        forgetDisplay();
    detach(true);
    if (!sink)
        return;
    bin_ = gst::addRef(sink);
    crop_ = gst::adopt(gst_bin_get_by_name(GST_BIN(sink), CropName));
    across_ = gst::adopt(gst_bin_get_by_name(GST_BIN(sink), AcrossName));
    filter_ = gst::adopt(gst_bin_get_by_name(GST_BIN(sink), FilterName));
    xsink_ = gst::adopt(gst_bin_get_by_name(GST_BIN(sink), XSinkName));
    drawer_ = drawerOf(sink);
    rendering_ = QSize();
    scaledTo_ = QSize();

    reporter_ = std::make_shared<Reporter>();
    reporter_->receiver = this;
    reporter_->reports = reportsFrames_;
    gst::Owned<GstPad> drawn = gst::adopt(gst_element_get_static_pad(xsink_.get(), "sink"));
    gst_pad_add_probe(drawn.get(), GST_PAD_PROBE_TYPE_BUFFER, &Reporter::onBuffer,
                      new std::shared_ptr<Reporter>(reporter_), &Reporter::release);

    drawOn(display);
}

// Follows the display and hands its window to the sink.
void XVideoOutput::drawOn(QWidget* display) {
    follow(display);
    const quint32 window = windowFor(display);
    if (window != window_)
        placed_ = QRect();
    window_ = window;
    handWindow(window_);
}

// The sink gets the window when it asks for it, as it draws its first frame: a sink that has its
// window as it starts paints it black first, over the picture of the movie before. One that has
// asked already (a file opened ahead) gets it now.
void XVideoOutput::handWindow(quint32 window) {
    if (drawer_) {
        const QWidget* top = display_ ? display_->window() : nullptr;
        drawer_->setWindow(window, top ? top->size() : QSize());
        return;
    }
    std::lock_guard lock(windowMutex());
    g_object_set_data(G_OBJECT(bin_.get()), WindowKey, GUINT_TO_POINTER(window));
    if (g_object_get_data(G_OBJECT(bin_.get()), AskedKey))
        gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(xsink_.get()), window);
}

void XVideoOutput::setReportsFrames(bool reports) {
    reportsFrames_ = reports;
    if (reporter_) {
        std::lock_guard lock(reporter_->mutex);
        reporter_->reports = reports;
    }
}

void XVideoOutput::setDisplay(QWidget* display) {
    if (display == display_ || !xsink_)
        return;
    hideWindow();
    drawOn(display);
    placeWindow();
}

bool XVideoOutput::setTarget(const QRect& rect) {
    shown_ = rect;
    if (!xsink_)
        return false;
    const QSize frame = frameSize();
    bool remade = false;
    if (!rect.isEmpty() && !frame.isEmpty()) {
        const QWidget* top = display_ ? display_->window() : nullptr;
        const QRect visible = top ? QRect(display_->mapFrom(top, QPoint(0, 0)), top->size()) : rect;
        const ShownPart part = ShownPartOf(frame, rect, visible);
        shown_ = part.window;
        remade = part.crop != cut_;
        cut_ = part.crop;
        g_object_set(crop_.get(), "left", cut_.left(), "top", cut_.top(), "right", cut_.right(),
                     "bottom", cut_.bottom(), nullptr);
        const QSize kept = frame.shrunkBy(cut_);
        const QSize smoothly(shown_.width() % kept.width() == 0 ? kept.width() : shown_.width(),
                             shown_.height() % kept.height() == 0 ? kept.height()
                                                                  : shown_.height());
        gst::Owned<GstCaps> between =
            gst::adopt(gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT, smoothly.width(),
                                           "height", G_TYPE_INT, smoothly.height(), nullptr));
        if (drawer_) {
            // The server magnifies the rest of the way; both scalers give frames it draws. A
            // smooth scale that leaves the server all the magnifying is the drawer's, done as it
            // converts (far cheaper than the pipeline's scaler, a 1080p shrink above all).
            scaledTo_ = RenderedFrameSize(smoothly, shown_.size());
            const bool drawerScales = smoothly != kept && scaledTo_ == smoothly;
            rendering_ = drawerScales ? kept : scaledTo_;
            if (drawerScales)
                between =
                    gst::adopt(gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT, kept.width(),
                                                   "height", G_TYPE_INT, kept.height(), nullptr));
            g_object_set(across_.get(), "caps", between.get(), nullptr);
            gst::Owned<GstCaps> caps = gst::adopt(
                gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT, rendering_.width(),
                                    "height", G_TYPE_INT, rendering_.height(), nullptr));
            g_object_set(filter_.get(), "caps", caps.get(), nullptr);
        } else {
            rendering_ = shown_.size();
            g_object_set(across_.get(), "caps", between.get(), nullptr);
            gst::Owned<GstCaps> caps = gst::adopt(gst_caps_new_simple(
                "video/x-raw", "width", G_TYPE_INT, shown_.width(), "height", G_TYPE_INT,
                shown_.height(), "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr));
            g_object_set(filter_.get(), "caps", caps.get(), nullptr);
        }
        // A frame the drawer scaled for the placement before is made again for this one.
        remade = remade || drawnSize() != rendering_ ||
                 (drawer_ && drawer_->holdsOtherwiseScaled(rendering_, scaledTo_));
    }
    placeWindow();
    return remade;
}

void XVideoOutput::detach(bool keepPicture) {
    if (reporter_) {
        std::lock_guard lock(reporter_->mutex);
        reporter_->receiver = nullptr;
    }
    if (drawer_) {
        // It draws nothing more; what it drew last stays in the window.
        drawer_->setWindow(0, QSize());
    } else if (xsink_) {
        // The sink is let go of with a window of no use: as it stops it paints its window black
        // (which would take the picture kept), and a pipeline let go of while it still opens is
        // closed later, elsewhere, and must draw nothing in a window that by then shows another
        // movie.
        // Only a sink that has asked is handed the window now: one that has not asked yet makes
        // its X connection as its pipeline starts, on another thread, and a window handed to it
        // meanwhile would make a second one there, never closed.
        std::lock_guard lock(windowMutex());
        g_object_set_data(G_OBJECT(bin_.get()), WindowKey, GUINT_TO_POINTER(setAsideWindow()));
        if (g_object_get_data(G_OBJECT(bin_.get()), AskedKey))
            gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(xsink_.get()), setAsideWindow());
    }
    bin_.reset();
    crop_.reset();
    across_.reset();
    filter_.reset();
    xsink_.reset();
    drawer_.reset();
    rendering_ = QSize();
    scaledTo_ = QSize();
    cut_ = QMargins();
    if (!keepPicture)
        forgetDisplay();
}

// A window never shown, for sinks let go of: made once and kept, since a sink closed late may still
// draw into it.
quint32 XVideoOutput::setAsideWindow() {
    static const quint32 window = [] {
        xcb_connection_t* c = connection();
        Display* display = xlibDisplay();
        if (!c || !display)
            return 0u;
        const xcb_window_t made = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, made,
                          static_cast<xcb_window_t>(DefaultRootWindow(display)), 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        roundTrip(c);
        return static_cast<quint32>(made);
    }();
    return window;
}

void XVideoOutput::forgetDisplay() {
    hideWindow();
    follow(nullptr);
    shown_ = QRect();
    window_ = 0;
}

void XVideoOutput::follow(QWidget* display) {
    if (display_)
        display_->removeEventFilter(this);
    display_ = display;
    if (display_)
        display_->installEventFilter(this);
}

bool XVideoOutput::eventFilter(QObject* watched, QEvent* event) {
    if (watched != display_)
        return false;
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::Move:
    case QEvent::Resize:
        placeWindow();
        // A picture kept from a movie closed is gone once its display is hidden.
        if (!xsink_ && display_ && display_->isHidden())
            forgetDisplay();
        break;
    default:
        break;
    }
    return false;
}

// The display's window, made the first time (and again when its top-level window was remade).
quint32 XVideoOutput::windowFor(QWidget* display) {
    xcb_connection_t* c = connection();
    if (!display || !c)
        return 0;
    const auto parent = static_cast<xcb_window_t>(display->window()->winId());
    Made& made = windows_[display];
    if (made.window && made.parent == parent)
        return made.window;
    if (!made.window) {
        // Forgotten with its display; the X server removes the window with the top-level one.
        connect(display, &QObject::destroyed, this, [this, display] { windows_.remove(display); });
    }
    made.parent = parent;
    made.window = xcb_generate_id(c);
    // Black until the first frame; no input of its own, so presses go to the display.
    const uint32_t values[] = {0, XCB_EVENT_MASK_EXPOSURE};
    const QSize size = rendered() ? display->window()->size().expandedTo(QSize(1, 1)) : QSize(1, 1);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, made.window, parent, 0, 0,
                      static_cast<uint16_t>(size.width()), static_cast<uint16_t>(size.height()), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    roundTrip(c);
    return made.window;
}

void XVideoOutput::placeWindow() {
    xcb_connection_t* c = connection();
    if (!c || !window_ || !display_)
        return;
    // The top-level window's own mapping shows or hides the picture with it.
    if (shown_.isEmpty() || display_->isHidden()) {
        hideWindow();
        return;
    }
    const QPoint at = display_->mapTo(display_->window(), shown_.topLeft());
    if (rendered()) {
        placeStage(QRect(at, shown_.size()));
        return;
    }
    const QRect placed(at, shown_.size());
    // The sink learns the window's size when asked to draw again (its own watch of the window is
    // late). A frame of another size is not drawn: the window stays black until one of its size,
    // but for a picture kept where it stands, which stays until the sink draws over it.
    const bool fits = drawnSize() == shown_.size();
    if (!fits && placed == placed_)
        return;
    placed_ = placed;
    const uint32_t values[] = {static_cast<uint32_t>(at.x()), static_cast<uint32_t>(at.y()),
                               static_cast<uint32_t>(shown_.width()),
                               static_cast<uint32_t>(shown_.height())};
    if (!fits)
        xcb_unmap_window(c, window_);
    xcb_configure_window(c, window_,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    if (fits)
        xcb_map_window(c, window_);
    roundTrip(c);
    if (xsink_)
        gst_video_overlay_expose(GST_VIDEO_OVERLAY(xsink_.get()));
    if (!fits) {
        xcb_map_window(c, window_);
        xcb_flush(c);
    }
}

void XVideoOutput::hideWindow() {
    xcb_connection_t* c = connection();
    if (!c || !window_)
        return;
    // Black first: what the window showed would otherwise stay on the display until it repaints.
    xcb_clear_area(c, 0, window_, 0, 0, 0, 0);
    xcb_unmap_window(c, window_);
    xcb_flush(c);
    placed_ = QRect();
}

// The stage window covers the top-level window and stays mapped while the picture shows; the
// picture moves within it, drawn whole at its new place with the next composite.
void XVideoOutput::placeStage(const QRect& box) {
    xcb_connection_t* c = connection();
    const QRect stage(QPoint(0, 0), display_->window()->size());
    if (stage != placed_) {
        const uint32_t values[] = {0, 0, static_cast<uint32_t>(stage.width()),
                                   static_cast<uint32_t>(stage.height())};
        xcb_configure_window(c, window_,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             values);
        xcb_map_window(c, window_);
        // The drawer's connection sees the window mapped at its size.
        roundTrip(c);
        placed_ = stage;
    }
    if (drawer_) {
        drawer_->setWindow(window_, stage.size());
        drawer_->place(box, rendering_, scaledTo_);
    }
}

QRect XVideoOutput::drawnRect() const {
    if (drawer_)
        return drawer_->drawnFrame().isEmpty() ? QRect() : drawer_->drawnBox();
    const QSize drawn = drawnSize();
    return placed_.isEmpty() || drawn != placed_.size() ? QRect() : placed_;
}

// The size of the frames coming in, before scaling.
QSize XVideoOutput::frameSize() const {
    return negotiatedSize(bin_.get(), "sink");
}

// The size of the frames the sink draws now.
QSize XVideoOutput::drawnSize() const {
    return negotiatedSize(xsink_.get(), "sink");
}

bool XVideoOutput::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (type != "xcb_generic_event_t" || !xsink_ || !window_)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & ~0x80) != XCB_EXPOSE)
        return false;
    const auto* expose = static_cast<const xcb_expose_event_t*>(message);
    if (expose->window != window_ || expose->count != 0)
        return false;
    // A frame of another size waits for the one being made at the window's size.
    if (drawer_)
        drawer_->redraw();
    else if (drawnSize() == shown_.size())
        gst_video_overlay_expose(GST_VIDEO_OVERLAY(xsink_.get()));
    return false;
}
