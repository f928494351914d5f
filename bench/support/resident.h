#pragma once

// The resident memory of this process in kilobytes, with what the allocator keeps free given back
// to the system first (malloc_trim), so that only memory in use counts.
double ResidentKb();
// What the allocator holds in use in kilobytes, over all its arenas: the program's live memory and
// the chunks glibc's per-thread caches keep.
double InUseKb();
