#pragma once

#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>

class TMediaPlayer;

// Pieces the playback benchmarks share: CPU clocks, an event loop that runs until a condition
// holds, and one movie played to its end on a stage as the sequencer shows it.

// User and system CPU seconds of this process (all threads) so far.
double OwnCpuSeconds();
// The same for the calling thread alone.
double ThreadCpuSeconds();
// The same for another process, from /proc; 0 when it cannot be read.
double ProcessCpuSeconds(qint64 pid);

// Runs the event loop until the condition holds or the time is up. The condition is looked at
// every 20 ms: a faster check would wake the program often enough to show in its CPU time.
bool RunUntil(const std::function<bool()>& done, int timeoutMs);

// A black stage of 640 x 480 times the factor whose movie area stays hidden until play.
struct BenchStage {
    explicit BenchStage(int factor);
    QWidget window;
    QWidget* panel;
};

// Before the application object exists: Qt's offscreen platform unless another is asked for, and
// sizes in device pixels.
void PrepareBenchEnvironment();

// The benchmark movie (640 x 480 Motion JPEG with sound), made if need be, after a heading line
// naming it and the run's setting; empty when it cannot be made.
QString BenchmarkMovie(const char* title, const QString& setting);

// Opens the movie with the stage's panel as its picture, drawn at the area; a movie that does not
// open ends the benchmark.
void OpenOnStage(TMediaPlayer& player, BenchStage& stage, const QString& path, const QRect& area);

// Plays the movie to its end on a stage at the factor; calls onPlay just before play starts and
// onEnd when it has ended, before the movie is closed.
void PlayToEnd(const QString& path, int factor, const std::function<void()>& onPlay,
               const std::function<void()>& onEnd);

// Plays the movie to its end on a stage at the factor; gives the CPU seconds this process spent
// per second of playback, from the start of play to its end.
double PlayerCpuPerSecond(const QString& path, int factor);
