/*
 * Tests TMixer against MixerDouble, a scripted set of mixer devices, covering which device is
 * chosen, which controls are found, how percents turn into raw values and back, how missing or
 * failing controls behave, and how peak levels are read. Each test builds DoubleDevices, wraps
 * them in a MixerDouble and constructs a TMixer on it. It then opens the mixer with
 * OpenMixerClosingErrors or OpenMixer and compares the TMixer state(), the writes the double
 * recorded and its count of open handles. Error codes reported while opening are collected in
 * MixerSetUp.codes, where 3 means the set-up did not complete.
 */
#include "audio/mixer.h"
#include "support/mixerdouble.h"
#include "support/mixersetup.h"
#include "support/modal.h"
#include "support/testenv.h"

#include <QtTest>

namespace {

// Marks "no ID" in the qint64 data columns; every real ID used in the rows is non-negative.
constexpr qint64 None = -1;

// Turns an optional MixerId into a plain qint64 so QCOMPARE can match it against a data column.
qint64 idOrNone(const std::optional<MixerId>& id) {
    return id ? qint64{*id} : None;
}

// A device with that many destinations; the first is a speakers destination whose master
// volume has the given ID, so the chosen device can be told by MasterControlId.
DoubleDevice deviceWithDestinations(int destinations, MixerId master) {
    // Only the first destination has a control; the wave-in destinations after it have none and
    // only add to the count.
    DoubleDevice device;
    for (int d = 0; d < destinations; ++d) {
        device.destinations.push_back(
            d == 0 ? Line(MixerComponentDstSpeakers, MixerTargetUndefined, {Volume(master)})
                   : Line(MixerComponentDstWaveIn, MixerTargetWaveIn, {}));
    }
    return device;
}

// Device n gets master ID 100 + n, so {1, 3} gives IDs 100 and 101, and choosing index 1 shows up
// as MasterControlId 101.
DoubleDevices devicesWithDestinations(std::initializer_list<int> counts) {
    DoubleDevices devices;
    for (int count : counts)
        devices.push_back(deviceWithDestinations(count, 100 + MixerId(devices.size())));
    return devices;
}

// Rows pass fromOpen 0 when the call fails at once and 1 when, by their names, it fails on the
// chosen device's second open.
DoubleDevices failing(DoubleDevices devices, size_t index, DoubleDevice::Call call,
                      int fromOpen = 0) {
    devices[index].failing = call;
    devices[index].failingFromOpen = fromOpen;
    return devices;
}

// The target defaults to undefined; rows pass MixerTargetWaveOut when the destination itself is to
// count as a wave-out line.
DoubleLine speakers(std::vector<DoubleControl> controls, std::vector<DoubleLine> sources = {},
                    uint32_t target = MixerTargetUndefined) {
    return Line(MixerComponentDstSpeakers, target, std::move(controls), std::move(sources));
}

DoubleLine waveOut(std::vector<DoubleControl> controls) {
    return Line(MixerComponentSrcWaveOut, MixerTargetWaveOut, std::move(controls));
}

// Sets infoFails so that reading the line's information fails.
DoubleLine unreadable(DoubleLine line) {
    line.infoFails = true;
    return line;
}

} // namespace

// Each row sets up its own MixerDouble and TMixer, so the rows share no mixer state.
class TestMixer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void choosesDevice_data();
    void choosesDevice();
    void findsControls_data();
    void findsControls();
    void missingControlsReadZeroAndIgnoreWrites_data();
    void missingControlsReadZeroAndIgnoreWrites();
    void writesPercent_data();
    void writesPercent();
    void readsPercent_data();
    void readsPercent();
    void percentSurvivesWriteAndRead_data();
    void percentSurvivesWriteAndRead();
    void writeNeedsReadableControl_data();
    void writeNeedsReadableControl();
    void readsPeakLevels_data();
    void readsPeakLevels();

private:
    std::unique_ptr<TestEnvironment> env_;
};

// QtTest calls this before each test function, so each one starts with a fresh TestEnvironment.
void TestMixer::init() {
    env_ = std::make_unique<TestEnvironment>();
}

// Modal actions are cleared before the environment is torn down.
void TestMixer::cleanup() {
    ClearModalActions();
    env_.reset();
}

// chosen is the index of the device expected to stay open, or None when the set-up must fail.
void TestMixer::choosesDevice_data() {
    QTest::addColumn<DoubleDevices>("devices");
    QTest::addColumn<qint64>("chosen");

    QTest::newRow("one device") << devicesWithDestinations({2}) << qint64{0};
    QTest::newRow("more destinations later") << devicesWithDestinations({1, 3}) << qint64{1};
    QTest::newRow("equal counts: lower index") << devicesWithDestinations({2, 2}) << qint64{0};
    QTest::newRow("equal largest after a smaller one")
        << devicesWithDestinations({1, 3, 3}) << qint64{1};
    QTest::newRow("largest first") << devicesWithDestinations({3, 1, 3}) << qint64{0};
    QTest::newRow("device without destinations skipped")
        << devicesWithDestinations({0, 1}) << qint64{1};
    QTest::newRow("no device") << DoubleDevices{} << None;
    QTest::newRow("no device has a destination") << devicesWithDestinations({0, 0}) << None;
    // A failure on a device that would not have been chosen still ends the whole set-up with no
    // device.
    QTest::newRow("a later device fails to open")
        << failing(devicesWithDestinations({2, 1}), 1, DoubleDevice::Open) << None;
    QTest::newRow("a device gives no ID")
        << failing(devicesWithDestinations({1, 2}), 0, DoubleDevice::DeviceId) << None;
    QTest::newRow("a device gives no capabilities")
        << failing(devicesWithDestinations({1, 2}), 1, DoubleDevice::Capabilities) << None;
    // The first open succeeds during the scan, and only reopening the chosen device fails.
    QTest::newRow("chosen device fails to open again")
        << failing(devicesWithDestinations({1, 2}), 1, DoubleDevice::Open, 1) << None;
    QTest::newRow("chosen device gives no capabilities again")
        << failing(devicesWithDestinations({2, 1}), 0, DoubleDevice::Capabilities, 1) << None;
}

// The device with the most destinations is kept open, the lowest index among equals; any failure
// on the way reports code 3 once and holds no device.
void TestMixer::choosesDevice() {
    QFETCH(DoubleDevices, devices);
    QFETCH(qint64, chosen);
    MixerDouble mixer(devices);
    TMixer output{mixer};

    const MixerSetUp setUp = OpenMixerClosingErrors(output);

    QCOMPARE(setUp.completed, chosen != None);
    QCOMPARE(setUp.codes, chosen != None ? QList<int>{} : QList<int>{3});
    // The master ID identifies the device that was kept, because devicesWithDestinations gave it
    // 100 + index.
    QCOMPARE(idOrNone(output.state().MasterControlId), chosen == None ? None : 100 + chosen);
    // Exactly one handle stays open on success, and none on failure.
    QCOMPARE(mixer.openHandles, chosen == None ? 0 : 1);
    QCOMPARE(output.state().MixerHandle != nullptr, chosen != None);
    output.CloseMixer();
    QCOMPARE(mixer.openHandles, 0);
    // A second CloseMixer with nothing open must be harmless.
    output.CloseMixer();
}

void TestMixer::findsControls_data() {
    QTest::addColumn<DoubleDevice>("device");
    QTest::addColumn<qint64>("master");
    QTest::addColumn<qint64>("wave");
    QTest::addColumn<qint64>("peak");
    QTest::addColumn<int>("peakRange");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<QList<int>>("codes");

    // PlainDevice(1, 2, 3) gives master 1, wave 2 and peak 3, the IDs this row expects.
    QTest::newRow("speakers with a wave-out source")
        << PlainDevice(1, 2, 3) << qint64{1} << qint64{2} << qint64{3} << 32767 << true
        << QList<int>{};
    QTest::newRow("wave-out destination and source: the source's volume and meter")
        << DoubleDevice{{speakers({Volume(1), PeakMeter(2)}, {waveOut({Volume(3), PeakMeter(4)})},
                                  MixerTargetWaveOut)}}
        << qint64{1} << qint64{3} << qint64{4} << 32767 << true << QList<int>{};
    // Falling back to the destination's meter reports code 0, a warning that does not stop the
    // set-up, and this default meter gives a range of 32768.
    QTest::newRow("source without meter: the destination's meter")
        << DoubleDevice{{speakers({Volume(1), PeakMeter(2)}, {waveOut({Volume(3)})},
                                  MixerTargetWaveOut)}}
        << qint64{1} << qint64{3} << qint64{2} << 32768 << true << QList<int>{0};
    // Both the destination and its source are wave-out lines without a meter, so code 0 is
    // reported twice.
    QTest::newRow("no meter anywhere: one report per wave-out line")
        << DoubleDevice{{speakers({Volume(1)}, {waveOut({Volume(3)})}, MixerTargetWaveOut)}}
        << qint64{1} << qint64{3} << None << 0 << true << QList<int>{0, 0};
    QTest::newRow("meter 0 to 32767 on a destination")
        << DoubleDevice{{speakers({Volume(1), PeakMeter(2, 0, 32767)}, {}, MixerTargetWaveOut)}}
        << qint64{1} << qint64{1} << qint64{2} << 32767 << true << QList<int>{};
    QTest::newRow("meter 0 to 32767 on a source")
        << DoubleDevice{{speakers({Volume(1)}, {waveOut({Volume(2), PeakMeter(3, 0, 32767)})})}}
        << qint64{1} << qint64{2} << qint64{3} << 32767 << true << QList<int>{};
    QTest::newRow("meter -51 to 50 on a source: upper bound")
        << DoubleDevice{{speakers({Volume(1)}, {waveOut({Volume(2), PeakMeter(3, -51, 50)})})}}
        << qint64{1} << qint64{2} << qint64{3} << 50 << true << QList<int>{};
    QTest::newRow("meter -100 to 50 on a source: larger magnitude")
        << DoubleDevice{{speakers({Volume(1)}, {waveOut({Volume(2), PeakMeter(3, -100, 50)})})}}
        << qint64{1} << qint64{2} << qint64{3} << 100 << true << QList<int>{};
    // INT32_MIN has no positive int of equal magnitude, so the range must come out as INT32_MAX
    // rather than overflowing.
    QTest::newRow("widest meter on a destination stays in range")
        << DoubleDevice{{speakers({Volume(1), PeakMeter(2, INT32_MIN, 0)}, {}, MixerTargetWaveOut)}}
        << qint64{1} << qint64{1} << qint64{2} << INT32_MAX << true << QList<int>{};
    // A meter whose bounds are both 0 is treated as absent and reported with code 0.
    QTest::newRow("meter without full scale counts as missing")
        << DoubleDevice{{speakers({Volume(1)}, {waveOut({Volume(2), PeakMeter(3, 0, 0)})})}}
        << qint64{1} << qint64{2} << None << 0 << true << QList<int>{0};
    // With two speakers destinations the later one's volume becomes the master; having no wave-out
    // line leaves the mixer not ready without any code.
    QTest::newRow("last speakers destination supplies the master")
        << DoubleDevice{{speakers({Volume(1)}), speakers({Volume(5)})}} << qint64{5} << None << None
        << 0 << false << QList<int>{};
    // The wave volume comes from the wave-in destination's source (ID 6), while the meter stays
    // the earlier one (ID 3); codes 0 come from the speakers line and the last source, both
    // without a meter.
    QTest::newRow("last wave-out line wins, meter from the last that has one")
        << DoubleDevice{{speakers({Volume(1)}, {waveOut({Volume(2), PeakMeter(3)})},
                                  MixerTargetWaveOut),
                         Line(MixerComponentDstWaveIn, MixerTargetWaveIn, {},
                              {waveOut({Volume(6)})})}}
        << qint64{1} << qint64{6} << qint64{3} << 32767 << true << QList<int>{0, 0};
    // A mute alone does not count as a volume: code 3 is reported and no ID is kept, not even from
    // the wave-out source that follows.
    QTest::newRow("speakers with a mute but no volume end the set-up")
        << DoubleDevice{{speakers({DoubleControl{7, MixerControlMute}},
                                  {waveOut({Volume(2), PeakMeter(3)})})}}
        << None << None << None << 0 << false << QList<int>{3};
    // The first source's meter is kept, but set-up stops there, so the second source's volume (ID
    // 4) is never taken.
    QTest::newRow("wave-out line without volume ends the set-up, its meter stays")
        << DoubleDevice{{speakers({Volume(1)}, {waveOut({PeakMeter(3)}), waveOut({Volume(4)})})}}
        << qint64{1} << None << qint64{3} << 32767 << false << QList<int>{3};
    // MixerReady stays true even though code 3 makes setUp.completed false.
    QTest::newRow("unreadable destination keeps what came before")
        << DoubleDevice{{PlainDevice(1, 2, 3).destinations[0], unreadable(speakers({Volume(5)}))}}
        << qint64{1} << qint64{2} << qint64{3} << 32767 << true << QList<int>{3};
    // The master found before the unreadable source is kept; nothing after it is.
    QTest::newRow("unreadable source ends the set-up")
        << DoubleDevice{{speakers({Volume(1)}, {unreadable(waveOut({Volume(2)}))})}} << qint64{1}
        << None << None << 0 << false << QList<int>{3};
}

void TestMixer::findsControls() {
    QFETCH(DoubleDevice, device);
    QFETCH(qint64, master);
    QFETCH(qint64, wave);
    QFETCH(qint64, peak);
    QFETCH(int, peakRange);
    QFETCH(bool, ready);
    QFETCH(QList<int>, codes);
    MixerDouble mixer({device});
    TMixer output{mixer};

    const MixerSetUp setUp = OpenMixerClosingErrors(output);

    QCOMPARE(setUp.codes, codes);
    // Code 0 never stops the set-up; only code 3 does.
    QCOMPARE(setUp.completed, !codes.contains(3));
    QCOMPARE(idOrNone(output.state().MasterControlId), master);
    QCOMPARE(idOrNone(output.state().WaveControlId), wave);
    QCOMPARE(idOrNone(output.state().PeakControlId), peak);
    QCOMPARE(output.state().PeakRange, peakRange);
    QCOMPARE(output.state().MixerReady, ready);
    // The device stays open in every row, including those that end with code 3.
    QCOMPARE(mixer.openHandles, 1);
}

void TestMixer::missingControlsReadZeroAndIgnoreWrites_data() {
    QTest::addColumn<DoubleDevices>("devices");
    QTest::addColumn<bool>("hasMaster");
    QTest::addColumn<bool>("hasWave");
    QTest::addColumn<QList<int>>("codes");

    // With no device at all, opening reports code 3 and neither control exists.
    QTest::newRow("no device at all") << DoubleDevices{} << false << false << QList<int>{3};
    QTest::newRow("no speakers destination")
        << DoubleDevices{{{Line(MixerComponentDstWaveIn, MixerTargetWaveIn, {},
                                {waveOut({Volume(2, 65535, 30000), PeakMeter(3)})})}}}
        << false << true << QList<int>{};
    QTest::newRow("no wave-out line")
        << DoubleDevices{{{speakers({Volume(1, 65535, 30000)})}}} << true << false << QList<int>{};
}

// A control never found reads as 0 and ignores writes; the other control works as usual.
void TestMixer::missingControlsReadZeroAndIgnoreWrites() {
    QFETCH(DoubleDevices, devices);
    QFETCH(bool, hasMaster);
    QFETCH(bool, hasWave);
    QFETCH(QList<int>, codes);
    MixerDouble mixer(devices);
    TMixer output{mixer};

    QCOMPARE(OpenMixerClosingErrors(output).codes, codes);

    // 30000 of 65535 is 45.78 %, which rounds to 46 below.
    QCOMPARE(output.ReadMasterRaw(), hasMaster ? 30000u : 0u);
    QCOMPARE(output.ReadWaveRaw(), hasWave ? 30000u : 0u);
    QCOMPARE(output.GetMasterVolume(), hasMaster ? 46 : 0);
    QCOMPARE(output.GetWaveVolume(), hasWave ? 46 : 0);
    // Peak levels depend on the wave-out line, so they are available exactly when the wave control
    // is.
    QCOMPARE(output.ReadPeakLevels().has_value(), hasWave);
    output.SetMasterVolume(70);
    output.WriteMasterRaw(5);
    output.SetWaveVolume(20);
    output.WriteWaveRaw(6);
    std::vector<std::pair<MixerId, uint32_t>> expected;
    // 70 % of 65535 is 45874.5, written as 45875; raw writes pass through unchanged.
    if (hasMaster)
        expected.insert(expected.end(), {{1, 45875}, {1, 5}});
    // 20 % of 65535 is exactly 13107.
    if (hasWave)
        expected.insert(expected.end(), {{2, 13107}, {2, 6}});
    // Writes to a missing control leave no entry, and the recorded order is the call order.
    QCOMPARE(mixer.writes, expected);
}

void TestMixer::writesPercent_data() {
    QTest::addColumn<bool>("master");
    QTest::addColumn<quint32>("maximum");
    QTest::addColumn<int>("percent");
    QTest::addColumn<quint32>("written");
    QTest::addColumn<int>("readBack");

    QTest::newRow("master 0 % writes 0") << true << 65535u << 0 << 0u << 0;
    // 50 % of 65535 is 32767.5, which rounds up to 32768 and reads back as 50.
    QTest::newRow("master 50 %") << true << 65535u << 50 << 32768u << 50;
    QTest::newRow("master 100 % writes the maximum") << true << 65535u << 100 << 65535u << 100;
    // Percents above 100 are clamped to the maximum.
    QTest::newRow("master 150 % writes the maximum") << true << 65535u << 150 << 65535u << 100;
    QTest::newRow("master of playlist's largest percent") << true << 65535u << 999 << 65535u << 100;
    QTest::newRow("wave 50 % of 100 writes 50") << false << 100u << 50 << 50u << 50;
    // 57 % of 65536 is 37355.52, written as 37356.
    QTest::newRow("master 57 % of a sound server's 65536") << true << 65536u << 57 << 37356u << 57;
    // 1 % of 255 is 2.55, written as 3; reading 3 back gives 1.18 %, that is 1.
    QTest::newRow("wave 1 % of 255 rounds up") << false << 255u << 1 << 3u << 1;
    QTest::newRow("wave 100 % of 100") << false << 100u << 100 << 100u << 100;
    QTest::newRow("wave of the largest maximum")
        << false << 0xFFFFFFFFu << 100 << 0xFFFFFFFFu << 100;
    // Negative percents are clamped to 0.
    QTest::newRow("negative percent counts as 0") << false << 65535u << -5 << 0u << 0;
}

void TestMixer::writesPercent() {
    QFETCH(bool, master);
    QFETCH(quint32, maximum);
    QFETCH(int, percent);
    QFETCH(quint32, written);
    QFETCH(int, readBack);
    MixerDouble mixer({PlainDevice(1, 2, 3, maximum)});
    TMixer output{mixer};
    QVERIFY(output.OpenMixer());

    master ? output.SetMasterVolume(percent) : output.SetWaveVolume(percent);

    using Writes = std::vector<std::pair<MixerId, uint32_t>>;
    QCOMPARE(mixer.writes, (Writes{{master ? 1u : 2u, written}}));
    QCOMPARE(master ? output.GetMasterVolume() : output.GetWaveVolume(), readBack);
    // The control that was not written stays at its starting raw value and reads 0.
    QCOMPARE(master ? output.GetWaveVolume() : output.GetMasterVolume(), 0);
}

void TestMixer::readsPercent_data() {
    QTest::addColumn<quint32>("maximum");
    QTest::addColumn<quint32>("raw");
    QTest::addColumn<int>("percent");

    // 128 / 255 is 50.2 %, which rounds to 50.
    QTest::newRow("128 of 255") << 255u << 128u << 50;
    // 32767 / 65535 is 49.999 %, which rounds to 50.
    QTest::newRow("32767 of 65535 rounds to the nearest") << 65535u << 32767u << 50;
    QTest::newRow("a sound server's 57 %, a little below") << 65536u << 37355u << 57;
    // 327 of 65536 is 0.499 %, which rounds down; 328 is 0.5005 %, which rounds up.
    QTest::newRow("just below a half percent") << 65536u << 327u << 0;
    QTest::newRow("a half percent rounds up") << 65536u << 328u << 1;
    QTest::newRow("0") << 65535u << 0u << 0;
    QTest::newRow("largest raw of the largest maximum") << 0xFFFFFFFFu << 0xFFFFFFFFu << 100;
    // Raw values above the maximum read as 100 rather than more.
    QTest::newRow("above the maximum reads 100") << 255u << 1000u << 100;
    // A maximum of 0 reads as 0 instead of dividing by it.
    QTest::newRow("maximum 0") << 0u << 10u << 0;
}

void TestMixer::readsPercent() {
    QFETCH(quint32, maximum);
    QFETCH(quint32, raw);
    QFETCH(int, percent);
    DoubleDevice device;
    // The master is at its full 65535 of 65535, so it reads 100.
    device.destinations = {
        speakers({Volume(1, 65535, 65535)}, {waveOut({Volume(2, maximum, raw)})})};
    MixerDouble mixer({device});
    TMixer output{mixer};
    OpenMixerClosingErrors(output);

    QCOMPARE(output.ReadWaveRaw(), raw);
    QCOMPARE(output.GetWaveVolume(), percent);
    QCOMPARE(output.GetMasterVolume(), 100);
}

void TestMixer::percentSurvivesWriteAndRead_data() {
    QTest::addColumn<quint32>("maximum");
    // The maxima range from just over 100 up to the full 32-bit range.
    for (quint32 maximum : {101u, 255u, 1000u, 65535u, 0xFFFFFFFFu})
        QTest::addRow("maximum %u", maximum) << maximum;
}

void TestMixer::percentSurvivesWriteAndRead() {
    QFETCH(quint32, maximum);
    MixerDouble mixer({PlainDevice(1, 2, 3, maximum)});
    TMixer output{mixer};
    QVERIFY(output.OpenMixer());

    // The expected -1 stands, going by the test's name, for no percent being lost in a write
    // followed by a read.
    QCOMPARE(FirstPercentLost(output), -1);
}

void TestMixer::writeNeedsReadableControl_data() {
    QTest::addColumn<bool>("readFails");
    QTest::newRow("readable") << false;
    QTest::newRow("read fails") << true;
}

// A failed read gives 0; a write whose read fails is dropped.
void TestMixer::writeNeedsReadableControl() {
    QFETCH(bool, readFails);
    DoubleDevice device = PlainDevice(1, 2, 3);
    // In PlainDevice the wave volume is the first control of the first destination's source, with
    // ID 2.
    DoubleControl& wave = device.destinations[0].sources[0].controls[0];
    wave.value = 1234;
    wave.readFails = readFails;
    MixerDouble mixer({device});
    TMixer output{mixer};
    QVERIFY(output.OpenMixer());

    QCOMPARE(output.ReadWaveRaw(), readFails ? 0u : 1234u);
    output.WriteWaveRaw(999);
    // 10 % of 65535 is 6553.5, written as 6554.
    output.SetWaveVolume(10);

    using Writes = std::vector<std::pair<MixerId, uint32_t>>;
    QCOMPARE(mixer.writes, readFails ? Writes{} : (Writes{{2, 999}, {2, 6554}}));

    // Giving back what was taken writes each volume that could be read, and only those.
    mixer.writes.clear();
    // The master reads 0 and is written back as 0; the wave volume is written back only when its
    // read succeeded.
    output.GiveBackVolumes(output.TakeVolumes());
    QCOMPARE(mixer.writes, readFails ? (Writes{{1, 0}}) : (Writes{{1, 0}, {2, 6554}}));
}

void TestMixer::readsPeakLevels_data() {
    QTest::addColumn<DoubleDevice>("device");
    QTest::addColumn<bool>("reading");

    DoubleDevice plain = PlainDevice(1, 2, 3);
    // The meter is the source's second control; its peaks give the left and right levels.
    plain.destinations[0].sources[0].controls[1].peaks = {-32768, 12};
    DoubleDevice failingRead = plain;
    failingRead.destinations[0].sources[0].controls[1].readFails = true;
    QTest::newRow("meter") << plain << true;
    QTest::newRow("meter read fails") << failingRead << false;
    QTest::newRow("no meter") << DoubleDevice{{speakers({Volume(1)}, {waveOut({Volume(2)})})}}
                              << false;
}

void TestMixer::readsPeakLevels() {
    QFETCH(DoubleDevice, device);
    QFETCH(bool, reading);
    MixerDouble mixer({device});
    TMixer output{mixer};
    OpenMixerClosingErrors(output);

    const std::optional<PeakLevels> levels = output.ReadPeakLevels();

    // Both a failing meter read and a missing meter give no reading at all, rather than zeros.
    QCOMPARE(levels.has_value(), reading);
    if (reading) {
        QCOMPARE(levels->left, -32768);
        QCOMPARE(levels->right, 12);
    }
}

QTEST_MAIN(TestMixer)
#include "tst_mixer.moc"
