#pragma once

#include <QLoggingCategory>

// One logging category per layer, silent but for warnings unless switched on, for example with
// QT_LOGGING_RULES="kestrune.*.debug=true", so a user's report can carry what happened. The
// platform layer has its own, kestrune.platform (platform/platformlog.h).
Q_DECLARE_LOGGING_CATEGORY(lcShow)     // kestrune.show: every change of the show's state
Q_DECLARE_LOGGING_CATEGORY(lcPlayback) // kestrune.playback: the sequencer and the stage
Q_DECLARE_LOGGING_CATEGORY(lcPlaylist) // kestrune.playlist: a playlist run
Q_DECLARE_LOGGING_CATEGORY(lcAudio)    // kestrune.audio: the meter and the analysis
Q_DECLARE_LOGGING_CATEGORY(lcApp)      // kestrune.app: start-up and the main window
