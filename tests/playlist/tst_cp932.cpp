#include "platform/localpath.h"
#include "playlist/cp932.h"

#include <QtTest>

namespace {

// The character that keeps a byte CP932 cannot read.
QString Kept(unsigned char byte) {
    return QString(CharacterOfByte(byte));
}

const QByteArray Utf8Mark("\xEF\xBB\xBF");

} // namespace

class TestCp932 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void exactTextsOnly_data();
    void exactTextsOnly();
    void invalidBytesAreKept_data();
    void invalidBytesAreKept();
    void nameFieldText_data();
    void nameFieldText();
    void loadedNameIsSavedAsItsBytes_data();
    void loadedNameIsSavedAsItsBytes();
};

void TestCp932::exactTextsOnly_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("cp932"); // empty: CP932 cannot hold the text exactly

    QTest::newRow("backslash and tilde") << "C:\\A~1\\" << QByteArray("C:\\A~1\\");
    QTest::newRow("blank") << "空白" << QByteArray::fromHex("8bf39492");
    QTest::newRow("NEC signs") << "①∑" << QByteArray::fromHex("87408794");
    QTest::newRow("IBM extension") << "ⅰ" << QByteArray::fromHex("fa40");
    QTest::newRow("half-width katakana") << "ｱﾝ" << QByteArray::fromHex("b1dd");
    QTest::newRow("fullwidth tilde and yen") << "～￥" << QByteArray::fromHex("8160818f");
    QTest::newRow("kanji beside ASCII") << "表\\" << QByteArray::fromHex("955c5c");
    // Characters iconv would store as the code of another character.
    QTest::newRow("yen sign") << "¥" << QByteArray();
    QTest::newRow("overline") << "‾" << QByteArray();
    QTest::newRow("wave dash") << "〜" << QByteArray();
    QTest::newRow("minus sign") << "−" << QByteArray();
    QTest::newRow("not sign") << "¬" << QByteArray();
    QTest::newRow("double vertical line") << "‖" << QByteArray();
    QTest::newRow("em dash") << "—" << QByteArray();
    // Characters it has no code for.
    QTest::newRow("accent") << "é" << QByteArray();
    QTest::newRow("hangul") << "한" << QByteArray();
    QTest::newRow("outside the BMP") << "😀" << QByteArray();
}

void TestCp932::exactTextsOnly() {
    QFETCH(QString, text);
    QFETCH(QByteArray, cp932);
    const QString mixed = "/x/" + text + "/名前.avi";
    const std::optional<QByteArray> converted = ToCp932(mixed);
    QCOMPARE(converted.has_value(), !cp932.isEmpty());
    if (converted) {
        QCOMPARE(converted->toHex(' '),
                 ("/x/" + cp932 + "/" + QByteArray::fromHex("96bc914f") + ".avi").toHex(' '));
        QCOMPARE(FromCp932(*converted), mixed);
    }
    // Whichever way a caption is stored, it reads back as itself.
    QCOMPARE(DecodeListName(EncodeListName(mixed)), mixed);
}

void TestCp932::invalidBytesAreKept_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("undefined single bytes")
        << QByteArray("a\x80\xA0\xFD\xFF"
                      "b")
        << "a" + Kept(0x80) + Kept(0xA0) + Kept(0xFD) + Kept(0xFF) + "b";
    QTest::newRow("lead byte at the end") << QByteArray("ab\x81") << "ab" + Kept(0x81);
    QTest::newRow("lead byte before ASCII") << QByteArray("\x81 x") << Kept(0x81) + " x";
    QTest::newRow("undefined pair") << QByteArray("\xEF\x40") << Kept(0xEF) + "@";
    QTest::newRow("kanji cut short") << QByteArray("\x95\x5C\x95") << "表" + Kept(0x95);
    QTest::newRow("user-defined area") << QByteArray("\xF0\x40") << "\uE000";
}

void TestCp932::invalidBytesAreKept() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(FromCp932(bytes), text);
}

void TestCp932::nameFieldText_data() {
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("text");

    QTest::newRow("text then zeros") << QByteArray("ab\0cd", 5) << "ab";
    QTest::newRow("no zero byte") << QByteArray(256, 'A') << QString(256, 'A');
    QTest::newRow("CP932") << QByteArray("\x8B\xF3\x94\x92\0\0", 6) << "空白";
    QTest::newRow("UTF-8") << QByteArray("\xEF\xBB\xBF\xC2\xA5\0", 6) << "¥";
    // After the mark the bytes of a file name that is not UTF-8 are kept (platform/localpath.h).
    QTest::newRow("broken UTF-8") << QByteArray("\xEF\xBB\xBF"
                                                "a\xFF")
                                  << "a" + Kept(0xFF);
    QTest::newRow("broken CP932") << QByteArray("a\xFF\0", 3) << "a" + Kept(0xFF);
    QTest::newRow("empty") << QByteArray(256, '\0') << "";
}

void TestCp932::nameFieldText() {
    QFETCH(QByteArray, field);
    QFETCH(QString, text);
    QCOMPARE(DecodeListName(field), text);
}

void TestCp932::loadedNameIsSavedAsItsBytes_data() {
    QTest::addColumn<QByteArray>("field"); // the name as a list holds it
    QTest::addColumn<QByteArray>("path");  // the bytes of the file it names; empty: the field's
    QTest::addColumn<QByteArray>("saved"); // empty: the field as it was

    QTest::newRow("valid CP932") << QByteArray::fromHex("443a5c874089f196da2e6d7067")
                                 << QByteArray("D:\\\xE2\x91\xA0\xE5\x9B\x9E\xE7\x9B\xAE.mpg")
                                 << QByteArray();
    QTest::newRow("lead byte at the end")
        << QByteArray("/tmp/x\x81") << QByteArray() << QByteArray();
    QTest::newRow("lead byte at the start")
        << QByteArray("\x81/movie.avi") << QByteArray() << QByteArray();
    QTest::newRow("every byte that is never valid")
        << QByteArray("/m/\x80-\xA0-\xFD-\xFE-\xFF.avi") << QByteArray() << QByteArray();
    QTest::newRow("lead byte before a byte no character ends with")
        << QByteArray("/m/\x9F\x7F\xE0\x20.avi") << QByteArray() << QByteArray();
    QTest::newRow("each kind of lead byte before a slash")
        << QByteArray("/m/\x81/\x9F/\xE0/\xEF/\xFC") << QByteArray() << QByteArray();
    QTest::newRow("lead byte of no character")
        << QByteArray("/m/\xEF\x40\x85\x81\x40") << QByteArray("/m/\xEF\x40\x85\xE3\x80\x80")
        << QByteArray();
    QTest::newRow("kanji whose second byte is a backslash, cut")
        << QByteArray("C:\\\x95") << QByteArray() << QByteArray();
    QTest::newRow("half-width katakana, then damage")
        << QByteArray("/\xB1\x80\xDD") << QByteArray("/\xEF\xBD\xB1\x80\xEF\xBE\x9D")
        << QByteArray();
    QTest::newRow("looks like the UTF-8 mark after the start")
        << QByteArray("a\xEF\xBB\xBF") << QByteArray("a\xEF\xEF\xBD\xBB\xEF\xBD\xBF")
        << QByteArray();
    // The NEC-selected rows hold kanji of the IBM rows again; written, a kanji takes its IBM code,
    // so one read from the NEC rows stays as its bytes.
    QTest::newRow("kanji of the NEC-selected rows")
        << QByteArray("/m/\xED\x40\xFA\x5C.avi") << QByteArray("/m/\xED\x40\xE7\xBA\x8A.avi")
        << QByteArray();
    QTest::newRow("NEC-selected kanji amid bytes of no character")
        << QByteArray("\xD6\xEE\xEE\xEE\xEC\xEC\xEC\x88\x88")
        << QByteArray("\xEF\xBE\x96\xEE\xEE\xEE\xEC\xEC\xEC\x88\x88") << QByteArray();
    // 127 kanji and the first byte of the next: a name cut to fit the field.
    QTest::newRow("cut inside the last character")
        << QByteArray::fromHex("89e6").repeated(127) + "\x89"
        << QString(127, u'画').toUtf8() + "\x89" << QByteArray();
    QTest::newRow("UTF-8") << Utf8Mark + "/home/zo\xC3\xAB.avi"
                           << QByteArray("/home/zo\xC3\xAB.avi") << QByteArray();
    QTest::newRow("UTF-8 with a byte that is not")
        << Utf8Mark + "/caf\xC3\xA9\xFF" << QByteArray("/caf\xC3\xA9\xFF") << QByteArray();
    // Earlier saves marked any name that was not UTF-8; where CP932 reads it back the same the
    // mark goes, and the name keeps its bytes.
    QTest::newRow("marked name that CP932 keeps as well")
        << Utf8Mark + "/home/caf\xE9.avi" << QByteArray("/home/caf\xE9.avi")
        << QByteArray("/home/caf\xE9.avi");
}

void TestCp932::loadedNameIsSavedAsItsBytes() {
    QFETCH(QByteArray, field);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, saved);
    const QString caption = DecodeListName(field);
    QCOMPARE(BytesOfPath(caption).toHex(' '), (path.isEmpty() ? field : path).toHex(' '));
    QCOMPARE(EncodeListName(caption).toHex(' '), (saved.isEmpty() ? field : saved).toHex(' '));
    QCOMPARE(DecodeListName(EncodeListName(caption)), caption);
}

QTEST_GUILESS_MAIN(TestCp932)
#include "tst_cp932.moc"
