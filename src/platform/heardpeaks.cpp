/*
 * Keeps level intervals and, per source, where its newest interval ends and whether it was
 * silenced. add appends an interval and updates its source. silence cuts that source's intervals
 * short and marks it. read takes the loudest peaks over intervals overlapping the span, unread
 * ones, and a live source's newest interval up to LateReportNs past its end. forgetBefore prunes
 * both lists.
 */
#include "platform/heardpeaks.h"

#include <algorithm>
#include <limits>

HeardPeaks::Source& HeardPeaks::sourceOf(const void* source) {
    const auto known = std::ranges::find(sources_, source, &Source::source);
    if (known != sources_.end())
        return *known;
    // A new source starts at the lowest time, so its first interval's end becomes its newest.
    return sources_.emplace_back(Source{source, std::numeric_limits<int64_t>::min(), false});
}

void HeardPeaks::add(const void* source, int64_t startNs, int64_t endNs, ChannelPeaks peaks) {
    // An empty or backwards interval holds no sound.
    if (endNs <= startNs)
        return;
    intervals_.push_back({source, startNs, endNs, peaks});
    Source& heard = sourceOf(source);
    // A source heard again after its silence plays anew.
    if (heard.silenced)
        heard = {source, endNs, false};
    heard.newestEndNs = std::max(heard.newestEndNs, endNs);
}

void HeardPeaks::silence(const void* source, int64_t atNs) {
    for (Interval& interval : intervals_) {
        if (interval.source == source)
            interval.endNs = std::min(interval.endNs, atNs);
    }
    // Intervals cut to nothing are dropped.
    std::erase_if(intervals_, [](const Interval& i) { return i.endNs <= i.startNs; });
    const auto heard = std::ranges::find(sources_, source, &Source::source);
    if (heard != sources_.end())
        heard->silenced = true;
}

bool HeardPeaks::goesOn(const Interval& interval) const {
    const Source& heard = *std::ranges::find(sources_, interval.source, &Source::source);
    return !heard.silenced && heard.newestEndNs == interval.endNs;
}

ChannelPeaks HeardPeaks::read(int64_t fromNs, int64_t toNs) {
    // Intervals end before their end instant, so the instant toNs is the span (toNs - 1, toNs].
    fromNs = std::min(fromNs, toNs - 1);
    ChannelPeaks most;
    for (Interval& interval : intervals_) {
        if (interval.startNs > toNs)
            continue;
        // An interval [start, end) covers the span's first instant fromNs + 1 only when end >
        // fromNs + 1. A live source's newest interval also counts while its end is within
        // LateReportNs of that instant.
        const bool during = interval.endNs > fromNs + 1 ||
                            (interval.endNs + LateReportNs > fromNs + 1 && goesOn(interval));
        // An interval never read before is counted once even outside the span, if it started by
        // toNs.
        if (during || !interval.read) {
            most.left = std::max(most.left, interval.peaks.left);
            most.right = std::max(most.right, interval.peaks.right);
            interval.read = true;
        }
    }
    return most;
}

void HeardPeaks::forgetBefore(int64_t atNs) {
    // Sources are forgotten once their newest interval ended before the moment.
    std::erase_if(intervals_, [atNs](const Interval& i) { return i.endNs < atNs; });
    std::erase_if(sources_, [atNs](const Source& s) { return s.newestEndNs < atNs; });
}
