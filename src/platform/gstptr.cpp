/*
 * Initialises GStreamer, its plug-in base utilities and the decoder choice exactly once per
 * process, even when several threads call at once.
 */
#include "platform/gstptr.h"

#include "platform/decoderchoice.h"

#include <gst/pbutils/pbutils.h>

#include <mutex>

void gst::ensureInitialized() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (!gst_is_initialized())
            gst_init(nullptr, nullptr);
        // For the descriptions of plug-ins found missing.
        gst_pb_utils_init();
        ChooseDecoders();
    });
}
