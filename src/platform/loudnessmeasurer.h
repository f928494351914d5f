#pragma once

#include "platform/loudness.h"
#include "platform/loudnesscache.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

// The loudness of movies, measured on a thread of its own, one file after another in the order
// asked, and kept: in memory for as long as the program runs and in the cache across runs.
// Asked on the UI thread; each result comes back on it, by `measured`.
class LoudnessMeasurer : public QObject {
    Q_OBJECT
public:
    explicit LoudnessMeasurer(QObject* parent = nullptr);
    // With the cache in that folder.
    explicit LoudnessMeasurer(const QString& cacheFolder, QObject* parent = nullptr);
    // Gives up a measurement under way and waits for the thread.
    ~LoudnessMeasurer() override;

    // What is known of the file as it is now: measured in this run, or found in the cache; nothing
    // when it has to be measured. Looks at the file (its size and time), never decodes it.
    std::optional<Loudness> known(const QString& path);
    // Measures the file unless its result is known or it is being measured; `measured` tells.
    void request(const QString& path);
    // Asked and not yet told.
    bool measuring(const QString& path) const { return asked_.contains(path); }

Q_SIGNALS:
    void measured(const QString& path, const Loudness& loudness);

private:
    struct Known {
        FileStamp stamp;
        Loudness loudness;
    };

    void work();
    void deliver(const QString& path, const FileStamp& stamp, const Loudness& loudness);

    LoudnessCache cache_;
    QHash<QString, Known> known_;
    QHash<QString, bool> asked_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<QString> queue_;
    bool ending_ = false;
    std::atomic<bool> cancel_ = false;
    std::thread thread_;
};
