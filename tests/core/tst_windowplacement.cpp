// Where the program puts a window that must lie on the screen, and one that must keep off the
// television's region.

#include "core/keeponscreen.h"
#include "core/placeoutside.h"

#include <QtTest>
#include <optional>

// Lets std::optional<QPoint> travel through a QTest data column and QFETCH, which need a
// registered metatype.
Q_DECLARE_METATYPE(std::optional<QPoint>)

class TestWindowPlacement : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void onScreen_data();
    void onScreen();
    void outsideTheRegion_data();
    void outsideTheRegion();
    void leastOverTheRegion_data();
    void leastOverTheRegion();
    void shrunkBesideTheRegion_data();
    void shrunkBesideTheRegion();
};

// PlaceOnScreen compares with a whole rectangle, so both the position and the size of the window
// are checked.
void TestWindowPlacement::onScreen_data() {
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("placed");
    const QRect vga(0, 0, 640, 480);
    // A window wholly on the screen is kept. Otherwise it is centred, as in the next row: (640 -
    // 392) / 2 = 124 and (480 - 86) / 2 = 197, just as 316 and 341 were its centre on 1024 x 768.
    QTest::newRow("on the screen: stays")
        << QRect(10, 20, 392, 86) << vga << QRect(10, 20, 392, 86);
    // Centred on a 1024 x 768 screen before a switch to 640 x 480.
    QTest::newRow("centred on the old screen: centred on the new")
        << QRect(316, 341, 392, 86) << vga << QRect(124, 197, 392, 86);
    // Partly off the screen, the window is centred rather than pushed to the nearest edge: (640 -
    // 100) / 2 = 270 and (480 - 100) / 2 = 190.
    QTest::newRow("partly left of the screen")
        << QRect(-50, 100, 100, 100) << vga << QRect(270, 190, 100, 100);
    // Wider than the 320-pixel screen, the window keeps x = 0 at the screen's left edge, while its
    // height still fits and is centred: (240 - 86) / 2 = 77.
    QTest::newRow("larger than the screen: top-left corner on it")
        << QRect(0, 500, 392, 86) << QRect(0, 0, 320, 240) << QRect(0, 77, 392, 86);
    // Centring counts from the screen's own origin, not from (0, 0): 1024 + (640 - 100) / 2 =
    // 1294.
    QTest::newRow("second screen's origin")
        << QRect(0, 0, 100, 100) << QRect(1024, 0, 640, 480) << QRect(1294, 190, 100, 100);
    // A null QRect as the screen leaves the window where it was, even far beyond any real screen.
    QTest::newRow("no screen known: left alone")
        << QRect(5000, 5000, 10, 10) << QRect() << QRect(5000, 5000, 10, 10);
}

void TestWindowPlacement::onScreen() {
    QFETCH(QRect, window);
    QFETCH(QRect, screen);
    QFETCH(QRect, placed);
    QCOMPARE(PlaceOnScreen(window, screen), placed);
}

// A preferred spot clear of the region is kept. Otherwise the rows move the window right of the
// region at the same height, then below it at the same x, then left of it. Where nothing fits, the
// result is an empty optional.
void TestWindowPlacement::outsideTheRegion_data() {
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("avoid");
    QTest::addColumn<QPoint>("preferred");
    QTest::addColumn<std::optional<QPoint>>("placed");
    const QRect screen(0, 0, 1024, 768);
    const QRect tv(0, 0, 640, 480);
    // At (560, 480) the window covers y 480 to 758, just under the region's last row, 479, and
    // inside 768, so it stays.
    QTest::newRow("preferred spot clear of the region")
        << screen << tv << QPoint(560, 480) << std::optional<QPoint>(QPoint(560, 480));
    // Here 640 + 439 = 1079 fits in 1280, so the window moves to the region's right edge and keeps
    // y = 100.
    QTest::newRow("preferred spot over the region: right of it, at the same height")
        << QRect(0, 0, 1280, 1024) << tv << QPoint(100, 100)
        << std::optional<QPoint>(QPoint(640, 100));
    // Right of the region, 1079 would pass 1024, so the window goes below instead: y = 480, and
    // 480 + 279 = 759 fits in 768.
    QTest::newRow("no room right: below it, as near the spot as fits")
        << screen << tv << QPoint(100, 100) << std::optional<QPoint>(QPoint(100, 480));
    QTest::newRow("no room right on a narrower screen: below it")
        << QRect(0, 0, 800, 800) << tv << QPoint(0, 0) << std::optional<QPoint>(QPoint(0, 480));
    // Right fails, since 740 + 439 > 1100. Below fails too, because the screen ends at 480. So the
    // window's right edge meets the region's left: 440 - 439 = 1.
    QTest::newRow("region in the middle: left of it")
        << QRect(0, 0, 1100, 480) << QRect(440, 0, 300, 480) << QPoint(500, 0)
        << std::optional<QPoint>(QPoint(1, 0));
    QTest::newRow("the region is the whole screen: no room")
        << tv << tv << QPoint(0, 0) << std::optional<QPoint>();
    QTest::newRow("a switched 320 x 240 screen: no room")
        << QRect(0, 0, 320, 240) << QRect(0, 0, 320, 240) << QPoint(213, 0)
        << std::optional<QPoint>();
}

void TestWindowPlacement::outsideTheRegion() {
    QFETCH(QRect, screen);
    QFETCH(QRect, avoid);
    QFETCH(QPoint, preferred);
    QFETCH(std::optional<QPoint>, placed);
    // Every row uses this one size, and the expected spots above were worked out for it.
    const QSize size(439, 279);
    const std::optional<QPoint> got = PlaceOutside(screen, avoid, size, preferred);
    // Presence is compared first, so both optionals hold a value wherever they are dereferenced
    // below.
    QCOMPARE(got.has_value(), placed.has_value());
    if (got) {
        QCOMPARE(*got, *placed);
        // Beyond the exact spot, the placed rectangle must lie within the screen and share no
        // pixel with the region.
        QVERIFY(screen.contains(QRect(*got, size)));
        QVERIFY(!QRect(*got, size).intersects(avoid));
    }
}

// PlaceLeastOver always returns a point, never an empty result. It serves windows that fit neither
// beside nor below the region, which is 640 x 480 at the origin in every row.
void TestWindowPlacement::leastOverTheRegion_data() {
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("preferred");
    QTest::addColumn<QPoint>("placed");
    // In the first row the preferred spot is the window centred on the screen, ((1024 - 629) / 2,
    // (768 - 318) / 2) = (197, 225). It moves to (1024 - 629, 768 - 318) = (395, 450), where it
    // covers only 245 x 30 of the region.
    const QRect screen(0, 0, 1024, 768);
    // The playlist window (629 x 318) fits neither right of nor below a 640 x 480 region.
    QTest::newRow("too wide for the right, too high for below: the bottom-right corner")
        << screen << QSize(629, 318) << QPoint(197, 225) << QPoint(395, 450);
    // When the screen is the region, every spot puts the whole window over it, and the preferred
    // spot is kept.
    QTest::newRow("a screen the size of the region: stays")
        << QRect(0, 0, 640, 480) << QSize(200, 100) << QPoint(220, 190) << QPoint(220, 190);
    // A window the size of the screen has only (0, 0) to go to.
    QTest::newRow("larger than the screen's free parts, already least over: stays")
        << screen << QSize(1024, 768) << QPoint(0, 0) << QPoint(0, 0);
}

void TestWindowPlacement::leastOverTheRegion() {
    QFETCH(QRect, screen);
    QFETCH(QSize, size);
    QFETCH(QPoint, preferred);
    QFETCH(QPoint, placed);
    QCOMPARE(PlaceLeastOver(screen, QRect(0, 0, 640, 480), size, preferred), placed);
}

QTEST_GUILESS_MAIN(TestWindowPlacement)
void TestWindowPlacement::shrunkBesideTheRegion_data() {
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QRect>("placed"); // invalid: nowhere
    const QRect screen(0, 0, 1024, 768);
    // A file dialog's frame fits neither beside nor below a 640 x 480 region at its size: it goes
    // into the larger strip, the 384 x 768 one on the right, as wide as the strip.
    QTest::newRow("the larger strip, right of the region")
        << screen << QSize(638, 437) << QSize(300, 200) << QRect(640, 165, 384, 437);
    // A minimum width of 400 rules out the 384-wide strip. Below the region the height is cut to
    // 288, and the width of 638 is centred: (1024 - 638) / 2 = 193.
    QTest::newRow("too wide for the right strip: the strip below")
        << screen << QSize(638, 437) << QSize(400, 200) << QRect(193, 480, 638, 288);
    // 400 is wider than the right strip and 300 is higher than the 288 below, so no strip can take
    // the window.
    QTest::newRow("no strip has room for its smallest size")
        << screen << QSize(638, 437) << QSize(400, 300) << QRect();
    QTest::newRow("the whole screen on air")
        << QRect(0, 0, 640, 480) << QSize(638, 437) << QSize(100, 100) << QRect();
    // The strips are 200 x 768 on the left, 384 x 768 on the right and 1224 x 288 below, the
    // largest by area. The window is centred there: -200 + (1224 - 500) / 2 = 162.
    QTest::newRow("a screen reaching left of the region: the largest strip, below it")
        << QRect(-200, 0, 1224, 768) << QSize(500, 500) << QSize(100, 100)
        << QRect(162, 480, 500, 288);
}

void TestWindowPlacement::shrunkBesideTheRegion() {
    QFETCH(QRect, screen);
    QFETCH(QSize, size);
    QFETCH(QSize, minimum);
    QFETCH(QRect, placed);
    const std::optional<QRect> found = ShrinkBeside(screen, QRect(0, 0, 640, 480), size, minimum);
    // value_or(QRect()) lets one column stand for both outcomes.
    QCOMPARE(found.value_or(QRect()), placed);
    if (found) {
        QVERIFY(screen.contains(*found));
        QVERIFY(!found->intersects(QRect(0, 0, 640, 480)));
    }
}

#include "tst_windowplacement.moc"
