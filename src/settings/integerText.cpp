// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/integerText.h"

namespace {

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        return u - u'0';
    }
    if (u >= u'a' && u <= u'f') {
        return u - u'a' + 10;
    }
    if (u >= u'A' && u <= u'F') {
        return u - u'A' + 10;
    }
    return -1;
}

std::optional<int32_t> parseHex(QStringView digits) {
    if (digits.isEmpty() || digits.size() > 8) {
        return std::nullopt;
    }
    uint32_t value = 0;
    for (const QChar c : digits) {
        const int digit = hexDigit(c);
        if (digit < 0) {
            return std::nullopt;
        }
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    return static_cast<int32_t>(value);
}

std::optional<int32_t> parseDecimal(QStringView text) {
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty()) {
        return std::nullopt;
    }
    const int64_t limit = negative ? 2147483648LL : 2147483647LL;
    int64_t magnitude = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < u'0' || u > u'9') {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + (u - u'0');
        if (magnitude > limit) {
            return std::nullopt;
        }
    }
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

} // namespace

std::optional<int32_t> parseInteger(QStringView text) {
    while (!text.isEmpty() && text.front() == u' ') {
        text = text.mid(1);
    }
    if (text.startsWith(u"0x") || text.startsWith(u"0X")) {
        return parseHex(text.mid(2));
    }
    if (text.startsWith(u'$') || text.startsWith(u'x') || text.startsWith(u'X')) {
        return parseHex(text.mid(1));
    }
    return parseDecimal(text);
}

int32_t toInteger(QStringView text, int32_t fallback) {
    return parseInteger(text).value_or(fallback);
}
