/*
 * Presents Kestrune's sound output as a mixer with one device, one speakers destination and one
 * wave-out source. OutputMixer() holds the single device list, and each open() builds a fresh
 * OutputDevice. That device answers by fixed line and control ids. Its master volume goes to the
 * system's ALSA master when one is held, and otherwise to the output stage's master gain. Its wave
 * volume always goes to the stage's wave gain, and its peak meter takes the stage's heard peaks.
 */
#include "platform/outputmixer.h"

#include "platform/alsamaster.h"
#include "platform/outputstage.h"

#include <algorithm>
#include <cmath>

namespace {

// The output stage's own gains, as volumes from 0 to this.
constexpr uint32_t GainScaleMaximum = 65535;

constexpr uint32_t OutputDeviceId = 0;
// Line ids that lineControl tells apart, while the control ids below are what the value calls
// dispatch on; each set must stay distinct.
constexpr MixerId SpeakersLine = 0xFFFF0000;
constexpr MixerId WaveOutLine = 0x00000000;
constexpr MixerId MasterVolume = 1;
constexpr MixerId WaveVolume = 2;
constexpr MixerId WavePeakMeter = 3;

uint32_t gainToValue(double gain) {
    return static_cast<uint32_t>(std::lround(std::clamp(gain, 0.0, 1.0) * GainScaleMaximum));
}

// Values above the scale are capped, so the gain never exceeds 1; 32768 gives about 0.500008, so a
// round trip need not return the exact gain.
double valueToGain(uint32_t value) {
    return static_cast<double>(std::min(value, GainScaleMaximum)) / GainScaleMaximum;
}

// A peak magnitude (0 to 32768) as a signed meter value of that magnitude.
int32_t meterValue(int32_t magnitude) {
    // Full scale, 32768, does not fit in 32767, so it is reported as -32768, whose magnitude is
    // still 32768; 16000 stays 16000 and negatives become 0.
    return magnitude >= 32768 ? -32768 : std::max(magnitude, 0);
}

class OutputDevice : public MixerDevice {
public:
    // An empty name opens nothing, leaving the stage's own master gain in charge.
    explicit OutputDevice(const QString& systemMaster)
        : master_(systemMaster.isEmpty() ? nullptr : AlsaMaster::open(systemMaster)) {
        // The system's master attenuates already; the stage's own must not do so again.
        if (master_)
            OutputStage::instance().setMasterGain(1.0);
    }

    std::optional<uint32_t> deviceId() override { return OutputDeviceId; }

    std::optional<MixerLine> destinationLine(uint32_t destination) override {
        if (destination != 0)
            return std::nullopt;
        return MixerLine{0, 0, SpeakersLine, MixerComponentDstSpeakers, MixerTargetUndefined, 1};
    }

    std::optional<MixerLine> sourceLine(uint32_t destination, uint32_t source) override {
        if (destination != 0 || source != 0)
            return std::nullopt;
        return MixerLine{0, 0, WaveOutLine, MixerComponentSrcWaveOut, MixerTargetWaveOut, 0};
    }

    std::optional<MixerControl> lineControl(MixerId lineId, uint32_t controlType) override {
        const MixerBounds volume{0, GainScaleMaximum};
        // Must come before the next test, or a held master would be offered with the stage's 0 to
        // 65535 bounds while its values are in the system's range.
        if (lineId == SpeakersLine && controlType == MixerControlVolume && master_)
            return MixerControl{MasterVolume, controlType, {0, master_->maximum()}, master_->law()};
        if (lineId == SpeakersLine && controlType == MixerControlVolume)
            return MixerControl{MasterVolume, controlType, volume};
        if (lineId == WaveOutLine && controlType == MixerControlVolume)
            return MixerControl{WaveVolume, controlType, volume};
        if (lineId == WaveOutLine && controlType == MixerControlPeakMeter)
            return MixerControl{WavePeakMeter, controlType, MixerBounds::Signed(-32768, 32767)};
        return std::nullopt;
    }

    std::optional<uint32_t> unsignedValue(MixerId controlId) override {
        if (controlId == MasterVolume)
            return master_ ? master_->value() : gainToValue(OutputStage::instance().masterGain());
        if (controlId == WaveVolume)
            return gainToValue(OutputStage::instance().waveGain());
        return std::nullopt;
    }

    bool setUnsignedValue(MixerId controlId, uint32_t value) override {
        // With a system master, the result is only whether it took the value; the stage is left
        // untouched.
        if (controlId == MasterVolume && master_)
            return master_->setValue(value);
        if (controlId == MasterVolume)
            OutputStage::instance().setMasterGain(valueToGain(value));
        else if (controlId == WaveVolume)
            OutputStage::instance().setWaveGain(valueToGain(value));
        else
            return false;
        return true;
    }

    std::vector<uint32_t> channelValues(MixerId controlId) override {
        if (controlId == MasterVolume && master_)
            return master_->channelValues();
        // Every other control, including the stage's master gain, gets the base class's
        // per-channel handling.
        return MixerDevice::channelValues(controlId);
    }

    bool setChannelValues(MixerId controlId, const std::vector<uint32_t>& values) override {
        if (controlId == MasterVolume && master_)
            return master_->setChannelValues(values);
        return MixerDevice::setChannelValues(controlId, values);
    }

    std::optional<std::array<int32_t, 2>> signedValues(MixerId controlId) override {
        return signedValuesAt(controlId, OutputStage::steadyNowNs());
    }

    std::optional<std::array<int32_t, 2>> signedValuesAt(MixerId controlId,
                                                         int64_t steadyNs) override {
        if (controlId != WavePeakMeter)
            return std::nullopt;
        // Covers only the time since the previous reading, capped at now, so each call consumes
        // what it returns and a second call sees only newer sound.
        const OutputStage::Peaks peaks = OutputStage::instance().takePeaksUntil(steadyNs);
        return std::array<int32_t, 2>{meterValue(peaks.left), meterValue(peaks.right)};
    }

private:
    std::unique_ptr<AlsaMaster> master_;
};

} // namespace

OutputMixerDevices::OutputMixerDevices(QString systemMaster)
    : systemMaster_(std::move(systemMaster)) {}

uint32_t OutputMixerDevices::deviceCount() {
    return 1;
}

std::unique_ptr<MixerDevice> OutputMixerDevices::open(uint32_t index) {
    // Only index 0 exists, matching deviceCount.
    if (index != 0)
        return nullptr;
    return std::make_unique<OutputDevice>(systemMaster_);
}

std::optional<MixerCaps> OutputMixerDevices::capabilities(uint32_t deviceId) {
    if (deviceId != OutputDeviceId)
        return std::nullopt;
    return MixerCaps{1};
}

OutputMixerDevices& OutputMixer() {
    // Made on first call and kept for the program's life; each device it opens with a system
    // master sets the stage's master gain back to 1.
    static OutputMixerDevices devices(QStringLiteral("default"));
    return devices;
}
