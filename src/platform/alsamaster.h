#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class QSocketNotifier;
typedef struct _snd_mixer snd_mixer_t;
typedef struct _snd_mixer_elem snd_mixer_elem_t;

#include "platform/mixerapi.h"

// The system's master volume: the "Master" playback volume of an ALSA device, which on sound
// server desktops is the server's output volume. Its raw values are the device's own steps from
// the bottom of its range (on a sound server 0 to 65536, the server's own volume), so a value
// read is the one the server holds and a value written back restores it exactly. Reads come from
// a cached value that the device's change events keep fresh, so they never wait for a sound
// server and can run a thousand times a second. Lives on the UI thread, whose event loop delivers
// the change events.
class AlsaMaster {
public:
    // The master of that ALSA device ("default": the system's), or null where there is none.
    static std::unique_ptr<AlsaMaster> open(const QString& device);
    ~AlsaMaster();
    AlsaMaster(const AlsaMaster&) = delete;
    AlsaMaster& operator=(const AlsaMaster&) = delete;

    // Steps above the bottom of the range; every channel at the loudest channel's level.
    uint32_t value() const { return value_; }
    // Sets every channel; values above the maximum set the maximum. False when the device refuses.
    bool setValue(uint32_t value);
    // Each channel's value, and setting them so; values above the maximum set the maximum.
    std::vector<uint32_t> channelValues() const { return channels_; }
    bool setChannelValues(const std::vector<uint32_t>& values);
    // The top of the range, in steps above its bottom.
    uint32_t maximum() const { return static_cast<uint32_t>(maximum_ - minimum_); }
    // Cubic on a sound server's device (PulseAudio's and PipeWire's ALSA plugins), linear on a
    // device of its own.
    VolumeLaw law() const { return law_; }

private:
    AlsaMaster(snd_mixer_t* mixer, snd_mixer_elem_t* element);
    void listen();
    void handleEvents();
    void refresh();
    // The channels the element has, in ALSA's order.
    std::vector<int> playbackChannels() const;

    snd_mixer_t* mixer_;
    snd_mixer_elem_t* element_;
    long minimum_ = 0;
    long maximum_ = 0;
    VolumeLaw law_ = VolumeLaw::Linear;
    // The last values set or seen: the loudest channel's, and each channel's.
    uint32_t value_ = 0;
    std::vector<uint32_t> channels_;
    std::vector<std::unique_ptr<QSocketNotifier>> notifiers_;
};
