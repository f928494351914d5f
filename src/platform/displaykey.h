#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// One X server however DISPLAY spells it. ":70", "unix:70", ":70.0", "localhost/unix:70",
// "localhost:70" and this machine's own name or address before ":70" all reach display 70 of this
// machine, so all have the key ":70"; a display of another machine is "host:N". A key tells
// displays apart wherever one Kestrune per display is kept (the display's lock).

// Where a connection to an X server ends, as its socket tells.
struct XServerEnd {
    enum class Kind { Unknown, UnixSocket, Tcp };
    Kind kind = Kind::Unknown;
    // UnixSocket: the server's socket path; an abstract socket's begins with '@'.
    QByteArray path;
    // Tcp: the server's numeric address and port, and whether that address is this machine's
    // (loopback, or the address of this end of the connection).
    QByteArray address;
    int port = 0;
    bool thisMachine = false;
};

// The key of the server at that end: ":N" for X's socket of display N (/tmp/.X11-unix/XN, also
// abstract) or display N of this machine over TCP (port 6000 + N); "address:N" for another
// machine's; another socket path stands for itself. Empty when the end tells nothing.
QString DisplayKeyOfEnd(const XServerEnd& end);

// The key as the name alone tells it, read as Xlib reads it ([protocol/][host]:N[.screen]): a
// local socket or localhost is this machine's ":N", a screen is its display's, a host name is
// compared without case. A name that is no display name stands for itself; empty for none.
QString DisplayKeyOfName(const QByteArray& name);

// Connects to the display of that name and tells where the connection ended; empty when none
// can be made.
std::optional<XServerEnd> ReachDisplay(const QByteArray& name);

// The key of the display of that name: the end of a connection made to it, or, when none can be
// made, what the name alone tells. Empty for no name.
QString DisplayKey(const QByteArray& name);
