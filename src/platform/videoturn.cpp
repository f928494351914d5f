#include "platform/videoturn.h"

#include "platform/platformlog.h"

#include <gst/base/gstbasetransform.h>
#include <gst/gst.h>

void TurnAsTagged(GstElement* playbin) {
    GstElement* turn = gst_element_factory_make("videoflip", "kestrune-turn");
    if (!turn) {
        qCWarning(lcPlatform) << "no videoflip: turned movies are shown as recorded";
        return;
    }
    gst_util_set_object_arg(G_OBJECT(turn), "video-direction", "auto");
    // Until a tag turns the picture, the frames pass through untouched. The element only sets
    // that itself when its direction changes, so left alone it copied every frame of an upright
    // movie.
    gst_base_transform_set_passthrough(GST_BASE_TRANSFORM(turn), TRUE);
    // playbin takes the floating reference.
    g_object_set(playbin, "video-filter", turn, nullptr);
}
