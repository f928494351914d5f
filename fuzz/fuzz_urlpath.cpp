// libFuzzer target for the path of a file URL, as OpenUri and a drop of files take it. The input
// as a URI (text, as the session bus carries it) gives no path, or a path without a NUL or another
// control byte that stands for exactly its bytes. The input as the bytes of a path below the root
// comes back unchanged through the program's own file URI, and through Qt's for a path that is
// UTF-8 (but for one that starts with two slashes, which Qt takes for a share); or, when it holds
// a control byte, gives no path.

#include "fuzzcheck.h"
#include "platform/localpath.h"

#include <QUrl>
#include <algorithm>

namespace {

bool HoldsControlByte(QByteArrayView bytes) {
    return std::ranges::any_of(
        bytes, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));

    const QUrl url(QString::fromUtf8(bytes));
    if (url.isLocalFile()) {
        const QString path = PathFromUrl(url);
        const QByteArray system = BytesOfPath(path);
        Require(!HoldsControlByte(system));
        Require(PathFromBytes(system) == path);
    }

    const QByteArray pathBytes = '/' + bytes.toByteArray();
    const QString path = PathFromBytes(pathBytes);
    const QString expected = HoldsControlByte(pathBytes) ? QString() : path;
    const QUrl own(FileUriOfPath(path));
    Require(own.isLocalFile());
    Require(PathFromUrl(own) == expected);
    // Qt takes a path that starts with two slashes for a share on a host.
    if (!HoldsNameBytes(path) && !pathBytes.startsWith("//")) {
        Require(PathFromUrl(QUrl::fromLocalFile(path)) == expected);
    }
    return 0;
}
