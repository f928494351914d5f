/*
 * Builds the gain matrix that folds a movie's channels to stereo. ChannelPositions turns a channel
 * count and mask into one position per channel. DownmixToStereo then maps each position through
 * gainsOf to a left and a right gain, appending them so column i of the matrix belongs to input
 * channel i. A single channel gets gain 1 on both sides, and a mask that cannot be read leaves
 * every position NONE, which gainsOf gives no gain.
 */
#include "platform/downmix.h"

#include <cmath>

namespace {

// -3 dB.
const float Half = float(1 / std::sqrt(2.0));

// The gains of one input channel into the left and the right side.
std::array<float, 2> gainsOf(GstAudioChannelPosition position) {
    switch (position) {
    case GST_AUDIO_CHANNEL_POSITION_MONO:
        return {1, 1};
    case GST_AUDIO_CHANNEL_POSITION_FRONT_LEFT:
    case GST_AUDIO_CHANNEL_POSITION_WIDE_LEFT:
        return {1, 0};
    case GST_AUDIO_CHANNEL_POSITION_FRONT_RIGHT:
    case GST_AUDIO_CHANNEL_POSITION_WIDE_RIGHT:
        return {0, 1};
    case GST_AUDIO_CHANNEL_POSITION_FRONT_CENTER:
    case GST_AUDIO_CHANNEL_POSITION_TOP_FRONT_CENTER:
    case GST_AUDIO_CHANNEL_POSITION_TOP_CENTER:
    case GST_AUDIO_CHANNEL_POSITION_BOTTOM_FRONT_CENTER:
        return {Half, Half};
    case GST_AUDIO_CHANNEL_POSITION_REAR_CENTER:
    case GST_AUDIO_CHANNEL_POSITION_TOP_REAR_CENTER:
        // Half of Half is 0.5 (about -6 dB) on each side.
        return {Half * Half, Half * Half};
    case GST_AUDIO_CHANNEL_POSITION_FRONT_LEFT_OF_CENTER:
    case GST_AUDIO_CHANNEL_POSITION_REAR_LEFT:
    case GST_AUDIO_CHANNEL_POSITION_SIDE_LEFT:
    case GST_AUDIO_CHANNEL_POSITION_TOP_FRONT_LEFT:
    case GST_AUDIO_CHANNEL_POSITION_TOP_REAR_LEFT:
    case GST_AUDIO_CHANNEL_POSITION_TOP_SIDE_LEFT:
    case GST_AUDIO_CHANNEL_POSITION_BOTTOM_FRONT_LEFT:
    case GST_AUDIO_CHANNEL_POSITION_SURROUND_LEFT:
        return {Half, 0};
    case GST_AUDIO_CHANNEL_POSITION_FRONT_RIGHT_OF_CENTER:
    case GST_AUDIO_CHANNEL_POSITION_REAR_RIGHT:
    case GST_AUDIO_CHANNEL_POSITION_SIDE_RIGHT:
    case GST_AUDIO_CHANNEL_POSITION_TOP_FRONT_RIGHT:
    case GST_AUDIO_CHANNEL_POSITION_TOP_REAR_RIGHT:
    case GST_AUDIO_CHANNEL_POSITION_TOP_SIDE_RIGHT:
    case GST_AUDIO_CHANNEL_POSITION_BOTTOM_FRONT_RIGHT:
    case GST_AUDIO_CHANNEL_POSITION_SURROUND_RIGHT:
        return {0, Half};
    default:
        // The LFE channels, and positions that carry no sound of their own.
        return {0, 0};
    }
}

} // namespace

DownmixMatrix DownmixToStereo(const std::vector<GstAudioChannelPosition>& input) {
    DownmixMatrix matrix;
    // A lone channel goes to both sides at full gain whatever its position; a lone FRONT_CENTER,
    // which gainsOf would give only Half, also gets 1.
    if (input.size() == 1) {
        // Mono, whatever its one channel is called.
        matrix = {std::vector<float>{1}, std::vector<float>{1}};
        return matrix;
    }
    // Each row grows by one gain per input channel; an empty input gives two empty rows.
    for (const GstAudioChannelPosition position : input) {
        const std::array<float, 2> gains = gainsOf(position);
        matrix[0].push_back(gains[0]);
        matrix[1].push_back(gains[1]);
    }
    return matrix;
}

std::vector<GstAudioChannelPosition> ChannelPositions(int channels, guint64 mask) {
    // A count of zero or less has no channels to place.
    if (channels <= 0)
        return {};
    // A mask of 0 carries no positions, so GStreamer's fallback mask for the count is read
    // instead; for 2 channels that is the front left and right pair.
    if (mask == 0)
        mask = gst_audio_channel_get_fallback_mask(channels);
    std::vector<GstAudioChannelPosition> positions(static_cast<size_t>(channels),
                                                   GST_AUDIO_CHANNEL_POSITION_NONE);
    // One channel is mono whatever the mask says.
    if (channels == 1) {
        positions[0] = GST_AUDIO_CHANNEL_POSITION_MONO;
        return positions;
    }
    // When the mask cannot be read for this count, every position is set to NONE again, so the
    // result does not depend on what the failed call left in the array.
    if (!gst_audio_channel_positions_from_mask(channels, mask, positions.data()))
        std::fill(positions.begin(), positions.end(), GST_AUDIO_CHANNEL_POSITION_NONE);
    return positions;
}
