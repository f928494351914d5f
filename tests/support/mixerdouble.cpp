/*
 * Simulates mixer devices in memory for the audio mixer code: each device holds destination lines,
 * which hold source lines, and every line holds controls. open hands out a Handle that reads and
 * writes its owner's device by index, counts itself in openHandles and logs every write in writes.
 * A failure is injected per device by naming one call and the number of opens after which that
 * call fails. The free functions build lines, controls and a plain device, and compute line ids by
 * a fixed bit layout.
 */
#include "mixerdouble.h"

#include "audio/mixer.h"

class MixerDouble::Handle : public MixerDevice {
public:
    // openHandles counts live handles, so a test can check that every handle was released.
    Handle(MixerDouble& owner, uint32_t index) : owner_(owner), index_(index) {
        ++owner_.openHandles;
    }
    ~Handle() override { --owner_.openHandles; }

    std::optional<uint32_t> deviceId() override {
        // The device index itself serves as the id.
        if (fails(DoubleDevice::DeviceId))
            return std::nullopt;
        return index_;
    }

    std::optional<MixerLine> destinationLine(uint32_t destination) override {
        const std::vector<DoubleLine>& lines = device().destinations;
        // The line carries its own index, source 0, its id and its number of sources.
        if (destination >= lines.size() || lines[destination].infoFails)
            return std::nullopt;
        const DoubleLine& line = lines[destination];
        return MixerLine{destination,
                         0,
                         DestinationLineId(destination),
                         line.componentType,
                         line.targetType,
                         static_cast<uint32_t>(line.sources.size())};
    }

    std::optional<MixerLine> sourceLine(uint32_t destination, uint32_t source) override {
        const std::vector<DoubleLine>& lines = device().destinations;
        // Out-of-range indexes, and a source whose info is set to fail, all give no line.
        if (destination >= lines.size() || source >= lines[destination].sources.size())
            return std::nullopt;
        const DoubleLine& line = lines[destination].sources[source];
        if (line.infoFails)
            return std::nullopt;
        return MixerLine{destination,        source,          SourceLineId(destination, source),
                         line.componentType, line.targetType, 0};
    }

    std::optional<MixerControl> lineControl(MixerId lineId, uint32_t controlType) override {
        const DoubleLine* line = lineById(lineId);
        if (!line)
            return std::nullopt;
        // The first control of the asked type on the line is returned.
        for (const DoubleControl& control : line->controls) {
            if (control.type == controlType)
                return MixerControl{control.id, control.type, control.bounds, control.law};
        }
        return std::nullopt;
    }

    std::optional<uint32_t> unsignedValue(MixerId controlId) override {
        const DoubleControl* control = readable(controlId);
        if (!control)
            return std::nullopt;
        return control->value;
    }

    bool setUnsignedValue(MixerId controlId, uint32_t value) override {
        // The value is stored as given, and every successful write is logged in order as a
        // (control id, value) pair.
        DoubleControl* control = owner_.control(index_, controlId);
        if (!control)
            return false;
        control->value = value;
        owner_.writes.emplace_back(controlId, value);
        return true;
    }

    std::optional<std::array<int32_t, 2>> signedValues(MixerId controlId) override {
        const DoubleControl* control = readable(controlId);
        if (!control)
            return std::nullopt;
        return control->peaks;
    }

private:
    // The device is looked up through the owner on each call, so changes a test makes to its
    // devices after open are seen.
    DoubleDevice& device() { return owner_.devices[index_]; }

    bool fails(DoubleDevice::Call call) {
        const DoubleDevice& d = device();
        // The count is of opens, not calls, and is shared by all handles of the device. With
        // failingFromOpen 1, the first open works, but after a second open every handle of that
        // device fails the call, including the first one.
        return d.failing == call && owner_.opens_[index_] > d.failingFromOpen;
    }

    const DoubleLine* lineById(MixerId lineId) {
        const std::vector<DoubleLine>& lines = device().destinations;
        // Each destination's own id is checked before the ids of its sources.
        for (uint32_t d = 0; d < lines.size(); ++d) {
            if (DestinationLineId(d) == lineId)
                return &lines[d];
            for (uint32_t s = 0; s < lines[d].sources.size(); ++s) {
                if (SourceLineId(d, s) == lineId)
                    return &lines[d].sources[s];
            }
        }
        return nullptr;
    }

    DoubleControl* readable(MixerId controlId) {
        DoubleControl* control = owner_.control(index_, controlId);
        return control && !control->readFails ? control : nullptr;
    }

    MixerDouble& owner_;
    uint32_t index_;
};

MixerDouble::MixerDouble(DoubleDevices list)
    : devices(std::move(list)), opens_(devices.size(), 0) {}

uint32_t MixerDouble::deviceCount() {
    return static_cast<uint32_t>(devices.size());
}

std::unique_ptr<MixerDevice> MixerDouble::open(uint32_t index) {
    if (index >= devices.size())
        return nullptr;
    // Keeps a count for devices added to the list after construction.
    opens_.resize(devices.size(), 0);
    // The open is counted even when it is made to fail.
    ++opens_[index];
    const DoubleDevice& device = devices[index];
    if (device.failing == DoubleDevice::Open && opens_[index] > device.failingFromOpen)
        return nullptr;
    return std::make_unique<Handle>(*this, index);
}

std::optional<MixerCaps> MixerDouble::capabilities(uint32_t deviceId) {
    if (deviceId >= devices.size())
        return std::nullopt;
    const DoubleDevice& device = devices[deviceId];
    // Capabilities can be asked before any open; with failingFromOpen 0, they fail only once the
    // device has been opened.
    if (device.failing == DoubleDevice::Capabilities && opens_[deviceId] > device.failingFromOpen)
        return std::nullopt;
    return MixerCaps{static_cast<uint32_t>(device.destinations.size())};
}

DoubleControl* MixerDouble::control(uint32_t device, MixerId id) {
    if (device >= devices.size())
        return nullptr;
    // The first control with the id, in line order, wins.
    for (DoubleLine& destination : devices[device].destinations) {
        for (DoubleControl& control : destination.controls) {
            if (control.id == id)
                return &control;
        }
        for (DoubleLine& source : destination.sources) {
            for (DoubleControl& control : source.controls) {
                if (control.id == id)
                    return &control;
            }
        }
    }
    return nullptr;
}

MixerId DestinationLineId(uint32_t destination) {
    // Destination 1 gives 0xFFFF0001.
    return 0xFFFF0000u | destination;
}

MixerId SourceLineId(uint32_t destination, uint32_t source) {
    // Source 2 of destination 1 gives 0x00020001: the destination sits in the low 16 bits and the
    // source above it.
    return (source << 16) | destination;
}

DoubleControl Volume(MixerId id, uint32_t maximum, uint32_t value) {
    // Volume bounds run from 0 to maximum; peaks start at zero and reads succeed.
    return DoubleControl{id, MixerControlVolume, MixerBounds{0, maximum}, value, {0, 0}, false};
}

DoubleControl PeakMeter(MixerId id, int32_t minimum, int32_t maximum) {
    return DoubleControl{
        id, MixerControlPeakMeter, MixerBounds::Signed(minimum, maximum), 0, {0, 0}, false};
}

DoubleLine Line(uint32_t componentType, uint32_t targetType, std::vector<DoubleControl> controls,
                std::vector<DoubleLine> sources) {
    // Built lines never fail their info call.
    return DoubleLine{componentType, targetType, std::move(controls), std::move(sources), false};
}

DoubleDevice PlainDevice(MixerId master, MixerId wave, MixerId peak, uint32_t maximum) {
    DoubleDevice device;
    // One speakers destination with the master volume, holding one wave-out source with its own
    // volume and the peak meter.
    device.destinations.push_back(Line(MixerComponentDstSpeakers, MixerTargetUndefined,
                                       {Volume(master, maximum)},
                                       {Line(MixerComponentSrcWaveOut, MixerTargetWaveOut,
                                             {Volume(wave, maximum), PeakMeter(peak)})}));
    return device;
}

TMixer& UnopenedMixer() {
    // Built on the first call and shared by every caller; none is declared first, so it outlives
    // the TMixer that refers to it.
    static MixerDouble none;
    static TMixer mixer{none};
    return mixer;
}
