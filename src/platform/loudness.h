#pragma once

#include <QMetaType>

// What a movie's sound measures by ITU-R BS.1770-4 / EBU R128: the integrated loudness (LUFS), the
// loudness range (LU) and the true peak (dBTP, the largest of the channels). A movie with no
// sound has none; one that could not be read or decoded has failed. A sound that stays below the
// absolute gate (silence) measures with an integrated loudness of minus infinity.
struct Loudness {
    enum class Kind { Measured, NoSound, Failed };
    Kind kind = Kind::Failed;
    double integrated = 0;
    double range = 0;
    double truePeak = 0;

    bool measured() const { return kind == Kind::Measured; }
    friend bool operator==(const Loudness&, const Loudness&) = default;
};

Q_DECLARE_METATYPE(Loudness)
