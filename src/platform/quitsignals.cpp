#include "platform/quitsignals.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> QuitSignalNumbers = {SIGTERM, SIGINT, SIGHUP};

// The pipe from the signal handler to the UI thread; only one QuitSignals holds it at a time.
int signalPipe[2] = {-1, -1};

extern "C" void writeQuitSignal(int number) {
    const int saved = errno;
    const char byte = static_cast<char>(number);
    // A full pipe already holds a request to quit: nothing is lost by dropping this one.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

struct QuitSignals::Saved {
    std::array<struct sigaction, QuitSignalNumbers.size()> actions{};
};

QuitSignals::QuitSignals(std::function<void()> onQuit)
    : saved_(std::make_unique<Saved>()), onQuit_(std::move(onQuit)) {
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        signalPipe[0] = signalPipe[1] = -1;
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] {
        char bytes[16];
        while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        if (onQuit_)
            onQuit_();
    });
    struct sigaction action {};
    action.sa_handler = writeQuitSignal;
    sigemptyset(&action.sa_mask);
    // A second signal, while the program cannot answer the first, ends it the default way.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (size_t i = 0; i < QuitSignalNumbers.size(); ++i)
        sigaction(QuitSignalNumbers[i], &action, &saved_->actions[i]);
}

QuitSignals::~QuitSignals() {
    if (signalPipe[0] < 0)
        return;
    for (size_t i = 0; i < QuitSignalNumbers.size(); ++i)
        sigaction(QuitSignalNumbers[i], &saved_->actions[i], nullptr);
    notifier_.reset();
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}
