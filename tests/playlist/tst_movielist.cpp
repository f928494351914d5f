// The playlist window: adding movies (by dialog and by dropping) and blanks, the insertion point,
// deleting, the running total and the two item dialogs, with real movie files.

#include "audio/mixer.h"
#include "core/formatduration.h"
#include "core/moviefiles.h"
#include "core/settingsstore.h"
#include "platform/mediaplayer.h"
#include "playlist/blankset.h"
#include "playlist/movielist.h"
#include "playlist/movsetup.h"
#include "playlist/pathdelegate.h"
#include "playlist/totaltime.h"
#include "support/fixtures.h"
#include "support/mixerdouble.h"
#include "support/mixersetup.h"
#include "support/modal.h"
#include "support/playlistwindow.h"
#include "support/slowfilesrc.h"
#include "support/testenv.h"
#include "support/typing.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>
#include <numeric>

namespace {

// Caption of every blank row. Tests compare it against CaptionsOf and against column 0 of
// shownTexts, and a blank's caption has no folder part.
const QString BlankCaption = QStringLiteral("空白");
// Text of the box raised when a blank's time is refused. blankDialog counts the captured messages
// equal to it, and that count must equal the number of refused entries.
const QString TimeMessage = QStringLiteral("時間設定が異常です。");

// A short Motion JPEG AVI of that frame size: five frames at 25 per second.
QString makeMovie(const QString& folder, QSize size) {
    // The name comes from the frame size, so QSize(100, 100) in the folder gives
    // ".../100x100.avi". initTestCase keys movies_ with the same "WxH" form.
    const QString path =
        QStringLiteral("%1/%2x%3.avi").arg(folder).arg(size.width()).arg(size.height());
    // gst-launch-1.0 has to be found on the PATH. If it cannot start or run, waitForFinished
    // returns false and the empty result makes initTestCase fail.
    QProcess gst;
    gst.start(QStringLiteral("gst-launch-1.0"),
              {QStringLiteral("-q"), QStringLiteral("videotestsrc"),
               QStringLiteral("num-buffers=5"), QStringLiteral("!"),
               QStringLiteral("video/x-raw,width=%1,height=%2,framerate=25/1")
                   .arg(size.width())
                   .arg(size.height()),
               QStringLiteral("!"), QStringLiteral("jpegenc"), QStringLiteral("!"),
               QStringLiteral("avimux"), QStringLiteral("!"), QStringLiteral("filesink"),
               QStringLiteral("location=") + path});
    // The wait is capped at 60 s. A timeout or a nonzero exit code gives an empty path, never a
    // half-written one.
    if (!gst.waitForFinished(60000) || gst.exitCode() != 0)
        return {};
    return path;
}

// Builds one MovieRow per caption, all of the same length. Three captions at the default 1000 ms
// make TotalTime 3000 once they are put in the list.
QList<PlaylistItem> movieRows(const QStringList& captions, int lengthMs = 1000) {
    QList<PlaylistItem> rows;
    for (const QString& caption : captions)
        rows << MovieRow(caption, lengthMs);
    return rows;
}

// Reads the cell of the first selected row. With nothing selected it returns a null QString, which
// matches the QString() given by the data rows that expect no selection.
QString selectedCaption(const TMovieList& list) {
    const QList<int> selected = SelectedRows(list);
    return selected.isEmpty() ? QString() : CellOf(list, selected.constFirst()).data().toString();
}

// Clears the selection first so that at most one row is selected afterwards. An index of -1 leaves
// the list with no selection, which is the "none selected" case of the data tables.
void select(TMovieList& list, int index) {
    list.ListView->clearSelection();
    if (index >= 0)
        SelectRow(list, index);
}

// The caption and the seven visible texts of a row, as the list view shows them.
QStringList shownTexts(const TMovieList& list, int index) {
    QStringList texts;
    // The column count comes from the model, so each text the view shows is collected. newBlankRow
    // expects eight, the last being the loudness column's empty text for a blank.
    for (int column = 0; column < list.ListView->model()->columnCount(); ++column)
        texts << CellOf(list, index, column).data().toString();
    return texts;
}

// Selecting all and pressing Backspace empties the field through key events, so the edit's own key
// handling also applies to the text typed after it. An empty text leaves the field empty, as
// blankDialog's "" entry needs.
void replaceText(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

} // namespace

// init builds fresh windows over a fresh mixer double for every test, and cleanup tears them down.
// The movie files are made once in initTestCase and shared by all tests.
class TestMovieList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void laidOutAsTheForm();
    void newBlankRow();
    void insertionPoint_data();
    void insertionPoint();
    void appendedRowComesIntoView();
    void deleteAndClear_data();
    void deleteAndClear();
    void addedMovieIsProbedAndPlaced_data();
    void addedMovieIsProbedAndPlaced();
    void unopenableMovieAddsNothing_data();
    void unopenableMovieAddsNothing();
    void slowFileLeavesTheWindowAnswering();
    void movieAddDialog();
    void dropAddsEveryFileInOrder_data();
    void dropAddsEveryFileInOrder();
    void longDroppedPathTakenWhole();
    void narrowNameColumnKeepsFileNamesWhole();
    void blankDialog_data();
    void blankDialog();
    void movieDialog_data();
    void movieDialog();
    void totalPinnedAtItsEndRecovers();

private:
    // QMap::value gives an empty QString for an unknown key, so a mistyped key shows up as an
    // empty path rather than a crash.
    QString movie(const QString& key) const { return movies_.value(key); }

    QTemporaryDir dir_;
    // Keys are "100x100", "400x300", "160x120", "broken", "missing", "a", "b" and "c"; values are
    // file paths.
    QMap<QString, QString> movies_;
    std::unique_ptr<TestEnvironment> env_;
    std::unique_ptr<MixerDouble> mixer_;
    std::unique_ptr<TMixer> output_;
    // Owns the shown windows. list_ below points into it and is not owning.
    std::unique_ptr<PlaylistWindows> windows_;
    TMovieList* list_ = nullptr;
    // One entry per openingStarted ("show") and openingEnded ("hide"), in the order they were
    // emitted. init clears it, so each test sees only its own.
    QStringList notices_;
};

void TestMovieList::initTestCase() {
    // Every generated movie and copy is written under this folder, so it must exist first.
    QVERIFY(dir_.isValid());
    for (const QSize size : {QSize(100, 100), QSize(400, 300)}) {
        const QString path = makeMovie(dir_.path(), size);
        QVERIFY2(!path.isEmpty(), "test movie could not be made");
        movies_.insert(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), path);
    }
    movies_.insert(QStringLiteral("160x120"), Fixture(FixtureKind::MotionJpegAvi));
    movies_.insert(QStringLiteral("broken"), Fixture(FixtureKind::NotAMovie));
    // Points into the folder at a file that is never made, for the "no such file" cases.
    movies_.insert(QStringLiteral("missing"), dir_.filePath(QStringLiteral("missing.avi")));
    QVERIFY(!movie(QStringLiteral("160x120")).isEmpty());
    QVERIFY(!movie(QStringLiteral("broken")).isEmpty());
    // Distinct names for one movie, so rows can be told apart.
    for (const QString name : {"a", "b", "c"}) {
        const QString copy = dir_.filePath(name + QStringLiteral(".avi"));
        QVERIFY(QFile::copy(movie(QStringLiteral("100x100")), copy));
        movies_.insert(name, copy);
    }
}

void TestMovieList::init() {
    // The objects are built in dependency order: the environment, then the mixer double with one
    // device, then the TMixer over it.
    env_ = std::make_unique<TestEnvironment>();
    mixer_ = std::make_unique<MixerDouble>(DoubleDevices{PlainDevice(1, 2, 3)});
    output_ = std::make_unique<TMixer>(*mixer_);
    // The mixer must open with no error box. The volumes set next are the ones a probed movie row
    // records, which gives the "75%" and "50%" expected by the dialog and probe tests.
    QVERIFY(OpenMixerClosingErrors(*output_).completed);
    output_->SetMasterVolume(75);
    output_->SetWaveVolume(50);
    notices_.clear();
    // The windows get the opened mixer, so they must be created after the volumes are set.
    windows_ = ShowPlaylistWindows(output_.get());
    QVERIFY(windows_);
    list_ = windows_->list.get();
    // Connected after notices_ is cleared, so the record begins empty for this test.
    connect(list_, &TMovieList::openingStarted, this,
            [this] { notices_ << QStringLiteral("show"); });
    connect(list_, &TMovieList::openingEnded, this, [this] { notices_ << QStringLiteral("hide"); });
}

void TestMovieList::cleanup() {
    // The windows go first because they were given output_ and list_ points into them. output_ is
    // then reset before mixer_, since TMixer was built over *mixer_.
    windows_.reset();
    list_ = nullptr;
    // A queued modal action still pending means a dialog the test expected never came. Clearing
    // afterwards keeps it from firing in the next test.
    QCOMPARE(PendingModalActions(), 0);
    ClearModalActions();
    output_.reset();
    mixer_.reset();
    env_.reset();
}

void TestMovieList::laidOutAsTheForm() {
    TMovieList& l = *list_;
    QCOMPARE(l.windowTitle(), QStringLiteral("MovieList"));
    // The form, and below it the status line of a run.
    QCOMPARE(l.size(), QSize(629, 342));
    QCOMPARE(l.RunStatus->geometry(), QRect(8, 318, 613, 20));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    QCOMPARE(l.minimumSize(), l.maximumSize());
    QCOMPARE(l.ListView->geometry(), QRect(0, 0, 625, 249));
    QCOMPARE(l.ListView->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(l.ListView->editTriggers(), QAbstractItemView::NoEditTriggers);

    const QStringList captions{"ファイル名", "時間",    "ﾑｰﾋﾞｰｻｲｽﾞ", "表示ｻｲｽﾞ",
                               "表示位置",   "ﾏｽﾀVol.", "WaveVol.",  "ラウドネス"};
    // The section widths add up to 600 pixels, inside the 625-pixel-wide list view.
    const QList<int> widths{112, 78, 72, 70, 66, 56, 66, 80};
    const QAbstractItemModel* model = l.ListView->model();
    QCOMPARE(model->columnCount(), captions.size());
    for (int c = 0; c < captions.size(); ++c) {
        QCOMPARE(model->headerData(c, Qt::Horizontal).toString(), captions[c]);
        QCOMPARE(l.ListView->header()->sectionSize(c), widths[c]);
        const Qt::Alignment horizontal = qvariant_cast<Qt::Alignment>(model->headerData(
                                             c, Qt::Horizontal, Qt::TextAlignmentRole)) &
                                         Qt::AlignHorizontal_Mask;
        // Only the file-name header is aligned to the leading edge; every other header is centred.
        QCOMPARE(horizontal, c == 0 ? Qt::AlignLeading : Qt::AlignHCenter);
    }

    const struct {
        QPushButton* button;
        const char* text;
        QPoint at;
    } buttons[] = {{l.MovieAdd, "ﾑｰﾋﾞｰ追加", {8, 256}}, {l.BlankAdd, "空白追加", {88, 256}},
                   {l.Setup, "プロパティ", {168, 256}}, {l.Delete, "削除", {248, 256}},
                   {l.AllClear, "全削除", {328, 256}},  {l.Save, "Save", {8, 288}},
                   {l.Load, "Load", {88, 288}},         {l.Play, "再生", {464, 288}},
                   {l.Cancel, "閉じる", {544, 288}}};
    for (const auto& b : buttons) {
        QCOMPARE(b.button->text(), QString::fromUtf8(b.text));
        QCOMPARE(b.button->geometry(), QRect(b.at, QSize(75, 25)));
        QVERIFY(b.button->isEnabled());
        // Return in the list must not add a movie: no button is the default.
        QVERIFY(!b.button->autoDefault() && !b.button->isDefault());
    }
    QCOMPARE(l.Label1->text(), QStringLiteral("総時間"));
    QCOMPARE(l.Label1->x(), 440);
    QCOMPARE(l.AllTime->x(), 512);
    QCOMPARE(l.AllTime->font().pixelSize(), 19);
    QCOMPARE(l.ListView->font().pixelSize(), 15);
    QCOMPARE(l.AllTime->text(), QStringLiteral("00:00:00.000"));
    QVERIFY(l.acceptDrops());

    // The movie entry's kinds are the desktop entry's (tst_moviefilter).
    QCOMPARE(l.OpenDialog->nameFilters(),
             (QStringList{QStringLiteral("Movie File (%1)")
                              .arg(MoviePatterns().replace(QLatin1Char(';'), QLatin1Char(' '))),
                          "AVI File (*.AVI)", "QuickTime File (*.MOV)", "MPEG File (*.MPG *.MPEG)",
                          "All File (*)"}));
    QCOMPARE(l.SaveDialog->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(l.SaveDialog->defaultSuffix(), QStringLiteral("KSX"));
    QVERIFY(!l.SaveDialog->testOption(QFileDialog::DontConfirmOverwrite));
    QCOMPARE(l.LoadDialog->acceptMode(), QFileDialog::AcceptOpen);
    QVERIFY(l.LoadDialog->defaultSuffix().isEmpty());
    QCOMPARE(l.LoadDialog->nameFilters(), QStringList{"Kestrune List (*.KSX)"});

    // Play and Close leave the window with OK and Cancel.
    for (const auto& [button, result] : {std::pair{l.Play, 1}, std::pair{l.Cancel, 0}}) {
        // exec() blocks until the dialog closes, so the click is queued to run once its event loop
        // is going. Play must end exec with 1, Close with 0.
        QTimer::singleShot(0, button, &QPushButton::click);
        QCOMPARE(l.exec(), result);
    }
}

void TestMovieList::newBlankRow() {
    QTest::mouseClick(list_->BlankAdd, Qt::LeftButton);
    // A new blank is 2000 ms, has zero sizes and positions and 0% volumes, and shows an empty
    // loudness text.
    QCOMPARE(shownTexts(*list_, 0),
             (QStringList{BlankCaption, "0:00:02.000", "0,0", "0,0", "0,0", "0%", "0%", ""}));
    QCOMPARE(list_->row(0), NewBlankItem());
    QCOMPARE(list_->TotalTime, 2000);
    // Once a row exists the label shows FormatDuration's form "0:00:02.000", unlike the
    // "00:00:00.000" of the fresh window.
    QCOMPARE(list_->AllTime->text(), QStringLiteral("0:00:02.000"));
    QTest::mouseClick(list_->BlankAdd, Qt::LeftButton);
    // Each added blank adds 2000 ms: two blanks make 4000.
    QCOMPARE(list_->TotalTime, 4000);
    QCOMPARE(list_->AllTime->text(), QStringLiteral("0:00:04.000"));
}

// The rule checked is this. With a row selected, each add goes just above it in the order added,
// and the selection stays on it. With none selected, adds go to the end. For example, with B
// selected, a blank then a movie give A, blank, c, B, C.
void TestMovieList::insertionPoint_data() {
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("selected");
    // "blank" adds a blank, "movie" adds the movie c.avi through the probe.
    QTest::addColumn<QStringList>("adds");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("selectedAfter");

    const QString c = QStringLiteral("c");
    const QStringList abc{"A", "B", "C"};
    QTest::newRow("none selected: blank at the end")
        << abc << -1 << QStringList{"blank"} << QStringList{"A", "B", "C", BlankCaption}
        << QString();
    QTest::newRow("none selected: movie at the end")
        << abc << -1 << QStringList{"movie"} << QStringList{"A", "B", "C", c} << QString();
    QTest::newRow("second selected: above it in the order added")
        << abc << 1 << QStringList{"blank", "movie"} << QStringList{"A", BlankCaption, c, "B", "C"}
        << "B";
    QTest::newRow("first selected")
        << abc << 0 << QStringList{"movie"} << QStringList{c, "A", "B", "C"} << "A";
    QTest::newRow("last selected")
        << abc << 2 << QStringList{"blank"} << QStringList{"A", "B", BlankCaption, "C"} << "C";
    QTest::newRow("empty list") << QStringList{} << -1 << QStringList{"blank", "blank"}
                                << QStringList{BlankCaption, BlankCaption} << QString();
}

// Movie adds are probed asynchronously, so waiting after each add fixes the order before the next
// add begins.
void TestMovieList::insertionPoint() {
    QFETCH(QStringList, rows);
    QFETCH(int, selected);
    QFETCH(QStringList, adds);
    QFETCH(QStringList, expected);
    QFETCH(QString, selectedAfter);

    list_->replaceRows(movieRows(rows));
    select(*list_, selected);
    for (const QString& add : adds) {
        if (add == QLatin1String("blank"))
            list_->BlankAddClick();
        else
            list_->AddMovie(movie(QStringLiteral("c")));
        QVERIFY(WaitUntilAdded(*list_));
    }
    QStringList captions = CaptionsOf(*list_);
    // A movie row's caption is its full path, so it is mapped back to "c" to compare with the
    // data.
    captions.replaceInStrings(movie(QStringLiteral("c")), QStringLiteral("c"));
    QCOMPARE(captions, expected);
    QCOMPARE(selectedCaption(*list_), selectedAfter);
    // The sum is kept in 64 bits so that it cannot overflow while TotalTime and the label are
    // checked against the rows' lengths.
    int64_t sum = 0;
    for (const PlaylistItem& row : list_->rows())
        sum += SubItemNumber(row, SubLengthMs);
    QCOMPARE(int64_t{list_->TotalTime}, sum);
    QCOMPARE(list_->AllTime->text(), FormatDuration(sum));
}

void TestMovieList::appendedRowComesIntoView() {
    QTreeView* view = list_->ListView;
    // The last row counts as shown only when its whole rectangle is inside the viewport; a partly
    // visible row fails.
    const auto lastRowShown = [this, view] {
        const QRect last = RowRect(*list_, list_->rowCount() - 1);
        return view->viewport()->rect().contains(last);
    };
    // Forty blanks are more than the 249-pixel view holds, so appending must scroll. Each step is
    // checked, and the row number is reported if one fails.
    for (int i = 0; i < 40; ++i) {
        list_->BlankAddClick();
        QVERIFY2(lastRowShown(), qPrintable(QStringLiteral("row %1").arg(i + 1)));
    }
    QVERIFY(view->verticalScrollBar()->value() > 0);
    // Scrolled back to the top, the next row appended still comes into view.
    view->verticalScrollBar()->setValue(0);
    list_->AddMovie(movie(QStringLiteral("a")));
    QVERIFY(WaitUntilAdded(*list_));
    QVERIFY(lastRowShown());
    // A row inserted above a selection does not move the list.
    select(*list_, 0);
    view->verticalScrollBar()->setValue(0);
    list_->BlankAddClick();
    QCOMPARE(view->verticalScrollBar()->value(), 0);
}

// After Delete the label is FormatDuration of the remaining lengths. For example, removing the
// 3000 row leaves 2000 + 4000 = "0:00:06.000", and removing the only row gives "0:00:00.000".
// After clearing all, it shows the fresh window's "00:00:00.000".
void TestMovieList::deleteAndClear_data() {
    QTest::addColumn<QList<int>>("lengths");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("action"); // "delete", "clear yes", "clear no"
    QTest::addColumn<QList<int>>("remaining");
    QTest::addColumn<QString>("label");

    const QList<int> three{2000, 3000, 4000};
    QTest::newRow("delete the only row")
        << QList<int>{2000} << 0 << "delete" << QList<int>{} << "0:00:00.000";
    QTest::newRow("delete the middle row")
        << three << 1 << "delete" << QList<int>{2000, 4000} << "0:00:06.000";
    // With nothing selected, Delete removes no row and the 9000 ms total stays.
    QTest::newRow("delete with nothing selected")
        << three << -1 << "delete" << three << "0:00:09.000";
    QTest::newRow("delete all, yes") << three << 1 << "clear yes" << QList<int>{} << "00:00:00.000";
    QTest::newRow("delete all, no") << three << 1 << "clear no" << three << "0:00:09.000";
    QTest::newRow("delete all of nothing, yes")
        << QList<int>{} << -1 << "clear yes" << QList<int>{} << "00:00:00.000";
}

// Each row's caption is its length as text, such as "2000", so the remaining rows can be read back
// by length.
void TestMovieList::deleteAndClear() {
    QFETCH(QList<int>, lengths);
    QFETCH(int, selected);
    QFETCH(QString, action);
    QFETCH(QList<int>, remaining);
    QFETCH(QString, label);

    QList<PlaylistItem> rows;
    for (int length : lengths)
        rows << MovieRow(QString::number(length), length);
    list_->replaceRows(rows);
    select(*list_, selected);

    if (action == QLatin1String("delete")) {
        QTest::mouseClick(list_->Delete, Qt::LeftButton);
    } else {
        QStringList asked;
        // The confirm box is modal, so its handler is registered before the click and runs inside
        // the box's event loop. No is the default button, so Return would keep the rows.
        OnNextModal([&asked, action](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            asked << box->windowTitle() << box->text();
            QVERIFY(box->defaultButton() == box->button(QMessageBox::No));
            QCOMPARE(box->icon(), QMessageBox::Question);
            box->button(action == QLatin1String("clear yes") ? QMessageBox::Yes : QMessageBox::No)
                ->click();
        });
        QTest::mouseClick(list_->AllClear, Qt::LeftButton);
        QCOMPARE(asked, (QStringList{"全削除", "全削除してよろしいですか？"}));
    }
    QList<int> left;
    for (const PlaylistItem& row : list_->rows())
        left << SubItemNumber(row, SubLengthMs);
    QCOMPARE(left, remaining);
    QCOMPARE(list_->AllTime->text(), label);
    // With no rows left, std::accumulate returns its start value 0, matching TotalTime of an empty
    // list.
    QCOMPARE(list_->TotalTime, std::accumulate(remaining.begin(), remaining.end(), 0));
}

// The stage is 320x240. In auto mode 160x120 is doubled to 320x240 at (0,0), and 100x100 is
// doubled to 200x200 and centred at ((320-200)/2, (240-200)/2) = (60,20). 400x300 keeps its size
// at (-40,-30) and raises the error box. In stored mode the settings' 300x200 at (10,-20) are
// used, with no box even for 400x300.
void TestMovieList::addedMovieIsProbedAndPlaced_data() {
    QTest::addColumn<QString>("movie");
    QTest::addColumn<bool>("movieAuto");
    QTest::addColumn<QSize>("natural");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<bool>("code4");

    QTest::newRow("auto, 160x120 doubled")
        << "160x120" << true << QSize(160, 120) << QSize(320, 240) << QPoint(0, 0) << false;
    QTest::newRow("auto, 100x100 doubled and centred")
        << "100x100" << true << QSize(100, 100) << QSize(200, 200) << QPoint(60, 20) << false;
    QTest::newRow("auto, 400x300 larger than the stage")
        << "400x300" << true << QSize(400, 300) << QSize(400, 300) << QPoint(-40, -30) << true;
    QTest::newRow("stored, small movie")
        << "100x100" << false << QSize(100, 100) << QSize(300, 200) << QPoint(10, -20) << false;
    QTest::newRow("stored, movie larger than the stage")
        << "400x300" << false << QSize(400, 300) << QSize(300, 200) << QPoint(10, -20) << false;
}

void TestMovieList::addedMovieIsProbedAndPlaced() {
    QFETCH(QString, movie);
    QFETCH(bool, movieAuto);
    QFETCH(QSize, natural);
    QFETCH(QSize, shown);
    QFETCH(QPoint, position);
    QFETCH(bool, code4);

    // The placement of a probed movie depends on these global settings, so they are set before
    // AddMovie.
    PlayerSettings.WinSizeX = 320;
    PlayerSettings.WinSizeY = 240;
    PlayerSettings.MovieAuto = movieAuto;
    PlayerSettings.MovieSizeX = 300;
    PlayerSettings.MovieSizeY = 200;
    PlayerSettings.MovieShowX = 10;
    PlayerSettings.MovieShowY = -20;
    // One 5000 ms row first, with nothing selected, so the new movie lands at index 1 and the
    // total becomes 5000 plus its length.
    list_->replaceRows(movieRows({"before"}, 5000));

    QStringList boxes;
    if (code4) {
        OnNextModal([this, &boxes](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            // The new row is already in the list, still empty.
            boxes << box->windowTitle() << box->text() << list_->row(1).caption
                  << QString::number(list_->row(1).subItems.size());
            QCOMPARE(box->icon(), QMessageBox::Critical);
            box->button(QMessageBox::Ok)->click();
        });
    }
    const QString path = this->movie(movie);
    list_->AddMovie(path);
    QVERIFY(WaitUntilAdded(*list_));

    if (code4)
        QCOMPARE(boxes, (QStringList{"Error",
                                     "ムービーがWindowサイズ以上です\nWindowサイズ内だけ表示します",
                                     "", "0"}));
    QCOMPARE(list_->rowCount(), 2);
    const PlaylistItem row = list_->row(1);
    const int lengthMs = SubItemNumber(row, SubLengthMs);
    // Each generated movie is 5 frames at 25 per second, 200 ms; the fixture is expected to last
    // 2000 ms. The 40 ms tolerance is one frame at 25 per second.
    const int nominal = movie == QLatin1String("160x120") ? 2000 : 200;
    QVERIFY2(qAbs(lengthMs - nominal) <= 40, qPrintable(QString::number(lengthMs)));
    // 75 and 50 are the master and wave volumes set in init.
    const PlaylistItem expected = NewMovieItem(path, lengthMs, natural, shown, position, 75, 50);
    QCOMPARE(row.caption, expected.caption);
    QCOMPARE(row.subItems, expected.subItems);
    QCOMPARE(int64_t{list_->TotalTime}, 5000 + int64_t{lengthMs});
    QCOMPARE(list_->AllTime->text(), FormatDuration(5000 + lengthMs));
    // Exactly one show/hide pair: a single opening of the file for the probe.
    QCOMPARE(notices_, (QStringList{"show", "hide"}));
    QVERIFY(!list_->MediaPlayer->isOpen());
}

void TestMovieList::unopenableMovieAddsNothing_data() {
    QTest::addColumn<QString>("movie");
    QTest::newRow("not a movie") << "broken";
    QTest::newRow("no such file") << "missing";
}

void TestMovieList::unopenableMovieAddsNothing() {
    QFETCH(QString, movie);
    list_->replaceRows(movieRows({"before"}, 5000));
    QStringList seen;
    OnNextModal([this, &seen](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        // Records the title, "0" when the box has text, and the notices so far. Expecting "show"
        // alone proves the box came while the opening notice was still up.
        seen << box->windowTitle() << QString::number(box->text().isEmpty())
             << notices_.join(QLatin1Char(','));
        box->button(QMessageBox::Ok)->click();
    });
    list_->AddMovie(this->movie(movie));
    QVERIFY(WaitUntilAdded(*list_));
    // The media error in a plain box while the notice is up; the notice goes afterwards.
    QCOMPARE(seen, (QStringList{"Kestrune", "0", "show"}));
    QCOMPARE(notices_, (QStringList{"show", "hide"}));
    QCOMPARE(CaptionsOf(*list_), QStringList{"before"});
    QCOMPARE(list_->TotalTime, 5000);
    QCOMPARE(list_->AllTime->text(), QStringLiteral("0:00:05.000"));
}

// A file that answers only after 3 s: the window goes on answering (a blank added meanwhile goes
// in at once), and the movie's row comes when the file has answered.
void TestMovieList::slowFileLeavesTheWindowAnswering() {
    // From here each opening takes 3 s to answer. It is set back to 0 after the wait so that later
    // tests are not slowed.
    UseSlowFileSource(3000);
    QElapsedTimer clock;
    clock.start();
    list_->AddMovie(movie(QStringLiteral("a")));
    // AddMovie must return in under a second, so the probe does not block its caller.
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(list_->adding());
    list_->BlankAddClick();
    // The blank goes in at once, before the pending movie row. The movie then comes at the end
    // once the file has answered.
    QCOMPARE(CaptionsOf(*list_), QStringList{BlankCaption});
    QVERIFY(WaitUntilAdded(*list_));
    UseSlowFileSource(0);
    // 2900 rather than 3000 leaves room for timer slack.
    QVERIFY2(clock.elapsed() >= 2900, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(CaptionsOf(*list_), (QStringList{BlankCaption, movie(QStringLiteral("a"))}));
    QCOMPARE(notices_, (QStringList{"show", "hide"}));
}

void TestMovieList::movieAddDialog() {
    // Cancelled: nothing happens.
    PressOnNextModal(QStringLiteral("Cancel"));
    QTest::mouseClick(list_->MovieAdd, Qt::LeftButton);
    QCOMPARE(list_->rowCount(), 0);
    QVERIFY(notices_.isEmpty());

    const QString path = movie(QStringLiteral("a"));
    // The next file dialog picks this path, and the list then probes and adds it like AddMovie.
    ChooseFileInNextDialog(path);
    QTest::mouseClick(list_->MovieAdd, Qt::LeftButton);
    QVERIFY(WaitUntilAdded(*list_));
    QCOMPARE(CaptionsOf(*list_), QStringList{path});
}

void TestMovieList::dropAddsEveryFileInOrder_data() {
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("expected");
    // Number of dropped files that cannot be opened. Each one raises a box that an OK press queued
    // in the test closes.
    QTest::addColumn<int>("errors");

    QTest::newRow("three files") << QStringList{"a", "b", "c"} << -1
                                 << QStringList{"X", "Y", "a", "b", "c"} << 0;
    QTest::newRow("a broken one among them")
        << QStringList{"a", "broken", "c"} << -1 << QStringList{"X", "Y", "a", "c"} << 1;
    // With Y selected, the dropped files go above Y in drop order and Y stays selected.
    QTest::newRow("above the selected row")
        << QStringList{"c", "a", "b"} << 1 << QStringList{"X", "c", "a", "b", "Y"} << 0;
    QTest::newRow("none can be opened")
        << QStringList{"broken", "missing"} << -1 << QStringList{"X", "Y"} << 2;
}

void TestMovieList::dropAddsEveryFileInOrder() {
    QFETCH(QStringList, dropped);
    QFETCH(int, selected);
    QFETCH(QStringList, expected);
    QFETCH(int, errors);

    list_->replaceRows(movieRows({"X", "Y"}));
    select(*list_, selected);
    QList<QUrl> urls;
    for (const QString& key : dropped)
        urls << QUrl::fromLocalFile(movie(key));
    // One OK press is queued per expected error box. The check on pending actions below proves
    // every box came.
    for (int i = 0; i < errors; ++i)
        PressOnNextModal(QStringLiteral("OK"));

    QMimeData mime;
    mime.setUrls(urls);
    const QPointF at(300, 100);
    // The window must accept the drag enter; otherwise the drop that follows would not be offered
    // to it.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list_, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list_, &drop);
    QVERIFY(WaitUntilAdded(*list_));
    QVERIFY(drop.isAccepted());

    // One "hide" per dropped file, failures included, so each file is opened separately. QTRY
    // allows the last notice to come after the wait returns.
    QTRY_COMPARE(notices_.count(QStringLiteral("hide")), dropped.size());
    QCOMPARE(PendingModalActions(), 0);
    QStringList captions = CaptionsOf(*list_);
    for (const QString& key : dropped)
        captions.replaceInStrings(movie(key), key);
    QCOMPARE(captions, expected);
    if (selected >= 0)
        QCOMPARE(selectedCaption(*list_), QStringLiteral("Y"));
}

void TestMovieList::longDroppedPathTakenWhole() {
    // Long folder names are appended until the folder alone reaches 300 characters, so the full
    // path is longer still.
    QString folder = dir_.path();
    while (folder.size() < 300)
        folder += QStringLiteral("/a-rather-long-folder-name-to-go-past-the-old-limit");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/movie.avi");
    QVERIFY(QFile::copy(movie(QStringLiteral("100x100")), path));

    // The paths are handed over directly, without drag events. The caption must be the whole path,
    // and the probe must still read the movie's 100x100 size.
    list_->WMDropFiles({path});
    QVERIFY(WaitUntilAdded(*list_));
    QCOMPARE(CaptionsOf(*list_), QStringList{path});
    QVERIFY(path.size() > 300);
    QCOMPARE(list_->row(0).subItems.value(SubMovieSize), QStringLiteral("100,100"));
}

// Rows of one deep folder stay apart: the folder gives way, each file's name shows whole, and the
// whole path is in the tooltip.
void TestMovieList::narrowNameColumnKeepsFileNamesWhole() {
    // A deep folder with spaces. The blank row, whose caption has no folder, is checked alongside
    // the two files.
    const QString folder =
        QStringLiteral("/home/operator/Videos/Station idents/2026 winter season");
    const QStringList names = {QStringLiteral("ident_a.mp4"), QStringLiteral("ident_b.mp4"),
                               BlankCaption};
    QStringList captions;
    for (const QString& name : names)
        captions << (name == BlankCaption ? name : folder + QLatin1Char('/') + name);
    list_->replaceRows(movieRows(captions));
    list_->show();
    QVERIFY(QTest::qWaitForWindowExposed(list_));

    QTreeView* view = list_->ListView;
    // Column 0 must be drawn by a PathDelegate, whose shownText gives the text it draws.
    auto* delegate = qobject_cast<PathDelegate*>(view->itemDelegateForColumn(0));
    QVERIFY(delegate);
    for (int i = 0; i < captions.size(); ++i) {
        const QModelIndex index = view->model()->index(i, 0);
        // The option is filled in the way the view would fill it: the viewport's state, the view
        // as widget and the cell's rectangle. shownText then elides for that real width. The shown
        // text must end with the file name and fit the cell, while the tooltip and the row keep
        // the full caption.
        QStyleOptionViewItem option;
        option.initFrom(view->viewport());
        option.widget = view;
        option.rect = view->visualRect(index);
        const QString shown = delegate->shownText(option, index);
        QVERIFY2(shown.endsWith(names[i]), qPrintable(shown));
        QVERIFY2(QFontMetrics(view->font()).horizontalAdvance(shown) < option.rect.width(),
                 qPrintable(shown));
        QCOMPARE(index.data(Qt::ToolTipRole).toString(), captions[i]);
        QCOMPARE(list_->row(i).caption, captions[i]);
    }
}

void TestMovieList::blankDialog_data() {
    QTest::addColumn<int>("lengthMs");
    // Each entry is typed and confirmed with OK; when the last one is refused, Cancel follows.
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("refused");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("time");
    QTest::addColumn<int>("total");

    QTest::newRow("90 seconds") << 2000 << QStringList{"90"} << 0 << "90000"
                                << "0:01:30.000" << 90000;
    QTest::newRow("an hour") << 2000 << QStringList{"3600"} << 0 << "3600000"
                             << "1:00:00.000" << 3600000;
    QTest::newRow("hexadecimal") << 2000 << QStringList{"$10"} << 0 << "16000"
                                 << "0:00:16.000" << 16000;
    QTest::newRow("longest that fits 32 bits")
        << 2000 << QStringList{"2147483"} << 0 << "2147483000"
        << "596:31:23.000" << 2147483000;
    QTest::newRow("0, then 5") << 2000 << QStringList{"0", "5"} << 1 << "5000"
                               << "0:00:05.000" << 5000;
    QTest::newRow("refused entries, then cancelled")
        << 2000 << QStringList{"0", "abc", "-5", "2147484", "", "4294968"} << 6 << "2000"
        << "0:00:02.000" << 2000;
    QTest::newRow("cancelled at once") << 2000 << QStringList{} << 0 << "2000"
                                       << "0:00:02.000" << 2000;
    // From a file: 2500 ms opens as 2 s; the total steps by whole seconds.
    QTest::newRow("2500 ms confirmed as 2 s") << 2500 << QStringList{"2"} << 0 << "2000"
                                              << "0:00:02.000" << 2500;
}

void TestMovieList::blankDialog() {
    QFETCH(int, lengthMs);
    QFETCH(QStringList, entries);
    QFETCH(int, refused);
    QFETCH(QString, length);
    QFETCH(QString, time);
    QFETCH(int, total);

    PlaylistItem blank = NewBlankItem();
    // The new blank's default length is replaced with the length under test.
    blank.subItems[SubLengthMs] = QString::number(lengthMs);
    list_->replaceRows({blank});
    select(*list_, 0);

    QStringList shownWith; // the field's text each time the dialog comes up
    QStringList messages;
    // Cancel comes only when every entry is refused, so an empty list of entries means Cancel at
    // the first showing.
    const bool cancelled = refused == entries.size();
    // Handlers are queued in the order their dialogs will appear: the blank dialog for each entry,
    // an OK press for the time box after each refused one, and one more blank dialog answered with
    // Cancel. For "0", "5" with one refused, this is dialog "0", box, dialog "5".
    for (qsizetype i = 0; i <= entries.size(); ++i) {
        const bool last = i == entries.size();
        if (last && !cancelled)
            break;
        // For the extra Cancel round, entries.value(i) reads past the end and gives an empty text,
        // which is not used.
        OnNextModal([&shownWith, entry = entries.value(i), last](QWidget* modal) {
            auto* dialog = qobject_cast<TBlankSet*>(modal);
            QVERIFY(dialog);
            shownWith << dialog->blanktime->text();
            if (last) {
                QTest::mouseClick(dialog->Cancel, Qt::LeftButton);
                return;
            }
            replaceText(dialog->blanktime, entry);
            QTest::mouseClick(dialog->OK, Qt::LeftButton);
        });
        if (i < refused)
            PressOnNextModal(QStringLiteral("OK"), &messages);
    }
    // One click drives the whole queued sequence, since each modal dialog runs its handler inside
    // the click.
    QTest::mouseClick(list_->Setup, Qt::LeftButton);

    // The first showing has lengthMs / 1000 seconds, and each re-showing keeps the refused text.
    // "0", "abc" give "2", "0", "abc" as shown texts.
    QStringList expectedShown{QString::number(lengthMs / 1000)};
    for (qsizetype i = 0; i < refused; ++i)
        expectedShown << entries[i];
    QCOMPARE(shownWith, expectedShown);
    QCOMPARE(messages.count(TimeMessage), refused);
    const PlaylistItem row = list_->row(0);
    QCOMPARE(row.subItems.value(SubLengthMs), length);
    QCOMPARE(row.subItems.value(SubTime), time);
    QCOMPARE(shownTexts(*list_, 0).value(1), time);
    QCOMPARE(list_->TotalTime, total);
    QCOMPARE(list_->AllTime->text(), FormatDuration(total));
}

void TestMovieList::movieDialog_data() {
    // Keys typed into named fields, entered with Tab.
    QTest::addColumn<QStringList>("typing"); // field name, keys, field name, keys, ...
    // Whether OK or Cancel closes the dialog after typing.
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("visible"); // sub-items 2 to 5
    QTest::addColumn<QStringList>("hidden");  // sub-items 10 to 13

    const QStringList asProbed{"320,240", "0,0", "75%", "50%"};
    const QStringList hiddenProbed{"320", "240", "0", "0"};
    QTest::newRow("untouched") << QStringList{} << true << asProbed << hiddenProbed;
    // A shown size wider than the 640-wide window is kept without complaint.
    QTest::newRow("wider than the stage")
        << QStringList{"ShowSizeX", "800"} << true << QStringList{"800,240", "0,0", "75%", "50%"}
        << QStringList{"800", "240", "0", "0"};
    QTest::newRow("texts kept as typed")
        << QStringList{"ShowPosX", "6 4", "ShowPosY", "-12"} << true
        << QStringList{"320,240", "6,-12", "75%", "50%"} << QStringList{"320", "240", "6 4", "-12"};
    QTest::newRow("at most four characters")
        << QStringList{"ShowSizeY", "123456"} << true
        << QStringList{"320,1234", "0,0", "75%", "50%"} << QStringList{"320", "1234", "0", "0"};
    QTest::newRow("empty master volume")
        << QStringList{"MasterVol", "[Del]"} << true << QStringList{"320,240", "0,0", "%", "50%"}
        << hiddenProbed;
    QTest::newRow("volumes as typed")
        << QStringList{"MasterVol", "1000", "WaveVol", "abc"} << true
        << QStringList{"320,240", "0,0", "100%", "abc%"} << hiddenProbed;
    QTest::newRow("cancelled") << QStringList{"ShowSizeX", "800", "MasterVol", "5"} << false
                               << asProbed << hiddenProbed;
}

void TestMovieList::movieDialog() {
    QFETCH(QStringList, typing);
    QFETCH(bool, ok);
    QFETCH(QStringList, visible);
    QFETCH(QStringList, hidden);

    // A 2000 ms movie and a 2000 ms blank make a total of 4000 that the dialog must not change.
    const PlaylistItem before = MovieRow(QStringLiteral("m.avi"), 2000);
    list_->replaceRows({before, NewBlankItem()});
    select(*list_, 0);
    QStringList shown;
    OnNextModal([&shown, typing, ok](QWidget* modal) {
        auto* dialog = qobject_cast<TMovSetup*>(modal);
        QVERIFY(dialog);
        // Captures the fields' texts as the dialog first shows them, before any typing.
        shown << dialog->WinSizeX->text() << dialog->WinSizeY->text() << dialog->MovSizeX->text()
              << dialog->MovSizeY->text() << dialog->ShowSizeX->fieldText()
              << dialog->ShowSizeY->fieldText() << dialog->ShowPosX->fieldText()
              << dialog->ShowPosY->fieldText() << dialog->MasterVol->fieldText()
              << dialog->WaveVol->text();
        // Steps through name/keys pairs; an odd trailing name would be skipped.
        for (qsizetype i = 0; i + 1 < typing.size(); i += 2) {
            auto* field = dialog->findChild<QLineEdit*>(typing[i]);
            QVERIFY(field);
            field->setFocus(Qt::TabFocusReason);
            // Focusing by Tab and selecting all makes the typed keys replace the field's text
            // rather than add to it.
            field->selectAll();
            TypeKeys(field, typing[i + 1]);
        }
        QTest::mouseClick(ok ? dialog->OK : dialog->Cancel, Qt::LeftButton);
    });
    QTest::mouseClick(list_->Setup, Qt::LeftButton);

    QCOMPARE(shown, (QStringList{"640", "480", "160", "120", "320", "240", "0", "0", "75", "50"}));
    const PlaylistItem row = list_->row(0);
    // Sub-items from SubShowSize are the visible texts; those from SubShowSizeX hold the separate
    // numbers the dialog wrote.
    QCOMPARE(row.subItems.mid(SubShowSize, 4), visible);
    QCOMPARE(row.subItems.mid(SubShowSizeX, 4), hidden);
    // Columns 3 to 6 of the view are display size, position and the two volumes, and they must
    // show the same texts.
    QCOMPARE(shownTexts(*list_, 0).mid(3, 4), visible);
    // The movie's own size, its length and the total stay.
    QCOMPARE(row.subItems.mid(0, 2), before.subItems.mid(0, 2));
    QCOMPARE(row.subItems.mid(SubItemKind, 4), before.subItems.mid(SubItemKind, 4));
    QCOMPARE(list_->TotalTime, 4000);
}

void TestMovieList::totalPinnedAtItsEndRecovers() {
    // Two blanks, each then set to 2000000 s, which is 2,000,000,000 ms and alone fits in 32 bits.
    list_->replaceRows({NewBlankItem(), NewBlankItem()});
    for (int i = 0; i < 2; ++i) {
        select(*list_, i);
        OnNextModal([](QWidget* modal) {
            auto* dialog = qobject_cast<TBlankSet*>(modal);
            QVERIFY(dialog);
            replaceText(dialog->blanktime, QStringLiteral("2000000"));
            dialog->OK->click();
        });
        // SetupClick opens the blank dialog for the selected row, whose queued handler types the
        // new time and confirms it.
        list_->SetupClick();
    }
    // 4,000,000 s do not fit 32 bits of milliseconds: the total stands at its end.
    QCOMPARE(list_->TotalTime, INT32_MAX);
    // INT32_MAX, 2147483647 ms, formats as 596 h 31 min 23.647 s.
    QCOMPARE(list_->AllTime->text(), QStringLiteral("596:31:23.647"));
    // Another 2000 ms blank on a pinned total leaves it pinned rather than wrapping.
    list_->BlankAddClick();
    QCOMPARE(list_->TotalTime, INT32_MAX);
    // Once the rows fit again the total is exact again.
    select(*list_, 0);
    // Row 0 is one of the big blanks, so 2,000,000,000 ms and the 2000 ms blank remain, a sum of
    // 2000002000.
    list_->DeleteClick();
    QCOMPARE(list_->TotalTime, 2000002000);
    list_->BlankAddClick();
    QCOMPARE(list_->TotalTime, 2000004000);
    QCOMPARE(list_->AllTime->text(), FormatDuration(2000004000));
}

// QTEST_MAIN creates the application object that the widgets under test need.
QTEST_MAIN(TestMovieList)
#include "tst_movielist.moc"
