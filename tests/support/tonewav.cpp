/*
 * Writes a 16-bit PCM WAV file from sine segments played one after another, with the same sample
 * on every channel. All samples are computed first so that the header can carry the data size; the
 * header is then written, followed by the samples in little-endian order.
 */
#include "tonewav.h"

#include <QFile>
#include <QtEndian>
#include <cmath>
#include <vector>

namespace {

void putLittle16(QByteArray& bytes, quint16 value) {
    char raw[2];
    qToLittleEndian(value, raw);
    bytes.append(raw, 2);
}

void putLittle32(QByteArray& bytes, quint32 value) {
    char raw[4];
    qToLittleEndian(value, raw);
    bytes.append(raw, 4);
}

} // namespace

bool WriteToneWav(const QString& path, const QList<ToneSegment>& segments, int rate, int channels) {
    std::vector<qint16> samples;
    for (const ToneSegment& s : segments) {
        // Rounded, so 0.5 s at 48000 Hz is 24000 frames of channels samples each.
        const auto frames = static_cast<size_t>(std::llround(s.seconds * rate));
        // dBFS to amplitude: -6 dBFS gives 32767 × 10^-0.3 ≈ 16423.
        const double amplitude = 32767.0 * std::pow(10.0, s.dbfs / 20);
        const double phase = s.phaseDegrees * M_PI / 180;
        for (size_t i = 0; i < frames; ++i) {
            // Each segment starts again at i = 0 with its own phase, so a join is smooth only when
            // the phases are chosen to match.
            const double value = amplitude * std::sin(2 * M_PI * s.hz * double(i) / rate + phase);
            const auto sample = static_cast<qint16>(std::lround(value));
            for (int c = 0; c < channels; ++c)
                samples.push_back(sample);
        }
    }
    const auto dataBytes = static_cast<quint32>(samples.size() * sizeof(qint16));
    QByteArray header("RIFF");
    // The RIFF size counts everything after its own field: the 36 header bytes that follow plus
    // the data.
    putLittle32(header, 36 + dataBytes);
    header += "WAVEfmt ";
    putLittle32(header, 16);
    putLittle16(header, 1); // PCM
    putLittle16(header, static_cast<quint16>(channels));
    putLittle32(header, static_cast<quint32>(rate));
    // Two bytes a sample, so 48000 Hz stereo gives a byte rate of 192000 and a block align of 4.
    putLittle32(header, static_cast<quint32>(rate * channels * 2));
    putLittle16(header, static_cast<quint16>(channels * 2));
    putLittle16(header, 16);
    header += "data";
    putLittle32(header, dataBytes);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(header) != header.size())
        return false;
    std::vector<char> data(dataBytes);
    for (size_t i = 0; i < samples.size(); ++i)
        qToLittleEndian(samples[i], data.data() + 2 * i);
    return file.write(data.data(), dataBytes) == qint64(dataBytes);
}
