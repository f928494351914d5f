#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <optional>

class QUrl;

// A file name on Linux is bytes; Qt reads names as UTF-8 and turns every byte that is not part
// of valid UTF-8 into U+FFFD, whatever the locale, so such a file could never be opened again.
// The program keeps a path as text in which each such byte stands as a lone low surrogate,
// U+DC80 to U+DCFF (as Python's "surrogateescape" does): the valid parts read as they are, and
// the text turns back into exactly the bytes it came from. Valid UTF-8 gives the same text as
// Qt's own decoding, so any path that Qt reads correctly is unchanged.

// The bytes as a path.
QString PathFromBytes(QByteArrayView bytes);
// The path's bytes, to hand to the system.
QByteArray BytesOfPath(const QString& path);
// Whether the path keeps bytes that are not UTF-8.
bool HoldsNameBytes(const QString& path);

// The same scheme serves any other encoding a name is read from (the CP932 of a playlist file):
// a byte that starts no valid character there stands as its lone surrogate.
QChar CharacterOfByte(unsigned char byte);
// The text's bytes in such an encoding: each stretch between kept bytes as encode gives it, each
// kept byte as itself; nothing when encode gives nothing for a stretch.
using TextEncoder = std::function<std::optional<QByteArray>(const QString& text)>;
std::optional<QByteArray> BytesOfText(const QString& text, const TextEncoder& encode);
// The path of a local file URL, from its percent-encoded bytes; empty when they hold a NUL or
// another control byte (below 0x20, or 0x7F), which a URL from outside carries only by mistake
// or to mislead: the system would cut the name at a NUL and open another file than the one named.
QString PathFromUrl(const QUrl& url);
// The file URI of an absolute path: the path's bytes percent-encoded, so that PathFromUrl gives
// exactly that path back, whatever bytes its names hold (but for the control bytes it refuses).
QString FileUriOfPath(const QString& path);
// A path read through Qt (a file dialog's choice) whose names may have lost bytes to U+FFFD: the
// path of the file it names, each such name matched to the one entry of its folder that Qt shows
// that way. Unchanged when it names a file as it is or no entry matches alone.
QString RecoverLocalPath(const QString& path);
// The folder that holds the file at path, as an absolute path; a relative path is taken from the
// working folder.
QString AbsoluteFolderOf(const QString& path);
// Whether the path names a regular file (or a link to one).
bool IsLocalFile(const QString& path);
