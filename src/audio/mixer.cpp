/*
 * Opens the mixer device with the most destinations, finds its master volume, wave-out volume and
 * peak meter, and reads and writes those controls through the handle it keeps. OpenMixer opens
 * each device once only to compare destination counts, then reopens the winner and lets
 * findControls walk its destination lines and their source lines, storing each control's ID,
 * maximum and law in MixerState. The helpers below give 0, nothing or false whenever the handle or
 * a control ID is missing, so every method may be called before OpenMixer or after CloseMixer.
 */
#include "audio/mixer.h"

#include "audio/mixerrules.h"
#include "core/errorreport.h"

namespace {

// The open handle with the capabilities read through it; OpenMixer moves the handle out only for
// the device it keeps.
struct OpenedDevice {
    std::unique_ptr<MixerDevice> handle;
    MixerCaps caps;
};

// Opens a device and reads its capabilities through the ID the open device gives back.
std::optional<OpenedDevice> openDevice(MixerDeviceList& devices, uint32_t index) {
    // Any failed step gives nothing, and the handle opened so far is released as the unique_ptr
    // goes out of scope.
    std::unique_ptr<MixerDevice> handle = devices.open(index);
    if (!handle)
        return std::nullopt;
    const std::optional<uint32_t> id = handle->deviceId();
    if (!id)
        return std::nullopt;
    const std::optional<MixerCaps> caps = devices.capabilities(*id);
    if (!caps)
        return std::nullopt;
    return OpenedDevice{std::move(handle), *caps};
}

// Reports ErrorCode 3 and gives false, so each failure in OpenMixer is a single return.
bool setUpFailed() {
    ReportError(MixerSetUpFailed);
    return false;
}

// Takes the peak meter (when the line has one) and the volume of a wave-out line. False when the
// volume control is missing.
bool takeWaveOutLine(TMixerState& MixerState, MixerDevice& device, const MixerLine& line,
                     PeakLine kind) {
    const std::optional<MixerControl> peak = device.lineControl(line.lineId, MixerControlPeakMeter);
    // A meter without a positive full scale gives no level; it counts as missing.
    const int32_t range = peak ? PeakRangeOf(peak->bounds, kind) : 0;
    if (range > 0) {
        MixerState.PeakControlId = peak->controlId;
        MixerState.PeakRange = range;
    } else {
        ReportError(NoPeakMeter);
    }
    const std::optional<MixerControl> volume = device.lineControl(line.lineId, MixerControlVolume);
    if (!volume)
        return false;
    // The volume is taken even when the peak meter is missing, so a line without one still makes
    // the mixer ready for the volume bars.
    MixerState.WaveControlId = volume->controlId;
    MixerState.WaveMax = volume->bounds.maximum;
    MixerState.WaveLaw = volume->law;
    // MixerReady is set only here: a device with no wave-out line passes findControls but leaves
    // it false.
    MixerState.MixerReady = true;
    return true;
}

bool findControls(TMixerState& MixerState, MixerDevice& device, uint32_t destinations) {
    // Every destination line and each of its connected source lines is visited; a line or volume
    // that cannot be read ends the walk with false, leaving the IDs stored so far in MixerState.
    for (uint32_t d = 0; d < destinations; ++d) {
        const std::optional<MixerLine> line = device.destinationLine(d);
        if (!line)
            return false;
        // With several speaker destinations, or several wave-out lines below, each one found
        // overwrites the IDs stored before it, so the last in the walk is kept.
        if (line->componentType == MixerComponentDstSpeakers) {
            const std::optional<MixerControl> master =
                device.lineControl(line->lineId, MixerControlVolume);
            if (!master)
                return false;
            MixerState.MasterControlId = master->controlId;
            MixerState.MasterMax = master->bounds.maximum;
            MixerState.MasterLaw = master->law;
        }
        // A wave-out destination takes the destination rule for its meter's full scale and a
        // wave-out source the source rule.
        if (line->targetType == MixerTargetWaveOut &&
            !takeWaveOutLine(MixerState, device, *line, PeakLine::Destination))
            return false;
        for (uint32_t s = 0; s < line->connections; ++s) {
            const std::optional<MixerLine> source = device.sourceLine(d, s);
            if (!source)
                return false;
            if (source->targetType == MixerTargetWaveOut &&
                !takeWaveOutLine(MixerState, device, *source, PeakLine::Source))
                return false;
        }
    }
    return true;
}

uint32_t readRaw(const TMixerState& MixerState, const std::optional<MixerId>& control) {
    if (!MixerState.MixerHandle || !control)
        return 0;
    return MixerState.MixerHandle->unsignedValue(*control).value_or(0);
}

void writeRaw(TMixerState& MixerState, const std::optional<MixerId>& control, uint32_t value) {
    if (!MixerState.MixerHandle || !control)
        return;
    // The control is read before it is written, so one that cannot be read is never written.
    if (!MixerState.MixerHandle->unsignedValue(*control))
        return;
    MixerState.MixerHandle->setUnsignedValue(*control, value);
}

} // namespace

TMixer::TMixer(MixerDeviceList& devices) : devices_(devices) {}

TMixer::~TMixer() = default;

bool TMixer::OpenMixer() {
    // Resetting the whole state also releases any device held from an earlier call, so a second
    // OpenMixer starts from nothing.
    MixerState = {};
    MixerDeviceList& devices = devices_;

    std::optional<uint32_t> chosen;
    uint32_t most = 0;
    const uint32_t count = devices.deviceCount();
    // Each device is opened only for its count and released at the end of its iteration. The
    // strict comparison keeps the lowest index among equals: counts 2, 3, 3 choose index 1; no
    // devices, or none with a destination, leave nothing chosen.
    for (uint32_t index = 0; index < count; ++index) {
        const std::optional<OpenedDevice> device = openDevice(devices, index);
        if (!device)
            return setUpFailed();
        if (device->caps.destinations > most) {
            most = device->caps.destinations;
            chosen = index;
        }
    }
    if (!chosen)
        return setUpFailed();

    // The chosen device is opened again, and this handle is the one kept.
    std::optional<OpenedDevice> device = openDevice(devices, *chosen);
    if (!device)
        return setUpFailed();
    MixerState.MixerHandle = std::move(device->handle);
    if (!findControls(MixerState, *MixerState.MixerHandle, device->caps.destinations))
        return setUpFailed();
    return true;
}

void TMixer::CloseMixer() {
    MixerState.MixerHandle.reset();
}

// With a moment given, the meter is read as of that steady-clock time, such as a TickTimer tick's
// due time; the first two channel values are taken as left and right.
std::optional<PeakLevels> TMixer::ReadPeakLevels(std::optional<int64_t> atSteadyNs) {
    if (!MixerState.MixerHandle || !MixerState.PeakControlId)
        return std::nullopt;
    MixerDevice& device = *MixerState.MixerHandle;
    const MixerId meter = *MixerState.PeakControlId;
    const auto values =
        atSteadyNs ? device.signedValuesAt(meter, *atSteadyNs) : device.signedValues(meter);
    if (!values)
        return std::nullopt;
    return PeakLevels{(*values)[0], (*values)[1]};
}

uint32_t TMixer::ReadMasterRaw() const {
    return readRaw(MixerState, MixerState.MasterControlId);
}

uint32_t TMixer::ReadWaveRaw() const {
    return readRaw(MixerState, MixerState.WaveControlId);
}

void TMixer::WriteMasterRaw(uint32_t value) {
    writeRaw(MixerState, MixerState.MasterControlId, value);
}

void TMixer::WriteWaveRaw(uint32_t value) {
    writeRaw(MixerState, MixerState.WaveControlId, value);
}

namespace {

std::vector<uint32_t> readChannels(const TMixerState& MixerState,
                                   const std::optional<MixerId>& control) {
    if (!MixerState.MixerHandle || !control)
        return {};
    return MixerState.MixerHandle->channelValues(*control);
}

bool writeChannels(TMixerState& MixerState, const std::optional<MixerId>& control,
                   const std::vector<uint32_t>& values) {
    // An empty list, as readChannels gives for a volume it could not read, writes nothing; this is
    // how GiveBackVolumes leaves such a volume alone.
    if (!MixerState.MixerHandle || !control || values.empty())
        return false;
    return MixerState.MixerHandle->setChannelValues(*control, values);
}

} // namespace

VolumeSnapshot TMixer::TakeVolumes() const {
    return {readChannels(MixerState, MixerState.MasterControlId),
            readChannels(MixerState, MixerState.WaveControlId)};
}

void TMixer::GiveBackVolumes(const VolumeSnapshot& volumes) {
    writeChannels(MixerState, MixerState.MasterControlId, volumes.master);
    writeChannels(MixerState, MixerState.WaveControlId, volumes.wave);
}

// Bundles the flag, both raw volumes as read now, their maxima and their laws.
VolumeCorrection TMixer::ReadVolumeCorrection(bool on) const {
    return {on,
            ReadMasterRaw(),
            ReadWaveRaw(),
            MixerState.MasterMax,
            MixerState.WaveMax,
            MixerState.MasterLaw,
            MixerState.WaveLaw};
}

int TMixer::GetMasterVolume() const {
    return RawToPercent(ReadMasterRaw(), MixerState.MasterMax);
}

int TMixer::GetWaveVolume() const {
    return RawToPercent(ReadWaveRaw(), MixerState.WaveMax);
}

void TMixer::SetMasterVolume(int percent) {
    WriteMasterRaw(PercentToRaw(percent, MixerState.MasterMax));
}

void TMixer::SetWaveVolume(int percent) {
    WriteWaveRaw(PercentToRaw(percent, MixerState.WaveMax));
}
