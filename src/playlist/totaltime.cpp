/*
 * Overflow-checked steps of a 32-bit running total, widened to 64 bits before adding or clamping.
 */
#include "playlist/totaltime.h"

#include <algorithm>
#include <limits>

std::optional<int32_t> SteppedTotal(int32_t total, int64_t delta) {
    constexpr int32_t Lowest = std::numeric_limits<int32_t>::min();
    constexpr int32_t Highest = std::numeric_limits<int32_t>::max();
    // A total at either end may already have been pinned there, so it takes no further steps.
    if (total == Lowest || total == Highest)
        return std::nullopt;
    const int64_t result = int64_t{total} + delta;
    // Example: 2147483600 plus 100 gives 2147483700, which is above the highest value, so nothing
    // is returned.
    if (result < Lowest || result > Highest)
        return std::nullopt;
    return static_cast<int32_t>(result);
}

int32_t ClampedTotal(int64_t sum) {
    return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}
