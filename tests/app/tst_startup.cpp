/*
 * Tests the player's start and its command line. They cover the order, names and layout of the
 * windows made at start, and what the About box, a first argument or a dropped file leads to. They
 * also check how failures and a stop signal end or keep the event loop, and cover the help manual
 * by locale, playlist files, the file dialogs and the bytes of file names. Most GUI tests build
 * the windows with KestruneWindows inside a TestEnvironment, and answer each modal box through an
 * action queued with OnNextModal or PressOnNextModal before the step that opens it; a modal box
 * left unanswered would otherwise block the test. Parsing is checked directly through
 * ParseCommandLine, WithoutQtOptions and CommandLineFiles, and the program's terminal answers are
 * checked by running its binary in a child process. main sets a scale factor of 2 before the
 * application exists, so the layout test can check that sizes stay in device pixels.
 */
#include "app/aboutbox.h"
#include "app/application.h"
#include "app/commandline.h"
#include "app/helpwindow.h"
#include "app/mainwin.h"
#include "app/qttexts.h"
#include "app/startup.h"
#include "audio/meterwindow.h"
#include "core/filedialogs.h"
#include "core/settingsstore.h"
#include "platform/localpath.h"
#include "platform/mediaplayer.h"
#include "platform/qtstate.h"
#include "playback/blackwin.h"
#include "playback/sequencer.h"
#include "playlist/ksxfile.h"
#include "playlist/movielist.h"
#include "playlist/playlistitem.h"
#include "support/fixtures.h"
#include "support/modal.h"
#include "support/testenv.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QUrl>
#include <QWindow>
#include <QtTest>

namespace {

// Shows the main window of a start without arguments, dismissing its About box.
void showMainWindow(TMainWin& main) {
    // Queued before show: the About box opens as a modal from within show, so the answer must
    // already be waiting or show would not return.
    OnNextModal([](QWidget* about) { qobject_cast<QDialog*>(about)->accept(); });
    main.show();
    // QTRY_VERIFY keeps the event loop turning until the queued answer has been used, and fails
    // after its default five seconds otherwise.
    QTRY_VERIFY(PendingModalActions() == 0);
}

// Whether a main window is still there: after the program's end none may be.
bool mainWindowRemains() {
    // Hidden windows count too: topLevelWidgets lists every top-level widget not yet destroyed, so
    // this is false only once the main window has been deleted.
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(),
                       [](QWidget* window) { return qobject_cast<TMainWin*>(window) != nullptr; });
}

// Sends a drag-enter and then a drop of the given paths to the target, as a drag from another
// program would. The drop is only meaningful if the enter was accepted. A failing QVERIFY here
// returns from drop alone, and the calling test goes on already marked failed.
void drop(QWidget* target, const QStringList& paths) {
    QMimeData mime;
    QList<QUrl> urls;
    // As a file manager sends them: the name's bytes, percent-encoded.
    for (const QString& p : paths)
        urls << QUrl::fromEncoded("file://" + BytesOfPath(p).toPercentEncoding("/"));
    mime.setUrls(urls);
    const QPoint at(5, 5);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    // The mime data lives in this frame and must outlast both events; sendEvent delivers each one
    // before it returns.
    QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &dropped);
}

// Ends, after ten seconds, the loops of a test that would otherwise never end; it must not outlive
// its test.
class LoopGuard {
public:
    // Starts a single-shot ten-second timer at construction. On timeout the guard records that it
    // fired, asks the running loops to end with status 1, and closes any modal widget still open.
    LoopGuard() {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            forced_ = true;
            // Status 1 lets a test tell a forced end from the program's own, which the tests
            // expect to be 0.
            QCoreApplication::exit(1);
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        timer_.start(10000);
    }
    // True only if the ten seconds ran out; a test checks it after exec to learn whether its loops
    // ended by themselves.
    bool forced() const { return forced_; }

private:
    QTimer timer_;
    bool forced_ = false;
};

} // namespace

// QtTest runs each private slot as a test. A slot ending in _data supplies the rows for the slot
// of the same name, and init runs before every test.
class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Drops answers left queued for modal boxes, so one unused by an earlier, failed test is not
    // taken by the next test's first box.
    void init() { ClearModalActions(); }
    void windowsAreCreatedInOrderWithTheirNames();
    void mainWindowLayout();
    void startWithoutArgumentShowsAboutBeforeTheMainWindow();
    void startWithArgumentsPlaysTheFirstOnceTheWindowIsUp();
    void movieOnTheCommandLineOpensWhileTheWindowsAreMade();
    void dropPlaysTheFirstFileTakenWhole();
    void fileHeldByAnotherProgramHoldsUpNoWindow();
    void automaticPlacementIsTheOneTheOptionsShow();
    void exitEndsEveryLoopWhileOtherWindowsAreOpen();
    void failureInAHandlerIsShownAndTheLoopGoesOn();
    void failureAtStartEndsTheProgramWithStatusZero();
    void quitSignalDuringTheOpeningAboutBoxEndsTheProgram();
    void helpOpensTheManualInTheUsersLanguage_data();
    void helpOpensTheManualInTheUsersLanguage();
    void helpWithoutManualSaysSo();
    void playlistFileOpensInThePlaylistWindow_data();
    void playlistFileOpensInThePlaylistWindow();
    void qtsOwnOptionsAreLeftToQt_data();
    void qtsOwnOptionsAreLeftToQt();
    void commandLineRequests_data();
    void commandLineRequests();
    void programAnswersOnTheTerminal_data();
    void programAnswersOnTheTerminal();
    void qtsOwnTextsAreJapanese();
    void fileDialogLeavesTheSettingsFolderAlone();
    void fileDialogsOpenInTheLastFolderUsed();
    void fileDialogNeverReadsTheFilesItLists();
    void commandLineKeepsTheBytesOfNames();
};

// Builds the windows without arguments and checks that each one exists, with the class name its
// meta-object reports, and that the main and stage windows carry their object names, with the
// stage not yet shown.
void TestStartup::windowsAreCreatedInOrderWithTheirNames() {
    TestEnvironment env;
    KestruneWindows windows({});
    const std::pair<QWidget*, const char*> expected[] = {
        {&windows.main(), "TMainWin"},       {&windows.stage(), "TBlackWin"},
        {&windows.playlist(), "TMovieList"}, {&windows.meter(), "TMeterWindow"},
        {&windows.about(), "TAboutBox"},
    };
    for (const auto& [window, className] : expected) {
        QVERIFY(window);
        QCOMPARE(window->metaObject()->className(), className);
    }
    QCOMPARE(windows.main().objectName(), QStringLiteral("MainWin"));
    QCOMPARE(windows.stage().objectName(), QStringLiteral("BlackWin"));
    QVERIFY(!windows.stage().isVisible());
}

void TestStartup::mainWindowLayout() {
    TestEnvironment env;
    KestruneWindows windows({});
    TMainWin& main = windows.main();
    showMainWindow(main);
    QCOMPARE(main.windowTitle(), QStringLiteral("Kestrune"));
    // The main window is a bare menu strip over a 205-pixel-wide central widget one pixel high.
    // Its height is therefore the menu bar's plus one: 22 + 1 = 23 for a 22-pixel bar.
    QCOMPARE(main.centralWidget()->size(), QSize(205, 1));
    QCOMPARE(main.size(), QSize(205, main.MainMenu1->height() + 1));
    // Every top-level item shows, none is folded away behind an extension button.
    for (QAction* top : main.MainMenu1->actions())
        QVERIFY2(main.MainMenu1->actionGeometry(top).right() < 205, qPrintable(top->text()));
    // Equal minimum and maximum sizes fix the size, so the window cannot be resized; the maximize
    // button is left out to match, while minimize stays.
    QCOMPARE(main.minimumSize(), main.maximumSize());
    QVERIFY(!(main.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(main.windowFlags() & Qt::WindowMinimizeButtonHint);
    // Started with QT_SCALE_FACTOR=2: sizes stay in device pixels.
    QCOMPARE(main.devicePixelRatioF(), 1.0);
    // Checked on the native window as well as the widget, since the scale factor acts on both.
    QCOMPARE(main.windowHandle()->devicePixelRatio(), 1.0);

    QStringList titles;
    for (QAction* top : main.MainMenu1->actions())
        titles << top->text();
    // Compared with their & mnemonics, which are part of QAction::text.
    QCOMPARE(titles, (QStringList{"&File", "&Option", "&LevelMeter", "&Help"}));
    QStringList fileItems;
    for (QAction* item : main.File1->actions())
        fileItems << item->objectName() + QLatin1Char('=') + item->text();
    // Each entry pairs the object name with the visible text, in menu order; a separator is an
    // action too, so this exact list also shows there is none.
    QCOMPARE(fileItems, (QStringList{"Open1=&Open", "Info1=&Info", "List1=&List", "Exit1=E&xit"}));
    QStringList helpItems;
    for (QAction* item : main.Help1->actions())
        helpItems << item->objectName() + QLatin1Char('=') + item->text();
    QCOMPARE(helpItems, (QStringList{"Help2=&Help", "About1=&About"}));
}

// The About box must run as a modal before the main window is mapped. The answer records whether
// the native window existed and was visible at that moment, then accepts. shown is compared right
// after show, with no waiting, so the box is opened from within show itself.
void TestStartup::startWithoutArgumentShowsAboutBeforeTheMainWindow() {
    TestEnvironment env;
    KestruneWindows windows({});
    TMainWin& main = windows.main();
    bool mainWasOnScreen = true;
    QWidget* shown = nullptr;
    OnNextModal([&](QWidget* modal) {
        shown = modal;
        // windowHandle is null before the native window is made, which counts as not on screen.
        mainWasOnScreen = main.windowHandle() && main.windowHandle()->isVisible();
        qobject_cast<QDialog*>(modal)->accept();
    });
    main.show();
    QCOMPARE(shown, static_cast<QWidget*>(&windows.about()));
    QVERIFY(!mainWasOnScreen);
    QVERIFY(main.windowHandle()->isVisible());
}

// With arguments no About box shows. The first file is played once the main window is visible, and
// since its path does not exist, the player's error box is answered with OK. The second file is
// not opened: the player holds the first name.
void TestStartup::startWithArgumentsPlaysTheFirstOnceTheWindowIsUp() {
    TestEnvironment env;
    const QString first = QStringLiteral("/nonexistent/first.avi");
    KestruneWindows windows({first, QStringLiteral("/nonexistent/second.avi")});
    TMainWin& main = windows.main();
    QStringList texts;
    bool mainWasOnScreen = false;
    OnNextModal([&](QWidget* modal) {
        texts = WidgetTexts(modal);
        mainWasOnScreen = main.windowHandle()->isVisible();
        ClickButton(modal, QStringLiteral("OK"));
    });
    main.show();
    // The error box comes after show returns, so the loop is turned until it has been answered.
    QTRY_VERIFY(PendingModalActions() == 0);
    QVERIFY(mainWasOnScreen);
    QCOMPARE(texts.value(0), QStringLiteral("Kestrune")); // the player's error, not the About box
    QCOMPARE(main.MediaPlayer1->fileName(), first);
    QVERIFY(!windows.about().isVisible());
}

// Whether this process holds the file open.
static bool fileIsOpenHere(const QString& path) {
    // The canonical path resolves links, matching the form in which the kernel shows each
    // /proc/self/fd entry's target; /proc/self/fd is Linux-only, so this check is too.
    const QString target = QFileInfo(path).canonicalFilePath();
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    // With System the listing also keeps links to pipes, sockets and devices, which are not
    // regular files; only an entry whose target equals the movie's path counts.
    const QStringList entries = descriptors.entryList(QDir::Files | QDir::System);
    return std::any_of(entries.begin(), entries.end(), [&](const QString& entry) {
        return QFileInfo(descriptors.filePath(entry)).symLinkTarget() == target;
    });
}

void TestStartup::movieOnTheCommandLineOpensWhileTheWindowsAreMade() {
    TestEnvironment env;
    QTemporaryDir folder;
    const QString movie = folder.filePath(QStringLiteral("named.avi"));
    QVERIFY(QFile::copy(Fixture(FixtureKind::MotionJpegAvi), movie));
    KestruneWindows windows({movie});
    // The stage shows in the desktop's own display mode (there is no other on this platform).
    PlayerSettings.DirectDrawUse = false;
    // Opened before the main window is shown: once the file is open, it plays even after it was
    // renamed away, which only the pipeline made while the windows were made can.
    QTRY_VERIFY(fileIsOpenHere(movie));
    // Renamed once it is open: a player that opened the file only when the window is shown would
    // now find nothing at the old path.
    QVERIFY(QFile::rename(movie, movie + QStringLiteral(".gone")));
    windows.main().show();
    QTRY_COMPARE(windows.show().PlaybackState(), Playing);
    QVERIFY2(!windows.main().MediaPlayer1->failure(),
             qPrintable(windows.main().MediaPlayer1->failure().text));
}

// A dropped list plays its first entry only. The 300-character name must reach the player whole,
// matching exactly. The path does not exist, so the player's error box is answered with OK.
void TestStartup::dropPlaysTheFirstFileTakenWhole() {
    TestEnvironment env;
    KestruneWindows windows({});
    TMainWin& main = windows.main();
    showMainWindow(main);
    const QString longPath =
        QStringLiteral("/nonexistent/") + QString(300, QLatin1Char('m')) + QStringLiteral(".avi");
    PressOnNextModal(QStringLiteral("OK"));
    drop(&main, {longPath, QStringLiteral("/nonexistent/other.avi")});
    QTRY_VERIFY(PendingModalActions() == 0);
    QCOMPARE(main.MediaPlayer1->fileName(), longPath);
}

// Another program holds a write lease on the movie dropped, so every open of it waits until the
// lease goes, 5 s later: the windows answer all the while, and the movie opens once it is let go.
void TestStartup::fileHeldByAnotherProgramHoldsUpNoWindow() {
    TestEnvironment env;
    QTemporaryDir dir;
    const QString movie = dir.filePath(QStringLiteral("held.avi"));
    QVERIFY(QFile::copy(Fixture(FixtureKind::ColourStepsShort), movie));
    // A pipe lets the child say whether it got the lease before the parent goes on; the parent's
    // read blocks until that byte arrives.
    int ready[2];
    QVERIFY(::pipe(ready) == 0);
    // Made before the fork: the child of a program with threads only makes system calls.
    const QByteArray path = BytesOfPath(movie);
    const pid_t holder = ::fork();
    QVERIFY(holder >= 0);
    if (holder == 0) {
        // The holder: takes the lease, says so, keeps it 5 s whoever asks, and lets it go.
        std::signal(SIGIO, SIG_IGN);
        const int fd = ::open(path.constData(), O_RDONLY);
        // A write lease is granted only to the file's owner or a privileged process, and only when
        // no other descriptor has the file open. A failed open or a refused lease both send 'n'.
        const char taken = fd >= 0 && ::fcntl(fd, F_SETLEASE, F_WRLCK) == 0 ? 'y' : 'n';
        [[maybe_unused]] const ssize_t said = ::write(ready[1], &taken, 1);
        ::sleep(5);
        ::_exit(0);
    }
    // 'n' stays if the read fails, so the test skips rather than running without a lease.
    char taken = 'n';
    [[maybe_unused]] const ssize_t heard = ::read(ready[0], &taken, 1);
    ::close(ready[0]);
    ::close(ready[1]);
    if (taken != 'y') {
        ::waitpid(holder, nullptr, 0);
        QSKIP("no lease can be taken here (not the file's owner, or a file system without)");
    }

    KestruneWindows windows({});
    // The stage shows in the desktop's own display mode (there is no other on this platform).
    PlayerSettings.DirectDrawUse = false;
    TMainWin& main = windows.main();
    showMainWindow(main);
    // The beat timer fires every 20 ms through the event loop, so the longest gap between two
    // firings measures how long the loop was held up; a loop blocked in a five-second open would
    // show a gap near 5000.
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 worst = 0;
    QTimer beat;
    connect(&beat, &QTimer::timeout, this, [&] {
        worst = std::max(worst, clock.elapsed() - last);
        last = clock.elapsed();
    });
    beat.start(20);
    drop(&main, {movie});
    // Up to 15 s for the open, well over the holder's five seconds.
    QTRY_COMPARE_WITH_TIMEOUT(main.MediaPlayer1->fileName(), movie, 15000);
    ::waitpid(holder, nullptr, 0);
    // The child began its five seconds before the windows were made, so at least 4000 ms from the
    // drop shows the open really waited for the lease.
    QVERIFY2(clock.elapsed() >= 4000, qPrintable(QString::number(clock.elapsed())));
    // Half a second is the longest the loop may go without a beat.
    QVERIFY2(worst <= 500,
             qPrintable(QStringLiteral("the windows did not answer for %1 ms").arg(worst)));
    QTRY_COMPARE(windows.show().PlaybackState(), Playing);
    windows.stage().hideStage();
}

// A movie placed automatically leaves its placement in the settings, where the options show it;
// one played at a stored placement leaves them as they were.
void TestStartup::automaticPlacementIsTheOneTheOptionsShow() {
    TestEnvironment env;
    KestruneWindows windows({});
    PlayerSettings.DirectDrawUse = false;
    // Automatic placement is on, with a stored placement of 5, 5, 100 x 100 that the automatic one
    // must replace.
    PlayerSettings.MovieAuto = true;
    PlayerSettings.WinSizeX = 640;
    PlayerSettings.WinSizeY = 480;
    PlayerSettings.MovieShowX = 5;
    PlayerSettings.MovieShowY = 5;
    PlayerSettings.MovieSizeX = 100;
    PlayerSettings.MovieSizeY = 100;
    const QString movie = Fixture(FixtureKind::MotionJpegAvi);
    // 160 x 120 four times over fills the stage.
    windows.sequencer().MoviePlay(movie);
    QTRY_COMPARE(windows.show().PlaybackState(), Playing);
    // Automatic placement of the 160 x 120 movie on the 640 x 480 stage writes 0, 0, 640, 480 over
    // the 5, 5, 100, 100 stored before.
    QCOMPARE((QList<int>{PlayerSettings.MovieShowX, PlayerSettings.MovieShowY,
                         PlayerSettings.MovieSizeX, PlayerSettings.MovieSizeY}),
             (QList<int>{0, 0, 640, 480}));
    // An explicit placement of 10, 20, 160 x 120 is used for this play only, and the settings keep
    // what the automatic one wrote.
    windows.sequencer().MoviePlay(movie, MoviePlacement{10, 20, 160, 120});
    QTRY_COMPARE(windows.show().PlaybackState(), Playing);
    QCOMPARE((QList<int>{PlayerSettings.MovieShowX, PlayerSettings.MovieShowY,
                         PlayerSettings.MovieSizeX, PlayerSettings.MovieSizeY}),
             (QList<int>{0, 0, 640, 480}));
    windows.stage().hideStage();
}

// Exit is chosen from inside the playlist window's modal loop while the meter window is also open.
// exec must return 0 by itself, the List1Click call that opened the modal must come back, and the
// main window must report that it is ending.
void TestStartup::exitEndsEveryLoopWhileOtherWindowsAreOpen() {
    TestEnvironment env;
    KestruneWindows windows({});
    TMainWin& main = windows.main();
    showMainWindow(main);
    main.LevelMeter1Click();
    QVERIFY(windows.meter().isVisible());
    // The playlist window's modal loop is running when Exit comes.
    OnNextModal([&](QWidget* modal) {
        QCOMPARE(modal, static_cast<QWidget*>(&windows.playlist()));
        main.Exit1Click();
    });
    bool listReturned = false;
    // Started from a zero timer so that the playlist's modal loop runs inside exec rather than
    // before it.
    QTimer::singleShot(0, [&] {
        main.List1Click();
        listReturned = true;
    });
    // If Exit fails to end the loops, the guard ends them with status 1 after ten seconds, so a
    // hang fails the test instead of blocking it.
    const LoopGuard guard;
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(!guard.forced());
    QVERIFY(listReturned);
    QVERIFY(main.ending());
}

// An exception thrown from a timer callback must be shown in a box titled Kestrune while the loop
// keeps running. The second timer, 50 ms later, fires only if it does, and it ends the loop.
void TestStartup::failureInAHandlerIsShownAndTheLoopGoesOn() {
    QStringList texts;
    PressOnNextModal(QStringLiteral("OK"), &texts);
    bool afterwards = false;
    QTimer::singleShot(0, [] { throw std::runtime_error("Something broke"); });
    QTimer::singleShot(50, [&] {
        afterwards = true;
        QCoreApplication::exit(0);
    });
    QCoreApplication::exec();
    QVERIFY(afterwards);
    QCOMPARE(texts.value(0), QStringLiteral("Kestrune"));
    // The box shows the exception's text with a full stop added.
    QVERIFY(texts.contains(QStringLiteral("Something broke.")));
}

void TestStartup::failureAtStartEndsTheProgramWithStatusZero() {
    TestEnvironment env;
    // WinSizeX=abc is the only value of the wrong type; every other key holds a number.
    const QByteArray bad = "[General]\nWinShowX=0\nWinShowY=0\nWinSizeX=abc\nWinSizeY=480\n"
                           "MovieShowX=0\nMovieShowY=0\nMovieSizeX=640\nMovieSizeY=480\n"
                           "MovieAuto=1\nKeyWait=0\nAfterKey=0\nDirectDrawUse=1\nErrorFlag=0\n"
                           "Play32=0\n";
    env.writeSettings(bad);
    QStringList texts;
    PressOnNextModal(QStringLiteral("OK"), &texts);
    // The start must report the bad value, end with status 0 and leave no main window behind.
    QCOMPARE(RunWindows({}), 0);
    QCOMPARE(texts.value(0), QStringLiteral("Kestrune"));
    QVERIFY(texts.contains(QStringLiteral("Invalid data type for 'WinSizeX'.")));
    // Compared byte for byte: ending after the failure does not write the settings back.
    QCOMPARE(env.readSettings(), bad);
    QVERIFY(!mainWindowRemains());
}

// A service stop that comes while the About box of the start is open, before the main loop runs.
void TestStartup::quitSignalDuringTheOpeningAboutBoxEndsTheProgram() {
    TestEnvironment env;
    // The signal is raised from inside the About box's modal loop, before the main loop runs. The
    // program must leave that box and end with status 0 well before the guard's ten seconds run
    // out.
    OnNextModal([](QWidget* modal) {
        QVERIFY(qobject_cast<TAboutBox*>(modal));
        ::raise(SIGTERM);
    });
    const LoopGuard guard;
    QCOMPARE(RunWindows({}), 0);
    QVERIFY2(!guard.forced(), "the program went on after the signal");
    QVERIFY(!mainWindowRemains());
}

void TestStartup::helpOpensTheManualInTheUsersLanguage_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("title");
    // The C locale counts as Japanese. Other languages without a manual of their own fall back to
    // English, as the German and Korean rows show.
    QTest::newRow("Japanese by default") << QLocale(QLocale::C) << "index.ja.html"
                                         << "Kestrune ヘルプ";
    QTest::newRow("Japanese") << QLocale(QLocale::Japanese) << "index.ja.html"
                              << "Kestrune ヘルプ";
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << "index.en.html"
                             << "Kestrune Help";
    QTest::newRow("German: English")
        << QLocale(QLocale::German, QLocale::Germany) << "index.en.html"
        << "Kestrune Help";
    QTest::newRow("Korean: English") << QLocale(QLocale::Korean) << "index.en.html"
                                     << "Kestrune Help";
}

void TestStartup::helpOpensTheManualInTheUsersLanguage() {
    QFETCH(QLocale, locale);
    QFETCH(QString, page);
    QFETCH(QString, title);
    TestEnvironment env;
    // Set before the windows are made and put back to C right after Help, so one row's locale does
    // not carry into the next.
    QLocale::setDefault(locale);
    KestruneWindows windows({});
    showMainWindow(windows.main());
    windows.main().Help2Click();
    QLocale::setDefault(QLocale(QLocale::C));
    // Searched among the main window's children, so the help window is made as a child of it.
    auto* help = windows.main().findChild<THelpWindow*>();
    QVERIFY(help);
    QVERIFY(help->isVisible());
    QVERIFY2(help->source().toLocalFile().endsWith(page), qPrintable(help->source().toString()));
    QCOMPARE(help->documentTitle(), title);
    // Some text with "1." shows the page body was loaded, not only its title.
    QVERIFY(help->toPlainText().contains(QStringLiteral("1.")));
}

void TestStartup::helpWithoutManualSaysSo() {
    TestEnvironment env;
    // The manual lies beside the test program; take it away for this test.
    QDir folder(QCoreApplication::applicationDirPath());
    // The manual folder is renamed away and then put back right after Help, before the text is
    // checked.
    QVERIFY(folder.rename(QStringLiteral("manual"), QStringLiteral("manual.away")));
    KestruneWindows windows({});
    showMainWindow(windows.main());
    QStringList texts;
    PressOnNextModal(QStringLiteral("OK"), &texts);
    windows.main().Help2Click();
    QVERIFY(folder.rename(QStringLiteral("manual.away"), QStringLiteral("manual")));
    // Joined because the file name may appear in any of the box's texts.
    QVERIFY(texts.join(QLatin1Char('\n')).contains(QStringLiteral("kestrune.hlp")));
}

void TestStartup::playlistFileOpensInThePlaylistWindow_data() {
    QTest::addColumn<bool>("dropped");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("named on the command line") << false << QByteArray("two-blanks.dat");
    QTest::newRow("dropped on the main window") << true << QByteArray("two-blanks.dat");
    // Names that are not UTF-8 are opened under their own bytes.
    QTest::newRow("Latin-1 name on the command line") << false << QByteArray("liste-\xE9t\xE9.dat");
    QTest::newRow("Latin-1 name dropped") << true << QByteArray("liste-\xE9t\xE9.dat");
}

void TestStartup::playlistFileOpensInThePlaylistWindow() {
    QFETCH(bool, dropped);
    QFETCH(QByteArray, name);
    TestEnvironment env;
    // A playlist file whose name does not say so: its first bytes do.
    const QString path = PathFromBytes(QFile::encodeName(env.configHome()) + '/' + name);
    // Two blank items, so the playlist window must show exactly two rows.
    QCOMPARE(WritePlaylistFile(path, {NewBlankItem(), NewBlankItem()}).outcome,
             PlaylistWriteResult::Written);
    // From the command line the list opens once the window is shown; dropped, it is sent to the
    // main window already on screen.
    KestruneWindows windows(dropped ? QStringList{} : QStringList{path});
    TMainWin& main = windows.main();
    TMovieList& playlist = windows.playlist();
    if (dropped)
        showMainWindow(main);
    int rows = -1;
    bool answered = false;
    // The playlist window is modal, so its rows are counted inside its loop before it is closed by
    // its button of that label.
    OnNextModal([&](QWidget* modal) {
        QCOMPARE(modal, static_cast<QWidget*>(&playlist));
        rows = playlist.rowCount();
        answered = true;
        ClickButton(modal, QStringLiteral("閉じる"));
    });
    if (dropped)
        drop(&main, {path});
    else
        main.show();
    QTRY_VERIFY(answered);
    QCOMPARE(rows, 2);
    QVERIFY(!windows.about().isVisible());
}

void TestStartup::commandLineRequests_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("request");
    QTest::addColumn<QString>("file");
    // The first word decides. A file first means Run with that file, and in the movie row the
    // --help after it is not taken as a request. An option first decides the request and keeps no
    // file.
    QTest::newRow("none") << QStringList{} << int(CommandLineRequest::Run) << QString();
    QTest::newRow("movie") << QStringList{"movie.avi", "--help"} << int(CommandLineRequest::Run)
                           << "movie.avi";
    QTest::newRow("help") << QStringList{"--help"} << int(CommandLineRequest::Help) << QString();
    QTest::newRow("-h") << QStringList{"-h", "movie.avi"} << int(CommandLineRequest::Help)
                        << QString();
    QTest::newRow("version") << QStringList{"--version", "x"} << int(CommandLineRequest::Version)
                             << QString();
    QTest::newRow("unknown option")
        << QStringList{"-x", "movie.avi"} << int(CommandLineRequest::UnknownOption) << QString();
    // -- makes what follows a name even when it starts with a dash, and a lone -- leaves no file.
    QTest::newRow("-- ends the options")
        << QStringList{"--", "-odd.avi"} << int(CommandLineRequest::Run) << "-odd.avi";
    QTest::newRow("-- alone") << QStringList{"--"} << int(CommandLineRequest::Run) << QString();
    QTest::newRow("a lone dash is a name")
        << QStringList{"-"} << int(CommandLineRequest::Run) << "-";
}

void TestStartup::qtsOwnOptionsAreLeftToQt_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("kept");
    // Qt's own options, with one dash or two, are dropped along with the value after -style or
    // given after "=". The program's own and unknown options stay, and nothing after -- is
    // touched.
    QTest::newRow("flags") << QStringList{"-reverse", "--nograb", "movie.avi"}
                           << QStringList{"movie.avi"};
    QTest::newRow("an option and its value")
        << QStringList{"-style", "fusion", "-x"} << QStringList{"-x"};
    QTest::newRow("a value after =")
        << QStringList{"--stylesheet=a.qss", "-qmljsdebugger=port:1", "movie.avi"}
        << QStringList{"movie.avi"};
    QTest::newRow("ours are kept") << QStringList{"--new-instance", "--bogus", "-h"}
                                   << QStringList{"--new-instance", "--bogus", "-h"};
    QTest::newRow("nothing after --")
        << QStringList{"--", "-reverse"} << QStringList{"--", "-reverse"};
    QTest::newRow("a name like an option of Qt's is no option")
        << QStringList{"reverse", "-"} << QStringList{"reverse", "-"};
}

void TestStartup::qtsOwnOptionsAreLeftToQt() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, kept);
    QCOMPARE(WithoutQtOptions(arguments), kept);
}

void TestStartup::commandLineRequests() {
    QFETCH(QStringList, arguments);
    QFETCH(int, request);
    QFETCH(QString, file);
    const CommandLine parsed = ParseCommandLine(arguments);
    QCOMPARE(int(parsed.request), request);
    QCOMPARE(parsed.file, file);
}

void TestStartup::programAnswersOnTheTerminal_data() {
    QTest::addColumn<QStringList>("arguments");
    // Whether the program gets a display (the offscreen platform) or none at all.
    QTest::addColumn<bool>("display");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("printed");
    // Help needs no display: it is answered on the terminal with status 0.
    QTest::newRow("--help without a display") << QStringList{"--help"} << false << 0 << "Usage:";
    QTest::newRow("-h") << QStringList{"-h"} << false << 0 << "Usage:";
    // -reverse is Qt's and is passed over, so --version is the program's own and prints its name
    // and version.
    QTest::newRow("Qt's own option is Qt's")
        << QStringList{"-reverse", "--version"} << true << 0 << "Kestrune " KESTRUNE_VERSION;
    // Status 2 for an unknown option, 1 for a missing display. The option error wins over the
    // display error, as the rows without a display show.
    QTest::newRow("unknown option")
        << QStringList{"-x", "movie.avi"} << true << 2 << "unknown option '-x'";
    QTest::newRow("no display at all")
        << QStringList{"movie.avi"} << false << 1 << "an X11 display is needed";
    QTest::newRow("unknown option without a display")
        << QStringList{"--bogus"} << false << 2 << "unknown option '--bogus'";
    QTest::newRow("unknown option after Qt's, without a display")
        << QStringList{"-style", "fusion", "-reverse", "--bogus", "movie.avi"} << false << 2
        << "unknown option '--bogus'";
    // Qt's options alone, even --platform=xcb, do not get past the display check.
    QTest::newRow("Qt's own options without a display need one")
        << QStringList{"-style", "fusion", "--platform=xcb", "movie.avi"} << false << 1
        << "an X11 display is needed";
}

void TestStartup::programAnswersOnTheTerminal() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, display);
    QFETCH(int, status);
    QFETCH(QString, printed);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // All three are cleared so no display is reachable from the test's own environment; display
    // rows then add only the offscreen platform.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    if (display)
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    // Runs in a child process so that its exit status and printed output can be checked.
    program.start(QStringLiteral(KESTRUNE_BINARY), arguments);
    // waitForFinished returns false on a timeout or a failed start, so both fail here.
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), status);
    const QString output =
        QString::fromLocal8Bit(program.readAllStandardOutput() + program.readAllStandardError());
    QVERIFY2(output.contains(printed), qPrintable(output));
}

// The confirmation boxes' standard buttons read as the rest of the interface.
void TestStartup::qtsOwnTextsAreJapanese() {
    // The translators installed here apply to every box made afterwards in this process, hence
    // their removal below.
    QVERIFY(InstallQtJapaneseTexts(*qApp));
    QMessageBox box(QMessageBox::Question, QStringLiteral("Kestrune"), QStringLiteral("全削除?"),
                    QMessageBox::Yes | QMessageBox::No);
    QVERIFY2(box.button(QMessageBox::Yes)->text().startsWith(QStringLiteral("はい")),
             qPrintable(box.button(QMessageBox::Yes)->text()));
    QVERIFY2(box.button(QMessageBox::No)->text().startsWith(QStringLiteral("いいえ")),
             qPrintable(box.button(QMessageBox::No)->text()));
    // The other tests answer boxes by Qt's English texts.
    for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        // removeTranslator only unregisters; these are children of qApp, so they are deleted here
        // rather than kept until exit.
        delete translator;
    }
}

// The settings folder holds only Kestrune's own file, however often the file dialogs are used.
void TestStartup::fileDialogLeavesTheSettingsFolderAlone() {
    TestEnvironment env;
    // Called before any dialog is made, so Qt's dialog state goes under the state folder.
    KeepQtStateOutOfTheSettingsFolder();
    {
        // Made and destroyed within this block: destruction is when the dialog saves its state,
        // which the checks below look for.
        QFileDialog dialog;
        // Non-native, so Qt's own widget dialog runs whatever the desktop is.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setDirectory(env.configHome());
    }
    const QStringList inConfig =
        QDir(env.configHome()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    QVERIFY2(inConfig.isEmpty(), qPrintable(inConfig.join(u' ')));
    QVERIFY(QFileInfo::exists(env.stateHome() + QStringLiteral("/Quillmoor/qt/QtProject.conf")));
}

// The first dialog opens in the home folder; every later one, of either kind, in the folder of
// the file last chosen; in the home folder again once that folder is gone.
void TestStartup::fileDialogsOpenInTheLastFolderUsed() {
    QTemporaryDir home;
    QTemporaryDir movies;
    // HOME is swapped for an empty folder so the first dialog's folder is known; it is put back
    // before the last check.
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    QString movie = movies.filePath(QStringLiteral("a.avi"));
    // An empty a.avi exists so the open dialog can choose a real file.
    QFile(movie).open(QIODevice::WriteOnly);
    std::unique_ptr<QFileDialog> open(CreateOpenDialog(nullptr, QStringLiteral("All|*.*")));
    std::unique_ptr<QFileDialog> save(
        CreateSaveDialog(nullptr, QStringLiteral("KSX|*.KSX"), QStringLiteral("KSX")));
    QStringList seen;
    // Notes the folder the dialog opened in, then chooses the file or cancels.
    auto answer = [&seen](const QString& choice) {
        OnNextModal([&seen, choice](QWidget* widget) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            QVERIFY(dialog);
            seen << dialog->directory().absolutePath();
            if (choice.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->selectFile(choice);
            static_cast<QDialog*>(dialog)->accept();
        });
    };
    // Traced in order: open chooses a.avi after starting in home. save is cancelled after starting
    // in movies. open is cancelled again in movies, since a cancel moves nothing. Then movies is
    // deleted and save starts back in home.
    answer(movie);
    QCOMPARE(RunOpenDialog(*open), movie);
    answer(QString());
    QCOMPARE(RunOpenDialog(*save), QString());
    answer(QString());
    QCOMPARE(RunOpenDialog(*open), QString());
    // remove deletes the folder now instead of at the end of scope.
    movies.remove();
    answer(QString());
    RunOpenDialog(*save);
    qputenv("HOME", oldHome);
    QCOMPARE(seen,
             (QStringList{QDir(home.path()).absolutePath(), QDir(movies.path()).absolutePath(),
                          QDir(movies.path()).absolutePath(), QDir(home.path()).absolutePath()}));
}

// A folder holding a file that never answers a read is listed without reading it: the dialog and
// the program go on answering. Here /proc, whose kmsg blocks a reader with nothing to read (for
// root, as on the build machines); a device or a share gone away does the same.
void TestStartup::fileDialogNeverReadsTheFilesItLists() {
    std::unique_ptr<QFileDialog> open(CreateOpenDialog(nullptr, QStringLiteral("All|*.*")));
    bool listed = false;
    OnNextModal([&listed](QWidget* widget) {
        auto* dialog = static_cast<QFileDialog*>(widget);
        // /proc is listed from inside the dialog's own modal loop.
        dialog->setDirectory(QStringLiteral("/proc"));
        auto* view = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
        // Answers, repainted, while the folder is listed.
        listed = view &&
                 QTest::qWaitFor(
                     [view] {
                         // Repainting each round shows the view is still drawn while the model
                         // fills; a blocking read would hang here instead.
                         view->repaint();
                         const QAbstractItemModel* model = view->model();
                         // Done once the view's root holds a row named exactly kmsg; only the
                         // first match is sought.
                         return !model
                                     ->match(model->index(0, 0, view->rootIndex()), Qt::DisplayRole,
                                             QStringLiteral("kmsg"), 1, Qt::MatchExactly)
                                     .isEmpty();
                     },
                     10000);
        // Half a second more in which the dialog must keep answering before it is cancelled.
        QTest::qWait(500);
        dialog->reject();
    });
    RunOpenDialog(*open);
    // False if the list view was not found or kmsg did not appear within 10 s.
    QVERIFY(listed);
}

void TestStartup::commandLineKeepsTheBytesOfNames() {
    // One name is valid UTF-8; the other holds the Latin-1 byte 0xE9, which is not.
    QByteArray plain("/movies/番組.avi");
    QByteArray latin1("/movies/caf\xE9.avi");
    char program[] = "kestrune";
    char* argv[] = {program, plain.data(), latin1.data(), nullptr};
    // argc 3 counts the program name, which is no file, so two files come back.
    const QStringList files = CommandLineFiles(3, argv);
    QCOMPARE(files.size(), 2);
    // The UTF-8 name reads as its characters, while the other must give back its exact bytes
    // through BytesOfPath.
    QCOMPARE(files[0], QStringLiteral("/movies/番組.avi"));
    QCOMPARE(BytesOfPath(files[1]), latin1);
}

int main(int argc, char** argv) {
    // The program must keep its pixel sizes whatever scaling the desktop asks for.
    qputenv("QT_SCALE_FACTOR", "2");
    PrepareEnvironment();
    // One application serves every test; each test makes its own windows.
    KestruneApplication app(argc, argv);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
