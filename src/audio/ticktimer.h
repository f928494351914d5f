#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>

// A timer for sampling at a fine interval without waking the program for every sample. It wakes
// at most about sixty times a second (or at its interval, when that is longer) and then gives
// every tick that fell due since, in order, each with the moment it was due at on the steady
// clock. A sampler that can read its source as of a recent moment thus takes the very samples
// it would have taken waking at every interval, for a fraction of the cost.
class TickTimer : public QObject {
    Q_OBJECT
public:
    explicit TickTimer(QObject* parent = nullptr);

    void setInterval(int ms);
    int interval() const { return intervalMs_; }
    bool isActive() const { return wake_.isActive(); }
    // The first tick falls due one interval after the start.
    void start();
    void stop();

Q_SIGNALS:
    // One tick, due at dueSteadyNs (std::chrono::steady_clock, in ns), which is never later than
    // now. moreFollow says that another tick comes at once, before anything is drawn, so a
    // receiver may leave the drawing to the last. A receiver may open a modal loop: the ticks
    // falling due meanwhile are given inside it.
    void timeout(qint64 dueSteadyNs, bool moreFollow);

private:
    void wake();

    QTimer wake_;
    int intervalMs_ = 0;
    int64_t nextDueNs_ = 0;
};

// The longest the timer sleeps between two wakes while its interval is shorter: a frame of a
// 60 Hz display, so what the ticks show still changes with every frame.
inline constexpr int TickWakeMs = 16;
// Ticks further behind than this when the timer wakes (the program was held up) are dropped.
inline constexpr int64_t TickBacklogNs = 1'000'000'000;

// The moment of the first tick to give at a wake, from the one due next: ticks due before now
// minus the backlog are skipped, whole intervals at a time.
int64_t FirstTickToGive(int64_t nextDueNs, int64_t nowNs, int64_t intervalNs, int64_t backlogNs);
