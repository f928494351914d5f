#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

// Windows code page 932, the 8-bit character set of lists written on the system's original
// platform, through glibc's iconv "CP932" (its SHIFT_JIS reads 0x5C as a yen sign and 0x7E as an
// overline and lacks the NEC signs such as ①).

// The text in CP932, or nothing when CP932 cannot hold it exactly: some characters have no code
// (é, 한) and some share one with another character (¥ and \ both become 0x5C, 〜 and ～ 0x8160),
// so only a conversion that reads back as the same text counts.
std::optional<QByteArray> ToCp932(const QString& text);
// Every byte that does not start a valid character is kept as itself, as a path keeps the bytes
// that are not UTF-8 (platform/localpath.h), and so are the bytes of a character that writing
// would give another code (a kanji of the NEC-selected rows, which the IBM rows hold again): the
// text turns back into exactly these bytes.
QString FromCp932(QByteArrayView bytes);

// The text of a list's name field. A caption that CP932 holds exactly is stored in CP932, as the
// original platform stores it; so is one that keeps bytes CP932 could not read, as those bytes,
// where that reads back as the caption: a name loaded from a list is saved as the bytes it was
// loaded from. Any other caption (on Linux a path is UTF-8 and may hold any character) is stored
// as the UTF-8 byte order mark followed by UTF-8: CP932 has no character with the lead byte 0xEF,
// so no CP932 name can begin that way, and every caption survives a save and a load as the path
// it is, its bytes. A path that keeps bytes which are not UTF-8 is stored as those bytes after the
// mark; where it joins bytes kept by both readings (a name read from CP932 in a folder whose name
// is not UTF-8), kept bytes that together are UTF-8 read back as their character, the text the
// file's own name reads as.
QByteArray EncodeListName(const QString& caption);
// The field's bytes up to its first 0 byte, or all of them when it has none.
QString DecodeListName(QByteArrayView field);
