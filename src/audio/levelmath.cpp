/*
 * Turns a peak meter reading into a percent and a number of lit segments, optionally first scaled
 * by the master and wave volume gains, which are multiplied as one 128-bit fraction and divided
 * only once at the end.
 */
#include "audio/levelmath.h"

#include <algorithm>

namespace {

using u128 = unsigned __int128;

// A product of volume gains as one exact fraction, so nothing is truncated before the end. A
// cubic volume on a scale too fine for the fraction (beyond 2^20 steps) is taken on a coarser one.
class Gain {
public:
    void times(uint64_t value, uint64_t maximum, VolumeLaw law) {
        value = std::min(value, maximum);
        if (law == VolumeLaw::Cubic) {
            // Halving both until maximum is below 2^20 lets its cube fit in 64 bits, below 2^60.
            while (maximum >= (uint64_t{1} << 20)) {
                value >>= 1;
                maximum >>= 1;
            }
            value = value * value * value;
            maximum = maximum * maximum * maximum;
        }
        reduce(value, maximum);
    }
    uint64_t of(uint64_t level) const {
        return static_cast<uint64_t>(u128{level} * numerator_ / denominator_);
    }

private:
    // Keeps the fraction within 128 bits: each factor is at most 2^64 and a level at most 2^33.
    void reduce(uint64_t value, uint64_t maximum) {
        numerator_ *= value;
        denominator_ *= maximum;
        // Dividing by the common factor keeps the fraction exact where possible; only after that
        // does the loop shift both halves, losing precision, until the denominator is below 2^90.
        const u128 divisor = gcd(numerator_, denominator_);
        if (divisor > 1) {
            numerator_ /= divisor;
            denominator_ /= divisor;
        }
        while (denominator_ >> 90) {
            numerator_ >>= 1;
            denominator_ >>= 1;
        }
    }
    static u128 gcd(u128 a, u128 b) {
        while (b != 0) {
            const u128 r = a % b;
            a = b;
            b = r;
        }
        return a;
    }

    u128 numerator_ = 1;
    u128 denominator_ = 1;
};

uint64_t magnitude(int32_t reading) {
    // Negated in 64 bits, so the most negative 32-bit reading still has a magnitude, 2^31.
    return reading < 0 ? uint64_t{0} - static_cast<uint64_t>(int64_t{reading})
                       : static_cast<uint64_t>(reading);
}

ChannelLevel levelOf(uint64_t corrected, int32_t peakRange) {
    const auto range = static_cast<uint64_t>(peakRange);
    ChannelLevel level;
    level.percent = static_cast<int64_t>(corrected * 100 / range);
    // With range 100 and corrected 50: percent 50, segments 50 * 9 / 100 + 1 = 5; any nonzero
    // level lights at least one, and full scale gives 10, held at 9 below.
    const uint64_t lit = corrected * 9 / range + (corrected != 0 ? 1 : 0);
    level.segments = static_cast<int>(std::min<uint64_t>(lit, 9));
    return level;
}

} // namespace

uint64_t CorrectedLevel(uint64_t level, const VolumeCorrection& correction) {
    if (!correction.on)
        return level;
    Gain gain;
    if (correction.masterMax != 0)
        gain.times(correction.master, correction.masterMax, correction.masterLaw);
    if (correction.waveMax != 0)
        gain.times(correction.wave, correction.waveMax, correction.waveLaw);
    return gain.of(level);
}

ChannelLevel LeftChannelLevel(int32_t reading, int32_t peakRange,
                              const VolumeCorrection& correction) {
    if (peakRange <= 0)
        return {};
    const uint64_t level = std::min(magnitude(reading), static_cast<uint64_t>(peakRange));
    return levelOf(CorrectedLevel(level, correction), peakRange);
}

ChannelLevel RightChannelLevel(int32_t reading, int32_t peakRange,
                               const VolumeCorrection& correction) {
    if (peakRange <= 0)
        return {};
    uint64_t level = magnitude(reading);
    // With range 100, a reading of 100 becomes 99 and shows 99 percent; a magnitude above the
    // range is not clamped.
    if (level == static_cast<uint64_t>(peakRange))
        level -= 1;
    return levelOf(CorrectedLevel(level, correction), peakRange);
}
