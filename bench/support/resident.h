#pragma once

// The resident memory of this process in kilobytes, with what the allocator keeps free given back
// to the system first (malloc_trim), so that only memory in use counts.
double ResidentKb();
// What the allocator holds in use in kilobytes, over all its arenas: the program's live memory and
// the chunks glibc's per-thread caches keep.
double InUseKb();

#include "platform/allocator.h"
#include "support/testenv.h"

#include <QApplication>

// What a memory benchmark runs in, made in this order: the allocator as the program sets it up,
// the application, settings of its own, and a 320 x 240 stage without a display-mode switch.
struct MemoryBenchSetUp {
    MemoryBenchSetUp(int& argc, char** argv);

    // Before the application object and every thread.
    bool arenasLimited = (LimitAllocatorArenas(), true);
    QApplication app;
    TestEnvironment env;
};
