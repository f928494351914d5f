#pragma once

#include <chrono>
#include <functional>
#include <memory>

typedef struct _GstElement GstElement;

// The commands to one pipeline (its open, its state changes, its seeks), run one after another in
// the order given, on a GStreamer thread, never on the interface thread. A state change may talk to
// the sound server (the sink opens its device, makes or corks its stream, closes it), and a server
// that is slow to answer, or stopped, must hold up that pipeline only: each pipeline has a line of
// its own, so a command stuck in one holds up no other, and the interface never waits.
//
// The line keeps its pipeline until its last command has run: a pipeline let go of is set to
// NULL there, and freed there.
class PipelineCommands {
public:
    using Command = std::function<void(GstElement* pipeline)>;

    PipelineCommands() = default;
    explicit PipelineCommands(GstElement* pipeline);

    // Runs the command after those posted before it; nothing without a pipeline.
    void post(Command command) const;

    // Waits until every line of the process has run its commands, at most that long; false when
    // some are still at work (a sound server that does not answer). For the end of a player.
    static bool settle(std::chrono::milliseconds limit);

private:
    struct Line;
    std::shared_ptr<Line> line_;
};
