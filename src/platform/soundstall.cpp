/*
 * Watches for sound that stops reaching a sink. A periodic callback on the system clock, every 250
 * ms, compares the steady clock with the last moment sound was due. Once the gap reaches
 * StallLimitNs, it posts a single resource error on the owner. The State is shared by the watch
 * and each pending callback, so a callback that fires after the watch is gone still has its mutex
 * and fields; the owner is held only by a weak reference. start arms the clock and resets the
 * count, progressed and setEnded move it forward, and stop disarms it.
 */
#include "platform/soundstall.h"

#include "platform/gstptr.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <mutex>

namespace {

constexpr GstClockTime CheckInterval = 250 * GST_MSECOND;

int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

struct SoundStallWatch::State {
    explicit State(GstElement* owner) { g_weak_ref_init(&owner_, owner); }
    ~State() { g_weak_ref_clear(&owner_); }

    GWeakRef owner_;
    std::mutex mutex;
    bool watching = false;
    int64_t lastNs = 0;
    bool ended = false;
    bool reported = false;

    static gboolean tick(GstClock*, GstClockTime, GstClockID, gpointer data) {
        (*static_cast<std::shared_ptr<State>*>(data))->check();
        return TRUE;
    }

    void check() {
        {
            std::lock_guard lock(mutex);
            // Reported is set under the lock, so each start yields at most one error, though the
            // post happens after unlocking.
            if (!watching || ended || reported || steadyNs() - lastNs < StallLimitNs)
                return;
            reported = true;
        }
        gst::Owned<GstElement> owner =
            gst::adopt(static_cast<GstElement*>(g_weak_ref_get(&owner_)));
        // An owner already freed is passed over, but reported stays set, so nothing is posted
        // again before the next start.
        if (!owner)
            return;
        const QByteArray text = QStringLiteral("サウンドサーバーが %1 秒以上応答しません。")
                                    .arg(StallLimitNs / 1'000'000'000)
                                    .toUtf8();
        gst::Owned<GError> error = gst::adopt(
            g_error_new_literal(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_WRITE, text.constData()));
        gst_element_post_message(owner.get(),
                                 gst_message_new_error(GST_OBJECT(owner.get()), error.get(),
                                                       "no sound reached the sink"));
    }
};

SoundStallWatch::SoundStallWatch(GstElement* owner) : state_(std::make_shared<State>(owner)) {}

SoundStallWatch::~SoundStallWatch() {
    stop();
}

void SoundStallWatch::start() {
    // A second start while armed returns here without resetting lastNs or reported.
    if (id_)
        return;
    {
        std::lock_guard lock(state_->mutex);
        state_->watching = true;
        state_->lastNs = steadyNs();
        state_->reported = false;
    }
    gst::Owned<GstClock> clock = gst::adopt(gst_system_clock_obtain());
    id_ = gst_clock_new_periodic_id(clock.get(), gst_clock_get_time(clock.get()) + CheckInterval,
                                    CheckInterval);
    gst_clock_id_wait_async(
        id_, &State::tick, new std::shared_ptr<State>(state_),
        [](gpointer data) { delete static_cast<std::shared_ptr<State>*>(data); });
}

void SoundStallWatch::stop() {
    {
        std::lock_guard lock(state_->mutex);
        state_->watching = false;
    }
    if (!id_)
        return;
    gst_clock_id_unschedule(id_);
    gst_clock_id_unref(std::exchange(id_, nullptr));
}

void SoundStallWatch::progressed(int64_t dueSteadyNs) {
    std::lock_guard lock(state_->mutex);
    // The max keeps a due time already ahead: with lastNs at 3 s, progressed(2 s) leaves it at 3
    // s, so a report out of order never brings a stall closer.
    state_->lastNs = std::max(state_->lastNs, dueSteadyNs);
}

void SoundStallWatch::setEnded(bool ended) {
    std::lock_guard lock(state_->mutex);
    state_->ended = ended;
    // Either way the gap counts from now, so a watch resumed after an end does not find a stall at
    // once.
    state_->lastNs = steadyNs();
}
