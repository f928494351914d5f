#pragma once

typedef struct _GstMessage GstMessage;

// Gives every streaming task of the pipelines whose bus this is a thread of its own, ended when
// the task is. GStreamer's default pool keeps its threads for the next task: each play hands
// them other jobs (demuxing, queueing, finding types), and glibc's per-thread caches in them fill
// with chunks of every size those jobs use, which no trim can give back, so the resident memory
// grew with every play for hundreds of plays. A thread that ends with its play hands its cache
// back. For a bus's synchronous handler: acts on the message that announces a task.
void GiveTaskThreadOfItsOwn(GstMessage* message);
