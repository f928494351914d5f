/*
 * Turns a DISPLAY name into a key in one of two ways. The first connects through Xlib and reads
 * the socket's ends (serverEnd, then DisplayKeyOfEnd). The second reads the name's text as Xlib
 * would (parseName, then DisplayKeyOfName). DisplayKey uses the connection's key and falls back to
 * the name when no connection is made or the end tells nothing. Both ways share isLoopback and
 * thisMachine, so the same server gives ":N" either way.
 */
#include "platform/displaykey.h"

#include <QRegularExpression>

#include <X11/Xlib.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>

namespace {

// Display N listens on this port plus N.
constexpr int XTcpPort = 6000;

struct DisplayName {
    QByteArray protocol;
    QByteArray host;
    int number = 0;
};

// Empty text fails, so ":" and ":70." are not display names.
bool allDigits(const QByteArray& text) {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// As libxcb reads it: the protocol ends at the last '/', the host at the last ':'.
std::optional<DisplayName> parseName(const QByteArray& name) {
    DisplayName parsed;
    QByteArray rest = name;
    // Example: "localhost/unix:70.0" gives the protocol "localhost", the host "unix", the number
    // "70" and the screen "0".
    const qsizetype slash = rest.lastIndexOf('/');
    if (slash >= 0) {
        parsed.protocol = rest.left(slash);
        rest = rest.mid(slash + 1);
    }
    const qsizetype colon = rest.lastIndexOf(':');
    if (colon < 0)
        return std::nullopt;
    parsed.host = rest.left(colon);
    const QByteArray tail = rest.mid(colon + 1);
    const qsizetype dot = tail.indexOf('.');
    const QByteArray number = dot < 0 ? tail : tail.left(dot);
    // The screen must be digits too, but it is then dropped, so ":70.1" and ":70" get the same
    // key.
    if (!allDigits(number) || (dot >= 0 && !allDigits(tail.mid(dot + 1))))
        return std::nullopt;
    bool ok = false;
    parsed.number = number.toInt(&ok);
    // A run of digits too long for an int fails here.
    if (!ok)
        return std::nullopt;
    return parsed;
}

bool isLoopback(const QByteArray& host) {
    QByteArray address = host;
    if (address.startsWith('[') && address.endsWith(']'))
        address = address.mid(1, address.size() - 2);
    in_addr v4{};
    if (inet_pton(AF_INET, address.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, address.constData(), &v6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
    // Only the name "localhost", in any case, is matched; other host names are not resolved.
    return address.toLower() == "localhost";
}

QString thisMachine(int number) {
    return QStringLiteral(":%1").arg(number);
}

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

QByteArray numericAddress(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = {};
    // Any family other than AF_INET is read as IPv6, so callers pass only these two families.
    const void* raw =
        address.ss_family == AF_INET
            ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in&>(address).sin_addr)
            : static_cast<const void*>(&reinterpret_cast<const sockaddr_in6&>(address).sin6_addr);
    return inet_ntop(address.ss_family, raw, text, sizeof text) ? QByteArray(text) : QByteArray();
}

int portOf(const sockaddr_storage& address) {
    return ntohs(address.ss_family == AF_INET
                     ? reinterpret_cast<const sockaddr_in&>(address).sin_port
                     : reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
}

XServerEnd serverEnd(int socket) {
    XServerEnd end;
    sockaddr_storage peer{};
    socklen_t peerLength = sizeof peer;
    if (getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0)
        return end;
    if (peer.ss_family == AF_UNIX) {
        const auto& local = reinterpret_cast<const sockaddr_un&>(peer);
        // The path's length is the returned address length minus the header in front of sun_path.
        const qsizetype length = qsizetype(peerLength) - qsizetype(offsetof(sockaddr_un, sun_path));
        if (length <= 0)
            return end;
        end.kind = XServerEnd::Kind::UnixSocket;
        // A leading NUL byte marks an abstract socket. Its name is the remaining length - 1 bytes,
        // shown after '@'; a path socket is read up to its NUL.
        if (local.sun_path[0] == '\0')
            end.path = '@' + QByteArray(local.sun_path + 1, length - 1);
        else
            end.path = QByteArray(local.sun_path, qsizetype(strnlen(local.sun_path, length)));
        return end;
    }
    if (peer.ss_family != AF_INET && peer.ss_family != AF_INET6)
        return end;
    sockaddr_storage own{};
    socklen_t ownLength = sizeof own;
    end.kind = XServerEnd::Kind::Tcp;
    end.address = numericAddress(peer);
    end.port = portOf(peer);
    // The address also counts as this machine's when it equals this end's own address, as in a
    // connection to the machine's own non-loopback address.
    end.thisMachine = isLoopback(end.address) ||
                      (getsockname(socket, reinterpret_cast<sockaddr*>(&own), &ownLength) == 0 &&
                       own.ss_family == peer.ss_family && numericAddress(own) == end.address);
    return end;
}

} // namespace

QString DisplayKeyOfEnd(const XServerEnd& end) {
    switch (end.kind) {
    case XServerEnd::Kind::UnixSocket: {
        // The pattern is not anchored at the start, so "@/tmp/.X11-unix/X70" gives ":70" as well.
        static const QRegularExpression xSocket(QStringLiteral("/\\.X11-unix/X(\\d+)$"));
        const QString path = QString::fromLocal8Bit(end.path);
        const QRegularExpressionMatch match = xSocket.match(path);
        if (match.hasMatch())
            return QLatin1Char(':') + match.captured(1);
        return path;
    }
    case XServerEnd::Kind::Tcp:
        // Ports below 6000 give no display number.
        if (end.port < XTcpPort || end.address.isEmpty())
            return {};
        if (end.thisMachine)
            return thisMachine(end.port - XTcpPort);
        // Example: another machine's address on port 6010 gives "address:10".
        return QString::fromLatin1(end.address) + QStringLiteral(":%1").arg(end.port - XTcpPort);
    case XServerEnd::Kind::Unknown:
        break;
    }
    return {};
}

QString DisplayKeyOfName(const QByteArray& name) {
    const std::optional<DisplayName> parsed = parseName(name);
    if (!parsed)
        return QString::fromLocal8Bit(name);
    // Xlib takes a local socket for the protocol "unix", and for no host or the host "unix".
    if (parsed->protocol == "unix" || parsed->host.isEmpty() || parsed->host == "unix" ||
        isLoopback(parsed->host))
        return thisMachine(parsed->number);
    return QString::fromLocal8Bit(parsed->host).toLower() +
           QStringLiteral(":%1").arg(parsed->number);
}

std::optional<XServerEnd> ReachDisplay(const QByteArray& name) {
    if (name.isEmpty())
        return std::nullopt;
    // The display stays open until the return, so the socket is still connected while serverEnd
    // reads it, and is closed afterwards.
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(name.constData()));
    if (!display)
        return std::nullopt;
    return serverEnd(ConnectionNumber(display.get()));
}

QString DisplayKey(const QByteArray& name) {
    const std::optional<XServerEnd> end = ReachDisplay(name);
    const QString key = end ? DisplayKeyOfEnd(*end) : QString();
    // An end that tells nothing gives an empty key, so the name is used then too.
    return key.isEmpty() ? DisplayKeyOfName(name) : key;
}
