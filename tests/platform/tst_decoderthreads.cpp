// FFmpeg's video decoder is given one thread for frames up to standard definition and as many as
// the machine has for larger ones, in a real playbin, before it opens.

#include "platform/decoderthreads.h"
#include "platform/gstptr.h"
#include "support/fixtures.h"

#include <QtTest>

#include <cstring>

namespace {

// The max-threads of the playbin's FFmpeg video decoder; -1 when it has none.
int decoderThreads(GstElement* playbin) {
    // Walks every element in the playbin, including those inside nested bins. Each element whose
    // factory name starts with "avdec_" overwrites the result, so the last one met wins.
    gst::Owned<GstIterator> all = gst::adopt(gst_bin_iterate_recurse(GST_BIN(playbin)));
    int threads = -1;
    // The iterator fills this GValue with each element. Resetting it at the end of each pass drops
    // the reference it holds before the next fill, and the unset after the loop releases what is
    // left.
    GValue item = G_VALUE_INIT;
    // Anything other than GST_ITERATOR_OK ends the loop, so a resync or an error stops it with
    // what has been seen so far.
    while (gst_iterator_next(all.get(), &item) == GST_ITERATOR_OK) {
        auto* element = GST_ELEMENT(g_value_get_object(&item));
        GstElementFactory* factory = gst_element_get_factory(element);
        // Elements not made by a factory have none, hence the null check before reading its name.
        if (factory && std::strncmp(GST_OBJECT_NAME(factory), "avdec_", 6) == 0)
            g_object_get(element, "max-threads", &threads, nullptr);
        g_value_reset(&item);
    }
    g_value_unset(&item);
    return threads;
}

} // namespace

class TestDecoderThreads : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // GStreamer must be set up before any test below makes a playbin.
    void initTestCase() { gst::ensureInitialized(); }
    void threadsBySize_data();
    void threadsBySize();
    void setBeforeTheDecoderOpens_data();
    void setBeforeTheDecoderOpens();
};

// Frames up to PAL's 720 x 576 get one thread. One more line, 720p and 1080p get 0, as does an
// empty size; the last row reads 0 as many threads as the cores.
void TestDecoderThreads::threadsBySize_data() {
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<int>("threads");
    QTest::newRow("160 x 120") << QSize(160, 120) << 1;
    QTest::newRow("640 x 480") << QSize(640, 480) << 1;
    QTest::newRow("PAL, the largest of one thread") << QSize(720, 576) << 1;
    QTest::newRow("one line more") << QSize(720, 577) << 0;
    QTest::newRow("720p") << QSize(1280, 720) << 0;
    QTest::newRow("1080p") << QSize(1920, 1080) << 0;
    QTest::newRow("no size: as many as the cores") << QSize() << 0;
}

void TestDecoderThreads::threadsBySize() {
    QFETCH(QSize, frame);
    QFETCH(int, threads);
    QCOMPARE(DecoderThreadsFor(frame), threads);
}

void TestDecoderThreads::setBeforeTheDecoderOpens_data() {
    QTest::addColumn<FixtureKind>("kind");
    QTest::addColumn<int>("threads");
    QTest::newRow("H.264 320 x 240") << FixtureKind::H264Aac51 << 1;
    QTest::newRow("H.264 1280 x 720") << FixtureKind::H264Hd << 0;
}

void TestDecoderThreads::setBeforeTheDecoderOpens() {
    QFETCH(FixtureKind, kind);
    QFETCH(int, threads);
    const QString path = Fixture(kind);
    QVERIFY2(!path.isEmpty(), "fixture could not be made");
    gst::Owned<GstElement> playbin = gst::sink(gst::make("playbin"));
    QVERIFY(playbin);
    // Called before the uri is set and the pipeline starts, so the limit is already in place when
    // playbin makes its decoder. Reading it after preroll shows that it reached the decoder.
    LimitDecoderThreads(playbin.get());
    gst::Owned<gchar> uri = gst::adopt(gst_filename_to_uri(QFile::encodeName(path), nullptr));
    // Fakesinks take the decoded output, so no window or audio device is needed.
    g_object_set(playbin.get(), "uri", uri.get(), "video-sink", gst::make("fakesink"), "audio-sink",
                 gst::make("fakesink"), nullptr);
    // PAUSED makes the pipeline preroll: the file is opened and the decoders are made. get_state
    // waits up to ten seconds for that to finish.
    gst_element_set_state(playbin.get(), GST_STATE_PAUSED);
    const GstStateChangeReturn settled =
        gst_element_get_state(playbin.get(), nullptr, nullptr, 10 * GST_SECOND);
    // The value is read before going to NULL, and the pipeline is stopped before the comparisons,
    // since a failing QCOMPARE returns at once and would skip the stop.
    const int seen = decoderThreads(playbin.get());
    gst_element_set_state(playbin.get(), GST_STATE_NULL);
    QCOMPARE(settled, GST_STATE_CHANGE_SUCCESS);
    QCOMPARE(seen, threads);
}

QTEST_GUILESS_MAIN(TestDecoderThreads)

#include "tst_decoderthreads.moc"
