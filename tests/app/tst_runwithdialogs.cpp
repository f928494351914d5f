// A playlist run with a dialog of the main window left open, on a real X server and a real sound
// server: the run goes on behind the dialog, each row on time, and the program idles while it
// waits for a blank instead of spinning.

#include "app/aboutbox.h"
#include "app/application.h"
#include "app/mainwin.h"
#include "app/startup.h"
#include "core/settingsstore.h"
#include "core/showstate.h"
#include "playback/blackwin.h"
#include "playlist/movielist.h"
#include "playlist/playlistrun.h"
#include "support/fixtures.h"
#include "support/modal.h"
#include "support/playlistwindow.h"
#include "support/pulseserver.h"
#include "support/testenv.h"
#include "support/xserver.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <sys/resource.h>

namespace {

// CPU time used by the whole process so far, in milliseconds.
double processCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

PlaylistItem movieRow(const QString& path) {
    return NewMovieItem(path, 2000, QSize(160, 120), QSize(320, 240), QPoint(0, 0), 50, 50);
}

} // namespace

class TestRunWithDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void nextRowAirsWhileADialogStaysOpen_data();
    void nextRowAirsWhileADialogStaysOpen();

private:
    std::unique_ptr<TestPulseServer> pulse_;
    QString pulseFailure_;
};

void TestRunWithDialogs::initTestCase() {
    // The sound goes to a real server, as on a desktop.
    pulse_ = TestPulseServer::start(&pulseFailure_);
    if (!pulse_)
        qWarning("no PulseAudio server, the fallback sink plays: %s", qPrintable(pulseFailure_));
}

void TestRunWithDialogs::nextRowAirsWhileADialogStaysOpen_data() {
    QTest::addColumn<QString>("dialog");
    QTest::newRow("options") << "options";
    QTest::newRow("about") << "about";
    QTest::newRow("playlist") << "playlist";
}

void TestRunWithDialogs::nextRowAirsWhileADialogStaysOpen() {
    QFETCH(QString, dialog);
    TestEnvironment env;
    env.writeSettings("[General]\nWinSizeX=320\nWinSizeY=240\nDirectDrawUse=0\nMovieAuto=0\n");
    const QString first = Fixture(FixtureKind::VideoOnly);
    const QString second = Fixture(FixtureKind::MotionJpegAvi);
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    KestruneWindows windows({});
    TMainWin& main = windows.main();
    PlaylistRun& run = windows.run();
    // Started without a file, the main window shows the About box first.
    OnNextModal([](QWidget* about) { static_cast<QDialog*>(about)->accept(); });
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QTRY_COMPARE(PendingModalActions(), 0);
    PauseModalPoller();

    QElapsedTimer clock;
    // When each movie started playing and ended, and whether a dialog was up then.
    QList<qint64> starts;
    QList<qint64> ends;
    QList<bool> dialogUpAtStart;
    double blankCpuMs = -1;
    qint64 blankMs = -1;
    double cpuAtBlank = 0;
    qint64 blankStartedAt = 0;
    connect(&windows.show(), &ShowState::playbackStateChanged, this,
            [&](TPlaybackState state, TPlaybackState previous) {
                if (state == Playing) {
                    starts << clock.elapsed();
                    dialogUpAtStart << (QApplication::activeModalWidget() != nullptr);
                } else if (previous == Playing) {
                    ends << clock.elapsed();
                }
                if (state == BlankHeld) {
                    // Measured once the movie before is wholly closed.
                    QTimer::singleShot(500, this, [&] {
                        cpuAtBlank = processCpuMs();
                        blankStartedAt = clock.elapsed();
                    });
                } else if (previous == BlankHeld) {
                    blankCpuMs = processCpuMs() - cpuAtBlank;
                    blankMs = clock.elapsed() - blankStartedAt;
                }
            });
    // The dialog opens while the first movie plays and stays open until the run is over.
    bool opened = false;
    connect(&windows.show(), &ShowState::playbackStateChanged, this, [&](TPlaybackState state) {
        if (state != Playing || opened)
            return;
        opened = true;
        QTimer::singleShot(200, &main, [&] {
            if (dialog == QLatin1String("options"))
                main.option1Click();
            else if (dialog == QLatin1String("about"))
                main.About1Click();
            else
                main.List1Click();
        });
    });
    QSignalSpy finished(&run, &PlaylistRun::finished);
    connect(&run, &PlaylistRun::finished, this, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
    });

    clock.start();
    QVERIFY(run.start({movieRow(first), BlankRow(2000), movieRow(second)}));
    QVERIFY(finished.wait(20000) || finished.count() == 1);
    QTRY_VERIFY(!QApplication::activeModalWidget());

    QVERIFY(opened);
    QCOMPARE(starts.size(), 2);
    QCOMPARE(ends.size(), 2);
    // The second movie aired behind the open dialog, right after the blank.
    QCOMPARE(dialogUpAtStart, (QList<bool>{false, true}));
    const qint64 gap = starts[1] - ends[0];
    QVERIFY2(gap >= 1900 && gap <= 2600, qPrintable(QString::number(gap)));
    // The first movie, behind which the dialog opened, played its own length.
    QVERIFY2(ends[0] - starts[0] >= 1800 && ends[0] - starts[0] <= 2800,
             qPrintable(QString::number(ends[0] - starts[0])));
    // Idle while the blank held the stage, the dialog open: well under 1 % of a core.
    QVERIFY(blankMs >= 1400);
    QVERIFY2(blankCpuMs / blankMs < 0.01,
             qPrintable(QStringLiteral("%1 ms of CPU in %2 ms").arg(blankCpuMs).arg(blankMs)));
    QVERIFY(!windows.stage().isVisible());
}

KESTRUNE_XVFB_TEST_MAIN(TestRunWithDialogs, KestruneApplication)

#include "tst_runwithdialogs.moc"
