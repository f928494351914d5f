#include "platform/localpath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Makes an empty file under exactly these bytes.
bool MakeFile(const QByteArray& path) {
    const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    return fd >= 0 && close(fd) == 0;
}

} // namespace

class TestLocalPath : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyNameTurnsBackIntoItsBytes_data();
    void everyNameTurnsBackIntoItsBytes();
    void dropUrlGivesTheBytes();
    void urlWithAControlByteGivesNoPath_data();
    void urlWithAControlByteGivesNoPath();
    void nameQtShowedWithReplacementsIsFound();
    void folderOfAFile_data();
    void folderOfAFile();
};

void TestLocalPath::everyNameTurnsBackIntoItsBytes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<bool>("asQt"); // reads as Qt reads it

    QTest::newRow("ASCII") << QByteArray("/movies/a b.avi") << true << true;
    QTest::newRow("Japanese") << QByteArray("/\xE7\x95\xAA\xE7\xB5\x84.avi") << true << true;
    QTest::newRow("outside the BMP") << QByteArray("/\xF0\x9F\x8E\xAC.mpg") << true << true;
    // U+1F080: its second UTF-16 half, U+DC80, lies where lone bytes are kept.
    QTest::newRow("outside the BMP, second half like a kept byte")
        << QByteArray("/\xF0\x9F\x82\x80.mpg") << true << true;
    QTest::newRow("byte order mark first") << QByteArray("\xEF\xBB\xBFname") << true << false;
    QTest::newRow("a real U+FFFD") << QByteArray("/\xEF\xBF\xBD.avi") << true << true;
    QTest::newRow("Latin-1") << QByteArray("/caf\xE9.avi") << false << false;
    QTest::newRow("Shift-JIS") << QByteArray("/\x83\x66\x83\x82.avi") << false << false;
    QTest::newRow("0xFF and 0xFE") << QByteArray("/\xFF\xFE") << false << false;
    QTest::newRow("overlong slash") << QByteArray("/a\xC0\xAF"
                                                  "b")
                                    << false << false;
    QTest::newRow("encoded surrogate") << QByteArray("/\xED\xA0\x80.avi") << false << false;
    QTest::newRow("beyond U+10FFFF") << QByteArray("/\xF4\x90\x80\x80") << false << false;
    QTest::newRow("cut sequence at the end") << QByteArray("/\xE7\x95") << false << false;
    QTest::newRow("cut sequence before ASCII") << QByteArray("/\xE7x.avi") << false << false;
    QTest::newRow("lone continuation") << QByteArray("/\x80\xBF") << false << false;
}

void TestLocalPath::everyNameTurnsBackIntoItsBytes() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);
    QFETCH(bool, asQt);
    const QString path = PathFromBytes(bytes);
    QCOMPARE(BytesOfPath(path).toHex(' '), bytes.toHex(' '));
    QCOMPARE(HoldsNameBytes(path), !utf8);
    // Valid UTF-8 goes to the system as Qt sends it, and reads as Qt reads it but for a leading
    // byte order mark, which Qt drops and a file name keeps.
    if (utf8)
        QCOMPARE(BytesOfPath(path), QFile::encodeName(path));
    QCOMPARE(path == QFile::decodeName(bytes), asQt);
}

void TestLocalPath::dropUrlGivesTheBytes() {
    // What a file manager puts on the clipboard for a name that is not UTF-8.
    const QUrl url = QUrl::fromEncoded("file:///tmp/%FF%FE-caf%E9%20x.avi");
    QVERIFY(url.isLocalFile());
    QCOMPARE(BytesOfPath(PathFromUrl(url)), QByteArray("/tmp/\xFF\xFE-caf\xE9 x.avi"));
    // Qt writes a character beyond the first plane that ends in FFFE or FFFF (a noncharacter, yet
    // a valid name) as half of it when it percent-encodes a path.
    for (const char* name :
         {"/tmp/番組 1.avi", "/tmp/\xF0\xBF\xBF\xBF/)", "/tmp/\xF4\x8F\xBF\xBE.avi"}) {
        const QString utf8Name = QString::fromUtf8(name);
        QCOMPARE(PathFromUrl(QUrl::fromLocalFile(utf8Name)), utf8Name);
        QCOMPARE(PathFromUrl(QUrl(QStringLiteral("file://") + utf8Name)), utf8Name);
    }
}

void TestLocalPath::urlWithAControlByteGivesNoPath_data() {
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QByteArray>("path"); // empty: refused

    QTest::newRow("NUL before an extension") << "file:///tmp/movie.avi%00.txt" << QByteArray();
    QTest::newRow("NUL at the end") << "file:///tmp/movie.avi%00" << QByteArray();
    QTest::newRow("line feed") << "file:///tmp/take%0A1.avi" << QByteArray();
    QTest::newRow("unit separator") << "file:///tmp/take%1F1.avi" << QByteArray();
    QTest::newRow("delete") << "file:///tmp/take%7F1.avi" << QByteArray();
    QTest::newRow("raw tab") << "file:///tmp/take\t1.avi" << QByteArray();
    QTest::newRow("raw escape") << "file:///tmp/take\x1B"
                                   "1.avi"
                                << QByteArray();
    QTest::newRow("control byte in a folder") << "file:///tmp%0D/movie.avi" << QByteArray();
    // Bytes of other names that only look like control codes are kept.
    QTest::newRow("encoded percent sign and zeros")
        << "file:///tmp/100%2500.avi" << QByteArray("/tmp/100%00.avi");
    QTest::newRow("Latin-1 byte in the C1 range")
        << "file:///tmp/%85.avi" << QByteArray("/tmp/\x85.avi");
    QTest::newRow("Shift-JIS") << "file:///tmp/%83%66%83%82.avi"
                               << QByteArray("/tmp/\x83\x66\x83\x82.avi");
    QTest::newRow("UTF-8 with a space") << "file:///tmp/%E7%95%AA%E7%B5%84%201.avi"
                                        << QByteArray("/tmp/\xE7\x95\xAA\xE7\xB5\x84 1.avi");
}

void TestLocalPath::urlWithAControlByteGivesNoPath() {
    QFETCH(QString, uri);
    QFETCH(QByteArray, path);
    const QUrl url(uri);
    QVERIFY(url.isLocalFile());
    QCOMPARE(BytesOfPath(PathFromUrl(url)).toHex(' '), path.toHex(' '));
    // The program's own URI of a path that it opens gives that path back.
    if (!path.isEmpty())
        QCOMPARE(BytesOfPath(PathFromUrl(QUrl(FileUriOfPath(PathFromBytes(path))))), path);
}

void TestLocalPath::nameQtShowedWithReplacementsIsFound() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path());
    QVERIFY(mkdir(folder + "/sub\xE9", 0755) == 0);
    const QByteArray file = folder + "/sub\xE9/\xFF.avi";
    QVERIFY(MakeFile(file));
    // Two names that Qt shows alike: neither is taken.
    QVERIFY(MakeFile(folder + "/\xFE"
                              "a.avi"));
    QVERIFY(MakeFile(folder + "/\xFD"
                              "a.avi"));

    const QString shown = QFile::decodeName(file);
    QVERIFY(shown.contains(QChar::ReplacementCharacter));
    QCOMPARE(BytesOfPath(RecoverLocalPath(shown)), file);
    QVERIFY(IsLocalFile(RecoverLocalPath(shown)));
    QVERIFY(!IsLocalFile(shown));

    const QString alike = QFile::decodeName(folder + "/\xFE"
                                                     "a.avi");
    QCOMPARE(RecoverLocalPath(alike), alike);
    const QString plain = dir.path() + QStringLiteral("/plain.avi");
    QCOMPARE(RecoverLocalPath(plain), plain);
}

void TestLocalPath::folderOfAFile_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("folder"); // after the working folder when it starts with "./"

    QTest::newRow("absolute") << QByteArray("/shows/list.ksx") << QByteArray("/shows");
    QTest::newRow("in the root") << QByteArray("/list.ksx") << QByteArray("/");
    QTest::newRow("relative") << QByteArray("list.ksx") << QByteArray(".");
    QTest::newRow("relative, in a folder") << QByteArray("a/b/list.ksx") << QByteArray("./a/b");
    QTest::newRow("bytes that are not UTF-8")
        << QByteArray("/caf\xE9/\xFF.ksx") << QByteArray("/caf\xE9");
}

void TestLocalPath::folderOfAFile() {
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, folder);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto back = qScopeGuard([working = QDir::currentPath()] { QDir::setCurrent(working); });
    QVERIFY(QDir::setCurrent(dir.path()));
    const QByteArray working = QFile::encodeName(QDir::currentPath());
    if (folder == ".")
        folder = working;
    else if (folder.startsWith("./"))
        folder = working + folder.sliced(1);
    QCOMPARE(BytesOfPath(AbsoluteFolderOf(PathFromBytes(file))), folder);
}

QTEST_GUILESS_MAIN(TestLocalPath)
#include "tst_localpath.moc"
