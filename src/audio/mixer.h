#pragma once

#include "audio/levelmath.h"
#include "platform/mixerapi.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// The one mixer device the level monitor works on and the three controls found on it: the master
// volume of the speakers destination, the wave-out line's volume and its peak meter. Filled once
// by TMixer::OpenMixer; a control never found has no ID, reads as 0 and ignores writes.
struct TMixerState {
    std::unique_ptr<MixerDevice> MixerHandle;
    // A wave-out volume control was found: the level display and the volume bars may act.
    bool MixerReady = false;
    std::optional<MixerId> PeakControlId;
    // Full-scale magnitude of the peak meter (a reading of this magnitude is 100 %).
    int32_t PeakRange = 0;
    std::optional<MixerId> MasterControlId;
    uint64_t MasterMax = 0;
    // How each volume scales the sound's amplitude, for the level meter's volume correction.
    VolumeLaw MasterLaw = VolumeLaw::Linear;
    std::optional<MixerId> WaveControlId;
    uint64_t WaveMax = 0;
    VolumeLaw WaveLaw = VolumeLaw::Linear;
};

struct PeakLevels {
    int32_t left = 0;
    int32_t right = 0;
};

// Both volumes exactly as found, channel by channel: what a playlist run gives back at its end.
struct VolumeSnapshot {
    std::vector<uint32_t> master;
    std::vector<uint32_t> wave;
};

// The program's one mixer: the device it holds open from the level meter's creation to the end,
// through which every volume is read or written. Made by the program's owner of its parts over the
// output stage's devices and handed to the level meter (which opens and closes it), the playlist
// window and the playlist run; a test makes one over a double of the devices. Until it is opened,
// and after it is closed, every read gives 0 or nothing and every write is dropped.
class TMixer {
public:
    explicit TMixer(MixerDeviceList& devices);
    ~TMixer();
    TMixer(const TMixer&) = delete;
    TMixer& operator=(const TMixer&) = delete;

    // Chooses the device with the most destinations (the lowest index among equals), keeps it
    // open and finds its controls. Reports ErrorCode 0 for each wave-out line without a peak meter
    // and goes on; reports ErrorCode 3 and ends at any other failure, keeping what it found so
    // far. Returns false after ErrorCode 3: the level meter window must then be hidden.
    bool OpenMixer();
    // Closes the device if one is held.
    void CloseMixer();

    const TMixerState& state() const { return MixerState; }

    // The peak meter's two channels, read now or as at a recent moment of the steady clock (ns);
    // no reading on failure or without a peak meter.
    std::optional<PeakLevels> ReadPeakLevels(std::optional<int64_t> atSteadyNs = std::nullopt);

    // Raw volumes; 0 on any failure.
    uint32_t ReadMasterRaw() const;
    uint32_t ReadWaveRaw() const;
    // Write a raw volume; dropped when the control cannot be read. Whoever changes a volume the
    // level meter did not set tells the meter, which shows the volumes.
    void WriteMasterRaw(uint32_t value);
    void WriteWaveRaw(uint32_t value);

    VolumeSnapshot TakeVolumes() const;
    // Writes the volumes taken; a volume that could not be read when taken is left alone.
    void GiveBackVolumes(const VolumeSnapshot& volumes);

    // The volume correction with the volumes as they are now.
    VolumeCorrection ReadVolumeCorrection(bool on) const;

    // Volumes as whole percents, 0 to 100 when read; writes take 0 upward (above 100 is full).
    int GetMasterVolume() const;
    int GetWaveVolume() const;
    void SetMasterVolume(int percent);
    void SetWaveVolume(int percent);

private:
    MixerDeviceList& devices_;
    TMixerState MixerState;
};
