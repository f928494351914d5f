#include "playlist/rowdrag.h"

#include "playlist/rowmoves.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTreeView>
#include <algorithm>

namespace {

constexpr int LineHeight = 2;
// How near the top or bottom edge the pointer scrolls the list, and how often.
constexpr int ScrollMargin = 8;
constexpr int ScrollIntervalMs = 60;

} // namespace

TRowDrag::TRowDrag(QTreeView* view)
    : QObject(view), view_(view), viewport_(view->viewport()), line_(new QWidget(viewport_)) {
    line_->setObjectName(QStringLiteral("DropLine"));
    line_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Drawn in the text's colour; left alone it would take the list's white background.
    line_->setBackgroundRole(QPalette::Text);
    line_->setAutoFillBackground(true);
    line_->hide();
    scrollTimer_.setInterval(ScrollIntervalMs);
    connect(&scrollTimer_, &QTimer::timeout, this, &TRowDrag::scrollStep);
    viewport_->installEventFilter(this);
}

TRowDrag::~TRowDrag() {
    if (viewport_)
        viewport_->removeEventFilter(this);
}

void TRowDrag::cancel() {
    dragging_ = false;
    row_ = QPersistentModelIndex();
    scrollTimer_.stop();
    line_->hide();
}

bool TRowDrag::eventFilter(QObject* watched, QEvent* event) {
    if (watched != viewport_)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return press(static_cast<QMouseEvent*>(event));
    case QEvent::MouseMove:
        return move(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease:
        return release(static_cast<QMouseEvent*>(event));
    default:
        return false;
    }
}

bool TRowDrag::press(const QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return false;
    cancel();
    const QPoint at = event->position().toPoint();
    if (rowAtY(at.y()) < 0) {
        Q_EMIT emptyAreaPressed();
        return false;
    }
    // Only a press that selects a row (not one beside the columns) can drag it.
    const QModelIndex index = view_->indexAt(at);
    if (index.isValid()) {
        row_ = index.siblingAtColumn(0);
        pressedAt_ = at;
    }
    return false;
}

bool TRowDrag::move(const QMouseEvent* event) {
    if (!row_.isValid() || !(event->buttons() & Qt::LeftButton))
        return false;
    pointer_ = event->position().toPoint();
    if (!dragging_ &&
        (pointer_ - pressedAt_).manhattanLength() >= QApplication::startDragDistance())
        dragging_ = true;
    if (dragging_) {
        showGap(gapAt(pointer_));
        const bool atEdge = pointer_.y() < ScrollMargin ||
                            pointer_.y() >= view_->viewport()->height() - ScrollMargin;
        if (atEdge && !scrollTimer_.isActive())
            scrollTimer_.start();
        else if (!atEdge)
            scrollTimer_.stop();
    }
    // The view would otherwise move the selection along with the pointer.
    return true;
}

bool TRowDrag::release(const QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return false;
    const bool dropped = dragging_ && row_.isValid();
    const int from = row_.row();
    const int gap = gapAt(event->position().toPoint());
    cancel();
    if (!dropped)
        return false;
    Q_EMIT rowDropped(from, gap);
    // The view would take the release for a click where it ends and select that place instead.
    return true;
}

int TRowDrag::rowAtY(int y) const {
    // Any column will do: the row is what counts, and x 0 always lies in some column.
    const QModelIndex index = view_->indexAt(QPoint(0, y));
    return index.isValid() ? index.row() : -1;
}

int TRowDrag::rowCount() const {
    return view_->model() ? view_->model()->rowCount(view_->rootIndex()) : 0;
}

QRect TRowDrag::rowRect(int row) const {
    // Every column of a row has the row's height: the first one gives it.
    return view_->visualRect(view_->model()->index(row, 0, view_->rootIndex()));
}

int TRowDrag::gapAt(QPoint pos) const {
    // Held beyond an edge, the pointer counts as over the row at that edge.
    const int y = std::clamp(pos.y(), 0, std::max(view_->viewport()->height() - 1, 0));
    const int row = rowAtY(y);
    const int count = rowCount();
    if (row < 0)
        return DropGap(row, false, count);
    return DropGap(row, y < rowRect(row).center().y(), count);
}

void TRowDrag::showGap(int gap) {
    const int count = rowCount();
    if (!DropMove(row_.row(), gap, count)) {
        line_->hide();
        return;
    }
    const int y = gap < count ? rowRect(gap).top() : rowRect(count - 1).bottom() + 1;
    line_->setGeometry(0, y - LineHeight / 2, view_->viewport()->width(), LineHeight);
    line_->show();
    line_->raise();
}

void TRowDrag::scrollStep() {
    if (!dragging_) {
        scrollTimer_.stop();
        return;
    }
    QScrollBar* bar = view_->verticalScrollBar();
    bar->setValue(bar->value() + (pointer_.y() < ScrollMargin ? -1 : 1));
    showGap(gapAt(pointer_));
}
