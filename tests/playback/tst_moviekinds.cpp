// Movies of the kinds a new user brings, played on a 640 x 480 stage placed automatically, with a
// sound server running: the channels that reach the server, the natural size, where the picture
// goes on the stage, and what the operator is told.

#include "core/operatormessages.h"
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
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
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

// The movies of scripts/make-movie-corpus, made once into a folder of the build named after the
// script's text (a changed script makes them anew); empty when they cannot be made.
QString corpusFolder() {
    static const QString folder = [] {
        const QString program = QStringLiteral(KESTRUNE_SOURCE_DIR "/scripts/make-movie-corpus");
        QFile text(program);
        if (!text.open(QIODevice::ReadOnly))
            return QString();
        const QString made =
            FixtureDirectory() + QStringLiteral("/../corpus-") +
            QString::fromLatin1(
                QCryptographicHash::hash(text.readAll(), QCryptographicHash::Sha1).toHex().left(8));
        QProcess script;
        script.setProcessChannelMode(QProcess::ForwardedChannels);
        script.start(program, {made});
        const bool ok = script.waitForFinished(300000) &&
                        script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
        return ok ? QDir(made).canonicalPath() : QString();
    }();
    return folder;
}

QString corpus(const char* name) {
    const QString folder = corpusFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + QLatin1String(name);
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
    // The kinds users bring (scripts/make-movie-corpus): each in its shape, with its sound in
    // stereo, placed on the stage; or refused with a sentence that says why.
    QTest::newRow("DV NTSC in AVI, 4:1:1, pixels 8:9: the whole stage")
        << corpus("dv-ntsc.avi") << false << 2 << QSize(640, 480) << QRect(0, 0, 640, 480)
        << QString();
    QTest::newRow("DV PAL, pixels 16:15, larger than the stage: said, its centre")
        << corpus("dv-pal.dv") << false << 2 << QSize(768, 576) << QRect(-64, -48, 768, 576)
        << QStringLiteral("ムービーがWindowサイズ以上です");
    QTest::newRow("DV PAL with large movies shrunk: the whole picture in its shape")
        << corpus("dv-pal.dv") << true << 2 << QSize(768, 576) << QRect(0, 0, 640, 480)
        << QString();
    QTest::newRow("HDV, MPEG-2 1440 x 1080 in TS, interlaced, shrunk: 16:9")
        << corpus("hdv-mpeg2.ts") << true << 2 << QSize(1920, 1080) << QRect(0, 60, 640, 360)
        << QString();
    QTest::newRow("AVCHD, H.264 1920 x 1080 with AC-3 in MTS, shrunk: 16:9")
        << corpus("avchd.mts") << true << 2 << QSize(1920, 1080) << QRect(0, 60, 640, 360)
        << QString();
    QTest::newRow("H.265 640 x 360 in MP4") << corpus("h265.mp4") << false << 2 << QSize(640, 360)
                                            << QRect(0, 60, 640, 360) << QString();
    QTest::newRow("VP9 640 x 360 in WebM") << corpus("vp9.webm") << false << 2 << QSize(640, 360)
                                           << QRect(0, 60, 640, 360) << QString();
    QTest::newRow("AV1 320 x 240 in Matroska: twice the size")
        << corpus("av1.mkv") << false << 2 << QSize(320, 240) << QRect(0, 0, 640, 480) << QString();
    QTest::newRow("ProRes 640 x 480 in QuickTime")
        << corpus("prores.mov") << false << 2 << QSize(640, 480) << QRect(0, 0, 640, 480)
        << QString();
    QTest::newRow("Motion JPEG 640 x 480 in AVI")
        << corpus("mjpeg.avi") << false << 2 << QSize(640, 480) << QRect(0, 0, 640, 480)
        << QString();
    QTest::newRow("Cinepak 320 x 240 with 8-bit mono sound")
        << corpus("cinepak.avi") << false << 2 << QSize(320, 240) << QRect(0, 0, 640, 480)
        << QString();
    QTest::newRow("WMV 8 with WMA in ASF")
        << corpus("wmv.wmv") << false << 2 << QSize(320, 240) << QRect(0, 0, 640, 480) << QString();
    QTest::newRow("Flash video with MP3 in FLV")
        << corpus("flv.flv") << false << 2 << QSize(320, 240) << QRect(0, 0, 640, 480) << QString();
    QTest::newRow("Theora with Vorbis in Ogg")
        << corpus("theora.ogv") << false << 2 << QSize(320, 240) << QRect(0, 0, 640, 480)
        << QString();
    QTest::newRow("10-bit H.264 640 x 360 in Matroska")
        << corpus("h264-10bit.mkv") << false << 2 << QSize(640, 360) << QRect(0, 60, 640, 360)
        << QString();
    QTest::newRow("a variable frame rate")
        << corpus("vfr.mkv") << false << 2 << QSize(320, 240) << QRect(0, 0, 640, 480) << QString();
    QTest::newRow("an MP4 cut off after a third of its bytes: said why, in Japanese")
        << corpus("cut-h264.mp4") << false << 0 << QSize() << QRect()
        << QStringLiteral("途中で切れています");
    QTest::newRow("an empty file") << corpus("empty.avi") << false << 0 << QSize() << QRect()
                                   << QStringLiteral("このファイルは空です");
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
    MessageBoxes messages;
    TBlackWin stage(show, messages);
    TMediaPlayer player;
    // Connected before the sequencer, which places the movie as soon as it has opened.
    QSize natural;
    connect(&player, &MediaDevice::OnOpened, this, [&] {
        if (!player.failure())
            natural = player.DisplayRect().size();
    });
    PlaybackSequencer sequencer(show, player, stage, messages);
    connect(&stage, &TBlackWin::startStop, &sequencer, &PlaybackSequencer::StageStartStop);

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
        if (channels > 0) {
            // What is checked is the channels, not how soon: on CI a wait of 3 s once ran out just
            // before the stream was seen, with other tests playing beside it. The time is told when
            // it is long, so that a slow start can be seen in the log.
            QElapsedTimer sinceStart;
            sinceStart.start();
            QTRY_COMPARE_WITH_TIMEOUT(channelsOnTheServer(*server_), QList<int>{channels}, 10000);
            if (sinceStart.elapsed() > 1000)
                qInfo() << "the stream reached the sound server" << sinceStart.elapsed()
                        << "ms after the play began";
        } else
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
