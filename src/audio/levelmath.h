#pragma once

#include "platform/mixerapi.h"

#include <cstdint>

// The arithmetic of one level tick, in unsigned integers with truncating divisions.

// The volume correction: a level scaled by the amplitude gain of both volumes, so that it is the
// level that reaches the output.
struct VolumeCorrection {
    bool on = false;
    uint64_t master = 0;
    uint64_t wave = 0;
    uint64_t masterMax = 0;
    uint64_t waveMax = 0;
    VolumeLaw masterLaw = VolumeLaw::Linear;
    VolumeLaw waveLaw = VolumeLaw::Linear;
};

struct ChannelLevel {
    // The level in percent of full scale.
    int64_t percent = 0;
    // Lit segments, 0 to 9.
    int segments = 0;

    bool operator==(const ChannelLevel&) const = default;
};

// A magnitude scaled by the volumes' amplitude gains when the correction is on, truncated once at
// the end. A volume whose control was never found (its maximum is 0) does not take part.
uint64_t CorrectedLevel(uint64_t magnitude, const VolumeCorrection& correction);

// The left channel: the magnitude is held at full scale.
ChannelLevel LeftChannelLevel(int32_t reading, int32_t peakRange,
                              const VolumeCorrection& correction);
// The right channel: a magnitude of exactly full scale counts one less; a larger one is kept.
ChannelLevel RightChannelLevel(int32_t reading, int32_t peakRange,
                               const VolumeCorrection& correction);
