#include "platform/heardpeaks.h"

#include <algorithm>

namespace {

struct SourceEnd {
    const void* source;
    int64_t endNs;
};

} // namespace

void HeardPeaks::add(const void* source, int64_t startNs, int64_t endNs, ChannelPeaks peaks) {
    if (endNs > startNs)
        intervals_.push_back({source, startNs, endNs, peaks});
}

void HeardPeaks::silence(const void* source, int64_t atNs) {
    for (Interval& interval : intervals_) {
        if (interval.source == source) {
            interval.endNs = std::min(interval.endNs, atNs);
            interval.silenced = true;
        }
    }
    std::erase_if(intervals_, [](const Interval& i) { return i.endNs <= i.startNs; });
}

ChannelPeaks HeardPeaks::read(int64_t fromNs, int64_t toNs) {
    // Intervals end before their end instant, so the instant toNs is the span (toNs - 1, toNs].
    fromNs = std::min(fromNs, toNs - 1);
    // The newest end of each source's sound heard so far: only that interval may go on.
    std::vector<SourceEnd> newest;
    for (const Interval& interval : intervals_) {
        if (interval.startNs > toNs)
            continue;
        const auto known = std::ranges::find(newest, interval.source, &SourceEnd::source);
        if (known == newest.end())
            newest.push_back({interval.source, interval.endNs});
        else
            known->endNs = std::max(known->endNs, interval.endNs);
    }
    ChannelPeaks most;
    for (Interval& interval : intervals_) {
        if (interval.startNs > toNs)
            continue;
        int64_t endNs = interval.endNs;
        if (!interval.silenced &&
            std::ranges::find(newest, interval.source, &SourceEnd::source)->endNs == endNs)
            endNs += LateReportNs;
        const bool during = endNs > fromNs + 1;
        if (during || !interval.read) {
            most.left = std::max(most.left, interval.peaks.left);
            most.right = std::max(most.right, interval.peaks.right);
        }
        interval.read = true;
    }
    return most;
}

void HeardPeaks::forgetBefore(int64_t atNs) {
    std::erase_if(intervals_, [atNs](const Interval& i) { return i.endNs < atNs; });
}
