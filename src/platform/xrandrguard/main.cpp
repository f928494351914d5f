// kestrune-displayguard DISPLAY
//
// Holds the display for its Kestrune (platform/xrandrholders.h): records the configuration of the
// X screen from before the display's first switch (another holder's record, or the screen as it
// is when none holds it) in a window of its own, says "ready WINDOW", and waits on its standard
// input. A byte 'r' means Kestrune let go itself: it ends without touching anything. The end of
// the input (Kestrune is gone, however it ended) or SIGTERM, SIGINT or SIGHUP lets go in its
// place, which puts the configuration back when no other holds the display, then it ends. It also
// ends when the X server goes away.

#include "platform/xrandrconfig.h"
#include "platform/xrandrholders.h"

#include <X11/Xlib.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

enum class Outcome { Released, Restore };

Outcome waitForEnd(Display* display, int signals) {
    pollfd fds[3] = {
        {STDIN_FILENO, POLLIN, 0}, {signals, POLLIN, 0}, {ConnectionNumber(display), POLLIN, 0}};
    for (;;) {
        if (poll(fds, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            return Outcome::Restore;
        }
        if (fds[1].revents)
            return Outcome::Restore;
        if (fds[2].revents) {
            // Nothing is asked for on this connection, so it only stirs when the server goes
            // away; Xlib then ends the process.
            XPending(display);
        }
        if (fds[0].revents) {
            char byte = 0;
            const ssize_t n = read(STDIN_FILENO, &byte, 1);
            if (n < 0 && errno == EINTR)
                continue;
            return n == 1 && byte == 'r' ? Outcome::Released : Outcome::Restore;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kestrune-displayguard DISPLAY\n");
        return 2;
    }
    // Its own session: what Kestrune's terminal sends its process group (Ctrl+C, Ctrl+\, Ctrl+Z,
    // hang-up) must not end or stop the watchdog together with Kestrune.
    setsid();
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGTERM);
    sigaddset(&mask, SIGINT);
    sigaddset(&mask, SIGHUP);
    sigprocmask(SIG_BLOCK, &mask, nullptr);
    const int signals = signalfd(-1, &mask, SFD_CLOEXEC);

    Display* display = XOpenDisplay(argv[1]);
    if (!display || signals < 0 || !HasRandr12(display)) {
        std::fprintf(stderr, "kestrune-displayguard: no X server with XRandR 1.2 on %s\n", argv[1]);
        return 1;
    }
    unsigned long window = 0;
    {
        // No other Kestrune may switch or let go between the look at the holders and the record.
        const ServerGrab grab(display);
        std::optional<ScreenConfiguration> recorded = HeldConfiguration(display);
        if (!recorded)
            recorded = CaptureConfiguration(display);
        if (recorded)
            window = BecomeHolder(display, *recorded);
    }
    if (window == 0)
        return 1;
    std::printf("ready %lu\n", window);
    std::fflush(stdout);

    int status = 0;
    if (waitForEnd(display, signals) == Outcome::Restore) {
        const ServerGrab grab(display);
        // Kestrune may have let go itself before it ended.
        const std::optional<ScreenConfiguration> recorded = RecordOf(display, window);
        if (recorded && !LetGo(display, window, *recorded)) {
            std::fprintf(
                stderr, "kestrune-displayguard: the display configuration could not be put back\n");
            status = 1;
        }
    }
    XCloseDisplay(display);
    return status;
}
