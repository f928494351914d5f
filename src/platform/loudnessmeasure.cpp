#include "platform/loudnessmeasure.h"

#include "platform/gstptr.h"
#include "platform/localonly.h"
#include "platform/localpath.h"
#include "platform/loudnessresult.h"
#include "platform/taskthreads.h"

#include <gst/app/gstappsink.h>
#include <gst/audio/audio.h>

#include <ebur128.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

using Clock = std::chrono::steady_clock;

// A file that gives no sound and no end for this long is taken as one that cannot be read.
constexpr auto StallLimit = std::chrono::seconds(10);
constexpr GstClockTime PullWait = 50 * GST_MSECOND;
// Until the sound's stream is linked: short, as the file's first look takes milliseconds.
constexpr GstClockTime LinkWait = 2 * GST_MSECOND;

struct EburFree {
    void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
};
using EburState = std::unique_ptr<ebur128_state, EburFree>;

// Where each channel counts in BS.1770: the front sides and centre at 1, the surrounds at 1.41,
// the LFE not at all. Mono is heard on both sides (the output stage plays it so), so it counts
// as dual mono.
int channelOf(GstAudioChannelPosition position, int channels) {
    if (channels == 1)
        return EBUR128_DUAL_MONO;
    switch (position) {
    case GST_AUDIO_CHANNEL_POSITION_FRONT_LEFT:
        return EBUR128_LEFT;
    case GST_AUDIO_CHANNEL_POSITION_FRONT_RIGHT:
        return EBUR128_RIGHT;
    case GST_AUDIO_CHANNEL_POSITION_FRONT_CENTER:
    case GST_AUDIO_CHANNEL_POSITION_MONO:
        return EBUR128_CENTER;
    case GST_AUDIO_CHANNEL_POSITION_REAR_LEFT:
    case GST_AUDIO_CHANNEL_POSITION_SIDE_LEFT:
        return EBUR128_LEFT_SURROUND;
    case GST_AUDIO_CHANNEL_POSITION_REAR_RIGHT:
    case GST_AUDIO_CHANNEL_POSITION_SIDE_RIGHT:
        return EBUR128_RIGHT_SURROUND;
    case GST_AUDIO_CHANNEL_POSITION_LFE1:
    case GST_AUDIO_CHANNEL_POSITION_LFE2:
        return EBUR128_UNUSED;
    default:
        // Heights and the rest: counted as a front speaker would be.
        return EBUR128_CENTER;
    }
}

// What the streaming threads hand the measuring thread.
struct Shared {
    std::mutex mutex;
    GstElement* audioIn = nullptr; // the converter's sink: the one sound stream linked
    bool linked = false;
    bool noMorePads = false;
};

// decodebin's answers to autoplug-select (GstAutoplugSelectResult), which no public header holds.
enum AutoplugSelect : int { AutoplugTry = 0, AutoplugExpose = 1 };

// The picture and anything else that is not sound is exposed as it comes from the container,
// never decoded: measuring reads the sound alone.
int onAutoplugSelect(GstElement*, GstPad*, GstCaps*, GstElementFactory* factory, gpointer) {
    const char* klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
    const bool container = klass && std::strstr(klass, "Demux");
    const bool notSound = klass && (std::strstr(klass, "Video") || std::strstr(klass, "Image") ||
                                    std::strstr(klass, "Subtitle"));
    return notSound && !container ? AutoplugExpose : AutoplugTry;
}

// The first decoded sound stream goes to the meter; every other stream to a sink that drops it.
void onPadAdded(GstElement* decoder, GstPad* pad, gpointer data) {
    auto* shared = static_cast<Shared*>(data);
    gst::Owned<GstCaps> caps = gst::adopt(gst_pad_get_current_caps(pad));
    if (!caps)
        caps = gst::adopt(gst_pad_query_caps(pad, nullptr));
    const GstStructure* s = caps ? gst_caps_get_structure(caps.get(), 0) : nullptr;
    const bool sound = s && gst_structure_has_name(s, "audio/x-raw");
    std::lock_guard lock(shared->mutex);
    if (sound && !shared->linked) {
        gst::Owned<GstPad> in = gst::adopt(gst_element_get_static_pad(shared->audioIn, "sink"));
        shared->linked = gst_pad_link(pad, in.get()) == GST_PAD_LINK_OK;
        return;
    }
    GstElement* drop = gst::make("fakesink");
    if (!drop)
        return;
    g_object_set(drop, "sync", FALSE, "async", FALSE, nullptr);
    auto* pipeline = GST_BIN(gst_element_get_parent(decoder));
    gst_bin_add(pipeline, drop);
    gst_object_unref(pipeline);
    gst::Owned<GstPad> in = gst::adopt(gst_element_get_static_pad(drop, "sink"));
    gst_pad_link(pad, in.get());
    gst_element_sync_state_with_parent(drop);
}

void onNoMorePads(GstElement*, gpointer data) {
    auto* shared = static_cast<Shared*>(data);
    std::lock_guard lock(shared->mutex);
    shared->noMorePads = true;
}

GstBusSyncReply onSyncMessage(GstBus*, GstMessage* message, gpointer) {
    GiveTaskThreadOfItsOwn(message);
    return GST_BUS_PASS;
}

// The meter, made for the sound's layout as its first block comes.
class Meter {
public:
    bool add(GstSample* sample) {
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        if (!buffer)
            return true;
        if (!state_ && !start(gst_sample_get_caps(sample)))
            return false;
        GstMapInfo map;
        if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
            return false;
        const size_t frames = map.size / (sizeof(float) * channels_);
        const int added = ebur128_add_frames_float(
            state_.get(), reinterpret_cast<const float*>(map.data), frames);
        gst_buffer_unmap(buffer, &map);
        frames_ += frames;
        return added == EBUR128_SUCCESS;
    }

    Loudness result() const {
        if (!state_ || frames_ == 0)
            return Loudness{Loudness::Kind::NoSound};
        return LoudnessOfState(state_.get(), channels_);
    }

private:
    bool start(GstCaps* caps) {
        GstAudioInfo info;
        if (!caps || !gst_audio_info_from_caps(&info, caps) || info.channels < 1 || info.rate < 1)
            return false;
        channels_ = static_cast<unsigned>(info.channels);
        state_.reset(ebur128_init(channels_, static_cast<unsigned long>(info.rate),
                                  EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK));
        if (!state_)
            return false;
        for (unsigned c = 0; c < channels_; ++c)
            ebur128_set_channel(state_.get(), c, channelOf(info.position[c], info.channels));
        return true;
    }

    EburState state_;
    unsigned channels_ = 0;
    size_t frames_ = 0;
};

} // namespace

Loudness MeasureLoudness(const QString& path, const std::atomic<bool>* cancel) {
    KeepMoviesLocal();
    const Loudness failed{Loudness::Kind::Failed};
    gst::Owned<GstElement> pipeline = gst::sink(gst_pipeline_new("kestrune-loudness"));
    GstElement* source = gst::make("filesrc");
    GstElement* decoder = gst::make("decodebin");
    GstElement* convert = gst::make("audioconvert");
    GstElement* format = gst::make("capsfilter");
    GstElement* sink = gst::make("appsink");
    if (!pipeline || !source || !decoder || !convert || !format || !sink) {
        for (GstElement* e : {source, decoder, convert, format, sink})
            if (e)
                gst_object_unref(gst_object_ref_sink(e));
        return failed;
    }
    const QByteArray location = BytesOfPath(path);
    g_object_set(source, "location", location.constData(), nullptr);
    gst::Owned<GstCaps> floatCaps =
        gst::adopt(gst_caps_from_string("audio/x-raw,format=F32LE,layout=interleaved"));
    g_object_set(format, "caps", floatCaps.get(), nullptr);
    // As fast as the file decodes: no clock, and a short queue, so memory stays small.
    g_object_set(sink, "sync", FALSE, "max-buffers", 16, "emit-signals", FALSE, nullptr);
    gst_bin_add_many(GST_BIN(pipeline.get()), source, decoder, convert, format, sink, nullptr);
    if (!gst_element_link(source, decoder) ||
        !gst_element_link_many(convert, format, sink, nullptr))
        return failed;

    Shared shared;
    shared.audioIn = convert;
    g_signal_connect(decoder, "autoplug-select", G_CALLBACK(onAutoplugSelect), nullptr);
    g_signal_connect(decoder, "pad-added", G_CALLBACK(onPadAdded), &shared);
    g_signal_connect(decoder, "no-more-pads", G_CALLBACK(onNoMorePads), &shared);
    gst::Owned<GstBus> bus = gst::adopt(gst_element_get_bus(pipeline.get()));
    gst_bus_set_sync_handler(bus.get(), onSyncMessage, nullptr, nullptr);

    // The pipeline is stopped on every way out, before `shared` goes.
    struct Stop {
        GstElement* pipeline;
        ~Stop() { gst_element_set_state(pipeline, GST_STATE_NULL); }
    } stop{pipeline.get()};
    if (gst_element_set_state(pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return failed;

    Meter meter;
    auto lastNews = Clock::now();
    for (;;) {
        if (cancel && cancel->load())
            return failed;
        bool linked = false;
        bool noMorePads = false;
        {
            std::lock_guard lock(shared.mutex);
            linked = shared.linked;
            noMorePads = shared.noMorePads;
        }
        if (linked) {
            gst::Owned<GstSample> sample =
                gst::adopt(gst_app_sink_try_pull_sample(GST_APP_SINK(sink), PullWait));
            if (sample) {
                if (!meter.add(sample.get()))
                    return failed;
                lastNews = Clock::now();
                continue;
            }
            if (gst_app_sink_is_eos(GST_APP_SINK(sink)))
                return meter.result();
        } else if (noMorePads) {
            return Loudness{Loudness::Kind::NoSound};
        }
        gst::Owned<GstMessage> message = gst::adopt(gst_bus_timed_pop_filtered(
            bus.get(), linked ? 0 : LinkWait,
            static_cast<GstMessageType>(GST_MESSAGE_ERROR | GST_MESSAGE_EOS)));
        if (message) {
            if (GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_ERROR)
                return failed;
            // Every stream ended: with no sound linked there was none.
            if (!linked)
                return Loudness{Loudness::Kind::NoSound};
            lastNews = Clock::now();
        }
        if (Clock::now() - lastNews > StallLimit)
            return failed;
    }
}
