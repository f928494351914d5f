#include "platform/decoderchoice.h"

#include <gst/gst.h>

namespace {

// Decoders left out wherever another decodes the same streams. faad gives 7.1 AAC sound channel
// positions that GStreamer refuses (a critical), and the layout is lost; FFmpeg's AAC decoder,
// always installed beside it, decodes every layout.
constexpr const char* LeftOut[] = {"faad"};

} // namespace

void ChooseDecoders() {
    for (const char* name : LeftOut) {
        GstElementFactory* factory = gst_element_factory_find(name);
        if (!factory)
            continue;
        // Below the lowest rank that decoding bins pick from.
        gst_plugin_feature_set_rank(GST_PLUGIN_FEATURE(factory), GST_RANK_NONE);
        gst_object_unref(factory);
    }
}
