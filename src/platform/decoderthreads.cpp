/*
 * Hooks the playbin's element-setup signal. Each video decoder with a max-threads property gets a
 * downstream event probe on its sink pad. On every caps event, the probe sets max-threads from
 * DecoderThreadsFor and lets the event pass unchanged.
 */
#include "platform/decoderthreads.h"

#include <gst/video/video.h>

#include <cstring>

namespace {

// The largest frames of standard definition (PAL).
constexpr int LargestSingleThreaded = 720 * 576;

// On the decoder's sink pad: its stream's caps, before the decoder reads them and opens.
GstPadProbeReturn setThreads(GstPad* pad, GstPadProbeInfo* info, gpointer) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS)
        return GST_PAD_PROBE_OK;
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    // Only the first structure is read. Caps without a width and a height leave the decoder's
    // setting as it was.
    const GstStructure* stream = caps ? gst_caps_get_structure(caps, 0) : nullptr;
    int width = 0;
    int height = 0;
    if (!stream || !gst_structure_get_int(stream, "width", &width) ||
        !gst_structure_get_int(stream, "height", &height))
        return GST_PAD_PROBE_OK;
    if (GstElement* decoder = gst_pad_get_parent_element(pad)) {
        g_object_set(decoder, "max-threads", DecoderThreadsFor(QSize(width, height)), nullptr);
        gst_object_unref(decoder);
    }
    return GST_PAD_PROBE_OK;
}

void watchDecoder(GstElement*, GstElement* element, gpointer) {
    GstElementFactory* factory = gst_element_get_factory(element);
    const gchar* klass =
        factory ? gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS) : nullptr;
    // The class metadata must name both Decoder and Video, so audio decoders and elements without
    // max-threads are skipped.
    if (!klass || !std::strstr(klass, "Decoder") || !std::strstr(klass, "Video") ||
        !g_object_class_find_property(G_OBJECT_GET_CLASS(element), "max-threads"))
        return;
    GstPad* sink = gst_element_get_static_pad(element, "sink");
    if (!sink)
        return;
    gst_pad_add_probe(sink, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, setThreads, nullptr, nullptr);
    gst_object_unref(sink);
}

} // namespace

int DecoderThreadsFor(QSize frame) {
    if (frame.isEmpty())
        return 0;
    // The product is taken in qint64 so that large sizes cannot overflow int. Example: 720x576
    // gives 414720 and so 1 thread; 1280x720 gives 921600 and so 0. An empty size, with zero or
    // negative sides, also gives 0.
    return qint64{frame.width()} * frame.height() <= LargestSingleThreaded ? 1 : 0;
}

void LimitDecoderThreads(GstElement* playbin) {
    g_signal_connect(playbin, "element-setup", G_CALLBACK(watchDecoder), nullptr);
}
