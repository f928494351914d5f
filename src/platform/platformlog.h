#pragma once

#include <QLoggingCategory>

// The platform layer's log (kestrune.platform), silent unless switched on, for example with
// QT_LOGGING_RULES="kestrune.*.debug=true". The layers above have theirs in core/log.h.
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
