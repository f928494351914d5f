#pragma once

#include "platform/loudness.h"

#include <QString>
#include <atomic>

// Measures the loudness of a movie's sound: the file is decoded as fast as it can be, the sound
// only (the picture is read from the container and dropped undecoded), and every sample goes
// through libebur128. Blocks until the end of the sound; for a worker thread. A raised `cancel`
// gives up at the next block of sound, as failed.
Loudness MeasureLoudness(const QString& path, const std::atomic<bool>* cancel = nullptr);
