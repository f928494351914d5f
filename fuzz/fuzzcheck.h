#pragma once

// What every fuzz target needs: a failed check that libFuzzer reports with the input that made it,
// and folders for the files a target writes.

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <cstdio>
#include <cstdlib>

// The check's place is where it was called from, so a finding names the check that failed.
inline void Require(bool condition, const char* file = __builtin_FILE(),
                    int line = __builtin_LINE()) {
    if (!condition) {
        std::fprintf(stderr, "check failed at %s:%d\n", file, line);
        std::abort();
    }
}

// A folder template for a target's files. Each save syncs its file to the disk: the folders go to
// memory where the system has it there.
inline QString ScratchFolderTemplate() {
    const QString memory = QStringLiteral("/dev/shm");
    return (QFileInfo(memory).isWritable() ? memory : QDir::tempPath()) +
           QStringLiteral("/kestrune-fuzz-XXXXXX");
}
