// The loudness of a movie as Kestrune measures it: the EBU test signals (Tech 3341 and 3342), made
// here and read through the whole decode path, give the figures the standard asks for; movies in
// their containers and codecs measure their sound alone; results are kept per file and a damaged
// cache file is never believed.

#include "platform/loudnesscache.h"
#include "platform/loudnessmeasure.h"
#include "platform/loudnessmeasurer.h"
#include "support/fixtures.h"
#include "support/testenv.h"
#include "support/tonewav.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <limits>

Q_DECLARE_METATYPE(QList<ToneSegment>)
Q_DECLARE_METATYPE(Loudness::Kind)

namespace {

constexpr double NotChecked = std::numeric_limits<double>::quiet_NaN();

QString describe(const Loudness& l) {
    return QStringLiteral("kind %1, %2 LUFS, %3 LU, %4 dBTP")
        .arg(int(l.kind))
        .arg(l.integrated)
        .arg(l.range)
        .arg(l.truePeak);
}

bool near(double value, double expected, double below, double above) {
    return std::isnan(expected) || (value >= expected - below && value <= expected + above);
}

} // namespace

class TestLoudness : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void testSignalsMeasureAsTheStandardSays_data();
    void testSignalsMeasureAsTheStandardSays();
    void moviesMeasureTheirSoundAlone_data();
    void moviesMeasureTheirSoundAlone();
    void cacheGivesOnlyWhatItStoredForTheSameFile_data();
    void cacheGivesOnlyWhatItStoredForTheSameFile();
    void measurerTellsOnceAndKeepsTheResultAcrossRuns();

private:
    QTemporaryDir dir_;
};

void TestLoudness::initTestCase() {
    QVERIFY(dir_.isValid());
}

void TestLoudness::testSignalsMeasureAsTheStandardSays_data() {
    QTest::addColumn<QList<ToneSegment>>("segments");
    QTest::addColumn<double>("integrated"); // LUFS, +-0.1
    QTest::addColumn<double>("range");      // LU, +-1
    QTest::addColumn<double>("truePeak");   // dBTP, -0.4 to +0.2

    // Tech 3341 cases 1 to 4: 1 kHz stereo sines, the gates leaving out the quiet stretches.
    QTest::newRow("3341-1: -23 dBFS, 20 s")
        << QList<ToneSegment>{{20, -23}} << -23.0 << NotChecked << NotChecked;
    QTest::newRow("3341-2: -33 dBFS, 20 s")
        << QList<ToneSegment>{{20, -33}} << -33.0 << NotChecked << NotChecked;
    QTest::newRow("3341-3: -36, -23, -36 dBFS")
        << QList<ToneSegment>{{10, -36}, {60, -23}, {10, -36}} << -23.0 << NotChecked << NotChecked;
    QTest::newRow("3341-4: -72, -36, -23, -36, -72 dBFS")
        << QList<ToneSegment>{{10, -72}, {10, -36}, {60, -23}, {10, -36}, {10, -72}} << -23.0
        << NotChecked << NotChecked;
    // Tech 3342 cases 1 and 2: the loudness range of two levels.
    QTest::newRow("3342-1: -20 then -30 dBFS")
        << QList<ToneSegment>{{20, -20}, {20, -30}} << NotChecked << 10.0 << NotChecked;
    QTest::newRow("3342-2: -20 then -15 dBFS")
        << QList<ToneSegment>{{20, -20}, {20, -15}} << NotChecked << 5.0 << NotChecked;
    // True peak between the samples: a quarter of the rate at 45 degrees has its samples 3 dB
    // below its peak, which the measure must find (Tech 3341 cases 15 to 17 in kind).
    QTest::newRow("true peak: 12 kHz at 45 degrees, peak -6 dBFS")
        << QList<ToneSegment>{{5, -6.0206, 12000, 45}} << NotChecked << NotChecked << -6.0;
    QTest::newRow("true peak: 1 kHz, peak -1 dBFS")
        << QList<ToneSegment>{{5, -1, 1000, 0}} << NotChecked << NotChecked << -1.0;
}

void TestLoudness::testSignalsMeasureAsTheStandardSays() {
    QFETCH(QList<ToneSegment>, segments);
    QFETCH(double, integrated);
    QFETCH(double, range);
    QFETCH(double, truePeak);
    const QString path = dir_.filePath(QStringLiteral("%1.wav")
                                           .arg(QTest::currentDataTag())
                                           .replace(QLatin1Char(':'), QLatin1Char('_')));
    QVERIFY(WriteToneWav(path, segments));
    const Loudness l = MeasureLoudness(path);
    QVERIFY2(l.kind == Loudness::Kind::Measured, qPrintable(describe(l)));
    QVERIFY2(near(l.integrated, integrated, 0.1, 0.1), qPrintable(describe(l)));
    QVERIFY2(near(l.range, range, 1, 1), qPrintable(describe(l)));
    QVERIFY2(near(l.truePeak, truePeak, 0.4, 0.2), qPrintable(describe(l)));
}

void TestLoudness::moviesMeasureTheirSoundAlone_data() {
    QTest::addColumn<FixtureKind>("kind");
    QTest::addColumn<Loudness::Kind>("result");
    QTest::addColumn<double>("integrated"); // LUFS, +-0.3
    QTest::addColumn<double>("truePeak");   // dBTP, +-0.3

    // A 1 kHz sine reads its peak level in LUFS, in any container and codec.
    QTest::newRow("AVI, Motion JPEG and PCM, -12 dBFS")
        << FixtureKind::LoudTone << Loudness::Kind::Measured << -12.0 << -12.0;
    QTest::newRow("AVI, Motion JPEG and PCM, -32 dBFS")
        << FixtureKind::QuietTone << Loudness::Kind::Measured << -32.0 << -32.0;
    QTest::newRow("AVI, MPEG-4 and PCM, half of full scale")
        << FixtureKind::Mpeg4Pcm640 << Loudness::Kind::Measured << -6.0 << -6.0;
    // The centre of 5.1 counts as a front speaker.
    QTest::newRow("MP4, H.264 and AAC 5.1, 440 Hz in the centre")
        << FixtureKind::H264Aac51 << Loudness::Kind::Measured << NotChecked << -6.0;
    // Mono is heard on both sides.
    QTest::newRow("WAV, mono 440 Hz at half of full scale")
        << FixtureKind::Mono << Loudness::Kind::Measured << NotChecked << -6.0;
    QTest::newRow("a movie without sound")
        << FixtureKind::VideoOnly << Loudness::Kind::NoSound << NotChecked << NotChecked;
    QTest::newRow("not a movie") << FixtureKind::NotAMovie << Loudness::Kind::Failed << NotChecked
                                 << NotChecked;
    QTest::newRow("headers only") << FixtureKind::HeaderOnlyAvi << Loudness::Kind::NoSound
                                  << NotChecked << NotChecked;
}

void TestLoudness::moviesMeasureTheirSoundAlone() {
    QFETCH(FixtureKind, kind);
    QFETCH(Loudness::Kind, result);
    QFETCH(double, integrated);
    QFETCH(double, truePeak);
    const QString path = Fixture(kind);
    QVERIFY(!path.isEmpty());
    const Loudness l = MeasureLoudness(path);
    QVERIFY2(l.kind == result, qPrintable(describe(l)));
    if (result != Loudness::Kind::Measured)
        return;
    QVERIFY2(near(l.integrated, integrated, 0.3, 0.3), qPrintable(describe(l)));
    QVERIFY2(near(l.truePeak, truePeak, 0.3, 0.3), qPrintable(describe(l)));
}

void TestLoudness::cacheGivesOnlyWhatItStoredForTheSameFile_data() {
    QTest::addColumn<QByteArray>("damage"); // "": the file as stored; else how it is changed
    QTest::addColumn<bool>("sameStamp");
    QTest::addColumn<bool>("found");

    QTest::newRow("as stored") << QByteArray() << true << true;
    QTest::newRow("the movie changed since") << QByteArray() << false << false;
    QTest::newRow("cut short") << QByteArray("cut") << true << false;
    QTest::newRow("emptied") << QByteArray("empty") << true << false;
    QTest::newRow("a number garbled") << QByteArray("garble") << true << false;
    QTest::newRow("another path's result") << QByteArray("path") << true << false;
}

void TestLoudness::cacheGivesOnlyWhatItStoredForTheSameFile() {
    QFETCH(QByteArray, damage);
    QFETCH(bool, sameStamp);
    QFETCH(bool, found);
    QTemporaryDir folder;
    const LoudnessCache cache(folder.path());
    // A name that is not UTF-8 is kept byte for byte.
    const QString path = QStringLiteral("/movies/caf\xDCE9-%1.avi").arg(QTest::currentDataTag());
    const FileStamp stamp{123456, 1700000000123};
    const Loudness stored{Loudness::Kind::Measured, -18.25, 6.5, -1.125};
    QVERIFY(cache.store(path, stamp, stored));
    QFile file(cache.fileOf(path));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    if (damage == "cut")
        bytes.chop(bytes.size() / 2);
    else if (damage == "empty")
        bytes.clear();
    else if (damage == "garble")
        bytes.replace("integrated -18.25", "integrated -1x.25");
    else if (damage == "path")
        bytes.replace(bytes.indexOf("path ") + 5, 4, "AAAA");
    file.resize(0);
    file.write(bytes);
    file.close();

    const FileStamp asked = sameStamp ? stamp : FileStamp{stamp.size, stamp.modifiedMs + 1000};
    const std::optional<Loudness> read = cache.find(path, asked);
    QCOMPARE(read.has_value(), found);
    if (found)
        QCOMPARE(*read, stored);
}

void TestLoudness::measurerTellsOnceAndKeepsTheResultAcrossRuns() {
    QTemporaryDir cacheFolder;
    const QString path = dir_.filePath(QStringLiteral("kept.wav"));
    QVERIFY(WriteToneWav(path, {{3, -20}}));
    const QString silent = dir_.filePath(QStringLiteral("silent.wav"));
    QVERIFY(WriteToneWav(silent, {{3, -120}}));
    {
        LoudnessMeasurer measurer(cacheFolder.path());
        QVERIFY(!measurer.known(path));
        QSignalSpy told(&measurer, &LoudnessMeasurer::measured);
        measurer.request(path);
        measurer.request(path);
        measurer.request(silent);
        QVERIFY(measurer.measuring(path));
        QTRY_COMPARE_WITH_TIMEOUT(told.size(), 2, 20000);
        QTest::qWait(200);
        QCOMPARE(told.size(), 2);
        QCOMPARE(told[0][0].toString(), path);
        const Loudness l = told[0][1].value<Loudness>();
        QVERIFY2(near(l.integrated, -20, 0.2, 0.2), qPrintable(describe(l)));
        QVERIFY(!measurer.measuring(path));
        // Silence is measured, with no level to give.
        QVERIFY(std::isinf(told[1][1].value<Loudness>().integrated));
    }
    // The next run knows both at once, from the cache.
    LoudnessMeasurer again(cacheFolder.path());
    const std::optional<Loudness> known = again.known(path);
    QVERIFY(known);
    QVERIFY(near(known->integrated, -20, 0.2, 0.2));
    QVERIFY(again.known(silent));
    // A movie replaced under the same name is measured afresh.
    QVERIFY(WriteToneWav(path, {{4, -30}}));
    QVERIFY(!again.known(path));
}

QTEST_GUILESS_MAIN(TestLoudness)
#include "tst_loudness.moc"
