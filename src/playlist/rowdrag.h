#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QTimer>

class QMouseEvent;
class QTreeView;
class QWidget;

// Dragging a row of a list view with the left button to another place in it. A line shows the
// gap the row would be dropped into, and the list scrolls while the pointer is held at or beyond
// its top or bottom edge. The drag never leaves the view, so files dropped from outside still
// reach the window. A left press on the empty area below the last row is reported too.
class TRowDrag : public QObject {
    Q_OBJECT
public:
    explicit TRowDrag(QTreeView* view);
    ~TRowDrag() override;

    bool isDragging() const { return dragging_; }
    // Ends a drag without moving anything.
    void cancel();

Q_SIGNALS:
    // The row was dropped into that gap (0 above the first row, the row count below the last).
    void rowDropped(int from, int gap);
    void emptyAreaPressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool press(const QMouseEvent* event);
    bool move(const QMouseEvent* event);
    bool release(const QMouseEvent* event);
    // The row whose line holds viewport height y, or -1 below the last row.
    int rowAtY(int y) const;
    int rowCount() const;
    // The viewport's band of a row.
    QRect rowRect(int row) const;
    int gapAt(QPoint pos) const;
    void showGap(int gap);
    void scrollStep();

    QTreeView* view_;
    // The view's viewport, watched for the mouse. The filter is made a child of the view, so the
    // view's destruction deletes it only after the viewport: events the viewport gets meanwhile
    // reach the filter while the view is no list any more, and are told apart by this alone.
    QPointer<QWidget> viewport_;
    QWidget* line_;
    QTimer scrollTimer_;
    QPersistentModelIndex row_;
    QPoint pressedAt_;
    QPoint pointer_;
    bool dragging_ = false;
};
