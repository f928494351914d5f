#pragma once

#include "platform/mediafailure.h"

#include <QObject>
#include <QRect>
#include <QString>

class QWidget;

// What the playback sequencer needs of a media player: one movie file at a time, opened in the
// background, played asynchronously with one completion notification per play. The program's player
// is TMediaPlayer over GStreamer; tests drive the sequencer with a double of their own.
class MediaDevice : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Where the device is. Closed: no file open (also after an open that failed). Opening: a
    // background open is under way. Ready: open, not played since. Playing: Play started it.
    // Paused: Stop stopped a play. Held: Pause holds a play where it is, its notification still
    // owed; Resume goes on with it. Ended: the movie played to its end (there is no rewind).
    // Failed: the open movie's stream failed. A play from Ended or Failed ends at once. Not named
    // Status: Xlib defines a macro of that name.
    enum class PlayerStatus { Closed, Opening, Ready, Playing, Paused, Ended, Failed, Held };
    Q_ENUM(PlayerStatus)

    // File opened by the next BeginOpen.
    virtual void setFileName(const QString& path) = 0;
    // Window the video is drawn in; nullptr: nothing is shown.
    virtual void setDisplay(QWidget* display) = 0;
    virtual QWidget* display() const = 0;
    // Closes an open device first and opens the file without waiting for it: exactly one OnOpened
    // follows (a double may answer before the call returns) with the open's serial number. While
    // that is still lastOpen(), failure() is empty when the file opened, else says why not; an open
    // that Close or another open replaced is answered too, and then the device belongs to whatever
    // replaced it. Until the answer the status is Opening.
    virtual void BeginOpen() = 0;
    // Nothing when no device is open.
    virtual void Close() = 0;
    // Returns at once; with Notify set, exactly one OnNotify follows (end, failure, Stop, Close).
    virtual void Play() = 0;
    // Stops play; a pending play notification then arrives.
    virtual void Stop() = 0;
    // Holds the play where it is, picture and sound, without ending it: no notification. Nothing
    // unless Playing.
    virtual void Pause() = 0;
    // Goes on with a held play from where it stood, the sound on the picture's time. Nothing
    // unless Held.
    virtual void Resume() = 0;
    // How far the open movie is and how long it is, in milliseconds; 0 where not known (no
    // device open, a file that does not tell). Never fails.
    struct PlayTimes {
        qint64 positionMs = 0;
        qint64 lengthMs = 0;
    };
    virtual PlayTimes playTimes() const = 0;
    // Right after Open: 0, 0 and the natural size; after a set, the rectangle set.
    virtual QRect DisplayRect() const = 0;
    virtual void setDisplayRect(const QRect& rect) = 0;
    // One-shot flag of the next command: only Play notifies.
    virtual void setNotify(bool notify) = 0;
    // One-shot flag of the next Close: the movie's last picture stays on the display until the
    // display is hidden or the next movie's picture takes its place, so that one movie follows
    // another without a black frame between them.
    virtual void setKeepPicture(bool keep) = 0;
    // The file the next BeginOpen is likely to open: the device may open it ahead, in the
    // background, drawing nothing and making no sound, so that the open then takes no time. An
    // empty path, or another file, lets go of the one opened ahead.
    virtual void prepareNext(const QString& path) { Q_UNUSED(path); }
    // What the operator is to be told of the last open beside a failure (that it plays without
    // sound), once; empty when nothing.
    virtual QString takeNotice() { return QString(); }
    // How the last command went: empty when it succeeded. A failure during play sets it too.
    virtual MediaFailure failure() const = 0;
    virtual PlayerStatus status() const = 0;
    // Open and ready: neither Closed nor Opening.
    bool isOpen() const {
        return status() != PlayerStatus::Closed && status() != PlayerStatus::Opening;
    }
    // Serial number of the most recent Play with Notify set; a notification carries it.
    virtual quint64 lastPlay() const = 0;
    // Serial number of the most recent open, Open or BeginOpen, counting up by one from 1; a
    // background open's OnOpened carries its own.
    virtual quint64 lastOpen() const = 0;

Q_SIGNALS:
    // Each change of status, delivered on the interface thread in the order of the changes, and
    // before the OnNotify or OnOpened that the same change brings.
    void statusChanged(MediaDevice::PlayerStatus status);
    // One completion notification, delivered on the interface thread.
    void OnNotify(quint64 play);
    // The open numbered open that BeginOpen started is over: it succeeded, failed or was
    // replaced. Delivered on the interface thread.
    void OnOpened(quint64 open);
};
