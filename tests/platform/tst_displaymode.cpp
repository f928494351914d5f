// The rules of the XRandR display-mode switch, and the switch where there is no X11 display at
// all (the offscreen platform, as under Wayland without XWayland or with no display).

#include "core/operatormessages.h"
#include "core/settingsstore.h"
#include "core/showstate.h"
#include "platform/displaymode.h"
#include "platform/xrandrrecord.h"
#include "platform/xrandrrules.h"
#include "playback/blackwin.h"
#include "support/modal.h"
#include "support/testenv.h"

#include <QtTest>

using Modes = std::vector<ListedMode>;
using Areas = std::vector<ScreenArea>;
using Formats = std::vector<PixelFormat>;
using Values = std::vector<std::uint32_t>;
// Registers these types so they can be QTest columns and be read back with QFETCH.
Q_DECLARE_METATYPE(Modes)
Q_DECLARE_METATYPE(Areas)
Q_DECLARE_METATYPE(Formats)
Q_DECLARE_METATYPE(ScreenConfiguration)
Q_DECLARE_METATYPE(Values)

namespace {

// 1024 x 768 on the first of two CRTCs, the second off.
ScreenConfiguration xga() {
    // recordThatIsNoneReadsAsNone edits the encoded form of this configuration by index. It relies
    // on the first CRTC listing one output.
    return {1024, 768, 270, 203, {{63, 70, 0, 0, 1, {65}, 1024, 768}, {64, 0, 0, 0, 1, {}, 0, 0}}};
}

} // namespace

class TestDisplayMode : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void modeIsChosenOnlyAmongListedOnes_data();
    void modeIsChosenOnlyAmongListedOnes();
    void refreshFollowsTheTimings_data();
    void refreshFollowsTheTimings();
    void theOutputShowingTheCornerIsSwitched_data();
    void theOutputShowingTheCornerIsSwitched();
    void screenHoldsEveryOutput_data();
    void screenHoldsEveryOutput();
    void depthCountsBitsPerPixel_data();
    void depthCountsBitsPerPixel();
    void physicalSizeKeepsTheDensity_data();
    void physicalSizeKeepsTheDensity();
    void recordKeepsTheConfiguration_data();
    void recordKeepsTheConfiguration();
    void recordThatIsNoneReadsAsNone_data();
    void recordThatIsNoneReadsAsNone();

    void withoutX11TheSwitchReportsCode1_data();
    void withoutX11TheSwitchReportsCode1();
};

// Each row starts from a fresh process-wide state, since the last test writes PlayerSettings and
// reads CursorShownMemory.
void TestDisplayMode::init() {
    ResetProcessState();
}

// Drops any queued presses a row left unused, so they cannot answer a box in a later row.
void TestDisplayMode::cleanup() {
    ClearModalActions();
}

// ChooseMode returns the first value of the chosen ListedMode, or 0 when no mode matches.
void TestDisplayMode::modeIsChosenOnlyAmongListedOnes_data() {
    QTest::addColumn<Modes>("listed");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("currentRefresh");
    QTest::addColumn<int>("chosen");

    const ListedMode vga60{11, 640, 480, 59.94, false};
    const ListedMode vga75{12, 640, 480, 75.0, false};
    const ListedMode vga85{13, 640, 480, 85.0, false};
    const ListedMode vgaInterlaced{14, 640, 480, 60.0, true};
    const ListedMode qvga{21, 320, 240, 120.1, false};
    const ListedMode wide{31, 640, 400, 70.0, false};
    const ListedMode tall{32, 480, 640, 60.0, false};

    // Only modes of exactly the asked width and height count. 640 x 400 and the sideways 480 x 640
    // are passed over.
    QTest::newRow("exact size") << Modes{qvga, vga60} << QSize(640, 480) << 60.0 << 11;
    QTest::newRow("not listed: none") << Modes{qvga, wide, tall} << QSize(640, 480) << 60.0 << 0;
    QTest::newRow("nothing listed") << Modes{} << QSize(640, 480) << 60.0 << 0;
    QTest::newRow("same width only") << Modes{wide} << QSize(640, 480) << 60.0 << 0;
    QTest::newRow("turned sides do not match") << Modes{tall} << QSize(640, 480) << 60.0 << 0;
    // At 72 Hz the distances are 12.06, 13 and 3, so 75 Hz (id 12) wins although it is listed
    // last.
    QTest::newRow("nearest refresh") << Modes{vga60, vga85, vga75} << QSize(640, 480) << 72.0 << 12;
    // 85 and 75 are both 5 from 80, and the first listed, id 13, is kept.
    QTest::newRow("tie: first listed") << Modes{vga85, vga75} << QSize(640, 480) << 80.0 << 13;
    // A progressive mode wins even when the interlaced one matches the refresh exactly and the
    // progressive one is 25 Hz off.
    QTest::newRow("progressive before interlaced")
        << Modes{vgaInterlaced, vga85} << QSize(640, 480) << 60.0 << 13;
    QTest::newRow("interlaced when that is all")
        << Modes{vgaInterlaced, qvga} << QSize(640, 480) << 60.0 << 14;
}

void TestDisplayMode::modeIsChosenOnlyAmongListedOnes() {
    QFETCH(Modes, listed);
    QFETCH(QSize, size);
    QFETCH(double, currentRefresh);
    QFETCH(int, chosen);
    QCOMPARE(ChooseMode(listed, size.width(), size.height(), currentRefresh),
             static_cast<unsigned long>(chosen));
}

// The refresh is the dot clock over hTotal * vTotal, doubled when interlaced and halved in double
// scan.
void TestDisplayMode::refreshFollowsTheTimings_data() {
    QTest::addColumn<int>("dotClock");
    QTest::addColumn<int>("hTotal");
    QTest::addColumn<int>("vTotal");
    QTest::addColumn<bool>("interlaced");
    QTest::addColumn<bool>("doubleScan");
    QTest::addColumn<double>("refresh");

    // 25175000 / (800 * 525) = 59.94.
    QTest::newRow("640 x 480 VESA") << 25175000 << 800 << 525 << false << false << 59.94;
    // 74250000 / (2200 * 1125) = 30, doubled for the two fields = 60.
    QTest::newRow("interlaced: two fields a frame")
        << 74250000 << 2200 << 1125 << true << false << 60.0;
    // 12587500 / (400 * 262) = 120.11, halved = 60.06.
    QTest::newRow("double scan: each line twice")
        << 12587500 << 400 << 262 << false << true << 60.06;
    // A zero total gives 0 rather than a division by zero.
    QTest::newRow("no timings") << 25175000 << 0 << 525 << false << false << 0.0;
}

void TestDisplayMode::refreshFollowsTheTimings() {
    QFETCH(int, dotClock);
    QFETCH(int, hTotal);
    QFETCH(int, vTotal);
    QFETCH(bool, interlaced);
    QFETCH(bool, doubleScan);
    QFETCH(double, refresh);
    const double got = ModeRefresh(dotClock, hTotal, vTotal, interlaced, doubleScan);
    // Compared within 0.01 because the expected values are rounded; on failure the message prints
    // the value got.
    QVERIFY2(std::abs(got - refresh) < 0.01, qPrintable(QString::number(got)));
}

// AreaShowing returns the index of the first area holding the point. Each area runs from its x up
// to x + width - 1, and likewise down.
void TestDisplayMode::theOutputShowingTheCornerIsSwitched_data() {
    QTest::addColumn<Areas>("areas");
    QTest::addColumn<QPoint>("corner");
    QTest::addColumn<int>("index"); // -1: none

    const Areas sideBySide{{0, 0, 1024, 768}, {1024, 0, 1280, 1024}};
    QTest::newRow("origin") << sideBySide << QPoint(0, 0) << 0;
    QTest::newRow("last pixel of the first") << sideBySide << QPoint(1023, 767) << 0;
    QTest::newRow("right edge belongs to the next") << sideBySide << QPoint(1024, 0) << 1;
    // (100, 800) is below the first area, which ends at row 767, and left of the second, which
    // starts at 1024.
    QTest::newRow("below the shorter one") << sideBySide << QPoint(100, 800) << -1;
    QTest::newRow("left of the screen") << sideBySide << QPoint(-1, 0) << -1;
    // Where outputs overlap as clones, the lowest index is taken.
    QTest::newRow("clones: the first")
        << Areas{{0, 0, 640, 480}, {0, 0, 1024, 768}} << QPoint(10, 10) << 0;
}

void TestDisplayMode::theOutputShowingTheCornerIsSwitched() {
    QFETCH(Areas, areas);
    QFETCH(QPoint, corner);
    QFETCH(int, index);
    const std::optional<std::size_t> shown = AreaShowing(areas, corner.x(), corner.y());
    QCOMPARE(shown ? static_cast<int>(*shown) : -1, index);
}

// The screen must reach the right and bottom edges of every output and be at least the minimum.
// Anything past the maximum gives no size.
void TestDisplayMode::screenHoldsEveryOutput_data() {
    QTest::addColumn<Areas>("areas");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QSize>("maximum");
    QTest::addColumn<QSize>("screen"); // empty: too large

    const QSize min(320, 200);
    const QSize max(8192, 8192);
    QTest::newRow("one output") << Areas{{0, 0, 640, 480}} << min << max << QSize(640, 480);
    // 1024 + 1024 = 2048 wide, and as high as the taller output, 768.
    QTest::newRow("side by side") << Areas{{0, 0, 640, 480}, {1024, 0, 1024, 768}} << min << max
                                  << QSize(2048, 768);
    // The offset counts: 100 + 640 = 740 and 50 + 480 = 530.
    QTest::newRow("offset from the origin")
        << Areas{{100, 50, 640, 480}} << min << max << QSize(740, 530);
    // Only the height is raised, from 180 to the minimum of 200.
    QTest::newRow("below the minimum") << Areas{{0, 0, 320, 180}} << min << max << QSize(320, 200);
    QTest::newRow("nothing on") << Areas{} << min << max << QSize(320, 200);
    // 8192 + 640 = 8832 passes the maximum of 8192.
    QTest::newRow("beyond the maximum")
        << Areas{{4096, 0, 4096, 768}, {8192, 0, 640, 480}} << min << max << QSize();
}

void TestDisplayMode::screenHoldsEveryOutput() {
    QFETCH(Areas, areas);
    QFETCH(QSize, minimum);
    QFETCH(QSize, maximum);
    QFETCH(QSize, screen);
    const std::optional<ScreenSize> size = ScreenSizeFor(areas, {minimum.width(), minimum.height()},
                                                         {maximum.width(), maximum.height()});
    QCOMPARE(size ? QSize(size->width, size->height) : QSize(), screen);
}

// A pixel size is available only when a format with the root window's depth has that many bits per
// pixel.
void TestDisplayMode::depthCountsBitsPerPixel_data() {
    QTest::addColumn<Formats>("formats");
    QTest::addColumn<int>("rootDepth");
    QTest::addColumn<bool>("gives24");
    QTest::addColumn<bool>("gives32");

    const Formats usual{{1, 1}, {8, 8}, {16, 16}, {24, 32}, {32, 32}};
    // Depth 24 is stored here in 32-bit pixels, so 32 is available and 24 is not.
    QTest::newRow("depth 24 in 32-bit pixels") << usual << 24 << false << true;
    QTest::newRow("packed 24-bit pixels") << Formats{{1, 1}, {24, 24}} << 24 << true << false;
    QTest::newRow("depth 16") << usual << 16 << false << false;
    QTest::newRow("depth 30 in 32-bit pixels")
        << Formats{{30, 32}, {24, 32}} << 30 << false << true;
    // No format has depth 16, so neither size is available.
    QTest::newRow("root depth without a format") << Formats{{24, 32}} << 16 << false << false;
}

void TestDisplayMode::depthCountsBitsPerPixel() {
    QFETCH(Formats, formats);
    QFETCH(int, rootDepth);
    QFETCH(bool, gives24);
    QFETCH(bool, gives32);
    QCOMPARE(BitsPerPixelAvailable(24, rootDepth, formats), gives24);
    QCOMPARE(BitsPerPixelAvailable(32, rootDepth, formats), gives32);
}

// The new size keeps the old millimetres per pixel: 640 * 270 / 1024 = 168.75, rounded to 169.
void TestDisplayMode::physicalSizeKeepsTheDensity_data() {
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("oldPixels");
    QTest::addColumn<int>("oldMm");
    QTest::addColumn<int>("mm");

    QTest::newRow("same density") << 640 << 1024 << 270 << 169;
    // With either old value 0 it falls back to 96 pixels per inch: 640 / 96 * 25.4 = 169.3, and in
    // the next row 320 / 96 * 25.4 = 84.7, rounded to 85.
    QTest::newRow("unknown size: 96 per inch") << 640 << 1024 << 0 << 169;
    QTest::newRow("unknown pixels: 96 per inch") << 320 << 0 << 270 << 85;
}

void TestDisplayMode::physicalSizeKeepsTheDensity() {
    QFETCH(int, pixels);
    QFETCH(int, oldPixels);
    QFETCH(int, oldMm);
    QFETCH(int, mm);
    QCOMPARE(ScaledMillimetres(pixels, oldPixels, oldMm), mm);
}

void TestDisplayMode::recordKeepsTheConfiguration_data() {
    QTest::addColumn<ScreenConfiguration>("configuration");
    ScreenConfiguration twoOutputs = xga();
    twoOutputs.crtcs[1] = {64, 71, 1024, 0, 1, {66, 67}, 640, 480};
    ScreenConfiguration turned = xga();
    turned.crtcs[0].rotation = 2 | 16; // a quarter turn, mirrored
    // The record holds std::uint32_t values, so this row shows that a negative position survives
    // the round trip.
    turned.crtcs[0].x = -8;
    QTest::newRow("one output on") << xga();
    QTest::newRow("two CRTCs on, one with two outputs") << twoOutputs;
    QTest::newRow("turned, left of the origin") << turned;
    QTest::newRow("no CRTCs") << ScreenConfiguration{320, 200, 0, 0, {}};
}

void TestDisplayMode::recordKeepsTheConfiguration() {
    QFETCH(ScreenConfiguration, configuration);
    const std::optional<ScreenConfiguration> read =
        DecodeConfiguration(EncodeConfiguration(configuration));
    QVERIFY(read);
    // The configuration read back must equal the one written, field by field.
    QVERIFY(*read == configuration);
}

// Each row spoils the encoded xga() in one place: index 0 holds the version and index 5 the count
// of CRTCs. Decoding must then give nothing rather than a half-read configuration.
void TestDisplayMode::recordThatIsNoneReadsAsNone_data() {
    QTest::addColumn<Values>("values");
    const Values whole = EncodeConfiguration(xga());
    Values otherVersion = whole;
    otherVersion[0] += 1;
    Values moreCrtcs = whole;
    moreCrtcs[5] += 1;
    Values moreOutputs = whole;
    // The first CRTC's count of outputs: after the screen's six values and seven of the CRTC.
    moreOutputs[6 + 7] = 3;
    Values hugeRotation = whole;
    // Index 6 + 4 is the first CRTC's fifth value, its rotation.
    hugeRotation[6 + 4] = 0x10000;
    Values longer = whole;
    longer.push_back(0);
    QTest::newRow("nothing") << Values{};
    QTest::newRow("another version") << otherVersion;
    QTest::newRow("cut short") << Values(whole.begin(), whole.end() - 1);
    QTest::newRow("values left over") << longer;
    QTest::newRow("more CRTCs than given") << moreCrtcs;
    QTest::newRow("more outputs than given") << moreOutputs;
    QTest::newRow("a rotation beyond 16 bits") << hugeRotation;
}

void TestDisplayMode::recordThatIsNoneReadsAsNone() {
    QFETCH(Values, values);
    QVERIFY(!DecodeConfiguration(values));
}

// Without X11 a stage that asks for a switch shows the code 1 box, unless ErrorFlag silences it.
// In these rows a flag of 2 silences code 1 while 4 does not, and 31 silences every code.
void TestDisplayMode::withoutX11TheSwitchReportsCode1_data() {
    QTest::addColumn<QSize>("stage");
    QTest::addColumn<bool>("directDrawUse");
    QTest::addColumn<bool>("play32");
    QTest::addColumn<uint>("errorFlag");
    QTest::addColumn<bool>("reported");

    QTest::newRow("640 x 480") << QSize(640, 480) << true << false << 0u << true;
    QTest::newRow("320 x 240, 32-bit colour first")
        << QSize(320, 240) << true << true << 0u << true;
    QTest::newRow("code 2 suppressed") << QSize(640, 480) << true << false << 4u << true;
    QTest::newRow("code 1 suppressed") << QSize(640, 480) << true << false << 2u << false;
    QTest::newRow("every code suppressed") << QSize(640, 480) << true << true << 31u << false;
    // An 800 x 600 stage asks for no switch, so no box appears.
    QTest::newRow("800 x 600 asks for nothing") << QSize(800, 600) << true << false << 0u << false;
    QTest::newRow("DirectDrawUse off") << QSize(640, 480) << false << false << 0u << false;
}

void TestDisplayMode::withoutX11TheSwitchReportsCode1() {
    QFETCH(QSize, stage);
    QFETCH(bool, directDrawUse);
    QFETCH(bool, play32);
    QFETCH(uint, errorFlag);
    QFETCH(bool, reported);

    TestEnvironment env;
    // The rows below hold only where the display-mode object is empty, as it is with no X11
    // display.
    QVERIFY(!CreateDisplayMode()());
    PlayerSettings.WinSizeX = stage.width();
    PlayerSettings.WinSizeY = stage.height();
    PlayerSettings.DirectDrawUse = directDrawUse;
    PlayerSettings.Play32 = play32;
    PlayerSettings.ErrorFlag = errorFlag;

    ShowState show;
    MessageBoxes messages;
    TBlackWin win(show, messages);
    QStringList seen;
    // Two presses are queued, so a second box would be answered instead of blocking the test. Each
    // press records into seen.
    PressOnNextModal(QStringLiteral("OK"), &seen);
    PressOnNextModal(QStringLiteral("OK"), &seen);
    win.setStageBounds(0, 0, stage.width(), stage.height());
    win.showStage();
    const QStringList code1{QStringLiteral("Error"),
                            QStringLiteral("DirectDrawの初期化に失敗しました"),
                            QStringLiteral("DirectDrawの使用ができません")};
    // A report leaves exactly these three strings in seen; any other box would add to them.
    QCOMPARE(seen, reported ? code1 : QStringList());
    // No switch took place, so none is left to undo.
    QVERIFY(!win.displayModeChanged());
    // The stage is up and the cursor hidden whatever became of the switch.
    QVERIFY(win.isVisible());
    QVERIFY(!CursorShownMemory);
    win.hideStage();
    // Hiding the stage shows the cursor again.
    QVERIFY(CursorShownMemory);
}

QTEST_MAIN(TestDisplayMode)
#include "tst_displaymode.moc"
