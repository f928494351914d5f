#include "mediadouble.h"

#include <stdexcept>
#include <utility>

void MediaDouble::finishPlay() {
    const quint64 play = pending_;
    pending_ = 0;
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
        error_ = 263;
        return;
    }
    error_ = 0;
    open_ = true;
    rect_ = QRect(QPoint(0, 0), naturalSize);
    opened << fileName_;
}

void MediaDouble::BeginOpen() {
    Close();
    pendingOpen_ = ++lastOpen_;
    if (!opensLater)
        finishOpen();
}

void MediaDouble::finishOpen() {
    const quint64 open = std::exchange(pendingOpen_, 0);
    if (open == 0)
        return;
    openNow();
    Q_EMIT OnOpened(open);
}

void MediaDouble::settleOpen() {
    if (const quint64 open = std::exchange(pendingOpen_, 0))
        QMetaObject::invokeMethod(
            this, [this, open] { Q_EMIT OnOpened(open); }, Qt::QueuedConnection);
}

void MediaDouble::Close() {
    settleOpen();
    notify_.reset();
    error_ = 0;
    settle();
    open_ = false;
}

void MediaDouble::Play() {
    if (!open_)
        throw std::runtime_error("no media device");
    settle();
    // Play notifies unless told otherwise for this one command.
    if (notify_.value_or(true))
        pending_ = lastPlay_ = lastPlay_ + 1;
    notify_.reset();
    played << fileName_;
}

void MediaDouble::Stop() {
    notify_.reset();
    settle();
}

void MediaDouble::setDisplayRect(const QRect& rect) {
    if (open_)
        rect_ = rect;
}

QString MediaDouble::ErrorMessage() const {
    return error_ ? QStringLiteral("%1: not a movie").arg(fileName_) : QString();
}
