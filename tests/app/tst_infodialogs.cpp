/*
 * Tests the information dialog, the About box and the opening notice against one set of program
 * windows. That set is made in initTestCase and shared by every test function, so a dialog keeps
 * what an earlier test left in it. Modal dialogs are answered by callbacks queued with OnNextModal
 * before the command that opens them, in the order the modals will appear. The list given to
 * GuardUnexpectedModals must stay empty, and cleanup clears the queued actions after each test.
 * Real media come from Fixture, and UseSlowFileSource delays file answers for the timing test.
 */
#include "app/aboutbox.h"
#include "app/infowin.h"
#include "app/mainwin.h"
#include "app/openinfo.h"
#include "app/startup.h"
#include "core/formatduration.h"
#include "core/showstate.h"
#include "platform/mediaplayer.h"
#include "playlist/movielist.h"
#include "support/fixtures.h"
#include "support/modal.h"
#include "support/modalguard.h"
#include "support/slowfilesrc.h"
#include "support/testenv.h"
#include "support/typing.h"

#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// True when the pixmap shows something: at least one pixel that is not fully transparent.
bool drawn(const QPixmap& pixmap) {
    // A null pixmap gives an empty image and so false; an opaque pixmap is true at its first
    // pixel.
    const QImage image = pixmap.toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
        }
    }
    return false;
}

// Answers the next file dialog with a path typed into its file name field, as a user may.
void chooseFile(const QString& path) {
    // Queues a callback rather than acting now. It runs once the file dialog is up, so `path` is
    // captured by value to outlive this call.
    OnNextModal([path](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        // QVERIFY in this callback fails the test and returns from the callback alone.
        QVERIFY(dialog);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        // Typed into the focused field, the name replaces the file chosen last time.
        AwaitActive(dialog);
        name->setFocus();
        name->setText(path);
        // Return asks the dialog to accept the typed name.
        QTest::keyClick(name, Qt::Key_Return);
        // A dialog still up did not take the name. It is rejected so the command that opened it
        // returns instead of waiting.
        if (dialog->isVisible()) {
            qWarning("the file dialog did not take %s", qPrintable(path));
            dialog->reject();
        }
    });
}

} // namespace

class TestInfoDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void formatDuration_data();
    void formatDuration();
    void infoShowsMovie_data();
    void infoShowsMovie();
    void infoLeftOnlyWithOk_data();
    void infoLeftOnlyWithOk();
    void infoCommandOnMovie_data();
    void infoCommandOnMovie();
    void infoCommandCancelled();
    void infoShowsTheLoudness_data();
    void infoShowsTheLoudness();
    void infoOnASlowFileHoldsUpNothing();
    void infoCommandOnBrokenFile();
    void aboutBox();
    void openingNoticeOverPlaylist();

private:
    std::unique_ptr<TestEnvironment> env_;
    // The main window with the dialogs its commands open, as the program makes them.
    std::unique_ptr<KestruneWindows> windows_;
    QTemporaryDir files_;
};

void TestInfoDialogs::initTestCase() {
    env_ = std::make_unique<TestEnvironment>();
    // Made once with no command-line arguments; every test reaches its dialogs through these
    // windows.
    windows_ = std::make_unique<KestruneWindows>(QStringList{});
}

void TestInfoDialogs::cleanupTestCase() {
    windows_.reset();
    env_.reset();
}

void TestInfoDialogs::cleanup() {
    // Runs after each test function, so a callback one test queued and never used cannot answer
    // the next test's dialog.
    ClearModalActions();
}

void TestInfoDialogs::formatDuration_data() {
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    // Hours come first, then two-digit minutes and seconds, then three-digit milliseconds: 3723004
    // ms is 1 h (3600000) + 2 min (120000) + 3 s (3000) + 4 ms.
    QTest::newRow("zero") << qint64(0) << "0:00:00.000";
    QTest::newRow("one millisecond") << qint64(1) << "0:00:00.001";
    QTest::newRow("83.456 s") << qint64(83456) << "0:01:23.456";
    QTest::newRow("just under an hour") << qint64(3599999) << "0:59:59.999";
    QTest::newRow("1 h 2 min 3.004 s") << qint64(3723004) << "1:02:03.004";
    QTest::newRow("hours are not padded") << qint64(36000000) << "10:00:00.000";
    // 2147483647 ms is 596 h 31 min 23.647 s; the hours grow to three digits without padding.
    QTest::newRow("largest 32-bit length") << qint64(2147483647) << "596:31:23.647";
    // A damaged list's length is no time: the number as it is, never "-553:-10:-3.-953".
    QTest::newRow("negative") << qint64(-1991403953) << "-1991403953";
    QTest::newRow("smallest 32-bit length") << qint64(INT32_MIN) << "-2147483648";
}

void TestInfoDialogs::formatDuration() {
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(FormatDuration(ms), text);
}

void TestInfoDialogs::infoShowsMovie_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("lengthMs");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("time");
    QTest::newRow("320 x 240") << 320 << 240 << 83456 << "320,240"
                               << "0:01:23.456";
    QTest::newRow("no picture") << 0 << 0 << 3723004 << "0,0"
                                << "1:02:03.004";
}

void TestInfoDialogs::infoShowsMovie() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, lengthMs);
    QFETCH(QString, size);
    QFETCH(QString, time);
    Tinfo& info = windows_->info();

    // A folder name of 200 characters makes the path far wider than the label, which forces it to
    // be shortened.
    const QString longPath =
        QStringLiteral("/home/operator/") + QString(200, u'x') + QStringLiteral("/ムービー.avi");
    info.ShowMovie(longPath, width, height, lengthMs);
    // The folder is cut in its middle, the file's own name shows whole; the tip holds it all.
    const QString shown = info.filename->text();
    // The shortened text keeps the path's start and the file name, with an ellipsis between them.
    QVERIFY2(shown.startsWith(QStringLiteral("/ho")) && shown.contains(u'…') &&
                 shown.endsWith(QStringLiteral("/ムービー.avi")),
             qPrintable(shown));
    // The shortened text must fit within the label's own width.
    QVERIFY(info.filename->fontMetrics().horizontalAdvance(shown) <= info.filename->width());
    QCOMPARE(info.filename->toolTip(), longPath);
    QCOMPARE(info.size->text(), size);
    QCOMPARE(info.time->text(), time);
    // A long name is cut at the label's right edge; neither the label nor the dialog grows.
    QCOMPARE(info.filename->geometry(), QRect(88, 16, 177, 16));
    QCOMPARE(info.QDialog::size(), QSize(277, 192));
}

void TestInfoDialogs::infoShowsTheLoudness_data() {
    QTest::addColumn<FixtureKind>("kind");
    QTest::addColumn<QStringList>("values"); // loudness, range, true peak
    QTest::newRow("a loud movie") << FixtureKind::LoudTone
                                  << QStringList{"-12.0 LUFS", "0.0 LU", "-12.0 dBTP"};
    QTest::newRow("a movie without sound") << FixtureKind::VideoOnly << QStringList{"-", "-", "-"};
    QTest::newRow("not a movie") << FixtureKind::NotAMovie << QStringList{"-", "-", "-"};
}

void TestInfoDialogs::infoShowsTheLoudness() {
    QFETCH(FixtureKind, kind);
    QFETCH(QStringList, values);
    // Empty when the fixture could not be made.
    const QString path = Fixture(kind);
    QVERIFY(!path.isEmpty());
    Tinfo& info = windows_->info();
    // The three measured values, in the order of the data column.
    auto shown = [&info] {
        return QStringList{info.loudness->text(), info.range->text(), info.truepeak->text()};
    };
    // Measured in the background, the dialog saying so meanwhile.
    info.ShowMovie(path, 160, 120, 3000);
    // Read as soon as ShowMovie returns, before any measurement can arrive, so the label still
    // shows its in-progress text.
    QCOMPARE(info.loudness->text(), QStringLiteral("測定中"));
    // Processes events and polls for up to 10 s until the background result lands.
    QTRY_COMPARE_WITH_TIMEOUT(shown(), values, 10000);
    // Known at once the next time: a failure is tried again.
    info.ShowMovie(path, 160, 120, 3000);
    // A file that is not a movie is left out of the immediate check, because its failed
    // measurement runs again; it only has to settle on the same values.
    if (kind != FixtureKind::NotAMovie)
        QCOMPARE(shown(), values);
    QTRY_COMPARE_WITH_TIMEOUT(shown(), values, 10000);
    // Each value must fit within its label, whatever text it ends with.
    for (QLabel* label : {info.loudness, info.range, info.truepeak})
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
}

void TestInfoDialogs::infoLeftOnlyWithOk_data() {
    QTest::addColumn<QString>("attempt");
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("window close") << "close";
}

void TestInfoDialogs::infoLeftOnlyWithOk() {
    QFETCH(QString, attempt);
    Tinfo& info = windows_->info();

    // No close button, no system menu, and kept above other windows, so OK is the only way out the
    // window offers.
    const Qt::WindowFlags flags = info.windowFlags();
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    QVERIFY(!(flags & Qt::WindowSystemMenuHint));
    QVERIFY(flags & Qt::WindowStaysOnTopHint);

    bool stillUp = false;
    // Runs once the dialog is modal. It tries the way out under test, lets events run so a close
    // could take effect, records whether the dialog is still up, then clicks OK.
    OnNextModal([&](QWidget*) {
        if (attempt == QLatin1String("Escape"))
            QTest::keyClick(&info, Qt::Key_Escape);
        else
            info.close();
        QCoreApplication::processEvents();
        stillUp = info.isVisible();
        QTest::mouseClick(info.Button1, Qt::LeftButton);
    });
    QStringList unexpected;
    GuardUnexpectedModals(&unexpected);
    // exec returns Accepted only after the OK click; `stillUp` shows the attempt before it left
    // the dialog open.
    QCOMPARE(info.exec(), int(QDialog::Accepted));
    QVERIFY(stillUp);
    QCOMPARE(unexpected, QStringList{});
}

void TestInfoDialogs::infoCommandOnMovie_data() {
    QTest::addColumn<FixtureKind>("kind");
    QTest::addColumn<QString>("size");
    QTest::newRow("MPEG-1, 320 x 240") << FixtureKind::Mpeg1Video << "320,240";
    QTest::newRow("AVI, 160 x 120") << FixtureKind::MotionJpegAvi << "160,120";
    QTest::newRow("sound only") << FixtureKind::AudioOnly << "0,0";
}

void TestInfoDialogs::infoCommandOnMovie() {
    QFETCH(FixtureKind, kind);
    QFETCH(QString, size);
    const QString path = Fixture(kind);
    QVERIFY2(!path.isEmpty(), "fixture could not be made");
    TMainWin& main = windows_->main();
    Tinfo& info = windows_->info();

    QString shownName;
    QString shownSize;
    QString shownTime;
    bool openWhileShown = false;
    QStringList unexpected;
    // Queued first because the file dialog opens first; the information dialog's callback comes
    // second.
    chooseFile(path);
    OnNextModal([&](QWidget* modal) {
        QCOMPARE(modal, static_cast<QWidget*>(&info));
        shownName = info.filename->toolTip();
        // The text after the ellipsis and the last slash is the file's own name: "/ho…/x/a.avi"
        // gives "a.avi", which the path must end with.
        QVERIFY2(path.endsWith(info.filename->text().section(u'…', -1).section(u'/', -1)),
                 qPrintable(info.filename->text()));
        shownSize = info.size->text();
        shownTime = info.time->text();
        // Recorded while the dialog is up, to show the file was opened for it.
        openWhileShown = main.MediaPlayer1->isOpen();
        QTest::mouseClick(info.Button1, Qt::LeftButton);
    });
    GuardUnexpectedModals(&unexpected);
    main.Info1->trigger();
    // The file opens in the background; the dialog follows.
    QTRY_VERIFY_WITH_TIMEOUT(!shownName.isEmpty(), 10000);

    QCOMPARE(unexpected, QStringList{});
    QCOMPARE(shownName, path);
    QCOMPARE(shownSize, size);
    // The length as the file tells it: within a frame or two of the nominal length.
    const QRegularExpression format(QStringLiteral("^0:00:(\\d\\d)\\.(\\d\\d\\d)$"));
    const QRegularExpressionMatch time = format.match(shownTime);
    QVERIFY2(time.hasMatch(), qPrintable(shownTime));
    // "0:00:03.040" gives 3 * 1000 + 40 = 3040 ms, which must lie within 100 ms of the fixture's
    // nominal length.
    const int ms = time.captured(1).toInt() * 1000 + time.captured(2).toInt();
    QVERIFY2(std::abs(ms - FixtureInfo(kind).lengthMs) <= 100, qPrintable(shownTime));
    // Only opened for the dialog, never played, and closed when it is left.
    QVERIFY(openWhileShown);
    // After OK the player is closed again and has no display, and the show never left Idle.
    QVERIFY(!main.MediaPlayer1->isOpen());
    QCOMPARE(main.MediaPlayer1->display(), nullptr);
    QCOMPARE(windows_->show().PlaybackState(), Idle);
}

void TestInfoDialogs::infoCommandCancelled() {
    QStringList unexpected;
    // Rejects the first modal, the file dialog, so the command must end without opening anything
    // else.
    OnNextModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    GuardUnexpectedModals(&unexpected);
    windows_->main().Info1->trigger();
    QCOMPARE(unexpected, QStringList{});
}

// A file that answers only after 3 s: the command returns at once, the program answers
// meanwhile, and the information comes when the file has answered.
void TestInfoDialogs::infoOnASlowFileHoldsUpNothing() {
    // Every file the program opens answers after 3000 ms until this is set back to 0.
    UseSlowFileSource(3000);
    chooseFile(Fixture(FixtureKind::MotionJpegAvi));
    bool shown = false;
    // The dialog's address is captured now; `shown` is true only if the modal that came was that
    // dialog.
    OnNextModal([&shown, info = &windows_->info()](QWidget* modal) {
        shown = modal == info;
        info->Button1->click();
    });
    QElapsedTimer clock;
    clock.start();
    windows_->main().Info1->trigger();
    // The command must return within a second, though the file takes three.
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QTRY_VERIFY_WITH_TIMEOUT(shown, 8000);
    // The dialog may not come before the file has answered; 2900 ms leaves 100 ms for timer slack.
    QVERIFY2(clock.elapsed() >= 2900, qPrintable(QString::number(clock.elapsed())));
    // Set back before the remaining checks so that later tests open files at normal speed.
    UseSlowFileSource(0);
    QVERIFY(!windows_->main().MediaPlayer1->isOpen());
}

void TestInfoDialogs::infoCommandOnBrokenFile() {
    TMainWin& main = windows_->main();
    Tinfo& info = windows_->info();
    // Inside the test's temporary folder, which is removed with it.
    const QString path = files_.filePath(QStringLiteral("broken.avi"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("this is not a movie\n");
    file.close();
    // A marker: if the command filled the dialog, this text would be replaced.
    info.filename->setText(QStringLiteral("previous"));

    QStringList boxTexts;
    QStringList unexpected;
    chooseFile(path);
    // Presses OK on the first box that follows the file dialog and records its texts.
    PressOnNextModal(QStringLiteral("OK"), &boxTexts);
    GuardUnexpectedModals(&unexpected);
    main.Info1->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!boxTexts.isEmpty(), 10000);

    // Only the player's own error text, in a plain box; the information dialog stays away.
    QCOMPARE(unexpected, QStringList{});
    // The box's title and its message, the message being exactly the player's failure text.
    QCOMPARE(boxTexts,
             (QStringList{QStringLiteral("Kestrune"), main.MediaPlayer1->failure().text}));
    // Rules out two empty texts matching each other.
    QVERIFY(!main.MediaPlayer1->failure().text.isEmpty());
    QCOMPARE(info.filename->text(), QStringLiteral("previous"));
}

void TestInfoDialogs::aboutBox() {
    TAboutBox& about = windows_->about();
    QCOMPARE(about.windowTitle(), QStringLiteral("Kestrune"));
    // Fixed form size; the icon's geometry is fixed too.
    QCOMPARE(about.size(), QSize(242, 161));
    QCOMPARE(about.ProductName->text(), QStringLiteral("Kestrune"));
    QCOMPARE(about.Version->text(), QStringLiteral("Version 0.05"));
    QCOMPARE(about.MakeDate->text(), QStringLiteral("1998/09/20"));
    QCOMPARE(about.ProgramIcon->geometry(), QRect(8, 8, 33, 33));
    // The icon really is drawn (its resource and the SVG support are there).
    QVERIFY(drawn(about.ProgramIcon->pixmap()));
    // Whole texts: the labels that size themselves are as wide as their text.
    for (QLabel* label : {about.ProductName, about.MakeDate})
        QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));

    bool okDefault = false;
    // Return activates the default button, so an accepted result shows that OK was the default and
    // took the key.
    OnNextModal([&](QWidget*) {
        okDefault = about.OKButton->isDefault();
        QTest::keyClick(&about, Qt::Key_Return);
    });
    QStringList unexpected;
    GuardUnexpectedModals(&unexpected);
    windows_->main().About1->trigger();
    QCOMPARE(unexpected, QStringList{});
    QVERIFY(okDefault);
    // result() keeps the outcome of the last exec after the dialog has closed.
    QCOMPARE(about.result(), int(QDialog::Accepted));
}

void TestInfoDialogs::openingNoticeOverPlaylist() {
    TOpenInfo& notice = windows_->openInfo();
    TMovieList& list = windows_->playlist();
    // The same window flags as the information dialog: no close button, no system menu, kept on
    // top.
    const Qt::WindowFlags flags = notice.windowFlags();
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    QVERIFY(!(flags & Qt::WindowSystemMenuHint));
    QVERIFY(flags & Qt::WindowStaysOnTopHint);
    QCOMPARE(notice.Label1->text(), QStringLiteral("ムービーオープン中"));
    QVERIFY(notice.Label1->font().bold());

    // Wherever the playlist window is, the notice stands at the same place over it.
    for (const QPoint at : {QPoint(100, 50), QPoint(300, 220)}) {
        // Each show places the notice at a fixed offset from the list: with the list at (100, 50)
        // it stands at (338, 194).
        list.move(at);
        notice.show();
        QCOMPARE(notice.pos(), at + QPoint(238, 144));
        // Hidden again so the next show places it anew.
        notice.hide();
    }
}

QTEST_MAIN(TestInfoDialogs)
#include "tst_infodialogs.moc"
