#pragma once

#include "platform/loudness.h"

#include <atomic>
#include <memory>
#include <mutex>

#include <ebur128.h>

typedef struct _GstBuffer GstBuffer;
typedef struct _GstCaps GstCaps;

// The loudness of what is heard over a stretch of time (a level analysis): the output stage hands
// it every block of sound while it is on. Blocks may come from any streaming thread.
class HeardLoudness {
public:
    HeardLoudness();
    ~HeardLoudness();

    // From now on, afresh.
    void begin();
    // Stops, and gives the loudness of what was heard since begin: no sound when nothing was.
    Loudness end();
    // Whether it takes sound now: a caller may skip the work of handing it over when not.
    bool listening() const { return on_; }
    // A block of interleaved sound of these caps; ignored while off, or in a layout it cannot read.
    void add(GstBuffer* buffer, GstCaps* caps);

private:
    struct Free {
        void operator()(ebur128_state* state) const;
    };
    std::mutex mutex_;
    // Read without the lock first, so the sound pays nothing while no analysis runs.
    std::atomic<bool> on_ = false;
    std::unique_ptr<ebur128_state, Free> state_;
    unsigned channels_ = 0;
    unsigned long rate_ = 0;
    bool heard_ = false;
};
