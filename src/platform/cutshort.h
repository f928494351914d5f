#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <sys/types.h>

typedef struct _GstElement GstElement;
typedef struct _GstBus GstBus;
typedef struct _GstMessage GstMessage;

// A file as one look at it found it: which file it is, and how many bytes it held.
struct FileLength {
    dev_t device = 0;
    ino_t inode = 0;
    // -1: the file could not be looked at.
    qint64 size = -1;
};

FileLength LengthOf(const QByteArray& path);

// The file that was opened, not another put in its place since, now holds fewer bytes: whatever
// was written there (a copy started again, a file overwritten in place) cut the movie short.
bool CutWhilePlaying(const FileLength& atOpen, const FileLength& now);

// A movie whose file is cut while it plays reaches its end early, and GStreamer takes that for
// the movie's own end. The playbin's file is looked at as its source is made, and again at the
// end of its stream: a file cut meanwhile posts CutShortMessage on the bus just before the end.
void WatchForCutShort(GstElement* playbin);
// From the bus's sync handler, for every message.
void PostIfCutShort(GstBus* bus, GstMessage* message);

inline constexpr const char* CutShortMessage = "kestrune-cut-short";
