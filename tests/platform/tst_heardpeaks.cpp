#include "platform/heardpeaks.h"

#include <QtTest>

// Two sources: a plays [0, 20) then [20, 40); b plays [30, 50). Times in nanoseconds.
class TestHeardPeaks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loudestDuringASpan_data();
    void loudestDuringASpan();
    void lateReports();
};

namespace {

constexpr qint64 late = HeardPeaks::LateReportNs;

} // namespace

void TestHeardPeaks::loudestDuringASpan_data() {
    QTest::addColumn<qint64>("silenceAAt");   // -1: a plays on
    QTest::addColumn<qint64>("forgetBefore"); // -1: nothing forgotten
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");

    QTest::newRow("span reaching the first start") << -1LL << -1LL << -10LL << 0LL << 100 << 50;
    QTest::newRow("fast reader inside an interval") << -1LL << -1LL << 5LL << 6LL << 100 << 50;
    QTest::newRow("interval ends before its end instant")
        << -1LL << -1LL << 19LL << 20LL << 200 << 10;
    QTest::newRow("slow reader sees everything") << -1LL << -1LL << 0LL << 100LL << 200 << 300;
    QTest::newRow("next report due: the level goes on")
        << -1LL << -1LL << 50LL << 60LL << 200 << 300;
    QTest::newRow("after the sound") << -1LL << -1LL << 50 + late << 60 + late << 0 << 0;
    QTest::newRow("backwards reads the instant") << -1LL << -1LL << 60LL << 25LL << 200 << 10;
    QTest::newRow("empty reads the instant") << -1LL << -1LL << 35LL << 35LL << 200 << 300;
    QTest::newRow("silenced source stops at once") << 25LL << -1LL << 25LL << 29LL << 0 << 0;
    QTest::newRow("silenced source heard before") << 25LL << -1LL << 20LL << 25LL << 200 << 10;
    QTest::newRow("silence leaves others") << 25LL << -1LL << 25LL << 30LL << 5 << 300;
    QTest::newRow("forgotten intervals") << -1LL << 45LL << 0LL << 100LL << 5 << 300;
    QTest::newRow("still playing is kept") << -1LL << 39LL << 0LL << 100LL << 200 << 300;
}

// A reader that read up to from reads (from, to].
void TestHeardPeaks::loudestDuringASpan() {
    QFETCH(qint64, silenceAAt);
    QFETCH(qint64, forgetBefore);
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    QFETCH(int, left);
    QFETCH(int, right);
    const int a = 0;
    const int b = 0;
    HeardPeaks heard;
    heard.add(&a, 0, 20, {100, 50});
    heard.add(&a, 20, 40, {200, 10});
    heard.add(&b, 30, 50, {5, 300});
    heard.add(&b, 60, 60, {999, 999}); // empty: never heard
    if (silenceAAt >= 0)
        heard.silence(&a, silenceAAt);
    if (forgetBefore >= 0)
        heard.forgetBefore(forgetBefore);
    heard.read(-1000, from);

    const ChannelPeaks peaks = heard.read(from, to);
    QCOMPARE(peaks.left, left);
    QCOMPARE(peaks.right, right);
}

// A report that comes after the reading of its time: the reading before it finds the level going
// on, the one after it counts it though it ended before its span, and no later one counts it again.
void TestHeardPeaks::lateReports() {
    const int a = 0;
    HeardPeaks heard;
    heard.add(&a, 0, 20, {100, 50});
    QCOMPARE(heard.read(-1000, 10).left, 100);
    QCOMPARE(heard.read(10, 45).left, 100);
    heard.add(&a, 20, 40, {200, 10});
    QCOMPARE(heard.read(45, 50).left, 200);
    QCOMPARE(heard.read(50, 40 + late).left, 200);
    QCOMPARE(heard.read(40 + late, 50 + late).left, 0);
    heard.add(&a, 40, 60, {7, 7});
    QCOMPARE(heard.read(50 + late, 60 + late).left, 7);
    QCOMPARE(heard.read(60 + late, 70 + late).left, 0);
    // Fallen silent, then heard again: the new sound's level goes on like any.
    heard.silence(&a, 70 + late);
    heard.add(&a, 100 + late, 120 + late, {9, 9});
    QCOMPARE(heard.read(70 + late, 110 + late).left, 9);
    QCOMPARE(heard.read(125 + late, 130 + late).left, 9);
}

QTEST_GUILESS_MAIN(TestHeardPeaks)
#include "tst_heardpeaks.moc"
