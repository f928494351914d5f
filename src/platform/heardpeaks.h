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
//
// A report can come late when the machine is busy. Until it comes, a source that has not fallen
// silent is taken to go on at its latest level for a short while, and a late report that belongs
// before the span of the reading after it is counted by that reading, so no reading shows a false
// silence and no sound goes unread.
class HeardPeaks {
public:
    // How long a source's latest level is taken to go on past its interval while the next report
    // is late.
    static constexpr int64_t LateReportNs = 60'000'000;

    // The source's sound from startNs up to endNs was heard with these peaks.
    void add(const void* source, int64_t startNs, int64_t endNs, ChannelPeaks peaks);
    // The source fell silent at the moment: nothing of it is heard after it.
    void silence(const void* source, int64_t atNs);
    // The loudest of what was heard during (fromNs, toNs], and of what was reported late from
    // before it and not read yet; a span that is empty or runs backwards reads the instant toNs.
    ChannelPeaks read(int64_t fromNs, int64_t toNs);
    // Forgets what had ended before the moment.
    void forgetBefore(int64_t atNs);

private:
    struct Interval {
        const void* source;
        int64_t startNs;
        int64_t endNs;
        ChannelPeaks peaks;
        // Counted by a reading already, so a late report is counted once outside its span.
        bool read = false;
    };
    struct Source {
        const void* source;
        // The end of the newest interval of its sound: only that one may go on.
        int64_t newestEndNs;
        bool silenced;
    };
    Source& sourceOf(const void* source);
    // Whether the interval is its source's newest and the source has not fallen silent, so its
    // level goes on while the next report is late.
    bool goesOn(const Interval& interval) const;

    std::vector<Interval> intervals_;
    std::vector<Source> sources_;
};
