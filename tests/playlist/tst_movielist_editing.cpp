// The playlist window as an operator works it with mouse and keys: deleting exactly one row.

#include "core/hooks.h"
#include "playlist/blankset.h"
#include "playlist/movielist.h"
#include "playlist/movsetup.h"
#include "playlist/totaltime.h"
#include "support/modal.h"
#include "support/playlistwindow.h"
#include "support/testenv.h"

#include <QtTest>

namespace {

const QString Blank = QStringLiteral("空白");

QPoint rowCentre(const TMovieList& list, int index) {
    return list.ListView->visualItemRect(list.ListView->topLevelItem(index)).center();
}

// Selects a row as the operator does, with a click on it.
void clickRow(TMovieList& list, int index) {
    QTest::mouseClick(list.ListView->viewport(), Qt::LeftButton, {}, rowCentre(list, index));
}

QList<int> selectedRows(const TMovieList& list) {
    QList<int> rows;
    for (QTreeWidgetItem* item : list.ListView->selectedItems())
        rows << list.ListView->indexOfTopLevelItem(item);
    return rows;
}

} // namespace

class TestMovieListEditing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void deleteTakesExactlyOneRow_data();
    void deleteTakesExactlyOneRow();

private:
    std::unique_ptr<TestEnvironment> env_;
    TMovieList* list_ = nullptr;
};

void TestMovieListEditing::init() {
    env_ = std::make_unique<TestEnvironment>();
    TotalTime = 0;
    list_ = new TMovieList;
    MovieList = list_;
    BlankSet = new TBlankSet;
    MovSetup = new TMovSetup;
    list_->show();
    QVERIFY(QTest::qWaitForWindowExposed(list_));
    list_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(list_));
}

void TestMovieListEditing::cleanup() {
    delete MovSetup;
    delete BlankSet;
    delete list_;
    MovSetup = nullptr;
    BlankSet = nullptr;
    MovieList = list_ = nullptr;
    QCOMPARE(PendingModalActions(), 0);
    ClearModalActions();
    env_.reset();
}

void TestMovieListEditing::deleteTakesExactlyOneRow_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("left");

    QTest::newRow("two clicks, first row") << "clicks" << 0 << QStringList{"B", "C"};
    QTest::newRow("two clicks, middle row") << "clicks" << 1 << QStringList{"A", "C"};
    QTest::newRow("double click") << "double click" << 1 << QStringList{"A", "C"};
    QTest::newRow("last row, two clicks") << "clicks" << 2 << QStringList{"A", "B"};
}

void TestMovieListEditing::deleteTakesExactlyOneRow() {
    QFETCH(QString, how);
    QFETCH(int, selected);
    QFETCH(QStringList, left);

    list_->replaceRows({MovieRow(QStringLiteral("A"), 1000), MovieRow(QStringLiteral("B"), 2000),
                        MovieRow(QStringLiteral("C"), 4000)});
    clickRow(*list_, selected);
    QCOMPARE(selectedRows(*list_), QList<int>{selected});

    if (how == QLatin1String("double click")) {
        // As the window system delivers one: a click, then a press that is also a double click.
        QTest::mouseClick(list_->Delete, Qt::LeftButton);
        QTest::mouseDClick(list_->Delete, Qt::LeftButton);
        QTest::mouseRelease(list_->Delete, Qt::LeftButton);
    } else {
        QTest::mouseClick(list_->Delete, Qt::LeftButton);
        QTest::mouseClick(list_->Delete, Qt::LeftButton);
    }
    QCOMPARE(CaptionsOf(*list_), left);
    QVERIFY(selectedRows(*list_).isEmpty());
    const int total = 7000 - (1000 << selected);
    QCOMPARE(TotalTime, total);
    // Nothing is selected, so the next add goes to the end.
    QTest::mouseClick(list_->BlankAdd, Qt::LeftButton);
    QCOMPARE(CaptionsOf(*list_), left + QStringList{Blank});
}

QTEST_MAIN(TestMovieListEditing)
#include "tst_movielist_editing.moc"
