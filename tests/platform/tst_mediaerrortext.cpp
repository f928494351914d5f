// What the operator reads when a movie fails: why it failed in Japanese, before GStreamer's own
// English text, and the player's own texts as they always were.

#include "platform/mediaerrortext.h"

#include <QRegularExpression>
#include <QtTest>

#include <gst/gst.h>

#include <cerrno>

namespace {

// One of GStreamer's error domains as the tests walk it. The name goes into row tags such as "core
// 3", the quark is what MediaFailureSentence and GError take as the domain, and the count bounds
// the codes tried.
struct Domain {
    const char* name;
    GQuark quark;
    int codes; // the domain's NUM_ERRORS: its codes run from 1 below it
};

// Built afresh on each call. The row generator and the cross-domain comparison both read this
// list, so a domain added here is both given rows and compared against.
QList<Domain> gstDomains() {
    return {{"core", GST_CORE_ERROR, GST_CORE_ERROR_NUM_ERRORS},
            {"library", GST_LIBRARY_ERROR, GST_LIBRARY_ERROR_NUM_ERRORS},
            {"resource", GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_NUM_ERRORS},
            {"stream", GST_STREAM_ERROR, GST_STREAM_ERROR_NUM_ERRORS}};
}

// A sentence the operator of a Japanese program reads: Japanese, with no English in it but the
// program's name.
bool readsAsJapanese(QString sentence) {
    // The program's name is the one Latin word a sentence may hold. Every occurrence is removed
    // first, so any other Latin letter still fails the check below.
    sentence.remove(QStringLiteral("Kestrune"));
    // Static, so the pattern is compiled once for all rows. Only ASCII letters count as English,
    // so full-width Latin letters would pass.
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    // The hiragana and katakana blocks. A sentence written only in kanji, or an empty one, has no
    // match here and fails.
    static const QRegularExpression kana(QStringLiteral("[\\x{3040}-\\x{30FF}]"));
    // Both conditions are needed. An empty string has no Latin letter, so the kana condition is
    // what makes an unknown code's empty sentence fail.
    return !sentence.contains(latin) && sentence.contains(kana);
}

} // namespace

// QtTest runs the slots in declaration order, and each _data function feeds the slot declared
// after it.
class TestMediaErrorText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sentenceSaysWhy_data();
    void sentenceSaysWhy();
    void everyGStreamerCodeIsSaidInJapanese_data();
    void everyGStreamerCodeIsSaidInJapanese();
    void sentenceComesBeforeGStreamersText_data();
    void sentenceComesBeforeGStreamersText();
    // Has no _data function, so it runs once.
    void failureNamesFileAndPluginsFirst();
    void playersOwnTextsStay_data();
    void playersOwnTextsStay();
};

// The reason the operator is given for the failures a user meets.
void TestMediaErrorText::sentenceSaysWhy_data() {
    // The domain is carried as quint32 because a GQuark is a 32-bit unsigned integer, the type of
    // GError's domain field.
    QTest::addColumn<quint32>("domain");
    QTest::addColumn<int>("code");
    // Part of the sentence; empty: no sentence at all.
    QTest::addColumn<QString>("says");

    // Several codes share one reason, so rows check a fragment the sentence must contain, not the
    // whole sentence. notAMovie serves the type-not-found and wrong-type rows, damaged serves
    // demux, decode and failed, and unreadable serves not-found and open-read.
    const QString notAMovie = QStringLiteral("再生できる種類のムービーではありません");
    const QString damaged = QStringLiteral("壊れているか、途中で切れています");
    const QString unreadable = QStringLiteral("読み込めません");
    QTest::newRow("not a movie the player knows")
        << GST_STREAM_ERROR << int(GST_STREAM_ERROR_TYPE_NOT_FOUND) << notAMovie;
    QTest::newRow("a stream of another type")
        << GST_STREAM_ERROR << int(GST_STREAM_ERROR_WRONG_TYPE) << notAMovie;
    QTest::newRow("no decoder") << GST_STREAM_ERROR << int(GST_STREAM_ERROR_CODEC_NOT_FOUND)
                                << QStringLiteral("デコーダーがありません");
    // A demuxer failure is read as a damaged or truncated file, the same reason a failing decode
    // gives.
    QTest::newRow("an MP4 cut short (no playable streams)")
        << GST_STREAM_ERROR << int(GST_STREAM_ERROR_DEMUX) << damaged;
    QTest::newRow("a frame that does not decode")
        << GST_STREAM_ERROR << int(GST_STREAM_ERROR_DECODE) << damaged;
    QTest::newRow("a stream that fails")
        << GST_STREAM_ERROR << int(GST_STREAM_ERROR_FAILED) << damaged;
    QTest::newRow("no key for an encrypted movie")
        << GST_STREAM_ERROR << int(GST_STREAM_ERROR_DECRYPT_NOKEY) << QStringLiteral("鍵");
    QTest::newRow("file not found")
        << GST_RESOURCE_ERROR << int(GST_RESOURCE_ERROR_NOT_FOUND) << unreadable;
    QTest::newRow("file that does not open")
        << GST_RESOURCE_ERROR << int(GST_RESOURCE_ERROR_OPEN_READ) << unreadable;
    // A read that fails partway gets a reason of its own, apart from a file that is missing or
    // will not open.
    QTest::newRow("file that fails while read")
        << GST_RESOURCE_ERROR << int(GST_RESOURCE_ERROR_READ)
        << QStringLiteral("読み込み中にエラー");
    QTest::newRow("no permission") << GST_RESOURCE_ERROR << int(GST_RESOURCE_ERROR_NOT_AUTHORIZED)
                                   << QStringLiteral("権限がありません");
    QTest::newRow("disk full") << GST_RESOURCE_ERROR << int(GST_RESOURCE_ERROR_NO_SPACE_LEFT)
                               << QStringLiteral("空き容量が足りません");
    // OPEN_WRITE is about the output device, so its reason names the device rather than the movie
    // file.
    QTest::newRow("sound device that does not open")
        << GST_RESOURCE_ERROR << int(GST_RESOURCE_ERROR_OPEN_WRITE)
        << QStringLiteral("出力先の装置");
    QTest::newRow("device in use") << GST_RESOURCE_ERROR << int(GST_RESOURCE_ERROR_BUSY)
                                   << QStringLiteral("ほかのプログラムが使っています");
    QTest::newRow("missing plug-in") << GST_CORE_ERROR << int(GST_CORE_ERROR_MISSING_PLUGIN)
                                     << QStringLiteral("プラグインがありません");
    QTest::newRow("formats that do not meet")
        << GST_CORE_ERROR << int(GST_CORE_ERROR_NEGOTIATION) << QStringLiteral("形式を出力先に");
    QTest::newRow("library not ready")
        << GST_LIBRARY_ERROR << int(GST_LIBRARY_ERROR_INIT) << QStringLiteral("ライブラリ");

    // Nothing is made up for what is not known: GStreamer's own text stands alone.
    QTest::newRow("code 0") << GST_STREAM_ERROR << 0 << QString();
    // NUM_ERRORS is one past the domain's last code, so a lookup bounded by the domain's count
    // must give nothing for it.
    QTest::newRow("a code past the domain's last")
        << GST_RESOURCE_ERROR << int(GST_RESOURCE_ERROR_NUM_ERRORS) << QString();
    // Negative codes get nothing, as code 0 does.
    QTest::newRow("a negative code") << GST_CORE_ERROR << -1 << QString();
    // A GStreamer domain outside the four: knowing the domain exists is not enough to earn a
    // sentence.
    QTest::newRow("a URI error") << GST_URI_ERROR << int(GST_URI_ERROR_BAD_URI) << QString();
    // A GLib domain, with a code that does exist there.
    QTest::newRow("a file error of GLib") << G_FILE_ERROR << int(G_FILE_ERROR_NOENT) << QString();
    // Domain 0 with a number that, in the stream domain, has a sentence. The code alone must never
    // select one.
    QTest::newRow("no domain") << quint32(0) << int(GST_STREAM_ERROR_DEMUX) << QString();
}

// An empty expectation demands an exactly empty result. Otherwise only containment is checked, and
// the sentence is printed when the check fails.
void TestMediaErrorText::sentenceSaysWhy() {
    QFETCH(quint32, domain);
    QFETCH(int, code);
    QFETCH(QString, says);
    const QString sentence = MediaFailureSentence(domain, code);
    if (says.isEmpty())
        QCOMPARE(sentence, QString());
    else
        QVERIFY2(sentence.contains(says), qPrintable(sentence));
}

// Every code of GStreamer's four domains has its sentence, and a code's number means something
// else in another domain (core's 9 is a seek, stream's 9 a demuxer's failure).
void TestMediaErrorText::everyGStreamerCodeIsSaidInJapanese_data() {
    // One row per code of each domain, tagged by domain name and number.
    QTest::addColumn<quint32>("domain");
    QTest::addColumn<int>("code");
    for (const Domain& domain : gstDomains()) {
        // Starts at 1 because code 0 has no sentence, as the "code 0" row requires.
        for (int code = 1; code < domain.codes; ++code)
            QTest::addRow("%s %d", domain.name, code) << domain.quark << code;
    }
}

// For every code, three checks: the sentence reads as Japanese, it is one line, and no other
// domain gives the same sentence for the same number.
void TestMediaErrorText::everyGStreamerCodeIsSaidInJapanese() {
    QFETCH(quint32, domain);
    QFETCH(int, code);
    const QString sentence = MediaFailureSentence(domain, code);
    QVERIFY2(readsAsJapanese(sentence), qPrintable(sentence));
    // One line: the text after it is on a line of its own.
    QVERIFY(!sentence.contains(QLatin1Char('\n')));
    // A sentence is compared only where the other domain also has that number. A code beyond
    // another domain's range has no sentence there, so there is nothing to compare against.
    for (const Domain& other : gstDomains()) {
        if (other.quark != domain && code < other.codes)
            QVERIFY2(MediaFailureSentence(other.quark, code) != sentence,
                     qPrintable(QStringLiteral("%1 says the same").arg(other.name)));
    }
}

// GstErrorText must give the sentence, a newline, then GStreamer's message unchanged. Without a
// sentence, the message stands alone.
void TestMediaErrorText::sentenceComesBeforeGStreamersText_data() {
    QTest::addColumn<quint32>("domain");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("text");

    // The expected text is spelled out whole, so this row fixes the demux sentence and the newline
    // joining it to the message. The other rows build their expectation from MediaFailureSentence.
    QTest::newRow("an MP4 cut short")
        << GST_STREAM_ERROR << int(GST_STREAM_ERROR_DEMUX)
        << QByteArray("This file contains no playable streams.")
        << QStringLiteral("ファイルが壊れているか、途中で切れています\n"
                          "This file contains no playable streams.");
    // The message's own line breaks are kept. Only the first line belongs to the sentence.
    QTest::newRow("text on several lines, kept whole")
        << GST_RESOURCE_ERROR << int(GST_RESOURCE_ERROR_READ)
        << QByteArray("Could not read.\nInternal data stream error.")
        << MediaFailureSentence(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_READ) +
               QStringLiteral("\nCould not read.\nInternal data stream error.");
    // The message is given as UTF-8 bytes. The accent survives only if GstErrorText decodes it as
    // UTF-8.
    QTest::newRow("GStreamer's text in UTF-8, accents kept")
        << GST_STREAM_ERROR << int(GST_STREAM_ERROR_CODEC_NOT_FOUND)
        << QByteArray("Décodeur manquant")
        << MediaFailureSentence(GST_STREAM_ERROR, GST_STREAM_ERROR_CODEC_NOT_FOUND) +
               QStringLiteral("\nDécodeur manquant");
    // QByteArray() is null, so the GError gets a null message. The result is the sentence with no
    // trailing newline.
    QTest::newRow("no text of GStreamer's: the sentence alone")
        << GST_STREAM_ERROR << int(GST_STREAM_ERROR_TYPE_NOT_FOUND) << QByteArray()
        << MediaFailureSentence(GST_STREAM_ERROR, GST_STREAM_ERROR_TYPE_NOT_FOUND);
    // No sentence for this domain, so no leading newline is added either.
    QTest::newRow("an error of another domain: GStreamer's text alone")
        << GST_URI_ERROR << int(GST_URI_ERROR_BAD_URI) << QByteArray("Invalid URI")
        << QStringLiteral("Invalid URI");
    // The player says "原因不明のｴﾗｰ" for a failure with no text at all.
    QTest::newRow("nothing known: nothing said") << quint32(0) << 0 << QByteArray() << QString();
}

void TestMediaErrorText::sentenceComesBeforeGStreamersText() {
    QFETCH(quint32, domain);
    QFETCH(int, code);
    QFETCH(QByteArray, message);
    QFETCH(QString, text);
    // A plain aggregate on the stack, never freed through GLib. data() points into the QByteArray,
    // which outlives the call. Only a null QByteArray, not an empty one, becomes a null message.
    GError error{domain, code, message.isNull() ? nullptr : message.data()};
    QCOMPARE(GstErrorText(error), text);
}

// The file and the plug-ins GStreamer found missing come before the failure's own lines.
void TestMediaErrorText::failureNamesFileAndPluginsFirst() {
    // GError's message field is a non-const gchar*, hence the cast of a literal that is only ever
    // read here.
    GError error{GST_STREAM_ERROR, GST_STREAM_ERROR_CODEC_NOT_FOUND,
                 const_cast<gchar*>("Your GStreamer installation is missing a plug-in.")};
    // The three parts in order: the file, the plug-ins GStreamer reported missing, and the already
    // joined sentence and message.
    const QString text =
        MediaErrorText(QStringLiteral("/home/user/映画.mkv"),
                       {QStringLiteral("H.265 (Main Profile) decoder")}, GstErrorText(error));
    // A single missing plug-in fills the second line, so how several plug-ins would be joined is
    // left open by this test.
    QCOMPARE(
        text.split(QLatin1Char('\n')),
        (QStringList{QStringLiteral("ファイル: /home/user/映画.mkv"),
                     QStringLiteral("必要なプラグインがありません: H.265 (Main Profile) decoder"),
                     MediaFailureSentence(GST_STREAM_ERROR, GST_STREAM_ERROR_CODEC_NOT_FOUND),
                     QStringLiteral("Your GStreamer installation is missing a plug-in.")}));
    // With nothing known, the result is empty rather than a bare file label.
    QCOMPARE(MediaErrorText(QString(), {}, QString()), QString());
}

// The texts the player gives of its own, as operators have always read them.
void TestMediaErrorText::playersOwnTextsStay_data() {
    // The texts are computed while rows are built. The slot only compares the strings.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no permission")
        << UnreadableFileText(EACCES) << QStringLiteral("このファイルを読む権限がありません");
    // EPERM reads the same as EACCES.
    QTest::newRow("not permitted")
        << UnreadableFileText(EPERM) << QStringLiteral("このファイルを読む権限がありません");
    QTest::newRow("no such file") << UnreadableFileText(ENOENT)
                                  << QStringLiteral("ファイルが見つかりません");
    QTest::newRow("not a folder on the way")
        << UnreadableFileText(ENOTDIR)
        << QStringLiteral("パスの途中にフォルダでないものがあります");
    QTest::newRow("link loop") << UnreadableFileText(ELOOP)
                               << QStringLiteral("シンボリックリンクが多すぎるか、循環しています");
    QTest::newRow("name too long")
        << UnreadableFileText(ENAMETOOLONG) << QStringLiteral("ファイル名が長すぎます");
    QTest::newRow("input/output error")
        << UnreadableFileText(EIO)
        << QStringLiteral("ファイルの読み込み中に入出力エラーが起きました");
    // An errno with no text of its own falls back to a prefix followed by strerror in the local
    // 8-bit encoding. The expected value is built the same way, so the row does not depend on the
    // locale's wording.
    QTest::newRow("another reason: the system's text")
        << UnreadableFileText(EMFILE)
        << QStringLiteral("ファイルを読めません: %1")
               .arg(QString::fromLocal8Bit(std::strerror(EMFILE)));
    QTest::newRow("empty file")
        << EmptyFileText()
        << QStringLiteral("このファイルは空です (0 バイト)。再生できる映像も音声もありません");
    QTest::newRow("still image") << StillImageText()
                                 << QStringLiteral(
                                        "このファイルは静止画で、ムービーではありません。"
                                        "再生できる映像も音声もありません");
}

// Exact comparison, so any change of wording or punctuation fails.
void TestMediaErrorText::playersOwnTextsStay() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

// A QCoreApplication main, since none of these texts needs a GUI.
QTEST_GUILESS_MAIN(TestMediaErrorText)
#include "tst_mediaerrortext.moc"
