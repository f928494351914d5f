#include "platform/frameconverter.h"

#include <QColor>
#include <QTest>

#include <gst/video/video.h>

#include <vector>

// The drawer's conversion into the server's pixels: every layout a decoder gives, read the way
// GStreamer reads it (plane order, colour matrix, range), at the frame's size or scaled.
class TestFrameConverter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void convertsAsGStreamerReads_data();
    void convertsAsGStreamerReads();
    void keepsTheColoursAcrossSizes();
    void refusesATooNarrowTarget();
};

namespace {

// A frame of one colour in that format and colorimetry, made by GStreamer's own converter.
struct SolidFrame {
    GstVideoInfo info{};
    GstBuffer* buffer = nullptr;
    GstVideoFrame frame{};

    SolidFrame(GstVideoFormat format, const char* colorimetry, QSize size, QColor colour) {
        GstVideoInfo rgb;
        gst_video_info_set_format(&rgb, GST_VIDEO_FORMAT_BGRx, guint(size.width()),
                                  guint(size.height()));
        gst_video_info_set_format(&info, format, guint(size.width()), guint(size.height()));
        gst_video_colorimetry_from_string(&info.colorimetry, colorimetry);
        std::vector<uint8_t> pixels(rgb.size);
        for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
            pixels[i] = uint8_t(colour.blue());
            pixels[i + 1] = uint8_t(colour.green());
            pixels[i + 2] = uint8_t(colour.red());
        }
        GstBuffer* source = gst_buffer_new_wrapped_full(
            GstMemoryFlags(0), pixels.data(), pixels.size(), 0, pixels.size(), nullptr, nullptr);
        buffer = gst_buffer_new_allocate(nullptr, info.size, nullptr);
        GstVideoFrame from;
        GstVideoFrame into;
        gst_video_frame_map(&from, &rgb, source, GST_MAP_READ);
        gst_video_frame_map(&into, &info, buffer, GST_MAP_WRITE);
        // Undithered, so a format of fewer bits keeps one colour everywhere.
        GstVideoConverter* converter = gst_video_converter_new(
            &rgb, &info,
            gst_structure_new("options", GST_VIDEO_CONVERTER_OPT_DITHER_METHOD,
                              GST_TYPE_VIDEO_DITHER_METHOD, GST_VIDEO_DITHER_NONE, nullptr));
        gst_video_converter_frame(converter, &from, &into);
        gst_video_converter_free(converter);
        gst_video_frame_unmap(&into);
        gst_video_frame_unmap(&from);
        gst_buffer_unref(source);
        gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ);
    }
    ~SolidFrame() {
        gst_video_frame_unmap(&frame);
        gst_buffer_unref(buffer);
    }
    SolidFrame(const SolidFrame&) = delete;
    SolidFrame& operator=(const SolidFrame&) = delete;
};

// The colour of a pixel of a BGRx image, and how far it is from another, channel by channel.
QColor pixelAt(const std::vector<uint8_t>& image, int stride, QPoint at) {
    const uint8_t* p = image.data() + size_t(at.y()) * size_t(stride) + size_t(at.x()) * 4;
    return QColor(p[2], p[1], p[0]);
}

int distance(QColor a, QColor b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

// Every corner and the centre of a converted image, each as near the colour as the frame's format
// keeps it (8-bit YUV within a few steps).
void compareEverywhere(const std::vector<uint8_t>& image, QSize size, int stride, QColor colour,
                       int tolerance = 6) {
    for (const QPoint at : {QPoint(0, 0), QPoint(size.width() - 1, 0), QPoint(0, size.height() - 1),
                            QPoint(size.width() - 1, size.height() - 1),
                            QPoint(size.width() / 2, size.height() / 2)}) {
        const QColor seen = pixelAt(image, stride, at);
        if (distance(seen, colour) > tolerance)
            QFAIL(qPrintable(QStringLiteral("(%1, %2) is %3, not %4")
                                 .arg(at.x())
                                 .arg(at.y())
                                 .arg(seen.name(), colour.name())));
    }
}

} // namespace

void TestFrameConverter::initTestCase() {
    gst_init(nullptr, nullptr);
}

void TestFrameConverter::convertsAsGStreamerReads_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("colorimetry");
    QTest::addColumn<QSize>("target");
    const QSize own(64, 48);
    const struct {
        const char* name;
        GstVideoFormat format;
        const char* colorimetry;
        QSize target;
    } cases[] = {
        {"I420, standard definition", GST_VIDEO_FORMAT_I420, "bt601", own},
        {"YV12: the chroma planes the other way round", GST_VIDEO_FORMAT_YV12, "bt601", own},
        {"NV12: chroma interleaved", GST_VIDEO_FORMAT_NV12, "bt601", own},
        {"NV21", GST_VIDEO_FORMAT_NV21, "bt601", own},
        {"YUY2, packed (DV, capture cards)", GST_VIDEO_FORMAT_YUY2, "bt601", own},
        {"UYVY", GST_VIDEO_FORMAT_UYVY, "bt601", own},
        {"Y42B", GST_VIDEO_FORMAT_Y42B, "bt601", own},
        {"Y444", GST_VIDEO_FORMAT_Y444, "bt601", own},
        {"I420, high definition matrix", GST_VIDEO_FORMAT_I420, "bt709", own},
        {"I420, full range (JPEG)", GST_VIDEO_FORMAT_I420, "jpeg", own},
        {"RGB, packed 24 bits (QuickTime RLE)", GST_VIDEO_FORMAT_RGB, "sRGB", own},
        {"BGRx as it is", GST_VIDEO_FORMAT_BGRx, "sRGB", own},
        {"RGB15 (Microsoft Video 1)", GST_VIDEO_FORMAT_RGB15, "sRGB", own},
        {"AYUV, left to GStreamer's converter", GST_VIDEO_FORMAT_AYUV, "bt601", own},
        {"I420 shrunk", GST_VIDEO_FORMAT_I420, "bt709", QSize(40, 22)},
        {"I420 enlarged, not by a whole factor", GST_VIDEO_FORMAT_I420, "bt601", QSize(100, 75)},
        {"YUY2 shrunk", GST_VIDEO_FORMAT_YUY2, "bt601", QSize(48, 30)},
        {"AYUV shrunk by GStreamer's converter", GST_VIDEO_FORMAT_AYUV, "bt601", QSize(48, 30)},
    };
    for (const auto& c : cases)
        QTest::newRow(c.name) << int(c.format) << QString::fromLatin1(c.colorimetry) << c.target;
}

void TestFrameConverter::convertsAsGStreamerReads() {
    QFETCH(int, format);
    QFETCH(QString, colorimetry);
    QFETCH(QSize, target);
    // Colours far from grey on every axis, so a swapped plane or a wrong matrix shows.
    for (const QColor colour : {QColor(230, 200, 20), QColor(40, 90, 220), QColor(20, 180, 60)}) {
        SolidFrame solid(GstVideoFormat(format), colorimetry.toLatin1().constData(), QSize(64, 48),
                         colour);
        // Rows wider than the picture, as a server's may be.
        const int stride = target.width() * 4 + 32;
        std::vector<uint8_t> image(size_t(stride) * size_t(target.height()));
        FrameConverter converter;
        QVERIFY(converter.convert(solid.frame, target, image.data(), stride));
        // Five bits a channel keep a colour within a step of 8.
        compareEverywhere(image, target, stride, colour, format == GST_VIDEO_FORMAT_RGB15 ? 10 : 6);
    }
}

// A converter set up for one size and colour matrix and made again for another size keeps
// reading the frames' own matrix.
void TestFrameConverter::keepsTheColoursAcrossSizes() {
    const QColor yellow(230, 220, 20);
    SolidFrame hd(GST_VIDEO_FORMAT_I420, "bt709", QSize(64, 36), yellow);
    SolidFrame sd(GST_VIDEO_FORMAT_I420, "bt601", QSize(64, 36), yellow);
    FrameConverter converter;
    for (const QSize size : {QSize(64, 36), QSize(32, 18), QSize(48, 27), QSize(64, 36)}) {
        for (const SolidFrame* solid : {&hd, &sd, &hd}) {
            std::vector<uint8_t> image(size_t(size.width()) * 4 * size_t(size.height()));
            QVERIFY(converter.convert(solid->frame, size, image.data(), size.width() * 4));
            compareEverywhere(image, size, size.width() * 4, yellow);
        }
    }
}

void TestFrameConverter::refusesATooNarrowTarget() {
    SolidFrame solid(GST_VIDEO_FORMAT_I420, "bt601", QSize(64, 48), Qt::red);
    std::vector<uint8_t> image(64 * 4 * 48);
    FrameConverter converter;
    QVERIFY(!converter.convert(solid.frame, QSize(64, 48), image.data(), 64 * 3));
    QVERIFY(!converter.convert(solid.frame, QSize(), image.data(), 64 * 4));
}

QTEST_GUILESS_MAIN(TestFrameConverter)
#include "tst_frameconverter.moc"
