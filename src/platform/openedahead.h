#pragma once

#include "platform/mediapipeline.h"

#include <QString>

#include <optional>

// The next row's movie, opened ahead (prepareNext) while the row before is on the stage: built and
// prerolled on a GStreamer thread, drawing into the never-shown window and unheard, its bus unread
// until the open that takes it. A file opened ahead is for the stage, whose display may not be
// set yet: the movie named on the command line opens while the windows are made.
class OpenedAhead {
public:
    OpenedAhead() = default;
    OpenedAhead(const OpenedAhead&) = delete;
    OpenedAhead& operator=(const OpenedAhead&) = delete;
    ~OpenedAhead();

    // Opens the file ahead; an empty path, or another file, lets go of the one opened before.
    // A special file is never opened.
    void prepare(const QString& file);
    // The pipeline opened ahead, when it is the file to open and draws as wanted (through the X
    // server or not); its open goes on as if it had just begun. Lets go of it otherwise. One whose
    // sound would not be heard is let go too, to be opened afresh: its sink failed, or its sound
    // device went away since it opened, or it found none where there was one before (the sound
    // server may be back).
    std::optional<MoviePipeline> take(const QString& file, bool drawsThroughX);
    void letGo();

private:
    MoviePipeline movie_;
    QString file_;
};
