/*
 * Moves a fake player through the player statuses and owes notifications the way the real one
 * does. Each notifying Play takes the next serial from lastPlay_ into pending_. Leaving Playing or
 * Held through setStatus has settle post that notification queued, while finishPlay emits it at
 * once. Opens are numbered by lastOpen_ and answered by OnOpened, either at once or when the test
 * calls finishOpen.
 */
#include "mediadouble.h"

#include <stdexcept>
#include <utility>

void MediaDouble::setStatus(PlayerStatus next) {
    if (next == status_)
        return;
    // The old status is kept to tell whether a play has just stopped going on; statusChanged is
    // emitted before the notification is posted.
    const PlayerStatus was = std::exchange(status_, next);
    Q_EMIT statusChanged(next);
    const auto playGoesOn = [](PlayerStatus status) {
        return status == PlayerStatus::Playing || status == PlayerStatus::Held;
    };
    if (playGoesOn(was) && !playGoesOn(next))
        settle();
}

void MediaDouble::finishPlay() {
    const quint64 play = pending_;
    // Clearing pending_ first means the change to Ended posts nothing, and the notification is
    // emitted here, right after the status change.
    pending_ = 0;
    if (status_ == PlayerStatus::Playing || status_ == PlayerStatus::Held)
        setStatus(PlayerStatus::Ended);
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
        setStatus(PlayerStatus::Closed);
        return;
    }
    failure_ = MediaFailure();
    rect_ = QRect(QPoint(0, 0), naturalSize);
    opened << fileName_;
    setStatus(PlayerStatus::Ready);
}

void MediaDouble::BeginOpen() {
    Close();
    // Close posts the answer of an open still under way with its old number. With opensLater off,
    // the new open then answers at once, so open 2 is told before the posted open 1 arrives.
    ++lastOpen_;
    setStatus(PlayerStatus::Opening);
    if (!opensLater)
        finishOpen();
}

void MediaDouble::finishOpen() {
    // A second call, or one made after Close, does nothing.
    if (status_ != PlayerStatus::Opening)
        return;
    openNow();
    Q_EMIT OnOpened(lastOpen_);
}

void MediaDouble::Close() {
    notify_.reset();
    failure_ = MediaFailure();
    const bool replacesOpen = status_ == PlayerStatus::Opening;
    setStatus(PlayerStatus::Closed);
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
    if (status_ == PlayerStatus::Ended)
        settle();
    else
        setStatus(PlayerStatus::Playing);
}

void MediaDouble::Stop() {
    notify_.reset();
    if (status_ == PlayerStatus::Playing || status_ == PlayerStatus::Held)
        setStatus(PlayerStatus::Paused);
    settle();
}

void MediaDouble::Pause() {
    if (status_ == PlayerStatus::Playing)
        setStatus(PlayerStatus::Held);
}

void MediaDouble::Resume() {
    if (status_ == PlayerStatus::Held)
        setStatus(PlayerStatus::Playing);
}

void MediaDouble::setDisplayRect(const QRect& rect) {
    if (isOpen())
        rect_ = rect;
}
