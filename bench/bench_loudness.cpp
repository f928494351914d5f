// How fast Kestrune measures a movie's loudness (its sound decoded alone, through libebur128), in
// times real time, for a 640 x 480 MPEG-4 movie with PCM sound and a 1080p H.264 movie with AAC;
// and how long a list of 100 movie rows takes to show every row's loudness, the first time
// (measured) and the next (from the cache, in a new run of the program).

#include "platform/loudnessmeasure.h"
#include "platform/loudnessmeasurer.h"
#include "playlist/loudnesscolumn.h"
#include "playlist/playlistitem.h"
#include "playlist/playlistmodel.h"
#include "support/fixtures.h"
#include "support/median.h"
#include "support/tonewav.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

constexpr int Runs = 5;
constexpr int Rows = 100;
constexpr double GoalTimes = 20;

// Every row showing a result, not 「測定中」: the time that took, in ms.
double openList(const QList<PlaylistItem>& rows, const QString& cacheFolder) {
    LoudnessMeasurer measurer(cacheFolder);
    PlaylistModel model;
    LoudnessColumn column(model, measurer);
    QElapsedTimer clock;
    clock.start();
    model.setItems(rows);
    const auto measuring = [&model] {
        for (int row = 0; row < model.rowCount(); ++row) {
            const QString text = model.index(row, PlaylistModel::LoudnessColumn).data().toString();
            if (text.isEmpty() || text == QStringLiteral("測定中"))
                return true;
        }
        return false;
    };
    while (measuring())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const struct {
        FixtureKind kind;
        const char* name;
    } movies[] = {{FixtureKind::Mpeg4Pcm640, "640 x 480 MPEG-4, PCM"},
                  {FixtureKind::H264Aac1080, "1920 x 1080 H.264, AAC"}};
    for (const auto& movie : movies) {
        const QString path = Fixture(movie.kind);
        if (path.isEmpty()) {
            std::fprintf(stderr, "bench_loudness: the movie could not be made\n");
            return 1;
        }
        const double lengthMs = FixtureInfo(movie.kind).lengthMs;
        std::vector<double> times;
        for (int run = 0; run < Runs; ++run) {
            QElapsedTimer clock;
            clock.start();
            const Loudness l = MeasureLoudness(path);
            times.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
            if (!l.measured()) {
                std::fprintf(stderr, "bench_loudness: %s could not be measured\n", movie.name);
                return 1;
            }
        }
        const double speed = lengthMs / Median(times);
        std::printf("loudness of %.0f s %s: median %.0f ms, %.1fx real time (%d runs)\n",
                    lengthMs / 1000, movie.name, Median(times), speed, Runs);
        std::printf("goal: loudness measured at least %.0fx real time, %s: %.1fx, %s\n", GoalTimes,
                    movie.name, speed, speed >= GoalTimes ? "met" : "NOT met");
    }

    // A hundred different movies of 10 s (sound only: the list looks no further).
    QTemporaryDir files;
    QList<PlaylistItem> rows;
    for (int i = 0; i < Rows; ++i) {
        const QString path = files.filePath(QStringLiteral("row%1.wav").arg(i));
        if (!WriteToneWav(path, {{10, -10.0 - i * 0.2}})) {
            std::fprintf(stderr, "bench_loudness: the rows could not be written\n");
            return 1;
        }
        rows << NewMovieItem(path, 10000, {0, 0}, {0, 0}, {0, 0}, 100, 100);
    }
    QTemporaryDir cache;
    const double first = openList(rows, cache.path());
    std::vector<double> again;
    for (int run = 0; run < Runs; ++run)
        again.push_back(openList(rows, cache.path()));
    std::printf("list of %d rows, every loudness shown: %.0f ms measured, median %.1f ms from the "
                "cache (%d runs)\n",
                Rows, first, Median(again), Runs);
    return 0;
}
