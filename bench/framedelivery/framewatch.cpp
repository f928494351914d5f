// Watches a player's frames from outside, as a viewer would: starts the player, then reads the
// frame number every frame of the test movie carries at its top-left corner whenever the X server
// reports a change on the screen, and times when each new number first appears.
//
// The number is a row of 12 blocks (most significant bit first, white for 1) with a second row
// under it holding the complement, so a black stage or the desktop never reads as a frame.
//
// Usage: framewatch [--block PIXELS] [--fps F] [--timeout S] [--until-first] [--trace]
//                   -- command [args...]
// Prints one line: first_ms (exec to the first frame), first_cpu_ms (the CPU time, user and
// system, the command had taken by then), shown, late (intervals over 1.5 frame
// periods), sd_ms (of the intervals), skipped (numbers below the highest seen that never showed),
// disorder (numbers shown after a higher one), last (the highest number seen), end (why the watch
// ended: exit, gone, first or timeout), at_ms (when) and exit (the command's status when it ended
// itself). The watch ends when the command ends, when the picture is gone for half a second after
// frames were seen (the window closed), or after the timeout; the command is then ended. With
// --until-first it ends at the first frame, for start-up timings that need no whole play.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int Bits = 12;
constexpr double GoneAfterMs = 500;

double nowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Sighting {
    int number;
    double ms; // since the command was started
};

struct Options {
    int block = 32;
    double fps = 30;
    double timeoutS = 20;
    bool untilFirst = false;
    bool trace = false;
    char** command = nullptr;
};

// A read that fails (the screen changing size under it) reads as no number, never ends the watch.
int ignoreXError(Display*, XErrorEvent*) {
    return 0;
}

// Luminance 0..255 of an image pixel, averaged over a small cross so that the codec's ringing at
// the block edges does not decide a bit.
int luma(XImage* image, int x, int y, int reach) {
    const unsigned long masks[3] = {image->red_mask, image->green_mask, image->blue_mask};
    const int weights[3] = {299, 587, 114};
    long sum = 0;
    int count = 0;
    const int points[5][2] = {{0, 0}, {-reach, 0}, {reach, 0}, {0, -reach}, {0, reach}};
    for (const auto& p : points) {
        const unsigned long pixel = XGetPixel(image, x + p[0], y + p[1]);
        for (int c = 0; c < 3; ++c) {
            const unsigned long mask = masks[c];
            const int shift = __builtin_ctzl(mask);
            const unsigned long max = mask >> shift;
            sum += static_cast<long>(((pixel & mask) >> shift) * 255 / max) * weights[c];
        }
        ++count;
    }
    return static_cast<int>(sum / (1000L * count));
}

// The frame number shown in the strip, or nothing when the strip holds no number.
std::optional<int> decode(XImage* image, int block) {
    const int reach = std::max(1, block / 4);
    int number = 0;
    for (int bit = 0; bit < Bits; ++bit) {
        const int x = bit * block + block / 2;
        const int value = luma(image, x, block / 2, reach);
        const int complement = luma(image, x, block + block / 2, reach);
        if (std::abs(value - complement) < 128)
            return std::nullopt;
        number = number * 2 + (value > complement ? 1 : 0);
    }
    return number;
}

// The CPU time a process has taken, user and system, all threads; -1 once it is gone.
double cpuMsOf(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    FILE* file = std::fopen(path, "r");
    if (!file)
        return -1;
    char line[1024] = {};
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    // The fields after the command's name, which may hold spaces: utime and stime are 14 and 15.
    const char* after = read ? std::strrchr(line, ')') : nullptr;
    unsigned long user = 0, system = 0;
    if (!after || std::sscanf(after + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu",
                              &user, &system) != 2)
        return -1;
    return double(user + system) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

struct Figures {
    double firstMs = -1;
    int shown = 0;
    int late = 0;
    double sdMs = 0;
    int skipped = 0;
    int disorder = 0;
    int last = -1;
};

Figures summarise(const std::vector<Sighting>& seen, double fps) {
    Figures f;
    if (seen.empty())
        return f;
    f.firstMs = seen.front().ms;
    std::vector<bool> shown;
    int highest = -1;
    for (const Sighting& s : seen) {
        if (s.number < highest)
            ++f.disorder;
        highest = std::max(highest, s.number);
        if (static_cast<int>(shown.size()) <= s.number)
            shown.resize(s.number + 1);
        shown[s.number] = true;
    }
    f.shown = static_cast<int>(std::count(shown.begin(), shown.end(), true));
    f.last = highest;
    f.skipped = highest + 1 - f.shown;

    const double period = 1000 / fps;
    double sum = 0, squares = 0;
    const std::size_t n = seen.size() - 1;
    for (std::size_t i = 1; i < seen.size(); ++i) {
        const double interval = seen[i].ms - seen[i - 1].ms;
        if (interval > 1.5 * period)
            ++f.late;
        sum += interval;
        squares += interval * interval;
    }
    if (n > 0) {
        const double mean = sum / n;
        f.sdMs = std::sqrt(std::max(0.0, squares / n - mean * mean));
    }
    return f;
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--") {
            if (i + 1 >= argc)
                return false;
            o.command = argv + i + 1;
            return true;
        } else if (arg == "--block" && hasValue) {
            o.block = std::atoi(argv[++i]);
        } else if (arg == "--fps" && hasValue) {
            o.fps = std::atof(argv[++i]);
        } else if (arg == "--timeout" && hasValue) {
            o.timeoutS = std::atof(argv[++i]);
        } else if (arg == "--until-first") {
            o.untilFirst = true;
        } else if (arg == "--trace") {
            o.trace = true;
        } else {
            return false;
        }
    }
    return false;
}

// Started in a process group of its own, so that it and anything it starts can be ended together.
pid_t start(char** command, int niceness) {
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        setpriority(PRIO_PROCESS, 0, niceness);
        // The figures are the only output on standard output.
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
            dup2(null, STDOUT_FILENO);
        execvp(command[0], command);
        std::fprintf(stderr, "framewatch: cannot start %s: %s\n", command[0], std::strerror(errno));
        _exit(127);
    }
    if (pid > 0)
        setpgid(pid, pid);
    return pid;
}

void end(pid_t pid) {
    kill(-pid, SIGTERM);
    for (int i = 0; i < 40; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        usleep(50 * 1000);
    }
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o) || o.block < 2 || o.fps <= 0) {
        std::fprintf(stderr, "usage: framewatch [--block PIXELS] [--fps F] [--timeout S] "
                             "[--until-first] [--trace] -- command [args...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "framewatch: cannot open the display\n");
        return 1;
    }
    int damageEvent = 0, damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "framewatch: the X server has no DAMAGE extension\n");
        return 1;
    }
    XSetErrorHandler(ignoreXError);
    const Window root = DefaultRootWindow(display);
    const Damage damage = XDamageCreate(display, root, XDamageReportNonEmpty);
    XSync(display, False);

    // A viewer's eye is never descheduled: the watch runs ahead of a loaded machine where it may,
    // and the player at the priority it was given.
    const int niceness = getpriority(PRIO_PROCESS, 0);
    if (setpriority(PRIO_PROCESS, 0, -10) != 0)
        std::fprintf(stderr, "framewatch: runs at the player's priority\n");

    const double startMs = nowMs();
    const pid_t child = start(o.command, niceness);
    if (child < 0) {
        std::fprintf(stderr, "framewatch: cannot fork: %s\n", std::strerror(errno));
        return 1;
    }

    std::vector<Sighting> seen;
    double firstCpuMs = -1;
    std::optional<int> current;
    double lostSinceMs = -1;
    const char* ending = "timeout";
    int status = 0;
    bool dirty = true;
    const int width = Bits * o.block, height = 2 * o.block;
    const int fd = ConnectionNumber(display);
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == damageEvent + XDamageNotify)
                dirty = true;
        }
        const double t = nowMs() - startMs;
        if (dirty) {
            dirty = false;
            // Re-armed before the read, so a frame drawn after it reports again.
            XDamageSubtract(display, damage, None, None);
            XImage* image = XGetImage(display, root, 0, 0, width, height, AllPlanes, ZPixmap);
            const std::optional<int> number = image ? decode(image, o.block) : std::nullopt;
            if (image)
                XDestroyImage(image);
            if (number) {
                lostSinceMs = -1;
                if (seen.empty())
                    firstCpuMs = cpuMsOf(child);
                if (number != current)
                    seen.push_back({*number, t});
                current = number;
                if (o.untilFirst) {
                    ending = "first";
                    break;
                }
            } else if (!seen.empty() && lostSinceMs < 0) {
                lostSinceMs = t;
            }
        }
        if (waitpid(child, &status, WNOHANG) == child) {
            ending = "exit";
            break;
        }
        if (lostSinceMs >= 0 && t - lostSinceMs > GoneAfterMs) {
            ending = "gone";
            break;
        }
        if (t > o.timeoutS * 1000)
            break;
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, 20);
    }
    const double endMs = nowMs() - startMs;
    const bool exited = std::strcmp(ending, "exit") == 0;
    if (!exited)
        end(child);
    XDamageDestroy(display, damage);
    XCloseDisplay(display);

    if (o.trace) {
        for (std::size_t i = 0; i < seen.size(); ++i) {
            if (i < 5 || i + 5 >= seen.size())
                std::fprintf(stderr, "framewatch: frame %d at %.1f ms\n", seen[i].number,
                             seen[i].ms);
        }
    }
    const Figures f = summarise(seen, o.fps);
    // As a shell tells it: a player ended by a signal exits with 128 and the signal's number.
    int exitCode = 0;
    if (exited)
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::printf("first_ms=%.1f first_cpu_ms=%.0f shown=%d late=%d sd_ms=%.2f skipped=%d "
                "disorder=%d last=%d end=%s at_ms=%.0f exit=%d\n",
                f.firstMs, firstCpuMs, f.shown, f.late, f.sdMs, f.skipped, f.disorder, f.last,
                ending, endMs, exitCode);
    return 0;
}
