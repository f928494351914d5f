/*
 * Tests a level meter window and the code it relies on, starting from plain arithmetic and working
 * up to the windows. The first tests call free functions directly: channel levels and their
 * segment counts, the volume correction of a level, and the counting of levels into a histogram.
 * Later tests build a meter over a mixer double through MeterOnMixer. They set readings on its
 * peak control, drive the meter by calling TimerTimer themselves, and then read back segments,
 * labels, sliders, menus and the settings text. The analysis window is handed to the meter, so the
 * histogram the meter clears and fills is the one the tests inspect.
 */
#include "audio/analyzewin.h"
#include "audio/levelanalysis.h"
#include "audio/levelmath.h"
#include "audio/meterwindow.h"
#include "audio/mixer.h"
#include "core/formfont.h"
#include "core/settingsstore.h"
#include "core/showstate.h"
#include "support/mixerdouble.h"
#include "support/modal.h"
#include "support/testenv.h"

#include <QHeaderView>
#include <QMenu>
#include <QSettings>
#include <QtTest>

// Registers the enum with Qt's meta-type system, which QTest::addColumn and QFETCH need for the
// masterLaw column.
Q_DECLARE_METATYPE(VolumeLaw)

namespace {

// Identifiers given to PlainDevice for the master volume, wave volume and peak meter controls;
// tests fetch controls by them, as in mixer.control(0, peakId).
constexpr MixerId masterId = 1;
constexpr MixerId waveId = 2;
constexpr MixerId peakId = 3;

// The number of lit segments of a bar, checking that they are lit from the bottom up.
int litSegments(const TMeterWindow& meter, char side) {
    int lit = 0;
    for (int i = 1; i <= 9; ++i) {
        // Segments are found by side letter and index, such as "L_Vol_3"; index 1 is the lowest,
        // since meterLayout places L_Vol_1 at y 104 and R_Vol_9 at y 12.
        auto* segment = meter.findChild<TShape*>(QStringLiteral("%1_Vol_%2").arg(side).arg(i));
        if (!segment->isHidden()) {
            // A lit segment above an unlit one breaks the rule: with 1 and 2 lit, 3 hidden and 4
            // lit, lit is 2 when i reaches 4, so the result is -1.
            if (lit != i - 1)
                return -1;
            ++lit;
        }
    }
    return lit;
}

// A level meter, in settings of its own, over a mixer of one device with the master and wave
// volumes and the peak meter.
struct MeterOnMixer {
    // Members are built in declaration order and destroyed in reverse, so the environment outlives
    // everything, output is built after the double it wraps, and the meter, which takes show,
    // analysis and output, is built last and destroyed first.
    TestEnvironment env;
    MixerDouble mixer{{PlainDevice(masterId, waveId, peakId)}};
    TMixer output{mixer};
    ShowState show;
    TAnalyzeWin analysis;
    TMeterWindow meter{show, analysis, output};
};

} // namespace

// Each private slot runs as one test; a slot ending in _data supplies the rows for the slot of the
// same name, which runs once per row.
class TestLevelMeter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    // Runs before every test, so modal handlers queued by one test do not fire in the next.
    void init();
    void channelLevels_data();
    void channelLevels();
    void correctionUsesTheAmplitudeGain_data();
    void correctionUsesTheAmplitudeGain();
    void analysisCountsTheLargerLevelOnlyWhileArmedAndActive();
    void analysisGraphAndList();
    void meterLayout();
    void tickShowsLevelsAndHoldsMaxima();
    void unchangedLevelsRedrawNothing();
    void volumeBarsFollowTheUserAndTheMixer();
    void rightClickAnywhereShowsTheMetersMenu_data();
    void rightClickAnywhereShowsTheMetersMenu();
    void intervalAndCorrectionSurviveARestart_data();
    void intervalAndCorrectionSurviveARestart();
    void storedIntervalOffTheMenuIsKept();
    void armingAndFinishing();
    void analysisKeepsOffTheTelevision();
};

void TestLevelMeter::initTestCase() {
    RegisterFormFontSubstitutes();
}

void TestLevelMeter::init() {
    ClearModalActions();
    ResetProcessState();
}

void TestLevelMeter::channelLevels_data() {
    // Rows give the channel, the raw reading, the meter's full scale, the correction switch, the
    // master and wave volumes out of 65535, and the expected percent and lit segments out of 9.
    QTest::addColumn<bool>("right");
    QTest::addColumn<int>("reading");
    QTest::addColumn<int>("peakRange");
    QTest::addColumn<bool>("correction");
    QTest::addColumn<uint>("master");
    QTest::addColumn<uint>("wave");
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("segments");

    // Left: the magnitude is held at full scale.
    QTest::newRow("left full scale") << false << -32768 << 32768 << false << 0u << 0u << 100 << 9;
    QTest::newRow("left beyond full scale")
        << false << -32768 << 32767 << false << 0u << 0u << 100 << 9;
    QTest::newRow("silence") << false << 0 << 32768 << false << 0u << 0u << 0 << 0;
    // Any nonzero reading lights the first segment, even though its percent truncates to 0.
    QTest::newRow("smallest sound") << false << 1 << 32768 << false << 0u << 0u << 0 << 1;
    // 32768 / 9 is about 3640.9, so 3640 stays inside the first ninth and 3641 enters the second;
    // both give 11 percent.
    QTest::newRow("below second segment") << false << 3640 << 32768 << false << 0u << 0u << 11 << 1;
    QTest::newRow("second segment") << false << 3641 << 32768 << false << 0u << 0u << 11 << 2;
    // Segments in these rows equal reading × 9 / range rounded up: 16384 gives 4.5, so 5.
    QTest::newRow("half") << false << 16384 << 32768 << false << 0u << 0u << 50 << 5;
    // Master and wave at 32768 of 65535 each take about half, so a full-scale level comes out near
    // a quarter: 25 percent, and 2.25 ninths round up to 3 segments.
    QTest::newRow("corrected to a quarter")
        << false << 32768 << 32768 << true << 32768u << 32768u << 25 << 3;
    QTest::newRow("correction off ignores volumes")
        << false << 32768 << 32768 << false << 1u << 1u << 100 << 9;
    QTest::newRow("volume 0 shows nothing")
        << false << 32768 << 32768 << true << 0u << 32768u << 0 << 0;
    // Right: exactly full scale counts one less; beyond it is kept.
    QTest::newRow("right full scale") << true << -32768 << 32768 << false << 0u << 0u << 99 << 9;
    QTest::newRow("right beyond full scale")
        << true << -32768 << 32767 << false << 0u << 0u << 100 << 9;
    // On the right, a reading beyond full scale is not held at 100: a magnitude of 32768 over
    // 16384 gives 200 percent, while segments stop at 9.
    QTest::newRow("right far beyond") << true << -32768 << 16384 << false << 0u << 0u << 200 << 9;
    // The magnitude of the most negative int, 2147483648, does not fit in an int; 2147483648 × 100
    // / 32767 truncates to 6553800, which the 64-bit percent holds.
    QTest::newRow("right most negative")
        << true << int(-2147483647 - 1) << 32767 << false << 0u << 0u << 6553800 << 9;
}

void TestLevelMeter::channelLevels() {
    QFETCH(bool, right);
    QFETCH(int, reading);
    QFETCH(int, peakRange);
    QFETCH(bool, correction);
    QFETCH(uint, master);
    QFETCH(uint, wave);
    QFETCH(int, percent);
    QFETCH(int, segments);
    // No volume laws are passed here.
    const VolumeCorrection c{correction, master, wave, 65535, 65535};
    const ChannelLevel level =
        right ? RightChannelLevel(reading, peakRange, c) : LeftChannelLevel(reading, peakRange, c);
    QCOMPARE(level.percent, int64_t{percent});
    QCOMPARE(level.segments, segments);
}

void TestLevelMeter::correctionUsesTheAmplitudeGain_data() {
    QTest::addColumn<quint64>("level");
    QTest::addColumn<quint64>("master");
    QTest::addColumn<quint64>("masterMax");
    QTest::addColumn<VolumeLaw>("masterLaw");
    QTest::addColumn<quint64>("wave");
    QTest::addColumn<quint64>("waveMax");
    QTest::addColumn<quint64>("corrected");

    const auto cubic = VolumeLaw::Cubic;
    const auto linear = VolumeLaw::Linear;
    // 32768 of 65536 is one half, and cubed it is one eighth: 32768 / 8 = 4096. The wave at its
    // maximum changes nothing.
    QTest::newRow("server at half: an eighth")
        << 32768ull << 32768ull << 65536ull << cubic << 65535ull << 65535ull << 4096ull;
    // The linear wave at half halves that eighth again: 4096 / 2 = 2048.
    QTest::newRow("server and wave at half")
        << 32768ull << 32768ull << 65536ull << cubic << 32768ull << 65536ull << 2048ull;
    // 52429 / 65536 is about 0.8, and 0.8 cubed is 0.512, so 10000 becomes 5120.
    QTest::newRow("server at 80 %, wave full")
        << 10000ull << 52429ull << 65536ull << cubic << 65535ull << 65535ull << 5120ull;
    QTest::newRow("linear master at half")
        << 32768ull << 32768ull << 65536ull << linear << 65535ull << 65535ull << 16384ull;
    // Truncating after the first volume would give 1.
    QTest::newRow("truncated once, at the end")
        << 3ull << 65534ull << 65535ull << linear << 65534ull << 65535ull << 2ull;
    // The cube of 0xFFFFFFFF does not fit in 64 bits, yet a master at its maximum must hand back
    // 32768 unchanged; the wave at 1 of 1 is also full.
    QTest::newRow("cubic on the widest scale, full")
        << 32768ull << 0xFFFFFFFFull << 0xFFFFFFFFull << cubic << 1ull << 1ull << 32768ull;
    // With a master maximum of 0 the master takes no part, so only the wave at a quarter applies:
    // 32768 / 4 = 8192.
    QTest::newRow("master never found")
        << 32768ull << 0ull << 0ull << cubic << 16384ull << 65536ull << 8192ull;
}

// With the correction on, the level is scaled by what each volume does to the amplitude.
void TestLevelMeter::correctionUsesTheAmplitudeGain() {
    QFETCH(quint64, level);
    QFETCH(quint64, master);
    QFETCH(quint64, masterMax);
    QFETCH(VolumeLaw, masterLaw);
    QFETCH(quint64, wave);
    QFETCH(quint64, waveMax);
    QFETCH(quint64, corrected);
    // The fields are on, master, wave, their two maxima and their two laws; the wave law is linear
    // in every row.
    VolumeCorrection c{true, master, wave, masterMax, waveMax, masterLaw, VolumeLaw::Linear};
    QCOMPARE(CorrectedLevel(level, c), corrected);
    c.on = false;
    QCOMPARE(CorrectedLevel(level, c), level);
}

void TestLevelMeter::analysisCountsTheLargerLevelOnlyWhileArmedAndActive() {
    TLevelHistogram histogram{};
    // A level is counted only when both flags are true; the three other combinations leave the
    // histogram untouched.
    QCOMPARE(CountLevel(histogram, false, false, 40, 55), LevelCount::NotCounted);
    QCOMPARE(CountLevel(histogram, false, true, 40, 55), LevelCount::NotCounted);
    QCOMPARE(CountLevel(histogram, true, false, 40, 55), LevelCount::NotCounted);
    // Only the larger of the two levels is counted, so 40 and 55 add one to bin 55.
    QCOMPARE(CountLevel(histogram, true, true, 40, 55), LevelCount::Counted);
    QCOMPARE(CountLevel(histogram, true, true, 0, 0), LevelCount::Counted);
    // A larger level of 101 is reported out of range and counted nowhere, as the sum of 2 below
    // confirms.
    QCOMPARE(CountLevel(histogram, true, true, 20, 101), LevelCount::OutOfRange);
    QCOMPARE(histogram[55], 1);
    QCOMPARE(histogram[0], 1);
    QCOMPARE(std::accumulate(histogram.begin(), histogram.end(), 0), 2);
    // Level 0 is counted but never sets the scale.
    histogram[0] = 1000;
    QCOMPARE(HistogramMaxCount(histogram), 1);
}

void TestLevelMeter::analysisGraphAndList() {
    TAnalyzeWin window;
    // Level L occupies surface rows 200 − 2L and 201 − 2L, so level 100 sits at the top; 50 gives
    // rows 100 and 101 and 20 gives 160 and 161.
    window.LevelHistogram[50] = 10;
    window.LevelHistogram[20] = 5;
    window.show();
    const QImage& image = window.surface();
    // Counts the run of black pixels from the left edge of row y, which is the drawn length of the
    // bar on that row.
    const auto rowOf = [&image](int y) {
        int black = 0;
        while (black < image.width() && image.pixelColor(black, y) == Qt::black)
            ++black;
        return black;
    };
    // Level 50 covers rows 100 and 101 over 300 pixels, level 20 rows 160 and 161 over 150.
    QCOMPARE(rowOf(100), 300);
    QCOMPARE(rowOf(101), 300);
    QCOMPARE(rowOf(160), 150);
    QCOMPARE(rowOf(161), 150);
    QCOMPARE(image.pixelColor(150, 161), QColor(Qt::white));
    // The rows just outside each bar, and the top and bottom rows, must hold no bar.
    for (int y : {99, 102, 159, 162, 0, 199})
        QCOMPARE(rowOf(y), 0);

    // The list has 100 rows, with the largest count first: level 50, then level 20, and after them
    // rows whose count is 0.
    QCOMPARE(window.AnalizeList->topLevelItemCount(), 100);
    // The count column is 36 wide and wholly in view beside the level column.
    const QHeaderView* header = window.AnalizeList->header();
    QCOMPARE(header->sectionSize(1), 36);
    QCOMPARE(header->sectionViewportPosition(1) + 36, window.AnalizeList->viewport()->width());
    QCOMPARE(window.AnalizeList->topLevelItem(0)->text(0), QStringLiteral("50"));
    QCOMPARE(window.AnalizeList->topLevelItem(0)->text(1), QStringLiteral("10"));
    QCOMPARE(window.AnalizeList->topLevelItem(1)->text(0), QStringLiteral("20"));
    QCOMPARE(window.AnalizeList->topLevelItem(2)->text(1), QStringLiteral("0"));

    // Focus makes a row current without selecting it: every bar stays black.
    window.activateWindow();
    window.AnalizeList->setFocus();
    // Focus arrives through the event loop, so the check is retried until it holds.
    QTRY_VERIFY(window.AnalizeList->hasFocus());
    QVERIFY(window.AnalizeList->currentItem());
    QCOMPARE(image.pixelColor(10, 101), QColor(Qt::black));
    QCOMPARE(image.pixelColor(10, 161), QColor(Qt::black));

    // Selecting a row turns its bar red and the one before black again.
    window.AnalizeList->setCurrentItem(window.AnalizeList->topLevelItem(0));
    QCOMPARE(image.pixelColor(10, 101), QColor(Qt::red));
    window.AnalizeList->setCurrentItem(window.AnalizeList->topLevelItem(1));
    QCOMPARE(image.pixelColor(10, 101), QColor(Qt::black));
    QCOMPARE(image.pixelColor(10, 161), QColor(Qt::red));
    QCOMPARE(image.pixelColor(150, 161), QColor(Qt::white));

    // Showing it again rebuilds it and drops the highlight.
    window.hide();
    // The counts are cleared while the window is hidden, so the rebuild on show has nothing to
    // draw.
    window.LevelHistogram.fill(0);
    window.show();
    QCOMPARE(rowOf(101), 0);
    window.AnalizeList->setCurrentItem(window.AnalizeList->topLevelItem(0));
    // With every count at zero, selecting the first row still draws nothing at the top of the
    // surface.
    QCOMPARE(rowOf(1), 0);
}

void TestLevelMeter::meterLayout() {
    MeterOnMixer fixture;
    auto& [env, mixer, output, show, analysis, meter] = fixture;
    QCOMPARE(meter.windowTitle(), QStringLiteral("Level"));
    QCOMPARE(meter.size(), QSize(141, 215));
    QVERIFY(meter.windowFlags() & Qt::WindowStaysOnTopHint);
    // Segment 1 sits below segment 9, so the bars fill upward.
    QCOMPARE(meter.L_Vol_1->geometry(), QRect(11, 104, 17, 9));
    QCOMPARE(meter.R_Vol_9->geometry(), QRect(43, 12, 17, 9));
    QCOMPARE(meter.L_Vol_5->colour(), QStringLiteral("#00ff00"));
    QCOMPARE(meter.R_Vol_1->colour(), QStringLiteral("#008000"));
    QVERIFY(!meter.L_Vol_9->outlined());
    QVERIFY(meter.R_Vol_9->outlined());
    QCOMPARE(meter.MasterVol->geometry(), QRect(80, 8, 16, 113));
    QCOMPARE(meter.WaveVol->geometry(), QRect(112, 8, 16, 113));
    QCOMPARE(meter.Bevel2->geometry(), QRect(40, 8, 25, 110));
    // Every percent label shows a full "100%" inside the window.
    for (const QLabel* percent : {meter.LMaxLevel, meter.RMaxLevel, meter.MVol, meter.WVol}) {
        // Each label's content width must fit the widest text it shows, measured in the label's
        // own font.
        QVERIFY2(percent->fontMetrics().horizontalAdvance(QStringLiteral("100%")) <=
                     percent->contentsRect().width(),
                 qPrintable(percent->objectName()));
        QVERIFY(QRect(0, 0, 141, 215).contains(percent->geometry()));
    }
    QCOMPARE(meter.K1->title(), QStringLiteral("更新間隔"));
    QCOMPARE(meter.K2->text(), QStringLiteral("ボリューム補正"));
    // Constructing the window does not start the tick timer.
    QVERIFY(!meter.Timer->isActive());
}

void TestLevelMeter::tickShowsLevelsAndHoldsMaxima() {
    MeterOnMixer fixture;
    auto& [env, mixer, output, show, analysis, meter] = fixture;
    // Correction is off, so the raw peaks reach the bars without the mixer volumes being applied.
    meter.Volflag = false;
    meter.show();
    DoubleControl* peak = mixer.control(0, peakId);
    QVERIFY(peak);

    // The source line's meter has a full scale of 32767.
    peak->peaks = {-16384, 32767};
    // Left: 16384 of 32767 is 50 percent and 4.5 ninths, which gives 5 segments. Right: a reading
    // exactly at full scale shows 99 percent with all 9 segments lit.
    meter.TimerTimer();
    QCOMPARE(litSegments(meter, 'L'), 5);
    QCOMPARE(litSegments(meter, 'R'), 9);
    QCOMPARE(meter.LMaxLevel->text(), QStringLiteral("50%"));
    QCOMPARE(meter.RMaxLevel->text(), QStringLiteral("99%"));

    // A quieter tick redraws the bars, but the held maxima only rise, so the left label stays at
    // 50 percent.
    peak->peaks = {0, 100};
    meter.TimerTimer();
    QCOMPARE(litSegments(meter, 'L'), 0);
    QCOMPARE(litSegments(meter, 'R'), 1);
    QCOMPARE(meter.LMaxLevel->text(), QStringLiteral("50%"));

    // Ticks followed at once by more leave the bars to the last one, but each holds its level.
    peak->peaks = {-32768, 0};
    meter.TimerTimer(std::nullopt, true);
    QCOMPARE(litSegments(meter, 'L'), 0);
    QCOMPARE(litSegments(meter, 'R'), 1);
    QCOMPARE(meter.LMaxLevel->text(), QStringLiteral("100%"));
    peak->peaks = {-3641, 0};
    // 3641 × 9 / 32767 is just over 1, so the left bar shows 2 segments once a tick passes false.
    meter.TimerTimer(std::nullopt, false);
    QCOMPARE(litSegments(meter, 'L'), 2);
    QCOMPARE(litSegments(meter, 'R'), 0);

    // The clear button resets the held maxima labels; armingAndFinishing shows that it leaves the
    // histogram alone.
    meter.ClearButton->click();
    QCOMPARE(meter.LMaxLevel->text(), QStringLiteral("0%"));
    QCOMPARE(meter.RMaxLevel->text(), QStringLiteral("0%"));

    // A right level beyond full scale during an analysis is refused with one message.
    show.setAnalysisArmed(true);
    show.setMovieActive(true);
    peak->peaks = {0, -32768};
    // A meter whose full scale is 16384.
    peak->bounds = MixerBounds::Signed(-16384, 16384);
    QVERIFY(output.OpenMixer());
    // Ticks while the message is up open no second one (one that opens is closed at once).
    QStringList texts;
    int moreBoxes = 0;
    // The handler runs while the first box is modal. It starts a timer that presses OK on any
    // second modal box and counts it, ticks twice more, and then closes the first box.
    OnNextModal([&](QWidget* box) {
        texts = WidgetTexts(box);
        QTimer closer;
        connect(&closer, &QTimer::timeout, [&] {
            QWidget* other = QApplication::activeModalWidget();
            if (other && other != box && ClickButton(other, QStringLiteral("OK")))
                ++moreBoxes;
        });
        closer.start(10);
        meter.TimerTimer();
        meter.TimerTimer();
        ClickButton(box, QStringLiteral("OK"));
    });
    // This tick raises the message: a right magnitude of 32768 over a full scale of 16384 is 200
    // percent.
    meter.TimerTimer();
    QVERIFY(texts.contains(QStringLiteral("Vol Over!")));
    QCOMPARE(moreBoxes, 0);
    // The refused level adds nothing to the histogram.
    QCOMPARE(std::accumulate(analysis.LevelHistogram.begin(), analysis.LevelHistogram.end(), 0), 0);
}

// Counts the paint events of a window's widgets.
class PaintCounter : public QObject {
public:
    int paints = 0;
    // Returning false lets every event reach its widget, so counting does not change what is
    // drawn.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

void TestLevelMeter::unchangedLevelsRedrawNothing() {
    MeterOnMixer fixture;
    auto& [env, mixer, output, show, analysis, meter] = fixture;
    meter.Volflag = false;
    meter.show();
    QVERIFY(QTest::qWaitForWindowExposed(&meter));
    DoubleControl* peak = mixer.control(0, peakId);
    peak->peaks = {-16384, 16384};
    meter.TimerTimer();
    // The wait lets the paints from showing the window and from the first tick finish before
    // counting starts.
    QTest::qWait(50);
    PaintCounter counter;
    for (QWidget* child : meter.findChildren<QWidget*>())
        child->installEventFilter(&counter);

    // The same peaks as before must repaint nothing.
    meter.TimerTimer();
    QTest::qWait(50);
    QCOMPARE(counter.paints, 0);

    peak->peaks = {-8192, 16384};
    meter.TimerTimer();
    QTest::qWait(50);
    QVERIFY(counter.paints > 0);
}

void TestLevelMeter::volumeBarsFollowTheUserAndTheMixer() {
    TestEnvironment env;
    MixerDouble mixer({PlainDevice(masterId, waveId, peakId)});
    // 32768 of 65535 shows as 50 percent on the master bar, and 65535 shows as 100 percent on the
    // wave bar.
    mixer.control(0, masterId)->value = 32768;
    mixer.control(0, waveId)->value = 65535;
    TMixer output{mixer};
    ShowState show;
    TAnalyzeWin analysis;
    TMeterWindow meter(show, analysis, output);
    meter.show();
    QCOMPARE(meter.MasterVol->value(), 50);
    QCOMPARE(meter.MVol->text(), QStringLiteral("50%"));
    QCOMPARE(meter.WVol->text(), QStringLiteral("100%"));

    // The sliders run opposite to the volume: position 30 becomes volume 70, and further down wave
    // 25 becomes position 75.
    meter.MasterVol->setSliderPosition(30);
    meter.MasterVol->triggerAction(QAbstractSlider::SliderMove);
    QCOMPARE(output.GetMasterVolume(), 70);
    QCOMPARE(meter.MVol->text(), QStringLiteral("70%"));

    // A volume set elsewhere (the playlist, which then tells the meter) shows on the bars, and
    // moving them by program writes nothing more.
    const size_t writes = mixer.writes.size();
    output.SetWaveVolume(25);
    meter.RefreshVolumeDisplay();
    QCOMPARE(meter.WaveVol->value(), 75);
    QCOMPARE(meter.WVol->text(), QStringLiteral("25%"));
    QCOMPARE(mixer.writes.size(), writes + 1);
}

void TestLevelMeter::rightClickAnywhereShowsTheMetersMenu_data() {
    QTest::addColumn<QString>("widget");
    QTest::newRow("master volume bar") << QStringLiteral("MasterVol");
    QTest::newRow("wave volume bar") << QStringLiteral("WaveVol");
    QTest::newRow("level bar") << QStringLiteral("Bevel1");
}

// A right click on any part of the window, its volume bars included, opens the meter's own menu
// and no other.
void TestLevelMeter::rightClickAnywhereShowsTheMetersMenu() {
    QFETCH(QString, widget);
    MeterOnMixer fixture;
    auto& [env, mixer, output, show, analysis, meter] = fixture;
    meter.show();
    QWidget* target = meter.findChild<QWidget*>(widget);
    QVERIFY(target);
    // Any other menu is closed as it opens and noted, so a blocking one cannot hang the test.
    QStringList others;
    QTimer closer;
    connect(&closer, &QTimer::timeout, [&] {
        QWidget* popup = QApplication::activePopupWidget();
        if (popup && popup != meter.PopupMenu1) {
            others << popup->metaObject()->className();
            popup->close();
        }
    });
    closer.start(10);

    // The event is sent at the target's centre, with its global position mapped from the same
    // point.
    const QPoint at(target->width() / 2, target->height() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);

    // The menu pops up through the event loop, so the comparison is retried until the meter's menu
    // is the active popup.
    QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(meter.PopupMenu1));
    QCOMPARE(others, QStringList{});
    meter.PopupMenu1->close();
}

void TestLevelMeter::intervalAndCorrectionSurviveARestart_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("interval");
    QTest::newRow("1ms") << "N1ms" << 1;
    QTest::newRow("5ms") << "N5ms" << 5;
    QTest::newRow("50ms") << "N50ms" << 50;
    QTest::newRow("100ms") << "N100ms" << 100;
}

void TestLevelMeter::intervalAndCorrectionSurviveARestart() {
    QFETCH(QString, item);
    QFETCH(int, interval);
    TestEnvironment env;
    MixerDouble mixer({PlainDevice(masterId, waveId, peakId)});
    TMixer output{mixer};
    // The settings hold only an unrelated key, so the interval and correction start at their
    // defaults: 10 ms, correction on, and N10ms checked.
    env.writeSettings("[General]\nWinSizeX=640\n");
    ShowState show;
    TAnalyzeWin analysis;
    {
        TMeterWindow meter(show, analysis, output);
        QCOMPARE(meter.Interval, 10);
        QVERIFY(meter.Volflag);
        QVERIFY(meter.N10ms->isChecked());
        // Items are found by object name; triggering one applies its interval to the timer at
        // once.
        meter.findChild<QAction*>(item)->trigger();
        QCOMPARE(meter.Timer->interval(), interval);
        meter.K2->trigger();
        QVERIFY(!meter.Volflag);
    }
    // Leaving the block destroyed the first meter; the second, built on the same settings, must
    // read back both choices.
    TMeterWindow meter(show, analysis, output);
    QCOMPARE(meter.Interval, interval);
    QVERIFY(!meter.Volflag);
    QVERIFY(meter.findChild<QAction*>(item)->isChecked());
    QVERIFY(!meter.N10ms->isChecked());
    QCOMPARE(meter.Timer->interval(), interval);
    meter.show();
    QVERIFY(!meter.K2->isChecked());
    QCOMPARE(meter.Timer->interval(), interval);
}

// An interval no menu item offers checks no item, leaves the timer at the form's 10 ms and is
// written back as it was.
void TestLevelMeter::storedIntervalOffTheMenuIsKept() {
    TestEnvironment env;
    MixerDouble mixer({PlainDevice(masterId, waveId, peakId)});
    TMixer output{mixer};
    env.writeSettings("[General]\nInterval=7\nVolflag=0\n");
    {
        ShowState show;
        TAnalyzeWin analysis;
        TMeterWindow meter(show, analysis, output);
        // Interval keeps the stored 7 even though the timer does not use it.
        QCOMPARE(meter.Interval, 7);
        for (const QAction* item : meter.K1->actions())
            QVERIFY2(!item->isChecked(), qPrintable(item->text()));
        QCOMPARE(meter.Timer->interval(), 10);
    }
    QVERIFY(env.readSettings().contains("Interval=7\n"));
}

void TestLevelMeter::armingAndFinishing() {
    MeterOnMixer fixture;
    auto& [env, mixer, output, show, analysis, meter] = fixture;
    // A play that ends with nothing armed shows no analysis.
    meter.playEnded();
    QVERIFY(!analysis.isVisible());
    QVERIFY(meter.AnalyzeButton->isEnabled());

    analysis.LevelHistogram[7] = 3;
    // Arming clears earlier counts, disables the button and sets the armed flag on the shared show
    // state.
    meter.AnalyzeButton->click();
    QVERIFY(show.AnalysisArmed());
    QVERIFY(!meter.AnalyzeButton->isEnabled());
    QCOMPARE(analysis.LevelHistogram[7], 0);
    analysis.LevelHistogram[7] = 2;
    meter.AnalyzeButtonClick(); // armed already: the counts stay
    QCOMPARE(analysis.LevelHistogram[7], 2);
    // Clearing the maxima leaves the histogram alone.
    meter.ClearButtonClick();
    QCOMPARE(analysis.LevelHistogram[7], 2);

    // Ending an armed play disarms, enables the button again and shows the analysis, with level 7
    // first as the only nonzero count.
    meter.playEnded();
    QVERIFY(!show.AnalysisArmed());
    QVERIFY(meter.AnalyzeButton->isEnabled());
    QVERIFY(analysis.isVisible());
    QCOMPARE(analysis.AnalizeList->topLevelItem(0)->text(0), QStringLiteral("7"));
}

// The analysis opens where it covers nothing of the television's region; where the screen leaves
// no room for it beside a stage that is up, it waits until the stage has gone.
void TestLevelMeter::analysisKeepsOffTheTelevision() {
    MeterOnMixer fixture;
    auto& [env, mixer, output, show, analysis, meter] = fixture;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Starting at the origin puts the analysis over the stage region unless it is moved away.
    analysis.move(0, 0);

    PlayerSettings.WinSizeX = 320;
    PlayerSettings.WinSizeY = 240;
    show.setStageShown(true);
    meter.AnalyzeButton->click();
    meter.playEnded();
    QVERIFY(analysis.isVisible());
    // The whole frame must stay clear of the stage, while the window stays within the screen.
    QVERIFY(!analysis.frameGeometry().intersects(QRect(0, 0, 320, 240)));
    QVERIFY(screen.contains(analysis.geometry()));
    analysis.hide();

    // The stage covers the whole screen, as after a display-mode switch.
    PlayerSettings.WinSizeX = screen.width();
    PlayerSettings.WinSizeY = screen.height();
    meter.AnalyzeButton->click();
    meter.playEnded();
    // The play still ends and disarms, but the analysis stays hidden while the stage fills the
    // screen.
    QVERIFY(!show.AnalysisArmed());
    QVERIFY(!analysis.isVisible());
    show.setStageShown(false);
    // Hiding the stage alone brings the analysis up, with no further call needed.
    QVERIFY(analysis.isVisible());
}

// Generates main, which creates the application object and runs every test slot; the moc include
// supplies the meta-object code for the Q_OBJECT class in this file.
QTEST_MAIN(TestLevelMeter)
#include "tst_levelmeter.moc"
