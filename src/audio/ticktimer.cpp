#include "audio/ticktimer.h"

#include "platform/outputstage.h"

#include <algorithm>

int64_t FirstTickToGive(int64_t nextDueNs, int64_t nowNs, int64_t intervalNs, int64_t backlogNs) {
    const int64_t oldest = nowNs - backlogNs;
    if (intervalNs <= 0 || nextDueNs >= oldest)
        return nextDueNs;
    const int64_t skipped = (oldest - nextDueNs + intervalNs - 1) / intervalNs;
    return nextDueNs + skipped * intervalNs;
}

TickTimer::TickTimer(QObject* parent) : QObject(parent) {
    wake_.setTimerType(Qt::PreciseTimer);
    connect(&wake_, &QTimer::timeout, this, &TickTimer::wake);
}

void TickTimer::setInterval(int ms) {
    intervalMs_ = std::max(ms, 1);
    wake_.setInterval(std::max(intervalMs_, TickWakeMs));
}

void TickTimer::start() {
    nextDueNs_ = OutputStage::steadyNowNs() + int64_t{intervalMs_} * 1'000'000;
    wake_.start();
}

void TickTimer::stop() {
    wake_.stop();
}

void TickTimer::wake() {
    const int64_t now = OutputStage::steadyNowNs();
    const int64_t interval = int64_t{intervalMs_} * 1'000'000;
    nextDueNs_ = FirstTickToGive(nextDueNs_, now, interval, TickBacklogNs);
    // A receiver's modal loop may wake the timer again, which then gives the ticks due by then;
    // this loop goes on from wherever that one stopped.
    while (wake_.isActive() && nextDueNs_ <= now) {
        const int64_t due = nextDueNs_;
        nextDueNs_ += interval;
        Q_EMIT timeout(due, nextDueNs_ <= now);
    }
}
