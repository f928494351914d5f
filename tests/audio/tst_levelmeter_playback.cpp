#include "audio/analyzewin.h"
#include "audio/levelanalysis.h"
#include "audio/meterwindow.h"
#include "audio/mixer.h"
#include "core/formfont.h"
#include "core/settingsstore.h"
#include "core/showstate.h"
#include "platform/mediaplayer.h"
#include "platform/outputmixer.h"
#include "platform/outputstage.h"
#include "playback/blackwin.h"
#include "playback/sequencer.h"
#include "support/fixtures.h"
#include "support/mixerdouble.h"
#include "support/modal.h"
#include "support/opened.h"
#include "support/playerstage.h"
#include "support/testenv.h"

#include <QDir>
#include <QtTest>

// The level meter and the analysis on the real output stage: a movie is played on the stage the
// way the main window plays it, and the meter reads what the output stage hears.

namespace {

int litSegments(const TMeterWindow& meter, char side) {
    int lit = 0;
    for (int i = 1; i <= 9; ++i) {
        if (!meter.findChild<TShape*>(QStringLiteral("%1_Vol_%2").arg(side).arg(i))->isHidden())
            lit = i;
    }
    return lit;
}

int percentOf(const QLabel* label) {
    QString text = label->text();
    text.chop(1); // "%"
    return text.toInt();
}

// The length of the black or red bar on a row of the analysis graph.
int barLength(const QImage& image, int y) {
    int length = 0;
    while (length < image.width() && image.pixelColor(length, y) != QColor(Qt::white))
        ++length;
    return length;
}

} // namespace

class TestLevelMeterPlayback : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void halfScaleToneHoldsHalfAndIsAnalysedAsHalf();

private:
    std::unique_ptr<TestEnvironment> env_;
    std::unique_ptr<OutputMixerDevices> stageOnly_;
    std::unique_ptr<TMixer> output_;
};

void TestLevelMeterPlayback::initTestCase() {
    ClearModalActions();
    // The program's own interface font, so the picture of the meter looks as it does for users.
    RegisterFormFontSubstitutes();
    env_ = std::make_unique<TestEnvironment>();
    // The output stage's own master gain, so no system volume takes part.
    stageOnly_ = std::make_unique<OutputMixerDevices>(QString());
    output_ = std::make_unique<TMixer>(*stageOnly_);
}

void TestLevelMeterPlayback::cleanupTestCase() {
    output_.reset();
    OutputStage::instance().setWaveGain(1.0);
    OutputStage::instance().setMasterGain(1.0);
    env_.reset();
}

// A 440 Hz tone peaking at half of full scale, at both volumes 50 % with the correction off: the
// meter holds 50 % on both channels and shows five lit segments while it plays, and the analysis
// counts level 50 most often.
void TestLevelMeterPlayback::halfScaleToneHoldsHalfAndIsAnalysedAsHalf() {
    const QString path = Fixture(FixtureKind::MotionJpegAvi);
    QVERIFY2(!path.isEmpty(), "fixture could not be made");
    PlayerSettings.DirectDrawUse = false;
    PlayerStage real;
    auto& [show, messages, stage, player, sequencer] = real;
    TAnalyzeWin analysis;
    TMeterWindow meter(show, analysis, *output_);
    // As at start-up: the end of a play ends an armed analysis.
    connect(&sequencer, &PlaybackSequencer::playEnded, &meter, &TMeterWindow::playEnded);
    QVERIFY(output_->state().MixerReady && output_->state().PeakControlId);
    if (meter.Volflag)
        meter.K2->trigger();
    meter.N10ms->trigger();
    meter.show();
    output_->SetMasterVolume(50);
    output_->SetWaveVolume(50);
    meter.AnalyzeButton->click();

    int mostLeft = 0;
    int mostRight = 0;
    QImage playing;
    QTimer watch;
    connect(&watch, &QTimer::timeout, &meter, [&] {
        mostLeft = std::max(mostLeft, litSegments(meter, 'L'));
        mostRight = std::max(mostRight, litSegments(meter, 'R'));
        if (playing.isNull() && mostLeft == 5 && mostRight == 5)
            playing = meter.grab().toImage();
    });
    watch.start(5);
    sequencer.MoviePlay(path);
    QVERIFY(WaitUntilOpened(show));
    QCOMPARE(show.PlaybackState(), Playing);
    QTRY_VERIFY_WITH_TIMEOUT(analysis.isVisible(), 15000);
    watch.stop();

    QVERIFY(!show.AnalysisArmed());
    QVERIFY(meter.AnalyzeButton->isEnabled());
    QVERIFY2(std::abs(percentOf(meter.LMaxLevel) - 50) <= 1, qPrintable(meter.LMaxLevel->text()));
    QVERIFY2(std::abs(percentOf(meter.RMaxLevel) - 50) <= 1, qPrintable(meter.RMaxLevel->text()));
    QCOMPARE(mostLeft, 5);
    QCOMPARE(mostRight, 5);
    // Pictures to look at: <build>/screenshots/meter-playing.png and analysis.png.
    QVERIFY(!playing.isNull());
    const QString shots = QStringLiteral(KESTRUNE_BUILD_DIR "/screenshots");
    QDir().mkpath(shots);
    playing.save(shots + QStringLiteral("/meter-playing.png"));
    analysis.grab().save(shots + QStringLiteral("/analysis.png"));

    const QTreeWidgetItem* first = analysis.AnalizeList->topLevelItem(0);
    QVERIFY(first);
    const int level = first->text(0).toInt();
    QVERIFY2(std::abs(level - 50) <= 1, qPrintable(first->text(0)));
    QVERIFY(first->text(1).toInt() > 0);
    QCOMPARE(barLength(analysis.surface(), BarRow(level)), GraphWidth);
}

QTEST_MAIN(TestLevelMeterPlayback)
#include "tst_levelmeter_playback.moc"
