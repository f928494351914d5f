/*
 * Runs each pipeline's commands one at a time, in posting order, on a GStreamer thread via
 * gst_element_call_async. Posting appends to a per-line queue and schedules a drain only when the
 * line is idle; the drain loops until the queue is empty. Each scheduled drain holds a heap copy
 * of the line's shared_ptr, freed by release, so the line and its pipeline reference outlive the
 * PipelineCommands that posted. A process-wide busy count, raised when a line starts running and
 * lowered when its drain empties, is what settle waits on.
 */
#include "platform/pipelinecommands.h"

#include "platform/gstptr.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

// How many lines have commands waiting or running, over the whole process.
std::mutex busyMutex;
std::condition_variable busyChanged;
// Counts lines whose running flag is set, not commands.
int busyLines = 0;

void setBusy(bool busy) {
    std::lock_guard lock(busyMutex);
    busyLines += busy ? 1 : -1;
    if (busyLines == 0)
        busyChanged.notify_all();
}

} // namespace

struct PipelineCommands::Line {
    explicit Line(GstElement* element) : pipeline(gst::addRef(element)) {}

    gst::Owned<GstElement> pipeline;
    std::mutex mutex;
    std::deque<Command> waiting;
    bool running = false;

    // On a GStreamer thread: runs the commands until none is left.
    static void drain(GstElement* pipeline, gpointer data) {
        Line& line = **static_cast<std::shared_ptr<Line>*>(data);
        for (;;) {
            Command command;
            {
                std::lock_guard lock(line.mutex);
                // Running is cleared under the same lock that post takes, so a post racing the
                // drain's end either finds running set and leaves its command to this loop, or
                // schedules a new drain.
                if (line.waiting.empty()) {
                    line.running = false;
                    setBusy(false);
                    return;
                }
                command = std::move(line.waiting.front());
                line.waiting.pop_front();
            }
            // Run outside the lock, so posting from a command or from other threads never waits on
            // it; a command stuck here holds up only this line.
            command(pipeline);
        }
    }
    static void release(gpointer data) { delete static_cast<std::shared_ptr<Line>*>(data); }
};

// Without a pipeline line_ stays null and every post does nothing.
PipelineCommands::PipelineCommands(GstElement* pipeline)
    : line_(pipeline ? std::make_shared<Line>(pipeline) : nullptr) {}

void PipelineCommands::post(Command command) const {
    if (!line_)
        return;
    {
        std::lock_guard lock(line_->mutex);
        line_->waiting.push_back(std::move(command));
        if (line_->running)
            return;
        // Only the post that finds the line idle schedules a drain.
        line_->running = true;
        setBusy(true);
    }
    gst_element_call_async(line_->pipeline.get(), &Line::drain, new std::shared_ptr<Line>(line_),
                           &Line::release);
}

bool PipelineCommands::settle(std::chrono::milliseconds limit) {
    std::unique_lock lock(busyMutex);
    return busyChanged.wait_for(lock, limit, [] { return busyLines == 0; });
}
