#include "platform/outputstage.h"

#include "platform/downmix.h"
#include "platform/gstptr.h"
#include "platform/heardloudness.h"
#include "platform/soundsink.h"
#include "platform/soundstall.h"
#include "platform/statefolder.h"

#include <QSettings>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <vector>

// The sink bin of one media player is a GstBin subclass, so the level element's messages are taken
// where they are posted (in the streaming thread) and never reach the player's bus, and so the bin
// sees its own state changes, which tie its peaks to what is heard.

namespace {

// How often the level element reports. Its peak is the largest sample of the whole interval, so
// no burst is lost however short. The peak is shown once the whole interval has been heard, as its
// loudest sample may come last: never before it plays, at most one interval after. 20 ms keeps
// that lag under a frame of video and the messages at 50 a second.
constexpr GstClockTime kLevelInterval = 20 * GST_MSECOND;

// The sound leaves Kestrune as the television hears it, in stereo: every other layout is folded
// here by the standard downmix (DownmixToStereo), so the level element meters every channel as it
// reaches the speakers.
constexpr const char* kOutputLayout = "audio/x-raw,channels=2,channel-mask=(bitmask)0x3";

// Sets the converter's downmix for the sound about to arrive, before the converter takes in its
// format: GStreamer's own mix scales every channel down to keep the sum below full scale (a centre
// comes out 13 dB down).
GstPadProbeReturn setDownmix(GstPad* pad, GstPadProbeInfo* info, gpointer) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS)
        return GST_PAD_PROBE_OK;
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    const GstStructure* format = caps ? gst_caps_get_structure(caps, 0) : nullptr;
    int channels = 0;
    if (!format || !gst_structure_get_int(format, "channels", &channels) || channels <= 0)
        return GST_PAD_PROBE_OK;
    guint64 mask = 0;
    gst_structure_get(format, "channel-mask", GST_TYPE_BITMASK, &mask, nullptr);
    const DownmixMatrix matrix = DownmixToStereo(ChannelPositions(channels, mask));
    GValue rows = G_VALUE_INIT;
    g_value_init(&rows, GST_TYPE_ARRAY);
    for (const std::vector<float>& gains : matrix) {
        GValue row = G_VALUE_INIT;
        g_value_init(&row, GST_TYPE_ARRAY);
        for (const float gain : gains) {
            GValue value = G_VALUE_INIT;
            g_value_init(&value, G_TYPE_FLOAT);
            g_value_set_float(&value, gain);
            gst_value_array_append_and_take_value(&row, &value);
        }
        gst_value_array_append_and_take_value(&rows, &row);
    }
    gst::Owned<GstElement> convert = gst::adopt(gst_pad_get_parent_element(pad));
    if (convert)
        g_object_set_property(G_OBJECT(convert.get()), "mix-matrix", &rows);
    g_value_unset(&rows);
    return GST_PAD_PROBE_OK;
}

// The end of the sound, and a flush that begins it anew, for the watch on its progress.
GstPadProbeReturn noteStreamEnd(GstPad*, GstPadProbeInfo* info, gpointer watch) {
    const GstEventType type = GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info));
    if (type == GST_EVENT_EOS || type == GST_EVENT_FLUSH_STOP)
        static_cast<SoundStallWatch*>(watch)->setEnded(type == GST_EVENT_EOS);
    return GST_PAD_PROBE_OK;
}

// Every block on its way to the meter's level, for the loudness of an analysis.
GstPadProbeReturn hearLoudness(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    auto* loudness = static_cast<HeardLoudness*>(data);
    if (!loudness->listening())
        return GST_PAD_PROBE_OK;
    gst::Owned<GstCaps> caps = gst::adopt(gst_pad_get_current_caps(pad));
    loudness->add(GST_PAD_PROBE_INFO_BUFFER(info), caps.get());
    return GST_PAD_PROBE_OK;
}

// How long what was heard is kept for readings as of an earlier moment.
constexpr int64_t kHeardHistoryNs = 2'000'000'000;

// The element's running time now, from its pipeline's clock; false without a clock.
bool runningTimeNow(GstElement* element, int64_t& running) {
    GstClock* clock = gst_element_get_clock(element);
    if (!clock)
        return false;
    const GstClockTime now = gst_clock_get_time(clock);
    gst_object_unref(clock);
    const GstClockTime base = gst_element_get_base_time(element);
    if (!GST_CLOCK_TIME_IS_VALID(now) || !GST_CLOCK_TIME_IS_VALID(base))
        return false;
    running = GST_CLOCK_DIFF(base, now);
    return true;
}

// A level reading in dB of full scale as a 16-bit magnitude, 0 to 32768.
int32_t magnitudeFromDb(double db) {
    if (!std::isfinite(db))
        return 0;
    const double magnitude = std::round(32768.0 * std::pow(10.0, db / 20.0));
    return static_cast<int32_t>(std::clamp(magnitude, 0.0, 32768.0));
}

// The "peak" field of a level message: one value in dB per channel.
std::vector<double> peakValues(const GstStructure* s) {
    std::vector<double> values;
    const GValue* list = gst_structure_get_value(s, "peak");
    if (!list)
        return values;
    if (GST_VALUE_HOLDS_ARRAY(list)) {
        for (guint i = 0; i < gst_value_array_get_size(list); ++i)
            values.push_back(g_value_get_double(gst_value_array_get_value(list, i)));
        return values;
    }
    // GStreamer 1.22's level element still reports a GValueArray.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    if (G_VALUE_HOLDS(list, g_value_array_get_type())) {
        const auto* array = static_cast<const GValueArray*>(g_value_get_boxed(list));
        for (guint i = 0; array && i < array->n_values; ++i)
            values.push_back(
                g_value_get_double(g_value_array_get_nth(const_cast<GValueArray*>(array), i)));
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
    return values;
}

QString gainsFile() {
    return KestruneStateFolder() + QStringLiteral("/KestruneOutput.conf");
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The sink bin type.

struct KestruneOutputBin {
    GstBin parent;
    GstElement* wave;   // borrowed: owned by the bin as its child
    GstElement* master; // borrowed: owned by the bin as its child
    GstElement* levelling; // borrowed: owned by the bin as its child
    double levellingGain;  // set once, as the bin is made
    // The sound device's sink, chosen as the bin starts (borrowed: owned by the bin as its child),
    // and whether it has played since it prerolled. Touched only in the bin's state changes.
    GstElement* sink;
    gboolean played;
    SoundStallWatch* stallWatch;
    // Guarded by the output stage's mutex: the sink chosen is the sound device's, and how many
    // times the device had been lost when it was chosen.
    gboolean device;
    guint lossesBefore;
    // Guarded by the output stage's mutex: whether the pipeline plays, and the pairing of a
    // running time with a steady-clock instant that maps this bin's peaks onto what is heard.
    gboolean anchored;
    gint64 anchorSteadyNs;
    gint64 anchorRunningNs;
};

struct KestruneOutputBinClass {
    GstBinClass parent_class;
};

extern "C" GType kestrune_output_bin_get_type();
G_DEFINE_TYPE(KestruneOutputBin, kestrune_output_bin, GST_TYPE_BIN)

struct OutputStage::State {
    struct Pending {
        KestruneOutputBin* bin;
        int64_t running;  // running time from which its level is shown (its interval's end), ns
        int64_t duration; // ns
        ChannelPeaks peaks;
    };

    std::mutex mutex;
    double waveGain = 1.0;
    double masterGain = 1.0;
    OutputStage::LevellingRule levellingRule;
    // Has a lock of its own: the streaming threads hand it sound outside the stage's mutex.
    HeardLoudness heardLoudness;
    std::vector<KestruneOutputBin*> bins;
    // A sound device has been opened since the program started, and the time since the last one
    // went has been said.
    bool deviceSeen = false;
    bool outageSaid = false;
    // How many times a sink that played to the device failed.
    unsigned losses = 0;

    // Whether a sink that opened the device (or the null sink, where none opened) begins a time
    // without sound that is still to be said.
    bool noteDevice(bool device) {
        std::lock_guard lock(mutex);
        if (device) {
            deviceSeen = true;
            outageSaid = false;
            return false;
        }
        return deviceSeen && !std::exchange(outageSaid, true);
    }
    // Peaks measured but not yet heard.
    std::vector<Pending> pending;
    // What was heard lately, and the moment the previous reading covered up to.
    HeardPeaks heard;
    int64_t lastReadingNs = 0;

    // With the mutex held: moves the pending peaks whose time has come into the heard ones.
    void releaseDue(int64_t nowNs) {
        auto due = [&](const Pending& p) {
            if (!p.bin->anchored)
                return false;
            return p.bin->anchorSteadyNs + (p.running - p.bin->anchorRunningNs) <= nowNs;
        };
        auto keep = std::partition(pending.begin(), pending.end(),
                                   [&](const Pending& p) { return !due(p); });
        if (keep == pending.end())
            return;
        for (auto it = keep; it != pending.end(); ++it) {
            const int64_t start =
                it->bin->anchorSteadyNs + (it->running - it->bin->anchorRunningNs);
            heard.add(it->bin, start, start + it->duration, it->peaks);
        }
        pending.erase(keep, pending.end());
        // Forgetting only as new sound comes in keeps a fast reader's reading cheap.
        heard.forgetBefore(nowNs - kHeardHistoryNs);
    }

    // With the mutex held: forgets what the bin measured and has not been heard.
    void dropPending(KestruneOutputBin* bin) {
        std::erase_if(pending, [bin](const Pending& p) { return p.bin == bin; });
    }

    // Pairs the bin's running time now with the steady clock. A refresh only renews a pairing in
    // force: one that races with the pipeline's pause must not bring timing back after it.
    void anchor(KestruneOutputBin* bin, bool refresh) {
        int64_t running = 0;
        if (!runningTimeNow(GST_ELEMENT(bin), running))
            return;
        const int64_t steady = steadyNowNs();
        std::lock_guard lock(mutex);
        if (refresh && !bin->anchored)
            return;
        bin->anchored = TRUE;
        bin->anchorSteadyNs = steady;
        bin->anchorRunningNs = running;
    }

    // With the mutex held: the bin's sound stops now, heard or not.
    void silence(KestruneOutputBin* bin) {
        dropPending(bin);
        heard.silence(bin, steadyNowNs());
    }

    void stopTiming(KestruneOutputBin* bin) {
        std::lock_guard lock(mutex);
        bin->anchored = FALSE;
        silence(bin);
    }

    void addPeak(KestruneOutputBin* bin, int64_t running, int64_t duration, ChannelPeaks peaks) {
        std::lock_guard lock(mutex);
        pending.push_back({bin, running, duration, peaks});
        releaseDue(steadyNowNs());
    }

    void applyGains(KestruneOutputBin* bin) {
        g_object_set(bin->wave, "volume", waveGain, nullptr);
        g_object_set(bin->master, "volume", masterGain, nullptr);
        g_object_set(bin->levelling, "volume", bin->levellingGain, nullptr);
    }
};

struct OutputStageInternals {
    static auto& state() { return *OutputStage::instance().state_; }
};

static void kestrune_output_bin_init(KestruneOutputBin* self) {
    self->wave = nullptr;
    self->master = nullptr;
    self->levelling = nullptr;
    self->levellingGain = 1.0;
    self->sink = nullptr;
    self->played = FALSE;
    self->device = FALSE;
    self->lossesBefore = 0;
    self->stallWatch = new SoundStallWatch(GST_ELEMENT(self));
    self->anchored = FALSE;
}

static void kestrune_output_bin_finalize(GObject* object) {
    delete reinterpret_cast<KestruneOutputBin*>(object)->stallWatch;
    G_OBJECT_CLASS(kestrune_output_bin_parent_class)->finalize(object);
}

static void kestrune_output_bin_dispose(GObject* object) {
    auto* self = reinterpret_cast<KestruneOutputBin*>(object);
    auto& state = OutputStageInternals::state();
    {
        std::lock_guard lock(state.mutex);
        std::erase(state.bins, self);
        state.silence(self);
        self->wave = nullptr;
        self->master = nullptr;
        self->levelling = nullptr;
    }
    G_OBJECT_CLASS(kestrune_output_bin_parent_class)->dispose(object);
}

static void kestrune_output_bin_handle_message(GstBin* bin, GstMessage* message) {
    const GstStructure* s = gst_message_get_structure(message);
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_ELEMENT || !s ||
        !gst_structure_has_name(s, "level")) {
        GST_BIN_CLASS(kestrune_output_bin_parent_class)->handle_message(bin, message);
        return;
    }
    auto* self = reinterpret_cast<KestruneOutputBin*>(bin);
    auto& state = OutputStageInternals::state();
    guint64 running = GST_CLOCK_TIME_NONE;
    const std::vector<double> peaks = peakValues(s);
    if (gst_structure_get_uint64(s, "running-time", &running) && GST_CLOCK_TIME_IS_VALID(running) &&
        !peaks.empty()) {
        // Mono counts the same on both channels.
        const int32_t left = magnitudeFromDb(peaks[0]);
        const int32_t right = peaks.size() > 1 ? magnitudeFromDb(peaks[1]) : left;
        guint64 duration = GST_CLOCK_TIME_NONE;
        if (!gst_structure_get_uint64(s, "duration", &duration) ||
            !GST_CLOCK_TIME_IS_VALID(duration))
            duration = kLevelInterval;
        state.anchor(self, true); // keeps the mapping fresh against clock drift
        state.addPeak(self, static_cast<int64_t>(running + duration),
                      static_cast<int64_t>(duration), {left, right});
        int64_t now = 0;
        if (runningTimeNow(GST_ELEMENT(bin), now))
            self->stallWatch->progressed(OutputStage::steadyNowNs() +
                                         static_cast<int64_t>(running + duration) - now);
    }
    gst_message_unref(message);
}

// Opens the sound device and puts its sink at the end of the bin.
static bool kestrune_output_bin_add_sink(KestruneOutputBin* self) {
    SoundSink chosen = MakeSoundSink();
    if (!chosen.element || !gst_bin_add(GST_BIN(self), chosen.element.get()))
        return false;
    self->sink = chosen.element.get();
    if (!gst_element_link(self->master, self->sink))
        return false;
    auto& state = OutputStageInternals::state();
    {
        std::lock_guard lock(state.mutex);
        self->device = chosen.device;
        self->lossesBefore = state.losses;
    }
    if (state.noteDevice(chosen.device)) {
        gst_element_post_message(
            GST_ELEMENT(self),
            gst_message_new_application(GST_OBJECT(self),
                                        gst_structure_new_empty(OutputStage::SoundAwayMessage)));
    }
    return true;
}

static GstStateChangeReturn kestrune_output_bin_change_state(GstElement* element,
                                                             GstStateChange transition) {
    auto* self = reinterpret_cast<KestruneOutputBin*>(element);
    auto& state = OutputStageInternals::state();
    switch (transition) {
    case GST_STATE_CHANGE_NULL_TO_READY:
        if (!self->sink && !kestrune_output_bin_add_sink(self))
            return GST_STATE_CHANGE_FAILURE;
        break;
    case GST_STATE_CHANGE_READY_TO_PAUSED:
        self->played = FALSE;
        self->stallWatch->setEnded(false);
        break;
    case GST_STATE_CHANGE_PAUSED_TO_PLAYING:
        if (!self->played)
            StartStreamAfresh(self->sink);
        self->played = TRUE;
        break;
    case GST_STATE_CHANGE_PLAYING_TO_PAUSED:
    case GST_STATE_CHANGE_PAUSED_TO_READY:
        self->stallWatch->stop();
        state.stopTiming(self);
        break;
    default:
        break;
    }
    const GstStateChangeReturn result =
        GST_ELEMENT_CLASS(kestrune_output_bin_parent_class)->change_state(element, transition);
    if (transition == GST_STATE_CHANGE_PAUSED_TO_PLAYING && result != GST_STATE_CHANGE_FAILURE) {
        state.anchor(self, false);
        self->stallWatch->start();
    }
    return result;
}

static void kestrune_output_bin_class_init(KestruneOutputBinClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = kestrune_output_bin_dispose;
    G_OBJECT_CLASS(klass)->finalize = kestrune_output_bin_finalize;
    GST_ELEMENT_CLASS(klass)->change_state = kestrune_output_bin_change_state;
    GST_BIN_CLASS(klass)->handle_message = kestrune_output_bin_handle_message;
}

// ---------------------------------------------------------------------------------------------

OutputStage& OutputStage::instance() {
    // Never destroyed: sink bins may outlive static destruction at exit.
    static OutputStage* stage = new OutputStage;
    return *stage;
}

OutputStage::OutputStage() : state_(new State) {
    gst::ensureInitialized();
    QSettings file(gainsFile(), QSettings::IniFormat);
    bool ok = false;
    const double wave = file.value(QStringLiteral("WaveGain")).toDouble(&ok);
    if (ok)
        state_->waveGain = std::clamp(wave, 0.0, 1.0);
    const double master = file.value(QStringLiteral("MasterGain")).toDouble(&ok);
    if (ok)
        state_->masterGain = std::clamp(master, 0.0, 1.0);
}

void OutputStage::setWaveGain(double gain) {
    gain = std::clamp(gain, 0.0, 1.0);
    {
        std::lock_guard lock(state_->mutex);
        if (gain == state_->waveGain)
            return;
        state_->waveGain = gain;
        for (KestruneOutputBin* bin : state_->bins)
            state_->applyGains(bin);
    }
    saveGains();
}

// Outside the mutex: the streaming threads take it for every level message, and a slow disk
// must not hold up the sound.
void OutputStage::saveGains() const {
    double wave = 0;
    double master = 0;
    {
        std::lock_guard lock(state_->mutex);
        wave = state_->waveGain;
        master = state_->masterGain;
    }
    QSettings file(gainsFile(), QSettings::IniFormat);
    file.setValue(QStringLiteral("WaveGain"), wave);
    file.setValue(QStringLiteral("MasterGain"), master);
    file.sync();
}

double OutputStage::waveGain() const {
    std::lock_guard lock(state_->mutex);
    return state_->waveGain;
}

void OutputStage::setMasterGain(double gain) {
    gain = std::clamp(gain, 0.0, 1.0);
    {
        std::lock_guard lock(state_->mutex);
        if (gain == state_->masterGain)
            return;
        state_->masterGain = gain;
        for (KestruneOutputBin* bin : state_->bins)
            state_->applyGains(bin);
    }
    saveGains();
}

void OutputStage::setLevellingRule(LevellingRule rule) {
    std::lock_guard lock(state_->mutex);
    state_->levellingRule = std::move(rule);
}

void OutputStage::beginHeardLoudness() {
    state_->heardLoudness.begin();
}

Loudness OutputStage::endHeardLoudness() {
    return state_->heardLoudness.end();
}

double OutputStage::levellingGain(GstElement* audioSink) const {
    if (!audioSink || !G_TYPE_CHECK_INSTANCE_TYPE(audioSink, kestrune_output_bin_get_type()))
        return 1.0;
    std::lock_guard lock(state_->mutex);
    return reinterpret_cast<KestruneOutputBin*>(audioSink)->levellingGain;
}

double OutputStage::masterGain() const {
    std::lock_guard lock(state_->mutex);
    return state_->masterGain;
}

int64_t OutputStage::steadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

OutputStage::Peaks OutputStage::takePeaks() {
    return takePeaksUntil(steadyNowNs());
}

OutputStage::Peaks OutputStage::takePeaksUntil(int64_t moment) {
    std::lock_guard lock(state_->mutex);
    const int64_t now = steadyNowNs();
    state_->releaseDue(now);
    moment = std::min(moment, now);
    const Peaks peaks = state_->heard.read(state_->lastReadingNs, moment);
    state_->lastReadingNs = std::max(state_->lastReadingNs, moment);
    return peaks;
}

GstElement* OutputStage::createAudioSink(const QString& file) {
    LevellingRule rule;
    {
        std::lock_guard lock(state_->mutex);
        rule = state_->levellingRule;
    }
    // Outside the mutex: the rule may look at the file.
    const double levellingGain = rule ? std::clamp(rule(file), 0.0, 10.0) : 1.0;
    auto* bin = static_cast<KestruneOutputBin*>(
        g_object_new(kestrune_output_bin_get_type(), "name", "kestrune-output", nullptr));
    GstElement* convert = gst::make("audioconvert");
    GstElement* layout = gst::make("capsfilter");
    GstElement* resample = gst::make("audioresample");
    GstElement* levelling = gst::make("volume", "levelling");
    GstElement* level = gst::make("level");
    GstElement* wave = gst::make("volume", "wave");
    GstElement* master = gst::make("volume", "master");
    if (!convert || !layout || !resample || !levelling || !level || !wave || !master) {
        for (GstElement* e : {convert, layout, resample, levelling, level, wave, master})
            if (e)
                gst_object_unref(gst_object_ref_sink(e));
        gst_object_unref(gst_object_ref_sink(bin));
        return nullptr;
    }
    g_object_set(level, "interval", kLevelInterval, "post-messages", TRUE, nullptr);
    gst::Owned<GstCaps> outputLayout = gst::adopt(gst_caps_from_string(kOutputLayout));
    g_object_set(layout, "caps", outputLayout.get(), nullptr);
    gst_bin_add_many(GST_BIN(bin), convert, layout, resample, levelling, level, wave, master,
                     nullptr);
    gst_element_link_many(convert, layout, resample, levelling, level, wave, master, nullptr);
    gst::Owned<GstPad> target = gst::adopt(gst_element_get_static_pad(convert, "sink"));
    gst_pad_add_probe(target.get(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, setDownmix, nullptr,
                      nullptr);
    gst_pad_add_probe(target.get(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, noteStreamEnd,
                      bin->stallWatch, nullptr);
    gst_element_add_pad(GST_ELEMENT(bin), gst_ghost_pad_new("sink", target.get()));
    gst::Owned<GstPad> levelIn = gst::adopt(gst_element_get_static_pad(level, "sink"));
    gst_pad_add_probe(levelIn.get(), GST_PAD_PROBE_TYPE_BUFFER, hearLoudness,
                      &state_->heardLoudness, nullptr);

    bin->wave = wave;
    bin->master = master;
    bin->levelling = levelling;
    bin->levellingGain = levellingGain;
    std::lock_guard lock(state_->mutex);
    state_->applyGains(bin);
    state_->bins.push_back(bin);
    return GST_ELEMENT(bin);
}

bool OutputStage::noteSoundLost() {
    {
        std::lock_guard lock(state_->mutex);
        ++state_->losses;
    }
    return state_->noteDevice(false);
}

void OutputStage::stopHearing(GstElement* audioSink) {
    if (!audioSink || !G_TYPE_CHECK_INSTANCE_TYPE(audioSink, kestrune_output_bin_get_type()))
        return;
    state_->stopTiming(reinterpret_cast<KestruneOutputBin*>(audioSink));
}

bool OutputStage::deviceOutdated(GstElement* audioSink) {
    if (!audioSink || !G_TYPE_CHECK_INSTANCE_TYPE(audioSink, kestrune_output_bin_get_type()))
        return false;
    auto* bin = reinterpret_cast<KestruneOutputBin*>(audioSink);
    std::lock_guard lock(state_->mutex);
    if (!bin->sink)
        return false;
    return bin->device ? bin->lossesBefore != state_->losses : state_->deviceSeen;
}
