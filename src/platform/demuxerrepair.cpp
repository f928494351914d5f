/*
 * For every element whose class names Demuxer that the playbin sets up, each source pad is probed
 * as it is added. A caps event whose pixel-aspect-ratio is zero or negative is replaced by a copy
 * holding the magnitudes. Caps without that field, and ratios already positive, pass through
 * untouched.
 */
#include "platform/demuxerrepair.h"

#include <gst/gst.h>

#include <cstdlib>
#include <cstring>

namespace {

GstPadProbeReturn repairCaps(GstPad*, GstPadProbeInfo* info, gpointer) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS)
        return GST_PAD_PROBE_OK;
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    const GstStructure* structure = caps ? gst_caps_get_structure(caps, 0) : nullptr;
    gint numerator = 0;
    gint denominator = 0;
    if (!structure ||
        !gst_structure_get_fraction(structure, "pixel-aspect-ratio", &numerator, &denominator) ||
        (numerator > 0 && denominator > 0))
        return GST_PAD_PROBE_OK;
    GstCaps* repaired = gst_caps_copy(caps);
    // A zero part becomes 1. Examples: -1/1 gives 1/1, 0/3 gives 1/3, and 4/-3 gives 4/3.
    gst_caps_set_simple(repaired, "pixel-aspect-ratio", GST_TYPE_FRACTION,
                        numerator != 0 ? std::abs(numerator) : 1,
                        denominator != 0 ? std::abs(denominator) : 1, nullptr);
    // The old event is dropped and the new one is put in the probe's data, so downstream sees only
    // the repaired caps. The new event keeps its own reference to the caps, so the local one is
    // released.
    gst_event_unref(event);
    GST_PAD_PROBE_INFO_DATA(info) = gst_event_new_caps(repaired);
    gst_caps_unref(repaired);
    return GST_PAD_PROBE_OK;
}

void watchPad(GstElement*, GstPad* pad, gpointer) {
    // Only source pads carry what the demuxer sends on.
    if (GST_PAD_IS_SRC(pad))
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, repairCaps, nullptr, nullptr);
}

void watchDemuxer(GstElement*, GstElement* element, gpointer) {
    GstElementFactory* factory = gst_element_get_factory(element);
    const gchar* klass =
        factory ? gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS) : nullptr;
    if (klass && std::strstr(klass, "Demuxer"))
        g_signal_connect(element, "pad-added", G_CALLBACK(watchPad), nullptr);
}

} // namespace

void RepairDemuxedAspectRatios(GstElement* playbin) {
    g_signal_connect(playbin, "element-setup", G_CALLBACK(watchDemuxer), nullptr);
}
