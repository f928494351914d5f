/*
 * Caps glibc's allocator at two arenas for the whole process.
 */
#include "platform/allocator.h"

#include <malloc.h>

void LimitAllocatorArenas() {
    mallopt(M_ARENA_MAX, 2);
}
