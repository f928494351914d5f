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
#include <vector>

namespace {

constexpr int Rate = 48000;
constexpr int WindowSamples = Rate / 100; // 10 ms
// About -40 dBFS: quieter than any tone of the fixtures, louder than the null sink's silence.
constexpr int SilentPeak = 328;
// The monitor delivers every 10 ms; a sample that arrives more than LostAfterMs after its time
// was lost on the way, and the recording takes up again DeliveryMs before its arrival.
constexpr double LostAfterMs = 80;
constexpr double DeliveryMs = 10;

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
    // The steady time of the first sample: the earliest that the arrival of any data allows (data
    // arrives after it is played, never before).
    double firstSampleMs = std::numeric_limits<double>::max();
    // The recording lost while the recorder fell behind, filled with silence.
    double lostMs = 0;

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
            firstSampleMs = std::min(firstSampleMs,
                                     arrived - 1000.0 * static_cast<double>(samples.size()) / Rate);
            // A recorder that falls behind on a loaded machine loses what the server could not
            // keep for it; the rest would then be timed early. What arrived late by more than
            // a delivery's jitter is a loss, heard as silence, so that later samples keep their
            // time.
            const double endMs =
                firstSampleMs + 1000.0 * static_cast<double>(samples.size()) / Rate;
            if (arrived - endMs > LostAfterMs) {
                const auto lost = static_cast<size_t>((arrived - endMs - DeliveryMs) * Rate / 1000);
                samples.insert(samples.end(), lost, 0);
                lostMs += 1000.0 * static_cast<double>(lost) / Rate;
            }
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
    if (recording_->lostMs > 0)
        qInfo("The recording lost %.0f ms while it fell behind.", recording_->lostMs);
}

QList<Stretch<int>> HeardSound::pitches(const QList<int>& asked, double minimumMs) const {
    std::vector<int16_t> samples;
    double first = 0;
    {
        std::lock_guard lock(recording_->mutex);
        samples = recording_->samples;
        first = recording_->firstSampleMs;
    }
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
        const double from = first + 1000.0 * static_cast<double>(at) / Rate;
        windows << Stretch<int>{heard, from, from + 1000.0 * WindowSamples / Rate};
    }
    return Merged(windows, minimumMs);
}
