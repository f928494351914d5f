#include "mediadouble.h"

#include <stdexcept>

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

void MediaDouble::Open() {
    Close();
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
    openingSerial_ = openSerial_;
    if (!opensLater)
        finishOpen();
}

void MediaDouble::finishOpen() {
    if (openingSerial_ == 0)
        return;
    openingSerial_ = 0;
    Open();
    Q_EMIT OnOpened();
}

void MediaDouble::Close() {
    ++openSerial_;
    openingSerial_ = 0;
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
