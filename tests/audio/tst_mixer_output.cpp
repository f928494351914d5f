#include "audio/levelmath.h"
#include "audio/mixer.h"
#include "platform/gstptr.h"
#include "platform/mediaplayer.h"
#include "platform/outputmixer.h"
#include "platform/outputstage.h"
#include "support/fixtures.h"
#include "support/mixerdouble.h"
#include "support/mixersetup.h"
#include "support/opened.h"
#include "support/pulseserver.h"
#include "support/testenv.h"

#include <QtTest>
#include <gst/app/gstappsink.h>

// The output stage as the mixer's device: its volumes are the gains of the sound Kestrune plays
// and its peak meter reads that sound before them.

namespace {

struct Levels {
    int left = 0;
    int right = 0;
};

// Records what the private server's null sink plays, through the sink's monitor.
class SinkRecorder {
public:
    bool start() {
        const QByteArray description =
            "pulsesrc device=" + TestPulseServer::sinkName().toLatin1() +
            ".monitor ! audioconvert ! audio/x-raw,format=S16LE,channels=2 ! appsink name=out "
            "sync=false";
        pipeline_ = gst::sink(gst_parse_launch(description.constData(), nullptr));
        if (!pipeline_)
            return false;
        out_ = gst::adopt(gst_bin_get_by_name(GST_BIN(pipeline_.get()), "out"));
        return gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING) !=
               GST_STATE_CHANGE_FAILURE;
    }

    // The loudest sample per channel recorded so far.
    Levels peaks() {
        while (GstSample* taken = gst_app_sink_try_pull_sample(GST_APP_SINK(out_.get()), 0)) {
            const gst::Owned<GstSample> sample = gst::adopt(taken);
            GstMapInfo map;
            GstBuffer* buffer = gst_sample_get_buffer(sample.get());
            if (!buffer || !gst_buffer_map(buffer, &map, GST_MAP_READ))
                continue;
            const auto* samples = reinterpret_cast<const int16_t*>(map.data);
            for (gsize i = 0; i + 1 < map.size / sizeof(int16_t); i += 2) {
                levels_.left = std::max(levels_.left, std::abs(int{samples[i]}));
                levels_.right = std::max(levels_.right, std::abs(int{samples[i + 1]}));
            }
            gst_buffer_unmap(buffer, &map);
        }
        return levels_;
    }

    ~SinkRecorder() {
        if (pipeline_)
            gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
    }

private:
    gst::Owned<GstElement> pipeline_;
    gst::Owned<GstElement> out_;
    Levels levels_;
};

// Plays a file to its end, reading the peak meter at the interval meanwhile; gives every reading.
struct Playback {
    bool ended = false;
    std::vector<PeakLevels> readings;
};

Playback playReading(TMixer& mixer, const QString& path, int intervalMs) {
    Playback result;
    TMediaPlayer player;
    player.setFileName(path);
    OpenAndWait(player);
    if (player.failure())
        return result;
    QSignalSpy ended(&player, &TMediaPlayer::OnNotify);
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(intervalMs);
    QObject::connect(&tick, &QTimer::timeout, [&result, &mixer] {
        if (const std::optional<PeakLevels> levels = mixer.ReadPeakLevels())
            result.readings.push_back(*levels);
    });
    mixer.ReadPeakLevels(); // what was heard before is no part of this play
    tick.start();
    player.setNotify(true);
    player.Play();
    result.ended = ended.wait(20000);
    return result;
}

int magnitude(int32_t value) {
    return value < 0 ? -int64_t{value} : value;
}

Levels loudest(const std::vector<PeakLevels>& readings) {
    Levels levels;
    for (const PeakLevels& reading : readings) {
        levels.left = std::max(levels.left, magnitude(reading.left));
        levels.right = std::max(levels.right, magnitude(reading.right));
    }
    return levels;
}

// Readings taken for a while with nothing playing.
std::vector<PeakLevels> readingsAtRest(TMixer& mixer) {
    std::vector<PeakLevels> readings;
    for (int i = 0; i < 20; ++i) {
        QTest::qWait(10);
        if (const std::optional<PeakLevels> levels = mixer.ReadPeakLevels())
            readings.push_back(*levels);
    }
    return readings;
}

} // namespace

class TestMixerOutput : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void outputStageIsTheDevice();
    void ownVolumesAreTheStageGains_data();
    void ownVolumesAreTheStageGains();
    void everyPercentSurvivesTheGains();
    void waveVolumeScalesTheSoundButNotTheMeter_data();
    void waveVolumeScalesTheSoundButNotTheMeter();
    void everyChannelIsMeteredAsHeard_data();
    void everyChannelIsMeteredAsHeard();
    void correctionShowsTheLevelHeard_data();
    void correctionShowsTheLevelHeard();
    void burstIsSeenAtEveryInterval_data();
    void burstIsSeenAtEveryInterval();
    void meterReadsZeroWhileNothingPlays();

private:
    void openMixer(MixerDeviceList* devices);
    void requireServer();

    std::unique_ptr<TestEnvironment> env_;
    std::unique_ptr<TestPulseServer> server_;
    QString serverFailure_;
    std::unique_ptr<OutputMixerDevices> ownMasterOnly_;
    std::unique_ptr<TMixer> output_;
};

void TestMixerOutput::initTestCase() {
    env_ = std::make_unique<TestEnvironment>();
    server_ = TestPulseServer::start(&serverFailure_);
    ownMasterOnly_ = std::make_unique<OutputMixerDevices>(QString());
}

void TestMixerOutput::cleanupTestCase() {
    output_.reset();
    OutputStage::instance().setWaveGain(1.0);
    OutputStage::instance().setMasterGain(1.0);
    server_.reset();
    env_.reset();
}

void TestMixerOutput::init() {
    output_.reset();
}

void TestMixerOutput::requireServer() {
    if (!server_)
        QSKIP(qPrintable(QStringLiteral("no PulseAudio server: ") + serverFailure_));
}

void TestMixerOutput::openMixer(MixerDeviceList* devices) {
    output_ = std::make_unique<TMixer>(*devices);
    const MixerSetUp setUp = OpenMixerClosingErrors(*output_);
    QVERIFY(setUp.completed);
    QCOMPARE(setUp.codes, QList<int>{});
}

// One speakers destination with the master volume and one wave-out source with the wave volume
// and a peak meter of -32768 to 32767, read as a source line's: full scale 32767.
void TestMixerOutput::outputStageIsTheDevice() {
    openMixer(ownMasterOnly_.get());

    QVERIFY(output_->state().MixerReady);
    QVERIFY(output_->state().MasterControlId);
    QVERIFY(output_->state().WaveControlId);
    QVERIFY(output_->state().PeakControlId);
    QCOMPARE(output_->state().MasterMax, 65535u);
    QCOMPARE(output_->state().WaveMax, 65535u);
    QCOMPARE(output_->state().PeakRange, 32767);
}

void TestMixerOutput::ownVolumesAreTheStageGains_data() {
    QTest::addColumn<int>("percent");
    QTest::addColumn<double>("gain");
    QTest::newRow("0 %: silence") << 0 << 0.0;
    QTest::newRow("50 %: raw 32768") << 50 << 32768.0 / 65535;
    QTest::newRow("100 %") << 100 << 1.0;
    QTest::newRow("above 100 %") << 150 << 1.0;
}

// Without a system master both volumes are gains of the output stage.
void TestMixerOutput::ownVolumesAreTheStageGains() {
    QFETCH(int, percent);
    QFETCH(double, gain);
    openMixer(ownMasterOnly_.get());

    output_->SetWaveVolume(percent);
    output_->SetMasterVolume(100 - std::min(percent, 100));

    QCOMPARE(OutputStage::instance().waveGain(), gain);
    QCOMPARE(output_->GetWaveVolume(), std::min(percent, 100));
    QCOMPARE(output_->GetMasterVolume(), 100 - std::min(percent, 100));
}

void TestMixerOutput::everyPercentSurvivesTheGains() {
    openMixer(ownMasterOnly_.get());
    QCOMPARE(FirstPercentLost(*output_), -1);
}

void TestMixerOutput::waveVolumeScalesTheSoundButNotTheMeter_data() {
    QTest::addColumn<FixtureKind>("movie");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::newRow("movie, tone at half scale") << FixtureKind::MotionJpegAvi << 16384 << 16384;
    QTest::newRow("sound only, channels apart") << FixtureKind::AudioOnly << 16384 << 8192;
}

// At wave volume 50 % the sink gets half the amplitude; the meter, before the volumes, still
// reads the level of the file.
void TestMixerOutput::waveVolumeScalesTheSoundButNotTheMeter() {
    if (!server_)
        QSKIP(qPrintable(QStringLiteral("no PulseAudio server: ") + serverFailure_));
    QFETCH(FixtureKind, movie);
    QFETCH(int, left);
    QFETCH(int, right);
    const QString path = Fixture(movie);
    QVERIFY2(!path.isEmpty(), "fixture could not be made");
    openMixer(&OutputMixer());
    output_->SetMasterVolume(100);
    output_->SetWaveVolume(50);
    SinkRecorder sink;
    QVERIFY(sink.start());

    const Playback playback = playReading(*output_, path, 10);
    QTest::qWait(300);

    QVERIFY(playback.ended);
    const Levels meter = loudest(playback.readings);
    const Levels heard = sink.peaks();
    const auto near = [](int actual, int expected) {
        return std::abs(actual - expected) <= expected / 50;
    };
    QVERIFY2(near(meter.left, left) && near(meter.right, right),
             qPrintable(QStringLiteral("meter %1 %2").arg(meter.left).arg(meter.right)));
    QVERIFY2(near(heard.left, left / 2) && near(heard.right, right / 2),
             qPrintable(QStringLiteral("sink %1 %2").arg(heard.left).arg(heard.right)));
}

void TestMixerOutput::everyChannelIsMeteredAsHeard_data() {
    QTest::addColumn<FixtureKind>("movie");
    // The peak sent to each side: every source's tone is at half of full scale (16384).
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    // The centre at -3 dB into both sides.
    QTest::newRow("5.1, a tone in the centre only") << FixtureKind::CentreOnly51 << 11585 << 11585;
    QTest::newRow("7.1 PCM without positions, the centre only")
        << FixtureKind::CentreOnly71Pcm << 11585 << 11585;
    QTest::newRow("stereo, channels apart") << FixtureKind::AudioOnly << 16384 << 8192;
    QTest::newRow("mono, to both sides") << FixtureKind::Mono << 16384 << 16384;
}

// The meter reads what reaches the speakers: sound in any channel lights the bars at the level
// the sink plays on each side (a centre channel on both).
void TestMixerOutput::everyChannelIsMeteredAsHeard() {
    requireServer();
    QFETCH(FixtureKind, movie);
    QFETCH(int, left);
    QFETCH(int, right);
    const QString path = Fixture(movie);
    QVERIFY2(!path.isEmpty(), "fixture could not be made");
    openMixer(&OutputMixer());
    output_->SetMasterVolume(100);
    output_->SetWaveVolume(100);
    SinkRecorder sink;
    QVERIFY(sink.start());

    const Playback playback = playReading(*output_, path, 10);
    QVERIFY(playback.ended);
    const Levels meter = loudest(playback.readings);
    QTRY_VERIFY(sink.peaks().left > 0);
    QTest::qWait(300); // what is still on its way to the sink
    const Levels heard = sink.peaks();

    const auto same = [](int meter, int heard) {
        return std::abs(meter - heard) <= std::max(heard / 50, 64);
    };
    QVERIFY2(std::abs(meter.left - left) <= std::max(left / 50, 64) &&
                 std::abs(meter.right - right) <= std::max(right / 50, 64),
             qPrintable(QStringLiteral("meter %1 %2").arg(meter.left).arg(meter.right)));
    QVERIFY2(same(meter.left, heard.left) && same(meter.right, heard.right),
             qPrintable(QStringLiteral("meter %1 %2, sink %3 %4")
                            .arg(meter.left)
                            .arg(meter.right)
                            .arg(heard.left)
                            .arg(heard.right)));
}

void TestMixerOutput::correctionShowsTheLevelHeard_data() {
    QTest::addColumn<int>("master");
    QTest::addColumn<int>("wave");
    QTest::newRow("master full, wave half") << 100 << 50;
    QTest::newRow("master half, wave full") << 50 << 100;
    QTest::newRow("both half") << 50 << 50;
    QTest::newRow("master 80 %, wave 30 %") << 80 << 30;
}

// With the correction on, the meter shows the percent of full scale that the sink plays: the
// server's master is cubic in amplitude, Kestrune's wave volume linear.
void TestMixerOutput::correctionShowsTheLevelHeard() {
    requireServer();
    QFETCH(int, master);
    QFETCH(int, wave);
    const QString path = Fixture(FixtureKind::AudioOnly);
    QVERIFY2(!path.isEmpty(), "fixture could not be made");
    openMixer(&OutputMixer());
    output_->SetMasterVolume(master);
    output_->SetWaveVolume(wave);
    SinkRecorder sink;
    QVERIFY(sink.start());

    const Playback playback = playReading(*output_, path, 10);
    QVERIFY(playback.ended);
    QTRY_VERIFY(sink.peaks().left > 0);
    QTest::qWait(300);
    const Levels heard = sink.peaks();
    const Levels meter = loudest(playback.readings);

    const VolumeCorrection correction = output_->ReadVolumeCorrection(true);
    const int32_t range = output_->state().PeakRange;
    const int64_t left = LeftChannelLevel(meter.left, range, correction).percent;
    const int64_t right = RightChannelLevel(meter.right, range, correction).percent;
    const int64_t heardLeft = int64_t{heard.left} * 100 / range;
    const int64_t heardRight = int64_t{heard.right} * 100 / range;
    QVERIFY2(std::abs(left - heardLeft) <= 1 && std::abs(right - heardRight) <= 1,
             qPrintable(QStringLiteral("meter %1 % %2 %, sink %3 % %4 %")
                            .arg(left)
                            .arg(right)
                            .arg(heardLeft)
                            .arg(heardRight)));
}

void TestMixerOutput::burstIsSeenAtEveryInterval_data() {
    QTest::addColumn<int>("intervalMs");
    QTest::addColumn<int>("mostLoudReadings");
    // At 1 ms the level of the one or two 20 ms intervals that hold the burst is read all along.
    QTest::newRow("1 ms") << 1 << 45;
    QTest::newRow("100 ms") << 100 << 2;
}

// A 10 ms burst in a second of silence: every reading gives the largest level heard since the one
// before, so the burst shows at full level whatever the interval, and only around its time.
void TestMixerOutput::burstIsSeenAtEveryInterval() {
    QFETCH(int, intervalMs);
    QFETCH(int, mostLoudReadings);
    const QString path = Fixture(FixtureKind::Burst);
    QVERIFY2(!path.isEmpty(), "fixture could not be made");
    openMixer(ownMasterOnly_.get());
    output_->SetWaveVolume(100);
    readingsAtRest(*output_);

    const Playback playback = playReading(*output_, path, intervalMs);

    QVERIFY(playback.ended);
    const Levels burst = loudest(playback.readings);
    QVERIFY2(burst.left >= 15500 && burst.left <= 16500 && burst.right == burst.left,
             qPrintable(QStringLiteral("burst read as %1 %2").arg(burst.left).arg(burst.right)));
    const auto loud = std::count_if(playback.readings.begin(), playback.readings.end(),
                                    [](const PeakLevels& r) { return magnitude(r.left) > 1000; });
    QVERIFY2(loud >= 1 && loud <= mostLoudReadings,
             qPrintable(QStringLiteral("%1 loud readings").arg(loud)));
}

// Nothing opened, a movie opened but not started, a movie over: every reading is 0.
void TestMixerOutput::meterReadsZeroWhileNothingPlays() {
    const QString path = Fixture(FixtureKind::AudioOnly);
    QVERIFY2(!path.isEmpty(), "fixture could not be made");
    openMixer(ownMasterOnly_.get());
    readingsAtRest(*output_);
    const auto silent = [](const std::vector<PeakLevels>& readings) {
        return !readings.empty() &&
               std::all_of(readings.begin(), readings.end(),
                           [](const PeakLevels& r) { return r.left == 0 && r.right == 0; });
    };

    QVERIFY(silent(readingsAtRest(*output_)));
    {
        TMediaPlayer player;
        player.setFileName(path);
        OpenAndWait(player);
        QVERIFY2(!player.failure(), qPrintable(player.failure().text));
        QVERIFY(silent(readingsAtRest(*output_)));
    }
    const Playback playback = playReading(*output_, path, 10);
    QVERIFY(playback.ended);
    QVERIFY(loudest(playback.readings).left > 0);
    QTest::qWait(300);
    readingsAtRest(*output_);
    QVERIFY(silent(readingsAtRest(*output_)));
}

QTEST_MAIN(TestMixerOutput)
#include "tst_mixer_output.moc"
