// The cost of the level meter during playback: CPU seconds (user and system, all threads) per
// second of playback of the same movie at magnification 1, with the meter window hidden and with
// it shown at its finest interval of 1 ms (volume correction on, so every tick also reads both
// volumes). Runs alternate between the two so that a change of machine load hits both alike.
//
// Goal: the meter shown at 1 ms costs at most 1.05 times the playback with the meter hidden.

#include "app/formfont.h"
#include "audio/meterwindow.h"
#include "audio/mixer.h"
#include "audio/ticktimer.h"
#include "platform/outputmixer.h"
#include "support/fixtures.h"
#include "support/median.h"
#include "support/mixerdouble.h"
#include "support/playbackload.h"
#include "support/testenv.h"

#include <QAction>
#include <QApplication>

#include <cstdio>
#include <vector>

namespace {

constexpr int Runs = 3;

} // namespace

int main(int argc, char** argv) {
    PrepareBenchEnvironment();
    QApplication app(argc, argv);
    RegisterFormFontSubstitutes();
    // Settings of its own, so the meter's stored interval is not the user's.
    TestEnvironment settings;
    // The output stage with its own master gain: the meter reads Kestrune's own sound.
    OutputMixerDevices stage{QString()};
    UseMixerDevices devices(&stage);
    const QString path =
        BenchmarkMovie("Level meter", QStringLiteral("factor 1; median of %1 runs each").arg(Runs));
    if (path.isEmpty())
        return 1;
    const double lengthS = FixtureInfo(FixtureKind::Benchmark640).lengthMs / 1000.0;

    TMeterWindow meter;
    if (!MixerState.MixerReady || !MixerState.PeakControlId)
        qFatal("the output stage offers no peak meter");
    meter.N1ms->trigger();
    if (!Volflag)
        meter.K2->trigger();
    long ticks = 0;
    QObject::connect(meter.Timer, &TickTimer::timeout, [&ticks] { ++ticks; });

    std::vector<double> hidden;
    std::vector<double> shown;
    std::vector<double> tickRates;
    for (int run = 0; run < Runs; ++run) {
        meter.hide();
        hidden.push_back(PlayerCpuPerSecond(path, 1));
        meter.show();
        ticks = 0;
        shown.push_back(PlayerCpuPerSecond(path, 1));
        tickRates.push_back(static_cast<double>(ticks) / lengthS);
        std::printf("  run %d: hidden %.4f, shown %.4f CPU s per s\n", run + 1, hidden.back(),
                    shown.back());
        std::fflush(stdout);
    }
    meter.hide();

    const double without = Median(hidden);
    const double with = Median(shown);
    std::printf("\n%-44s %10.4f\n", "CPU s per s, meter hidden", without);
    std::printf("%-44s %10.4f\n", "CPU s per s, meter shown at 1 ms", with);
    std::printf("%-44s %10.0f\n", "level ticks per s while shown", Median(tickRates));
    std::printf("%-44s %10.3f   (goal: below 1.05)\n", "ratio shown / hidden",
                without > 0 ? with / without : 0.0);
    return 0;
}
