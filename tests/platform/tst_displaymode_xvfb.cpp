// The display-mode switch where it cannot switch: X servers (Xvfb) without the mode, without the
// colour depth or without XRandR. Each row starts its own server and shows the stage from a
// program of its own (this binary as the stage program), so every row has a display of its own.

#include "playback/stagesize.h"
#include "support/stageprogram.h"
#include "support/testenv.h"
#include "support/xserver.h"

#include <QApplication>
#include <QJsonArray>
#include <QtTest>

#include <map>

namespace {

const QString Code1 =
    QStringLiteral("Error|DirectDrawの初期化に失敗しました|DirectDrawの使用ができません");
const QString Code2 =
    QStringLiteral("Error|非対応の画面モードです|DirectDrawでこの画面サイズは使用できません");
const QString No32 =
    QStringLiteral("Kestrune|32bits colorで再生できません\n24bits colorで再生します");

QStringList screen(const char* geometry) {
    return {QStringLiteral("-screen"), QStringLiteral("0"), QString::fromLatin1(geometry)};
}

// The resident memory of a running process, in KiB; -1 when it cannot be read.
qint64 ResidentKiB(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    // Returns -1 when the process has already gone and its status file cannot be opened.
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

class TestDisplayModeXvfb : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanupTestCase();
    void failuresAreReportedUnlessSuppressed_data();
    void failuresAreReportedUnlessSuppressed();
    void hugeStageIsShownAtTheScreen_data();
    void hugeStageIsShownAtTheScreen();

private:
    // Rows with the same server arguments share one server: nothing here may change it.
    TestXServer* server(const QStringList& arguments);

    std::map<QString, std::unique_ptr<TestXServer>> servers_;
};

TestXServer* TestDisplayModeXvfb::server(const QStringList& arguments) {
    // Keys the cache by the arguments joined with spaces, so {"-screen", "0", "1024x768x24"}
    // becomes "-screen 0 1024x768x24"; operator[] inserts an empty entry on a first lookup, which
    // the check below then fills.
    std::unique_ptr<TestXServer>& server = servers_[arguments.join(QLatin1Char(' '))];
    if (!server) {
        QString failure;
        server = TestXServer::startXvfb(arguments, &failure);
        // A failed start leaves the null entry in the map, so the next row with these arguments
        // tries again; the null return makes the caller's QVERIFY fail that row.
        if (!server)
            qWarning("%s", qPrintable(failure));
    }
    return server.get();
}

void TestDisplayModeXvfb::cleanupTestCase() {
    // Destroys every server object held, so the servers go before the application does rather than
    // at static destruction.
    servers_.clear();
}

void TestDisplayModeXvfb::failuresAreReportedUnlessSuppressed_data() {
    QTest::addColumn<QStringList>("server");
    QTest::addColumn<QSize>("stage");
    QTest::addColumn<bool>("play32");
    QTest::addColumn<uint>("errorFlag");
    // The boxes shown, each as its caption and texts joined by '|'.
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("changed");

    // No suffix selects the server: rows with identical argument lists reuse one server through
    // server().
    const QStringList noVga = screen("1024x768x24");
    const QSize vga(640, 480);
    // Each row gives the Xvfb arguments, the stage size, Play32, the ErrorFlag value, the boxes
    // expected in order, and whether the stage program reports a changed mode.
    QTest::newRow("no 640 x 480 mode")
        << noVga << vga << false << 0u << QStringList{Code2} << false;
    QTest::newRow("no 640 x 480 mode, 32-bit colour first")
        << noVga << vga << true << 0u << QStringList{No32, Code2} << false;
    QTest::newRow("no 320 x 240 mode")
        << noVga << QSize(320, 240) << false << 0u << QStringList{Code2} << false;
    // Going by these rows, ErrorFlag is a bit mask with bit n suppressing code n: 4 hides the
    // Code2 box and 2 hides the Code1 box, while the No32 notice still appears.
    QTest::newRow("code 2 suppressed, 32-bit colour first")
        << noVga << vga << true << 4u << QStringList{No32} << false;
    QTest::newRow("only code 1 suppressed")
        << noVga << vga << false << 2u << QStringList{Code2} << false;

    // Adding the extension switch makes a different argument list, so these rows get a server of
    // their own without XRandR.
    const QStringList noRandr =
        noVga + QStringList{QStringLiteral("-extension"), QStringLiteral("RANDR")};
    QTest::newRow("no XRandR") << noRandr << vga << true << 0u << QStringList{Code1} << false;
    QTest::newRow("no XRandR, code 1 suppressed")
        << noRandr << vga << true << 2u << QStringList{} << false;

    QTest::newRow("the mode in 16-bit colour only")
        << screen("640x480x16") << vga << true << 0u << QStringList{No32, Code2} << false;
    // Asking for 24 bits on this server both switches and shows no box, the only row that expects
    // a change.
    QTest::newRow("the mode in 32-bit pixels, 24 asked first")
        << screen("640x480x24") << vga << false << 0u << QStringList{} << true;
}

void TestDisplayModeXvfb::failuresAreReportedUnlessSuppressed() {
    QFETCH(QStringList, server);
    QFETCH(QSize, stage);
    QFETCH(bool, play32);
    QFETCH(uint, errorFlag);
    QFETCH(QStringList, boxes);
    QFETCH(bool, changed);

    TestXServer* x = this->server(server);
    QVERIFY(x);
    QString failure;
    // The configuration before the program starts; every later report must equal it, since these
    // servers must stay as they are.
    const ReportedDisplay before = ReportDisplay(x->display(), &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    TestEnvironment env;
    env.writeSettings(QStringLiteral("[General]\nWinSizeX=%1\nWinSizeY=%2\nDirectDrawUse=1\n"
                                     "Play32=%3\nErrorFlag=%4\n")
                          .arg(stage.width())
                          .arg(stage.height())
                          .arg(play32 ? 1 : 0)
                          .arg(errorFlag)
                          .toUtf8());
    StageProgram program;
    QVERIFY2(program.start(x->display(), env.configHome(), &failure), qPrintable(failure));
    const QJsonObject shown = program.firstReport();

    // Regroups the flat list of texts into one entry per box, for example ["Kestrune", "a", "b",
    // "Error", "c"] becomes ["Kestrune|a|b", "Error|c"]; texts before the first caption are
    // dropped.
    QStringList seen;
    QStringList texts;
    for (const QJsonValue& text : shown.value(QStringLiteral("modal")).toArray())
        texts << text.toString();
    // The texts of all boxes come one after another, each box starting with its caption.
    for (const QString& text : texts) {
        if (text == QStringLiteral("Error") || text == QStringLiteral("Kestrune"))
            seen << text;
        else if (!seen.isEmpty())
            seen.last() += QLatin1Char('|') + text;
    }
    QCOMPARE(seen, boxes);
    QCOMPARE(shown.value(QStringLiteral("changed")).toBool(), changed);
    // Nothing changed on the server while the stage is shown, whatever boxes came up.
    QCOMPARE(ReportDisplay(x->display(), &failure), before);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    program.send("hide");
    // After hiding, the program must report no changed mode.
    QCOMPARE(program.nextReport().value(QStringLiteral("changed")).toBool(), false);
    program.send("quit");
    QVERIFY(program.waitForEnd());
    QCOMPARE(ReportDisplay(x->display(), &failure), before);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void TestDisplayModeXvfb::hugeStageIsShownAtTheScreen_data() {
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<QSize>("shown");
    // Each row gives the stored WinSizeX and WinSizeY and the size the stage is expected to take
    // on a 1024 x 768 screen; INT32_MAX in both is cut down to the whole screen.
    QTest::newRow("largest") << QSize(INT32_MAX, INT32_MAX) << QSize(1024, 768);
    QTest::newRow("20000 x 20000") << QSize(20000, 20000) << QSize(1024, 768);
    // Only the side that exceeds the screen is cut: 4000 becomes 1024 while 300 stays.
    QTest::newRow("wider than the screen") << QSize(4000, 300) << QSize(1024, 300);
}

void TestDisplayModeXvfb::hugeStageIsShownAtTheScreen() {
    QFETCH(QSize, stored);
    QFETCH(QSize, shown);
    TestXServer* x = this->server(screen("1024x768x24"));
    QVERIFY(x);
    TestEnvironment env;
    // DirectDrawUse=0 keeps the mode switch out of it, so only the size limit is under test.
    env.writeSettings(QStringLiteral("[General]\nWinSizeX=%1\nWinSizeY=%2\nDirectDrawUse=0\n")
                          .arg(stored.width())
                          .arg(stored.height())
                          .toUtf8());
    StageProgram program;
    QString failure;
    QVERIFY2(program.start(x->display(), env.configHome(), &failure), qPrintable(failure));
    const QJsonObject report = program.firstReport();
    QCOMPARE(QSize(report.value(QStringLiteral("width")).toInt(),
                   report.value(QStringLiteral("height")).toInt()),
             shown);
    QStringList texts;
    for (const QJsonValue& text : report.value(QStringLiteral("modal")).toArray())
        texts << text.toString();
    // The single box is expected to carry the caption "Kestrune" followed by the notice text built
    // from the stored and shown sizes.
    QCOMPARE(texts.join(QLatin1Char('|')),
             QStringLiteral("Kestrune|") +
                 StageSizeNoticeText(stored.width(), stored.height(), shown));

    // The shown stage is painted and the program goes on answering, in memory of its own size.
    program.send("hide");
    // A "hidden" event answering the hide command shows the program is still responsive after
    // drawing the stage.
    QCOMPARE(program.nextReport().value(QStringLiteral("event")).toString(),
             QStringLiteral("hidden"));
    const qint64 resident = ResidentKiB(program.pid());
    // The bound is 300 MiB (300 * 1024 KiB); a -1 from an unreadable status file fails the check
    // as well.
    QVERIFY2(resident > 0 && resident < 300 * 1024, qPrintable(QString::number(resident)));
    program.send("quit");
    QVERIFY(program.waitForEnd());
}

KESTRUNE_STAGE_TEST_MAIN(TestDisplayModeXvfb)
#include "tst_displaymode_xvfb.moc"
