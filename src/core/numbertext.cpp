/*
 * Turns field text into numbers. AsciiDigits maps digits of other scripts and full-width or
 * Unicode minus signs to ASCII, the only form NumberOr accepts. NumberOr reads an optional sign
 * and digits into a 32-bit value, or gives the default.
 */
#include "core/numbertext.h"

int32_t NumberOr(QStringView text, int32_t d) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size())
        return d;
    // The magnitude may reach 2^31 for the most negative number; stop before it can grow further.
    constexpr int64_t limit = int64_t{1} << 31;
    int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return d;
        magnitude = magnitude * 10 + (c - u'0');
        // The check runs after each digit, so the magnitude stays below about 2^35 however long
        // the text is, far from int64 overflow. 2147483648 passes here and is kept only when
        // negative.
        if (magnitude > limit)
            return d;
    }
    const int64_t value = negative ? -magnitude : magnitude;
    // A value of -2147483648 passes as negative, while +2147483648 is refused here.
    if (value > INT32_MAX)
        return d;
    return static_cast<int32_t>(value);
}

QString AsciiDigits(QStringView text) {
    QString ascii = text.toString();
    for (QChar& c : ascii) {
        if (c.unicode() < 0x80)
            continue;
        // The category check keeps only decimal digits (Nd), because digitValue also answers for
        // other digit characters.
        if (const int digit = c.digitValue();
            digit >= 0 && c.category() == QChar::Number_DecimalDigit)
            c = QChar(u'0' + digit);
        else if (c == QChar(0xFF0B))
            c = u'+';
        else if (c == QChar(0xFF0D) || c == QChar(0x2212))
            c = u'-';
    }
    return ascii;
}
