// Opens given up at any moment (replaced by another open, closed, stopped, failed) return every
// descriptor, X connection and thread they took: 500 of them in a random order leave the program
// as it was.

#include "platform/mediaplayer.h"
#include "platform/pipelinecommands.h"
#include "support/fixtures.h"
#include "support/xserver.h"

#include <QApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QWidget>
#include <QtTest>

namespace {

struct Held {
    int descriptors = 0;
    int threads = 0;
    QString describe() const {
        return QStringLiteral("%1 descriptors, %2 threads").arg(descriptors).arg(threads);
    }
};

Held heldNow() {
    return {int(QDir(QStringLiteral("/proc/self/fd"))
                    .entryList(QDir::NoDotAndDotDot | QDir::AllEntries)
                    .size()),
            int(QDir(QStringLiteral("/proc/self/task"))
                    .entryList(QDir::NoDotAndDotDot | QDir::Dirs)
                    .size())};
}

// Until every pipeline let go of has stopped and the threads that ran them have ended.
Held settledHeld(TMediaPlayer& player) {
    player.Close();
    player.prepareNext(QString());
    PipelineCommands::settle(std::chrono::seconds(10));
    QTest::qWait(1500);
    return heldNow();
}

} // namespace

class TestGiveUp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void givenUpAtRandomLeavesNothing();
};

void TestGiveUp::givenUpAtRandomLeavesNothing() {
    const QStringList files{Fixture(FixtureKind::ColourSteps), Fixture(FixtureKind::MotionJpegAvi),
                            Fixture(FixtureKind::NotAMovie), QStringLiteral("/nonexistent.avi")};
    for (const QString& file : files)
        QVERIFY(!file.isEmpty());
    QWidget display;
    display.setGeometry(0, 0, 320, 240);
    display.show();
    QVERIFY(QTest::qWaitForWindowExposed(&display));
    TMediaPlayer player;
    player.setDisplay(&display);

    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("seed %u", seed);
    QRandomGenerator random(seed);
    const auto cycle = [&] {
        player.setFileName(files[random.bounded(int(files.size()))]);
        if (random.bounded(4) == 0)
            player.prepareNext(files[random.bounded(int(files.size()))]);
        player.BeginOpen();
        QTest::qWait(random.bounded(40));
        switch (random.bounded(4)) {
        case 0:
            player.Close();
            break;
        case 1:
            if (player.isOpen()) {
                player.Play();
                QTest::qWait(random.bounded(30));
                player.Stop();
            }
            break;
        default:
            break; // the next open replaces it
        }
    };
    // The first opens load the plug-ins and make what lives for the program's life.
    for (int i = 0; i < 20; ++i)
        cycle();
    const Held before = settledHeld(player);
    for (int i = 0; i < 500; ++i)
        cycle();
    const Held after = settledHeld(player);
    qInfo("before: %s; after: %s", qPrintable(before.describe()), qPrintable(after.describe()));
    QVERIFY2(after.descriptors <= before.descriptors + 2 && after.threads <= before.threads + 2,
             qPrintable(
                 QStringLiteral("before: %1; after: %2").arg(before.describe(), after.describe())));
}

KESTRUNE_XVFB_TEST_MAIN(TestGiveUp, QApplication)

#include "tst_giveup.moc"
