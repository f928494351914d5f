#pragma once

#include <QProcess>
#include <QString>

// Where the watchdog program is; empty means beside the running program (the build tree), else
// in ../libexec/kestrune/ from it, where it is installed. Set once, before any switch (tests point
// it at the build tree).
extern QString DisplayGuardProgram;

// The watchdog of a display-mode switch: a small process with its own X connection that holds the
// display for this program (platform/xrandrholders.h) from when it starts, and lets go in its
// place when this program ends without having done so itself (a crash, SIGKILL, SIGTERM, an exit
// that skips the release), which puts the configuration back when no other Kestrune holds the
// display. It learns of the end from its standard input: the pipe closes when this process is
// gone, however it went.
class DisplayGuard {
public:
    DisplayGuard() = default;
    // This program let go itself: tells the watchdog to end without touching the display and
    // waits for it, so it never outlives the switch.
    ~DisplayGuard();
    DisplayGuard(const DisplayGuard&) = delete;
    DisplayGuard& operator=(const DisplayGuard&) = delete;

    // Starts the watchdog for the display and waits until it holds it.
    bool start(const QString& displayName);
    // The window in which it holds the display.
    unsigned long window() const { return window_; }

private:
    QProcess process_;
    unsigned long window_ = 0;
};
