#include "audio/mixer.h"
#include "platform/alsamaster.h"
#include "platform/outputmixer.h"
#include "platform/outputstage.h"
#include "support/mixersetup.h"
#include "support/pulseserver.h"
#include "support/testenv.h"

#include <QElapsedTimer>
#include <QtTest>

// The master volume against a real sound server: the "Master" of ALSA's default device, which the
// pulse plugin makes the server's output volume.
class TestMixerAlsa : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void masterIsTheServersOwnScale();
    void everyPercentReadsAsTheServerShowsIt();
    void volumesTakenAreGivenBackExactly();

    void masterIsTheServersVolume_data();
    void masterIsTheServersVolume();
    void masterFollowsChangesMadeElsewhere_data();
    void masterFollowsChangesMadeElsewhere();
    void aHungServerHoldsUpNoVolume();
    void masterKeepsItsValueWhenTheServerEnds();

private:
    void requireServer();

    std::unique_ptr<TestEnvironment> env_;
    std::unique_ptr<TestPulseServer> server_;
    QString serverFailure_;
    std::unique_ptr<TMixer> output_;
};

void TestMixerAlsa::initTestCase() {
    env_ = std::make_unique<TestEnvironment>();
    // First, before anything here reads ALSA's configuration.
    server_ = TestPulseServer::start(&serverFailure_);
    if (!server_)
        return;
    // The program's own devices, as the meter window opens them.
    output_ = std::make_unique<TMixer>(OutputMixer());
    const MixerSetUp setUp = OpenMixerClosingErrors(*output_);
    QVERIFY(setUp.completed);
    QCOMPARE(setUp.codes, QList<int>{});
}

void TestMixerAlsa::cleanupTestCase() {
    output_.reset();
    server_.reset();
    env_.reset();
}

void TestMixerAlsa::requireServer() {
    if (!server_)
        QSKIP(qPrintable(QStringLiteral("no PulseAudio server: ") + serverFailure_));
}

// The master's raw value is the server's volume itself, cubic in amplitude like the server's.
void TestMixerAlsa::masterIsTheServersOwnScale() {
    requireServer();
    QCOMPARE(output_->state().MasterMax, 65536u);
    QCOMPARE(output_->state().MasterLaw, VolumeLaw::Cubic);
    QCOMPARE(output_->state().WaveLaw, VolumeLaw::Linear);
    QVERIFY(!server_
                 ->pactl({QStringLiteral("set-sink-volume"), TestPulseServer::sinkName(),
                          QStringLiteral("37355")})
                 .isEmpty());
    QTRY_COMPARE(output_->ReadMasterRaw(), 37355u);
    output_->WriteMasterRaw(40000);
    QTRY_COMPARE(server_->sinkVolumeRaw(), (QList<uint32_t>{40000, 40000}));
}

// Every percent set in the server's own tool reads here as that tool shows it, and every percent
// set here reaches the server as that percent and reads back unchanged.
void TestMixerAlsa::everyPercentReadsAsTheServerShowsIt() {
    requireServer();
    for (int percent = 0; percent <= 100; ++percent) {
        QVERIFY(!server_
                     ->pactl({QStringLiteral("set-sink-volume"), TestPulseServer::sinkName(),
                              QStringLiteral("%1%").arg(percent)})
                     .isEmpty());
        QTRY_COMPARE(output_->ReadMasterRaw(), server_->sinkVolumeRaw().value(0));
        QCOMPARE(server_->sinkVolumePercent(), percent);
        QCOMPARE(output_->GetMasterVolume(), percent);
    }
    for (int percent = 0; percent <= 100; ++percent) {
        output_->SetMasterVolume(percent);
        QCOMPARE(output_->GetMasterVolume(), percent);
        QTRY_COMPARE(server_->sinkVolumePercent(), percent);
        QCOMPARE(output_->GetMasterVolume(), percent);
    }
}

// What a playlist run takes at its start and gives back at its end is the server's volume
// exactly, channels set apart included, whatever was set in between.
void TestMixerAlsa::volumesTakenAreGivenBackExactly() {
    requireServer();
    QVERIFY(!server_
                 ->pactl({QStringLiteral("set-sink-volume"), TestPulseServer::sinkName(),
                          QStringLiteral("37355"), QStringLiteral("20000")})
                 .isEmpty());
    QTRY_COMPARE(output_->ReadMasterRaw(), 37355u);
    const VolumeSnapshot taken = output_->TakeVolumes();

    output_->SetMasterVolume(80);
    QTRY_COMPARE(server_->sinkVolumeRaw(), (QList<uint32_t>{52429, 52429}));
    output_->GiveBackVolumes(taken);

    QCOMPARE(output_->ReadMasterRaw(), 37355u);
    QTRY_COMPARE(server_->sinkVolumeRaw(), (QList<uint32_t>{37355, 20000}));
    QCOMPARE(output_->ReadMasterRaw(), 37355u);
}

void TestMixerAlsa::masterIsTheServersVolume_data() {
    QTest::addColumn<int>("percent");
    for (int percent : {30, 0, 77, 100, 1})
        QTest::addRow("%d %%", percent) << percent;
}

// A master volume set by the program is the server's sink volume, as the server's own tool reads
// it; the output stage's own master stays at unity so the sound is not turned down twice.
void TestMixerAlsa::masterIsTheServersVolume() {
    requireServer();
    QFETCH(int, percent);

    output_->SetMasterVolume(percent);

    QCOMPARE(output_->GetMasterVolume(), percent);
    QTRY_COMPARE(server_->sinkVolumePercent(), percent);
    QCOMPARE(OutputStage::instance().masterGain(), 1.0);
}

void TestMixerAlsa::masterFollowsChangesMadeElsewhere_data() {
    QTest::addColumn<QStringList>("volumes");
    QTest::addColumn<int>("percent");
    QTest::newRow("both channels") << QStringList{QStringLiteral("45%")} << 45;
    QTest::newRow("channels apart: the louder")
        << QStringList{QStringLiteral("20%"), QStringLiteral("50%")} << 50;
    QTest::newRow("silence") << QStringList{QStringLiteral("0%")} << 0;
}

// Changes made by another program reach the cached value through the mixer's change events.
void TestMixerAlsa::masterFollowsChangesMadeElsewhere() {
    requireServer();
    QFETCH(QStringList, volumes);
    QFETCH(int, percent);
    output_->SetMasterVolume(80);
    QTRY_COMPARE(server_->sinkVolumePercent(), 80);

    QVERIFY(
        !server_
             ->pactl(QStringList{QStringLiteral("set-sink-volume"), TestPulseServer::sinkName()} +
                     volumes)
             .isEmpty());

    QTRY_COMPARE(output_->GetMasterVolume(), percent);
}

// A server that does not answer holds up neither a read nor a write of the volumes: they are made
// once it answers again.
void TestMixerAlsa::aHungServerHoldsUpNoVolume() {
    requireServer();
    output_->SetMasterVolume(30);
    QTRY_COMPARE(server_->sinkVolumePercent(), 30);
    server_->freeze();
    QElapsedTimer clock;
    clock.start();
    output_->SetMasterVolume(60);
    output_->SetWaveVolume(40);
    const VolumeSnapshot taken = output_->TakeVolumes();
    output_->GiveBackVolumes(taken);
    QCOMPARE(output_->GetMasterVolume(), 60);
    QCOMPARE(output_->GetWaveVolume(), 40);
    QVERIFY2(clock.elapsed() < 200, qPrintable(QString::number(clock.elapsed())));
    server_->thaw();
    QTRY_COMPARE(server_->sinkVolumePercent(), 60);
}

// A server that goes away leaves the last value readable, and nothing breaks.
void TestMixerAlsa::masterKeepsItsValueWhenTheServerEnds() {
    requireServer();
    output_->SetMasterVolume(64);

    server_.reset();
    QTest::qWait(300);

    QCOMPARE(output_->GetMasterVolume(), 64);
    output_->SetMasterVolume(10);
    output_->CloseMixer();
}

QTEST_MAIN(TestMixerAlsa)
#include "tst_mixer_alsa.moc"
