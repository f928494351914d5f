#include "mediadouble.h"

#include <stdexcept>
#include <utility>

void MediaDouble::setStatus(Status next) {
    if (next == status_)
        return;
    const Status was = std::exchange(status_, next);
    Q_EMIT statusChanged(next);
    if (was == Status::Playing)
        settle();
}

void MediaDouble::finishPlay() {
    const quint64 play = pending_;
    pending_ = 0;
    if (status_ == Status::Playing)
        setStatus(Status::Ended);
    if (play)
        Q_EMIT OnNotify(play);
}

void MediaDouble::settle() {
    const quint64 play = pending_;
    pending_ = 0;
    if (play)
        QMetaObject::invokeMethod(
            this, [this, play] { Q_EMIT OnNotify(play); }, Qt::QueuedConnection);
}

void MediaDouble::openNow() {
    notify_.reset();
    if (broken.contains(fileName_)) {
        failure_ = {MediaFailure::Kind::Stream, QStringLiteral("%1: not a movie").arg(fileName_)};
        setStatus(Status::Closed);
        return;
    }
    failure_ = MediaFailure();
    rect_ = QRect(QPoint(0, 0), naturalSize);
    opened << fileName_;
    setStatus(Status::Ready);
}

void MediaDouble::BeginOpen() {
    Close();
    ++lastOpen_;
    setStatus(Status::Opening);
    if (!opensLater)
        finishOpen();
}

void MediaDouble::finishOpen() {
    if (status_ != Status::Opening)
        return;
    openNow();
    Q_EMIT OnOpened(lastOpen_);
}

void MediaDouble::Close() {
    notify_.reset();
    failure_ = MediaFailure();
    const bool replacesOpen = status_ == Status::Opening;
    setStatus(Status::Closed);
    // The open under way is answered, replaced, from the event loop.
    if (replacesOpen)
        QMetaObject::invokeMethod(
            this, [this, open = lastOpen_] { Q_EMIT OnOpened(open); }, Qt::QueuedConnection);
}

void MediaDouble::Play() {
    if (!isOpen())
        throw std::runtime_error("no media device");
    settle();
    // Play notifies unless told otherwise for this one command.
    if (notify_.value_or(true))
        pending_ = lastPlay_ = lastPlay_ + 1;
    notify_.reset();
    played << fileName_;
    // At the end there is nothing left to play: the play ends at once.
    if (status_ == Status::Ended)
        settle();
    else
        setStatus(Status::Playing);
}

void MediaDouble::Stop() {
    notify_.reset();
    if (status_ == Status::Playing)
        setStatus(Status::Paused);
    settle();
}

void MediaDouble::setDisplayRect(const QRect& rect) {
    if (isOpen())
        rect_ = rect;
}
