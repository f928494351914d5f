// Memory over a long playlist run: the resident memory while one run plays 500 rows of a short
// movie (Motion JPEG 160 x 120 with sound, 0.2 s) on the stage, each row to its end and the next
// at once. KESTRUNE_BENCH_ROWS sets the number of rows (500).
//
// Figures: the resident memory as the row after the warm-up (the first 20 rows) starts and as the
// last row starts, and the growth per row in between, and the resident memory every 100 rows.
// Goal: under 1 KB a row after the warm-up. Beside it, the growth of what the allocator holds in
// use, as bench_memory gives it.

#include "core/settingsstore.h"
#include "core/showstate.h"
#include "platform/allocator.h"
#include "platform/mediaplayer.h"
#include "playback/blackwin.h"
#include "playback/sequencer.h"
#include "playlist/playlistitem.h"
#include "playlist/playlistrun.h"
#include "support/fixtures.h"
#include "support/mixerdouble.h"
#include "support/playerstage.h"
#include "support/resident.h"
#include "support/testenv.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int WarmUpRows = 20;
constexpr int RowLengthMs = 200;

int rowCount() {
    bool given = false;
    const int asked = qEnvironmentVariableIntValue("KESTRUNE_BENCH_ROWS", &given);
    return given && asked > WarmUpRows ? asked : 500;
}

// The row's movie, made once into the fixtures' folder: the tests' movies last a second or more,
// which would make a long run take most of an hour.
QString rowMovie() {
    const QString path = QDir(FixtureDirectory()).filePath(QStringLiteral("row-mjpeg-0.2s.avi"));
    if (QFileInfo::exists(path))
        return path;
    QDir().mkpath(FixtureDirectory());
    const QString partial = path + QStringLiteral(".part");
    QProcess make;
    make.setProcessChannelMode(QProcess::MergedChannels);
    make.start(QStringLiteral("gst-launch-1.0"),
               QProcess::splitCommand(
                   QStringLiteral("-q videotestsrc num-buffers=5 pattern=smpte"
                                  " ! video/x-raw,width=160,height=120,framerate=25/1"
                                  " ! videoconvert ! jpegenc ! avimux name=m"
                                  " ! filesink location=%1"
                                  " audiotestsrc num-buffers=20 samplesperbuffer=441 freq=440"
                                  " ! audio/x-raw,format=S16LE,rate=44100,channels=2 ! m.")
                       .arg(partial)));
    if (!make.waitForFinished(60000) || make.exitStatus() != QProcess::NormalExit ||
        make.exitCode() != 0 || !QFile::rename(partial, path)) {
        std::fprintf(stderr, "the row movie cannot be made:\n%s\n", make.readAll().constData());
        return {};
    }
    return path;
}

} // namespace

int main(int argc, char** argv) {
    const MemoryBenchSetUp setUp(argc, argv);
    const QString movie = rowMovie();
    if (movie.isEmpty())
        return 1;
    const int count = rowCount();
    std::printf("Memory over a playlist run: %d rows of a %d ms movie\n", count, RowLengthMs);
    std::fflush(stdout);

    PlayerStage real;
    auto& [show, messages, stage, player, sequencer] = real;
    PlaylistRun run(show, sequencer, stage, UnopenedMixer());
    const PlaylistItem row =
        NewMovieItem(movie, RowLengthMs, QSize(160, 120), QSize(160, 120), QPoint(80, 60), 75, 75);
    const QList<PlaylistItem> rows(count, row);

    int started = 0;
    double afterWarmUp = 0;
    double atLast = 0;
    double inUseAfterWarmUp = 0;
    double inUseAtLast = 0;
    // Measured as a row starts: the row before it has ended and the next one is not open yet.
    QObject::connect(&run, &PlaylistRun::stepChanged, [&](PlaylistRun::Step step) {
        if (step != PlaylistRun::Step::Starting)
            return;
        ++started;
        if (started == WarmUpRows + 1) {
            afterWarmUp = ResidentKb();
            inUseAfterWarmUp = InUseKb();
        }
        if (started > 1 && (started - 1) % 100 == 0)
            std::printf("  after %d rows: %.0f KB\n", started - 1, ResidentKb());
        if (started == count) {
            atLast = ResidentKb();
            inUseAtLast = InUseKb();
        }
    });
    // A row that does not end in time holds up the run; the benchmark gives up on it.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, qApp, [&] {
        std::fprintf(stderr, "the run stalled at row %d\n", started);
        QCoreApplication::exit(1);
    });
    QObject::connect(&run, &PlaylistRun::stepChanged, &giveUp, [&] { giveUp.start(15000); });
    QObject::connect(&run, &PlaylistRun::finished, qApp, [] { QCoreApplication::exit(0); });
    if (!run.start(rows))
        return 1;
    giveUp.start(15000);
    if (QCoreApplication::exec() != 0)
        return 1;
    const int measured = count - WarmUpRows - 1;
    std::printf("  in use by the allocator as row %d started %.0f KB, as row %d started %.0f KB:"
                " %.2f KB a row\n",
                WarmUpRows + 1, inUseAfterWarmUp, count, inUseAtLast,
                (inUseAtLast - inUseAfterWarmUp) / measured);
    std::printf("  resident as row %d started %.0f KB, as row %d started %.0f KB: %.2f KB a row"
                "   (goal: under 1 KB)\n",
                WarmUpRows + 1, afterWarmUp, count, atLast, (atLast - afterWarmUp) / measured);
    return 0;
}
