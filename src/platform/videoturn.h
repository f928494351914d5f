#pragma once

typedef struct _GstElement GstElement;

// A movie recorded on its side (a phone's, with a display rotation in its container: GStreamer's
// image-orientation tag) is shown turned as the tag says, so every frame the video sink gets, and
// the natural size read from it, is the turned picture: a 320 x 240 frame turned by 90 degrees is
// 240 x 320. Sets the playbin's video filter; a movie without the tag passes unchanged.
void TurnAsTagged(GstElement* playbin);
