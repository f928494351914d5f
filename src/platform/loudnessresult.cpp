/*
 * Turns a libebur128 state into a Measured result. A range the library cannot give becomes 0, and
 * the true peak is the largest peak among the channels, in dB.
 */
#include "platform/loudnessresult.h"

#include <algorithm>
#include <cmath>

Loudness LoudnessOfState(ebur128_state* state, unsigned channels) {
    Loudness loudness{Loudness::Kind::Measured};
    ebur128_loudness_global(state, &loudness.integrated);
    if (ebur128_loudness_range(state, &loudness.range) != EBUR128_SUCCESS)
        loudness.range = 0;
    double peak = 0;
    for (unsigned c = 0; c < channels; ++c) {
        double channelPeak = 0;
        if (ebur128_true_peak(state, c, &channelPeak) == EBUR128_SUCCESS)
            peak = std::max(peak, channelPeak);
    }
    // A peak of 1.0 gives 0 dBTP and 0.5 about -6.02; a peak of 0 gives minus infinity.
    loudness.truePeak = 20 * std::log10(peak);
    return loudness;
}
