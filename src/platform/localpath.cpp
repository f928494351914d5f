#include "platform/localpath.h"

#include <QFile>
#include <QList>
#include <QUrl>

#include <algorithm>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char16_t EscapeBase = 0xDC00;

bool IsEscape(QChar c) {
    return c.unicode() >= EscapeBase + 0x80 && c.unicode() <= EscapeBase + 0xFF;
}

// A character of the escape range stands for a byte only alone: after a high surrogate it is the
// second half of a character beyond U+FFFF that was valid UTF-8.
bool IsEscapeAt(QStringView path, qsizetype i) {
    return IsEscape(path[i]) && !(i > 0 && path[i - 1].isHighSurrogate());
}

bool IsControlByte(char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

bool Continues(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at the start of bytes and its code point; 0 when the
// first byte starts none (overlong forms, surrogates and values beyond U+10FFFF are not valid).
qsizetype ValidSequence(QByteArrayView bytes, char32_t* point) {
    const auto at = [&bytes](qsizetype i) {
        return static_cast<unsigned char>(bytes[i]);
    };
    const unsigned char lead = at(0);
    qsizetype length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    }
    if (length == 0 || bytes.size() < length || at(1) < low || at(1) > high)
        return 0;
    char32_t value = lead & (0xFF >> (length + 1));
    for (qsizetype i = 1; i < length; ++i) {
        if (!Continues(at(i)))
            return 0;
        value = (value << 6) | (at(i) & 0x3F);
    }
    *point = value;
    return length;
}

bool Exists(const QByteArray& path) {
    struct stat info {};
    return lstat(path.constData(), &info) == 0;
}

// The one entry of the folder whose name Qt shows as name; empty when none or several are.
QByteArray EntryShownAs(const QByteArray& folder, const QString& name) {
    std::unique_ptr<DIR, decltype(&closedir)> dir(
        opendir(folder.isEmpty() ? "." : folder.constData()), &closedir);
    if (!dir)
        return {};
    QByteArray found;
    while (const dirent* entry = readdir(dir.get())) {
        const QByteArray bytes(entry->d_name);
        if (QFile::decodeName(bytes) != name)
            continue;
        if (!found.isEmpty())
            return {};
        found = bytes;
    }
    return found;
}

} // namespace

QString PathFromBytes(QByteArrayView bytes) {
    QString path;
    path.reserve(bytes.size());
    while (!bytes.isEmpty()) {
        const auto lead = static_cast<unsigned char>(bytes.front());
        char32_t point = 0;
        qsizetype length = lead < 0x80 ? 1 : ValidSequence(bytes, &point);
        if (lead < 0x80) {
            path += QChar(lead);
        } else if (length > 0) {
            path += QStringView(QChar::fromUcs4(point));
        } else {
            path += CharacterOfByte(lead);
            length = 1;
        }
        bytes = bytes.sliced(length);
    }
    return path;
}

QByteArray BytesOfPath(const QString& path) {
    return *BytesOfText(path, [](const QString& text) { return text.toUtf8(); });
}

QChar CharacterOfByte(unsigned char byte) {
    return QChar(char16_t(EscapeBase + byte));
}

std::optional<QByteArray> BytesOfText(const QString& text, const TextEncoder& encode) {
    QByteArray bytes;
    bytes.reserve(text.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !IsEscapeAt(text, i))
            continue;
        if (i > start) {
            const std::optional<QByteArray> stretch = encode(text.sliced(start, i - start));
            if (!stretch)
                return std::nullopt;
            bytes += *stretch;
        }
        if (i < text.size())
            bytes += static_cast<char>(text[i].unicode() - EscapeBase);
        start = i + 1;
    }
    return bytes;
}

bool HoldsNameBytes(const QString& path) {
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (IsEscapeAt(path, i))
            return true;
    }
    return false;
}

QString PathFromUrl(const QUrl& url) {
    // Decoded as far as Qt goes, a literal percent sign stays "%25" and a byte that is not UTF-8
    // stays percent-encoded, so the text's UTF-8 with its escapes decoded is the name's bytes. Qt's
    // fully encoded form would be shorter, but it loses half of a noncharacter beyond the first
    // plane.
    const QByteArray bytes =
        QByteArray::fromPercentEncoding(url.path(QUrl::PrettyDecoded).toUtf8());
    if (std::ranges::any_of(bytes, IsControlByte))
        return {};
    return PathFromBytes(bytes);
}

QString FileUriOfPath(const QString& path) {
    return QString::fromLatin1("file://" + BytesOfPath(path).toPercentEncoding("/"));
}

QString RecoverLocalPath(const QString& path) {
    if (!path.contains(QChar::ReplacementCharacter) || Exists(BytesOfPath(path)))
        return path;
    QByteArray recovered;
    const QStringList names = path.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i > 0)
            recovered += '/';
        QByteArray name = BytesOfPath(names[i]);
        if (names[i].contains(QChar::ReplacementCharacter) && !Exists(recovered + name)) {
            const QByteArray entry = EntryShownAs(recovered, names[i]);
            if (entry.isEmpty())
                return path;
            name = entry;
        }
        recovered += name;
    }
    return PathFromBytes(recovered);
}

QString AbsoluteFolderOf(const QString& path) {
    QByteArray bytes = BytesOfPath(path);
    if (!bytes.startsWith('/')) {
        const std::unique_ptr<char, decltype(&free)> working(getcwd(nullptr, 0), &free);
        bytes.prepend(QByteArray(working ? working.get() : ".") + '/');
    }
    // The root's files are the only ones whose folder keeps its slash.
    bytes.truncate(std::max<qsizetype>(bytes.lastIndexOf('/'), 1));
    return PathFromBytes(bytes);
}

bool IsLocalFile(const QString& path) {
    struct stat info {};
    return stat(BytesOfPath(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}
