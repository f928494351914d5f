#include "platform/soundsink.h"

#include "platform/gstptr.h"
#include "platform/platformlog.h"

#include <gst/audio/audio.h>
#include <gst/base/gstbasesink.h>

namespace {

constexpr const char* ServerSink = "pulsesink";

bool isServerSink(GstElement* sink) {
    GstElementFactory* factory = gst_element_get_factory(sink);
    return factory && g_strcmp0(GST_OBJECT_NAME(factory), ServerSink) == 0;
}

} // namespace

// It does not give the pipeline its clock: the movie keeps to the system's monotonic clock and the
// sound follows it, so a sound server that stalls holds up the sound, never the picture, and the
// times of the level meter are the pipeline's.
SoundSink MakeSoundSink() {
    for (const char* factory : {ServerSink, "alsasink"}) {
        gst::Owned<GstElement> sink = gst::sink(gst::make(factory));
        if (!sink)
            continue;
        g_object_set(sink.get(), "provide-clock", FALSE, nullptr);
        const bool opens =
            gst_element_set_state(sink.get(), GST_STATE_READY) == GST_STATE_CHANGE_SUCCESS;
        gst_element_set_state(sink.get(), GST_STATE_NULL);
        if (opens)
            return {std::move(sink), true};
    }
    // No sound device: a null sink that still keeps to the clock, so playback lasts as long and
    // the peaks and the end come at the same times.
    gst::Owned<GstElement> null = gst::sink(gst::make("fakesink"));
    if (null)
        g_object_set(null.get(), "sync", TRUE, nullptr);
    return {std::move(null), false};
}

void StartStreamAfresh(GstElement* sink) {
    if (!sink || !isServerSink(sink))
        return;
    GstBaseSink* base = GST_BASE_SINK(sink);
    GstAudioRingBuffer* ring = GST_AUDIO_BASE_SINK(sink)->ringbuffer;
    gst::Owned<GstPad> pad = gst::adopt(gst_element_get_static_pad(sink, "sink"));
    gst::Owned<GstCaps> caps = gst::adopt(pad ? gst_pad_get_current_caps(pad.get()) : nullptr);
    if (!ring || !caps)
        return;
    // Held as the sink holds it while it takes in a format of its own, so its streaming thread,
    // waiting with its prerolled sound, cannot meet a stream half made.
    GST_BASE_SINK_PREROLL_LOCK(base);
    if (gst_audio_ring_buffer_is_acquired(ring)) {
        // The sink's own set-up for a format, which makes its stream anew; it skips a format it
        // has already, so it is made to forget it first.
        gst_caps_replace(&ring->spec.caps, nullptr);
        if (!GST_BASE_SINK_GET_CLASS(base)->set_caps(base, caps.get()))
            qCWarning(lcPlatform) << "the sound server's stream could not be made again";
    }
    GST_BASE_SINK_PREROLL_UNLOCK(base);
}
