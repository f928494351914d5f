/*
 * Defines lcPlatform; info and above show by default, debug does not.
 */
#include "platform/platformlog.h"

Q_LOGGING_CATEGORY(lcPlatform, "kestrune.platform", QtInfoMsg)
