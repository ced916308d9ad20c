/*
 * Parses text into 32-bit integers: TryStrToInt does the work, and the other two differ only in
 * how they answer a failure, with an exception or the default. After leading spaces a prefix
 * selects hexadecimal, otherwise the text is read as signed decimal. Anything after the digits,
 * even a trailing space, makes the text invalid.
 */
#include "base/IntConversion.h"

#include "base/Errors.h"

namespace {
int HexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}
} // namespace

std::optional<int32_t> TryStrToInt(QStringView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    if (i == n)
        return std::nullopt;

    // Hexadecimal: "$", "x", "X", "0x", "0X", then one to eight digits taken as 32 bits.
    qsizetype hexStart = -1;
    // The prefix is looked for before a sign, so "-$10" goes to the decimal branch and fails at
    // the "$".
    if (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')
        hexStart = i + 1;
    else if (text[i] == u'0' && i + 1 < n && (text[i + 1] == u'x' || text[i + 1] == u'X'))
        hexStart = i + 2;
    if (hexStart >= 0) {
        const qsizetype digits = n - hexStart;
        if (digits < 1 || digits > 8)
            return std::nullopt;
        uint32_t value = 0;
        for (qsizetype k = hexStart; k < n; ++k) {
            const int d = HexDigit(text[k]);
            if (d < 0)
                return std::nullopt;
            value = (value << 4) | uint32_t(d);
        }
        // Eight digits fill all 32 bits, so "$FFFFFFFF" gives -1.
        return int32_t(value);
    }

    bool negative = false;
    if (text[i] == u'-' || text[i] == u'+') {
        negative = text[i] == u'-';
        ++i;
    }
    // A lone sign names no number.
    if (i == n)
        return std::nullopt;
    int64_t value = 0;
    for (; i < n; ++i) {
        const char16_t u = text[i].unicode();
        if (u < '0' || u > '9')
            return std::nullopt;
        value = value * 10 + (u - '0');
        // Stopping here keeps a long text from overflowing the 64-bit value. The extra 1 lets
        // 2147483648 through for "-2147483648"; without the minus the range check below rejects
        // it.
        if (value > int64_t(INT32_MAX) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return int32_t(value);
}

int32_t StrToInt(const QString& text) {
    if (const auto value = TryStrToInt(text))
        return *value;
    throw EConvertError(Messages::NotAnInteger(text));
}

int32_t StrToIntDef(const QString& text, int32_t defaultValue) {
    return TryStrToInt(text).value_or(defaultValue);
}
