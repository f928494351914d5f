// The levelling gain and the loudness texts, by table.

#include "core/loudnessrules.h"

#include <QtTest>
#include <cmath>
#include <limits>

// Lets QTest data columns and QFETCH carry std::optional<Loudness>.
Q_DECLARE_METATYPE(std::optional<Loudness>)

namespace {

// Minus infinity, the decibel level of silence, for loudness and peak; the rules must give 0 dB of
// gain for it and show it as "-".
constexpr double Silent = -std::numeric_limits<double>::infinity();

// Builds a Measured result. The arguments come in the order integrated, truePeak, range, but the
// Loudness fields are filled as integrated, range, truePeak. The range defaults to 5 LU, which no
// gain row depends on.
std::optional<Loudness> measured(double integrated, double truePeak, double range = 5) {
    return Loudness{Loudness::Kind::Measured, integrated, range, truePeak};
}

} // namespace

class TestLoudnessRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void gainBringsTheMovieToTheTargetUnderTheCeiling_data();
    void gainBringsTheMovieToTheTargetUnderTheCeiling();
    void factorIsTheGainAsAmplitude();
    void textsAsTheListAndInfoShowThem_data();
    void textsAsTheListAndInfoShowThem();
};

void TestLoudnessRules::gainBringsTheMovieToTheTargetUnderTheCeiling_data() {
    QTest::addColumn<std::optional<Loudness>>("loudness");
    QTest::addColumn<double>("target");
    QTest::addColumn<double>("gainDb");

    // The gain is target minus integrated loudness: -23 - (-12) = -11 dB; for the quiet row, -23 -
    // (-32) = 9 dB.
    QTest::newRow("loud, lowered to EBU") << measured(-12, -12) << -23.0 << -11.0;
    QTest::newRow("quiet, raised to EBU") << measured(-32, -32) << -23.0 << 9.0;
    QTest::newRow("at the target") << measured(-23, -10) << -23.0 << 0.0;
    // The same movie against two targets: -24 - (-20) = -4 dB and -16 - (-20) = 4 dB.
    QTest::newRow("ATSC target") << measured(-20, -8) << -24.0 << -4.0;
    QTest::newRow("web target") << measured(-20, -8) << -16.0 << 4.0;
    // Raised only as far as the true peak stays at -1 dBTP.
    QTest::newRow("peaky quiet movie held by its peak") << measured(-30, -4) << -23.0 << 3.0;
    // The ceiling also lowers: at the target the gain would be 0, but a 0.5 dBTP peak needs -1 -
    // 0.5 = -1.5 dB, and the lower of the two wins.
    QTest::newRow("peak already above the ceiling, at the target")
        << measured(-23, 0.5) << -23.0 << -1.5;
    // Both limits agree: -23 - (-30) = 7 and -1 - (-8) = 7.
    QTest::newRow("peak exactly reaching the ceiling") << measured(-30, -8) << -23.0 << 7.0;
    // The target would need 37 dB and the ceiling allows 49 dB, so the 20 dB cap decides.
    QTest::newRow("whisper, raised at most 20 dB") << measured(-60, -50) << -23.0 << 20.0;
    // Minus infinity would ask for an endless gain; silence gets 0 dB.
    QTest::newRow("silence stays as it is") << measured(Silent, Silent) << -23.0 << 0.0;
    QTest::newRow("not measured yet") << std::optional<Loudness>() << -23.0 << 0.0;
    QTest::newRow("no sound") << std::optional<Loudness>(Loudness{Loudness::Kind::NoSound}) << -23.0
                              << 0.0;
    // Failed gives 0 dB even though its numbers would otherwise give min(-23 + 40, -1 + 30) = 17
    // dB.
    QTest::newRow("failed") << std::optional<Loudness>(
                                   Loudness{Loudness::Kind::Failed, -40, 0, -30})
                            << -23.0 << 0.0;
}

void TestLoudnessRules::gainBringsTheMovieToTheTargetUnderTheCeiling() {
    QFETCH(std::optional<Loudness>, loudness);
    QFETCH(double, target);
    QFETCH(double, gainDb);
    QCOMPARE(LevellingGainDb(loudness, target), gainDb);
}

void TestLoudnessRules::factorIsTheGainAsAmplitude() {
    // The factor is 10^(dB / 20): -11 dB gives about 0.2818, compared within 1e-12.
    QVERIFY(std::abs(LevellingFactor(measured(-12, -12), -23) - std::pow(10.0, -11.0 / 20)) <
            1e-12);
    // No measurement gives a factor of exactly 1, that is 0 dB.
    QCOMPARE(LevellingFactor(std::nullopt, -23), 1.0);
}

void TestLoudnessRules::textsAsTheListAndInfoShowThem_data() {
    QTest::addColumn<std::optional<Loudness>>("loudness");
    QTest::addColumn<bool>("measuring");
    QTest::addColumn<QString>("loudnessText");
    QTest::addColumn<QString>("truePeakText");
    QTest::addColumn<QString>("rangeText");

    // Each value is shown with one decimal: -18.34 gives -18.3, -1.24 gives -1.2 and 6.44 gives
    // 6.4.
    QTest::newRow("measured") << measured(-18.34, -1.24, 6.44) << false << "-18.3 LUFS"
                              << "-1.2 dBTP"
                              << "6.4 LU";
    // Halves and above round away from zero in size: -18.36 gives -18.4, -0.96 gives -1.0 and
    // 12.06 gives 12.1.
    QTest::newRow("rounded up") << measured(-18.36, -0.96, 12.06) << false << "-18.4 LUFS"
                                << "-1.0 dBTP"
                                << "12.1 LU";
    // -0.04 rounds to minus zero, which must be shown as "0.0", not "-0.0".
    QTest::newRow("no minus zero") << measured(-0.04, 0.04, 0.0) << false << "0.0 LUFS"
                                   << "0.0 dBTP"
                                   << "0.0 LU";
    // Only the loudness text shows that a measurement is under way; the peak and the range show
    // "-".
    QTest::newRow("measuring") << std::optional<Loudness>() << true << "測定中"
                               << "-"
                               << "-";
    // A known result is still shown while a new measurement runs.
    QTest::newRow("measured again while known") << measured(-20, -3, 1) << true << "-20.0 LUFS"
                                                << "-3.0 dBTP"
                                                << "1.0 LU";
    QTest::newRow("never asked") << std::optional<Loudness>() << false << "-"
                                 << "-"
                                 << "-";
    QTest::newRow("no sound") << std::optional<Loudness>(Loudness{Loudness::Kind::NoSound}) << false
                              << "-"
                              << "-"
                              << "-";
    QTest::newRow("failed") << std::optional<Loudness>(Loudness{Loudness::Kind::Failed}) << false
                            << "-"
                            << "-"
                            << "-";
    // Kind is Measured, yet silence shows "-" in all three texts.
    QTest::newRow("silence") << measured(Silent, Silent, 0) << false << "-"
                             << "-"
                             << "-";
}

void TestLoudnessRules::textsAsTheListAndInfoShowThem() {
    QFETCH(std::optional<Loudness>, loudness);
    QFETCH(bool, measuring);
    QFETCH(QString, loudnessText);
    QFETCH(QString, truePeakText);
    QFETCH(QString, rangeText);
    // Only LoudnessText takes the measuring flag; the peak and range texts depend on the result
    // alone.
    QCOMPARE(LoudnessText(loudness, measuring), loudnessText);
    QCOMPARE(TruePeakText(loudness), truePeakText);
    QCOMPARE(LoudnessRangeText(loudness), rangeText);
}

QTEST_GUILESS_MAIN(TestLoudnessRules)
#include "tst_loudnessrules.moc"
