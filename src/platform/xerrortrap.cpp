/*
 * Counts X errors while alive; each XSync drains pending requests, so their errors reach count
 * before the handler is swapped or the tally is read.
 */
#include "platform/xerrortrap.h"

XErrorTrap::XErrorTrap(Display* display) : display_(display) {
    XSync(display_, False);
    errors = 0;
    previous_ = XSetErrorHandler(&XErrorTrap::count);
}

XErrorTrap::~XErrorTrap() {
    XSync(display_, False);
    XSetErrorHandler(previous_);
}

bool XErrorTrap::failed() const {
    XSync(display_, False);
    return errors > 0;
}

int XErrorTrap::count(Display*, XErrorEvent*) {
    ++errors;
    return 0;
}
