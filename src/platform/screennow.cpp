#include "platform/screennow.h"

#include <QGuiApplication>
#include <QScreen>
#include <X11/Xlib.h>

namespace {

// The root window's size on the X server, asked now; empty where there is no X connection.
QRect rootWindowNow() {
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return {};
    Window root = 0;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    if (!XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &width, &height, &border,
                      &depth))
        return {};
    return QRect(0, 0, static_cast<int>(width), static_cast<int>(height));
}

} // namespace

QRect PrimaryScreenNow() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect known = screen ? screen->geometry() : QRect();
    const QRect root = rootWindowNow();
    if (root.isEmpty())
        return known;
    // A screen that shrank is cut to the desktop as it is now; one not known yet is the desktop.
    const QRect both = known & root;
    return both.isEmpty() ? root : both;
}
