/*
 * Turns a measured loudness into a levelling gain and into display text; both treat an absent
 * loudness, one whose measured() is false, or a non-finite integrated level as no level, giving
 * unity gain and a dash.
 */
#include "core/loudnessrules.h"

#include <algorithm>
#include <cmath>

namespace {

const QString NoValue = QStringLiteral("-");

bool hasLevel(const std::optional<Loudness>& loudness) {
    return loudness && loudness->measured() && std::isfinite(loudness->integrated);
}

// One decimal, and never "-0.0": a value that rounds to zero reads "0.0".
QString oneDecimal(double value) {
    // Rounding first lets a value such as -0.04 become -0.0, which compares equal to zero and so
    // prints as 0.0.
    const double rounded = std::round(value * 10) / 10;
    return QString::number(rounded == 0 ? 0.0 : rounded, 'f', 1);
}

} // namespace

double LevellingGainDb(const std::optional<Loudness>& loudness, double targetLufs) {
    if (!hasLevel(loudness))
        return 0;
    // Example: target -23 and integrated -30 give 7 dB; a true peak of -3 cuts that to -1 - (-3) =
    // 2 dB.
    double gain = targetLufs - loudness->integrated;
    if (std::isfinite(loudness->truePeak))
        gain = std::min(gain, TruePeakCeilingDbtp - loudness->truePeak);
    return std::min(gain, MostLevellingDb);
}

double LevellingFactor(const std::optional<Loudness>& loudness, double targetLufs) {
    // Decibels to amplitude: 20 dB gives 10, 0 dB gives 1.
    return std::pow(10.0, LevellingGainDb(loudness, targetLufs) / 20);
}

QString LoudnessText(const std::optional<Loudness>& loudness, bool measuring) {
    if (measuring && !loudness)
        return QStringLiteral("測定中");
    return hasLevel(loudness) ? oneDecimal(loudness->integrated) + QStringLiteral(" LUFS")
                              : NoValue;
}

QString TruePeakText(const std::optional<Loudness>& loudness) {
    return hasLevel(loudness) && std::isfinite(loudness->truePeak)
               ? oneDecimal(loudness->truePeak) + QStringLiteral(" dBTP")
               : NoValue;
}

QString LoudnessRangeText(const std::optional<Loudness>& loudness) {
    return hasLevel(loudness) ? oneDecimal(loudness->range) + QStringLiteral(" LU") : NoValue;
}
