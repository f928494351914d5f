#pragma once

#include <algorithm>
#include <vector>

// The middle of a benchmark's figures (the upper middle of an even count); 0 for none.
inline double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::ranges::sort(values);
    return values[values.size() / 2];
}

// The figure a quarter of the way up; 0 for none. Where outside load only ever adds to a figure,
// the lower quarter shows the cost of the work itself better than the median.
inline double LowerQuartile(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::ranges::sort(values);
    return values[values.size() / 4];
}
