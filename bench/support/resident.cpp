/*
 * Reads memory in two ways, resident pages from the kernel and allocator statistics, and builds
 * the fixed set-up the memory benchmarks run in.
 */
#include "support/resident.h"

#include "core/settingsstore.h"

#include <QFile>
#include <QList>

#include <malloc.h>
#include <unistd.h>

double ResidentKb() {
    malloc_trim(0);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second statm field is resident pages; 5000 pages of 4096 bytes give 20000 KB.
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / 1024 : 0;
}

double InUseKb() {
    return double(mallinfo2().uordblks) / 1024;
}

MemoryBenchSetUp::MemoryBenchSetUp(int& argc, char** argv) : app(argc, argv) {
    // The body runs after the members are built, so these settings come after the application and
    // the environment.
    PlayerSettings.DirectDrawUse = false;
    PlayerSettings.WinSizeX = 320;
    PlayerSettings.WinSizeY = 240;
}
