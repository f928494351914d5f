#pragma once

#include <cstdint>
#include <memory>

typedef struct _GstElement GstElement;
typedef void* GstClockID;

// Watches that the sound of a playing pipeline goes on. A sound server that hangs (stopped, or
// too busy to answer) holds the sink's streaming thread in its write, and with it the end of the
// movie: a play would then never end, and the show would stand on a still picture. Once the sound
// that has reached the sink is due more than StallLimitNs ago while the pipeline plays and its
// stream has not ended, the watch posts an error from its owner, which ends the play as a sound
// server that went away does. (A sink that waits for the time of its next sound, as at a late start
// of a movie's sound, is not stalled: that sound is due later.)
// Its checks run on GStreamer's system clock thread, a few times a second, only while playing.
class SoundStallWatch {
public:
    static constexpr int64_t StallLimitNs = 3'000'000'000;

    // owner: the element the error is said to come from.
    explicit SoundStallWatch(GstElement* owner);
    ~SoundStallWatch();
    SoundStallWatch(const SoundStallWatch&) = delete;
    SoundStallWatch& operator=(const SoundStallWatch&) = delete;

    // The pipeline starts or stops playing.
    void start();
    void stop();
    // Sound reached the sink that is to be heard at that moment of the steady clock (ns).
    void progressed(int64_t dueSteadyNs);
    // The stream's end passed (true), or a flush began it anew (false).
    void setEnded(bool ended);

private:
    // Shared with the clock's callbacks, which may still run as the watch goes.
    struct State;
    std::shared_ptr<State> state_;
    GstClockID id_ = nullptr;
};
