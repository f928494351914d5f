#pragma once

#include <QSocketNotifier>
#include <functional>
#include <memory>

// Turns SIGTERM, SIGINT and SIGHUP into a call on the UI thread, so the program can end in order
// (settings stored, stage hidden, display mode given back) instead of where the signal found it.
// While it exists it owns those signals; it puts the previous handlers back when it goes.
class QuitSignals {
public:
    explicit QuitSignals(std::function<void()> onQuit);
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void()> onQuit_;
};
