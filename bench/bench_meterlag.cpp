// The level meter against the sound: over many starts of a movie on a loaded machine, when the
// meter first shows each tone burst against when that burst reaches the sound server's sink. The
// movie is black with a white frame while each 100 ms burst plays (from 0.31 s, once a second); the
// sink is a private PulseAudio server's null sink, whose monitor is recorded with the moment each
// sample was played there. The meter is read as the output stage answers it, every millisecond.
//
// While it runs, busy threads (two per core, or KESTRUNE_BENCH_BUSY_THREADS) load the machine as
// a busy desktop would; KESTRUNE_BENCH_STARTS sets the number of starts (20).
//
// Figures: the worst lead (the meter lit before the sound reached the sink; goal: never ahead),
// the median and worst lag (goal: median under 40 ms, one video frame), the bursts the meter
// missed, and the readings of silence while a burst was being played (goal: none).

#include "platform/gstptr.h"
#include "platform/mediaplayer.h"
#include "platform/outputstage.h"
#include "support/benchcount.h"
#include "support/fixtures.h"
#include "support/median.h"
#include "support/playbackload.h"
#include "support/pulseserver.h"
#include "support/testenv.h"

#include <QApplication>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <gst/app/gstappsink.h>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace {

int starts() {
    return BenchCount("KESTRUNE_BENCH_STARTS", 20);
}
constexpr int Loud = 1000;
constexpr int64_t BurstNs = 100'000'000;
// A reading may trail the sound by this much without counting as a false silence.
constexpr int64_t AllowedLagNs = 40'000'000;
// How closely a sample's moment at the sink is known: the end of a burst is given this margin.
constexpr int64_t EdgeNs = 5'000'000;
// Quiet this long before a loud sample makes it the start of a burst.
constexpr int64_t QuietNs = 300'000'000;

// When each burst started to play at the sink, on the steady clock. The monitor's samples come at
// the sink's pace; each is dated by its place in the recording from the moment the recording
// began, which is taken as the earliest that any buffer's arrival allows (arrival less the
// samples recorded until then), so a recorder that was kept waiting does not date sound late.
class SinkOnsets {
public:
    bool start() {
        const QByteArray description =
            "pulsesrc device=" + TestPulseServer::sinkName().toLatin1() +
            ".monitor latency-time=2000 buffer-time=500000 ! audioconvert ! "
            "audio/x-raw,format=S16LE,channels=1,rate=48000 ! appsink name=out sync=false";
        pipeline_ = gst::sink(gst_parse_launch(description.constData(), nullptr));
        if (!pipeline_)
            return false;
        gst::Owned<GstElement> out =
            gst::adopt(gst_bin_get_by_name(GST_BIN(pipeline_.get()), "out"));
        GstAppSinkCallbacks callbacks{};
        callbacks.new_sample = [](GstAppSink* sink, gpointer self) {
            static_cast<SinkOnsets*>(self)->take(sink);
            return GST_FLOW_OK;
        };
        gst_app_sink_set_callbacks(GST_APP_SINK(out.get()), &callbacks, this, nullptr);
        return gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING) !=
               GST_STATE_CHANGE_FAILURE;
    }
    ~SinkOnsets() {
        if (pipeline_)
            gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
    }
    std::vector<int64_t> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(onsets_, {});
    }

private:
    void take(GstAppSink* sink) {
        const int64_t arrived = OutputStage::steadyNowNs();
        const gst::Owned<GstSample> sample = gst::adopt(gst_app_sink_pull_sample(sink));
        GstBuffer* buffer = sample ? gst_sample_get_buffer(sample.get()) : nullptr;
        GstMapInfo map;
        if (!buffer || !gst_buffer_map(buffer, &map, GST_MAP_READ))
            return;
        const auto* samples = reinterpret_cast<const int16_t*>(map.data);
        const int64_t count = static_cast<int64_t>(map.size / sizeof(int16_t));
        std::lock_guard lock(mutex_);
        // The source numbers its samples, leaving out none it had to drop when it was late.
        const int64_t firstSample = GST_BUFFER_OFFSET_IS_VALID(buffer)
                                        ? static_cast<int64_t>(GST_BUFFER_OFFSET(buffer))
                                        : recorded_;
        recorded_ = firstSample + count;
        began_ = std::min(began_, arrived - sampleNs(recorded_));
        for (int64_t i = 0; i < count; ++i) {
            const int64_t at = began_ + sampleNs(firstSample + i);
            if (std::abs(int{samples[i]}) < Loud)
                continue;
            if (at - lastLoud_ > QuietNs)
                onsets_.push_back(at);
            lastLoud_ = at;
        }
        gst_buffer_unmap(buffer, &map);
    }

    static int64_t sampleNs(int64_t samples) { return samples * 1'000'000'000 / 48000; }

    gst::Owned<GstElement> pipeline_;
    std::mutex mutex_;
    int64_t recorded_ = 0;
    int64_t began_ = std::numeric_limits<int64_t>::max();
    std::vector<int64_t> onsets_;
    int64_t lastLoud_ = 0;
};

struct Reading {
    int64_t at;
    bool loud;
};

// Plays the movie once, reading the meter every millisecond; the readings from play to its end.
std::vector<Reading> playOnce(const QString& path) {
    BenchStage stage(1);
    stage.window.show();
    TMediaPlayer player;
    OpenOnStage(player, stage, path, QRect(0, 0, 640, 480));
    std::vector<Reading> readings;
    bool ended = false;
    QObject::connect(&player, &TMediaPlayer::OnNotify, [&ended] { ended = true; });
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&readings] {
        const OutputStage::Peaks peaks = OutputStage::instance().takePeaks();
        readings.push_back({OutputStage::steadyNowNs(), std::max(peaks.left, peaks.right) >= Loud});
    });
    OutputStage::instance().takePeaks();
    player.setNotify(true);
    tick.start();
    player.Play();
    RunUntil([&ended] { return ended; }, 20000);
    // What is still on its way to the sink.
    RunUntil([] { return false; }, 300);
    player.Close();
    return readings;
}

// The first loud reading of each burst.
std::vector<int64_t> meterOnsets(const std::vector<Reading>& readings) {
    std::vector<int64_t> onsets;
    int64_t lastLoud = 0;
    for (const Reading& r : readings) {
        if (!r.loud)
            continue;
        if (r.at - lastLoud > QuietNs)
            onsets.push_back(r.at);
        lastLoud = r.at;
    }
    return onsets;
}

} // namespace

int main(int argc, char** argv) {
    PrepareBenchEnvironment();
    TestEnvironment settings;
    QString failure;
    // First, before anything reads ALSA's or PulseAudio's configuration.
    const std::unique_ptr<TestPulseServer> server = TestPulseServer::start(&failure);
    QApplication app(argc, argv);
    if (!server) {
        std::printf("Meter against the sound: no PulseAudio server (%s)\n", qPrintable(failure));
        return 1;
    }
    const QString path = Fixture(FixtureKind::BurstsOnWhite);
    if (path.isEmpty())
        return 1;
    // Two busy threads per core unless told otherwise.
    bool given = false;
    const int asked = qEnvironmentVariableIntValue("KESTRUNE_BENCH_BUSY_THREADS", &given);
    const unsigned cores = given ? static_cast<unsigned>(std::max(asked, 0))
                                 : 2 * std::max(1u, std::thread::hardware_concurrency());
    std::printf("Meter against the sound: %s\n  Motion JPEG 640 x 480 at 25 fps, 100 ms bursts "
                "on white frames once a second; %d starts; %u busy threads beside it\n\n",
                qPrintable(path), starts(), cores);

    std::atomic<bool> busy{true};
    std::vector<std::thread> load;
    for (unsigned i = 0; i < cores; ++i)
        load.emplace_back([&busy] {
            volatile uint64_t spin = 0;
            while (busy.load(std::memory_order_relaxed))
                spin = spin + 1;
        });

    gst::ensureInitialized();
    SinkOnsets sink;
    if (!sink.start())
        qFatal("the sink's monitor cannot be recorded");
    // The recording settles before the first start.
    RunUntil([] { return false; }, 2000);
    std::vector<double> lags;
    std::vector<double> firstLags;
    double worstLead = 0;
    int missed = 0;
    int extra = 0;
    int darkReadings = 0;
    int bursts = 0;
    for (int start = 0; start < starts(); ++start) {
        sink.take();
        const std::vector<Reading> readings = playOnce(path);
        const std::vector<int64_t> heard = sink.take();
        const std::vector<int64_t> shown = meterOnsets(readings);
        bursts += static_cast<int>(heard.size());
        // Each burst heard pairs with the meter's first showing of it: the nearest one not
        // later than a second after.
        size_t next = 0;
        for (size_t b = 0; b < heard.size(); ++b) {
            const int64_t soundAt = heard[b];
            while (next < shown.size() && shown[next] < soundAt - 900'000'000)
                ++next, ++extra;
            if (next == shown.size() || shown[next] > soundAt + 900'000'000) {
                ++missed;
                continue;
            }
            const double lagMs = static_cast<double>(shown[next] - soundAt) / 1e6;
            ++next;
            if (lagMs < 0)
                worstLead = std::max(worstLead, -lagMs);
            if (qEnvironmentVariableIsSet("KESTRUNE_BENCH_TRACE"))
                std::printf("start %d burst %zu: %+.1f ms\n", start, b, lagMs);
            lags.push_back(lagMs);
            if (b == 0)
                firstLags.push_back(lagMs);
            for (const Reading& r : readings) {
                if (r.at >= soundAt + AllowedLagNs && r.at < soundAt + BurstNs - EdgeNs &&
                    !r.loud) {
                    ++darkReadings;
                    if (qEnvironmentVariableIsSet("KESTRUNE_BENCH_TRACE"))
                        std::printf("start %d burst %zu: silent at %.1f ms\n", start, b,
                                    static_cast<double>(r.at - soundAt) / 1e6);
                }
            }
        }
        extra += static_cast<int>(shown.size() - next);
    }
    busy = false;
    for (std::thread& t : load)
        t.join();

    std::sort(lags.begin(), lags.end());
    std::printf("%-46s %8d\n", "bursts played at the sink", bursts);
    std::printf("%-46s %8d\n", "bursts the meter missed", missed);
    std::printf("%-46s %8d\n", "meter showings with no sound at the sink", extra);
    std::printf("%-46s %8.1f   (goal: 0, never ahead)\n", "worst lead of the meter, ms", worstLead);
    std::printf("%-46s %8.1f   (goal: below 40)\n", "median lag of the meter, ms", Median(lags));
    std::printf("%-46s %8.1f\n", "worst lag of the meter, ms", lags.empty() ? 0.0 : lags.back());
    std::printf("%-46s %8.1f\n", "median lag at the first burst of a start, ms", Median(firstLags));
    std::printf("%-46s %8d   (goal: 0)\n", "silent readings while a burst played", darkReadings);
    return 0;
}
