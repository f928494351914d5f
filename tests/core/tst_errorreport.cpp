/*
 * Tests ReportError: the two lines of text its TErrorWindow dialog shows for each code, the
 * per-code mask in PlayerSettings.ErrorFlag that the dialog's tick box sets, and the dialog's
 * fixed layout. The report helper queues an answer for the next modal with OnNextModal and then
 * calls ReportError. When no dialog came, it clears the queued answer so that it cannot answer a
 * later dialog. Tests of the stored mask call LoadSettings inside a TestEnvironment first; after
 * ResetProcessState, a second LoadSettings shows that the mask came back from the file.
 */
#include "core/errorreport.h"
#include "core/errorwindow.h"
#include "core/settingsstore.h"
#include "support/modal.h"
#include "support/testenv.h"

#include <QtTest>

namespace {

// What the modal handler saw; shown stays false, with both texts empty, when ReportError returned
// without opening a dialog.
struct Shown {
    bool shown = false;
    QString first;
    QString second;
};

// Reports the code, answering its dialog (if one comes) with the box ticked or not.
Shown report(ErrorCode code, bool tick) {
    Shown seen;
    // The handler runs while the dialog is modal, so it reads both labels and sets the tick box
    // before clicking Button1, and the box's state at that click decides the mask.
    OnNextModal([&seen, tick](QWidget* modal) {
        auto* dialog = qobject_cast<TErrorWindow*>(modal);
        QVERIFY(dialog);
        seen.shown = true;
        seen.first = dialog->Error1->text();
        seen.second = dialog->Error2->text();
        dialog->NoPrintError->setChecked(tick);
        dialog->Button1->click();
    });
    ReportError(code);
    // A suppressed code opens nothing and the handler is left unused; clearing it keeps it from
    // answering the next dialog in this or a later test.
    if (!seen.shown)
        ClearModalActions();
    return seen;
}

} // namespace

class TestErrorReport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Drops handlers that a failed earlier test left queued, before each test function.
    void init() { ClearModalActions(); }
    void catalogueTexts_data();
    void catalogueTexts();
    void tickedCodeIsSuppressedAloneAndAfterRestart_data();
    void tickedCodeIsSuppressedAloneAndAfterRestart();
    void untickedCodeComesAgain();
    void escapeLeavesTheDialogOpen();
    void unexpectedCodeIsNeverSuppressed();
    void fullMaskSuppressesEveryCode();
    void dialogLayout();
};

void TestErrorReport::catalogueTexts_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // Codes 0 to 4 each have their own pair of texts; any other code, as 9 and -1 show, gets a
    // generic first line with the number in parentheses and one fixed second line.
    QTest::newRow("0") << 0 << "WAVEOUTデバイスがPEAK取得に対応していません"
                       << "LevelMeterとAnalize機能が使用できません";
    QTest::newRow("1") << 1 << "DirectDrawの初期化に失敗しました"
                       << "DirectDrawの使用ができません";
    QTest::newRow("2") << 2 << "非対応の画面モードです"
                       << "DirectDrawでこの画面サイズは使用できません";
    QTest::newRow("3") << 3 << "ミキサの初期化に失敗しました"
                       << "LevelMeterの全機能が使用できません";
    QTest::newRow("4") << 4 << "ムービーがWindowサイズ以上です"
                       << "Windowサイズに入る部分だけ表示します";
    QTest::newRow("9") << 9 << "予期せぬエラーです(Err:9)"
                       << "作者に連絡してください";
    QTest::newRow("-1") << -1 << "予期せぬエラーです(Err:-1)"
                        << "作者に連絡してください";
}

void TestErrorReport::catalogueTexts() {
    QFETCH(int, code);
    QFETCH(QString, first);
    QFETCH(QString, second);
    TestEnvironment env;
    // Left unticked so that the catalogue check sets no mask bit.
    const Shown seen = report(code, false);
    QVERIFY(seen.shown);
    QCOMPARE(seen.first, first);
    QCOMPARE(seen.second, second);
}

void TestErrorReport::tickedCodeIsSuppressedAloneAndAfterRestart_data() {
    QTest::addColumn<int>("code");
    // Only codes 0 to 4 have a mask bit, so five bits make the full mask of 31.
    for (int code = 0; code <= 4; ++code)
        QTest::addRow("%d", code) << code;
}

void TestErrorReport::tickedCodeIsSuppressedAloneAndAfterRestart() {
    QFETCH(int, code);
    TestEnvironment env;
    LoadSettings();
    QVERIFY(report(code, true).shown);
    // Ticking sets exactly the code's own bit: for code 3 that is 1u << 3 = 8, and no other bit.
    QCOMPARE(PlayerSettings.ErrorFlag, 1u << code);
    QVERIFY(!report(code, false).shown);
    // (code + 1) % 5 wraps 4 round to 0, so every row checks that one code's bit leaves a
    // different code shown.
    const int other = (code + 1) % 5;
    QVERIFY(report(other, false).shown);

    // A new run reads the mask back from the settings.
    ResetProcessState();
    // ResetProcessState has cleared the in-memory state, so the mask read here can only have come
    // from the stored file.
    LoadSettings();
    QCOMPARE(PlayerSettings.ErrorFlag, 1u << code);
    QVERIFY(!report(code, false).shown);
}

void TestErrorReport::untickedCodeComesAgain() {
    TestEnvironment env;
    LoadSettings();
    QVERIFY(report(4, false).shown);
    QVERIFY(report(4, false).shown);
    // Leaving the box unticked, however many times, adds no bit.
    QCOMPARE(PlayerSettings.ErrorFlag, 0u);
}

// The dialog has no close box and is left only with OK: Escape, a key an operator presses to get
// rid of a box on a dark screen, leaves it open.
void TestErrorReport::escapeLeavesTheDialogOpen() {
    TestEnvironment env;
    LoadSettings();
    bool openAfterEscape = false;
    // Escape and a close request are sent first, the visibility is recorded, and only then is OK
    // clicked; a mask of 4 (1u << 2) shows that the tick given for code 2 still took effect
    // through OK.
    OnNextModal([&openAfterEscape](QWidget* modal) {
        auto* dialog = qobject_cast<TErrorWindow*>(modal);
        dialog->NoPrintError->setChecked(true);
        QTest::keyClick(dialog, Qt::Key_Escape);
        dialog->close();
        openAfterEscape = dialog->isVisible();
        dialog->Button1->click();
    });
    ReportError(2);
    QVERIFY(openAfterEscape);
    QCOMPARE(PlayerSettings.ErrorFlag, 4u);
}

void TestErrorReport::unexpectedCodeIsNeverSuppressed() {
    TestEnvironment env;
    LoadSettings();
    const QByteArray before = env.readSettings();
    // Code 9 has no bit: ticking the box leaves the mask at 0 and the stored file byte for byte as
    // it was, and the dialog keeps coming.
    QVERIFY(report(9, true).shown);
    QCOMPARE(PlayerSettings.ErrorFlag, 0u);
    QCOMPARE(env.readSettings(), before);
    QVERIFY(report(9, false).shown);
}

void TestErrorReport::fullMaskSuppressesEveryCode() {
    TestEnvironment env;
    // Set directly, without a load: 31 sets bits 0 to 4, suppressing codes 0 to 4, while code 5
    // has no bit and is still shown.
    PlayerSettings.ErrorFlag = 31;
    for (int code = 0; code <= 4; ++code)
        QVERIFY(!report(code, false).shown);
    QVERIFY(report(5, false).shown);
}

void TestErrorReport::dialogLayout() {
    // No close box or system menu leaves OK as the only way out; OK is neither default nor
    // auto-default, and Tab goes from the tick box straight to it.
    TErrorWindow dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Error"));
    QCOMPARE(dialog.size(), QSize(392, 86));
    QVERIFY(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!(dialog.windowFlags() & Qt::WindowSystemMenuHint));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
    QCOMPARE(dialog.Error1->pos(), QPoint(8, 8));
    QCOMPARE(dialog.Error2->pos(), QPoint(24, 32));
    QVERIFY(dialog.Error1->font().bold());
    QVERIFY(!dialog.Error2->font().bold());
    QCOMPARE(dialog.Error1->font().pixelSize(), 15);
    QCOMPARE(dialog.NoPrintError->text(), QStringLiteral("以後このエラーを表示しない"));
    QVERIFY(!dialog.NoPrintError->isChecked());
    QCOMPARE(dialog.Button1->geometry(), QRect(312, 56, 75, 25));
    QVERIFY(!dialog.Button1->isDefault());
    QVERIFY(!dialog.Button1->autoDefault());
    QCOMPARE(dialog.NoPrintError->nextInFocusChain(), dialog.Button1);
}

QTEST_MAIN(TestErrorReport)
#include "tst_errorreport.moc"
