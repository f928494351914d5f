// The cost of the level meter during playback: CPU seconds (user and system, all threads) per
// second of playback of a movie at magnification 1, with the meter window hidden and with it shown
// at its finest interval of 1 ms (volume correction on, so every tick also reads both volumes).
// Within each playback the meter is shown and hidden in turn, so that a change of machine load
// hits both alike, and each second of a phase is one figure.
//
// On a shared virtual machine the figure of one second varies by half or more, far more than the
// meter costs; the load of other guests only ever adds to it. So the figures are given as the
// median and the lower quartile of the seconds of each kind, and also for the user-interface
// thread alone, where the meter does all its work.
//
// Goal: the meter shown at 1 ms costs at most 1.05 times the playback with the meter hidden.

#include "audio/analyzewin.h"
#include "audio/meterwindow.h"
#include "audio/mixer.h"
#include "audio/ticktimer.h"
#include "core/formfont.h"
#include "core/showstate.h"
#include "platform/outputmixer.h"
#include "support/median.h"
#include "support/mixerdouble.h"
#include "support/playbackload.h"
#include "support/testenv.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <vector>

namespace {

constexpr int Runs = 3;
constexpr int PhaseMs = 1000;
constexpr int SettleMs = 250;

// CPU seconds per second of playback, one figure per phase.
struct Loads {
    std::vector<double> process;
    std::vector<double> uiThread;
};

struct Phases {
    Loads hidden;
    Loads shown;
    long shownTicks = 0;
    double shownSeconds = 0;
};

// Plays the movie to its end, showing and hiding the meter in turn, and adds the load of each
// phase to its kind. A phase is measured from a moment after the meter was shown or hidden, so the
// drawing of the whole window when it appears, which happens once when the user opens it, is left
// out. The first phase, with the start of play in it, and the last, cut short by the end of play,
// are left out too.
void playWithMeterInTurn(const QString& path, TMeterWindow& meter, Phases& phases) {
    QElapsedTimer wall;
    double cpu0 = 0;
    double ui0 = 0;
    long ticks = 0;
    bool measuring = false;
    bool first = true;
    const QMetaObject::Connection counting =
        QObject::connect(meter.Timer, &TickTimer::timeout, [&ticks] { ++ticks; });
    QTimer settle;
    settle.setSingleShot(true);
    settle.setInterval(SettleMs);
    QObject::connect(&settle, &QTimer::timeout, [&] {
        cpu0 = OwnCpuSeconds();
        ui0 = ThreadCpuSeconds();
        ticks = 0;
        wall.start();
        measuring = true;
    });
    QTimer turn;
    turn.setInterval(SettleMs + PhaseMs);
    QObject::connect(&turn, &QTimer::timeout, [&] {
        if (measuring && !first) {
            const double seconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
            Loads& loads = meter.isVisible() ? phases.shown : phases.hidden;
            loads.process.push_back((OwnCpuSeconds() - cpu0) / seconds);
            loads.uiThread.push_back((ThreadCpuSeconds() - ui0) / seconds);
            if (meter.isVisible()) {
                phases.shownTicks += ticks;
                phases.shownSeconds += seconds;
            }
        }
        first = false;
        measuring = false;
        meter.setVisible(!meter.isVisible());
        settle.start();
    });
    meter.hide();
    PlayToEnd(
        path, 1,
        [&] {
            settle.start();
            turn.start();
        },
        [&] {
            turn.stop();
            settle.stop();
        });
    meter.hide();
    QObject::disconnect(counting);
}

void printRow(const char* what, double hidden, double shown) {
    std::printf("%-42s %8.4f %8.4f %8.3f\n", what, hidden, shown, shown / hidden);
}

} // namespace

int main(int argc, char** argv) {
    PrepareBenchEnvironment();
    QApplication app(argc, argv);
    RegisterFormFontSubstitutes();
    // Settings of its own, so the meter's stored interval is not the user's.
    TestEnvironment settings;
    // The output stage with its own master gain: the meter reads Kestrune's own sound.
    OutputMixerDevices stage{QString()};
    TMixer mixer{stage};
    const QString path = BenchmarkMovie(
        "Level meter",
        QStringLiteral("factor 1; %1 playbacks, meter shown every other second").arg(Runs));
    if (path.isEmpty())
        return 1;
    ShowState show;
    TAnalyzeWin analysis;
    TMeterWindow meter(show, analysis, mixer);
    if (!mixer.state().MixerReady || !mixer.state().PeakControlId)
        qFatal("the output stage offers no peak meter");
    meter.N1ms->trigger();
    if (!meter.Volflag)
        meter.K2->trigger();

    Phases phases;
    for (int run = 0; run < Runs; ++run)
        playWithMeterInTurn(path, meter, phases);

    std::printf("%-42s %8s %8s %8s\n", "CPU s per s of playback, meter", "hidden", "shown",
                "ratio");
    printRow("whole process, median", Median(phases.hidden.process), Median(phases.shown.process));
    printRow("whole process, lower quartile", LowerQuartile(phases.hidden.process),
             LowerQuartile(phases.shown.process));
    printRow("UI thread, median", Median(phases.hidden.uiThread), Median(phases.shown.uiThread));
    printRow("UI thread, lower quartile", LowerQuartile(phases.hidden.uiThread),
             LowerQuartile(phases.shown.uiThread));
    // The meter's own cost, from the thread it runs on, against the whole playback.
    const double meterCost =
        LowerQuartile(phases.shown.uiThread) - LowerQuartile(phases.hidden.uiThread);
    const double playback = LowerQuartile(phases.hidden.process);
    std::printf("\n%-42s %8.4f\n", "meter's CPU s per s (UI thread, quartiles)", meterCost);
    std::printf("%-42s %8.0f\n", "level ticks per s while shown",
                static_cast<double>(phases.shownTicks) / phases.shownSeconds);
    std::printf("%-42s %8.3f   (goal: below 1.05)\n", "ratio shown / hidden, meter's own cost",
                (playback + meterCost) / playback);
    return 0;
}
