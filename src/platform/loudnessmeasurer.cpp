/*
 * Measures movies on one worker thread started by the constructor, fed through queue_ under mutex_
 * and woken by wake_; each result returns to this object's thread by a queued call to deliver.
 * known_ and asked_ are used only by known, request, deliver and measuring, on the UI thread, so
 * they need no lock. A path stays in asked_ from request until deliver, so asking again in between
 * adds nothing to the queue.
 */
#include "platform/loudnessmeasurer.h"

#include "platform/loudnessmeasure.h"
#include "platform/platformlog.h"

#include <QMetaObject>

#include <sys/resource.h>
#include <unistd.h>

LoudnessMeasurer::LoudnessMeasurer(QObject* parent) : LoudnessMeasurer(QString(), parent) {}

LoudnessMeasurer::LoudnessMeasurer(const QString& cacheFolder, QObject* parent)
    : QObject(parent),
      cache_(cacheFolder.isEmpty() ? LoudnessCache() : LoudnessCache(cacheFolder)) {
    // Registered so that measured can pass a Loudness through queued connections.
    qRegisterMetaType<Loudness>();
    thread_ = std::thread([this] { work(); });
}

// Shutdown order: ending_ set and the queue emptied under the lock, so the worker leaves at its
// next wait; cancel_ stops a measurement under way; then join.
LoudnessMeasurer::~LoudnessMeasurer() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
        queue_.clear();
    }
    cancel_ = true;
    wake_.notify_all();
    thread_.join();
}

// An entry in memory counts only while the file's stamp is unchanged; otherwise the cache is
// tried, and a hit is kept in memory.
std::optional<Loudness> LoudnessMeasurer::known(const QString& path) {
    const std::optional<FileStamp> stamp = StampOf(path);
    if (!stamp)
        return std::nullopt;
    const auto it = known_.constFind(path);
    if (it != known_.constEnd() && it->stamp == *stamp)
        return it->loudness;
    const std::optional<Loudness> cached = cache_.find(path, *stamp);
    if (cached)
        known_.insert(path, Known{*stamp, *cached});
    return cached;
}

void LoudnessMeasurer::request(const QString& path) {
    if (path.isEmpty() || asked_.contains(path))
        return;
    asked_.insert(path, true);
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(path);
    }
    wake_.notify_one();
}

void LoudnessMeasurer::work() {
    // Measuring decodes as fast as a core allows: at a low priority, a movie on air is not held
    // up by it. The decoder's threads, started from this one, inherit the priority.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
    for (;;) {
        QString path;
        {
            std::unique_lock lock(mutex_);
            // ending_ is checked before the queue, so paths still waiting are dropped at shutdown.
            wake_.wait(lock, [this] { return ending_ || !queue_.empty(); });
            if (ending_)
                return;
            path = queue_.front();
            queue_.pop_front();
        }
        // The file is looked at here, not on the UI thread: a stalled mount holds up no window.
        const std::optional<FileStamp> stamp = StampOf(path);
        std::optional<Loudness> loudness;
        if (stamp)
            loudness = cache_.find(path, *stamp);
        if (!loudness) {
            // A file whose stamp cannot be read is reported as Failed without decoding.
            loudness = stamp ? MeasureLoudness(path, &cancel_) : Loudness{Loudness::Kind::Failed};
            // cancel_ is raised only by the destructor; nothing is stored or delivered to an
            // object that is going away.
            if (cancel_)
                return;
            if (stamp)
                cache_.store(path, *stamp, *loudness);
        }
        qCDebug(lcPlatform) << "loudness of" << path << int(loudness->kind) << loudness->integrated;
        // A file that could not be read is delivered with a default stamp (size -1).
        const FileStamp known = stamp.value_or(FileStamp{});
        const Loudness result = *loudness;
        QMetaObject::invokeMethod(
            this, [this, path, known, result] { deliver(path, known, result); },
            Qt::QueuedConnection);
    }
}

void LoudnessMeasurer::deliver(const QString& path, const FileStamp& stamp,
                               const Loudness& loudness) {
    asked_.remove(path);
    // A Failed result is not kept, so known gives nothing and a later request measures the file
    // again.
    if (loudness.kind != Loudness::Kind::Failed)
        known_.insert(path, Known{stamp, loudness});
    Q_EMIT measured(path, loudness);
}
