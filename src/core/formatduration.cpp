#include "core/formatduration.h"

QString FormatDuration(int64_t ms) {
    // Only a damaged list holds a negative length; as a time it would read "-553:-10:-3.-953".
    if (ms < 0)
        return QString::number(ms);
    return QString::asprintf("%lld:%02lld:%02lld.%03lld", static_cast<long long>(ms / 3600000),
                             static_cast<long long>(ms % 3600000 / 60000),
                             static_cast<long long>(ms % 60000 / 1000),
                             static_cast<long long>(ms % 1000));
}
