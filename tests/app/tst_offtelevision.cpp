// On a 1024 x 768 desktop whose top-left 640 x 480 the television shows, no window of the program
// but the stage opens over that region: the main window, the About box at start, every dialog, the
// tool windows and message boxes.

#include "app/aboutbox.h"
#include "app/infowin.h"
#include "app/mainwin.h"
#include "app/optionwin.h"
#include "app/startup.h"
#include "audio/analyzewin.h"
#include "audio/meterwindow.h"
#include "core/messages.h"
#include "core/offtelevision.h"
#include "core/operatormessages.h"
#include "core/settingsstore.h"
#include "playback/blackwin.h"
#include "playlist/blankset.h"
#include "playlist/movielist.h"
#include "playlist/movsetup.h"
#include "support/modal.h"
#include "support/testenv.h"
#include "support/xserver.h"

#include <QApplication>
#include <QDialog>
#include <QtTest>

namespace {

const QRect Television(0, 0, 640, 480);

// The frame of a window as it lies now.
QRect coverOf(const QWidget* window) {
    return window->frameGeometry();
}

// Where a message box opens.
QRect messageBoxPlace() {
    QRect where;
    OnNextModal([&where](QWidget* modal) {
        where = modal->geometry();
        static_cast<QDialog*>(modal)->done(QDialog::Rejected);
    });
    ShowMessage(QStringLiteral("テスト"));
    return where;
}

} // namespace

class TestOffTelevision : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyWindowOpensBesideTheTelevision();
    void stageAloneCoversIt();
    void windowWithoutRoomStaysWhereItIs();
};

void TestOffTelevision::everyWindowOpensBesideTheTelevision() {
    TestEnvironment env;
    env.writeSettings("[General]\nDirectDrawUse=0\n");
    KestruneWindows windows({});
    QMap<QString, QRect> covered;
    const auto noteModal = [&covered](const QString& name) {
        OnNextModal([&covered, name](QWidget* modal) {
            covered[name] = coverOf(modal);
            // Some dialogs are left only through their buttons.
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->done(QDialog::Rejected);
            else
                modal->close();
        });
    };

    noteModal(QStringLiteral("About box at start"));
    windows.main().show();
    QVERIFY(QTest::qWaitForWindowExposed(&windows.main()));
    covered[QStringLiteral("main window")] = coverOf(&windows.main());
    noteModal(QStringLiteral("options"));
    windows.main().option1Click();
    noteModal(QStringLiteral("playlist"));
    windows.main().List1Click();
    noteModal(QStringLiteral("information"));
    windows.info().exec();
    noteModal(QStringLiteral("movie row"));
    windows.movSetup().exec();
    noteModal(QStringLiteral("blank row"));
    windows.blankSet().exec();
    noteModal(QStringLiteral("message box"));
    ShowMessage(QStringLiteral("テスト"));
    windows.main().LevelMeter1Click();
    QVERIFY(QTest::qWaitForWindowExposed(&windows.meter()));
    covered[QStringLiteral("level meter")] = coverOf(&windows.meter());
    windows.meter().FinishAnalysis();
    QVERIFY(QTest::qWaitForWindowExposed(&windows.analysis()));
    covered[QStringLiteral("analysis")] = coverOf(&windows.analysis());
    QTRY_COMPARE(PendingModalActions(), 0);

    QCOMPARE(covered.keys(), (QStringList{"About box at start", "analysis", "blank row",
                                          "information", "level meter", "main window",
                                          "message box", "movie row", "options", "playlist"}));
    for (auto it = covered.cbegin(); it != covered.cend(); ++it) {
        // The playlist window (629 x 342 with its status line, and a title bar) fits neither
        // right of nor below the region on this screen: it covers the least it can, a strip
        // along the region's bottom.
        const QRect over = it.value().intersected(Television);
        const bool clear = it.key() == QLatin1String("playlist")
                               ? over.height() <= 374 - (768 - 480) && over.width() <= 640 - 387
                               : over.isEmpty();
        QVERIFY2(clear, qPrintable(QStringLiteral("%1 at %2,%3 %4 x %5")
                                       .arg(it.key())
                                       .arg(it.value().x())
                                       .arg(it.value().y())
                                       .arg(it.value().width())
                                       .arg(it.value().height())));
    }
}

void TestOffTelevision::stageAloneCoversIt() {
    TestEnvironment env;
    PlayerSettings.DirectDrawUse = false;
    ShowState show;
    MessageBoxes messages;
    TBlackWin stage(show, messages);
    WindowsOffTelevision keeper;
    qApp->installEventFilter(&keeper);
    stage.setStageBounds(0, 0, 640, 480);
    stage.showStage();
    QVERIFY(QTest::qWaitForWindowExposed(&stage));
    QCOMPARE(stage.geometry(), Television);
}

// A screen the size of the region (a display mode switched to it) leaves no room: a message box
// stays in the middle, above the stage, where the operator sees it.
void TestOffTelevision::windowWithoutRoomStaysWhereItIs() {
    TestEnvironment env;
    PlayerSettings.WinSizeX = 1024;
    PlayerSettings.WinSizeY = 768;
    const QRect unkept = messageBoxPlace();
    WindowsOffTelevision keeper;
    qApp->installEventFilter(&keeper);
    QVERIFY(unkept.isValid());
    QCOMPARE(messageBoxPlace(), unkept);
}

KESTRUNE_XVFB_TEST_MAIN(TestOffTelevision, QApplication)

#include "tst_offtelevision.moc"
