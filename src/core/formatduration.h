#pragma once

#include <QString>
#include <cstdint>

// A duration in milliseconds as "h:mm:ss.mmm"; the hours are not padded (0:01:23.456). A negative
// number is no duration and is shown as the number it is.
QString FormatDuration(int64_t ms);
