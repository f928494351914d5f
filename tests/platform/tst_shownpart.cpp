/*
 * Checks two placement rules against tables of cases. ShownPartOf takes a frame size, the target
 * rectangle the picture is placed in and the 640 x 480 stage, and gives the frame margins to cut
 * and the window to draw. RenderedFrameSize takes a scaled frame size and its box and gives the
 * size the frame is rendered at. Each slot fetches its row and compares one call with the expected
 * value; no application object is needed.
 */
#include "platform/shownpart.h"

#include <QtTest>

// Lets ShownPart be a column of test data and be read back with QFETCH.
Q_DECLARE_METATYPE(ShownPart)

namespace QTest {
// QCOMPARE prints both ShownPart values through this when they differ; qstrdup gives the new[]
// buffer that QTest frees.
template <> char* toString(const ShownPart& part) {
    return qstrdup(QStringLiteral("crop %1 %2 %3 %4, window %5,%6 %7x%8")
                       .arg(part.crop.left())
                       .arg(part.crop.top())
                       .arg(part.crop.right())
                       .arg(part.crop.bottom())
                       .arg(part.window.x())
                       .arg(part.window.y())
                       .arg(part.window.width())
                       .arg(part.window.height())
                       .toUtf8()
                       .constData());
}
} // namespace QTest

class TestShownPart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cutsWhatCannotBeSeen_data();
    void cutsWhatCannotBeSeen();
    void serverMagnifiesWhatItCanExactly_data();
    void serverMagnifiesWhatItCanExactly();
};

void TestShownPart::cutsWhatCannotBeSeen_data() {
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QRect>("target");
    QTest::addColumn<ShownPart>("expected");
    const QRect stage(0, 0, 640, 480);
    QTest::newRow("all of it shows")
        << QSize(320, 240) << QRect(0, 0, 640, 480) << ShownPart{QMargins(), stage};
    // At its size and centred, the stage shows frame columns 320 to 959 and rows 120 to 599, so
    // 320 and 120 are cut on each side.
    QTest::newRow("a large movie at its size, centred")
        << QSize(1280, 720) << QRect(-320, -120, 1280, 720)
        << ShownPart{QMargins(320, 120, 320, 120), stage};
    // At factor 2 the target ends at 740 and 530, 100 and 50 past the stage, which are 50 and 25
    // frame pixels; the window is the target clipped to 540 x 430.
    QTest::newRow("twice its size, past the right and bottom edges")
        << QSize(320, 240) << QRect(100, 50, 640, 480)
        << ShownPart{QMargins(0, 0, 50, 25), QRect(100, 50, 540, 430)};
    // 101 seen pixels at factor 2: the pixel half seen is kept whole, the stage clips its half.
    QTest::newRow("a block cut by the edge")
        << QSize(320, 240) << QRect(-539, 0, 640, 480)
        << ShownPart{QMargins(269, 0, 0, 0), QRect(-1, 0, 102, 480)};
    // 160 drawn 320 wide is factor 2 across and 1 down: 20 pixels off the left are 10 frame
    // columns, leaving a 300-wide window from 0.
    QTest::newRow("2:1 pixels at twice across only")
        << QSize(160, 120) << QRect(-20, 0, 320, 120)
        << ShownPart{QMargins(10, 0, 0, 0), QRect(0, 0, 300, 120)};
    // 700 / 320 is not whole, so the 100 pixels off the stage stay and the window is the target
    // unclipped.
    QTest::newRow("not a whole multiple: nothing cut")
        << QSize(320, 240) << QRect(-100, 0, 700, 480)
        << ShownPart{QMargins(), QRect(-100, 0, 700, 480)};
    QTest::newRow("nothing shows: nothing cut") << QSize(320, 240) << QRect(700, 0, 320, 240)
                                                << ShownPart{QMargins(), QRect(700, 0, 320, 240)};
    QTest::newRow("no frame size yet")
        << QSize() << QRect(-10, 0, 320, 240) << ShownPart{QMargins(), QRect(-10, 0, 320, 240)};
}

void TestShownPart::cutsWhatCannotBeSeen() {
    QFETCH(QSize, frame);
    QFETCH(QRect, target);
    QFETCH(ShownPart, expected);
    QCOMPARE(ShownPartOf(frame, target, QRect(0, 0, 640, 480)), expected);
}

void TestShownPart::serverMagnifiesWhatItCanExactly_data() {
    QTest::addColumn<QSize>("scaled");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QSize>("rendered");
    QTest::newRow("at its size") << QSize(640, 480) << QSize(640, 480) << QSize(640, 480);
    QTest::newRow("twice") << QSize(320, 240) << QSize(640, 480) << QSize(320, 240);
    // 528 / 176 and 432 / 144 are both 3.
    QTest::newRow("three times") << QSize(176, 144) << QSize(528, 432) << QSize(176, 144);
    QTest::newRow("a power of two, however large")
        << QSize(1, 1) << QSize(1024, 512) << QSize(1, 1);
    // 1 x 640 x 640 is past 2^15: 1/640 in 16.16 fixed point drifts out of the one source pixel.
    QTest::newRow("a large odd factor: the pipeline magnifies")
        << QSize(1, 1) << QSize(640, 480) << QSize(640, 480);
    // Each side is decided alone: across, 100 to 300 is three times and kept, while down, 1 to 480
    // goes to the box's 480.
    QTest::newRow("small along one side only")
        << QSize(100, 1) << QSize(300, 480) << QSize(100, 480);
    QTest::newRow("shrunk smoothly to the box")
        << QSize(640, 360) << QSize(640, 360) << QSize(640, 360);
    // Across 320 to 320, down 120 to 240: both whole factors, so the frame stays at its size.
    QTest::newRow("2:1 pixels, twice down only")
        << QSize(320, 120) << QSize(320, 240) << QSize(320, 120);
    QTest::newRow("no frame size yet") << QSize() << QSize(320, 240) << QSize(320, 240);
}

void TestShownPart::serverMagnifiesWhatItCanExactly() {
    QFETCH(QSize, scaled);
    QFETCH(QSize, box);
    QFETCH(QSize, rendered);
    QCOMPARE(RenderedFrameSize(scaled, box), rendered);
}

QTEST_APPLESS_MAIN(TestShownPart)
#include "tst_shownpart.moc"
