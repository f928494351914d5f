#pragma once

#include <functional>

// main() of a benchmark that measures with a sound server (a private PulseAudio with a null sink)
// and without one (the fallback sink): each set-up in a child process of its own, since ALSA reads
// its configuration only once. In the child, measure runs with the sound set up, before it the
// application object is made (on an Xvfb of the child's own when onX). Returns the exit status.
int MeasureWithEachSoundSetUp(int argc, char** argv, const std::function<int()>& measure,
                              bool onX = false);
