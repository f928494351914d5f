#include "playlist/cp932.h"

#include "platform/localpath.h"

#include <QStringDecoder>
#include <algorithm>
#include <iconv.h>

namespace {

// The byte order mark that opens a name field holding UTF-8.
constexpr QByteArrayView Utf8Mark("\xEF\xBB\xBF");

// An iconv conversion descriptor, closed when it goes out of scope.
class Conversion {
public:
    Conversion(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Conversion() {
        if (ok()) {
            iconv_close(cd_);
        }
    }
    Conversion(const Conversion&) = delete;
    Conversion& operator=(const Conversion&) = delete;

    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    // Back to the initial state, ready for a new text.
    Conversion& restart() {
        if (ok()) {
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        return *this;
    }
    // iconv(3): converts what it can, moving the four positions on; false when it stopped short.
    bool operator()(const char*& in, size_t& inLeft, char*& out, size_t& outLeft) {
        return iconv(cd_, const_cast<char**>(&in), &inLeft, &out, &outLeft) !=
               static_cast<size_t>(-1);
    }

private:
    iconv_t cd_;
};

// Opening a descriptor costs more than a name's conversion, so each thread keeps its own.
Conversion& Utf8ToCp932() {
    thread_local Conversion conversion("CP932", "UTF-8");
    return conversion.restart();
}

Conversion& Cp932ToUtf8() {
    thread_local Conversion conversion("UTF-8", "CP932");
    return conversion.restart();
}

// CP932 agrees with ASCII on every byte below 0x80, 0x5C and 0x7E included.
bool IsAscii(QByteArrayView bytes) {
    return std::ranges::all_of(bytes, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// QString::fromUtf8 drops a leading U+FEFF; a caption may begin with one.
QString TextFromUtf8(QByteArrayView utf8) {
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                       QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(utf8);
}

// The text in CP932 as iconv writes it, unchecked.
std::optional<QByteArray> Cp932Of(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // A lone surrogate turns into an ASCII question mark.
    if (IsAscii(utf8)) {
        return QLatin1StringView(utf8) == text ? std::optional(utf8) : std::nullopt;
    }
    Conversion& toCp932 = Utf8ToCp932();
    if (!toCp932.ok()) {
        return std::nullopt;
    }
    // No character takes more bytes in CP932 than in UTF-8.
    QByteArray cp932(utf8.size(), Qt::Uninitialized);
    const char* in = utf8.constData();
    size_t inLeft = utf8.size();
    char* out = cp932.data();
    size_t outLeft = cp932.size();
    if (!toCp932(in, inLeft, out, outLeft)) {
        return std::nullopt;
    }
    cp932.truncate(cp932.size() - static_cast<qsizetype>(outLeft));
    return cp932;
}

// The bytes read as iconv reads them, every byte that does not start a valid character kept as
// itself.
QString ReadCp932(QByteArrayView bytes) {
    Conversion& fromCp932 = Cp932ToUtf8();
    // Every valid byte gives at most three bytes of UTF-8.
    QByteArray utf8(3 * bytes.size(), Qt::Uninitialized);
    const char* in = bytes.data();
    size_t inLeft = bytes.size();
    QString text;
    text.reserve(bytes.size());
    while (true) {
        char* out = utf8.data();
        size_t outLeft = utf8.size();
        const bool whole = fromCp932.ok() && fromCp932(in, inLeft, out, outLeft);
        text += TextFromUtf8(QByteArrayView(utf8.constData(), out - utf8.constData()));
        if (whole || inLeft == 0) {
            return text;
        }
        // A byte that does not start a valid character here is kept as itself, and the
        // conversion goes on after it.
        const auto byte = static_cast<unsigned char>(*in);
        text += byte < 0x80 ? QChar(byte) : CharacterOfByte(byte);
        ++in;
        --inLeft;
    }
}

// A lead byte of a two-byte character.
bool IsLeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

} // namespace

std::optional<QByteArray> ToCp932(const QString& text) {
    std::optional<QByteArray> cp932 = Cp932Of(text);
    if (!cp932 || FromCp932(*cp932) != text) {
        return std::nullopt;
    }
    return cp932;
}

QString FromCp932(QByteArrayView bytes) {
    if (IsAscii(bytes)) {
        return QString::fromLatin1(bytes);
    }
    const QString read = ReadCp932(bytes);
    if (BytesOfText(read, Cp932Of) == bytes) {
        return read;
    }
    // Some characters have two codes (the NEC-selected and the IBM rows hold the same kanji),
    // and writing one gives the other code. Such a character is kept as its bytes, one by one,
    // so the text turns back into exactly these bytes.
    QString text;
    qsizetype at = 0;
    while (at < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte < 0x80) {
            text += QChar(byte);
            ++at;
            continue;
        }
        const qsizetype length = IsLeadByte(byte) && at + 1 < bytes.size() ? 2 : 1;
        const QByteArrayView one = bytes.sliced(at, length);
        const QString character = ReadCp932(one);
        if (BytesOfText(character, Cp932Of) == one) {
            text += character;
            at += length;
        } else {
            text += CharacterOfByte(byte);
            ++at;
        }
    }
    return text;
}

QByteArray EncodeListName(const QString& caption) {
    // CP932 with the bytes it could not read kept as they were, when it reads back as the caption:
    // so a name loaded from a list is saved as the bytes it was loaded from.
    const std::optional<QByteArray> cp932 = BytesOfText(caption, ToCp932);
    if (cp932 && DecodeListName(*cp932) == caption) {
        return *cp932;
    }
    return Utf8Mark.toByteArray() + BytesOfPath(caption);
}

QString DecodeListName(QByteArrayView field) {
    const qsizetype end = field.indexOf('\0');
    const QByteArrayView text = end < 0 ? field : field.first(end);
    if (text.startsWith(Utf8Mark)) {
        return PathFromBytes(text.sliced(Utf8Mark.size()));
    }
    return FromCp932(text);
}
