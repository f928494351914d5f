#include "platform/heardpeaks.h"

#include <algorithm>

void HeardPeaks::add(const void* source, int64_t startNs, int64_t endNs, ChannelPeaks peaks) {
    if (endNs > startNs)
        intervals_.push_back({source, startNs, endNs, peaks});
}

void HeardPeaks::silence(const void* source, int64_t atNs) {
    for (Interval& interval : intervals_) {
        if (interval.source == source)
            interval.endNs = std::min(interval.endNs, atNs);
    }
    std::erase_if(intervals_, [](const Interval& i) { return i.endNs <= i.startNs; });
}

ChannelPeaks HeardPeaks::loudest(int64_t fromNs, int64_t toNs) const {
    // Intervals end before their end instant, so the instant toNs is the span (toNs - 1, toNs].
    fromNs = std::min(fromNs, toNs - 1);
    ChannelPeaks most;
    for (const Interval& interval : intervals_) {
        if (interval.startNs <= toNs && interval.endNs > fromNs + 1) {
            most.left = std::max(most.left, interval.peaks.left);
            most.right = std::max(most.right, interval.peaks.right);
        }
    }
    return most;
}

void HeardPeaks::forgetBefore(int64_t atNs) {
    std::erase_if(intervals_, [atNs](const Interval& i) { return i.endNs < atNs; });
}
