#pragma once

// Keeps the memory the program frees from scattering over many allocator arenas. Every movie
// brings streaming threads of its own, and glibc gives threads arenas of their own (up to eight a
// core): what a play leaves free in them is seldom given back, so the resident memory grew by
// about 2 KB with each play over 600 plays. Two arenas keep that under 1 KB at no cost in
// playback CPU that the benchmarks can see. Called first thing, before any thread starts.
void LimitAllocatorArenas();
