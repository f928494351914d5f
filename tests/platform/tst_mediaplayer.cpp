/*
 * Drives TMediaPlayer through opening, playing, stopping and closing generated fixtures, and
 * checks what it reports: failure kind and text, length, display rectangle and player status. Each
 * OnNotify carries a play id that must match lastPlay at the time. Pictures are checked by
 * painting onto black widgets and reading them back through ShownImage, where pure black means
 * nothing drawn. Opens go either through OpenAndWait or through BeginOpen and the OnOpened signal.
 * A file can also be prepared with prepareNext while another plays and taken over by the next
 * open. Top-level windows are listed through Xlib to show that a prepared file opens none.
 */
#include "platform/localpath.h"
#include "platform/mediaplayer.h"
#include "platform/outputstage.h"
#include "support/fixtures.h"
#include "support/opened.h"
#include "support/shownimage.h"
#include "support/xserver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <X11/Xlib.h>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

// The exact text Play, Stop and Length throw as MediaPlayerError when nothing is open. It is
// compared after decoding what() as UTF-8.
const QString NoDevice = QStringLiteral("MCI ﾃﾞﾊﾞｲｽがありません");

// A black widget like the stage's movie area.
std::unique_ptr<QWidget> blackDisplay(int width, int height) {
    // A black window-role palette with auto-fill makes every pixel the player does not paint read
    // pure black, which the pixel checks treat as empty.
    auto widget = std::make_unique<QWidget>();
    QPalette black = widget->palette();
    black.setColor(QPalette::Window, Qt::black);
    widget->setPalette(black);
    widget->setAutoFillBackground(true);
    widget->resize(width, height);
    widget->show();
    // Waits until the window is exposed so ShownImage reads a mapped window. A timeout only warns,
    // and the pixel checks then fail with their own message.
    if (!QTest::qWaitForWindowExposed(widget.get()))
        qWarning("a display was not shown");
    return widget;
}

// Returns a value, so QVERIFY cannot be used. It is also called from _data functions, and qFatal
// ends the whole run if a fixture cannot be made.
QString fixture(FixtureKind kind) {
    const QString path = Fixture(kind);
    if (path.isEmpty())
        qFatal("a fixture could not be made");
    return path;
}

// Per-channel absolute difference, with alpha ignored. For example, (200, 10, 10) against (191, 0,
// 0) with tolerance 16 passes, because every difference is at most 10.
bool near(QRgb pixel, const QColor& expected, int tolerance) {
    return std::abs(qRed(pixel) - expected.red()) <= tolerance &&
           std::abs(qGreen(pixel) - expected.green()) <= tolerance &&
           std::abs(qBlue(pixel) - expected.blue()) <= tolerance;
}

// Opens the fixture in the player showing on the display, scaled to the rectangle.
void openOn(TMediaPlayer& player, FixtureKind kind, QWidget* display, const QRect& rect) {
    // The display is set before the open and the rectangle after it, because the open resets
    // DisplayRect to the movie's natural size.
    player.setFileName(fixture(kind));
    player.setDisplay(display);
    OpenAndWait(player);
    // A failed QVERIFY returns only from this helper. The caller carries on, with the test already
    // marked failed.
    QVERIFY2(!player.failure(), qPrintable(player.failure().text));
    player.setDisplayRect(rect);
}

// Plays and waits until frames painted after the start have shown the movie going on. On a loaded
// machine a short movie may reach its end with its frames coalesced into fewer paints; its last
// frame painted then is enough.
void playUntilPainted(TMediaPlayer& player, int frames = 3) {
    // Both spies exist before Play, so no paint or end emitted in between is missed.
    QSignalSpy painted(&player, &TMediaPlayer::framePainted);
    QSignalSpy ended(&player, &TMediaPlayer::OnNotify);
    player.setNotify(true);
    player.Play();
    // Either enough paints, or the movie ended after at least one paint.
    QTRY_VERIFY_WITH_TIMEOUT(painted.count() >= frames || (!ended.isEmpty() && !painted.isEmpty()),
                             5000);
}

// Opens in the background, as a playlist run does, and waits for the answer.
void beginOpenOn(TMediaPlayer& player, const QString& path, QWidget* display) {
    // The spy is made before BeginOpen so an early OnOpened is still counted. Exactly one answer
    // is expected.
    QSignalSpy opened(&player, &TMediaPlayer::OnOpened);
    player.setFileName(path);
    player.setDisplay(display);
    player.BeginOpen();
    QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, 11000);
}

// The top-level windows the X server shows, by id; empty on other platforms.
QList<unsigned long> viewableTopLevels() {
    // nativeInterface gives null when the platform is not X11, and the list is then empty, so
    // window comparisons trivially agree.
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    QList<unsigned long> viewable;
    if (!display)
        return viewable;
    // root and parent are required out-parameters and are not used afterwards.
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // XQueryTree returns zero on failure, and the empty list is returned without touching
    // children.
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return viewable;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable)
            viewable << children[i];
    }
    // The children array is allocated by Xlib and released with XFree.
    XFree(children);
    return viewable;
}

} // namespace

class TestMediaPlayer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensEachFixture_data();
    void opensEachFixture();
    void brokenFilesFailCleanly_data();
    void brokenFilesFailCleanly();
    void failureNamesTheFileAndTheMissingDecoder();
    void specialFilesAreRefusedUnopened_data();
    void specialFilesAreRefusedUnopened();
    void withoutDeviceRaises();
    void opensANameThatIsNotUtf8();
    void notifiesOnceAtTheEnd();
    void notifiesOnceAfterStop();
    void notifiesOnceWhenClosed();
    void notifiesOnceWhenAnotherFileOpens();
    void supersededPlayNotifiesAtOnce();
    void playWithoutNotifyIsSilent();
    void destroyedPlayerNeverNotifies();
    void twoPlayersPlayAtOnce();
    void checkerboardShowsExactBlocks_data();
    void checkerboardShowsExactBlocks();
    void fileOpenedAheadOpensAsAnyOther_data();
    void fileOpenedAheadOpensAsAnyOther();
    void fileOpenedAheadIsNeitherSeenNorHeard();
    void solidColourFillsTheRectangle();
    void periodCodecsShowTheirPicture_data();
    void periodCodecsShowTheirPicture();
    void displayChangesWhileOpen();
    void displayDestroyedWhilePlaying();
    void frameWatcherComesAndGoes();
    void turnedMovieShowsTurned_data();
    void turnedMovieShowsTurned();
    void unplayableFilesSayWhy_data();
    void unplayableFilesSayWhy();
    void fileChangedWhilePlaying_data();
    void fileChangedWhilePlaying();
};

// The tolerance is in milliseconds on Length. The MPEG fixtures are allowed 250 ms, the others 100
// ms.
void TestMediaPlayer::opensEachFixture_data() {
    QTest::addColumn<FixtureKind>("kind");
    QTest::addColumn<int>("tolerance");
    QTest::newRow("Motion JPEG AVI") << FixtureKind::MotionJpegAvi << 100;
    QTest::newRow("QuickTime MOV") << FixtureKind::QuickTimeMov << 100;
    QTest::newRow("MPEG-2 program stream") << FixtureKind::MpegProgram << 250;
    QTest::newRow("MPEG-1") << FixtureKind::Mpeg1Video << 250;
    QTest::newRow("Cinepak") << FixtureKind::Cinepak << 100;
    QTest::newRow("Microsoft Video 1") << FixtureKind::MsVideo1 << 100;
    QTest::newRow("Sorenson Video") << FixtureKind::SorensonVideo << 100;
    QTest::newRow("QuickTime RLE") << FixtureKind::QuickTimeRle << 100;
    QTest::newRow("checkerboard") << FixtureKind::Checkerboard << 100;
    QTest::newRow("solid colour") << FixtureKind::SolidColour << 100;
    QTest::newRow("audio only") << FixtureKind::AudioOnly << 100;
    QTest::newRow("video only") << FixtureKind::VideoOnly << 100;
    QTest::newRow("2:1 pixels") << FixtureKind::AnamorphicCheckerboard << 100;
    QTest::newRow("16:9 MPEG-2 of 4:3 pixels") << FixtureKind::AnamorphicMpeg << 250;
    QTest::newRow("FFmpeg's uncompressed RGB AVI") << FixtureKind::RawRgbAvi << 100;
}

// After an open, failure() must be false and its text empty. After Close, the player is not open
// and still reports no failure.
void TestMediaPlayer::opensEachFixture() {
    QFETCH(FixtureKind, kind);
    QFETCH(int, tolerance);
    const FixtureFacts facts = FixtureInfo(kind);
    TMediaPlayer player;
    player.setFileName(fixture(kind));
    OpenAndWait(player);
    QVERIFY2(!player.failure(), qPrintable(player.failure().text));
    QCOMPARE(player.failure().text, QString());
    QVERIFY(player.isOpen());
    // The natural rectangle comes from FixtureInfo's display size, which for the anamorphic
    // fixtures is not the coded frame size.
    QCOMPARE(player.DisplayRect(), QRect(QPoint(0, 0), facts.displaySize()));
    const int32_t length = player.Length();
    // Length is in milliseconds and is compared within the row's tolerance.
    QVERIFY2(std::abs(length - facts.lengthMs) <= tolerance, qPrintable(QString::number(length)));
    player.Close();
    QVERIFY(!player.isOpen());
    QVERIFY2(!player.failure(), qPrintable(player.failure().text));
}

void TestMediaPlayer::brokenFilesFailCleanly_data() {
    QTest::addColumn<QString>("path");
    // When false, the file may either open or fail, and both paths below are checked.
    QTest::addColumn<bool>("mustFail");
    QTest::newRow("missing file") << QStringLiteral("/nonexistent/movie.avi") << true;
    QTest::newRow("not a movie") << fixture(FixtureKind::NotAMovie) << true;
    QTest::newRow("truncated AVI") << fixture(FixtureKind::TruncatedAvi) << false;
    QTest::newRow("truncated MPEG") << fixture(FixtureKind::TruncatedMpeg) << false;
    // Opens, but holds nothing to show or hear.
    QTest::newRow("AVI cut at 2 KB") << fixture(FixtureKind::HeaderOnlyAvi) << true;
}

void TestMediaPlayer::brokenFilesFailCleanly() {
    QFETCH(QString, path);
    QFETCH(bool, mustFail);
    TMediaPlayer player;
    player.setFileName(path);
    QElapsedTimer clock;
    clock.start();
    OpenAndWait(player);
    // An open of a broken file must give up within 11 s rather than hang.
    QVERIFY(clock.elapsed() < 11000);
    if (mustFail)
        QVERIFY(player.failure());
    if (player.failure()) {
        // GStreamer's own text, not the fallback.
        QVERIFY(!player.failure().text.isEmpty());
        // A failure must carry GStreamer's own text, not the fallback used when there is no text.
        QVERIFY(player.failure().text != QStringLiteral("原因不明のｴﾗｰ"));
        QVERIFY(!player.isOpen());
        // A failed open leaves no device, so Play throws.
        QVERIFY_THROWS_EXCEPTION(MediaPlayerError, player.Play());
        return;
    }
    // Opened after all: whatever is there plays, and the play ends with one notification.
    QVERIFY(player.Length() >= 0);
    QSignalSpy notified(&player, &TMediaPlayer::OnNotify);
    player.setNotify(true);
    player.Play();
    QTRY_COMPARE_WITH_TIMEOUT(notified.count(), 1, 10000);
    player.Close();
    // Lets any notification Close might queue arrive before the count is checked, so Close adds
    // none.
    QTest::qWait(50);
    QCOMPARE(notified.count(), 1);
}

// The box tells which file failed and, for a codec without a decoder here, which decoder is
// missing, before GStreamer's own text.
void TestMediaPlayer::failureNamesTheFileAndTheMissingDecoder() {
    QFile source(fixture(FixtureKind::VideoOnly));
    QVERIFY(source.open(QIODevice::ReadOnly));
    QByteArray movie = source.readAll();
    QVERIFY(movie.contains("MJPG"));
    // A codec nobody has a decoder for, and no sound to play instead.
    movie.replace("MJPG", "XKQZ");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("unknown codec.avi"));
    QFile unknown(path);
    QVERIFY(unknown.open(QIODevice::WriteOnly));
    unknown.write(movie);
    unknown.close();

    TMediaPlayer player;
    player.setFileName(path);
    OpenAndWait(player);
    QVERIFY(player.failure());
    const QStringList lines = player.failure().text.split(QLatin1Char('\n'));
    QVERIFY2(lines.size() >= 3, qPrintable(player.failure().text));
    // The first line names the file exactly as it was given.
    QCOMPARE(lines.at(0), QStringLiteral("ファイル: ") + path);
    // The second line lists the missing plug-in by the caps GStreamer could not decode.
    QVERIFY2(lines.at(1).startsWith(QStringLiteral("必要なプラグインがありません: ")) &&
                 lines.at(1).contains(QStringLiteral("video/x-avi-unknown")),
             qPrintable(lines.at(1)));
    QVERIFY(!lines.last().isEmpty());

    // The same player is reused, so the missing-plugin line from the previous open must not carry
    // over into this failure.
    player.setFileName(fixture(FixtureKind::NotAMovie));
    OpenAndWait(player);
    QVERIFY(player.failure().text.startsWith(QStringLiteral("ファイル: ") +
                                             fixture(FixtureKind::NotAMovie) + u'\n'));
    QVERIFY(!player.failure().text.contains(QStringLiteral("プラグイン")));
}

void TestMediaPlayer::specialFilesAreRefusedUnopened_data() {
    QTest::addColumn<QString>("path");
    // Relative names are made inside the temporary folder. The absolute device path is used as it
    // stands.
    QTest::newRow("a FIFO without a writer") << QStringLiteral("pipe.avi");
    QTest::newRow("a folder") << QStringLiteral("folder.avi");
    QTest::newRow("a device that never ends") << QStringLiteral("/dev/zero");
}

// Opening any of these would wait for ever (for a writer, for the end of the data): each is
// refused before it is opened, with a message that names it.
void TestMediaPlayer::specialFilesAreRefusedUnopened() {
    QFETCH(QString, path);
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.avi"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.avi")));
    // path is the QFETCH local copy, so it can be reassigned.
    if (!path.startsWith(QLatin1Char('/')))
        path = dir.filePath(path);

    TMediaPlayer player;
    player.setFileName(path);
    OpenAndWait(player);
    QCOMPARE(player.failure().kind, MediaFailure::Kind::Refused);
    QVERIFY2(player.failure().text.contains(path), qPrintable(player.failure().text));
    QVERIFY(!player.isOpen());
}

void TestMediaPlayer::opensANameThatIsNotUtf8() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Latin-1 and Shift-JIS names as older systems and cameras wrote them.
    const QByteArray name = QFile::encodeName(dir.path()) + "/caf\xE9 \x83\x66\x83\x82.avi";
    QFile source(fixture(FixtureKind::MotionJpegAvi));
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray movie = source.readAll();
    // fopen takes the bytes as they are, so the name on disk is exactly these bytes, not a
    // re-encoded QString. PathFromBytes then makes the name the player receives.
    std::FILE* copy = std::fopen(name.constData(), "wb");
    QVERIFY(copy);
    QCOMPARE(std::fwrite(movie.constData(), 1, movie.size(), copy), std::size_t(movie.size()));
    std::fclose(copy);

    TMediaPlayer player;
    player.setFileName(PathFromBytes(name));
    OpenAndWait(player);
    QVERIFY2(!player.failure(), qPrintable(player.failure().text));
    // The Motion JPEG fixture's natural size proves the renamed copy really opened.
    QCOMPARE(player.DisplayRect(), QRect(0, 0, 160, 120));
    player.Close();
}

void TestMediaPlayer::withoutDeviceRaises() {
    TMediaPlayer player;
    // Two rounds: first on a fresh player, then again after a file was opened and closed, so Close
    // returns the player to the same no-device state.
    for (int round = 0; round < 2; ++round) {
        try {
            player.Play();
            QFAIL("Play did not raise");
        } catch (const MediaPlayerError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), NoDevice);
        }
        try {
            player.Stop();
            QFAIL("Stop did not raise");
        } catch (const MediaPlayerError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), NoDevice);
        }
        try {
            player.Length();
            QFAIL("Length did not raise");
        } catch (const MediaPlayerError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), NoDevice);
        }
        player.Close(); // nothing to close: no error
        QVERIFY2(!player.failure(), qPrintable(player.failure().text));
        // With no device, the display rectangle is empty.
        QCOMPARE(player.DisplayRect(), QRect(0, 0, 0, 0));
        // Again after a device was opened and closed.
        player.setFileName(fixture(FixtureKind::VideoOnly));
        OpenAndWait(player);
        QVERIFY2(!player.failure(), qPrintable(player.failure().text));
        player.Close();
    }
}

void TestMediaPlayer::notifiesOnceAtTheEnd() {
    TMediaPlayer player;
    player.setFileName(fixture(FixtureKind::MotionJpegAvi));
    OpenAndWait(player);
    QVERIFY2(!player.failure(), qPrintable(player.failure().text));
    QSignalSpy notified(&player, &TMediaPlayer::OnNotify);
    player.setNotify(true);
    QElapsedTimer clock;
    clock.start();
    player.Play();
    // Play does not block until the end.
    QVERIFY(clock.elapsed() < 500); // returns at once
    // The end is never emitted inside Play itself.
    QCOMPARE(notified.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(notified.count(), 1, 6000);
    // The end comes when the movie has played, by the clock, not when it was decoded.
    QVERIFY2(clock.elapsed() >= 1800, qPrintable(QString::number(clock.elapsed())));
    // The notification's argument is the play's id, and it equals lastPlay.
    QCOMPARE(notified.at(0).at(0).value<quint64>(), player.lastPlay());
    QVERIFY(player.lastPlay() != 0);
    // A further 300 ms with no second notification: the end is reported once.
    QTest::qWait(300);
    QCOMPARE(notified.count(), 1);
    // At the end, without rewind, another play ends at once.
    player.Play();
    // Play at the end, with no rewind, ends within a second and carries the new id.
    QTRY_COMPARE_WITH_TIMEOUT(notified.count(), 2, 1000);
    QCOMPARE(notified.at(1).at(0).value<quint64>(), player.lastPlay());
}

void TestMediaPlayer::notifiesOnceAfterStop() {
    TMediaPlayer player;
    player.setFileName(fixture(FixtureKind::MotionJpegAvi));
    OpenAndWait(player);
    QSignalSpy notified(&player, &TMediaPlayer::OnNotify);
    player.setNotify(true);
    player.Play();
    // The id is kept, because a later Play changes lastPlay.
    const quint64 play = player.lastPlay();
    QTest::qWait(300);
    player.Stop();
    QCOMPARE(notified.count(), 0); // queued, not emitted inside Stop
    QTRY_COMPARE(notified.count(), 1);
    QCOMPARE(notified.at(0).at(0).value<quint64>(), play);
    // Stopped: the end of the file never comes, so nothing more.
    QTest::qWait(2200);
    QCOMPARE(notified.count(), 1);
    // Play goes on from where it stopped and ends with its own notification.
    player.Play();
    QTRY_COMPARE_WITH_TIMEOUT(notified.count(), 2, 4000);
    // The resumed play ends with a new id, not the stopped one.
    QVERIFY(notified.at(1).at(0).value<quint64>() != play);
}

// Close during play ends the play once, and lastPlay still holds its id after Close.
void TestMediaPlayer::notifiesOnceWhenClosed() {
    TMediaPlayer player;
    player.setFileName(fixture(FixtureKind::MotionJpegAvi));
    OpenAndWait(player);
    QSignalSpy notified(&player, &TMediaPlayer::OnNotify);
    player.setNotify(true);
    player.Play();
    QTest::qWait(200);
    player.Close();
    QTRY_COMPARE(notified.count(), 1);
    QCOMPARE(notified.at(0).at(0).value<quint64>(), player.lastPlay());
    QTest::qWait(2200);
    QCOMPARE(notified.count(), 1);
}

// Opening another file ends the running play once, with its own id. The new file's open must still
// succeed.
void TestMediaPlayer::notifiesOnceWhenAnotherFileOpens() {
    TMediaPlayer player;
    player.setFileName(fixture(FixtureKind::MotionJpegAvi));
    OpenAndWait(player);
    QSignalSpy notified(&player, &TMediaPlayer::OnNotify);
    player.setNotify(true);
    player.Play();
    const quint64 first = player.lastPlay();
    QTest::qWait(200);
    player.setFileName(fixture(FixtureKind::VideoOnly));
    OpenAndWait(player);
    QVERIFY2(!player.failure(), qPrintable(player.failure().text));
    QTRY_COMPARE(notified.count(), 1);
    QCOMPARE(notified.at(0).at(0).value<quint64>(), first);
    QTest::qWait(2200);
    QCOMPARE(notified.count(), 1);
}

// Notify is never set here, yet both plays report. A second Play during the first ends the first
// at once with the first id, and the second then runs to the end.
void TestMediaPlayer::supersededPlayNotifiesAtOnce() {
    TMediaPlayer player;
    player.setFileName(fixture(FixtureKind::MotionJpegAvi));
    OpenAndWait(player);
    QSignalSpy notified(&player, &TMediaPlayer::OnNotify);
    player.Play();
    const quint64 first = player.lastPlay();
    player.Play();
    const quint64 second = player.lastPlay();
    QVERIFY(second != first);
    QTRY_COMPARE(notified.count(), 1);
    QCOMPARE(notified.at(0).at(0).value<quint64>(), first);
    QTRY_COMPARE_WITH_TIMEOUT(notified.count(), 2, 6000);
    QCOMPARE(notified.at(1).at(0).value<quint64>(), second);
}

// The fixture lasts 1 s, so the 1.5 s wait covers its end.
void TestMediaPlayer::playWithoutNotifyIsSilent() {
    TMediaPlayer player;
    player.setFileName(fixture(FixtureKind::Checkerboard)); // 1 s
    OpenAndWait(player);
    QSignalSpy notified(&player, &TMediaPlayer::OnNotify);
    player.setNotify(false);
    player.Play();
    // A play started with notify off gets id 0.
    QCOMPARE(player.lastPlay(), quint64(0));
    QTest::qWait(1500);
    player.Stop();
    player.Close();
    QTest::qWait(50);
    // Nothing is reported at the end, at Stop or at Close.
    QCOMPARE(notified.count(), 0);
}

void TestMediaPlayer::destroyedPlayerNeverNotifies() {
    QObject receiver;
    int calls = 0;
    {
        TMediaPlayer player;
        // The receiver outlives the player, so the connection would still deliver anything emitted
        // from destruction or queued before it.
        QObject::connect(&player, &TMediaPlayer::OnNotify, &receiver, [&calls] { ++calls; });
        player.setFileName(fixture(FixtureKind::MotionJpegAvi));
        OpenAndWait(player);
        player.setNotify(true);
        player.Play();
        QTest::qWait(100);
    }
    // Time for anything queued by the destruction to arrive. None must.
    QTest::qWait(100);
    QCOMPARE(calls, 0);
}

// One player draws video while another plays sound only, and a third opens a file meanwhile. The
// probe must get its own natural size, and both plays must end.
void TestMediaPlayer::twoPlayersPlayAtOnce() {
    TMediaPlayer first;
    TMediaPlayer second;
    auto display = blackDisplay(320, 240);
    openOn(first, FixtureKind::MotionJpegAvi, display.get(), QRect(0, 0, 160, 120));
    second.setFileName(fixture(FixtureKind::AudioOnly));
    OpenAndWait(second);
    QVERIFY2(!second.failure(), qPrintable(second.failure().text));
    QSignalSpy firstDone(&first, &TMediaPlayer::OnNotify);
    QSignalSpy secondDone(&second, &TMediaPlayer::OnNotify);
    // A probe of a third file while both play.
    first.Play();
    second.Play();
    TMediaPlayer probe;
    probe.setFileName(fixture(FixtureKind::QuickTimeMov));
    OpenAndWait(probe);
    QVERIFY2(!probe.failure(), qPrintable(probe.failure().text));
    QCOMPARE(probe.DisplayRect(), QRect(0, 0, 176, 144));
    probe.Close();
    QTRY_COMPARE_WITH_TIMEOUT(firstDone.count(), 1, 6000);
    QTRY_COMPARE_WITH_TIMEOUT(secondDone.count(), 1, 6000);
}

// Each size is the rectangle on a 640 x 480 display. Everything outside it must stay black.
void TestMediaPlayer::checkerboardShowsExactBlocks_data() {
    QTest::addColumn<FixtureKind>("kind");
    QTest::addColumn<QSize>("size");
    // Looked at paused, right after the open, where another movie was shown on the display before.
    QTest::addColumn<bool>("pausedAfterAnother");
    QTest::newRow("factor 4") << FixtureKind::Checkerboard << QSize(640, 480) << false;
    QTest::newRow("factor 3") << FixtureKind::Checkerboard << QSize(480, 360) << false;
    QTest::newRow("factor 1") << FixtureKind::Checkerboard << QSize(160, 120) << false;
    QTest::newRow("2:1 pixels at display size")
        << FixtureKind::AnamorphicCheckerboard << QSize(320, 120) << false;
    QTest::newRow("2:1 pixels at twice display size")
        << FixtureKind::AnamorphicCheckerboard << QSize(640, 240) << false;
    QTest::newRow("factor 4, paused, after another movie at that size")
        << FixtureKind::Checkerboard << QSize(640, 480) << true;
}

// Whole-number factors with exact colour equality, so the scaling must repeat each frame pixel
// into a block with no blending.
void TestMediaPlayer::checkerboardShowsExactBlocks() {
    QFETCH(FixtureKind, kind);
    QFETCH(QSize, size);
    QFETCH(bool, pausedAfterAnother);
    // Each frame pixel is a block of this many display pixels.
    const int blockX = size.width() / FixtureInfo(kind).width;
    const int blockY = size.height() / FixtureInfo(kind).height;
    const QRgb colours[2] = {FixtureCheckerColours[0].rgb(), FixtureCheckerColours[1].rgb()};
    // The first pixel that is not as it must be, or nothing.
    const auto wrongPixel = [&](const QImage& image) -> QString {
        // The whole display must be captured. Otherwise the pixel scan below would compare the
        // wrong area.
        if (image.size() != QSize(640, 480))
            return QStringLiteral("the display shows %1 x %2")
                .arg(image.width())
                .arg(image.height());
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                const QRgb expected = x < size.width() && y < size.height()
                                          ? colours[(x / blockX + y / blockY) % 2]
                                          : qRgb(0, 0, 0);
                if (image.pixel(x, y) != expected)
                    return QStringLiteral("pixel %1, %2 is %3, not %4")
                        .arg(x)
                        .arg(y)
                        .arg(image.pixel(x, y), 8, 16)
                        .arg(expected, 8, 16);
            }
        }
        return {};
    };
    auto display = blackDisplay(640, 480);
    TMediaPlayer player;
    // A solid-colour movie is opened and closed on the same display first, so nothing of it may
    // remain when the checkerboard is shown.
    if (pausedAfterAnother) {
        openOn(player, FixtureKind::SolidColour, display.get(), QRect(QPoint(0, 0), size));
        player.Close();
    }
    openOn(player, kind, display.get(), QRect(QPoint(0, 0), size));
    if (pausedAfterAnother) {
        // Not played: the checkerboard must appear from the open alone. The check is retried
        // because the paint arrives later.
        QTRY_VERIFY_WITH_TIMEOUT(wrongPixel(ShownImage(display.get())).isEmpty(), 3000);
    } else {
        // Played until painted, then checked once.
        playUntilPainted(player);
        const QString wrong = wrongPixel(ShownImage(display.get()));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
    player.Close();
}

// ahead is the file given to prepareNext, and opened is the file opened afterwards. When they are
// the same, both use one path.
void TestMediaPlayer::fileOpenedAheadOpensAsAnyOther_data() {
    QTest::addColumn<FixtureKind>("ahead");
    QTest::addColumn<FixtureKind>("opened");
    QTest::addColumn<QSize>("size");
    QTest::newRow("taken over, factor 4")
        << FixtureKind::Checkerboard << FixtureKind::Checkerboard << QSize(640, 480);
    QTest::newRow("taken over, factor 1")
        << FixtureKind::Checkerboard << FixtureKind::Checkerboard << QSize(160, 120);
    QTest::newRow("another file opened instead")
        << FixtureKind::SolidColour << FixtureKind::Checkerboard << QSize(320, 240);
    QTest::newRow("a file that is no movie")
        << FixtureKind::NotAMovie << FixtureKind::NotAMovie << QSize(320, 240);
}

// A run opens the next row's movie while the one before plays, and takes it over at its open:
// the movie shows as exactly, plays and ends as it would have without; a file that fails fails at
// its open with the same words.
void TestMediaPlayer::fileOpenedAheadOpensAsAnyOther() {
    QFETCH(FixtureKind, ahead);
    QFETCH(FixtureKind, opened);
    QFETCH(QSize, size);
    QTemporaryDir dir;
    // Copies, so that the open can tell the file opened ahead from the file on the disk.
    const auto copyOf = [&dir](FixtureKind kind, const QString& name) {
        const QString path = dir.filePath(name);
        QFile::copy(fixture(kind), path);
        return path;
    };
    const QString aheadPath = copyOf(ahead, QStringLiteral("ahead.mov"));
    const QString openedPath =
        ahead == opened ? aheadPath : copyOf(opened, QStringLiteral("opened.mov"));

    auto display = blackDisplay(640, 480);
    TMediaPlayer player;
    // The first movie plays while the next file is prepared. It is given a second, then closed
    // with keepPicture set, and the next open then takes over the prepared file.
    openOn(player, FixtureKind::SolidColour, display.get(), QRect(QPoint(0, 0), size));
    player.setNotify(true);
    player.Play();
    player.prepareNext(aheadPath);
    QTest::qWait(1000);
    player.setKeepPicture(true);
    player.Close();

    // For the file that is no movie, a fresh player's failure text is the reference the taken-over
    // open must match word for word. For movies it stays empty, and the open must report no
    // failure.
    QString plainFailure;
    if (opened == FixtureKind::NotAMovie) {
        TMediaPlayer plain;
        plain.setFileName(openedPath);
        OpenAndWait(plain);
        plainFailure = plain.failure().text;
        QVERIFY(!plainFailure.isEmpty());
    } else if (ahead == opened) {
        // Only the file opened ahead can still be played.
        QVERIFY(QFile::rename(aheadPath, aheadPath + QStringLiteral(".gone")));
    }
    // Opens in the background, as a run does.
    beginOpenOn(player, openedPath, display.get());
    QCOMPARE(player.failure().text, plainFailure);
    if (!plainFailure.isEmpty()) {
        QVERIFY(!player.isOpen());
        return;
    }
    player.setDisplayRect(QRect(QPoint(0, 0), size));
    // One factor serves both axes, because every row uses the square-pixel checkerboard.
    const int block = size.width() / FixtureInfo(opened).width;
    const auto exact = [&](const QImage& image) {
        // Every seventh row and fifth column keeps the retried check cheap, while still crossing
        // every block edge at factors of 4 or less.
        for (int y = 0; y < 480; y += 7) {
            for (int x = 0; x < 640; x += 5) {
                const QRgb expected = x < size.width() && y < size.height()
                                          ? FixtureCheckerColours[(x / block + y / block) % 2].rgb()
                                          : qRgb(0, 0, 0);
                if (image.pixel(x, y) != expected)
                    return false;
            }
        }
        return true;
    };
    // The picture must show before Play.
    QTRY_VERIFY_WITH_TIMEOUT(exact(ShownImage(display.get())), 3000);
    QSignalSpy ended(&player, &TMediaPlayer::OnNotify);
    player.setNotify(true);
    player.Play();
    // The taken-over movie ends with one notification, with no failure, and its picture is still
    // exact afterwards.
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 5000);
    QVERIFY2(!player.failure(), qPrintable(player.failure().text));
    QVERIFY(exact(ShownImage(display.get())));
    player.Close();
}

// While one movie plays, the file opened ahead shows nothing, not even a window of its own, and
// makes no sound.
void TestMediaPlayer::fileOpenedAheadIsNeitherSeenNorHeard() {
    auto display = blackDisplay(320, 240);
    // Taken after the display is shown, so only windows mapped later can differ.
    const QList<unsigned long> windows = viewableTopLevels();
    TMediaPlayer player;
    openOn(player, FixtureKind::VideoOnly, display.get(), QRect(0, 0, 320, 240));
    player.Play();
    // Clears the peaks gathered so far. The playing fixture has no sound, so any level after this
    // comes from the prepared file.
    OutputStage::instance().takePeaks();
    // A movie with a picture and a loud sound.
    player.prepareNext(fixture(FixtureKind::MotionJpegAvi));
    QElapsedTimer clock;
    clock.start();
    // Peaks and windows are polled every 50 ms for 1.5 s.
    while (clock.elapsed() < 1500) {
        QTest::qWait(50);
        const OutputStage::Peaks peaks = OutputStage::instance().takePeaks();
        QCOMPARE(peaks.left, 0);
        QCOMPARE(peaks.right, 0);
        QCOMPARE(viewableTopLevels(), windows);
    }
    player.Close();
}

void TestMediaPlayer::solidColourFillsTheRectangle() {
    auto display = blackDisplay(320, 240);
    TMediaPlayer player;
    // 160 x 120 into 200 x 150: not a whole multiple, drawn smoothly.
    const QRect rect(50, 40, 200, 150);
    openOn(player, FixtureKind::SolidColour, display.get(), rect);
    QCOMPARE(player.DisplayRect(), rect);
    playUntilPainted(player);
    // Read before Close, because closing can clear the display.
    const QImage image = ShownImage(display.get());
    player.Close();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (rect.contains(x, y)) {
                if (!near(pixel, FixtureSolidColour, 16))
                    QFAIL(qPrintable(QStringLiteral("inside: pixel %1, %2 is %3")
                                         .arg(x)
                                         .arg(y)
                                         .arg(pixel, 8, 16)));
            } else if (pixel != qRgb(0, 0, 0)) {
                QFAIL(qPrintable(
                    QStringLiteral("outside: pixel %1, %2 is %3").arg(x).arg(y).arg(pixel, 8, 16)));
            }
        }
    }
}

void TestMediaPlayer::periodCodecsShowTheirPicture_data() {
    QTest::addColumn<FixtureKind>("kind");
    QTest::newRow("Motion JPEG AVI") << FixtureKind::MotionJpegAvi;
    QTest::newRow("QuickTime Photo-JPEG") << FixtureKind::QuickTimeMov;
    QTest::newRow("MPEG-2 program stream") << FixtureKind::MpegProgram;
    QTest::newRow("MPEG-1 with layer II") << FixtureKind::Mpeg1Video;
    QTest::newRow("Cinepak") << FixtureKind::Cinepak;
    QTest::newRow("Microsoft Video 1") << FixtureKind::MsVideo1;
    QTest::newRow("Sorenson Video") << FixtureKind::SorensonVideo;
    QTest::newRow("QuickTime RLE") << FixtureKind::QuickTimeRle;
    QTest::newRow("16:9 MPEG-2 of 4:3 pixels") << FixtureKind::AnamorphicMpeg;
}

// At twice the display size: the bars where the display size puts them, every row twice.
void TestMediaPlayer::periodCodecsShowTheirPicture() {
    QFETCH(FixtureKind, kind);
    // The display is exactly the rectangle's size, so the readback holds only the picture.
    const QRect rect(QPoint(0, 0), FixtureInfo(kind).displaySize() * 2);
    auto display = blackDisplay(rect.width(), rect.height());
    TMediaPlayer player;
    openOn(player, kind, display.get(), rect);
    playUntilPainted(player, 4);
    const QImage image = ShownImage(display.get());
    player.Close();
    // The seven bars across the top: which of red, green and blue each one has.
    static const bool bars[7][3] = {{1, 1, 1}, {1, 1, 0}, {0, 1, 1}, {0, 1, 0},
                                    {1, 0, 1}, {1, 0, 0}, {0, 0, 1}};
    for (int bar = 0; bar < 7; ++bar) {
        // Each bar is sampled at its centre, a quarter of the way down. For example, at a width of
        // 320, bar 0 is read at x 22 and bar 6 at x 297.
        const QRgb pixel = image.pixel((2 * bar + 1) * rect.width() / 14, rect.height() / 4);
        const int channels[3] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
        for (int c = 0; c < 3; ++c) {
            // A channel counts as on at 130 or more and off at 80 or less. Anything between fails
            // either way.
            const bool ok = bars[bar][c] ? channels[c] >= 130 : channels[c] <= 80;
            if (!ok)
                QFAIL(qPrintable(QStringLiteral("bar %1 shows %2").arg(bar).arg(pixel, 8, 16)));
        }
    }
    // The height is twice the display height and so even, which keeps y + 1 inside the image. Each
    // pair of rows must match exactly.
    for (int y = 0; y < rect.height(); y += 2) {
        for (int x = 0; x < rect.width(); ++x) {
            if (image.pixel(x, y) != image.pixel(x, y + 1))
                QFAIL(qPrintable(
                    QStringLiteral("rows %1 and %2 differ at %3").arg(y).arg(y + 1).arg(x)));
        }
    }
}

void TestMediaPlayer::displayChangesWhileOpen() {
    auto first = blackDisplay(160, 120);
    auto second = blackDisplay(160, 120);
    // Side by side, so that neither covers the other on an X server.
    second->move(first->frameGeometry().right() + 20, 0);
    TMediaPlayer player;
    openOn(player, FixtureKind::Checkerboard, first.get(), QRect(0, 0, 160, 120));
    playUntilPainted(player);
    player.setDisplay(second.get());
    // Made after setDisplay, so only paints after the switch are counted.
    QSignalSpy painted(&player, &TMediaPlayer::framePainted);
    QTRY_VERIFY(painted.count() >= 2);
    const QImage shown = ShownImage(second.get());
    QCOMPARE(shown.pixel(0, 0), FixtureCheckerColours[0].rgb());
    // The first display no longer shows the movie.
    const QImage left = ShownImage(first.get());
    // The display the movie left is back to black.
    QCOMPARE(left.pixel(0, 0), qRgb(0, 0, 0));
    player.Close();
    const QImage closed = ShownImage(second.get());
    // Close clears the new display too.
    QCOMPARE(closed.pixel(0, 0), qRgb(0, 0, 0));
}

// The window the picture was drawn into goes with its display while frames still come: the
// program goes on (on an X server the sink's requests on the gone window fail, and must not end
// it), and the next movie plays on another display.
// Whoever watches the frames may stop by the handle of its connection, in the middle of a play,
// and start again: the player goes on and reports frames only while watched.
void TestMediaPlayer::frameWatcherComesAndGoes() {
    auto display = blackDisplay(320, 240);
    TMediaPlayer player;
    openOn(player, FixtureKind::MotionJpegAvi, display.get(), QRect(0, 0, 320, 240));
    int frames = 0;
    // The handle is kept so that exactly this connection can be removed while the player keeps its
    // own.
    QMetaObject::Connection watcher =
        connect(&player, &TMediaPlayer::framePainted, this, [&frames] { ++frames; });
    QSignalSpy ended(&player, &TMediaPlayer::OnNotify);
    player.setNotify(true);
    player.Play();
    QTRY_VERIFY_WITH_TIMEOUT(frames >= 3, 5000);
    QVERIFY(disconnect(watcher));
    // A pause with no watcher before the count is noted.
    QTest::qWait(200);
    const int seen = frames;
    watcher = connect(&player, &TMediaPlayer::framePainted, this, [&frames] { ++frames; });
    // Either a frame was counted after the reconnection, or the movie ended during the gap.
    QTRY_VERIFY_WITH_TIMEOUT(frames > seen || !ended.isEmpty(), 5000);
    // The play still ends exactly once, watched or not.
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 5000);
    QVERIFY(disconnect(watcher));
    player.Close();
}

void TestMediaPlayer::displayDestroyedWhilePlaying() {
    TMediaPlayer player;
    {
        // The widget is destroyed when the block ends, while the movie is still playing into it.
        auto gone = blackDisplay(160, 120);
        openOn(player, FixtureKind::MotionJpegAvi, gone.get(), QRect(0, 0, 160, 120));
        playUntilPainted(player, 2);
    }
    // Lets frames arrive for the destroyed window before Close.
    QTest::qWait(300);
    player.Close();
    auto next = blackDisplay(160, 120);
    openOn(player, FixtureKind::Checkerboard, next.get(), QRect(0, 0, 160, 120));
    playUntilPainted(player);
    // Retried until the new display shows the first checker colour at its origin.
    QTRY_COMPARE(ShownImage(next.get()).pixel(0, 0), FixtureCheckerColours[0].rgb());
    player.Close();
}

void TestMediaPlayer::turnedMovieShowsTurned_data() {
    QTest::addColumn<FixtureKind>("kind");
    QTest::addColumn<QSize>("natural");
    // Where the left-most (white) and the right-most top (blue) bars of the recorded picture show.
    QTest::addColumn<QPoint>("whiteAt");
    QTest::addColumn<QPoint>("blueAt");
    // natural is the turned size. The two points are sample spots near the corners where the
    // recorded top bars land after turning.
    QTest::newRow("90 degrees left")
        << FixtureKind::TurnedLeft << QSize(240, 320) << QPoint(10, 314) << QPoint(10, 5);
    QTest::newRow("180 degrees") << FixtureKind::TurnedOver << QSize(320, 240) << QPoint(314, 229)
                                 << QPoint(5, 229);
    QTest::newRow("90 degrees right")
        << FixtureKind::TurnedRight << QSize(240, 320) << QPoint(229, 5) << QPoint(229, 314);
}

// A movie with a display rotation has the turned size as its natural size and shows turned.
void TestMediaPlayer::turnedMovieShowsTurned() {
    QFETCH(FixtureKind, kind);
    QFETCH(QSize, natural);
    QFETCH(QPoint, whiteAt);
    QFETCH(QPoint, blueAt);
    auto display = blackDisplay(320, 320);
    TMediaPlayer player;
    player.setFileName(fixture(kind));
    player.setDisplay(display.get());
    OpenAndWait(player);
    QVERIFY2(!player.failure(), qPrintable(player.failure().text));
    // The open reports the turned size as the natural rectangle.
    QCOMPARE(player.DisplayRect(), QRect(QPoint(0, 0), natural));
    playUntilPainted(player, 1);
    const QImage image = ShownImage(display.get());
    player.Close();
    const QColor white(191, 191, 191);
    const QColor blue(0, 0, 191);
    // Tolerances of 48 and 40 around the 191 levels allow for decoding and scaling.
    QVERIFY2(near(image.pixel(whiteAt), white, 48),
             qPrintable(QString::number(image.pixel(whiteAt), 16)));
    QVERIFY2(near(image.pixel(blueAt), blue, 40),
             qPrintable(QString::number(image.pixel(blueAt), 16)));
    // Nothing of the picture beyond its turned size.
    if (natural.width() < 320)
        QCOMPARE(image.pixel(natural.width() + 2, 10), qRgb(0, 0, 0));
}

void TestMediaPlayer::unplayableFilesSayWhy_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<MediaFailure::Kind>("kind");
    QTest::newRow("missing file") << QStringLiteral("/nonexistent/movie.avi")
                                  << QStringLiteral("ファイルが見つかりません")
                                  << MediaFailure::Kind::Unreadable;
    // A file not even the superuser may read, where the tests run as root.
    QTest::newRow("no permission")
        << (geteuid() == 0 ? QStringLiteral("/proc/sys/vm/compact_memory")
                           : QStringLiteral("unreadable"))
        << QStringLiteral("このファイルを読む権限がありません") << MediaFailure::Kind::Unreadable;
    QTest::newRow("empty file") << QStringLiteral("empty")
                                << QStringLiteral("このファイルは空です (0 バイト)。"
                                                  "再生できる映像も音声もありません")
                                << MediaFailure::Kind::NothingPlayable;
    QTest::newRow("still image named .avi")
        << fixture(FixtureKind::StillImage)
        << QStringLiteral("このファイルは静止画で、ムービーではありません。"
                          "再生できる映像も音声もありません")
        << MediaFailure::Kind::NothingPlayable;
}

// The file is named once, on the first line, and the second says why in a sentence of its own.
void TestMediaPlayer::unplayableFilesSayWhy() {
    QFETCH(QString, path);
    QFETCH(QString, reason);
    QFETCH(MediaFailure::Kind, kind);
    QTemporaryDir dir;
    // Relative names are created in the temporary folder with .avi added. Absolute paths are used
    // as they are.
    if (!path.startsWith(u'/')) {
        const QString made = dir.filePath(path + QStringLiteral(".avi"));
        QFile file(made);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Four bytes, then every permission removed. The file is already open, so it is still
        // closed normally afterwards.
        if (path == QStringLiteral("unreadable")) {
            file.write("RIFF");
            file.setPermissions(QFileDevice::Permissions());
        }
        file.close();
        path = made;
    }
    TMediaPlayer player;
    player.setFileName(path);
    OpenAndWait(player);
    QCOMPARE(player.failure().kind, kind);
    QVERIFY(!player.isOpen());
    // The exact whole text: a label and the path, a newline, then the reason.
    QCOMPARE(player.failure().text, QStringLiteral("ファイル: ") + path + u'\n' + reason);
}

void TestMediaPlayer::fileChangedWhilePlaying_data() {
    QTest::addColumn<QString>("change");
    // said: the change must be reported as a failure before the movie's end.
    QTest::addColumn<bool>("said");
    QTest::newRow("cut to a third in place") << QStringLiteral("cut") << true;
    QTest::newRow("emptied in place") << QStringLiteral("emptied") << true;
    // The movie's own bytes stay whole in each of these: it plays to its end, and nothing is said.
    QTest::newRow("removed") << QStringLiteral("removed") << false;
    QTest::newRow("a shorter file put in its place") << QStringLiteral("replaced") << false;
    QTest::newRow("grown") << QStringLiteral("grown") << false;
}

// The 6 s movie's file changes 0.5 s into its play.
void TestMediaPlayer::fileChangedWhilePlaying() {
    QFETCH(QString, change);
    QFETCH(bool, said);
    QTemporaryDir dir;
    const QString movie = dir.filePath(QStringLiteral("movie.avi"));
    // The 6 s fixture, copied so it can be changed.
    QVERIFY(QFile::copy(fixture(FixtureKind::ColourSteps), movie));
    TMediaPlayer player;
    player.setFileName(movie);
    OpenAndWait(player);
    QVERIFY2(!player.failure(), qPrintable(player.failure().text));
    QSignalSpy notified(&player, &TMediaPlayer::OnNotify);
    player.setNotify(true);
    QElapsedTimer clock;
    clock.start();
    player.Play();
    QTest::qWait(500);
    QFile file(movie);
    if (change == QStringLiteral("cut")) {
        // Truncates the file the player is reading, in place.
        QVERIFY(file.resize(file.size() / 3));
    } else if (change == QStringLiteral("emptied")) {
        QVERIFY(file.resize(0));
    } else if (change == QStringLiteral("removed")) {
        // Only the name goes. A file still open keeps its bytes until it is closed.
        QVERIFY(file.remove());
    } else if (change == QStringLiteral("replaced")) {
        const QString other = dir.filePath(QStringLiteral("other.avi"));
        QVERIFY(QFile::copy(fixture(FixtureKind::MotionJpegAvi), other));
        // rename replaces the name in one step. The file the player already has open keeps its own
        // bytes.
        QVERIFY(std::rename(BytesOfPath(other).constData(), BytesOfPath(movie).constData()) == 0);
    } else {
        QVERIFY(file.open(QIODevice::Append));
        // Appends 100000 bytes past the movie's own data.
        QVERIFY(file.write(QByteArray(100000, 'x')) == 100000);
        file.close();
    }
    // Nine seconds covers the full 6 s play with room to spare.
    QTRY_COMPARE_WITH_TIMEOUT(notified.count(), 1, 9000);
    if (said) {
        // Reported well before the movie would have ended, at 5 s rather than 6 s.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(player.failure().text,
                 QStringLiteral("ファイル: ") + movie +
                     QStringLiteral("\nムービーファイルが再生中に短くなったため (別のファイルで"
                                    "上書きされたなど)、最後まで再生できませんでした。"));
        QCOMPARE(player.failure().kind, MediaFailure::Kind::CutShort);
        // Failed to its end: a play now ends at once.
        QCOMPARE(player.status(), MediaDevice::PlayerStatus::Failed);
    } else {
        // At least 5.5 s shows the movie ran nearly its full length.
        QVERIFY2(clock.elapsed() >= 5500, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(!player.failure(), qPrintable(player.failure().text));
        // A play that ran to its end leaves the status Ended.
        QCOMPARE(player.status(), MediaDevice::PlayerStatus::Ended);
    }
}

KESTRUNE_TEST_MAIN_ON_X_WHEN_ASKED(TestMediaPlayer)
#include "tst_mediaplayer.moc"
