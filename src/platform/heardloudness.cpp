/*
 * Measures loudness with libebur128 over what add receives between begin and end. begin clears the
 * state. add, called from streaming threads, checks the caps and creates the ebur128 state on the
 * first usable block, or changes its parameters when the layout changes, then feeds the samples.
 * end stops taking sound and reports through LoudnessOfState, or reports no sound when no frame
 * arrived. One mutex guards the state, and on_ is read before taking it so blocks are dropped
 * cheaply while off.
 */
#include "platform/heardloudness.h"

#include "platform/loudnessresult.h"
#include <gst/audio/audio.h>

#include <ebur128.h>

#include <cmath>

namespace {

// Integrated loudness, loudness range and true peak.
constexpr int Modes = EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK;

} // namespace

void HeardLoudness::Free::operator()(ebur128_state* state) const {
    // The library's destroy takes the address of the pointer.
    ebur128_destroy(&state);
}

HeardLoudness::HeardLoudness() = default;
HeardLoudness::~HeardLoudness() = default;

void HeardLoudness::begin() {
    std::lock_guard lock(mutex_);
    state_.reset();
    channels_ = 0;
    rate_ = 0;
    heard_ = false;
    on_ = true;
}

Loudness HeardLoudness::end() {
    std::lock_guard lock(mutex_);
    on_ = false;
    if (!state_ || !heard_)
        return Loudness{Loudness::Kind::NoSound};
    return LoudnessOfState(state_.get(), channels_);
}

void HeardLoudness::add(GstBuffer* buffer, GstCaps* caps) {
    // Checked before the caps are parsed, so nothing is done while off.
    if (!on_)
        return;
    GstAudioInfo info;
    // Only interleaved sound with at least one channel and a positive rate can be read.
    if (!buffer || !caps || !gst_audio_info_from_caps(&info, caps) || info.channels < 1 ||
        info.rate < 1 || GST_AUDIO_INFO_LAYOUT(&info) != GST_AUDIO_LAYOUT_INTERLEAVED)
        return;
    const GstAudioFormat format = GST_AUDIO_INFO_FORMAT(&info);
    // The four sample types the library has add functions for.
    if (format != GST_AUDIO_FORMAT_S16 && format != GST_AUDIO_FORMAT_S32 &&
        format != GST_AUDIO_FORMAT_F32 && format != GST_AUDIO_FORMAT_F64)
        return;
    std::lock_guard lock(mutex_);
    // Checked again under the lock, as end may have run since the first check.
    if (!on_)
        return;
    const auto channels = static_cast<unsigned>(info.channels);
    const auto rate = static_cast<unsigned long>(info.rate);
    if (!state_) {
        state_.reset(ebur128_init(channels, rate, Modes));
        if (!state_)
            return;
    } else if (channels != channels_ || rate != rate_) {
        // Another movie's layout: measured from here on, as the library allows.
        if (ebur128_change_parameters(state_.get(), channels, rate) != EBUR128_SUCCESS)
            return;
    }
    channels_ = channels;
    rate_ = rate;
    // A mono stream is weighted as dual mono, as if heard from both speakers.
    if (channels == 1)
        ebur128_set_channel(state_.get(), 0, EBUR128_DUAL_MONO);
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
        return;
    // Frames are bytes over bytes per frame: 4096 bytes of stereo S16 (4 bytes a frame) are 1024
    // frames.
    const size_t frames = map.size / (static_cast<size_t>(GST_AUDIO_INFO_BPF(&info)));
    switch (format) {
    case GST_AUDIO_FORMAT_S16:
        ebur128_add_frames_short(state_.get(), reinterpret_cast<const short*>(map.data), frames);
        break;
    case GST_AUDIO_FORMAT_S32:
        ebur128_add_frames_int(state_.get(), reinterpret_cast<const int*>(map.data), frames);
        break;
    case GST_AUDIO_FORMAT_F32:
        ebur128_add_frames_float(state_.get(), reinterpret_cast<const float*>(map.data), frames);
        break;
    default:
        ebur128_add_frames_double(state_.get(), reinterpret_cast<const double*>(map.data), frames);
        break;
    }
    gst_buffer_unmap(buffer, &map);
    // Only a block with at least one frame counts as sound for end.
    heard_ = heard_ || frames > 0;
}
