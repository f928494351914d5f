/*
 * Each category is enabled from info messages up; debug output needs a logging rule.
 */
#include "core/log.h"

Q_LOGGING_CATEGORY(lcShow, "kestrune.show", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlayback, "kestrune.playback", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlaylist, "kestrune.playlist", QtInfoMsg)
Q_LOGGING_CATEGORY(lcAudio, "kestrune.audio", QtInfoMsg)
Q_LOGGING_CATEGORY(lcApp, "kestrune.app", QtInfoMsg)
