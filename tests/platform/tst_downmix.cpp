// The fold of every channel layout to the two channels Kestrune sends, as gains.

#include "platform/downmix.h"

#include <QtTest>
#include <cmath>

namespace {

using Positions = std::vector<GstAudioChannelPosition>;
// About 0.7071, a gain of about -3 dB, since 20·log10(0.7071) ≈ -3.01; it is worked out in double,
// then narrowed to float.
const float H = float(1 / std::sqrt(2.0));

} // namespace

// Declaring these as metatypes lets them go into QVariant, which QTest data columns and QFETCH
// need.
Q_DECLARE_METATYPE(Positions)
Q_DECLARE_METATYPE(DownmixMatrix)

class TestDownmix : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void gains_data();
    void gains();
    void positionsOfAMask_data();
    void positionsOfAMask();
};

// Each expected matrix has one row for each output, left then right, and one gain for each input
// channel, in the input's order.
void TestDownmix::gains_data() {
    QTest::addColumn<Positions>("input");
    QTest::addColumn<DownmixMatrix>("matrix");
    using enum GstAudioChannelPosition;
    QTest::newRow("mono to both sides at full level")
        << Positions{GST_AUDIO_CHANNEL_POSITION_MONO} << DownmixMatrix{{{1}, {1}}};
    QTest::newRow("stereo as it is")
        << Positions{GST_AUDIO_CHANNEL_POSITION_FRONT_LEFT, GST_AUDIO_CHANNEL_POSITION_FRONT_RIGHT}
        << DownmixMatrix{{{1, 0}, {0, 1}}};
    // Tracing the left row: front left 1, front right 0, centre H, LFE 0, rear left H, rear right
    // 0; the right row mirrors it for the right-hand channels.
    QTest::newRow("5.1: centre and surrounds at -3 dB, the LFE left out")
        << Positions{GST_AUDIO_CHANNEL_POSITION_FRONT_LEFT,
                     GST_AUDIO_CHANNEL_POSITION_FRONT_RIGHT,
                     GST_AUDIO_CHANNEL_POSITION_FRONT_CENTER,
                     GST_AUDIO_CHANNEL_POSITION_LFE1,
                     GST_AUDIO_CHANNEL_POSITION_REAR_LEFT,
                     GST_AUDIO_CHANNEL_POSITION_REAR_RIGHT}
        << DownmixMatrix{{{1, 0, H, 0, H, 0}, {0, 1, H, 0, 0, H}}};
    QTest::newRow("7.1: the sides too")
        << Positions{GST_AUDIO_CHANNEL_POSITION_FRONT_LEFT,
                     GST_AUDIO_CHANNEL_POSITION_FRONT_RIGHT,
                     GST_AUDIO_CHANNEL_POSITION_FRONT_CENTER,
                     GST_AUDIO_CHANNEL_POSITION_LFE1,
                     GST_AUDIO_CHANNEL_POSITION_REAR_LEFT,
                     GST_AUDIO_CHANNEL_POSITION_REAR_RIGHT,
                     GST_AUDIO_CHANNEL_POSITION_SIDE_LEFT,
                     GST_AUDIO_CHANNEL_POSITION_SIDE_RIGHT}
        << DownmixMatrix{{{1, 0, H, 0, H, 0, H, 0}, {0, 1, H, 0, 0, H, 0, H}}};
    // H * H is 0.5, about -6 dB on each output, so the two sides together carry the rear centre at
    // the same power as a single full channel.
    QTest::newRow("a rear centre goes half to each side")
        << Positions{GST_AUDIO_CHANNEL_POSITION_FRONT_LEFT, GST_AUDIO_CHANNEL_POSITION_FRONT_RIGHT,
                     GST_AUDIO_CHANNEL_POSITION_REAR_CENTER}
        << DownmixMatrix{{{1, 0, H * H}, {0, 1, H * H}}};
}

void TestDownmix::gains() {
    QFETCH(Positions, input);
    QFETCH(DownmixMatrix, matrix);
    // QCOMPARE compares the two matrices with DownmixMatrix's operator==.
    QCOMPARE(DownmixToStereo(input), matrix);
}

// Each row gives a channel count and a GStreamer channel mask, plus the positions that
// ChannelPositions is expected to return in channel order.
void TestDownmix::positionsOfAMask_data() {
    QTest::addColumn<int>("channels");
    QTest::addColumn<quint64>("mask");
    QTest::addColumn<Positions>("positions");
    QTest::newRow("one channel is mono, whatever the mask")
        << 1 << quint64(0) << Positions{GST_AUDIO_CHANNEL_POSITION_MONO};
    // In a GStreamer mask, bit n stands for position n, so 0x3 sets the bits of front left and
    // front right.
    QTest::newRow("stereo") << 2 << quint64(0x3)
                            << Positions{GST_AUDIO_CHANNEL_POSITION_FRONT_LEFT,
                                         GST_AUDIO_CHANNEL_POSITION_FRONT_RIGHT};
    // A zero mask with six channels gives no positions, so the expected result is the common 5.1
    // order, with the LFE fourth.
    QTest::newRow("six channels without positions: the usual 5.1")
        << 6 << quint64(0)
        << Positions{
               GST_AUDIO_CHANNEL_POSITION_FRONT_LEFT,   GST_AUDIO_CHANNEL_POSITION_FRONT_RIGHT,
               GST_AUDIO_CHANNEL_POSITION_FRONT_CENTER, GST_AUDIO_CHANNEL_POSITION_LFE1,
               GST_AUDIO_CHANNEL_POSITION_REAR_LEFT,    GST_AUDIO_CHANNEL_POSITION_REAR_RIGHT};
    // Zero channels give an empty list rather than a failure.
    QTest::newRow("no channels") << 0 << quint64(0) << Positions{};
}

void TestDownmix::positionsOfAMask() {
    QFETCH(int, channels);
    QFETCH(quint64, mask);
    QFETCH(Positions, positions);
    QCOMPARE(ChannelPositions(channels, mask), positions);
}

// No QApplication is made, since these checks need no event loop.
QTEST_APPLESS_MAIN(TestDownmix)
#include "tst_downmix.moc"
