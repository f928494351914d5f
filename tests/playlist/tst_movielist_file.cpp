// Saving and loading the playlist from its window: the file dialogs, the overwrite and load
// questions, the error codes with the file already closed, and the rows loading makes.

#include "core/formatduration.h"
#include "platform/localpath.h"
#include "playlist/ksxfile.h"
#include "playlist/movielist.h"
#include "playlist/movsetup.h"
#include "playlist/totaltime.h"
#include "support/modal.h"
#include "support/modalguard.h"
#include "support/playlistwindow.h"
#include "support/testenv.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QtTest>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The caption a blank row shows; loadedFromFolder leaves it as it is, while movie captions get the
// test folder put in front.
const QString Blank = QStringLiteral("空白");

// Whether this process holds the file open.
bool heldOpen(const QString& path) {
    // canonicalFilePath resolves links so it can be compared with the real paths that
    // /proc/self/fd links point to; a missing file gives an empty string.
    const QString target = QFileInfo(path).canonicalFilePath();
    // Each entry in this Linux folder is a link named after one descriptor the process holds open.
    const QDir fds(QStringLiteral("/proc/self/fd"));
    // QDir::System is needed to list links that lead nowhere, such as those for pipes and sockets.
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
        const QString link = QFile::symLinkTarget(fds.filePath(fd));
        // The empty check stops an unreadable link from matching the empty path of a missing file.
        if (!link.isEmpty() && link == target)
            return true;
    }
    return false;
}

// Answers the next box with OK, noting its caption and text and whether the file was still open.
void noteNextBox(QStringList* seen, const QString& file = {}) {
    // Queued for the next modal window; the lambda keeps a copy of the pointer, so the list it
    // points to must live until the box appears.
    OnNextModal([seen, file](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        // A failed QVERIFY here returns only from the lambda, but the failure is still recorded
        // for the test.
        QVERIFY(box);
        *seen << box->windowTitle() << box->text();
        // The check runs while the box is up, so it shows whether the file was closed before the
        // error was reported.
        if (!file.isEmpty())
            *seen << (heldOpen(file) ? QStringLiteral("open") : QStringLiteral("closed"));
        box->button(QMessageBox::Ok)->click();
    });
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    // An unreadable file gives an empty array, so a comparison with the expected bytes fails
    // instead of stopping the test.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Truncate stops shorter content from leaving the old file's tail behind; a short write counts
    // as failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Goes through the same record conversion and encoder that saving uses, giving the exact bytes a
// save of these rows should write.
QByteArray listBytes(const QList<PlaylistItem>& rows) {
    std::vector<KsxRecord> records;
    for (const PlaylistItem& row : rows)
        records.push_back(*RecordFromItem(row));
    const std::vector<unsigned char> bytes = EncodePlaylist(records);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

// The list with the name field of that row replaced by these bytes.
QByteArray withName(QByteArray list, int row, const QByteArray& name) {
    // The field is padded with zeros, or cut, to exactly 256 bytes, so every later record keeps
    // its offset.
    QByteArray field = name;
    field.resize(256, '\0');
    // After a 16-byte header each record takes 304 bytes and begins with its name; for row 1 the
    // name starts at 16 + 304 = 320.
    return list.replace(16 + 304 * row, 256, field);
}

// Whether the box shows the text, each line whole or shortened in its middle.
bool shownShortened(const QString& shown, const QString& text) {
    const QStringList lines = shown.split(QLatin1Char('\n'));
    const QStringList full = text.split(QLatin1Char('\n'));
    // A different number of lines means something was added or lost, not just shortened.
    if (lines.size() != full.size())
        return false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // U+2026, the ellipsis, marks where the middle of a line was cut.
        const qsizetype cut = lines[i].indexOf(QChar(0x2026));
        // A line that differs passes only if it holds the ellipsis, is shorter than the full line,
        // and its parts before and after the ellipsis are the full line's start and end; full
        // "abcdefgh" shown as "abc…gh" gives cut 3, "abc" and "gh" match, and 6 < 8.
        if (lines[i] != full[i] && (cut < 0 || lines[i].size() >= full[i].size() ||
                                    !full[i].startsWith(lines[i].first(cut)) ||
                                    !full[i].endsWith(lines[i].sliced(cut + 1))))
            return false;
    }
    return true;
}

} // namespace

class TestMovieListFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void savedListLoadsBack();
    void overwriteAsks_data();
    void overwriteAsks();
    void failedSaveReported_data();
    void failedSaveReported();
    void refusedLoadLeavesTheList_data();
    void refusedLoadLeavesTheList();
    void loadQuestion_data();
    void loadQuestion();
    void loadAppendsInFileOrder();
    void nameThatIsNotUtf8IsChosenInTheDialog();
    void loadEditAndSaveKeepEveryName();
    void damagedListLoadsWhatIsWholeAndSaysSo_data();
    void damagedListLoadsWhatIsWholeAndSaysSo();

private:
    // Every file the tests write goes into the per-test temporary folder.
    QString path(const QString& name) const { return dir_->filePath(name); }
    // Clicks Load and waits until the command is over: the file is read in the background.
    void clickLoad() {
        // The spy is made before the click so that a loadOver sent during the click is also
        // counted.
        QSignalSpy over(list_, &TMovieList::loadOver);
        QTest::mouseClick(list_->Load, Qt::LeftButton);
        // QTRY_COMPARE keeps the event loop running until its timeout, which lets the queued modal
        // actions and the background read finish.
        QTRY_COMPARE(over.count(), 1);
    }
    // The captions as loading a list of these names from the test's folder gives them.
    QStringList loadedFromFolder(const QStringList& names) const {
        QStringList captions;
        // Loading puts the list's folder in front of movie names, while blank rows keep their
        // caption.
        for (const QString& name : names)
            captions << (name == Blank ? name : path(name));
        return captions;
    }

    // Made first in init and freed last in cleanup, so it outlives the windows and the folder.
    std::unique_ptr<TestEnvironment> env_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<PlaylistWindows> windows_;
    // Does not own the list; it points into windows_ and is cleared when they go.
    TMovieList* list_ = nullptr;
};

void TestMovieListFile::init() {
    env_ = std::make_unique<TestEnvironment>();
    dir_ = std::make_unique<QTemporaryDir>();
    // Null when the windows could not be shown, and the QVERIFY then stops the test.
    windows_ = ShowPlaylistWindows();
    QVERIFY(windows_);
    list_ = windows_->list.get();
}

void TestMovieListFile::cleanup() {
    // The windows close first, so that nothing still uses list_ or the folder after they are gone.
    windows_.reset();
    list_ = nullptr;
    // A queued action that is left over means a dialog the test expected never appeared.
    QCOMPARE(PendingModalActions(), 0);
    // Clearing stops actions from a failed test from answering dialogs in the next one.
    ClearModalActions();
    dir_.reset();
    env_.reset();
}

void TestMovieListFile::savedListLoadsBack() {
    PlaylistItem typed = MovieRow(QStringLiteral("/movies/番組.avi"), 90000);
    // Display texts as the properties dialog leaves them: saved as the numbers they begin with.
    typed.subItems[SubShowSizeX] = QStringLiteral("6 4");
    typed.subItems[SubShowPosY] = QStringLiteral("-12");
    typed.subItems[SubMasterVol] = QStringLiteral("%");
    // A movie of 90000 ms, a blank of 2500 ms and a new blank.
    const QList<PlaylistItem> rows{typed, BlankRow(2500), NewBlankItem()};
    list_->replaceRows(rows);

    // A name without an extension gets KSX.
    ChooseFileInNextDialog(path(QStringLiteral("list")));
    QTest::mouseClick(list_->Save, Qt::LeftButton);
    const QString saved = path(QStringLiteral("list.KSX"));
    // A 16-byte header plus 304 bytes for each of 3 rows gives 928.
    QCOMPARE(QFileInfo(saved).size(), qint64{16 + 304 * 3});
    // Saving must leave the rows as they were.
    QCOMPARE(list_->rows(), rows);

    list_->replaceRows({MovieRow(QStringLiteral("other"), 1000)});
    // Queued actions are used in order: first the replace question, then the file dialog.
    PressOnNextModal(QStringLiteral("Yes"));
    ChooseFileInNextDialog(saved);
    clickLoad();

    const QList<PlaylistItem> loaded = list_->rows();
    QCOMPARE(loaded.size(), 3);
    QCOMPARE(loaded[0].caption, typed.caption);
    // The display columns are rebuilt from the stored numbers: 90000 ms shows as 0:01:30.000, size
    // "6 4" comes back as 6, position "-12" as -12, and volume "%" as 0%.
    QCOMPARE(loaded[0].subItems,
             (QStringList{"0:01:30.000", "160,120", "6,240", "0,-12", "0%", "50%", "0", "90000",
                          "160", "120", "6", "240", "0", "-12"}));
    // Blanks come back with the columns of a new blank, their length kept.
    const QStringList blankVisible{"0,0", "0,0", "0,0", "0%", "0%", "1"};
    QCOMPARE(loaded[1].caption, Blank);
    QCOMPARE(loaded[1].subItems.mid(0, 1), QStringList{"0:00:02.500"});
    QCOMPARE(loaded[1].subItems.mid(1, 6), blankVisible);
    QCOMPARE(loaded[1].subItems.mid(7), (QStringList{"2500", "0", "0", "0", "0", "0", "0"}));
    QCOMPARE(loaded[2].subItems.mid(0, 8), NewBlankItem().subItems);
    // The new blank counts 2000 ms, so the total is 94500.
    QCOMPARE(list_->TotalTime, 90000 + 2500 + 2000);
    QCOMPARE(list_->AllTime->text(), QStringLiteral("0:01:34.500"));
}

void TestMovieListFile::overwriteAsks_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("yes") << "Yes" << true;
    QTest::newRow("no") << "No" << false;
}

void TestMovieListFile::overwriteAsks() {
    QFETCH(QString, answer);
    QFETCH(bool, replaced);
    const QString file = path(QStringLiteral("old.KSX"));
    const QByteArray old("an older file");
    QVERIFY(writeAll(file, old));
    list_->replaceRows({BlankRow(3000)});

    ChooseFileInNextDialog(file);
    QStringList asked;
    // The answer to the overwrite question; asked collects its caption and text.
    PressOnNextModal(answer, &asked);
    // After a refusal one more modal window opens, and the queued Cancel closes it; cleanup then
    // finds nothing left in the queue.
    if (!replaced)
        PressOnNextModal(QStringLiteral("Cancel"));
    QTest::mouseClick(list_->Save, Qt::LeftButton);

    QVERIFY(asked.join(QLatin1Char(' ')).contains(QStringLiteral("old.KSX")));
    // With Yes the file holds exactly the encoding of the rows; with No it keeps the old bytes.
    QCOMPARE(readAll(file), replaced ? listBytes({BlankRow(3000)}) : old);
}

void TestMovieListFile::failedSaveReported_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("box");

    // Nothing can be created in /proc, not even by root; the second line says why.
    QTest::newRow("file cannot be made")
        << "movie.avi"
        << "/proc/kestrune-list.KSX"
        << QStringList{"Error", QStringLiteral("リストのセーブに失敗しました\n") +
                                    QString::fromLocal8Bit(std::strerror(ENOENT))};
    // 300 characters, longer than the 256-byte name field.
    const QString longName = QStringLiteral("/m/") + QString(300, QLatin1Char('x'));
    QTest::newRow("name longer than its field")
        << longName << "" << QStringList{"Error", NameDoesNotFitText(0, longName)};
}

void TestMovieListFile::failedSaveReported() {
    QFETCH(QString, caption);
    QFETCH(QString, target);
    QFETCH(QStringList, box);
    // An empty target stands for a file in this test's temporary folder, whose path can only be
    // made here.
    if (target.isEmpty())
        target = path(QStringLiteral("long.KSX"));
    const QList<PlaylistItem> rows{MovieRow(caption, 1000), BlankRow(2000)};
    list_->replaceRows(rows);

    ChooseFileInNextDialog(target);
    QStringList seen;
    // No file is passed, so the box does not check whether the file is open.
    noteNextBox(&seen);
    QTest::mouseClick(list_->Save, Qt::LeftButton);

    QCOMPARE(seen.value(0), box.value(0));
    // A name too long for the box is shortened in its middle.
    QVERIFY2(shownShortened(seen.value(1), box.value(1)), qPrintable(seen.value(1)));
    // A failed save leaves no file behind, and the rows are unchanged.
    QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(list_->rows(), rows);
}

void TestMovieListFile::refusedLoadLeavesTheList_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("vanishes");
    QTest::addColumn<QString>("text");

    // Bytes 4 and 5 hold the version; 0x01 in both gives 257 in either byte order.
    QByteArray otherVersion = listBytes({BlankRow(1000)});
    otherVersion[4] = 0x01;
    otherVersion[5] = 0x01; // 257
    // A valid list that is deleted after the dialog is accepted, so opening it fails.
    QTest::newRow("gone before it is read")
        << listBytes({BlankRow(1000)}) << true << "リストのオープンに失敗しました";
    QTest::newRow("not a list") << QByteArray("KSY\x1a and more") << false
                                << "このファイルはリストファイルではありません";
    QTest::newRow("shorter than the magic")
        << QByteArray("KS") << false << "このファイルはリストファイルではありません";
    QTest::newRow("version 257") << otherVersion << false << "このリストはバージョンが違います";
}

void TestMovieListFile::refusedLoadLeavesTheList() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, vanishes);
    QFETCH(QString, text);
    const QString file = path(QStringLiteral("refused.KSX"));
    QVERIFY(writeAll(file, bytes));
    const QList<PlaylistItem> rows{MovieRow(QStringLiteral("kept.avi"), 4000), BlankRow(2000)};
    list_->replaceRows(rows);
    SelectRow(*list_, 1);

    PressOnNextModal(QStringLiteral("Yes"));
    // A custom action instead of ChooseFileInNextDialog, so the file can be removed between the
    // dialog's acceptance and the background read.
    OnNextModal([file, vanishes](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        // The path is typed into the field that the Qt dialog names fileNameEdit.
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(file);
        static_cast<QDialog*>(dialog)->accept();
        if (vanishes)
            QFile::remove(file);
    });
    QStringList seen;
    // A file that has vanished cannot be held open, so no open check is made for it.
    noteNextBox(&seen, vanishes ? QString() : file);
    clickLoad();

    QStringList expected{"Error", text};
    // The error box must appear only after the file has been closed.
    if (!vanishes)
        expected << QStringLiteral("closed");
    QCOMPARE(seen, expected);
    QCOMPARE(list_->rows(), rows);
    // The 4000 ms and 2000 ms rows kept, so the total stays 6000.
    QCOMPARE(list_->TotalTime, 6000);
    QCOMPARE(list_->AllTime->text(), QStringLiteral("0:00:06.000"));
}

void TestMovieListFile::loadQuestion_data() {
    QTest::addColumn<bool>("rowsBefore");
    QTest::addColumn<QString>("answer"); // to the question; empty: no question expected
    QTest::addColumn<bool>("chosen");    // the file dialog confirmed
    QTest::addColumn<bool>("replaced");

    QTest::newRow("no") << true << "No" << false << false;
    QTest::newRow("yes, dialog cancelled") << true << "Yes" << false << false;
    QTest::newRow("yes") << true << "Yes" << true << true;
    QTest::newRow("empty list: no question") << false << "" << true << true;
}

void TestMovieListFile::loadQuestion() {
    QFETCH(bool, rowsBefore);
    QFETCH(QString, answer);
    QFETCH(bool, chosen);
    QFETCH(bool, replaced);
    const QString file = path(QStringLiteral("list.KSX"));
    QVERIFY(writeAll(file, listBytes({BlankRow(7000)})));
    const QList<PlaylistItem> before =
        rowsBefore ? QList<PlaylistItem>{MovieRow(QStringLiteral("a.avi"), 1000)}
                   : QList<PlaylistItem>{};
    list_->replaceRows(before);

    QStringList asked;
    if (!answer.isEmpty()) {
        OnNextModal([&asked, answer](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            asked << box->windowTitle() << box->text();
            // No is the default button, so pressing Enter keeps the current list.
            QVERIFY(box->defaultButton() == box->button(QMessageBox::No));
            ClickButton(box, answer);
        });
    }
    // Only No skips the file dialog; an empty answer means no question is asked, and the dialog
    // still opens.
    const bool dialogShown = answer != QLatin1String("No");
    if (dialogShown && chosen)
        ChooseFileInNextDialog(file);
    else if (dialogShown)
        PressOnNextModal(QStringLiteral("Cancel"));
    clickLoad();

    if (!answer.isEmpty())
        QCOMPARE(asked, (QStringList{"Load", "現在あるリストが消滅しますがよろしいですか？"}));
    // A replaced list holds the single blank from the file; otherwise it keeps what it had before.
    QCOMPARE(CaptionsOf(*list_),
             replaced ? QStringList{Blank} : (rowsBefore ? QStringList{"a.avi"} : QStringList{}));
    QCOMPARE(list_->TotalTime, replaced ? 7000 : (rowsBefore ? 1000 : 0));
}

void TestMovieListFile::loadAppendsInFileOrder() {
    const QString file = path(QStringLiteral("order.KSX"));
    QVERIFY(writeAll(file, listBytes({MovieRow(QStringLiteral("A"), 1000), BlankRow(3000),
                                      MovieRow(QStringLiteral("B"), 5000)})));
    list_->replaceRows({MovieRow(QStringLiteral("X"), 1), MovieRow(QStringLiteral("Y"), 1)});
    // With row 1 selected, the loaded rows still replace the whole list in file order.
    SelectRow(*list_, 1);
    PressOnNextModal(QStringLiteral("Yes"));
    ChooseFileInNextDialog(file);
    clickLoad();

    QCOMPARE(CaptionsOf(*list_), loadedFromFolder({"A", Blank, "B"}));
    QCOMPARE(list_->TotalTime, 9000);

    // An empty list file empties the list.
    const QString empty = path(QStringLiteral("empty.KSX"));
    // A header with no records.
    QVERIFY(writeAll(empty, listBytes({})));
    PressOnNextModal(QStringLiteral("Yes"));
    ChooseFileInNextDialog(empty);
    clickLoad();
    QCOMPARE(list_->rowCount(), 0);
    QCOMPARE(list_->TotalTime, 0);
    QCOMPARE(list_->AllTime->text(), QStringLiteral("0:00:00.000"));
}

void TestMovieListFile::nameThatIsNotUtf8IsChosenInTheDialog() {
    // The name holds bytes that are not UTF-8; it is written with the C library so that the file
    // system gets exactly these bytes.
    const QByteArray name = QFile::encodeName(dir_->path()) + "/liste-\xE9t\xE9.KSX";
    const QByteArray bytes = listBytes({MovieRow(QStringLiteral("A"), 1000), BlankRow(3000)});
    std::FILE* file = std::fopen(name.constData(), "wb");
    QVERIFY(file);
    QCOMPARE(std::fwrite(bytes.constData(), 1, bytes.size(), file), std::size_t(bytes.size()));
    std::fclose(file);

    // The name as the dialog shows it, U+FFFD in place of each byte that is not UTF-8.
    ChooseFileInNextDialog(QFile::decodeName(name));
    QStringList unexpected;
    // An error box from a failed open would be recorded in unexpected.
    GuardUnexpectedModals(&unexpected, 1);
    clickLoad();
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QLatin1Char(' '))));
    ClearModalActions();
    QCOMPARE(CaptionsOf(*list_), loadedFromFolder({"A", Blank}));
}

void TestMovieListFile::loadEditAndSaveKeepEveryName() {
    // Names as a list from elsewhere holds them: relative or not, CP932 or not quite.
    QByteArray bytes =
        listBytes({MovieRow("a", 1000), MovieRow("b", 2000), BlankRow(3000), MovieRow("c", 4000)});
    // Row 0 is relative, row 1 absolute, and row 3 relative in a subfolder; each is written into
    // its own 256-byte name field.
    bytes = withName(bytes, 0, "clip\x81.avi");
    bytes = withName(bytes, 1, "/srv/\x95\x5C\x95.avi");
    bytes = withName(bytes, 3, "sub/\x83\x66\x83\x82-\xFD.avi");
    const QString file = path(QStringLiteral("names.KSX"));
    QVERIFY(writeAll(file, bytes));

    // The list is empty at first, so no replace question comes before the dialog.
    ChooseFileInNextDialog(file);
    clickLoad();
    // Each movie names its file, relative ones in the list's folder, with the bytes CP932 does not
    // read kept.
    QCOMPARE(CaptionsOf(*list_),
             (QStringList{path("clip") + CharacterOfByte(0x81) + ".avi",
                          "/srv/表" + QString(CharacterOfByte(0x95)) + ".avi", Blank,
                          path("sub/デモ-") + CharacterOfByte(0xFD) + ".avi"}));

    // The wave volume of the first row edited, the last row moved up by one and back.
    TMovSetup& setup = *windows_->movSetup;
    OnNextModal([&setup](QWidget*) {
        setup.WaveVol->selectAll();
        QTest::keyClicks(setup.WaveVol, QStringLiteral("20"));
        setup.OK->click();
    });
    // Row 0 is made current, so SetupClick opens the properties dialog for it, and the queued
    // action sets the volume.
    SetCurrentRow(*list_, 0);
    list_->SetupClick();
    SetCurrentRow(*list_, 3);
    // Moving the row up and then down restores the order, so only the volume byte may differ in
    // the saved file.
    list_->MoveRowUp();
    list_->MoveRowDown();

    ChooseFileInNextDialog(file);
    // Yes to the question about overwriting the file the list came from.
    PressOnNextModal(QStringLiteral("Yes"));
    QTest::mouseClick(list_->Save, Qt::LeftButton);
    QByteArray edited = bytes;
    // Byte 292 of the first record is the only byte the test expects to change, set to the 20
    // typed.
    edited[16 + 292] = 20;
    // Comparing as hex text with spaces gives a readable message when the test fails.
    QCOMPARE(readAll(file).toHex(' '), edited.toHex(' '));

    // Saved into another folder, the relative names are written whole.
    QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("copy")));
    const QString copy = path(QStringLiteral("copy/names.KSX"));
    ChooseFileInNextDialog(copy);
    QTest::mouseClick(list_->Save, Qt::LeftButton);
    const PlaylistReadResult read = ReadPlaylistFile(copy);
    QCOMPARE(read.rows, list_->rows());
    // QStringList(4) is four empty strings, one for each row.
    QCOMPARE(read.storedNames, QStringList(4));
    // The second record, the absolute name, must match the edited bytes exactly.
    QCOMPARE(readAll(copy).mid(16 + 304, 304), edited.mid(16 + 304, 304));
}

void TestMovieListFile::damagedListLoadsWhatIsWholeAndSaysSo_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("total");
    QTest::addColumn<bool>("damaged");

    // Rows of 1000, 3000 and 5000 ms.
    const QByteArray three = listBytes(
        {MovieRow(QStringLiteral("A"), 1000), BlankRow(3000), MovieRow(QStringLiteral("B"), 5000)});
    QTest::newRow("count promises more than the file holds")
        << three.left(16 + 2 * 304 + 100) << QStringList{"A", Blank} << "0:00:04.000" << true;
    QTest::newRow("bytes after the last record")
        << three + "junk" << QStringList{"A", Blank, "B"} << "0:00:09.000" << true;
    // Whole, but with lengths no movie has: the numbers as they are.
    QTest::newRow("negative lengths")
        << listBytes({MovieRow(QStringLiteral("A"), -3000), MovieRow(QStringLiteral("B"), -2010)})
        << QStringList{"A", "B"} << "-5010" << false;
}

void TestMovieListFile::damagedListLoadsWhatIsWholeAndSaysSo() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, captions);
    QFETCH(QString, total);
    QFETCH(bool, damaged);
    const QString file = path(QStringLiteral("damaged.KSX"));
    QVERIFY(writeAll(file, bytes));

    ChooseFileInNextDialog(file);
    QStringList seen;
    // The error box is expected only for damaged files; for the others, any box would be left
    // unanswered.
    if (damaged)
        noteNextBox(&seen);
    clickLoad();

    if (damaged)
        QCOMPARE(seen, (QStringList{"Error", DamagedListText(captions.size())}));
    QCOMPARE(CaptionsOf(*list_), loadedFromFolder(captions));
    QCOMPARE(list_->AllTime->text(), total);
    // No time column may show a negative formatted time such as one containing ":-".
    for (const PlaylistItem& row : list_->rows())
        QVERIFY2(!row.subItems.value(SubTime).contains(QStringLiteral(":-")),
                 qPrintable(row.subItems.value(SubTime)));
}

// QTEST_MAIN creates the application and runs each slot; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMovieListFile)
#include "tst_movielist_file.moc"
