#include "platform/videoturn.h"

#include "platform/platformlog.h"

#include <gst/gst.h>

void TurnAsTagged(GstElement* playbin) {
    GstElement* turn = gst_element_factory_make("videoflip", "kestrune-turn");
    if (!turn) {
        qCWarning(lcPlatform) << "no videoflip: turned movies are shown as recorded";
        return;
    }
    gst_util_set_object_arg(G_OBJECT(turn), "video-direction", "auto");
    // playbin takes the floating reference.
    g_object_set(playbin, "video-filter", turn, nullptr);
}
