/*
 * Checks AutoPlacement, which chooses a movie's size and top-left corner on the stage from the
 * movie's natural size, the stage size and the shrink flag, and says whether the picture is larger
 * than the stage. Each data row gives the inputs and the exact result expected, and the test
 * compares every field. The rows fix the integer arithmetic: enlarging by a whole factor, centring
 * by truncating division, and rounding when a large movie is shrunk.
 */
#include "playback/placement.h"

#include <QtTest>

class TestPlacement : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void automaticPlacement_data();
    void automaticPlacement();
};

void TestPlacement::automaticPlacement_data() {
    QTest::addColumn<int>("naturalWidth");
    QTest::addColumn<int>("naturalHeight");
    QTest::addColumn<int>("stageWidth");
    QTest::addColumn<int>("stageHeight");
    QTest::addColumn<int>("sizeX");
    QTest::addColumn<int>("sizeY");
    QTest::addColumn<int>("showX");
    QTest::addColumn<int>("showY");
    QTest::addColumn<bool>("tooLarge");
    QTest::addColumn<bool>("shrinkLarge");
    QTest::newRow("320x240 doubles")
        << 320 << 240 << 640 << 480 << 640 << 480 << 0 << 0 << false << false;
    QTest::newRow("160x120 by four")
        << 160 << 120 << 640 << 480 << 640 << 480 << 0 << 0 << false << false;
    QTest::newRow("352x240 centred")
        << 352 << 240 << 640 << 480 << 352 << 240 << 144 << 120 << false << false;
    // The largest whole factor that fits both sides is 3 (640/176 and 480/144), so the size is 528
    // x 432, centred at ((640-528)/2, (480-432)/2) = (56, 24).
    QTest::newRow("176x144 by three")
        << 176 << 144 << 640 << 480 << 528 << 432 << 56 << 24 << false << false;
    // Factor 3 fits both sides, which makes the width 639, one pixel short of the stage; the
    // centring offset (640-639)/2 truncates to 0.
    QTest::newRow("213x160 one short")
        << 213 << 160 << 640 << 480 << 639 << 480 << 0 << 0 << false << false;
    QTest::newRow("321x240 odd room")
        << 321 << 240 << 640 << 480 << 321 << 240 << 159 << 120 << false << false;
    QTest::newRow("800x600 overhangs")
        << 800 << 600 << 640 << 480 << 800 << 600 << -80 << -60 << true << false;
    // No factor of one or more fits the width, so the natural size stays and the height alone is
    // centred: (480-100)/2 = 190.
    QTest::newRow("641x100 too wide")
        << 641 << 100 << 640 << 480 << 641 << 100 << 0 << 190 << true << false;
    // With a zero side there is no factor: the natural size is kept and the corner sits at half
    // the free room, 640/2 = 320 and (480-120)/2 = 180.
    QTest::newRow("no width") << 0 << 120 << 640 << 480 << 0 << 120 << 320 << 180 << false << false;
    QTest::newRow("no picture") << 0 << 0 << 640 << 480 << 0 << 0 << 320 << 240 << false << false;
    QTest::newRow("352x288 on 320x240")
        << 352 << 288 << 320 << 240 << 352 << 288 << -16 << -24 << true << false;
    // (640-643)/2 = -1.5 is expected as -1, not -2.
    QTest::newRow("odd overhang truncates toward zero")
        << 643 << 483 << 640 << 480 << 643 << 483 << -1 << -1 << true << false;
    // The height sets the factor: 240/100 = 2, so the size is 200 x 200 at ((320-200)/2,
    // (240-200)/2) = (60, 20).
    QTest::newRow("100x100 on 320x240")
        << 100 << 100 << 320 << 240 << 200 << 200 << 60 << 20 << false << false;

    // Shrinking large movies changes nothing for a movie that fits.
    QTest::newRow("shrink: 320x240 still doubles")
        << 320 << 240 << 640 << 480 << 640 << 480 << 0 << 0 << false << true;
    QTest::newRow("shrink: 640x480 fits as it is")
        << 640 << 480 << 640 << 480 << 640 << 480 << 0 << 0 << false << true;
    QTest::newRow("shrink: 1280x720 fills the width")
        << 1280 << 720 << 640 << 480 << 640 << 360 << 0 << 60 << false << true;
    QTest::newRow("shrink: 720x576 fills the height")
        << 720 << 576 << 640 << 480 << 600 << 480 << 20 << 0 << false << true;
    QTest::newRow("shrink: 800x600 fills the stage")
        << 800 << 600 << 640 << 480 << 640 << 480 << 0 << 0 << false << true;
    QTest::newRow("shrink: 1024x576 anamorphic PAL")
        << 1024 << 576 << 720 << 576 << 720 << 405 << 0 << 85 << false << true;
    // Without shrinking this row overhangs; with it, 100 x 640/641 = 99.84 is rounded to 100
    // rather than truncated to 99.
    QTest::newRow("shrink: one side over, rounded to nearest")
        << 641 << 100 << 640 << 480 << 640 << 100 << 0 << 190 << false << true;
    QTest::newRow("shrink: tall phone movie")
        << 1080 << 1920 << 640 << 480 << 270 << 480 << 185 << 0 << false << true;
    // 2160 x 640/4096 = 337.5 becomes 338, and (480-338)/2 = 71.
    QTest::newRow("shrink: half pixel rounds up")
        << 4096 << 2160 << 640 << 480 << 640 << 338 << 0 << 71 << false << true;
    // The one-row height is kept rather than scaled down to zero, and the huge width must not
    // overflow.
    QTest::newRow("shrink: widest frame keeps one row")
        << 2147483647 << 1 << 640 << 480 << 640 << 1 << 0 << 239 << false << true;
    QTest::newRow("shrink: largest frame on the largest stage")
        << 2147483647 << 2147483647 << 2147483646 << 2147483647 << 2147483646 << 2147483646 << 0
        << 0 << false << true;
    QTest::newRow("shrink: no width")
        << 0 << 120 << 640 << 480 << 0 << 120 << 320 << 180 << false << true;
    // A stage of zero width leaves no room to shrink into, so the movie keeps its size and
    // overhangs by half of 352.
    QTest::newRow("shrink: stage without room overhangs")
        << 352 << 288 << 0 << 240 << 352 << 288 << -176 << -24 << true << true;
}

void TestPlacement::automaticPlacement() {
    QFETCH(int, naturalWidth);
    QFETCH(int, naturalHeight);
    QFETCH(int, stageWidth);
    QFETCH(int, stageHeight);
    QFETCH(int, sizeX);
    QFETCH(int, sizeY);
    QFETCH(int, showX);
    QFETCH(int, showY);
    QFETCH(bool, tooLarge);
    QFETCH(bool, shrinkLarge);
    const MoviePlacement p =
        AutoPlacement(naturalWidth, naturalHeight, stageWidth, stageHeight, shrinkLarge);
    QCOMPARE(p.sizeX, sizeX);
    QCOMPARE(p.sizeY, sizeY);
    QCOMPARE(p.showX, showX);
    QCOMPARE(p.showY, showY);
    QCOMPARE(p.tooLarge, tooLarge);
}

QTEST_APPLESS_MAIN(TestPlacement)
#include "tst_placement.moc"
