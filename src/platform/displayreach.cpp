/*
 * Tells whether a display can be had. A set QT_QPA_PLATFORM is taken as enough; otherwise DISPLAY
 * must name an X server that XOpenDisplay reaches, and that connection is closed at once.
 */
#include "platform/displayreach.h"

#include <QByteArray>
#include <X11/Xlib.h>

bool DisplayReachable() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    const QByteArray name = qgetenv("DISPLAY");
    if (name.isEmpty())
        return false;
    Display* display = XOpenDisplay(name.constData());
    if (!display)
        return false;
    XCloseDisplay(display);
    return true;
}

QString NoDisplayText() {
    return QStringLiteral("kestrune: an X11 display is needed (on Wayland, XWayland); none could "
                          "be reached (DISPLAY=%1).\n")
        .arg(qEnvironmentVariable("DISPLAY"));
}
