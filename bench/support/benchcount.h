#pragma once

#include <QtGlobal>

// How many times a benchmark repeats what it measures: the number in that environment variable
// when it holds one above 0, else the benchmark's own.
inline int BenchCount(const char* variable, int byDefault) {
    bool given = false;
    const int asked = qEnvironmentVariableIntValue(variable, &given);
    return given && asked > 0 ? asked : byDefault;
}
