#pragma once

#include "platform/gstptr.h"

// The element at the end of Kestrune's sound: the sound server's sink, else ALSA's default
// device, else a null sink that still keeps to the clock. Choosing it opens the device, which
// talks to the sound server: only ever on a GStreamer thread, as a pipeline starts.
struct SoundSink {
    // A new element; nullptr when not even the null sink can be made.
    gst::Owned<GstElement> element;
    // A sound device (true) or the null sink (false).
    bool device = false;
};
SoundSink MakeSoundSink();

// To be called as a sink that has not played since it prerolled is about to play (on the thread
// that sets its pipeline playing, before the sink itself changes state): gives it a new stream
// on the sound server.
//
// A sound server's stream is made as the sink prerolls, and stays corked (silent) until play. Yet
// the PulseAudio client library counts the time of a stream that has never been uncorked as
// played, and the server's sink writes each sample at the place in the stream that its clock
// time gives: after a cue of N seconds (or a file opened N seconds ahead, or the N seconds
// between the open and the play) the first sample lands N seconds into a stream that the server
// starts playing from its beginning. With the pipeline's own clock, the sink then drops those N
// seconds as late; with the sink's clock, the movie is held up N seconds. A stream made as play
// starts begins at the beginning, in time with the pipeline's clock. Nothing for other sinks,
// whose time starts with play.
void StartStreamAfresh(GstElement* sink);
