// The playlist window's arithmetic: scrolling, the placement of a new movie, the blank dialog's
// number, the running total, what a run takes from a row, the error box's texts, and where
// reordered and duplicated rows go.

#include "playlist/countdown.h"
#include "playlist/listerror.h"
#include "playlist/playlistrules.h"
#include "playlist/rowmoves.h"
#include "playlist/runrows.h"
#include "playlist/totaltime.h"

#include <QtTest>
#include <limits>
#include <numeric>

namespace {

// Both bounds are held as qint64 so the tables can name values just past them without wrapping, as
// Int32Min - 1 in sumHeldInRange_data does.
constexpr qint64 Int32Max = std::numeric_limits<int32_t>::max();
constexpr qint64 Int32Min = std::numeric_limits<int32_t>::min();
// Stands for an empty optional from SteppedTotal in the stepped column. As the smallest qint64 it
// lies far below Int32Min, so no total that fits in 32 bits can equal it.
constexpr qint64 NoTotal = std::numeric_limits<qint64>::min();

// The stored movie size 300x200 and position (10,-20) are fixed and unlike any computed placement,
// so a row that expects them shows that the stored placement was used. Width and height are the
// stage the movie is fitted into.
TPlayerSettings stage(int width, int height, bool movieAuto, bool shrinkLarge = false) {
    TPlayerSettings s;
    s.ShrinkLarge = shrinkLarge;
    s.WinSizeX = width;
    s.WinSizeY = height;
    s.MovieAuto = movieAuto;
    s.MovieSizeX = 300;
    s.MovieSizeY = 200;
    s.MovieShowX = 10;
    s.MovieShowY = -20;
    return s;
}

} // namespace

// Registers TPlayerSettings with the meta-type system, which QTest::addColumn and QFETCH need for
// a column of that type.
Q_DECLARE_METATYPE(TPlayerSettings)

class TestMovieListRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs each slot once per row added in its _data partner, and each slot fetches the
    // row's columns by name.
    void countdown_data();
    void countdown();
    void rowBefore_data();
    void rowBefore();
    void scrollShowsAppendedRow_data();
    void scrollShowsAppendedRow();
    void newMoviePlacement_data();
    void newMoviePlacement();
    void blankDialogNumber_data();
    void blankDialogNumber();
    void blankSecondsAllowed_data();
    void blankSecondsAllowed();
    void blankHold_data();
    void blankHold();
    void totalNeverWraps_data();
    void totalNeverWraps();
    void sumHeldInRange_data();
    void sumHeldInRange();
    void runValuesFromRow_data();
    void runValuesFromRow();
    void errorTexts_data();
    void errorTexts();
    void dropMove_data();
    void dropMove();
    void stepAndDuplicate_data();
    void stepAndDuplicate();
};

// Every expected scroll is rows - top - perPage when that is positive, else 0. For example, top 7,
// 10 rows per page and 30 rows give 30 - 17 = 13, which brings the appended last row onto the
// page's bottom.
void TestMovieListRules::scrollShowsAppendedRow_data() {
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("perPage");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("scroll");

    QTest::newRow("fits on the page") << 0 << 10 << 10 << 0;
    QTest::newRow("one below the page") << 0 << 10 << 11 << 1;
    QTest::newRow("scrolled to the end before") << 5 << 10 << 16 << 1;
    QTest::newRow("scrolled back to the top") << 0 << 10 << 30 << 20;
    QTest::newRow("half way") << 7 << 10 << 30 << 13;
    QTest::newRow("first row") << 0 << 10 << 1 << 0;
    // The same rule holds when no full row fits a page: 4 - 3 - 0 = 1.
    QTest::newRow("no full row fits") << 3 << 0 << 4 << 1;
}

void TestMovieListRules::scrollShowsAppendedRow() {
    QFETCH(int, top);
    QFETCH(int, perPage);
    QFETCH(int, rows);
    QFETCH(int, scroll);
    // The check after the call holds for every row of the table: once scrolled, the rows from top
    // up to top + perPage reach the last row.
    QCOMPARE(RowsToScroll(top, perPage, rows), scroll);
    // After the scroll the last row is the last one of the page, or already on it.
    QVERIFY(top + scroll + perPage >= rows);
}

void TestMovieListRules::newMoviePlacement_data() {
    QTest::addColumn<TPlayerSettings>("settings");
    QTest::addColumn<QSize>("natural");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<bool>("tooLarge");

    // With MovieAuto the picture grows by the largest whole factor that fits both ways and is
    // centred. 100x100 on 320x240 takes min(320/100, 240/100) = min(3, 2) = 2, giving 200x200 at
    // ((320-200)/2, (240-200)/2) = (60, 20).
    const TPlayerSettings autoSmall = stage(320, 240, true);
    QTest::newRow("160x120: factor 2")
        << autoSmall << QSize(160, 120) << QSize(320, 240) << QPoint(0, 0) << false;
    QTest::newRow("100x100: factor 2, centred")
        << autoSmall << QSize(100, 100) << QSize(200, 200) << QPoint(60, 20) << false;
    // No whole factor fits (320/400 = 0), so the picture keeps its own size and is marked
    // tooLarge. It is centred with negative offsets (320-400)/2 = -40 and (240-300)/2 = -30.
    QTest::newRow("400x300: larger than the stage")
        << autoSmall << QSize(400, 300) << QSize(400, 300) << QPoint(-40, -30) << true;
    // An empty picture gets an empty size at the stage's centre, (320/2, 240/2).
    QTest::newRow("no picture") << autoSmall << QSize(0, 0) << QSize(0, 0) << QPoint(160, 120)
                                << false;
    // The stage comes from the settings passed in: 640/160 = 480/120 = 4, so 160x120 fills
    // 640x480.
    QTest::newRow("stage of the moment")
        << stage(640, 480, true) << QSize(160, 120) << QSize(640, 480) << QPoint(0, 0) << false;
    // Without MovieAuto the stored 300x200 at (10,-20) is used whatever the picture. tooLarge
    // stays false even for a 400x300 picture on a 320x240 stage.
    const TPlayerSettings manual = stage(320, 240, false);
    QTest::newRow("manual, small movie")
        << manual << QSize(100, 100) << QSize(300, 200) << QPoint(10, -20) << false;
    QTest::newRow("manual, movie larger than the stage")
        << manual << QSize(400, 300) << QSize(300, 200) << QPoint(10, -20) << false;
    // ShrinkLarge scales a picture larger than the stage down with its aspect kept. 1280x720 takes
    // the width: 320 wide and 720*320/1280 = 180 high, centred at y (240-180)/2 = 30. A smaller
    // picture still takes the whole factor.
    const TPlayerSettings autoShrink = stage(320, 240, true, true);
    QTest::newRow("shrink: 1280x720 fits the width, centred")
        << autoShrink << QSize(1280, 720) << QSize(320, 180) << QPoint(0, 30) << false;
    QTest::newRow("shrink: 160x120 still doubles")
        << autoShrink << QSize(160, 120) << QSize(320, 240) << QPoint(0, 0) << false;
    // ShrinkLarge alone changes nothing when MovieAuto is off.
    QTest::newRow("shrink without MovieAuto: the stored placement")
        << stage(320, 240, false, true) << QSize(1280, 720) << QSize(300, 200) << QPoint(10, -20)
        << false;
}

void TestMovieListRules::newMoviePlacement() {
    QFETCH(TPlayerSettings, settings);
    QFETCH(QSize, natural);
    QFETCH(QSize, shown);
    QFETCH(QPoint, position);
    QFETCH(bool, tooLarge);
    const NewMoviePlacement placement = PlacementForNewMovie(natural, settings);
    QCOMPARE(placement.shown, shown);
    QCOMPARE(placement.position, position);
    QCOMPARE(placement.tooLarge, tooLarge);
}

// Any text that these rows do not accept as a whole number gives 0, the same answer as the text 0.
void TestMovieListRules::blankDialogNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("number");

    QTest::newRow("seconds") << "90" << qint64{90};
    // Only spaces before the number are skipped. A trailing space, a tab before or a blank inside
    // gives 0.
    QTest::newRow("leading spaces") << "   90" << qint64{90};
    QTest::newRow("trailing space") << "90 " << qint64{0};
    QTest::newRow("plus") << "+5" << qint64{5};
    QTest::newRow("minus") << "-5" << qint64{-5};
    // A sign may stand before a hexadecimal prefix ($, x or 0x, either case, with digits in either
    // case), so -$10 is -16. Hexadecimal letters without a prefix, or a prefix without digits,
    // give 0.
    QTest::newRow("dollar hexadecimal") << "$1F" << qint64{31};
    QTest::newRow("x hexadecimal") << "x1f" << qint64{31};
    QTest::newRow("0x hexadecimal") << "0X10" << qint64{16};
    QTest::newRow("signed hexadecimal") << "-$10" << qint64{-16};
    QTest::newRow("hexadecimal digit without prefix") << "1F" << qint64{0};
    QTest::newRow("prefix alone") << "0x" << qint64{0};
    QTest::newRow("empty") << "" << qint64{0};
    QTest::newRow("sign alone") << "-" << qint64{0};
    QTest::newRow("letters") << "abc" << qint64{0};
    QTest::newRow("number then letters") << "12abc" << qint64{0};
    QTest::newRow("blank inside") << "6 4" << qint64{0};
    QTest::newRow("tab before") << "\t5" << qint64{0};
    QTest::newRow("fullwidth digits") << "１２" << qint64{0};
    // The range is that of int32 and is checked with the sign. -2147483648 and -$80000000 are
    // read, while 2147483648 and $80000000 give 0, as does a number too long for 64 bits.
    QTest::newRow("largest") << "2147483647" << Int32Max;
    QTest::newRow("smallest") << "-2147483648" << Int32Min;
    QTest::newRow("beyond 32 bits") << "2147483648" << qint64{0};
    QTest::newRow("far beyond") << "99999999999999999999999" << qint64{0};
    QTest::newRow("hexadecimal smallest") << "-$80000000" << Int32Min;
    QTest::newRow("hexadecimal beyond 32 bits") << "$80000000" << qint64{0};
    QTest::newRow("hexadecimal far beyond") << "0x99999999999999999999" << qint64{0};
}

void TestMovieListRules::blankDialogNumber() {
    QFETCH(QString, text);
    QFETCH(qint64, number);
    // The result is wrapped as qint64 because QCOMPARE needs both sides of one type, and the
    // column is qint64.
    QCOMPARE(qint64{WholeIntegerFromText(text)}, number);
}

void TestMovieListRules::blankSecondsAllowed_data() {
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<bool>("allowed");

    // Allowed seconds run from 1 to 2147483, the most whose milliseconds fit in int32. 2147483 *
    // 1000 = 2147483000, while 2147484 * 1000 = 2147484000 passes 2147483647.
    QTest::newRow("0") << qint64{0} << false;
    QTest::newRow("1") << qint64{1} << true;
    QTest::newRow("negative") << qint64{-5} << false;
    QTest::newRow("longest that fits") << qint64{2147483} << true;
    QTest::newRow("one more") << qint64{2147484} << false;
    // 4294968 * 1000 = 4294968000, which a 32-bit product would turn into 704, a small positive
    // value. The row expects it refused all the same.
    QTest::newRow("wraps in 32 bits") << qint64{4294968} << false;
}

void TestMovieListRules::blankSecondsAllowed() {
    QFETCH(qint64, seconds);
    QFETCH(bool, allowed);
    QCOMPARE(IsBlankSecondsAllowed(seconds), allowed);
    // seconds is qint64, so this product cannot overflow for the table's values.
    if (allowed)
        QVERIFY(seconds * 1000 <= Int32Max);
}

void TestMovieListRules::blankHold_data() {
    QTest::addColumn<int>("lengthMs");
    QTest::addColumn<int>("seconds");

    // Whole seconds are cut down, not rounded: 2500 ms gives 2 and 999 ms gives 0. Lengths at or
    // below zero give 0, and INT32_MAX ms gives 2147483.
    QTest::newRow("new blank") << 2000 << 2;
    QTest::newRow("from a file, cut to whole seconds") << 2500 << 2;
    QTest::newRow("below a second") << 999 << 0;
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("negative") << -5000 << 0;
    QTest::newRow("most negative") << INT32_MIN << 0;
    QTest::newRow("longest") << INT32_MAX << 2147483;
}

void TestMovieListRules::blankHold() {
    QFETCH(int, lengthMs);
    QFETCH(int, seconds);
    QCOMPARE(BlankHoldSeconds(lengthMs), seconds);
}

void TestMovieListRules::totalNeverWraps_data() {
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("delta");
    // NoTotal: the step gives nothing, the rows' sum is taken instead.
    QTest::addColumn<qint64>("stepped");

    // A step gives no total when the new total leaves int32. Rows pinned on either bound also
    // expect none even where the result would fit: Int32Max - 1000 fits, yet NoTotal is expected.
    QTest::newRow("add") << qint64{1000} << qint64{2000} << qint64{3000};
    QTest::newRow("take away to zero") << qint64{2000} << qint64{-2000} << qint64{0};
    QTest::newRow("up to the top") << Int32Max - 5 << qint64{5} << Int32Max;
    QTest::newRow("past the top") << Int32Max - 5 << qint64{6} << NoTotal;
    QTest::newRow("past the bottom") << Int32Min + 5 << qint64{-6} << NoTotal;
    QTest::newRow("pinned at the top") << Int32Max << qint64{-1000} << NoTotal;
    QTest::newRow("pinned at the bottom") << Int32Min << qint64{1000} << NoTotal;
    // 2000 + 2147481000 = 2147483000 fits. With a second 2-second blank the total starts at 4000,
    // and 4000 + 2147481000 = 2147485000 passes 2147483647.
    QTest::newRow("only blank edited to the longest")
        << qint64{2000} << qint64{2147483000 - 2000} << qint64{2147483000};
    QTest::newRow("blank edited to the longest beside another")
        << qint64{4000} << qint64{2147483000 - 2000} << NoTotal;
}

void TestMovieListRules::totalNeverWraps() {
    QFETCH(qint64, total);
    QFETCH(qint64, delta);
    QFETCH(qint64, stepped);
    // Every total in the table lies in int32, so the cast keeps it. The empty result is turned
    // into NoTotal to compare with the column.
    const std::optional<int32_t> result = SteppedTotal(static_cast<int32_t>(total), delta);
    QCOMPARE(result ? qint64{*result} : NoTotal, stepped);
}

void TestMovieListRules::sumHeldInRange_data() {
    QTest::addColumn<qint64>("sum");
    QTest::addColumn<qint64>("total");

    QTest::newRow("fits") << qint64{123456} << qint64{123456};
    QTest::newRow("top") << Int32Max << Int32Max;
    // Two of the longest blanks, 2 * 2147483000 = 4294966000, are held at Int32Max. A sum below
    // the range is held at Int32Min.
    QTest::newRow("two longest blanks") << qint64{2} * 2147483000 << Int32Max;
    QTest::newRow("below the bottom") << Int32Min - 1 << Int32Min;
}

void TestMovieListRules::sumHeldInRange() {
    QFETCH(qint64, sum);
    QFETCH(qint64, total);
    QCOMPARE(qint64{ClampedTotal(sum)}, total);
}

void TestMovieListRules::runValuesFromRow_data() {
    QTest::addColumn<QStringList>("subItems");
    QTest::addColumn<QList<int>>("values"); // size x, y, position x, y, master, wave

    // A movie row holds four shown texts, two volume texts and four more texts, then the raw size
    // and position fields. The values are read from those raw fields, not from shown texts such as
    // 320,240.
    const QStringList visible{"0:00:02.000", "160,120", "320,240", "0,0"};
    const QStringList hidden{"0", "2000", "160", "120"};
    QTest::newRow("probed movie") << visible + QStringList{"75%", "50%"} + hidden +
                                         QStringList{"320", "240", "0", "-8"}
                                  << QList<int>{320, 240, 0, -8, 75, 50};
    // The raw fields are read by their leading number, unlike the blank dialog. "6 4" gives 6 here
    // where WholeIntegerFromText gives 0; an empty text, "%" or "abc%" gives 0; and "+7" gives 7.
    QTest::newRow("typed in the properties dialog")
        << visible + QStringList{"%", "abc%"} + hidden + QStringList{"6 4", "", "-12", "+7"}
        << QList<int>{6, 0, -12, 7, 0, 0};
    // Volumes are not held to 100: "999%" gives 999.
    QTest::newRow("volumes beyond 100")
        << visible + QStringList{"999%", "150%"} + hidden + QStringList{"1", "2", "3", "4"}
        << QList<int>{1, 2, 3, 4, 999, 150};
    // A new blank has only eight fields, so the raw fields after them are absent and every value
    // comes out 0.
    QTest::newRow("new blank") << QStringList{"0:00:02.000", "0,0", "0,0", "0,0",
                                              "0%",          "0%",  "1",   "2000"}
                               << QList<int>{0, 0, 0, 0, 0, 0};
}

void TestMovieListRules::runValuesFromRow() {
    QFETCH(QStringList, subItems);
    QFETCH(QList<int>, values);
    const MovieRowValues v = MovieRowValuesOf({QStringLiteral("movie.avi"), subItems});
    QCOMPARE((QList<int>{v.sizeX, v.sizeY, v.showX, v.showY, v.masterVolume, v.waveVolume}),
             values);
}

void TestMovieListRules::errorTexts_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");

    // Codes 0 to 4 each have their own text. Any other code, negative ones too, gives one text
    // with the code written into it, so -1 gives (Err:-1).
    QTest::newRow("0") << 0 << "リストのオープンに失敗しました";
    QTest::newRow("1") << 1 << "このファイルはリストファイルではありません";
    QTest::newRow("2") << 2 << "このリストはバージョンが違います";
    QTest::newRow("3") << 3 << "リストのセーブに失敗しました";
    QTest::newRow("4") << 4 << "ムービーがWindowサイズ以上です\nWindowサイズ内だけ表示します";
    QTest::newRow("5") << 5 << "予期せぬエラーです(Err:5)\n作者に連絡して下さい";
    QTest::newRow("-1") << -1 << "予期せぬエラーです(Err:-1)\n作者に連絡して下さい";
}

void TestMovieListRules::errorTexts() {
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(ListErrorText(code), text);
}

void TestMovieListRules::dropMove_data() {
    QTest::addColumn<int>("rowUnder"); // -1: the empty area below the rows
    QTest::addColumn<bool>("upperHalf");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<int>("to"); // -1: the row stays

    // DropGap turns the pointer into a gap: row r's upper half is gap r, its lower half gap r + 1,
    // and the empty area gap rowCount. DropMove then gives to = gap - 1 when the gap lies below
    // the row and to = gap when it lies above. Row 1 dropped on row 3's upper half is gap 3, so to
    // = 2.
    QTest::newRow("first onto the last's lower half") << 4 << false << 0 << 5 << 4;
    QTest::newRow("first below the rows") << -1 << false << 0 << 5 << 4;
    QTest::newRow("last onto the first's upper half") << 0 << true << 4 << 5 << 0;
    QTest::newRow("down onto an upper half") << 3 << true << 1 << 5 << 2;
    QTest::newRow("down onto a lower half") << 3 << false << 1 << 5 << 3;
    QTest::newRow("up onto a lower half") << 0 << false << 3 << 5 << 1;
    // The gaps just above and just below a row, from and from + 1, leave it in place. So does the
    // last row dropped below the rows (gap 5 = 4 + 1), and so does a row index that is not below
    // rowCount.
    QTest::newRow("onto its own upper half") << 2 << true << 2 << 5 << -1;
    QTest::newRow("onto its own lower half") << 2 << false << 2 << 5 << -1;
    QTest::newRow("into the gap just below it") << 3 << true << 2 << 5 << -1;
    QTest::newRow("into the gap just above it") << 1 << false << 2 << 5 << -1;
    QTest::newRow("last below the rows") << -1 << false << 4 << 5 << -1;
    QTest::newRow("the only row") << 0 << false << 0 << 1 << -1;
    QTest::newRow("a row that has gone") << 0 << true << 5 << 5 << -1;
}

void TestMovieListRules::dropMove() {
    QFETCH(int, rowUnder);
    QFETCH(bool, upperHalf);
    QFETCH(int, from);
    QFETCH(int, rowCount);
    QFETCH(int, to);

    const int gap = DropGap(rowUnder, upperHalf, rowCount);
    const std::optional<RowMove> move = DropMove(from, gap, rowCount);
    QCOMPARE(move ? move->to : -1, to);
    if (!move)
        return;
    QCOMPARE(move->from, from);
    // The row lands exactly in the gap: between the rows that were on either side of it.
    QList<int> rows(rowCount);
    // Each entry holds its own starting index, so the list after the move shows where each row
    // went.
    std::iota(rows.begin(), rows.end(), 0);
    QList<int> expected = rows;
    expected.insert(gap, from);
    // The expected order puts the row into the gap, then drops its old place, which shifts down by
    // one when the gap is above it. From 3 into gap 1 inserts at 1 and removes at 4, and
    // QList::move to move->to must give the same list.
    expected.removeAt(gap < from ? from + 1 : from);
    rows.move(move->from, move->to);
    QCOMPARE(rows, expected);
}

void TestMovieListRules::stepAndDuplicate_data() {
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<int>("up");        // Ctrl+Up: where the row goes, -1 nowhere
    QTest::addColumn<int>("down");      // Ctrl+Down
    QTest::addColumn<int>("duplicate"); // where the copy goes

    // Ctrl+Up and Ctrl+Down move the selected row one place, never past an end. The copy goes just
    // below the selected row, so a copy of the last of three rows goes to 3. With no selection
    // there is nothing to move or copy.
    QTest::newRow("middle") << 1 << 3 << 0 << 2 << 2;
    QTest::newRow("first") << 0 << 3 << -1 << 1 << 1;
    QTest::newRow("last") << 2 << 3 << 1 << -1 << 3;
    QTest::newRow("the only row") << 0 << 1 << -1 << -1 << 1;
    QTest::newRow("none selected") << -1 << 3 << -1 << -1 << -1;
    QTest::newRow("empty list") << -1 << 0 << -1 << -1 << -1;
}

void TestMovieListRules::stepAndDuplicate() {
    QFETCH(int, selected);
    QFETCH(int, rowCount);
    QFETCH(int, up);
    QFETCH(int, down);
    QFETCH(int, duplicate);

    const std::optional<RowMove> upMove = StepMove(selected, -1, rowCount);
    const std::optional<RowMove> downMove = StepMove(selected, 1, rowCount);
    QCOMPARE(upMove ? upMove->to : -1, up);
    QCOMPARE(downMove ? downMove->to : -1, down);
    // Any move given is of the selected row.
    for (const std::optional<RowMove>& move : {upMove, downMove})
        QVERIFY(!move || move->from == selected);
    QCOMPARE(DuplicateIndex(selected, rowCount).value_or(-1), duplicate);
}

void TestMovieListRules::countdown_data() {
    QTest::addColumn<qint64>("positionMs");
    QTest::addColumn<qint64>("lengthMs");    // as the player tells it; 0: it does not
    QTest::addColumn<QStringList>("toCome"); // m<ms> a movie, b<ms> a blank of that stored length
    QTest::addColumn<QString>("text");
    // A part of a second counts as a second: 0:00 only once nothing is left.
    QTest::newRow("at the start") << 0LL << 83000LL << QStringList{} << "残り 1:23 / 全体 1:23";
    // 82001 of 83000 ms leaves 999 ms, shown as 0:01. A position past the told length shows 0:00
    // rather than a negative time.
    QTest::newRow("a part of a second left")
        << 82001LL << 83000LL << QStringList{} << "残り 0:01 / 全体 0:01";
    QTest::newRow("at the end") << 83000LL << 83000LL << QStringList{} << "残り 0:00 / 全体 0:00";
    QTest::newRow("past the told length")
        << 90000LL << 83000LL << QStringList{} << "残り 0:00 / 全体 0:00";
    // When the player tells a length of 0, the row's own length is used, 10000 ms here: 10000 -
    // 1000 = 9000 ms, shown as 0:09.
    QTest::newRow("the row's length while the player tells none")
        << 1000LL << 0LL << QStringList{} << "残り 0:09 / 全体 0:09";
    // The whole run adds the rows to come, a blank by its whole seconds: 10 + 60 + 2 (from 2500
    // ms) = 72 s, shown as 1:12. A 900 ms blank adds 0.
    QTest::newRow("rows to come, a blank's whole seconds")
        << 0LL << 10000LL << QStringList{QStringLiteral("m60000"), QStringLiteral("b2500")}
        << "残り 0:10 / 全体 1:12";
    QTest::newRow("a blank below a second holds nothing")
        << 0LL << 10000LL << QStringList{QStringLiteral("b900")} << "残り 0:10 / 全体 0:10";
    // Minutes are not carried into hours: 4503000 ms = 4503 s = 75 min 3 s.
    QTest::newRow("an hour and more in minutes")
        << 0LL << 4503000LL << QStringList{} << "残り 75:03 / 全体 75:03";
}

void TestMovieListRules::countdown() {
    QFETCH(qint64, positionMs);
    QFETCH(qint64, lengthMs);
    QFETCH(QStringList, toCome);
    QFETCH(QString, text);
    QList<PlaylistItem> rows;
    for (const QString& row : toCome) {
        // Each entry is a kind letter followed by milliseconds, so mid(1) is the number.
        const int ms = row.mid(1).toInt();
        if (row.startsWith(QLatin1Char('m'))) {
            // Only the length enters the countdown.
            rows << NewMovieItem(QStringLiteral("/m.avi"), ms, QSize(1, 1), QSize(1, 1),
                                 QPoint(0, 0), 0, 0);
        } else {
            PlaylistItem blank = NewBlankItem();
            // A blank is given its length by writing the new blank's stored length field.
            blank.subItems[SubLengthMs] = QString::number(ms);
            rows << blank;
        }
    }
    // 10000 ms is the row's own length, used when the player tells none. The row's time left then
    // feeds the run's total along with the rows still to come.
    const qint64 rowLeft = MovieLeftMs(positionMs, lengthMs, 10000);
    QCOMPARE(CountdownText(rowLeft, RunLeftMs(rowLeft, rows)), text);
}

void TestMovieListRules::rowBefore_data() {
    QTest::addColumn<quint64>("onAir");
    QTest::addColumn<quint64>("next"); // 0: none
    QTest::addColumn<QList<quint64>>("ids");
    QTest::addColumn<quint64>("before"); // 0: none
    const QList<quint64> ids{1, 2, 3};
    // RowBefore gives the id above the row on air. When that id is no longer in the list, it takes
    // the row above the next one, or the last row when there is no next. It gives none when the
    // next is the first row or the list is empty.
    QTest::newRow("the row above") << quint64(2) << quint64(3) << ids << quint64(1);
    QTest::newRow("none above the first") << quint64(1) << quint64(2) << ids << quint64(0);
    QTest::newRow("the row on air taken out: the one above its follower")
        << quint64(9) << quint64(3) << ids << quint64(2);
    QTest::newRow("the last row on air taken out: the last row")
        << quint64(9) << quint64(0) << ids << quint64(3);
    QTest::newRow("the first row on air taken out: none")
        << quint64(9) << quint64(1) << ids << quint64(0);
    QTest::newRow("an empty list") << quint64(9) << quint64(0) << QList<quint64>{} << quint64(0);
}

void TestMovieListRules::rowBefore() {
    QFETCH(quint64, onAir);
    QFETCH(quint64, next);
    QFETCH(QList<quint64>, ids);
    QFETCH(quint64, before);
    const std::optional<quint64> found =
        RowBefore(onAir, next ? std::optional<quint64>(next) : std::nullopt, ids);
    QCOMPARE(found.value_or(0), before);
}

// QTEST_APPLESS_MAIN makes no application object, since these checks need no event loop or
// widgets.
QTEST_APPLESS_MAIN(TestMovieListRules)
#include "tst_movielist_rules.moc"
