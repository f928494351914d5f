#pragma once

#include <QSize>

typedef struct _GstElement GstElement;

// The threads FFmpeg's video decoder is given for frames of that size: one for frames up to
// standard definition, which one thread decodes many times faster than they are shown, so
// threads of their own only add hand-overs between them (a wake-up for every frame of every
// thread); 0 (as many as the machine has cores) for larger frames, whose decoding needs them.
int DecoderThreadsFor(QSize frame);

// Sets the threads of every FFmpeg video decoder that the playbin sets up, from the frame size of
// the stream it is given, before the decoder opens. Never asks a decoder to skip frames.
void LimitDecoderThreads(GstElement* playbin);
