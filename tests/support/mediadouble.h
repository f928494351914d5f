#pragma once

#include "platform/mediadevice.h"

#include <QSet>
#include <QSize>
#include <QStringList>
#include <optional>

// A media player without media, for the sequencer and the playlist run: a file opens unless it is
// named broken, shows a movie of naturalSize, and plays until the test ends it with finishPlay().
// A background open answers before BeginOpen returns (a file that opens at once), or, with
// opensLater, when the test calls finishOpen().
// Like the real player it owes one notification per play: at its end, or posted after Stop,
// Close, a superseding Play or another open; and it goes through the same statuses, each change
// told by statusChanged as it happens.
class MediaDouble : public MediaDevice {
    Q_OBJECT
public:
    using MediaDevice::MediaDevice;

    QSet<QString> broken;
    QSize naturalSize{160, 120};
    // The files opened and played, in order.
    QStringList opened;
    QStringList played;
    // The file the device was last told it may open ahead.
    QString openedAhead;

    bool opensLater = false;
    // What playTimes answers while a device is open.
    PlayTimes times;

    // The movie playing now reaches its end.
    void finishPlay();
    // The background open under way answers.
    void finishOpen();
    bool opening() const { return status_ == PlayerStatus::Opening; }
    bool playing() const { return status_ == PlayerStatus::Playing; }
    bool held() const { return status_ == PlayerStatus::Held; }
    QString fileName() const { return fileName_; }
    QRect displayRectSet() const { return rect_; }

    void setFileName(const QString& path) override { fileName_ = path; }
    void setDisplay(QWidget* display) override { display_ = display; }
    QWidget* display() const override { return display_; }
    void BeginOpen() override;
    void Close() override;
    void Play() override;
    void Stop() override;
    void Pause() override;
    void Resume() override;
    PlayTimes playTimes() const override { return isOpen() ? times : PlayTimes{}; }
    QRect DisplayRect() const override { return isOpen() ? rect_ : QRect(); }
    void setDisplayRect(const QRect& rect) override;
    void setNotify(bool notify) override { notify_ = notify; }
    // The double shows no picture.
    void setKeepPicture(bool) override {}
    void prepareNext(const QString& path) override { openedAhead = path; }
    MediaFailure failure() const override { return failure_; }
    PlayerStatus status() const override { return status_; }
    quint64 lastPlay() const override { return lastPlay_; }
    quint64 lastOpen() const override { return lastOpen_; }

private:
    // Emits the change; a play that ends with its status has its notification posted.
    void setStatus(PlayerStatus next);
    // Posts the notification of a play still owed one.
    void settle();
    // Opens the file now, as a background open does as it answers.
    void openNow();

    QString fileName_;
    QWidget* display_ = nullptr;
    PlayerStatus status_ = PlayerStatus::Closed;
    MediaFailure failure_;
    std::optional<bool> notify_;
    QRect rect_;
    quint64 lastPlay_ = 0;
    // The play owed a notification, while Playing or Held; 0 when none.
    quint64 pending_ = 0;
    // Serial number of the latest open; while Opening, the open owed its answer.
    quint64 lastOpen_ = 0;
};
