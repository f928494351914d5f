/*
 * Defines the process-wide playback flags, starting idle with every flag cleared.
 */
#include "core/processflags.h"

TPlaybackState PlaybackState = Idle;
bool MovieActive = false;
bool MovieCued = false;
bool MoreItemsFollow = false;
bool AnalysisArmed = false;
bool StageShown = false;
