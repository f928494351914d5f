/*
 * Tests TMaskEdit, a masked number field driven by real key events, and NumberOr, which reads a
 * text as a 32-bit integer or returns the fallback it is given. initTestCase builds one shown,
 * active host with two fields that share the mask "####;0; ": before_ to enter from and field_
 * under test, both reused by every typing row. Each row sets the text, enters the field by Tab,
 * Backtab or a placed cursor, types its keys with TypeKeys and compares fieldText. Separate rows
 * check that malformed masks make setEditMask throw std::invalid_argument.
 */
#include "core/maskededit.h"
#include "core/numbertext.h"
#include "support/typing.h"

#include <QtTest>
#include <stdexcept>

// The forms' masked number field, driven by key presses, and the reading of its text as a number.
class TestMaskedEdit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void typing_data();
    void typing();
    void shorterMask();
    void refusedMasks_data();
    void refusedMasks();
    void numberOr_data();
    void numberOr();

private:
    // Parent of both fields; as a member it lives through the whole test case, so the fields and
    // the focus chain persist from row to row.
    QWidget host_;
    // Exists only as the place that focus starts from: Tab from it reaches field_.
    TMaskEdit* before_ = nullptr;
    TMaskEdit* field_ = nullptr;
};

void TestMaskedEdit::initTestCase() {
    before_ = new TMaskEdit(&host_);
    field_ = new TMaskEdit(&host_);
    // Keeps the two fields from overlapping inside the host.
    field_->move(0, 30);
    // Four optional positions; as the rows show, each takes a digit, a sign or a blank, with a
    // space as the blank.
    before_->setEditMask(QStringLiteral("####;0; "));
    field_->setEditMask(QStringLiteral("####;0; "));
    host_.show();
    // Key clicks move focus only in the active window, so the whole case fails here if the host
    // never becomes active.
    QApplication::setActiveWindow(&host_);
    QVERIFY(QTest::qWaitForWindowActive(&host_));
}

void TestMaskedEdit::typing_data() {
    QTest::addColumn<QString>("filled"); // set by the program, as a dialog fills its fields
    QTest::addColumn<QString>("entry");  // "tab", "backtab" or "cursor N" (placed by a click)
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("given"); // what the field gives back

    // A typed 0 is kept as a digit, not turned into a blank.
    QTest::newRow("a typed 0 stays") << ""
                                     << "tab"
                                     << "100"
                                     << "100";
    // A typed space becomes a blank at its position and stays between the digits.
    QTest::newRow("typed blank between digits stays") << ""
                                                      << "tab"
                                                      << "6 4"
                                                      << "6 4";
    QTest::newRow("position skipped with the arrow") << ""
                                                     << "tab"
                                                     << "6[Right]4"
                                                     << "6 4";
    // "12" fills two of the four positions; fieldText drops the two trailing blanks instead of
    // giving "12  ".
    QTest::newRow("trailing blanks removed") << ""
                                             << "tab"
                                             << "12"
                                             << "12";
    // Leading blanks are part of the value and are kept.
    QTest::newRow("leading blanks kept") << ""
                                         << "tab"
                                         << "  64"
                                         << "  64";
    QTest::newRow("signs are accepted") << ""
                                        << "tab"
                                        << "-12"
                                        << "-12";
    // A refused letter takes no position, so 1 and 2 land next to each other.
    QTest::newRow("letters are refused") << ""
                                         << "tab"
                                         << "a1b2"
                                         << "12";
    // The fifth key finds no position left and is dropped.
    QTest::newRow("at most four positions") << ""
                                            << "tab"
                                            << "12345"
                                            << "1234";
    // Entering by Tab selects the whole text, so one typed digit replaces all of "640".
    QTest::newRow("tab selects all, typing replaces") << "640"
                                                      << "tab"
                                                      << "5"
                                                      << "5";
    QTest::newRow("backtab selects all too") << "640"
                                             << "backtab"
                                             << "5"
                                             << "5";
    // Del on the full selection blanks all four positions, and fieldText gives "".
    QTest::newRow("delete after tab empties") << "640"
                                              << "tab"
                                              << "[Del]"
                                              << "";
    // Typing overwrites instead of inserting: with the cursor at 1, the 5 replaces the 4 in "640",
    // giving "650".
    QTest::newRow("typing overwrites in place") << "640"
                                                << "cursor 1"
                                                << "5"
                                                << "650";
    // Backspace at 2 blanks position 1, the 4, without shifting the 0: "6 0".
    QTest::newRow("backspace leaves a blank") << "640"
                                              << "cursor 2"
                                              << "[BS]"
                                              << "6 0";
    QTest::newRow("untouched value") << "640"
                                     << "cursor 0"
                                     << ""
                                     << "640";
    QTest::newRow("negative value") << "-640"
                                    << "cursor 0"
                                    << ""
                                    << "-640";
    // A text set by the program is cut to the four positions of the mask.
    QTest::newRow("filled value longer than the mask") << "12345"
                                                       << "cursor 0"
                                                       << ""
                                                       << "1234";
}

void TestMaskedEdit::typing() {
    QFETCH(QString, filled);
    QFETCH(QString, entry);
    QFETCH(QString, keys);
    QFETCH(QString, given);

    // Each row starts from before_, so Tab and Backtab always lead to field_; the text is set
    // before entering so that the selection made on entry covers it.
    before_->setFocus();
    field_->setText(filled);
    if (entry == QLatin1String("tab")) {
        QTest::keyClick(before_, Qt::Key_Tab);
    } else if (entry == QLatin1String("backtab")) {
        // The field is last in the chain: backtab from the first widget wraps round to it.
        QTest::keyClick(before_, Qt::Key_Backtab);
    } else {
        // A mouse focus reason stands in for a click; the cursor is then placed at the N given
        // after the space in "cursor N".
        field_->setFocus(Qt::MouseFocusReason);
        field_->setCursorPosition(entry.section(u' ', 1).toInt());
    }
    // Without focus in the field the typed keys would go elsewhere and the row would check
    // nothing.
    QCOMPARE(QApplication::focusWidget(), field_);
    TypeKeys(field_, keys);
    QCOMPARE(field_->fieldText(), given);
}

void TestMaskedEdit::shorterMask() {
    // A local three-position field, parented to the host and destroyed at the end of the function.
    TMaskEdit volume(&host_);
    volume.setEditMask(QStringLiteral("###;0; "));
    volume.show();
    TabInAndType(&volume, QStringLiteral("1000"));
    // The fourth typed digit has no position, so "1000" gives "100".
    QCOMPARE(volume.fieldText(), QStringLiteral("100"));
    // EditMask gives back the mask string exactly as it was set.
    QCOMPARE(volume.EditMask(), QStringLiteral("###;0; "));
}

void TestMaskedEdit::refusedMasks_data() {
    QTest::addColumn<QString>("mask");
    QTest::newRow("empty") << "";
    QTest::newRow("no sections") << "####";
    QTest::newRow("other blank") << "####;0;_";
    QTest::newRow("required digits") << "0000;0; ";
    QTest::newRow("literal") << "##/##;0; ";
    QTest::newRow("bad literal flag") << "####;2; ";
    QTest::newRow("extra section") << "####;0; ;x";
}

void TestMaskedEdit::refusedMasks() {
    QFETCH(QString, mask);
    // A fresh unparented edit for each row, so no mask is left over from the row before.
    TMaskEdit edit;
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, edit.setEditMask(mask));
}

void TestMaskedEdit::numberOr_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");

    // A value that no accepted row parses to, so getting it back shows the text was refused.
    const int d = 777;
    QTest::newRow("empty") << "" << d;
    QTest::newRow("blanks only") << "   " << d;
    QTest::newRow("plain") << "640" << 640;
    QTest::newRow("leading zeros") << "0042" << 42;
    // As the rows show, only leading spaces are skipped, then one optional sign, then ASCII digits
    // to the end; blanks after the sign or the digits, tabs, a second sign, hexadecimal and
    // full-width digits all give the fallback.
    QTest::newRow("leading blanks skipped") << "  64" << 64;
    QTest::newRow("plus sign") << "+5" << 5;
    QTest::newRow("minus sign") << "-60" << -60;
    QTest::newRow("minus zero") << "-0" << 0;
    QTest::newRow("blank between digits") << "6 4" << d;
    QTest::newRow("blank after the sign") << "- 6" << d;
    QTest::newRow("trailing blank") << "12 " << d;
    QTest::newRow("sign alone") << "-" << d;
    QTest::newRow("second sign") << "+-1" << d;
    QTest::newRow("sign after digits") << "5-" << d;
    QTest::newRow("letter") << "1a" << d;
    QTest::newRow("hexadecimal") << "$1F" << d;
    QTest::newRow("tab is not a blank") << "\t5" << d;
    QTest::newRow("full-width digit") << QString(QChar(0xFF15)) << d;
    // The accepted range is exactly that of a 32-bit int: one past either end gives the fallback
    // instead of wrapping.
    QTest::newRow("largest 32-bit") << "2147483647" << 2147483647;
    QTest::newRow("smallest 32-bit") << "-2147483648" << int(INT32_MIN);
    QTest::newRow("just above 32 bits") << "2147483648" << d;
    QTest::newRow("just below 32 bits") << "-2147483649" << d;
    // A number far beyond 64 bits must still give the fallback rather than an overflowed value.
    QTest::newRow("far beyond 64 bits") << "123456789012345678901234567890" << d;
}

void TestMaskedEdit::numberOr() {
    QFETCH(QString, text);
    QFETCH(int, number);
    QCOMPARE(NumberOr(text, 777), number);
}

QTEST_MAIN(TestMaskedEdit)
#include "tst_maskededit.moc"
