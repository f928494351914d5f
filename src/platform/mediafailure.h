#pragma once

#include <QObject>
#include <QString>

// How the last command of a media player failed, or that it did not: the cause, of the kinds the
// player tells apart, and the text the operator reads (the file it concerns, the plug-ins found
// missing for it, and why, each on a line of its own). Callers show the text; the kind is for
// the log and the tests, and never changes what the operator reads.
struct MediaFailure {
    Q_GADGET
public:
    enum class Kind {
        None,
        // The file gave no answer in the time an open waits (a sleeping disk, a share gone away).
        NotAnswering,
        // The system would not let the file be read: missing, no permission, an input error.
        Unreadable,
        // Neither a picture nor a sound: an empty file, a still image, a movie cut after its
        // header.
        NothingPlayable,
        // Never opened: a special file (a FIFO, a folder, a device), a network playlist.
        Refused,
        // The player could not make or start its pipeline, or GStreamer gave no reason.
        Pipeline,
        // The file was cut while it played: the movie could not be played to its end.
        CutShort,
        // The sound's way out failed (the sound server went away).
        SoundLost,
        // GStreamer's own failures, by the domain of its error.
        Core,
        Library,
        Resource,
        Stream,
        // A GStreamer error of a domain of an element's own.
        OtherDomain,
    };
    Q_ENUM(Kind)

    Kind kind = Kind::None;
    QString text;

    explicit operator bool() const { return kind != Kind::None; }
    friend bool operator==(const MediaFailure&, const MediaFailure&) = default;
};
