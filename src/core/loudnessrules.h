#pragma once

#include "platform/loudness.h"

#include <QString>
#include <optional>

// The targets the options offer, in LUFS: EBU R128's, ATSC A/85's and the usual one of the web.
inline constexpr int EbuTargetLufs = -23;
inline constexpr int AtscTargetLufs = -24;
inline constexpr int WebTargetLufs = -16;
// No levelled movie's true peak goes above this (EBU R128).
inline constexpr double TruePeakCeilingDbtp = -1.0;
// The most a quiet movie is raised: the output stage's volume goes no higher.
inline constexpr double MostLevellingDb = 20.0;

// The gain in dB that brings a movie to the target: target minus its integrated loudness, lowered
// where its true peak would go above the ceiling, at most MostLevellingDb. 0 (unity) for a movie
// that was not measured, has no sound or is silent.
double LevellingGainDb(const std::optional<Loudness>& loudness, double targetLufs);
// The same as a linear factor of the amplitude.
double LevellingFactor(const std::optional<Loudness>& loudness, double targetLufs);

// How a movie's loudness reads in the list and to a screen reader: "-18.3 LUFS"; 「測定中」 while
// it is measured; 「-」 with no sound, when silent, or when it could not be measured.
QString LoudnessText(const std::optional<Loudness>& loudness, bool measuring);
// "-1.2 dBTP" and "6.4 LU"; 「-」 where there is nothing to give.
QString TruePeakText(const std::optional<Loudness>& loudness);
QString LoudnessRangeText(const std::optional<Loudness>& loudness);
