#include "heardsound.h"

#include "pulseserver.h"

#include <QProcess>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int Rate = 48000;
constexpr int WindowSamples = Rate / 100; // 10 ms
// About -40 dBFS: quieter than any tone of the fixtures, louder than the null sink's silence.
constexpr int SilentPeak = 328;
// A recording that is from some point on always more than this much later than its samples'
// count says lost that much there; less is the jitter of its delivery.
constexpr double LostAfterMs = 40;

double steadyMs() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The share of the window's energy at that frequency (about 1 for a pure tone of it).
double shareAt(const int16_t* samples, int count, double hz, double energy) {
    const double coefficient = 2 * std::cos(2 * M_PI * hz / Rate);
    double s1 = 0;
    double s2 = 0;
    for (int i = 0; i < count; ++i) {
        const double s0 = samples[i] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    return energy > 0 ? 2 * power / (count * energy) : 0;
}

// One read of the recorder: when it arrived, and how many samples the recording held after it.
struct Read {
    double arrivedMs = 0;
    size_t samplesAfter = 0;
};

// When the samples of a recording were played: the first one's time, and from which sample on
// the ones after were played how much later than their count says, for what the recorder lost.
struct Timeline {
    double firstMs = 0;
    // Sample index and the time lost before it, in ms; in order, each later than the one before.
    std::vector<std::pair<size_t, double>> losses;
    double lostMs() const { return losses.empty() ? 0 : losses.back().second; }
    double timeOf(size_t sample) const {
        double lost = 0;
        for (const auto& [from, ms] : losses) {
            if (from > sample)
                break;
            lost = ms;
        }
        return firstMs + 1000.0 * static_cast<double>(sample) / Rate + lost;
    }
};

// Each read gives the earliest time the recording can have started, if nothing was lost before it
// (data arrives after it is played, never before). A read that arrived late only delays that
// estimate, and the reads after it bring it back; a loss (a recorder too slow on a loaded machine,
// whose server then drops what it could not keep) raises every estimate after it for good. So the
// least estimate of the reads from each one on steps up exactly where something was lost.
Timeline timelineOf(const std::vector<Read>& reads) {
    Timeline timeline;
    if (reads.empty())
        return timeline;
    std::vector<double> earliest(reads.size());
    double least = std::numeric_limits<double>::max();
    for (size_t i = reads.size(); i-- > 0;) {
        least = std::min(least, reads[i].arrivedMs -
                                    1000.0 * static_cast<double>(reads[i].samplesAfter) / Rate);
        earliest[i] = least;
    }
    timeline.firstMs = earliest.front();
    for (size_t i = 1; i < reads.size(); ++i) {
        const double lost = earliest[i] - timeline.firstMs;
        if (lost - timeline.lostMs() > LostAfterMs)
            timeline.losses.emplace_back(reads[i - 1].samplesAfter, lost);
    }
    return timeline;
}

} // namespace

double SteadyNowMs() {
    return steadyMs();
}

struct HeardSound::Recording {
    std::thread thread;
    std::atomic<bool> stopping = false;
    std::atomic<bool> started = false;
    std::atomic<bool> failed = false;
    mutable std::mutex mutex;
    std::vector<int16_t> samples;
    std::vector<Read> reads;

    void run(const QString& source) {
        QProcess parec;
        parec.start(QStringLiteral("parec"),
                    {QStringLiteral("--device=") + source, QStringLiteral("--format=s16le"),
                     QStringLiteral("--rate=%1").arg(Rate), QStringLiteral("--channels=1"),
                     QStringLiteral("--raw"), QStringLiteral("--latency-msec=10")});
        if (!parec.waitForStarted()) {
            failed = true;
            return;
        }
        QByteArray pending;
        while (!stopping) {
            if (!parec.waitForReadyRead(50)) {
                if (parec.state() != QProcess::Running) {
                    failed = true;
                    break;
                }
                continue;
            }
            const double arrived = steadyMs();
            pending += parec.readAllStandardOutput();
            const qsizetype whole = pending.size() / 2;
            std::lock_guard lock(mutex);
            const auto* data = reinterpret_cast<const int16_t*>(pending.constData());
            samples.insert(samples.end(), data, data + whole);
            pending.remove(0, whole * 2);
            reads.push_back({arrived, samples.size()});
            started = true;
        }
        parec.kill();
        parec.waitForFinished(2000);
    }
};

std::unique_ptr<HeardSound> HeardSound::start(const TestPulseServer&, QString* failure) {
    std::unique_ptr<HeardSound> heard(new HeardSound);
    heard->recording_ = std::make_unique<Recording>();
    Recording* recording = heard->recording_.get();
    const QString source = TestPulseServer::sinkName() + QStringLiteral(".monitor");
    recording->thread = std::thread([recording, source] { recording->run(source); });
    const double deadline = steadyMs() + 10000;
    while (!recording->started && !recording->failed && steadyMs() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!recording->started) {
        *failure = QStringLiteral("parec recorded nothing from ") + source;
        return nullptr;
    }
    return heard;
}

HeardSound::~HeardSound() {
    recording_->stopping = true;
    recording_->thread.join();
}

QList<Stretch<int>> HeardSound::pitches(const QList<int>& asked, double minimumMs) const {
    std::vector<int16_t> samples;
    Timeline timeline;
    {
        std::lock_guard lock(recording_->mutex);
        samples = recording_->samples;
        timeline = timelineOf(recording_->reads);
    }
    // What was lost is not known: a stretch of one pitch on both sides of a loss counts as heard
    // through it.
    if (timeline.lostMs() > 0)
        qInfo("The recording lost %.0f ms while it fell behind.", timeline.lostMs());
    QList<Stretch<int>> windows;
    for (size_t at = 0; at + WindowSamples <= samples.size(); at += WindowSamples) {
        const int16_t* window = samples.data() + at;
        double energy = 0;
        int peak = 0;
        for (int i = 0; i < WindowSamples; ++i) {
            energy += double(window[i]) * window[i];
            peak = std::max(peak, std::abs(int(window[i])));
        }
        energy /= WindowSamples;
        int heard = 0;
        if (peak >= SilentPeak) {
            heard = -1;
            double best = 0.5;
            for (const int hz : asked) {
                const double share = shareAt(window, WindowSamples, hz, energy);
                if (share > best) {
                    best = share;
                    heard = hz;
                }
            }
        }
        const double from = timeline.timeOf(at);
        windows << Stretch<int>{heard, from, from + 1000.0 * WindowSamples / Rate};
    }
    return Merged(windows, minimumMs);
}

double HeardSound::lostMs() const {
    std::lock_guard lock(recording_->mutex);
    return timelineOf(recording_->reads).lostMs();
}

double HeardSound::levelDb(double fromMs, double toMs) const {
    std::vector<int16_t> samples;
    Timeline timeline;
    {
        std::lock_guard lock(recording_->mutex);
        samples = recording_->samples;
        timeline = timelineOf(recording_->reads);
    }
    double energy = 0;
    size_t count = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double at = timeline.timeOf(i);
        if (at < fromMs || at >= toMs)
            continue;
        energy += double(samples[i]) * samples[i];
        ++count;
    }
    if (count == 0 || energy == 0)
        return -std::numeric_limits<double>::infinity();
    return 20 * std::log10(std::sqrt(2 * energy / double(count)) / 32768);
}
