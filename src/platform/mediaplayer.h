#pragma once

#include "platform/mediadevice.h"

#include <QObject>
#include <QRect>
#include <QString>
#include <cstdint>
#include <memory>
#include <stdexcept>

class QWidget;

// Raised by Play, Stop and Length when no device is open.
class MediaPlayerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The media player component over GStreamer: one movie file at a time, opened synchronously or in
// the background, played asynchronously with one completion notification per play.
//
// Video goes to the Display widget through an appsink and is painted scaled into DisplayRect
// (nearest-neighbour at whole-number magnifications); sound goes through the output stage.
class TMediaPlayer : public MediaDevice {
    Q_OBJECT
public:
    explicit TMediaPlayer(QObject* parent = nullptr);
    ~TMediaPlayer() override;

    // File opened by the next BeginOpen.
    void setFileName(const QString& path) override;
    QString fileName() const;

    // Window the video is drawn in; nullptr: nothing is shown. Takes effect at the next open, or at
    // once when a device is open.
    void setDisplay(QWidget* display) override;
    QWidget* display() const override;

    // Closes an open device first, then opens FileName in the background: the file's first look
    // and the preroll run on a GStreamer thread, and OnOpened follows (at the latest when the
    // open's wait is over, at once when a close or another open replaces it).
    void BeginOpen() override;
    // Nothing when no device is open.
    void Close() override;
    // Returns at once; with Notify set, exactly one OnNotify follows at the end or after a Stop.
    // Notify is on and Wait off unless set otherwise for this command. Every play owed a
    // notification gets exactly one: at the end of the stream, at a failure, after Stop, when a
    // later Play supersedes it, or when the device is closed (Close, BeginOpen); never after the
    // player is destroyed. Play at the end of the movie (there is no rewind) ends at once.
    void Play() override;
    // Stops play (the position is kept; Play goes on from there); a pending play notification
    // then arrives (aborted).
    void Stop() override;
    // The pipeline pauses where it is (the last frame stays shown, the sound stream stands) and
    // plays on from there at Resume; the pipeline's clock keeps picture and sound together.
    void Pause() override;
    void Resume() override;
    PlayTimes playTimes() const override;

    // Once opened: 0, 0 and the frame size (0 x 0 for a file without video); after a set,
    // the rectangle set. 0, 0, 0, 0 while no device is open.
    QRect DisplayRect() const override;
    // Scales the picture into that rectangle of the Display widget; nothing without video.
    void setDisplayRect(const QRect& rect) override;

    // Length in milliseconds; 0 while the file does not tell it.
    int32_t Length() const;
    // The position being played now, in milliseconds; 0 while it is not known.
    int32_t Position() const;

    // One-shot flag for the next command: only Play notifies; every other command waits.
    void setNotify(bool notify) override;
    void setKeepPicture(bool keep) override;
    void prepareNext(const QString& path) override;

    // How the last command went: empty on success, else the failure's kind and its text (the
    // file, the plug-ins found missing, then GStreamer's own message or the player's, or
    // "原因不明のｴﾗｰ" when there is none). A failure during play also sets it.
    MediaFailure failure() const override;
    // Closed, Opening while a background open is under way, then Ready, Playing, Paused, Ended or
    // Failed (a failure during play: the play ends, and any later play ends at once). Every
    // change is told by statusChanged.
    PlayerStatus status() const override;

    QString takeNotice() override;
    // Serial number of the most recent Play with Notify set (0 before the first); a completion
    // notification carries the serial of the play it ends.
    quint64 lastPlay() const override;
    quint64 lastOpen() const override;

Q_SIGNALS:
    // After each frame has been painted into the Display widget (drawn through the X server: as
    // it is handed to the server). Costs the interface thread an event a frame only while
    // something is connected to it.
    void framePainted();

protected:
    void connectNotify(const QMetaMethod& signal) override;
    void disconnectNotify(const QMetaMethod& signal) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};
