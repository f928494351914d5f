// The X output's chain given every kind of frame a movie can bring (4:1:1 and 4:2:0 chroma, odd
// sizes, a single pixel, pixels of every shape, interlaced fields) and asked for every size a
// placement can ask (a single pixel, a line, odd sizes, larger than the stage, partly off it): it
// prerolls, with no GStreamer critical (they are fatal in the tests), and draws the part of the
// target the stage shows. The source never runs dry, so the seek of a picture placed anew brings a
// frame at its new size.

#include "platform/gstptr.h"
#include "platform/shownpart.h"
#include "platform/xvideooutput.h"
#include "support/xserver.h"

#include <QApplication>
#include <QScopeGuard>
#include <QWidget>
#include <QtTest>

#include <gst/video/video.h>

namespace {

struct FrameKind {
    const char* name;
    const char* format;
    QSize size;
    int parN;
    int parD;
    bool interlaced;
};

const FrameKind Frames[] = {
    {"DV NTSC (4:1:1, 10:11, interlaced)", "Y41B", {720, 480}, 10, 11, true},
    {"DV PAL (4:2:0, 16:15, interlaced)", "I420", {720, 576}, 16, 15, true},
    {"HDV (1440 x 1080, 4:3, interlaced)", "I420", {1440, 1080}, 4, 3, true},
    {"odd size", "I420", {161, 121}, 1, 1, false},
    {"one pixel", "I420", {1, 1}, 1, 1, false},
    {"pixels twice as wide", "I420", {160, 120}, 2, 1, false},
    {"4:2:2 interlaced", "YUY2", {320, 240}, 1, 1, true},
};

struct TargetKind {
    const char* name;
    QRect rect; // in the 640 x 480 stage; empty: twice the frame
};

const TargetKind Targets[] = {
    {"the whole stage", {0, 0, 640, 480}},
    {"one pixel", {0, 0, 1, 1}},
    {"one column", {10, 0, 1, 480}},
    {"one line", {0, 10, 640, 1}},
    {"odd size", {3, 5, 321, 239}},
    {"larger than the stage", {-320, -240, 1280, 960}},
    {"partly off the stage", {500, 400, 400, 300}},
    {"twice the frame", {}},
};

// Waits until the pipeline has prerolled; false on a failure or after 10 s.
bool prerolled(GstElement* pipeline) {
    return gst_element_get_state(pipeline, nullptr, nullptr, 10 * GST_SECOND) ==
           GST_STATE_CHANGE_SUCCESS;
}

} // namespace

class TestXVideoChain : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { gst::ensureInitialized(); }
    void everyFrameAtEverySize_data();
    void everyFrameAtEverySize();
};

void TestXVideoChain::everyFrameAtEverySize_data() {
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("target");
    for (int f = 0; f < int(std::size(Frames)); ++f) {
        for (int t = 0; t < int(std::size(Targets)); ++t)
            QTest::addRow("%s at %s", Frames[f].name, Targets[t].name) << f << t;
    }
}

void TestXVideoChain::everyFrameAtEverySize() {
    QFETCH(int, frame);
    QFETCH(int, target);
    const FrameKind& kind = Frames[frame];
    const QRect rect =
        Targets[target].rect.isEmpty() ? QRect(QPoint(0, 0), kind.size * 2) : Targets[target].rect;
    QWidget stage;
    stage.setGeometry(0, 0, 640, 480);
    stage.show();
    QVERIFY(QTest::qWaitForWindowExposed(&stage));

    const QByteArray caps =
        QStringLiteral("video/x-raw,format=%1,width=%2,height=%3,pixel-aspect-ratio=%4/%5,"
                       "interlace-mode=%6,framerate=25/1")
            .arg(QLatin1String(kind.format))
            .arg(kind.size.width())
            .arg(kind.size.height())
            .arg(kind.parN)
            .arg(kind.parD)
            .arg(QLatin1String(kind.interlaced ? "interleaved" : "progressive"))
            .toLatin1();
    GError* error = nullptr;
    gst::Owned<GstElement> pipeline = gst::sink(gst_parse_launch(
        ("videotestsrc pattern=smpte ! " + caps + " ! queue name=in").constData(), &error));
    QVERIFY2(pipeline, error ? error->message : "no pipeline");
    GstElement* sink = XVideoOutput::makeSink();
    QVERIFY(sink);
    gst_bin_add(GST_BIN(pipeline.get()), sink);
    const auto stop = qScopeGuard([&] { XVideoOutput::stopPipeline(pipeline.get(), sink); });
    gst::Owned<GstElement> in = gst::adopt(gst_bin_get_by_name(GST_BIN(pipeline.get()), "in"));
    QVERIFY(gst_element_link(in.get(), sink));
    gst::Owned<GstBus> bus = gst::adopt(gst_element_get_bus(pipeline.get()));
    gst_bus_set_sync_handler(
        bus.get(),
        [](GstBus*, GstMessage* message, gpointer) {
            XVideoOutput::answerWindowRequest(message);
            return GST_BUS_PASS;
        },
        nullptr, nullptr);

    XVideoOutput output;
    output.attach(sink, &stage);
    gst_element_set_state(pipeline.get(), GST_STATE_PAUSED);
    QVERIFY(prerolled(pipeline.get()));
    // Placed as a movie is once it has opened: a paused picture made again at its new size.
    if (output.setTarget(rect)) {
        QVERIFY(gst_element_seek_simple(
            pipeline.get(), GST_FORMAT_TIME,
            static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), 0));
        QVERIFY(prerolled(pipeline.get()));
    }
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    QVERIFY(prerolled(pipeline.get()));
    gst::Owned<GstMessage> problem = gst::adopt(gst_bus_pop_filtered(bus.get(), GST_MESSAGE_ERROR));
    QVERIFY2(!problem, "the chain failed");

    const ShownPart part = ShownPartOf(kind.size, rect, QRect(0, 0, 640, 480));
    QCOMPARE(output.drawnRect(), part.window);
    output.detach();
}

KESTRUNE_XVFB_TEST_MAIN(TestXVideoChain, QApplication)

#include "tst_xvideochain.moc"
