/*
 * Tests the black stage window: the rules for switching the display mode, which key and mouse
 * presses count as start/stop inputs, cursor hiding, clamping of sizes larger than the screen with
 * a notice, and black painting under any desktop look. A double of the display-mode device is
 * installed once through CreateDisplayMode. It logs every call into `calls` and answers from
 * `config`, so each test can compare the exact call sequence. `init` builds a fresh ShowState,
 * stage, startStop spy and second window for every test, and `cleanup` tears them down. Modal
 * boxes raised during `showStage` are answered by actions that are queued beforehand.
 */
#include "core/errorwindow.h"
#include "core/operatormessages.h"
#include "core/settingsstore.h"
#include "core/showstate.h"
#include "platform/displaymode.h"
#include "playback/blackwin.h"
#include "playback/stagesize.h"
#include "support/modal.h"
#include "support/modalguard.h"
#include "support/testenv.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QStyle>
#include <QWindow>
#include <QtTest>

namespace {

// What the double of the display-mode switch was asked, in order.
QStringList calls;

// Answers the double gives. `init` resets them for each test, and `displayModeRules` fills them by
// aggregate initialisation in field order: creatable, exclusive, depths.
struct DoubleConfig {
    bool creatable = true;
    bool exclusive = true;
    QList<int> depths; // colour depths that can be set
};
// Shared with the double, which reads it at call time, so the values set before `showStage` are
// the ones that count.
DoubleConfig config;

// Every override appends to `calls` and answers from `config`, so the expected lists in
// `displayModeRules_data` show both the order of requests and when the device was let go.
class DisplayModeDouble : public DisplayModeDevice {
public:
    // A "release" entry means the device object was destroyed, either when the stage gave up
    // during showing or when it hid.
    ~DisplayModeDouble() override { calls << QStringLiteral("release"); }
    bool setExclusiveLevel(QWidget*) override {
        calls << QStringLiteral("exclusive");
        return config.exclusive;
    }
    void setNormalLevel(QWidget*) override { calls << QStringLiteral("normal"); }
    // With 640, 480, 24 this records "mode 640x480x24". It succeeds only if that depth is in
    // `config.depths`: with {32}, the 24 request fails and the following 32 request succeeds.
    bool setDisplayMode(int w, int h, int bpp) override {
        calls << QStringLiteral("mode %1x%2x%3").arg(w).arg(h).arg(bpp);
        return config.depths.contains(bpp);
    }
    void flipToNormalSurface() override { calls << QStringLiteral("flip"); }
};

// Records the modal boxes shown while the stage appears: the error dialog's first line, or the
// text of a message box.
QStringList& answerEveryModal(int expected) {
    // Static so the returned reference stays valid after the call. It is cleared on each call so
    // boxes from an earlier row don't remain.
    static QStringList seen;
    seen.clear();
    // Queues one action per expected box, each taking the next modal to appear, in order.
    for (int i = 0; i < expected; ++i) {
        OnNextModal([](QWidget* modal) {
            // The error dialog is left only with its OK button.
            if (auto* error = qobject_cast<TErrorWindow*>(modal)) {
                // The "code: " prefix lets the expected lists tell an error dialog's first line
                // from a message box text.
                seen << QStringLiteral("code: ") + error->Error1->text();
                error->Button1->click();
                return;
            }
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                seen << box->text();
            // Message boxes and any other modal are closed without choosing a button.
            modal->close();
        });
    }
    return seen;
}

} // namespace

class TestStage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void displayModeRules_data();
    void displayModeRules();
    void everyKeyDownIsAnInput();
    void eachLeftPressCountsOnce();
    void cursorFollowsTheMouse();
    void cursorMemoryKeepsOneStep();
    void sizeBeyondTheScreenIsShownAtTheScreen_data();
    void sizeBeyondTheScreenIsShownAtTheScreen();
    void stageIsBlackWhateverTheLook_data();
    void stageIsBlackWhateverTheLook();

private:
    // The start/stop inputs the stage gave so far.
    int inputs() const { return int(startStops->count()); }

    std::unique_ptr<ShowState> show;
    MessageBoxes messages;
    // Owned here and deleted in `cleanup`. `stageIsBlackWhateverTheLook` may replace it, so
    // cleanup deletes whichever stage is current.
    TBlackWin* stage = nullptr;
    // Counts `startStop` emissions, which `inputs()` reads. It is released in `cleanup` before the
    // stage it watches is deleted.
    std::unique_ptr<QSignalSpy> startStops;
    // A second top-level window at x 700, used to press and move the mouse outside the stage.
    QWidget* other = nullptr;
    QStringList* modalsSeen = nullptr;
};

// Installed once for the whole test case. Every call logs "create" and returns a double, or an
// empty pointer when `config.creatable` is false.
void TestStage::initTestCase() {
    CreateDisplayMode() = [] {
        calls << QStringLiteral("create");
        return config.creatable ? std::make_unique<DisplayModeDouble>()
                                : std::unique_ptr<DisplayModeDouble>();
    };
}

void TestStage::init() {
    // The process state, modal queue, call log and double settings are all reset before the new
    // stage is made, so no test sees another's leftovers.
    ResetProcessState();
    ClearModalActions();
    calls.clear();
    config = DoubleConfig{};
    show = std::make_unique<ShowState>();
    stage = new TBlackWin(*show, messages);
    startStops = std::make_unique<QSignalSpy>(stage, &TBlackWin::startStop);
    other = new QWidget;
    other->setGeometry(700, 0, 100, 100);
}

// Showing the cursor again keeps a hidden cursor from one test from carrying into the next.
void TestStage::cleanup() {
    startStops.reset();
    delete stage;
    delete other;
    stage = nullptr;
    other = nullptr;
    show.reset();
    SetCursorShown(true);
}

void TestStage::displayModeRules_data() {
    QTest::addColumn<bool>("use");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("play32");
    QTest::addColumn<bool>("creatable");
    QTest::addColumn<bool>("exclusive");
    QTest::addColumn<QList<int>>("depths");
    QTest::addColumn<QStringList>("expectedCalls");
    QTest::addColumn<QStringList>("expectedBoxes");
    QTest::addColumn<bool>("held");

    // Expected log entries and box texts, shared by the rows below.
    const QString ok24 = QStringLiteral("mode 640x480x24");
    const QString ok32 = QStringLiteral("mode 640x480x32");
    const QString code1 = QStringLiteral("code: DirectDrawの初期化に失敗しました");
    const QString code2 = QStringLiteral("code: 非対応の画面モードです");
    const QString msg32 = QStringLiteral("32bits colorで再生できません\n24bits colorで再生します");

    // With the switch off, nothing is created or asked.
    QTest::newRow("off") << false << QSize(640, 480) << false << true << true << QList<int>{24}
                         << QStringList{} << QStringList{} << false;
    // From these rows, only 640x480 and 320x240 lead to a switch; other sizes ask nothing.
    QTest::newRow("800x600 asks nothing")
        << true << QSize(800, 600) << false << true << true << QList<int>{24} << QStringList{}
        << QStringList{} << false;
    QTest::newRow("640x400 asks nothing")
        << true << QSize(640, 400) << false << true << true << QList<int>{24} << QStringList{}
        << QStringList{} << false;
    // Play32 off: 24 is tried first and accepted, so 32 is never asked. The mode stays held, and
    // "release" comes only at hide.
    QTest::newRow("24 first") << true << QSize(640, 480) << false << true << true
                              << QList<int>{24, 32}
                              << QStringList{"create", "exclusive", ok24, "normal", "flip"}
                              << QStringList{} << true;
    QTest::newRow("320x240") << true << QSize(320, 240) << false << true << true << QList<int>{24}
                             << QStringList{"create", "exclusive", "mode 320x240x24", "normal",
                                            "flip"}
                             << QStringList{} << true;
    // Play32 on: 32 is asked first and refused, then 24 succeeds, and the operator is told about
    // the fallback.
    QTest::newRow("32 refused, 24 with message")
        << true << QSize(640, 480) << true << true << true << QList<int>{24}
        << QStringList{"create", "exclusive", ok32, ok24, "normal", "flip"} << QStringList{msg32}
        << true;
    QTest::newRow("24 refused, 32 silently")
        << true << QSize(640, 480) << false << true << true << QList<int>{32}
        << QStringList{"create", "exclusive", ok24, ok32, "normal", "flip"} << QStringList{}
        << true;
    // Neither depth is accepted, so both are tried, the device is released during showing and code
    // 2 is shown.
    QTest::newRow("no depth: code 2")
        << true << QSize(640, 480) << false << true << true << QList<int>{}
        << QStringList{"create", "exclusive", ok24, ok32, "normal", "release"} << QStringList{code2}
        << false;
    // The factory returns no device, so only "create" is logged and code 1 is shown.
    QTest::newRow("not creatable: code 1")
        << true << QSize(640, 480) << false << false << true << QList<int>{24}
        << QStringList{"create"} << QStringList{code1} << false;
    // The exclusive level is refused, so no mode is asked; the level is reset, the device is
    // released and code 1 is shown.
    QTest::newRow("no exclusive level: code 1")
        << true << QSize(640, 480) << false << true << false << QList<int>{24}
        << QStringList{"create", "exclusive", "normal", "release"} << QStringList{code1} << false;
}

void TestStage::displayModeRules() {
    QFETCH(bool, use);
    QFETCH(QSize, size);
    QFETCH(bool, play32);
    QFETCH(bool, creatable);
    QFETCH(bool, exclusive);
    QFETCH(QList<int>, depths);
    QFETCH(QStringList, expectedCalls);
    QFETCH(QStringList, expectedBoxes);
    QFETCH(bool, held);
    TestEnvironment env;
    PlayerSettings.DirectDrawUse = use;
    PlayerSettings.WinSizeX = size.width();
    PlayerSettings.WinSizeY = size.height();
    PlayerSettings.Play32 = play32;
    config = DoubleConfig{creatable, exclusive, depths};

    // Queued before `showStage` because the boxes appear modally while the stage is shown.
    const QStringList& boxes = answerEveryModal(expectedBoxes.size());
    stage->setStageBounds(0, 0, size.width(), size.height());
    // Made after `setStageBounds`, so only the show and hide changes are counted.
    QSignalSpy shownChanges(show.get(), &ShowState::stageShownChanged);
    stage->showStage();
    QCOMPARE(calls, expectedCalls);
    QCOMPARE(boxes, expectedBoxes);
    QCOMPARE(stage->displayModeChanged(), held);
    // Showing the stage hides the cursor whether or not the switch succeeded.
    QVERIFY(!CursorShownMemory);
    // The show knows the stage is up, whatever became of the switch.
    QVERIFY(show->StageShown());

    // Showing it again only brings it to the front.
    stage->showStage();
    QCOMPARE(calls, expectedCalls);
    QCOMPARE(shownChanges.count(), 1);

    stage->hideStage();
    QVERIFY(CursorShownMemory);
    QVERIFY(!show->StageShown());
    QCOMPARE(shownChanges.count(), 2);
    // The bool converts to 0 or 1, so "release" appears exactly once if the mode was held until
    // hide or released while showing. In the "off" and "not creatable" rows it appears zero times.
    QCOMPARE(calls.count(QStringLiteral("release")), held || expectedCalls.contains("release"));
    QVERIFY(!stage->displayModeChanged());
}

// Five inputs: Space and A count once each, with no count for the release, then three Return
// presses, including an auto-repeated one.
void TestStage::everyKeyDownIsAnInput() {
    PlayerSettings.DirectDrawUse = false;
    stage->showStage();
    QTest::keyClick(stage, Qt::Key_Space);
    QTest::keyClick(stage, Qt::Key_A);
    QTest::keyEvent(QTest::KeyAction::Press, stage, Qt::Key_Return);
    QTest::sendKeyEvent(QTest::KeyAction::Press, stage, Qt::Key_Return, QString(), Qt::NoModifier);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(stage, &repeat);
    QCOMPARE(inputs(), 5);
}

void TestStage::eachLeftPressCountsOnce() {
    PlayerSettings.DirectDrawUse = false;
    stage->setStageBounds(0, 0, 640, 480);
    // Centred movie area: (640 − 352) / 2 = 144 and (480 − 240) / 2 = 120, so (154, 130) lies
    // inside it and (5, 5) lies on the black.
    stage->Panel1->setGeometry(144, 120, 352, 240);
    stage->showStage();
    QVERIFY(QTest::qWaitForWindowExposed(stage));

    // Clicks come through the window, as the window system delivers them.
    QWindow* window = stage->windowHandle();
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(154, 130)); // on the movie area
    QCOMPARE(inputs(), 1);
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(5, 5)); // on the black around it
    QCOMPARE(inputs(), 2);
    // Right and middle presses are not inputs, wherever they land.
    QTest::mouseClick(window, Qt::RightButton, {}, QPoint(5, 5));
    QTest::mouseClick(window, Qt::MiddleButton, {}, QPoint(154, 130));
    QCOMPARE(inputs(), 2);
    // The double-click adds exactly one input, taking the count from 2 to 3.
    QTest::mouseDClick(window, Qt::LeftButton, {}, QPoint(160, 140));
    QCOMPARE(inputs(), 3);
    // Presses elsewhere in the program are not inputs.
    other->show();
    QVERIFY(QTest::qWaitForWindowExposed(other));
    QTest::mouseClick(other->windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(inputs(), 3);
}

void TestStage::cursorFollowsTheMouse() {
    PlayerSettings.DirectDrawUse = false;
    stage->setStageBounds(0, 0, 640, 480);
    stage->Panel1->setGeometry(144, 120, 352, 240);
    stage->showStage();
    other->show();
    QVERIFY(QTest::qWaitForWindowExposed(other));
    // The cursor is hidden with an application override cursor as soon as the stage is up.
    QVERIFY(QGuiApplication::overrideCursor());
    // Moving over another window shows the cursor. Moving back over the stage hides it again, over
    // the movie area and over the black alike.
    QTest::mouseMove(other->windowHandle(), QPoint(10, 10));
    QVERIFY(CursorShownMemory);
    QVERIFY(!QGuiApplication::overrideCursor());
    QTest::mouseMove(stage->windowHandle(), QPoint(300, 200)); // over the movie area
    QVERIFY(!CursorShownMemory);
    QTest::mouseMove(other->windowHandle(), QPoint(20, 20));
    QVERIFY(CursorShownMemory);
    QTest::mouseMove(stage->windowHandle(), QPoint(630, 470)); // over the black
    QVERIFY(!CursorShownMemory);
    QTest::mouseMove(other->windowHandle(), QPoint(30, 30));
    QVERIFY(CursorShownMemory);
}

void TestStage::cursorMemoryKeepsOneStep() {
    // Two hides undone by one show: the cursor memory keeps one state, not a count, and a second
    // show changes nothing.
    SetCursorShown(false);
    SetCursorShown(false);
    QVERIFY(QGuiApplication::overrideCursor());
    SetCursorShown(true);
    QVERIFY(!QGuiApplication::overrideCursor());
    SetCursorShown(true);
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestStage::sizeBeyondTheScreenIsShownAtTheScreen_data() {
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<bool>("told");

    // The offscreen screen; the television's sizes always fit, whatever the desktop.
    const QSize desktop = QGuiApplication::primaryScreen()->virtualSize();
    // The desktop size grown to at least 640x480. A 320x240 screen gives 640x480, while a
    // 1920x1080 screen stays 1920x1080.
    const QSize limit = desktop.expandedTo(QSize(640, 480));
    QTest::newRow("television") << QSize(640, 480) << QSize(640, 480) << false;
    QTest::newRow("the desktop") << limit << limit << false;
    // Each dimension is clamped on its own: "wide" keeps its height of 300, "one pixel too high"
    // loses only the extra row, and negative sizes become 0x0 without a notice.
    QTest::newRow("largest") << QSize(INT32_MAX, INT32_MAX) << limit << true;
    QTest::newRow("wide") << QSize(20000, 300) << QSize(limit.width(), 300) << true;
    QTest::newRow("one pixel too high") << limit + QSize(0, 1) << limit << true;
    QTest::newRow("negative") << QSize(-5, INT32_MIN) << QSize(0, 0) << false;
}

void TestStage::sizeBeyondTheScreenIsShownAtTheScreen() {
    QFETCH(QSize, stored);
    QFETCH(QSize, shown);
    QFETCH(bool, told);
    PlayerSettings.DirectDrawUse = false;
    PlayerSettings.WinSizeX = stored.width();
    PlayerSettings.WinSizeY = stored.height();

    // Expects a notice only when the size is clamped. The guard records up to one further box into
    // `unexpected`, such as a repeated notice on the second showing.
    const QStringList& boxes = answerEveryModal(told ? 1 : 0);
    QStringList unexpected;
    GuardUnexpectedModals(&unexpected, 1);
    stage->setStageBounds(0, 0, stored.width(), stored.height());
    stage->showStage();
    QCOMPARE(stage->size(), shown);
    QCOMPARE(boxes, told ? QStringList{StageSizeNoticeText(stored.width(), stored.height(), shown)}
                         : QStringList{});
    // The stored numbers stay; the same size is told once, even across showings.
    QCOMPARE(PlayerSettings.WinSizeX, stored.width());
    stage->hideStage();
    // Showing the same stored size again gives the same clamped size, and `unexpected` must stay
    // empty because no second notice is given.
    stage->setStageBounds(0, 0, stored.width(), stored.height());
    stage->showStage();
    QCOMPARE(stage->size(), shown);
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QLatin1Char(' '))));
    // Drops any action left unconsumed so it cannot answer a box in a later test.
    ClearModalActions();
}

void TestStage::stageIsBlackWhateverTheLook_data() {
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("darkPalette");
    QTest::addColumn<QString>("styleSheet");
    // The look is the desktop's from the start, before the stage is made.
    QTest::addColumn<bool>("fromTheStart");

    const QString dark = QStringLiteral("QWidget { background-color: #2b2b2b; color: #e0e0e0; }");
    QTest::newRow("dark palette from the start") << QString() << true << QString() << true;
    QTest::newRow("dark palette set while the stage is up")
        << QString() << true << QString() << false;
    QTest::newRow("dark style sheet from the start") << QString() << false << dark << true;
    QTest::newRow("dark style sheet set while the stage is up")
        << QString() << false << dark << false;
    QTest::newRow("Windows style, dark palette")
        << QStringLiteral("Windows") << true << QString() << true;
    QTest::newRow("Fusion, dark palette and style sheet")
        << QStringLiteral("Fusion") << true << dark << true;
}

// The stage and its movie area are black whatever the style, palette or style sheet of the
// desktop: on the television the bars beside a movie are black.
void TestStage::stageIsBlackWhateverTheLook() {
    QFETCH(QString, style);
    QFETCH(bool, darkPalette);
    QFETCH(QString, styleSheet);
    QFETCH(bool, fromTheStart);
    PlayerSettings.DirectDrawUse = false;
    // The application's look is saved so it can be restored after the grab, leaving later rows and
    // tests with the default look.
    const QString styleBefore = QApplication::style()->name();
    const QPalette paletteBefore = QApplication::palette();
    const auto applyLook = [&] {
        if (!style.isEmpty())
            QApplication::setStyle(style);
        if (darkPalette) {
            QPalette palette = QApplication::palette();
            palette.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
            palette.setColor(QPalette::Base, QColor(0x2b, 0x2b, 0x2b));
            palette.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
            palette.setColor(QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0));
            QApplication::setPalette(palette);
        }
        if (!styleSheet.isEmpty())
            qApp->setStyleSheet(styleSheet);
    };
    // The stage is rebuilt after the look is applied, so it is created under that look and not
    // just repainted.
    if (fromTheStart) {
        delete stage;
        applyLook();
        stage = new TBlackWin(*show, messages);
    }
    // A movie area placed inside the stage, with no movie in it yet.
    stage->setStageBounds(0, 0, 640, 480);
    // Movie area centred in the stage: (640 − 480) / 2 = 80 and (480 − 360) / 2 = 60.
    stage->Panel1->setGeometry(80, 60, 480, 360);
    stage->showStage();
    if (!fromTheStart)
        applyLook();
    // Grabbed before the look is restored, so the image shows the stage under the tested look.
    const QImage shown = stage->grab().toImage();
    qApp->setStyleSheet(QString());
    QApplication::setPalette(paletteBefore);
    QApplication::setStyle(styleBefore);

    QCOMPARE(shown.size(), QSize(640, 480));
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            // Masking with 0xffffff ignores alpha. Any non-zero RGB fails the test, naming the
            // pixel and its colour.
            if ((shown.pixel(x, y) & 0xffffff) != 0)
                QFAIL(qPrintable(QStringLiteral("(%1, %2) is %3, not black")
                                     .arg(x)
                                     .arg(y)
                                     .arg(QColor(shown.pixel(x, y)).name())));
        }
    }
}

QTEST_MAIN(TestStage)
#include "tst_stage.moc"
