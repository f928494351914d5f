// Movies of the kinds a new user brings, played on a 640 x 480 stage placed automatically, with a
// sound server running: the channels that reach the server, the natural size, where the picture
// goes on the stage, and what the operator is told.

#include "core/settingsstore.h"
#include "core/showstate.h"
#include "platform/mediaplayer.h"
#include "playback/blackwin.h"
#include "playback/sequencer.h"
#include "support/fixtures.h"
#include "support/modal.h"
#include "support/opened.h"
#include "support/pulseserver.h"
#include "support/testenv.h"
#include "support/xserver.h"

#include <QApplication>
#include <QRegularExpression>
#include <QtTest>

#include <unistd.h>

namespace {

// The channel counts of the streams the sound server is playing now.
QList<int> channelsOnTheServer(const TestPulseServer& server) {
    // One line a stream: "index sink client driver format channels rate", as "... s16le 2ch
    // 48000Hz".
    const QString listing = QString::fromUtf8(server.pactl(
        {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")}));
    static const QRegularExpression channelCount(QStringLiteral("\\s(\\d+)ch\\s"));
    QList<int> channels;
    for (auto it = channelCount.globalMatch(listing); it.hasNext();)
        channels << it.next().captured(1).toInt();
    return channels;
}

} // namespace

class TestMovieKinds : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void eachKindOnTheStage_data();
    void eachKindOnTheStage();

private:
    std::unique_ptr<TestPulseServer> server_;
    QString serverFailure_;
};

void TestMovieKinds::initTestCase() {
    server_ = TestPulseServer::start(&serverFailure_);
}

void TestMovieKinds::cleanupTestCase() {
    server_.reset();
}

void TestMovieKinds::eachKindOnTheStage_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("shrinkLarge");
    // The channels that reach the server: 0 for a movie without sound or one that is refused.
    QTest::addColumn<int>("channels");
    QTest::addColumn<QSize>("naturalSize");
    QTest::addColumn<QRect>("onStage");
    // Part of what the operator is told; empty: nothing.
    QTest::addColumn<QString>("said");

    QTest::newRow("5.1 AAC in MP4, H.264 320 x 240: stereo, twice the size")
        << Fixture(FixtureKind::H264Aac51) << false << 2 << QSize(320, 240) << QRect(0, 0, 640, 480)
        << QString();
    QTest::newRow("7.1 PCM in QuickTime, no positions, no picture: stereo")
        << Fixture(FixtureKind::CentreOnly71Pcm) << false << 2 << QSize(0, 0) << QRect()
        << QString();
    QTest::newRow("7.1 AAC: stereo")
        << Fixture(FixtureKind::Aac71) << false << 2 << QSize(0, 0) << QRect() << QString();
    QTest::newRow("5.1 AC-3: stereo")
        << Fixture(FixtureKind::Ac351) << false << 2 << QSize(0, 0) << QRect() << QString();
    QTest::newRow("turned 90 degrees by its matrix: shown upright")
        << Fixture(FixtureKind::TurnedLeft) << false << 0 << QSize(240, 320)
        << QRect(200, 80, 240, 320) << QString();
    QTest::newRow("1280 x 720 H.264: its centre, as the stage always did")
        << Fixture(FixtureKind::H264Hd) << false << 0 << QSize(1280, 720)
        << QRect(-320, -120, 1280, 720) << QStringLiteral("ムービーがWindowサイズ以上です");
    QTest::newRow("1280 x 720 H.264 with large movies shrunk: the whole picture")
        << Fixture(FixtureKind::H264Hd) << true << 0 << QSize(1280, 720) << QRect(0, 60, 640, 360)
        << QString();
    QTest::newRow("a still image named .avi")
        << Fixture(FixtureKind::StillImage) << false << 0 << QSize() << QRect()
        << QStringLiteral("静止画で、ムービーではありません");
    // A file not even the superuser may read, where the tests run as root.
    QTest::newRow("a file that may not be read")
        << (geteuid() == 0 ? QStringLiteral("/proc/sys/vm/compact_memory")
                           : QStringLiteral("/etc/shadow"))
        << false << 0 << QSize() << QRect() << QStringLiteral("読む権限がありません");
}

void TestMovieKinds::eachKindOnTheStage() {
    if (!server_)
        QSKIP(qPrintable(QStringLiteral("no PulseAudio server: ") + serverFailure_));
    QFETCH(QString, path);
    QFETCH(bool, shrinkLarge);
    QFETCH(int, channels);
    QFETCH(QSize, naturalSize);
    QFETCH(QRect, onStage);
    QFETCH(QString, said);
    QVERIFY2(!path.isEmpty(), "fixture could not be made");
    TestEnvironment env;
    PlayerSettings.DirectDrawUse = false;
    PlayerSettings.MovieAuto = true;
    PlayerSettings.ShrinkLarge = shrinkLarge;
    ShowState show;
    TBlackWin stage(show);
    TMediaPlayer player;
    // Connected before the sequencer, which places the movie as soon as it has opened.
    QSize natural;
    connect(&player, &MediaDevice::OnOpened, this, [&] {
        if (player.Error() == 0)
            natural = player.DisplayRect().size();
    });
    PlaybackSequencer sequencer(show, player, stage);

    QStringList texts;
    if (!said.isEmpty())
        PressOnNextModal(QStringLiteral("OK"), &texts);
    sequencer.MoviePlay(path);
    QVERIFY(WaitUntilOpened(show));
    QTRY_COMPARE(PendingModalActions(), 0);
    QVERIFY2(texts.join(QLatin1Char(' ')).contains(said), qPrintable(texts.join(QLatin1Char('|'))));
    if (naturalSize.isValid()) {
        QCOMPARE(show.PlaybackState(), Playing);
        QCOMPARE(natural, naturalSize);
        if (!onStage.isNull())
            QCOMPARE(stage.Panel1->geometry(), onStage);
        if (channels > 0)
            QTRY_COMPARE_WITH_TIMEOUT(channelsOnTheServer(*server_), QList<int>{channels}, 3000);
        else
            QCOMPARE(channelsOnTheServer(*server_), QList<int>());
        QTest::keyClick(&stage, Qt::Key_Space);
    } else {
        QCOMPARE(show.PlaybackState(), Idle);
        QVERIFY(!stage.isVisible());
    }
    QCOMPARE(show.PlaybackState(), Idle);
}

KESTRUNE_TEST_MAIN_ON_X_WHEN_ASKED(TestMovieKinds)
#include "tst_moviekinds.moc"
