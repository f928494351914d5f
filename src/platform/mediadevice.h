#pragma once

#include <QObject>
#include <QRect>
#include <QString>

class QWidget;

// What the playback sequencer needs of a media player: one movie file at a time, opened in the
// background (or, for a quick look at a file, synchronously), played asynchronously with one
// completion notification per play. The program's player is TMediaPlayer over GStreamer; tests
// drive the sequencer with a double of their own.
class MediaDevice : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // File opened by the next Open.
    virtual void setFileName(const QString& path) = 0;
    // Window the video is drawn in; nullptr: nothing is shown.
    virtual void setDisplay(QWidget* display) = 0;
    virtual QWidget* display() const = 0;
    // Closes an open device first; Error() is 0 on success, and the call returns normally.
    virtual void Open() = 0;
    // As Open, without waiting for the file: returns at once, and exactly one OnOpened follows,
    // with Error() saying how the open went, unless Close or another open comes first (then
    // none). Until then isOpen() is false.
    virtual void BeginOpen() = 0;
    // Nothing when no device is open.
    virtual void Close() = 0;
    // Returns at once; with Notify set, exactly one OnNotify follows (end, failure, Stop, Close).
    virtual void Play() = 0;
    // Stops play; a pending play notification then arrives.
    virtual void Stop() = 0;
    // Right after Open: 0, 0 and the natural size; after a set, the rectangle set.
    virtual QRect DisplayRect() const = 0;
    virtual void setDisplayRect(const QRect& rect) = 0;
    // One-shot flag of the next command: only Play notifies.
    virtual void setNotify(bool notify) = 0;
    // Code of the last command (0 = success) and its text.
    virtual int Error() const = 0;
    virtual QString ErrorMessage() const = 0;
    virtual bool isOpen() const = 0;
    // Serial number of the most recent Play with Notify set; a notification carries it.
    virtual quint64 lastPlay() const = 0;

Q_SIGNALS:
    // One completion notification, delivered on the interface thread.
    void OnNotify(quint64 play);
    // The open BeginOpen started has succeeded or failed; delivered on the interface thread.
    void OnOpened();
};
