#pragma once

#include <X11/Xlib.h>

// X errors of the requests made on the connection while it lives are counted instead of ending
// the process, as Xlib's own handler would. One at a time: it does not nest.
class XErrorTrap {
public:
    explicit XErrorTrap(Display* display);
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Whether a request made so far failed; waits for the server's answers first.
    bool failed() const;

private:
    static int count(Display*, XErrorEvent*);
    static inline int errors = 0;
    Display* display_;
    XErrorHandler previous_;
};
