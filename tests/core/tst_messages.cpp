// The program's message boxes: a text holding a very long name keeps the box a normal size on the
// screen, shortened in the middle so that the start of the folder and the file name still show;
// a sentence is wrapped whole.

#include "core/messages.h"
#include "support/modal.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QtTest>

namespace {

struct Seen {
    QString text;
    QRect frame;
    int labelWidth = 0;
};

// Shows the text in a failure box and notes how the box looked.
Seen showFailure(const QString& text) {
    Seen seen;
    OnNextModal([&seen](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        seen.text = box->text();
        seen.frame = box->frameGeometry();
        if (const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            seen.labelWidth = label->sizeHint().width();
        box->button(QMessageBox::Ok)->click();
    });
    ShowFailure(text);
    return seen;
}

// A path of about 10,000 bytes: 39 folders of 250 bytes under the operator's home.
QString longPath(const QString& fileName) {
    QString path = QStringLiteral("/home/operator");
    for (int i = 0; i < 39; ++i)
        path += QStringLiteral("/%1-").arg(i, 2, 10, QLatin1Char('0')) + QString(246, u'x');
    return path + QLatin1Char('/') + fileName;
}

} // namespace

class TestMessages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { ClearModalActions(); }
    void cleanup() { QCOMPARE(PendingModalActions(), 0); }
    void longNameKeepsItsEnds_data();
    void longNameKeepsItsEnds();
    void nameThatLooksLikeMarkupIsShownAsItIs();
    void messagesWhileOneStandsAreCountedInIt();
};

void TestMessages::longNameKeepsItsEnds_data() {
    QTest::addColumn<QString>("text");
    // Each line of the box as it must begin and end; a line given whole is shown unchanged.
    QTest::addColumn<QStringList>("starts");
    QTest::addColumn<QStringList>("ends");

    const QString path = longPath(QStringLiteral("最終回 前編.avi"));
    QTest::newRow("10,000-byte path, twice")
        << QStringLiteral("ファイル: ") + path + QStringLiteral("\nCould not open ") + path +
               QStringLiteral(" for reading.")
        << QStringList{"ファイル: /home/operator/00-x", "Could not open /home/operator/00-x"}
        << QStringList{"/最終回 前編.avi", "/最終回 前編.avi for reading."};
    // A folder with spaces, where the box would wrap the line instead of widening.
    const QString spaced = QStringLiteral("/home/operator/My Movies") +
                           QString(" a b c").repeated(80) + QStringLiteral("/clip 1.avi");
    QTest::newRow("path with spaces")
        << QStringLiteral("ファイル: ") + spaced
        << QStringList{"ファイル: /home/operator/My Movies"} << QStringList{"/clip 1.avi"};
    // A caption that is one name (a list's row) wider than the box by itself.
    const QString name = QStringLiteral("/m/") + QString(200, u'長') + QStringLiteral(".avi");
    QTest::newRow("file name wider than the box")
        << QStringLiteral("1行目のファイル名が長すぎます\n") + name
        << QStringList{"1行目のファイル名が長すぎます", "/m/長長"} << QStringList{"", "長長.avi"};
    // A reason too long for one line is wrapped by the box, never cut.
    const QString reason = QStringLiteral("このファイルは静止画で、ムービーではありません。") +
                           QStringLiteral("再生できる映像も音声もありません。").repeated(3);
    QTest::newRow("long sentence")
        << QStringLiteral("ファイル: /m/a.avi\n") + reason
        << QStringList{"ファイル: /m/a.avi", reason} << QStringList{"", reason};
    // Nowhere to wrap: cut in the middle.
    const QString token = QString(300, u'x');
    QTest::newRow("one word wider than the box")
        << token << QStringList{"xxxx"} << QStringList{"xxxx"};
    QTest::newRow("short name") << QStringLiteral("ファイル: /home/operator/a.avi\n壊れています")
                                << QStringList{"ファイル: /home/operator/a.avi", "壊れています"}
                                << QStringList{"", ""};
}

void TestMessages::longNameKeepsItsEnds() {
    QFETCH(QString, text);
    QFETCH(QStringList, starts);
    QFETCH(QStringList, ends);
    const Seen seen = showFailure(text);

    const QStringList lines = seen.text.split(QLatin1Char('\n'));
    const QStringList full = text.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), starts.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QVERIFY2(lines[i].startsWith(starts[i]) && lines[i].endsWith(ends[i]),
                 qPrintable(lines[i]));
        // Either the line as it was, or its ends around the mark of what was left out.
        if (lines[i] != full[i]) {
            const qsizetype cut = lines[i].indexOf(QChar(0x2026));
            QVERIFY2(cut > 0, qPrintable(lines[i]));
            QVERIFY(full[i].startsWith(lines[i].first(cut)));
            QVERIFY(full[i].endsWith(lines[i].sliced(cut + 1)));
        }
    }
    // The size of a box for a few lines, whole on the screen.
    QVERIFY2(seen.labelWidth <= 500, qPrintable(QString::number(seen.labelWidth)));
    QVERIFY2(
        seen.frame.width() <= 700 && seen.frame.height() <= 200,
        qPrintable(QStringLiteral("%1 x %2").arg(seen.frame.width()).arg(seen.frame.height())));
    QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(seen.frame));
}

void TestMessages::nameThatLooksLikeMarkupIsShownAsItIs() {
    const QString name = QStringLiteral("/m/<b>first</b> &amp; <i>second</i>.avi");
    const Seen seen = showFailure(name);
    QCOMPARE(seen.text, name);
    // As markup the label would show only "/m/first & second.avi".
    const QFontMetrics metrics{QApplication::font()};
    QVERIFY2(seen.labelWidth >= metrics.horizontalAdvance(name),
             qPrintable(QString::number(seen.labelWidth)));
}

// Messages that come while one stands (files that cannot be opened, one after another) are counted
// in it and return at once; the next message after it is closed has a box of its own.
void TestMessages::messagesWhileOneStandsAreCountedInIt() {
    QStringList seen;
    int nestedReturned = 0;
    OnNextModal([&](QWidget* box) {
        for (int i = 0; i < 3; ++i) {
            ShowMessage(QStringLiteral("それも開けません %1").arg(i));
            ++nestedReturned;
        }
        seen = WidgetTexts(box);
        ClickButton(box, QStringLiteral("OK"));
    });
    ShowMessage(QStringLiteral("開けません"));
    QCOMPARE(nestedReturned, 3);
    QVERIFY2(seen.join(QLatin1Char('|')).contains(QStringLiteral("開けません\n\nほか 3 件")),
             qPrintable(seen.join(QLatin1Char('|'))));
    QVERIFY(!seen.join(QLatin1Char('|')).contains(QStringLiteral("それも")));

    seen.clear();
    PressOnNextModal(QStringLiteral("OK"), &seen);
    ShowMessage(QStringLiteral("次の一件"));
    QVERIFY2(seen.join(QLatin1Char('|')).contains(QStringLiteral("次の一件")),
             qPrintable(seen.join(QLatin1Char('|'))));
    QVERIFY(!seen.join(QLatin1Char('|')).contains(QStringLiteral("ほか")));
}

QTEST_MAIN(TestMessages)
#include "tst_messages.moc"
