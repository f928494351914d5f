/*
 * Checks the list file reader and writer against bytes laid out by hand, on disk in a fresh
 * temporary folder that init() makes before each test. ListBytes builds a header of 16 bytes and
 * records of 304 bytes (a 256-byte name field, ten words, two zero words); GoldenRows and
 * GoldenFile give one list in both forms, so reading and writing can be compared against the same
 * data. Reads are judged by their error, rows, damaged flag and stored names; writes by their
 * outcome, reason and row. A failed or refused save must leave the old file as it was and no extra
 * entries in the folder, which Entries() checks through hidden names too.
 */
#include "platform/localpath.h"
#include "playlist/ksxfile.h"
#include "support/filesizelimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A list file laid out by hand from the format's table, independently of the writer.
class ListBytes {
public:
    ListBytes& raw(const QByteArray& bytes) {
        bytes_ += bytes;
        return *this;
    }
    // Appends the word little-endian, low byte first: 256 becomes 00 01 00 00, and -1 becomes four
    // FF bytes through the unsigned cast.
    ListBytes& word(int32_t value) {
        const auto bits = static_cast<uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8) {
            bytes_ += static_cast<char>((bits >> shift) & 0xFF);
        }
        return *this;
    }
    ListBytes& header(int32_t version, int32_t count) {
        // Magic, version, row count, then a reserved zero word: 16 bytes in all.
        return raw(QByteArray("KSX\x1A", 4)).word(version).word(count).word(0);
    }
    // name: the caption's bytes; words: length, kind, natural w and h, display w and h, display
    // left and top, master and wave volume.
    ListBytes& record(const QByteArray& name, const std::array<int32_t, 10>& words) {
        // The name is padded with zeros to 256 bytes; a longer name would be kept whole by resize,
        // so callers pass names that fit.
        QByteArray field = name;
        field.resize(256, '\0');
        raw(field);
        for (int32_t w : words) {
            word(w);
        }
        // Two zero words close the record: 256 + 10 * 4 + 2 * 4 = 304 bytes.
        return word(0).word(0);
    }
    QByteArray bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

PlaylistItem Row(const QString& caption, const QString& texts) {
    // The texts are split on '|' into the row's sub-items in order: time, natural size, display
    // size, display offset, master and wave volume, kind, length in milliseconds, then the six
    // size and offset numbers one by one.
    return {caption, texts.split(QLatin1Char('|'))};
}

// Three rows as loading must build them, and the same list as the file holds it.
const QList<PlaylistItem> GoldenRows{
    Row(QStringLiteral("C:\\Movies\\デモ~1.AVI"),
        QStringLiteral("0:01:23.456|320,240|640,480|0,0|75%|100%|0|83456|320|240|640|480|0|0")),
    Row(QStringLiteral("空白"), QStringLiteral("0:00:03.000|0,0|0,0|0,0|0%|0%|1|3000|0|0|0|0|0|0")),
    Row(QStringLiteral("D:\\①回目.mpg"),
        QStringLiteral(
            "1:30:00.000|400,300|400,300|-40,-30|0%|50%|0|5400000|400|300|400|300|-40|-30")),
};

ListBytes GoldenRecords(ListBytes bytes) {
    // Record words follow GoldenRows field by field; for the first row, 83456 ms is the time
    // 0:01:23.456 and volumes 75 and 100 become "75%" and "100%". The second record is a blank
    // (kind 1) with all its sizes zero.
    return bytes
        .record(QByteArray("C:\\Movies\\\x83\x66\x83\x82~1.AVI"),
                {83456, 0, 320, 240, 640, 480, 0, 0, 75, 100})
        .record(QByteArray("\x8B\xF3\x94\x92"), {3000, 1, 0, 0, 0, 0, 0, 0, 0, 0})
        .record(QByteArray::fromHex("443a5c874089f196da2e6d7067"),
                {5400000, 0, 400, 300, 400, 300, -40, -30, 0, 50});
}

QByteArray GoldenFile() {
    // Version 256 and count 3, so the golden file is 16 + 3 * 304 = 928 bytes long.
    return GoldenRecords(ListBytes().header(256, 3)).bytes();
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as an empty array, which no expected content in these
    // tests equals except an empty list.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // QVERIFY and QCOMPARE return from this helper only; a failure is still recorded and the test
    // stops at its next check.
    QCOMPARE(file.write(bytes), bytes.size());
}

// The row's name as its list holds it.
QString StoredName(const PlaylistReadResult& read, qsizetype row) {
    // An empty stored name means the list held the caption itself; a relative name is stored apart
    // from its caption, which the reader resolves.
    const QString stored = read.storedNames.value(row);
    return stored.isEmpty() ? read.rows.value(row).caption : stored;
}

QStringList Entries(const QString& folder) {
    // Hidden and system entries are listed so that dot-named temporary files left by a save show
    // up in the comparisons.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// Sets the file's modification time that many seconds before now (after now when negative).
void SetAge(const QString& path, int seconds) {
    timespec when{};
    clock_gettime(CLOCK_REALTIME, &when);
    // A negative count of seconds moves the time forward, which the leftovers test uses to make a
    // file newer than the running save.
    when.tv_sec -= seconds;
    const timespec both[2] = {when, when};
    // Access and modification time are both set; flag 0 follows a symbolic link.
    QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), both, 0), 0);
}

} // namespace

class TestKsxFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void goldenFileLoads();
    void writerLaysOutTheRows_data();
    void writerLaysOutTheRows();
    void headerDecidesWhetherTheFileLoads_data();
    void headerDecidesWhetherTheFileLoads();
    void countAndEndOfFileDisagree_data();
    void countAndEndOfFileDisagree();
    void negativeNumbersLoadAsTheyAre();
    void blankKeepsItsDuration();
    void namesSurviveSaveAndLoad_data();
    void namesSurviveSaveAndLoad();
    void relativeNameIsTakenFromTheListsFolder_data();
    void relativeNameIsTakenFromTheListsFolder();
    void captionThatDoesNotFitIsRefused_data();
    void captionThatDoesNotFitIsRefused();
    void failedSaveKeepsTheOldFile_data();
    void failedSaveKeepsTheOldFile();
    void targetThatIsNoFileIsLeftAlone_data();
    void targetThatIsNoFileIsLeftAlone();
    void leftoversOfEarlierSavesAreRemoved();
    void saveKilledHalfwayIsCleanedUpByTheNext();
    void unreadableFileFailsToOpen_data();
    void unreadableFileFailsToOpen();
    void savingKeepsModeAndLink();
    void fifoIsNeitherReadNorTakenForAList();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString path(const QString& name) const { return dir_->filePath(name); }
};

void TestKsxFile::init() {
    // A new folder for each test keeps the entry lists exact: each test sees only the files it
    // made.
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void TestKsxFile::goldenFileLoads() {
    WriteAll(path("golden.ksx"), GoldenFile());
    const PlaylistReadResult read = ReadPlaylistFile(path("golden.ksx"));
    QVERIFY(!read.error);
    // Loading must rebuild each row's texts from the record words, including the CP932 names
    // decoded back to their characters.
    QCOMPARE(read.rows, GoldenRows);
}

void TestKsxFile::writerLaysOutTheRows_data() {
    QTest::addColumn<QList<PlaylistItem>>("rows");
    QTest::addColumn<QByteArray>("expected");

    // Writing the golden rows must give back the golden bytes exactly, so writer and reader agree
    // on the same table.
    QTest::newRow("golden") << GoldenRows << GoldenFile();
    QTest::newRow("empty list") << QList<PlaylistItem>()
                                << QByteArray::fromHex("4b53581a000100000000000000000000");
    // A new blank is written with the CP932 bytes of its caption and a length of 2000 ms.
    QTest::newRow("new blank") << QList<PlaylistItem>{NewBlankItem()}
                               << ListBytes()
                                      .header(256, 1)
                                      .record("\x8B\xF3\x94\x92", {2000, 1, 0, 0, 0, 0, 0, 0, 0, 0})
                                      .bytes();
    // A blank's values are never written, whatever its row holds; its kind number is.
    QTest::newRow("blank holding values")
        << QList<PlaylistItem>{Row("x", "0:00:05.000|1,2|3,4|5,6|70%|80%|2|5000|1|2|3|4|5|6")}
        << ListBytes().header(256, 1).record("x", {5000, 2, 0, 0, 0, 0, 0, 0, 0, 0}).bytes();
    // Texts as the properties dialog leaves them: each is written as the number it begins with.
    QTest::newRow("typed texts")
        << QList<PlaylistItem>{Row("m.avi", "0:00:01.000|8,6|6,12|-3,0|%|150%|0| 1000x|8|6|6 4|"
                                            "  12|-3x||")}
        << ListBytes()
               .header(256, 1)
               .record("m.avi", {1000, 0, 8, 6, 6, 12, -3, 0, 0, 150})
               .bytes();
    // A movie made by NewMovieItem keeps its length, sizes, offset and both volumes in the record
    // words.
    QTest::newRow("movie and blank")
        << QList<PlaylistItem>{NewMovieItem("/v/a.mov", 61000, {160, 120}, {320, 240}, {0, 0}, 80,
                                            90),
                               NewBlankItem()}
        << ListBytes()
               .header(256, 2)
               .record("/v/a.mov", {61000, 0, 160, 120, 320, 240, 0, 0, 80, 90})
               .record("\x8B\xF3\x94\x92", {2000, 1, 0, 0, 0, 0, 0, 0, 0, 0})
               .bytes();
}

void TestKsxFile::writerLaysOutTheRows() {
    QFETCH(QList<PlaylistItem>, rows);
    QFETCH(QByteArray, expected);
    QCOMPARE(WritePlaylistFile(path("out.ksx"), rows).outcome, PlaylistWriteResult::Written);
    QCOMPARE(ReadAll(path("out.ksx")).toHex(' '), expected.toHex(' '));
    // Only the list itself may remain; any temporary file of the save must be gone.
    QCOMPARE(Entries(dir_->path()), QStringList{"out.ksx"});
}

void TestKsxFile::headerDecidesWhetherTheFileLoads_data() {
    QTest::addColumn<QByteArray>("bytes");
    // Other values are the numbers of the reader's error kinds, compared as ints.
    QTest::addColumn<int>("error"); // -1: loads
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("damaged");

    // One record of bytes after the header, so a version that loads has a row to show.
    const QByteArray oneRecord = ListBytes().record("a", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}).bytes();
    // Fewer than four bytes cannot hold the magic, so the file is refused with the same error as a
    // wrong magic.
    QTest::newRow("empty file") << QByteArray() << 1 << 0 << false;
    QTest::newRow("three bytes") << QByteArray("KSX") << 1 << 0 << false;
    QTest::newRow("wrong fourth byte")
        << ListBytes().raw("KSX\x1B").word(256).word(0).bytes() << 1 << 0 << false;
    QTest::newRow("lower case") << ListBytes().raw("ksx\x1A").word(256).word(0).bytes() << 1 << 0
                                << false;
    // The header is cut off: an empty list, but the file is damaged.
    QTest::newRow("magic only") << QByteArray("KSX\x1A") << -1 << 0 << true;
    // Every version up to 256 loads, the negative smallest too; from 257 up the file is refused
    // with a second error and no rows.
    QTest::newRow("version 0") << ListBytes().header(0, 1).raw(oneRecord).bytes() << -1 << 1
                               << false;
    QTest::newRow("version 256") << ListBytes().header(256, 1).raw(oneRecord).bytes() << -1 << 1
                                 << false;
    QTest::newRow("version negative")
        << ListBytes().header(INT32_MIN, 1).raw(oneRecord).bytes() << -1 << 1 << false;
    QTest::newRow("version 257") << ListBytes().header(257, 1).raw(oneRecord).bytes() << 2 << 0
                                 << false;
    QTest::newRow("version largest")
        << ListBytes().header(INT32_MAX, 1).raw(oneRecord).bytes() << 2 << 0 << false;
}

void TestKsxFile::headerDecidesWhetherTheFileLoads() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, error);
    QFETCH(int, rows);
    QFETCH(bool, damaged);
    WriteAll(path("list.ksx"), bytes);
    const PlaylistReadResult read = ReadPlaylistFile(path("list.ksx"));
    QCOMPARE(read.error ? int(*read.error) : -1, error);
    QCOMPARE(read.rows.size(), rows);
    QCOMPARE(read.damaged, damaged);
}

void TestKsxFile::countAndEndOfFileDisagree_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("damaged");

    // Lengths below are cut from the golden file: 16 header bytes then 304 per record.
    const QByteArray golden = GoldenFile();
    QTest::newRow("whole") << golden << 3 << false;
    QTest::newRow("empty list") << ListBytes().header(256, 0).bytes() << 0 << false;
    // Ten bytes end two bytes into the count word, which starts at byte 8.
    QTest::newRow("ends inside the count") << golden.left(10) << 0 << true;
    QTest::newRow("ends before the reserved word") << golden.left(12) << 0 << true;
    // 303 bytes of the first record, one short: the partial record gives no row.
    QTest::newRow("ends inside the first record") << golden.left(16 + 303) << 0 << true;
    // A whole first record loads as one row, yet the file is damaged because the count says 3.
    QTest::newRow("ends after the first record") << golden.left(16 + 304) << 1 << true;
    // Two whole records and 260 bytes of the third: only the whole ones load.
    QTest::newRow("ends inside the third record") << golden.left(16 + 2 * 304 + 260) << 2 << true;
    // A count past the records still gives only the three rows the file holds, damaged.
    QTest::newRow("count far beyond the file")
        << GoldenRecords(ListBytes().header(256, 1000000000)).bytes() << 3 << true;
    QTest::newRow("largest count")
        << GoldenRecords(ListBytes().header(256, INT32_MAX)).bytes() << 3 << true;
    // With a count of 2 only two rows load, even though a third record follows, and the extra
    // bytes mark the file damaged.
    QTest::newRow("count below the records")
        << GoldenRecords(ListBytes().header(256, 2)).bytes() << 2 << true;
    // A single extra zero byte after exactly three records is enough to mark the file damaged.
    QTest::newRow("one byte after the records") << golden + '\0' << 3 << true;
    // Any negative count gives no rows, whatever follows, and marks the file damaged.
    QTest::newRow("count -1") << GoldenRecords(ListBytes().header(256, -1)).bytes() << 0 << true;
    QTest::newRow("count -1, nothing after") << ListBytes().header(256, -1).bytes() << 0 << true;
    QTest::newRow("smallest count")
        << GoldenRecords(ListBytes().header(256, INT32_MIN)).bytes() << 0 << true;
}

void TestKsxFile::countAndEndOfFileDisagree() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, rows);
    QFETCH(bool, damaged);
    WriteAll(path("list.ksx"), bytes);
    const PlaylistReadResult read = ReadPlaylistFile(path("list.ksx"));
    QVERIFY(!read.error);
    // GoldenRows.first(rows) is the expected prefix: rows must load in file order and stop at the
    // count or at the last whole record.
    QCOMPARE(read.rows, GoldenRows.first(rows));
    QCOMPARE(read.damaged, damaged);
}

void TestKsxFile::negativeNumbersLoadAsTheyAre() {
    // Random bytes after a valid header: a movie row whose words are all negative.
    WriteAll(path("list.ksx"),
             ListBytes()
                 .header(256, 1)
                 .record("m.avi", {-1991403953, 0, -3, -4, -5, -6, -7, -8, -9, -10})
                 .bytes());
    // A record whose words are all in range of a signed word is not damage, however odd its
    // values.
    const PlaylistReadResult read = ReadPlaylistFile(path("list.ksx"));
    QVERIFY(!read.damaged);
    // The length is shown as its number in both the time field and the millisecond field, and each
    // size, offset and volume keeps its sign.
    QCOMPARE(
        read.rows.value(0).subItems.join('|'),
        QStringLiteral("-1991403953|-3,-4|-5,-6|-7,-8|-9%|-10%|0|-1991403953|-3|-4|-5|-6|-7|-8"));
}

void TestKsxFile::blankKeepsItsDuration() {
    // A blank as the blank dialog leaves it after 90 seconds were entered.
    PlaylistItem blank = NewBlankItem();
    blank.subItems[SubTime] = "0:01:30.000";
    blank.subItems[SubLengthMs] = "90000";
    // A blank's duration is its length word, so the 90000 ms typed in must survive saving.
    QCOMPARE(WritePlaylistFile(path("blank.ksx"), {blank}).outcome, PlaylistWriteResult::Written);
    const PlaylistReadResult read = ReadPlaylistFile(path("blank.ksx"));
    QVERIFY(!read.error);
    QCOMPARE(read.rows, QList{Row("空白", "0:01:30.000|0,0|0,0|0,0|0%|0%|1|90000|0|0|0|0|0|0")});
    // Fields 1 to 7 cover sizes, offset, volumes and kind; the time text and length are checked in
    // the row above.
    QCOMPARE(read.rows[0].subItems.mid(1, 7), blank.subItems.mid(1, 7));
}

void TestKsxFile::namesSurviveSaveAndLoad_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QByteArray>("stored");

    // The three bytes of the UTF-8 mark start a name field that holds UTF-8 instead of CP932.
    const QByteArray utf8Mark("\xEF\xBB\xBF");
    QTest::newRow("backslash and tilde")
        << "C:\\MOVIES\\CLIP~1.AVI" << QByteArray("C:\\MOVIES\\CLIP~1.AVI");
    QTest::newRow("kanji and NEC sign")
        << "D:\\①回目.mpg" << QByteArray::fromHex("443a5c874089f196da2e6d7067");
    QTest::newRow("half-width katakana")
        << "/動画/ｶﾀｶﾅ~" << QByteArray::fromHex("2f93ae89e62fb6c0b6c57e");
    QTest::newRow("fullwidth tilde") << "/a～b" << QByteArray::fromHex("2f61816062");
    // CP932 would store these as bytes that read back as another character, or cannot store them.
    QTest::newRow("yen sign") << "/media/¥100.avi" << utf8Mark + "/media/¥100.avi";
    QTest::newRow("wave dash") << "/media/〜.avi" << utf8Mark + "/media/〜.avi";
    QTest::newRow("overline") << "/media/a‾b.mpg" << utf8Mark + "/media/a‾b.mpg";
    QTest::newRow("accent") << "/home/zoë/café.mov" << utf8Mark + "/home/zoë/café.mov";
    // A caption that begins with a byte order mark is stored after a mark of its own, so the first
    // mark is never taken for the caption's.
    QTest::newRow("byte order mark")
        << QChar(0xFEFF) + QStringLiteral("clip.avi") << utf8Mark + utf8Mark + "clip.avi";
    QTest::newRow("outside the BMP") << "/tmp/😀①.avi" << utf8Mark + "/tmp/😀①.avi";
    // File names that are not UTF-8 keep their bytes, even where they look like CP932 or ASCII:
    // as CP932 with the bytes it cannot read, where that reads back the same, or marked.
    QTest::newRow("Latin-1 name") << PathFromBytes("/home/caf\xE9.avi")
                                  << QByteArray("/home/caf\xE9.avi");
    QTest::newRow("Latin-1 name that CP932 reads otherwise")
        << PathFromBytes("/home/\xE9t\xE9.avi") << utf8Mark + "/home/\xE9t\xE9.avi";
    QTest::newRow("Shift-JIS name")
        << PathFromBytes("/m/\x83\x66\x83\x82.avi") << utf8Mark + "/m/\x83\x66\x83\x82.avi";
    QTest::newRow("UTF-8 and a stray byte")
        << PathFromBytes("/\xE7\x95\xAA\xFF.avi") << QByteArray("/\x94\xD4\xFF.avi");
}

void TestKsxFile::namesSurviveSaveAndLoad() {
    QFETCH(QString, caption);
    QFETCH(QByteArray, stored);
    const PlaylistItem row = NewMovieItem(caption, 1000, {1, 1}, {1, 1}, {0, 0}, 50, 50);
    // NewMovieItem gives a movie row; its texts must come back unchanged with the name.
    QCOMPARE(WritePlaylistFile(path("names.ksx"), {row}).outcome, PlaylistWriteResult::Written);
    QByteArray field = stored;
    field.resize(256, '\0');
    // Bytes 16 to 271 are the first record's name field, right after the header; it must hold the
    // expected bytes padded with zeros.
    QCOMPARE(ReadAll(path("names.ksx")).mid(16, 256).toHex(' '), field.toHex(' '));
    const PlaylistReadResult read = ReadPlaylistFile(path("names.ksx"));
    QCOMPARE(StoredName(read, 0), caption);
    QCOMPARE(read.rows.value(0).subItems, row.subItems);
}

void TestKsxFile::relativeNameIsTakenFromTheListsFolder_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("relative");

    // Names not starting with a slash, a drive or a share are joined to the list's folder, but
    // only for movie rows; an empty name stays empty.
    QTest::newRow("beside the list") << QByteArray("a.avi") << "a.avi" << 0 << true;
    QTest::newRow("in a folder beside it") << QByteArray("sub/b.mpg") << "sub/b.mpg" << 0 << true;
    QTest::newRow("above it") << QByteArray("../c.mov") << "../c.mov" << 0 << true;
    QTest::newRow("with a byte CP932 cannot read")
        << QByteArray("x\x81.avi") << PathFromBytes("x\x81.avi") << 0 << true;
    QTest::newRow("absolute") << QByteArray("/srv/d.avi") << "/srv/d.avi" << 0 << false;
    QTest::newRow("on a Windows drive")
        << QByteArray("C:\\Movies\\e.avi") << "C:\\Movies\\e.avi" << 0 << false;
    QTest::newRow("on a Windows share")
        << QByteArray("\\\\server\\f.avi") << "\\\\server\\f.avi" << 0 << false;
    QTest::newRow("empty") << QByteArray() << "" << 0 << false;
    QTest::newRow("blank") << QByteArray("\x8B\xF3\x94\x92") << "空白" << 1 << false;
    // A blank keeps its name as it is, even one that looks like a file beside the list.
    QTest::newRow("blank named like a file") << QByteArray("g.avi") << "g.avi" << 1 << false;
}

void TestKsxFile::relativeNameIsTakenFromTheListsFolder() {
    QFETCH(QByteArray, name);
    QFETCH(QString, caption);
    QFETCH(int, kind);
    QFETCH(bool, relative);
    // The expected caption is built on the canonical folder, so the reader must join relative
    // names to that form whether the list is named fully or from the working folder.
    const QString folder = QFileInfo(dir_->path()).canonicalFilePath();
    const QString list = folder + "/list.ksx";
    const std::array<int32_t, 10> movieWords{1000, 0, 8, 6, 8, 6, 0, 0, 50, 50};
    // Blanks take the kind number from the data row with zero sizes; the second record is always
    // an absolute movie name.
    const std::array<int32_t, 10> blankWords{1000, kind, 0, 0, 0, 0, 0, 0, 0, 0};
    const QByteArray bytes = ListBytes()
                                 .header(256, 2)
                                 .record(name, kind == 0 ? movieWords : blankWords)
                                 .record("/srv/z.avi", movieWords)
                                 .bytes();
    WriteAll(list, bytes);
    const QString movie = relative ? folder + "/" + caption : caption;

    // Named from the working folder, the list is found in the same place.
    {
        const auto back =
            qScopeGuard([working = QDir::currentPath()] { QDir::setCurrent(working); });
        QVERIFY(QDir::setCurrent(folder));
        for (const QString& named : {list, QStringLiteral("list.ksx")}) {
            const PlaylistReadResult read = ReadPlaylistFile(named);
            QVERIFY(!read.error);
            QCOMPARE(read.rows.value(0).caption, movie);
            // The relative name as stored is kept beside the joined caption; absolute names leave
            // no stored name.
            QCOMPARE(read.storedNames.value(0), relative ? caption : QString());
            QCOMPARE(read.rows.value(1).caption, "/srv/z.avi");
        }
    }

    // Saved into its own folder the list is as it was; a new row keeps the name it was given,
    // inside that folder too.
    PlaylistReadResult read = ReadPlaylistFile(list);
    // Passing the stored names back lets the writer store relative names as they were, so the
    // bytes match the original file.
    QCOMPARE(WritePlaylistFile(list, read.rows, read.storedNames).outcome,
             PlaylistWriteResult::Written);
    QCOMPARE(ReadAll(list).toHex(' '), bytes.toHex(' '));
    const PlaylistItem added = NewMovieItem(folder + "/new.avi", 1, {1, 1}, {1, 1}, {0, 0}, 0, 0);
    QCOMPARE(WritePlaylistFile(list, read.rows + QList{added}, read.storedNames).outcome,
             PlaylistWriteResult::Written);
    // A row added without a stored name is written with its full caption and reads back with no
    // stored name.
    QCOMPARE(ReadPlaylistFile(list).storedNames.value(2), QString());
    QCOMPARE(ReadPlaylistFile(list).rows.value(2).caption, added.caption);

    // Saved elsewhere it names the same movies.
    QVERIFY(QDir(folder).mkdir("elsewhere"));
    const QString moved = folder + "/elsewhere/list.ksx";
    QCOMPARE(WritePlaylistFile(moved, read.rows, read.storedNames).outcome,
             PlaylistWriteResult::Written);
    // Written into another folder, relative names must still resolve to the same movies as before.
    QCOMPARE(ReadPlaylistFile(moved).rows, read.rows);
}

void TestKsxFile::captionThatDoesNotFitIsRefused_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("fits");

    // The field is 256 bytes, so 255 single-byte characters fit and 256 do not.
    QTest::newRow("255 bytes") << QString(255, 'a') << true;
    QTest::newRow("256 bytes") << QString(256, 'a') << false;
    // Each kanji takes two CP932 bytes: 127 are 254 bytes, 128 are 256 and no longer fit.
    QTest::newRow("127 kanji") << QString(127, u'画') << true;
    QTest::newRow("128 kanji") << QString(128, u'画') << false;
    // Stored as UTF-8: the mark and two bytes for each character.
    QTest::newRow("mark and 126 accents") << QString(126, u'é') << true;
    QTest::newRow("mark and 127 accents") << QString(127, u'é') << false;
    // A zero character cannot be stored, since a zero byte ends the name when read.
    QTest::newRow("zero character") << QStringLiteral("a") + QChar(0) + "b" << false;
}

void TestKsxFile::captionThatDoesNotFitIsRefused() {
    QFETCH(QString, caption);
    QFETCH(bool, fits);
    WriteAll(path("old.ksx"), GoldenFile());
    const QList<PlaylistItem> rows{
        NewBlankItem(), NewMovieItem(caption, 1000, {1, 1}, {1, 1}, {0, 0}, 0, 0), NewBlankItem()};
    // The caption that does not fit is on the second row, between two blanks, so the reported row
    // must be 1.
    const PlaylistWriteResult written = WritePlaylistFile(path("old.ksx"), rows);
    if (fits) {
        QCOMPARE(written.outcome, PlaylistWriteResult::Written);
        QCOMPARE(StoredName(ReadPlaylistFile(path("old.ksx")), 1), caption);
        return;
    }
    QCOMPARE(written.outcome, PlaylistWriteResult::NameDoesNotFit);
    QCOMPARE(written.row, 1);
    // A refused save must leave the old file and make no temporary file.
    QCOMPARE(ReadAll(path("old.ksx")), GoldenFile());
    QCOMPARE(Entries(dir_->path()), QStringList{"old.ksx"});
    // The message counts rows from one, so row index 1 is shown as the second row.
    QVERIFY(NameDoesNotFitText(written.row, caption).startsWith("2行目"));
}

void TestKsxFile::failedSaveKeepsTheOldFile_data() {
    QTest::addColumn<int>("limit"); // bytes a file may grow to

    QTest::newRow("nothing written") << 0;
    QTest::newRow("inside the header") << 9;
    // Limits cut the save at the start, inside the header, inside the second record, and one byte
    // before the end of 16 + 304 * 10 = 3056 bytes.
    QTest::newRow("inside a record") << 16 + 304 + 100;
    QTest::newRow("one byte short") << 16 + 304 * 10 - 1;
}

void TestKsxFile::failedSaveKeepsTheOldFile() {
    QFETCH(int, limit);
    WriteAll(path("old.ksx"), GoldenFile());
    const QList<PlaylistItem> rows(10,
                                   NewMovieItem("/v/m.avi", 1000, {1, 1}, {1, 1}, {0, 0}, 0, 0));
    PlaylistWriteResult written;
    {
        // The limit holds only inside this block, so the second save below runs with room again.
        FileSizeLimit full(static_cast<rlim_t>(limit));
        written = WritePlaylistFile(path("old.ksx"), rows);
    }
    QCOMPARE(written.outcome, PlaylistWriteResult::SaveFailed);
    // The reason is the system text for a file grown past its allowed size.
    QCOMPARE(written.reason, QString::fromLocal8Bit(std::strerror(EFBIG)));
    QCOMPARE(ReadAll(path("old.ksx")), GoldenFile());
    QCOMPARE(Entries(dir_->path()), QStringList{"old.ksx"});
    // With room again the same save goes through.
    QCOMPARE(WritePlaylistFile(path("old.ksx"), rows).outcome, PlaylistWriteResult::Written);
    QCOMPARE(ReadAll(path("old.ksx")).size(), 16 + 304 * 10);
}

void TestKsxFile::targetThatIsNoFileIsLeftAlone_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("reason");
    QTest::newRow("missing folder") << "missing" << ENOENT;
    QTest::newRow("folder") << "folder" << EISDIR;
    // Each kind of target fails with its own system error, and nothing in the folder changes.
    QTest::newRow("pipe") << "pipe" << EINVAL;
}

void TestKsxFile::targetThatIsNoFileIsLeftAlone() {
    QFETCH(QString, kind);
    QFETCH(int, reason);
    QString target = path("target");
    if (kind == "missing") {
        target = path("missing/list.ksx");
    } else if (kind == "folder") {
        QVERIFY(QDir(dir_->path()).mkdir("target"));
    } else {
        QCOMPARE(mkfifo(QFile::encodeName(target).constData(), 0600), 0);
    }
    const QStringList before = Entries(dir_->path());
    const PlaylistWriteResult written = WritePlaylistFile(target, {NewBlankItem()});
    QCOMPARE(written.outcome, PlaylistWriteResult::SaveFailed);
    QCOMPARE(written.reason, QString::fromLocal8Bit(std::strerror(reason)));
    QCOMPARE(Entries(dir_->path()), before);
    // Only the folder case makes the target a directory; the others must not create a file there.
    QCOMPARE(QFileInfo(target).isDir(), kind == "folder");
}

void TestKsxFile::leftoversOfEarlierSavesAreRemoved() {
    // Each leftover holds a few bytes and gets a modification time the given seconds in the past.
    const auto make = [this](const QString& name, int ageSeconds) {
        WriteAll(path(name), "partial");
        SetAge(path(name), ageSeconds);
    };
    // Only these two match a dot, the program's prefix, eight lower-case hex digits and ".tmp",
    // and lie in the past; both must be removed.
    make(".kestrune-0badcafe.tmp", 3600);
    make(".kestrune-00000001.tmp", 60);
    // Newer than the running save: not a leftover of an earlier one.
    make(".kestrune-1234abcd.tmp", -3600);
    // Names the program does not give.
    make(".kestrune-notes.tmp", 3600);
    make(".kestrune-0BADCAFE.tmp", 3600);
    make("kestrune-0badcafe.tmp", 3600);
    make(".kestrune-0badcafe.tmp.bak", 3600);
    make(".kestrune-0badcafe0.tmp", 3600);
    // A directory with a leftover's name and age is not a file and must stay.
    QVERIFY(QDir(dir_->path()).mkdir(".kestrune-deadbeef.tmp"));
    SetAge(path(".kestrune-deadbeef.tmp"), 3600);
    // An old one that a running save still holds.
    make(".kestrune-0000beef.tmp", 3600);
    QFile held(path(".kestrune-0000beef.tmp"));
    QVERIFY(held.open(QIODevice::ReadOnly));
    // An exclusive lock stands for a save still running; the locked file must survive even though
    // it is old.
    QCOMPARE(flock(held.handle(), LOCK_EX | LOCK_NB), 0);
    // Another folder is not looked at.
    QVERIFY(QDir(dir_->path()).mkdir("other"));
    make("other/.kestrune-0badcafe.tmp", 3600);

    QCOMPARE(WritePlaylistFile(path("list.ksx"), {NewBlankItem()}).outcome,
             PlaylistWriteResult::Written);
    // The expected listing lacks only the two old, unlocked files named like the program's
    // temporaries.
    QCOMPARE(Entries(dir_->path()),
             (QStringList{".kestrune-0000beef.tmp", ".kestrune-0BADCAFE.tmp",
                          ".kestrune-0badcafe.tmp.bak", ".kestrune-0badcafe0.tmp",
                          ".kestrune-1234abcd.tmp", ".kestrune-deadbeef.tmp", ".kestrune-notes.tmp",
                          "kestrune-0badcafe.tmp", "list.ksx", "other"}));
    QCOMPARE(Entries(path("other")), QStringList{".kestrune-0badcafe.tmp"});
}

void TestKsxFile::saveKilledHalfwayIsCleanedUpByTheNext() {
    WriteAll(path("list.ksx"), GoldenFile());
    const QList<PlaylistItem> rows(10, NewBlankItem());
    // The save runs in a child so that being killed by the file size signal ends only the child.
    const pid_t child = fork();
    if (child == 0) {
        // The file size limit's signal kills the save inside its write.
        rlimit noCore{0, 0};
        // Core dumps are turned off so the killed child leaves no core file beside the list.
        setrlimit(RLIMIT_CORE, &noCore);
        // Ten blank records need 3056 bytes; the limit of 320 lets the first record through and
        // then stops the write.
        rlimit limit{16 + 304, 16 + 304};
        setrlimit(RLIMIT_FSIZE, &limit);
        // The default action of SIGXFSZ ends the process, so the write never returns an error.
        std::signal(SIGXFSZ, SIG_DFL);
        WritePlaylistFile(path("list.ksx"), rows);
        _exit(0);
    }
    QVERIFY(child > 0);
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(WTERMSIG(status), SIGXFSZ);
    const QStringList left = Entries(dir_->path()).filter(QStringLiteral(".kestrune-"));
    // The killed save must leave exactly one temporary file and the old list untouched.
    QCOMPARE(left.size(), 1);
    QCOMPARE(ReadAll(path("list.ksx")), GoldenFile());
    // Some file systems keep whole seconds only; the killed save lies clearly in the past.
    SetAge(path(left[0]), 2);

    QCOMPARE(WritePlaylistFile(path("list.ksx"), rows).outcome, PlaylistWriteResult::Written);
    // The next save removes the killed save's temporary file and writes the list.
    QCOMPARE(Entries(dir_->path()), QStringList{"list.ksx"});
}

void TestKsxFile::unreadableFileFailsToOpen_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("missing file") << "missing.ksx";
    // Opening the test's own folder as a list must fail the same way as a missing file.
    QTest::newRow("folder") << ".";
}

void TestKsxFile::unreadableFileFailsToOpen() {
    QFETCH(QString, name);
    const PlaylistReadResult read = ReadPlaylistFile(path(name));
    QCOMPARE(read.error ? int(*read.error) : -1, int(ListOpenFailed));
    QVERIFY(read.rows.isEmpty());
}

void TestKsxFile::savingKeepsModeAndLink() {
    WriteAll(path("list.ksx"), GoldenFile());
    QCOMPARE(chmod(QFile::encodeName(path("list.ksx")).constData(), 0640), 0);
    // The list is reached through a symbolic link to test what the save keeps.
    QVERIFY(QFile::link(path("list.ksx"), path("link.ksx")));

    QCOMPARE(WritePlaylistFile(path("link.ksx"), {NewBlankItem()}).outcome,
             PlaylistWriteResult::Written);
    // The save must write into the file the link points to, keeping the link as a link.
    QVERIFY(QFileInfo(path("link.ksx")).isSymLink());
    QCOMPARE(ReadPlaylistFile(path("list.ksx")).rows.size(), 1);
    struct stat info {};
    QCOMPARE(stat(QFile::encodeName(path("list.ksx")).constData(), &info), 0);
    // The permission bits 0640 are kept through the save.
    QCOMPARE(info.st_mode & 07777, 0640u);
    QCOMPARE(Entries(dir_->path()), (QStringList{"link.ksx", "list.ksx"}));
}

QTEST_GUILESS_MAIN(TestKsxFile)
// A FIFO dropped or chosen as a list would block the program in its open: it is refused unopened.
void TestKsxFile::fifoIsNeitherReadNorTakenForAList() {
    // Opening a FIFO for reading would wait for a writer, so both calls must refuse it without
    // opening it.
    const QString fifo = path(QStringLiteral("pipe.ksx"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(!HasPlaylistMagic(fifo));
    // The magic check and the read both report the FIFO as no list, the read with the open
    // failure.
    QVERIFY(ReadPlaylistFile(fifo).error == ListOpenFailed);
}

#include "tst_ksxfile.moc"
