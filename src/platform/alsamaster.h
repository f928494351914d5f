#pragma once

#include "platform/mixerapi.h"

#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

// The system's master volume: the "Master" playback volume of an ALSA device, which on sound
// server desktops is the server's output volume. Its raw values are the device's own steps from
// the bottom of its range (on a sound server 0 to 65536, the server's own volume), so a value
// read is the one the server holds and a value written back restores it exactly.
//
// On a sound server's device every call into ALSA's mixer is a request to the server, which may be
// slow to answer, or stopped. So the mixer lives on a thread of its own: it opens the device, takes
// in its change events and makes the writes, and the interface only reads and sets a copy of the
// values. Reads never wait and can run a thousand times a second; a write is taken at once and made
// on the mixer's thread, the latest one first (one the device refuses leaves the value the device
// holds).
class AlsaMaster {
public:
    // The master of that ALSA device ("default": the system's), or null where there is none, or
    // where the device does not answer within the wait (its thread then lets it go once it does).
    static std::unique_ptr<AlsaMaster>
    open(const QString& device, std::chrono::milliseconds wait = std::chrono::milliseconds(2000));
    ~AlsaMaster();
    AlsaMaster(const AlsaMaster&) = delete;
    AlsaMaster& operator=(const AlsaMaster&) = delete;

    // Steps above the bottom of the range; every channel at the loudest channel's level.
    uint32_t value() const;
    // Sets every channel; values above the maximum set the maximum.
    bool setValue(uint32_t value);
    // Each channel's value, and setting them so; values above the maximum set the maximum.
    std::vector<uint32_t> channelValues() const;
    bool setChannelValues(const std::vector<uint32_t>& values);
    // The top of the range, in steps above its bottom.
    uint32_t maximum() const { return maximum_; }
    // Cubic on a sound server's device (PulseAudio's and PipeWire's ALSA plugins), linear on a
    // device of its own.
    VolumeLaw law() const { return law_; }

    // Shared with the mixer's thread, which may outlive the object.
    struct Shared;

private:
    explicit AlsaMaster(std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> shared_;
    uint32_t maximum_ = 0;
    VolumeLaw law_ = VolumeLaw::Linear;
};
