#pragma once

#include <cstdint>
#include <vector>

// The loudest sample magnitude per channel, 0 to 32768 in 16-bit units.
struct ChannelPeaks {
    int32_t left = 0;
    int32_t right = 0;
};

// What has been heard lately, as level intervals on the steady clock: each interval of a source's
// sound with its loudest samples. A reading asks for the loudest sound heard during a span of
// time, so a slow reader sees every sound however short, and a reader faster than the intervals
// sees the level of the sound playing at its moment rather than silence between two reports.
class HeardPeaks {
public:
    // The source's sound from startNs up to endNs was heard with these peaks.
    void add(const void* source, int64_t startNs, int64_t endNs, ChannelPeaks peaks);
    // The source fell silent at the moment: nothing of it is heard after it.
    void silence(const void* source, int64_t atNs);
    // The loudest of what was heard during (fromNs, toNs]; a span that is empty or runs backwards
    // reads the instant toNs.
    ChannelPeaks loudest(int64_t fromNs, int64_t toNs) const;
    // Forgets what had ended before the moment.
    void forgetBefore(int64_t atNs);

private:
    struct Interval {
        const void* source;
        int64_t startNs;
        int64_t endNs;
        ChannelPeaks peaks;
    };
    std::vector<Interval> intervals_;
};
