#pragma once

#include <QList>
#include <QString>

// A stretch of a test sound: a sine of that pitch and peak (dBFS, the same on every channel) for
// that long, starting at that phase (degrees).
struct ToneSegment {
    double seconds = 0;
    double dbfs = 0;
    double hz = 1000;
    double phaseDegrees = 0;
};

// Writes the segments one after another as a 16-bit PCM WAV file of that rate and channel count;
// false when it cannot be written. Sound only, made in a moment: for measures that need long
// stretches of sound (the EBU loudness test signals).
bool WriteToneWav(const QString& path, const QList<ToneSegment>& segments, int rate = 48000,
                  int channels = 2);
