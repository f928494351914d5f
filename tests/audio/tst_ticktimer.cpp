#include "audio/ticktimer.h"
#include "platform/outputstage.h"

#include <QtTest>

class TestTickTimer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void staleTicksAreSkipped_data();
    void staleTicksAreSkipped();
    void everyTickIsGivenInTimeOrder_data();
    void everyTickIsGivenInTimeOrder();
    void modalReceiverGetsTheTicksOnce();
};

void TestTickTimer::staleTicksAreSkipped_data() {
    QTest::addColumn<qint64>("next");
    QTest::addColumn<qint64>("now");
    QTest::addColumn<qint64>("first");
    // Interval 10, backlog 100.
    QTest::newRow("on time") << 1000LL << 1000LL << 1000LL;
    QTest::newRow("not due yet") << 1005LL << 1000LL << 1005LL;
    QTest::newRow("behind within the backlog") << 900LL << 1000LL << 900LL;
    QTest::newRow("one interval too far behind") << 890LL << 1000LL << 900LL;
    QTest::newRow("far behind, keeps the phase") << 3LL << 1000LL << 903LL;
}

void TestTickTimer::staleTicksAreSkipped() {
    QFETCH(qint64, next);
    QFETCH(qint64, now);
    QFETCH(qint64, first);
    QCOMPARE(FirstTickToGive(next, now, 10, 100), first);
}

void TestTickTimer::everyTickIsGivenInTimeOrder_data() {
    QTest::addColumn<int>("intervalMs");
    QTest::newRow("1 ms, in batches") << 1;
    QTest::newRow("5 ms, in batches") << 5;
    QTest::newRow("50 ms, one a wake") << 50;
}

// Each tick is due one interval after the one before and is given before it would count as a
// backlog; up to the last wake about one tick falls due every interval, while the process woke far
// less often than that for short intervals. The bounds leave room for a loaded machine.
void TestTickTimer::everyTickIsGivenInTimeOrder() {
    QFETCH(int, intervalMs);
    const int64_t interval = int64_t{intervalMs} * 1'000'000;
    TickTimer timer;
    timer.setInterval(intervalMs);
    QCOMPARE(timer.interval(), intervalMs);
    struct Tick {
        int64_t due;
        int64_t given;
        bool moreFollow;
    };
    std::vector<Tick> ticks;
    QSet<int64_t> wakes;
    int64_t lastWake = 0;
    connect(&timer, &TickTimer::timeout, this, [&](qint64 due, bool moreFollow) {
        const int64_t now = OutputStage::steadyNowNs();
        ticks.push_back({due, now, moreFollow});
        // Ticks given in one wake come within microseconds of each other.
        if (now - lastWake > 2'000'000)
            wakes.insert(now);
        lastWake = now;
    });
    const int64_t start = OutputStage::steadyNowNs();
    timer.start();
    QVERIFY(timer.isActive());
    QTest::qWait(500);
    timer.stop();

    QVERIFY(!ticks.empty());
    QVERIFY(ticks.front().due >= start + interval);
    for (size_t i = 0; i < ticks.size(); ++i) {
        if (i > 0)
            QCOMPARE(ticks[i].due - ticks[i - 1].due, interval);
        QVERIFY(ticks[i].due <= ticks[i].given);
        QVERIFY2(ticks[i].given - ticks[i].due <= TickBacklogNs, "a tick came a long time late");
        // A tick that says more follow at once is followed by one already due.
        if (ticks[i].moreFollow)
            QVERIFY(i + 1 < ticks.size() && ticks[i + 1].due <= ticks[i].given);
    }
    QVERIFY(!ticks.back().moreFollow);
    const int64_t due = (ticks.back().given - start) / interval;
    QVERIFY2(int64_t(ticks.size()) >= due - (TickWakeMs + 60) / intervalMs - 1,
             qPrintable(QStringLiteral("%1 of %2").arg(ticks.size()).arg(due)));
    if (intervalMs < TickWakeMs) {
        QVERIFY2(static_cast<size_t>(wakes.size()) * 2 < ticks.size(),
                 qPrintable(QStringLiteral("%1 wakes").arg(wakes.size())));
        // Only the last tick of a wake says that none follows at once.
        const auto lastOfWake = std::ranges::count(ticks, false, &Tick::moreFollow);
        QVERIFY2(static_cast<size_t>(lastOfWake) * 2 < ticks.size(),
                 qPrintable(QStringLiteral("%1 last of a wake").arg(lastOfWake)));
    }
}

// A receiver that holds a modal loop for a while: the ticks due meanwhile come inside it, and
// none is given twice when the outer wake goes on.
void TestTickTimer::modalReceiverGetsTheTicksOnce() {
    TickTimer timer;
    timer.setInterval(1);
    std::vector<int64_t> due;
    bool held = false;
    connect(&timer, &TickTimer::timeout, this, [&](qint64 at) {
        due.push_back(at);
        if (!held) {
            held = true;
            QTest::qWait(100);
        }
    });
    timer.start();
    QTest::qWait(300);
    timer.stop();
    QVERIFY(due.size() > 150);
    for (size_t i = 1; i < due.size(); ++i)
        QCOMPARE(due[i] - due[i - 1], int64_t{1'000'000});
}

QTEST_MAIN(TestTickTimer)
#include "tst_ticktimer.moc"
