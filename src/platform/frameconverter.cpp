/*
 * Converts decoded frames to BGRx at a size of the caller's, trying FFmpeg's swscale first and
 * GStreamer's video converter second. convert checks the size and stride and looks the frame's
 * format up in a table. When it matches, Impl::scale reuses or rebuilds a cached scaler. If
 * nothing matches or scaling fails, Impl::convertByGStreamer reuses or rebuilds a cached
 * converter, keyed on the input and output video infos. Both caches live in Impl across calls, so
 * frames of one stream pay for setup only when the format, size or colours change.
 */
#include "platform/frameconverter.h"

#include <gst/video/video.h>

extern "C" {
#include <libswscale/swscale.h>
}

namespace {

// One row of the table: a GStreamer format and the swscale format that reads the same memory.
struct ScalerFormat {
    GstVideoFormat gst;
    AVPixelFormat av;
};

// The formats FFmpeg's scaler takes as GStreamer lays them out: planar ones by component (so
// YV12's swapped chroma planes come in the right order), packed and semi-planar ones by plane.
constexpr ScalerFormat ScalerFormats[] = {
    {GST_VIDEO_FORMAT_I420, AV_PIX_FMT_YUV420P},
    {GST_VIDEO_FORMAT_YV12, AV_PIX_FMT_YUV420P},
    {GST_VIDEO_FORMAT_Y42B, AV_PIX_FMT_YUV422P},
    {GST_VIDEO_FORMAT_Y444, AV_PIX_FMT_YUV444P},
    {GST_VIDEO_FORMAT_Y41B, AV_PIX_FMT_YUV411P},
    {GST_VIDEO_FORMAT_YUV9, AV_PIX_FMT_YUV410P},
    {GST_VIDEO_FORMAT_A420, AV_PIX_FMT_YUVA420P},
    {GST_VIDEO_FORMAT_NV12, AV_PIX_FMT_NV12},
    {GST_VIDEO_FORMAT_NV21, AV_PIX_FMT_NV21},
    {GST_VIDEO_FORMAT_YUY2, AV_PIX_FMT_YUYV422},
    {GST_VIDEO_FORMAT_UYVY, AV_PIX_FMT_UYVY422},
    {GST_VIDEO_FORMAT_YVYU, AV_PIX_FMT_YVYU422},
    {GST_VIDEO_FORMAT_GRAY8, AV_PIX_FMT_GRAY8},
    {GST_VIDEO_FORMAT_BGRx, AV_PIX_FMT_BGR0},
    {GST_VIDEO_FORMAT_BGRA, AV_PIX_FMT_BGRA},
    {GST_VIDEO_FORMAT_RGBx, AV_PIX_FMT_RGB0},
    {GST_VIDEO_FORMAT_RGBA, AV_PIX_FMT_RGBA},
    {GST_VIDEO_FORMAT_xRGB, AV_PIX_FMT_0RGB},
    {GST_VIDEO_FORMAT_ARGB, AV_PIX_FMT_ARGB},
    {GST_VIDEO_FORMAT_xBGR, AV_PIX_FMT_0BGR},
    {GST_VIDEO_FORMAT_ABGR, AV_PIX_FMT_ABGR},
    {GST_VIDEO_FORMAT_RGB, AV_PIX_FMT_RGB24},
    {GST_VIDEO_FORMAT_BGR, AV_PIX_FMT_BGR24},
    {GST_VIDEO_FORMAT_RGB16, AV_PIX_FMT_RGB565LE},
    {GST_VIDEO_FORMAT_RGB15, AV_PIX_FMT_RGB555LE},
    {GST_VIDEO_FORMAT_I420_10LE, AV_PIX_FMT_YUV420P10LE},
    {GST_VIDEO_FORMAT_I422_10LE, AV_PIX_FMT_YUV422P10LE},
    {GST_VIDEO_FORMAT_Y444_10LE, AV_PIX_FMT_YUV444P10LE},
};

// A linear search of the table; a format not listed gives AV_PIX_FMT_NONE, which sends convert
// straight to GStreamer's converter.
AVPixelFormat scalerFormat(GstVideoFormat format) {
    for (const ScalerFormat& f : ScalerFormats)
        if (f.gst == format)
            return f.av;
    return AV_PIX_FMT_NONE;
}

// Maps the frame's colour matrix to swscale's colourspace constant; any other matrix, unknown
// included, is taken as BT.601.
int scalerMatrix(GstVideoColorMatrix matrix) {
    switch (matrix) {
    case GST_VIDEO_COLOR_MATRIX_BT709:
        return SWS_CS_ITU709;
    case GST_VIDEO_COLOR_MATRIX_FCC:
        return SWS_CS_FCC;
    case GST_VIDEO_COLOR_MATRIX_SMPTE240M:
        return SWS_CS_SMPTE240M;
    case GST_VIDEO_COLOR_MATRIX_BT2020:
        return SWS_CS_BT2020;
    default:
        return SWS_CS_ITU601;
    }
}

} // namespace

// Owns the scaler and the converter and frees both when destroyed; copying is deleted because two
// copies would free the same pointers.
struct FrameConverter::Impl {
    SwsContext* scaler = nullptr;
    // What the scaler was made for, and the colours it was set up for: it is made again only
    // when a size or the format changes, and set up again when the colours change (it then
    // builds its tables again).
    struct Made {
        int width = 0;
        int height = 0;
        AVPixelFormat format = AV_PIX_FMT_NONE;
        QSize size;
        // -1 matches no real setting, so a scaler that was just made always has its colour details
        // set.
        int matrix = -1;
        int fullRange = -1;
        friend bool operator==(const Made&, const Made&) = default;
    } made;

    GstVideoConverter* converter = nullptr;
    GstVideoInfo convertedFrom{};
    GstVideoInfo convertedInto{};

    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() {
        sws_freeContext(scaler);
        if (converter)
            gst_video_converter_free(converter);
    }

    bool scale(const GstVideoFrame& frame, AVPixelFormat from, QSize size, uint8_t* target,
               int stride) {
        const GstVideoInfo& info = frame.info;
        // The range flag is 1 only for full range (0 to 255); limited and unknown ranges give 0.
        const Made wanted{int(GST_VIDEO_INFO_WIDTH(&info)),
                          int(GST_VIDEO_INFO_HEIGHT(&info)),
                          from,
                          size,
                          scalerMatrix(info.colorimetry.matrix),
                          info.colorimetry.range == GST_VIDEO_COLOR_RANGE_0_255 ? 1 : 0};
        // Only the geometry and the format force a new scaler; a change of colours alone keeps it
        // and is handled below.
        if (!scaler || wanted.width != made.width || wanted.height != made.height ||
            wanted.format != made.format || wanted.size != made.size) {
            sws_freeContext(scaler);
            // Clearing made makes wanted differ from it, so the new scaler gets its colour details
            // set further down.
            made = Made{};
            scaler = sws_getContext(wanted.width, wanted.height, from, size.width(), size.height(),
                                    AV_PIX_FMT_BGR0, SWS_BILINEAR, nullptr, nullptr, nullptr);
            // A scaler that cannot be made returns false, and convert then tries GStreamer's
            // converter.
            if (!scaler)
                return false;
        }
        if (wanted != made) {
            // The source's coefficients and range come from the frame, and the output is
            // full-range RGB with brightness 0 and contrast and saturation at 1.0 (1 << 16 in
            // 16.16 fixed point). RGB inputs skip this but are still recorded as made.
            if (GST_VIDEO_INFO_IS_YUV(&info))
                sws_setColorspaceDetails(scaler, sws_getCoefficients(wanted.matrix),
                                         wanted.fullRange, sws_getCoefficients(SWS_CS_DEFAULT), 1,
                                         0, 1 << 16, 1 << 16);
            made = wanted;
        }
        const int height = wanted.height;
        const guint planeCount = GST_VIDEO_INFO_N_PLANES(&info);
        // Planar formats with one plane per component are read by component: I420 and YV12 have 3
        // planes for 3 components, so YV12's V and U planes are handed over in U, V order. NV12 (2
        // planes, 3 components) and YUY2 (1 plane) are read by plane.
        const bool byComponent = planeCount == GST_VIDEO_INFO_N_COMPONENTS(&info);
        const uint8_t* planes[4] = {};
        int strides[4] = {};
        // swscale takes at most four planes.
        for (guint i = 0; i < planeCount && i < 4; ++i) {
            planes[i] =
                static_cast<const uint8_t*>(byComponent ? GST_VIDEO_FRAME_COMP_DATA(&frame, i)
                                                        : GST_VIDEO_FRAME_PLANE_DATA(&frame, i));
            strides[i] = byComponent ? GST_VIDEO_FRAME_COMP_STRIDE(&frame, i)
                                     : GST_VIDEO_FRAME_PLANE_STRIDE(&frame, i);
        }
        // BGR0 is packed, so only the first target plane is used.
        uint8_t* const targets[4] = {target, nullptr, nullptr, nullptr};
        const int targetStrides[4] = {stride, 0, 0, 0};
        // Succeeds only when swscale reports that it wrote every row of the target height.
        return sws_scale(scaler, planes, strides, 0, height, targets, targetStrides) ==
               size.height();
    }

    bool convertByGStreamer(const GstVideoFrame& frame, QSize size, uint8_t* target, int stride) {
        // The same stream but for the format, the size and the layout: the converter changes
        // nothing else.
        const GstVideoInfo& from = frame.info;
        GstVideoInfo into;
        gst_video_info_set_interlaced_format(&into, GST_VIDEO_FORMAT_BGRx,
                                             GST_VIDEO_INFO_INTERLACE_MODE(&from),
                                             guint(size.width()), guint(size.height()));
        GST_VIDEO_INFO_FPS_N(&into) = GST_VIDEO_INFO_FPS_N(&from);
        GST_VIDEO_INFO_FPS_D(&into) = GST_VIDEO_INFO_FPS_D(&from);
        GST_VIDEO_INFO_PAR_N(&into) = GST_VIDEO_INFO_PAR_N(&from);
        GST_VIDEO_INFO_PAR_D(&into) = GST_VIDEO_INFO_PAR_D(&from);
        GST_VIDEO_INFO_FLAGS(&into) = GST_VIDEO_INFO_FLAGS(&from);
        // The caller's stride replaces the default one, and the size follows from it: 640 x 360 at
        // a stride of 2560 is 921,600 bytes.
        GST_VIDEO_INFO_PLANE_STRIDE(&into, 0) = stride;
        GST_VIDEO_INFO_SIZE(&into) = gsize(stride) * gsize(size.height());
        // The converter is made again whenever either info changes; a failed build leaves it null,
        // so the next call tries again.
        if (!converter || !gst_video_info_is_equal(&convertedFrom, &from) ||
            !gst_video_info_is_equal(&convertedInto, &into)) {
            if (converter)
                gst_video_converter_free(converter);
            converter = gst_video_converter_new(const_cast<GstVideoInfo*>(&from), &into, nullptr);
            convertedFrom = from;
            convertedInto = into;
        }
        if (!converter)
            return false;
        // Wraps the caller's memory without copying it and with no function to free it, so the
        // buffer never frees target.
        GstBuffer* buffer =
            gst_buffer_new_wrapped_full(GstMemoryFlags(0), target, GST_VIDEO_INFO_SIZE(&into), 0,
                                        GST_VIDEO_INFO_SIZE(&into), nullptr, nullptr);
        GstVideoFrame written;
        // Mapped with into, the frame's single plane has the caller's stride.
        const bool mapped = gst_video_frame_map(&written, &into, buffer, GST_MAP_WRITE);
        if (mapped) {
            gst_video_converter_frame(converter, &frame, &written);
            gst_video_frame_unmap(&written);
        }
        gst_buffer_unref(buffer);
        // Success is whether the target could be mapped; the conversion itself reports nothing.
        return mapped;
    }
};

FrameConverter::FrameConverter() : impl_(std::make_unique<Impl>()) {}

FrameConverter::~FrameConverter() = default;

bool FrameConverter::convert(const GstVideoFrame& frame, QSize size, uint8_t* target, int stride) {
    // Rejects an empty size and rows too short for 4 bytes a pixel: a width of 640 needs a stride
    // of at least 2560.
    if (size.isEmpty() || stride < size.width() * 4)
        return false;
    const AVPixelFormat from = scalerFormat(GST_VIDEO_FRAME_FORMAT(&frame));
    // A scaler failure falls through to GStreamer's converter as well.
    if (from != AV_PIX_FMT_NONE && impl_->scale(frame, from, size, target, stride))
        return true;
    return impl_->convertByGStreamer(frame, size, target, stride);
}
