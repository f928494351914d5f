#pragma once

typedef struct _GstElement GstElement;

// Some files give their demuxer a pixel aspect ratio that is not positive (FFmpeg's AVI of
// uncompressed RGB reads as -1/1), which no converter accepts: the movie then fails with
// "Internal data stream error." though its frames are fine. Such a ratio is taken as its
// magnitude (1/1 when zero) on every demuxer that the playbin sets up.
void RepairDemuxedAspectRatios(GstElement* playbin);
