#pragma once

// A file source for GStreamer that waits before it opens its file, as a sleeping disk or a share
// that does not answer would: registered over the usual one for file URIs, it serves every file
// the test process opens after the wait set (none: 0, at once).
void UseSlowFileSource(int waitMs);
