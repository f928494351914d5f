#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <memory>

class TestPulseServer;

// One stretch of time, on the steady clock (std::chrono::steady_clock, in ms), in which one thing
// was heard or seen: a pitch in Hz (0 for silence, -1 for a sound of no pitch asked about), or a
// colour.
template <typename What> struct Stretch {
    What what{};
    double fromMs = 0;
    double toMs = 0;
    double lengthMs() const { return toMs - fromMs; }
};

// The steady clock's time now, in ms: the clock of every Stretch.
double SteadyNowMs();

// What a private PulseAudio server played, as a listener hears it: its null sink's monitor is
// recorded from the moment the recording starts, each sample timed on the steady clock, and the
// recording is read back as the pitches heard over time. The server must have been started for
// listening (TestPulseServer::start with listening on): its null sink then renders in small blocks
// as they are due and never takes back a block it has rendered, so the monitor hears what was
// played when it was played.
class HeardSound {
public:
    static std::unique_ptr<HeardSound> start(const TestPulseServer& server, QString* failure);
    ~HeardSound();
    HeardSound(const HeardSound&) = delete;
    HeardSound& operator=(const HeardSound&) = delete;

    // What was heard so far, told apart among these pitches, in stretches of at least minimumMs
    // (a shorter one is taken into its neighbour): every 10 ms, silence below a peak of about
    // -40 dBFS, else the pitch asked about that holds most of the sound, or -1 when none holds
    // half of it.
    QList<Stretch<int>> pitches(const QList<int>& asked, double minimumMs = 30) const;
    // How much the recording lost so far, in ms (a recorder or server kept from running on a
    // loaded machine): around a loss it is not known when what was heard was played.
    double lostMs() const;
    // The level of what was heard between two moments of the steady clock, as the peak of the
    // sine of the same power, in dBFS (a sine at -23 dBFS reads -23); minus infinity when nothing
    // was recorded then.
    double levelDb(double fromMs, double toMs) const;

private:
    HeardSound() = default;
    struct Recording;
    std::unique_ptr<Recording> recording_;
};

// Runs of the same value joined, and stretches shorter than minimumMs taken into the one before
// (at the start, the one after): for reading a timeline sampled every few milliseconds.
template <typename What>
QList<Stretch<What>> Merged(QList<Stretch<What>> stretches, double minimumMs) {
    const auto joinRuns = [](QList<Stretch<What>>& list) {
        QList<Stretch<What>> joined;
        for (const Stretch<What>& s : list) {
            if (!joined.isEmpty() && joined.last().what == s.what)
                joined.last().toMs = s.toMs;
            else
                joined << s;
        }
        list = joined;
    };
    joinRuns(stretches);
    for (qsizetype i = 0; i < stretches.size() && stretches.size() > 1;) {
        if (stretches[i].lengthMs() >= minimumMs) {
            ++i;
            continue;
        }
        if (i > 0)
            stretches[i - 1].toMs = stretches[i].toMs;
        else
            stretches[1].fromMs = stretches[0].fromMs;
        stretches.removeAt(i);
        joinRuns(stretches);
        i = 0;
    }
    return stretches;
}
