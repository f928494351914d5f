// The playlist window as an operator works it with mouse and keys: reordering by drag and by
// Ctrl+Up/Down with every hidden value kept, the keys for the buttons, double clicks, clearing the
// selection, duplicating a row, and deleting exactly one row.

#include "core/formatduration.h"
#include "playlist/blankset.h"
#include "playlist/movielist.h"
#include "playlist/movsetup.h"
#include "playlist/totaltime.h"
#include "support/modal.h"
#include "support/playlistwindow.h"
#include "support/testenv.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QString Blank = QStringLiteral("空白");

QPoint rowCentre(const TMovieList& list, int index) {
    return RowRect(list, index).center();
}

// Selects a row as the operator does, with a click on it.
void clickRow(TMovieList& list, int index) {
    QTest::mouseClick(list.ListView->viewport(), Qt::LeftButton, {}, rowCentre(list, index));
}

// Where a drag ends: the upper or lower half of a row, or the empty area below the last row.
QPoint dragTarget(const TMovieList& list, int row, const QString& part) {
    if (part == QLatin1String("below"))
        return RowRect(list, list.rowCount() - 1).bottomLeft() + QPoint(30, 20);
    const QRect rect = RowRect(list, row);
    return QPoint(rect.center().x(),
                  part == QLatin1String("upper") ? rect.top() + 2 : rect.bottom() - 2);
}

// Drags a row with the left button as a hand does: press, a few moves on the way, release.
void dragRow(TMovieList& list, int from, QPoint to) {
    QWidget* viewport = list.ListView->viewport();
    const QPoint start = rowCentre(list, from);
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    const QPoint step = (to - start) / 4;
    for (int i = 1; i < 4; ++i)
        QTest::mouseMove(viewport, start + step * i + QPoint(0, i == 1 ? 12 : 0));
    QTest::mouseMove(viewport, to);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
}

// A row as saving and loading it again gives it back.
PlaylistItem reloaded(const PlaylistItem& row) {
    return ItemFromRecord(*RecordFromItem(row));
}

// Rows unlike each other in their hidden values: a movie with display texts as the properties
// dialog leaves them, a blank with only its eight sub-items, a loaded blank with all fourteen.
QList<PlaylistItem> distinctRows() {
    PlaylistItem typed = MovieRow(QStringLiteral("/movies/番組.avi"), 90000);
    typed.subItems[SubShowSizeX] = QStringLiteral("6 4");
    typed.subItems[SubShowPosY] = QStringLiteral("-12");
    typed.subItems[SubMasterVol] = QStringLiteral("%");
    PlaylistItem second = MovieRow(QStringLiteral("/movies/second.mpg"), 61234);
    second.subItems[SubShowPosX] = QStringLiteral("-40");
    return {typed, BlankRow(2500), second, reloaded(BlankRow(3000)),
            MovieRow(QStringLiteral("/movies/last.mov"), 1000)};
}

} // namespace

class TestMovieListEditing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void reorderKeepsTheWholeRow_data();
    void reorderKeepsTheWholeRow();
    void dropLineShowsTheGap();
    void dragScrollsAtTheEdge();
    void keys_data();
    void keys();
    void doubleClickOpensProperties();
    void clearSelection_data();
    void clearSelection();
    void duplicate();
    void deleteTakesExactlyOneRow_data();
    void deleteTakesExactlyOneRow();

private:
    QString path(const QString& name) const { return dir_->filePath(name); }
    // Saves with Ctrl+S and loads the file back with Ctrl+O, answering the load question; the rows
    // come back as loading makes these.
    void saveAndLoadByKeys(const QList<PlaylistItem>& saved);
    void activateList();

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TestEnvironment> env_;
    int notices_ = 0;
    std::unique_ptr<PlaylistWindows> windows_;
    TMovieList* list_ = nullptr;
};

void TestMovieListEditing::init() {
    env_ = std::make_unique<TestEnvironment>();
    dir_ = std::make_unique<QTemporaryDir>();
    notices_ = 0;
    windows_ = ShowPlaylistWindows();
    QVERIFY(windows_);
    list_ = windows_->list.get();
    // A probe shows the opening notice first: none may happen here.
    connect(list_, &TMovieList::openingStarted, this, [this] { ++notices_; });
    activateList();
}

void TestMovieListEditing::cleanup() {
    windows_.reset();
    list_ = nullptr;
    const int pending = PendingModalActions();
    ClearModalActions();
    QCOMPARE(pending, 0);
    dir_.reset();
    env_.reset();
}

void TestMovieListEditing::activateList() {
    // The offscreen platform does not give the window back its activation when a dialog over it
    // closes, as a window manager does; the keys need it.
    list_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(list_));
}

void TestMovieListEditing::saveAndLoadByKeys(const QList<PlaylistItem>& saved) {
    const QString file = path(QStringLiteral("order.KSX"));
    ChooseFileInNextDialog(file);
    QTest::keyClick(list_->ListView, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(QFileInfo::exists(file));
    activateList();
    QStringList asked;
    PressOnNextModal(QStringLiteral("Yes"), &asked);
    ChooseFileInNextDialog(file);
    QSignalSpy over(list_, &TMovieList::loadOver);
    QTest::keyClick(list_->ListView, Qt::Key_O, Qt::ControlModifier);
    // The file is read in the background.
    QTRY_COMPARE(over.count(), 1);
    QVERIFY(asked.contains(QStringLiteral("現在あるリストが消滅しますがよろしいですか？")));
    QList<PlaylistItem> loaded;
    for (const PlaylistItem& row : saved)
        loaded << reloaded(row);
    QCOMPARE(list_->rows(), loaded);
}

void TestMovieListEditing::reorderKeepsTheWholeRow_data() {
    QTest::addColumn<int>("from");
    // A drag: "upper", "lower" (halves of row `to`) or "below"; keys: "keys" with `to` steps.
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("to");
    QTest::addColumn<QList<int>>("order");

    QTest::newRow("drag the first below the last row")
        << 0 << "below" << 0 << QList<int>{1, 2, 3, 4, 0};
    QTest::newRow("drag the last onto the first's upper half")
        << 4 << "upper" << 0 << QList<int>{4, 0, 1, 2, 3};
    QTest::newRow("drag down onto a lower half") << 1 << "lower" << 3 << QList<int>{0, 2, 3, 1, 4};
    QTest::newRow("drag up onto an upper half") << 3 << "upper" << 1 << QList<int>{0, 3, 1, 2, 4};
    QTest::newRow("drag onto its own lower half") << 2 << "lower" << 2 << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("drag into the gap just below it")
        << 2 << "upper" << 3 << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("Ctrl+Down twice") << 0 << "keys" << 2 << QList<int>{1, 2, 0, 3, 4};
    QTest::newRow("Ctrl+Up three times") << 4 << "keys" << -3 << QList<int>{0, 4, 1, 2, 3};
    QTest::newRow("Ctrl+Up at the top") << 0 << "keys" << -1 << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("Ctrl+Down at the end") << 4 << "keys" << 1 << QList<int>{0, 1, 2, 3, 4};
}

void TestMovieListEditing::reorderKeepsTheWholeRow() {
    QFETCH(int, from);
    QFETCH(QString, how);
    QFETCH(int, to);
    QFETCH(QList<int>, order);

    const QList<PlaylistItem> rows = distinctRows();
    list_->replaceRows(rows);
    // A total kept step by step, not the rows' sum: moving rows leaves it alone.
    list_->TotalTime = 123456;
    list_->AllTime->setText(FormatDuration(list_->TotalTime));
    clickRow(*list_, from);

    if (how == QLatin1String("keys")) {
        for (int i = 0; i < std::abs(to); ++i)
            QTest::keyClick(list_->ListView, to < 0 ? Qt::Key_Up : Qt::Key_Down,
                            Qt::ControlModifier);
    } else {
        dragRow(*list_, from, dragTarget(*list_, to, how));
    }

    QList<PlaylistItem> expected;
    for (int index : order)
        expected << rows[index];
    QCOMPARE(list_->rows(), expected);
    QCOMPARE(SelectedRows(*list_), QList<int>{static_cast<int>(order.indexOf(from))});
    QCOMPARE(list_->TotalTime, 123456);
    QCOMPARE(list_->AllTime->text(), FormatDuration(123456));
    QVERIFY(
        !list_->ListView->viewport()->findChild<QWidget*>(QStringLiteral("DropLine"))->isVisible());

    saveAndLoadByKeys(expected);
    QCOMPARE(list_->TotalTime, 90000 + 2500 + 61234 + 3000 + 1000);
}

void TestMovieListEditing::dropLineShowsTheGap() {
    list_->replaceRows(distinctRows());
    QWidget* viewport = list_->ListView->viewport();
    const auto* line = viewport->findChild<QWidget*>(QStringLiteral("DropLine"));
    QVERIFY(line);
    const QPoint start = rowCentre(*list_, 0);
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    QTest::mouseMove(viewport, start + QPoint(0, 12));

    // Over the third row's lower half: a dark line on the border between the third and fourth.
    QTest::mouseMove(viewport, dragTarget(*list_, 2, QStringLiteral("lower")));
    QVERIFY(line->isVisible());
    const int border = RowRect(*list_, 3).top();
    QVERIFY(qAbs(line->geometry().center().y() - border) <= 1);
    QCOMPARE(line->width(), viewport->width());
    const QImage shown = viewport->grab().toImage();
    QVERIFY2(qGray(shown.pixel(300, line->geometry().center().y())) < 100, "the line is not drawn");

    // Where the row would stay, no line.
    QTest::mouseMove(viewport, dragTarget(*list_, 1, QStringLiteral("upper")));
    QVERIFY(!line->isVisible());
    QTest::mouseRelease(viewport, Qt::LeftButton, {},
                        dragTarget(*list_, 1, QStringLiteral("upper")));
    QCOMPARE(list_->rows(), distinctRows());
    QCOMPARE(SelectedRows(*list_), QList<int>{0});
}

void TestMovieListEditing::dragScrollsAtTheEdge() {
    QList<PlaylistItem> rows;
    for (int i = 0; i < 40; ++i)
        rows << MovieRow(QString::number(i), 1000);
    list_->replaceRows(rows);
    QWidget* viewport = list_->ListView->viewport();
    QScrollBar* bar = list_->ListView->verticalScrollBar();
    QCOMPARE(bar->value(), 0);

    // Held below the list, the first row is carried down until the list shows its end.
    const QPoint start = rowCentre(*list_, 0);
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    QTest::mouseMove(viewport, start + QPoint(0, 12));
    const QPoint beyond(start.x(), viewport->height() + 10);
    QTest::mouseMove(viewport, beyond);
    QTRY_COMPARE_WITH_TIMEOUT(bar->value(), bar->maximum(), 30000);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, beyond);
    QStringList captions = CaptionsOf(*list_);
    QCOMPARE(captions.takeLast(), QStringLiteral("0"));
    QCOMPARE(captions.constFirst(), QStringLiteral("1"));
    QCOMPARE(SelectedRows(*list_), QList<int>{39});
}

void TestMovieListEditing::keys_data() {
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("focusOnButton");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // The modal window the key opens, answered with its cancelling button.
    QTest::addColumn<QString>("opens");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QList<int>>("selectedAfter");

    const QStringList abc{"A", "B", "C"};
    const int none = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    QTest::newRow("Delete") << 1 << false << int(Qt::Key_Delete) << none << QString()
                            << QStringList{"A", "C"} << QList<int>{};
    QTest::newRow("Delete, a button has the focus")
        << 1 << true << int(Qt::Key_Delete) << none << QString() << QStringList{"A", "C"}
        << QList<int>{};
    QTest::newRow("Return") << 1 << false << int(Qt::Key_Return) << none << "MovSetup" << abc
                            << QList<int>{1};
    QTest::newRow("keypad Enter") << 2 << false << int(Qt::Key_Enter) << int(Qt::KeypadModifier)
                                  << "MovSetup" << abc << QList<int>{2};
    QTest::newRow("Return, nothing selected")
        << -1 << false << int(Qt::Key_Return) << none << QString() << abc << QList<int>{};
    QTest::newRow("Insert") << 1 << false << int(Qt::Key_Insert) << none << QString()
                            << QStringList{"A", Blank, "B", "C"} << QList<int>{2};
    QTest::newRow("Insert, nothing selected")
        << -1 << true << int(Qt::Key_Insert) << none << QString()
        << QStringList{"A", "B", "C", Blank} << QList<int>{};
    QTest::newRow("Ctrl+S") << 1 << false << int(Qt::Key_S) << ctrl << "SaveDialog" << abc
                            << QList<int>{1};
    QTest::newRow("Ctrl+O") << 1 << true << int(Qt::Key_O) << ctrl << "Load" << abc
                            << QList<int>{1};
    QTest::newRow("Ctrl+D") << 1 << false << int(Qt::Key_D) << ctrl << QString()
                            << QStringList{"A", "B", "B", "C"} << QList<int>{2};
    QTest::newRow("Ctrl+D, nothing selected")
        << -1 << false << int(Qt::Key_D) << ctrl << QString() << abc << QList<int>{};
    QTest::newRow("Ctrl+Up") << 1 << false << int(Qt::Key_Up) << ctrl << QString()
                             << QStringList{"B", "A", "C"} << QList<int>{0};
    QTest::newRow("Ctrl+Down, a button has the focus")
        << 1 << true << int(Qt::Key_Down) << ctrl << QString() << QStringList{"A", "C", "B"}
        << QList<int>{2};
    QTest::newRow("Ctrl+Up, nothing selected")
        << -1 << false << int(Qt::Key_Up) << ctrl << QString() << abc << QList<int>{};
    QTest::newRow("Escape") << 1 << false << int(Qt::Key_Escape) << none << QString() << abc
                            << QList<int>{};
}

void TestMovieListEditing::keys() {
    QFETCH(int, selected);
    QFETCH(bool, focusOnButton);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, opens);
    QFETCH(QStringList, captions);
    QFETCH(QList<int>, selectedAfter);

    list_->replaceRows({MovieRow(QStringLiteral("A"), 1000), MovieRow(QStringLiteral("B"), 2000),
                        MovieRow(QStringLiteral("C"), 4000)});
    if (selected >= 0)
        clickRow(*list_, selected);
    // After a button was used the focus stays on it; the keys work all the same.
    QWidget* target = list_->ListView;
    if (focusOnButton)
        target = list_->Save;
    target->setFocus();
    QTRY_VERIFY(target->hasFocus());

    QString opened;
    if (!opens.isEmpty()) {
        OnNextModal([&opened](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                opened = box->windowTitle();
                box->button(QMessageBox::No)->click();
            } else {
                opened = modal->objectName();
                static_cast<QDialog*>(modal)->reject();
            }
        });
    }
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(opened, opens);
    QCOMPARE(CaptionsOf(*list_), captions);
    QCOMPARE(SelectedRows(*list_), selectedAfter);
    QVERIFY(list_->isVisible());
    QCOMPARE(notices_, 0);
}

void TestMovieListEditing::doubleClickOpensProperties() {
    list_->replaceRows({MovieRow(QStringLiteral("A"), 1000), BlankRow(5000)});
    QStringList opened;
    for (int row : {0, 1}) {
        OnNextModal([&opened](QWidget* modal) {
            opened << modal->objectName();
            static_cast<QDialog*>(modal)->reject();
        });
        QWidget* viewport = list_->ListView->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, rowCentre(*list_, row));
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, rowCentre(*list_, row));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, rowCentre(*list_, row));
    }
    QCOMPARE(opened, (QStringList{"MovSetup", "BlankSet"}));
    // Below the rows a double click opens nothing.
    const QPoint empty = dragTarget(*list_, 0, QStringLiteral("below"));
    QTest::mouseClick(list_->ListView->viewport(), Qt::LeftButton, {}, empty);
    QTest::mouseDClick(list_->ListView->viewport(), Qt::LeftButton, {}, empty);
    QTest::mouseRelease(list_->ListView->viewport(), Qt::LeftButton, {}, empty);
    QCOMPARE(opened.size(), 2);
    QCOMPARE(list_->rows(),
             (QList<PlaylistItem>{MovieRow(QStringLiteral("A"), 1000), BlankRow(5000)}));
}

void TestMovieListEditing::clearSelection_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("how");

    QTest::newRow("click below the last row") << 3 << "click";
    QTest::newRow("Escape") << 3 << "escape";
    // A full list has no empty area left to click.
    QTest::newRow("Escape in a full list") << 40 << "escape";
}

void TestMovieListEditing::clearSelection() {
    QFETCH(int, rows);
    QFETCH(QString, how);

    QList<PlaylistItem> list;
    for (int i = 0; i < rows; ++i)
        list << MovieRow(QString::number(i), 1000);
    list_->replaceRows(list);
    clickRow(*list_, 1);
    QCOMPARE(SelectedRows(*list_), QList<int>{1});

    if (how == QLatin1String("click"))
        QTest::mouseClick(list_->ListView->viewport(), Qt::LeftButton, {},
                          dragTarget(*list_, 0, QStringLiteral("below")));
    else
        QTest::keyClick(list_->ListView, Qt::Key_Escape);
    QVERIFY(SelectedRows(*list_).isEmpty());
    QVERIFY(list_->isVisible());

    // The next add goes to the end.
    QTest::keyClick(list_->ListView, Qt::Key_Insert);
    QCOMPARE(CaptionsOf(*list_).constLast(), Blank);
    QCOMPARE(CaptionsOf(*list_).value(1), QStringLiteral("1"));

    // With nothing selected Escape closes the window, as Close does.
    QTest::keyClick(list_->ListView, Qt::Key_Escape);
    QVERIFY(!list_->isVisible());
    QCOMPARE(list_->result(), int(QDialog::Rejected));
}

void TestMovieListEditing::duplicate() {
    const QList<PlaylistItem> rows = distinctRows();
    list_->replaceRows(rows);
    const int total = list_->TotalTime;
    for (int row : {1, 0}) {
        clickRow(*list_, row);
        QTest::keyClick(list_->ListView, Qt::Key_D, Qt::ControlModifier);
    }
    QList<PlaylistItem> expected = rows;
    expected.insert(2, rows[1]);
    expected.insert(1, rows[0]);
    QCOMPARE(list_->rows(), expected);
    QCOMPARE(SelectedRows(*list_), QList<int>{1});
    QCOMPARE(list_->TotalTime, total + 90000 + 2500);
    QCOMPARE(list_->AllTime->text(), FormatDuration(total + 90000 + 2500));
    // The movie is not opened again (its file does not even exist).
    QCOMPARE(notices_, 0);

    // The copy takes other volumes of its own.
    TMovSetup& setup = *windows_->movSetup;
    OnNextModal([&setup](QWidget*) {
        setup.WaveVol->selectAll();
        QTest::keyClicks(setup.WaveVol, QStringLiteral("20"));
        setup.OK->click();
    });
    QTest::keyClick(list_->ListView, Qt::Key_Return);
    QCOMPARE(list_->row(1).subItems.value(SubWaveVol), QStringLiteral("20%"));
    activateList();
    QCOMPARE(list_->row(0), rows[0]);
    expected[1] = list_->row(1);

    saveAndLoadByKeys(expected);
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
    QCOMPARE(SelectedRows(*list_), QList<int>{selected});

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
    QVERIFY(SelectedRows(*list_).isEmpty());
    const int total = 7000 - (1000 << selected);
    QCOMPARE(list_->TotalTime, total);
    // Nothing is selected, so the next add goes to the end.
    QTest::mouseClick(list_->BlankAdd, Qt::LeftButton);
    QCOMPARE(CaptionsOf(*list_), left + QStringList{Blank});
}

QTEST_MAIN(TestMovieListEditing)
#include "tst_movielist_editing.moc"
