// The row drag of a list view ends with the view, whatever state it was in: its filter on the
// viewport never handles an event for a view that is being destroyed (the sanitizer build reports
// such a call as undefined behaviour).

#include "playlist/playlistmodel.h"
#include "playlist/rowdrag.h"

#include <QPointer>
#include <QScrollBar>
#include <QTreeView>
#include <QtTest>
#include <memory>

class TestRowDrag : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dragEndsWithItsView_data();
    void dragEndsWithItsView();
};

void TestRowDrag::dragEndsWithItsView_data() {
    QTest::addColumn<bool>("withWindow"); // the view goes with the window that holds it
    QTest::addColumn<bool>("dragging");   // a row is held at the bottom edge, scrolling the list

    QTest::newRow("view alone") << false << false;
    QTest::newRow("view alone, dragging") << false << true;
    QTest::newRow("with its window") << true << false;
    QTest::newRow("with its window, dragging") << true << true;
}

void TestRowDrag::dragEndsWithItsView() {
    QFETCH(bool, withWindow);
    QFETCH(bool, dragging);
    auto window = std::make_unique<QWidget>();
    window->resize(300, 200);
    QPointer<QTreeView> view = new QTreeView(window.get());
    view->setGeometry(0, 0, 300, 200);
    auto* model = new PlaylistModel(view);
    QList<PlaylistItem> rows;
    for (int i = 0; i < 50; ++i)
        rows << PlaylistItem{QString::number(i), {}};
    model->setItems(rows);
    view->setModel(model);
    QPointer<TRowDrag> drag = new TRowDrag(view);
    int dropped = 0;
    connect(drag, &TRowDrag::rowDropped, this, [&dropped] { ++dropped; });
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    QWidget* viewport = view->viewport();
    if (dragging) {
        const QPoint row = view->visualRect(model->index(0, 0)).center();
        const QPoint edge(row.x(), viewport->height() - 2);
        QTest::mousePress(viewport, Qt::LeftButton, {}, row);
        QTest::mouseMove(viewport, (row + edge) / 2);
        QTest::mouseMove(viewport, edge);
        QVERIFY(drag->isDragging());
        QTRY_VERIFY(view->verticalScrollBar()->value() > 0);
    }

    if (withWindow)
        window.reset();
    else
        delete view;
    QVERIFY(!view);
    QVERIFY(!drag);
    // Nothing of the drag is left to act: no scrolling step and no drop come later.
    QTest::qWait(200);
    QCOMPARE(dropped, 0);
}

QTEST_MAIN(TestRowDrag)
#include "tst_rowdrag.moc"
