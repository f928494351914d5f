/*
 * Turns a ScreenConfiguration into a flat list of 32-bit values and back. The list holds a version
 * mark, the screen's width, height and millimetre sizes, and a CRTC count. Then, for each CRTC, it
 * holds the id, mode, position, rotation, size, output count and outputs. Signed fields travel as
 * their bit patterns through unsignedOf and signedOf. Decoding reads through a Reader that fails
 * from the first missing value on, and also rejects a rotation above 16 bits, an output count
 * beyond the values left, or trailing values.
 */
#include "platform/xrandrrecord.h"

#include <cstddef>

namespace {

// The first value; a record of another layout is never read as this one.
constexpr std::uint32_t RecordVersion = 0x4b520001;

// Goes through int32_t so a negative value keeps its bit pattern: -5 is stored as 0xfffffffb,
// which signedOf turns back into -5.
std::uint32_t unsignedOf(int value) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
}

int signedOf(std::uint32_t value) {
    return static_cast<std::int32_t>(value);
}

// Reads the values in order; once one is missing every later read fails as well.
class Reader {
public:
    explicit Reader(const std::vector<std::uint32_t>& values) : values_(values) {}
    bool read(std::uint32_t* value) {
        if (next_ >= values_.size())
            return false;
        *value = values_[next_++];
        return true;
    }
    bool readInt(int* value) {
        std::uint32_t raw = 0;
        if (!read(&raw))
            return false;
        *value = signedOf(raw);
        return true;
    }
    bool atEnd() const { return next_ == values_.size(); }
    // Lets the decoder check a count read from the record against the values actually left before
    // looping over that many.
    std::size_t left() const { return values_.size() - next_; }

private:
    const std::vector<std::uint32_t>& values_;
    std::size_t next_ = 0;
};

} // namespace

std::vector<std::uint32_t> EncodeConfiguration(const ScreenConfiguration& configuration) {
    std::vector<std::uint32_t> values{RecordVersion,
                                      unsignedOf(configuration.width),
                                      unsignedOf(configuration.height),
                                      unsignedOf(configuration.widthMm),
                                      unsignedOf(configuration.heightMm),
                                      static_cast<std::uint32_t>(configuration.crtcs.size())};
    for (const CrtcSetting& crtc : configuration.crtcs) {
        values.insert(values.end(),
                      {static_cast<std::uint32_t>(crtc.crtc), static_cast<std::uint32_t>(crtc.mode),
                       unsignedOf(crtc.x), unsignedOf(crtc.y), crtc.rotation,
                       unsignedOf(crtc.width), unsignedOf(crtc.height),
                       static_cast<std::uint32_t>(crtc.outputs.size())});
        for (unsigned long output : crtc.outputs)
            values.push_back(static_cast<std::uint32_t>(output));
    }
    return values;
}

std::optional<ScreenConfiguration> DecodeConfiguration(const std::vector<std::uint32_t>& values) {
    Reader reader(values);
    ScreenConfiguration configuration;
    std::uint32_t version = 0;
    std::uint32_t crtcs = 0;
    if (!reader.read(&version) || version != RecordVersion ||
        !reader.readInt(&configuration.width) || !reader.readInt(&configuration.height) ||
        !reader.readInt(&configuration.widthMm) || !reader.readInt(&configuration.heightMm) ||
        !reader.read(&crtcs))
        return std::nullopt;
    for (std::uint32_t i = 0; i < crtcs; ++i) {
        CrtcSetting crtc;
        std::uint32_t id = 0, mode = 0, rotation = 0, outputs = 0;
        if (!reader.read(&id) || !reader.read(&mode) || !reader.readInt(&crtc.x) ||
            !reader.readInt(&crtc.y) || !reader.read(&rotation) || rotation > 0xffff ||
            !reader.readInt(&crtc.width) || !reader.readInt(&crtc.height) ||
            !reader.read(&outputs) || outputs > reader.left())
            return std::nullopt;
        crtc.crtc = id;
        crtc.mode = mode;
        // Cannot truncate, since rotations above 0xffff were already rejected while reading.
        crtc.rotation = static_cast<unsigned short>(rotation);
        // The output count was checked against left(), so every read here succeeds and its result
        // needs no check.
        for (std::uint32_t o = 0; o < outputs; ++o) {
            std::uint32_t output = 0;
            reader.read(&output);
            crtc.outputs.push_back(output);
        }
        configuration.crtcs.push_back(std::move(crtc));
    }
    // Leftover values mean the counts do not describe the record, for example one CRTC declared
    // but values for two written, so the whole record is rejected rather than half read.
    if (!reader.atEnd())
        return std::nullopt;
    return configuration;
}
