// Nothing of the program's on air while the stage is up: on a 1024 x 768 desktop whose top-left
// 640 x 480 the television shows, every dialog, box and window opened during a run leaves the
// region to the stage (black, for a blank) and lies wholly on the screen; a file dialog is made
// smaller to fit beside the region. Where the whole screen is on air, they wait under the stage and
// the main window's title says so.

#include "app/aboutbox.h"
#include "app/mainwin.h"
#include "app/startup.h"
#include "audio/meterwindow.h"
#include "core/messages.h"
#include "core/settingsstore.h"
#include "playback/blackwin.h"
#include "playlist/movielist.h"
#include "playlist/playlistrun.h"
#include "support/modal.h"
#include "support/playlistwindow.h"
#include "support/testenv.h"
#include "support/xserver.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QScreen>
#include <QtTest>

namespace {

const QRect Screen(0, 0, 1024, 768);
const QRect Television(0, 0, 640, 480);

// The pixels of the region that are not the black of the stage, as the screen shows them.
int NotBlackInRegion() {
    const QImage shown =
        QGuiApplication::primaryScreen()
            ->grabWindow(0, Television.x(), Television.y(), Television.width(), Television.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < shown.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        for (int x = 0; x < shown.width(); ++x)
            count += (line[x] & 0xffffff) != 0;
    }
    return count;
}

} // namespace

class TestDialogsOffAir : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void nothingOfOursOnAir_data();
    void nothingOfOursOnAir();
    void wholeScreenOnAirDialogsWaitUnderTheStage();

private:
    // Opens the window named, waits for it to be drawn and the stage raised, and reads the region
    // and where the window lies; then closes it.
    void openDuringTheRun(const QString& which);

    std::unique_ptr<TestEnvironment> env_;
    std::unique_ptr<KestruneWindows> windows_;
    int notBlack_ = -1;
    QRect frame_;
    QString title_;
};

void TestDialogsOffAir::init() {
    env_ = std::make_unique<TestEnvironment>();
    env_->writeSettings("[General]\nDirectDrawUse=0\n");
    windows_ = std::make_unique<KestruneWindows>(QStringList{});
    // The About box at start.
    OnNextModal([](QWidget* modal) { static_cast<QDialog*>(modal)->done(QDialog::Rejected); });
    windows_->main().show();
    QVERIFY(QTest::qWaitForWindowExposed(&windows_->main()));
    notBlack_ = -1;
    frame_ = QRect();
    title_.clear();
}

void TestDialogsOffAir::cleanup() {
    windows_->run().abandon();
    ClearModalActions();
    windows_.reset();
    env_.reset();
}

void TestDialogsOffAir::openDuringTheRun(const QString& which) {
    TMainWin& main = windows_->main();
    TMovieList& playlist = windows_->playlist();
    const auto read = [this](QWidget* window) {
        // Drawn, and the stage raised over anything of ours that came over it.
        QTest::qWait(300);
        notBlack_ = NotBlackInRegion();
        frame_ = window->frameGeometry();
        title_ = windows_->main().windowTitle();
    };
    const auto readAndClose = [read](QWidget* modal) {
        read(modal);
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(QDialog::Rejected);
        else
            modal->close();
    };
    if (which == QLatin1String("level meter")) {
        main.LevelMeter1Click();
        read(&windows_->meter());
        windows_->meter().close();
        return;
    }
    if (which.startsWith(QLatin1String("playlist: "))) {
        // The file dialog of the playlist window, itself opened during the run.
        OnNextModal([&playlist, which](QWidget*) {
            // Once this action is over, so the next modal is looked for.
            QTimer::singleShot(0, &playlist, [&playlist, which] {
                if (which.endsWith(QLatin1String("add a movie")))
                    playlist.MovieAddClick();
                else
                    playlist.SaveClick();
                playlist.reject();
            });
        });
        OnNextModal(readAndClose);
        main.List1Click();
        return;
    }
    OnNextModal(readAndClose);
    if (which == QLatin1String("open"))
        main.Open1Click();
    else if (which == QLatin1String("info"))
        main.Info1Click();
    else if (which == QLatin1String("playlist"))
        main.List1Click();
    else if (which == QLatin1String("options"))
        main.option1Click();
    else if (which == QLatin1String("about"))
        main.About1Click();
    else if (which == QLatin1String("message box"))
        ShowMessage(QStringLiteral("テスト"));
    else
        QFAIL(qPrintable(QStringLiteral("no window ") + which));
}

void TestDialogsOffAir::nothingOfOursOnAir_data() {
    QTest::addColumn<QString>("which");
    for (const char* which : {"open", "info", "playlist", "playlist: add a movie", "playlist: save",
                              "options", "about", "message box", "level meter"})
        QTest::newRow(which) << QString::fromLatin1(which);
}

void TestDialogsOffAir::nothingOfOursOnAir() {
    QFETCH(QString, which);
    QVERIFY(windows_->run().start({BlankRow(60000)}));
    TBlackWin& stage = windows_->stage();
    QVERIFY(QTest::qWaitForWindowExposed(&stage));
    QTRY_COMPARE(NotBlackInRegion(), 0);

    openDuringTheRun(which);
    QTRY_COMPARE(PendingModalActions(), 0);
    QVERIFY2(frame_.isValid(), "the window did not open");
    QCOMPARE(notBlack_, 0);
    QVERIFY2(Screen.contains(frame_), qPrintable(QStringLiteral("%1,%2 %3 x %4")
                                                     .arg(frame_.x())
                                                     .arg(frame_.y())
                                                     .arg(frame_.width())
                                                     .arg(frame_.height())));
    // Only what found no room beside the region waits (partly) under the stage, and the title
    // says so: a file dialog is made smaller instead, into the strip beside it. (Behind a file
    // dialog of the playlist window, the window itself waits.)
    if (!which.startsWith(QLatin1String("playlist: ")))
        QCOMPARE(title_.contains(QStringLiteral("ステージの下")), frame_.intersects(Television));
    if (which == QLatin1String("open") || which.startsWith(QLatin1String("playlist: ")))
        QVERIFY2(!frame_.intersects(Television), qPrintable(which));
    QVERIFY(stage.isVisible());
}

void TestDialogsOffAir::wholeScreenOnAirDialogsWaitUnderTheStage() {
    PlayerSettings.WinSizeX = Screen.width();
    PlayerSettings.WinSizeY = Screen.height();
    QVERIFY(windows_->run().start({BlankRow(60000)}));
    QVERIFY(QTest::qWaitForWindowExposed(&windows_->stage()));
    QTRY_COMPARE(NotBlackInRegion(), 0);

    openDuringTheRun(QStringLiteral("options"));
    QTRY_COMPARE(PendingModalActions(), 0);
    QCOMPARE(notBlack_, 0);
    QVERIFY2(title_.contains(QStringLiteral("ダイアログは放送中のステージの下にあります")),
             qPrintable(title_));
    // Closed, nothing waits any more.
    QTRY_VERIFY(!windows_->main().windowTitle().contains(QStringLiteral("ステージの下")));
}

KESTRUNE_XVFB_TEST_MAIN(TestDialogsOffAir, QApplication)

#include "tst_dialogsoffair.moc"
