#pragma once

#include "platform/loudness.h"

#include <ebur128.h>

// What a libebur128 state that took a sound (in every mode: integrated, range and true peak) says
// of it: the integrated loudness, the loudness range (0 where it cannot be told) and the largest
// true peak of the channels.
Loudness LoudnessOfState(ebur128_state* state, unsigned channels);
