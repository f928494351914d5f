#pragma once

#include <gst/audio/audio-channels.h>

#include <array>
#include <vector>

// How a movie's sound is folded to the two channels Kestrune sends: stereo stays as it is, mono
// goes to both sides, and every other layout is folded with the standard downmix: the centre and
// the surrounds (side, rear and the rear centre, which goes half to each) at -3 dB into their
// sides, the front left and right of centre likewise, the top channels as the ones below them; the
// LFE is left out, as a stereo television has no subwoofer. Channels without positions (a
// container that does not tell) are taken in the usual order for their count.
//
// One row per output channel (left, right), one gain per input channel, in the input's order.
using DownmixMatrix = std::array<std::vector<float>, 2>;
DownmixMatrix DownmixToStereo(const std::vector<GstAudioChannelPosition>& input);

// The positions of a channel mask's channels in their order; for a mask of 0 (no positions), the
// usual positions for that many channels.
std::vector<GstAudioChannelPosition> ChannelPositions(int channels, guint64 mask);
