// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/textEncoding.h"

#include <QStringDecoder>
#include <algorithm>
#include <array>

namespace {

// Windows-1251 from 0x80 on; 0x98, which the code page leaves undefined, is
// read as U+0098 so that every byte of a file comes back as it was.
constexpr std::array<char16_t, 128> windows1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

std::optional<char> windows1251Byte(char16_t c) {
    if (c < 0x80) {
        return static_cast<char>(c);
    }
    for (std::size_t i = 0; i < windows1251High.size(); ++i) {
        if (windows1251High[i] == c) {
            return static_cast<char>(0x80 + i);
        }
    }
    return std::nullopt;
}

const QByteArrayView utf8Mark("\xEF\xBB\xBF");
const QByteArrayView utf16LittleEndianMark("\xFF\xFE");
const QByteArrayView utf16BigEndianMark("\xFE\xFF");

// A byte-order mark inside the text is a character like any other.
QString decodeUtf8(QByteArrayView bytes) {
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom |
                                                       QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

// How many bytes the UTF-8 sequence led by byte holds; 0 for a byte that
// leads none.
int sequenceLength(unsigned char byte) {
    if (byte < 0x80) {
        return 1;
    }
    if (byte >= 0xC2 && byte <= 0xDF) {
        return 2;
    }
    if (byte >= 0xE0 && byte <= 0xEF) {
        return 3;
    }
    if (byte >= 0xF0 && byte <= 0xF4) {
        return 4;
    }
    return 0;
}

// Valid UTF-8: no over-long forms, no surrogates, nothing beyond U+10FFFF.
// By hand, and without making text of it: every line of a large file is
// looked at.
bool isUtf8(QByteArrayView bytes) {
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = at + bytes.size();
    while (at < end) {
        const int length = sequenceLength(*at);
        if (length == 0 || end - at < length) {
            return false;
        }
        for (int i = 1; i < length; ++i) {
            if ((at[i] & 0xC0) != 0x80) {
                return false;
            }
        }
        // The second byte's range rules out over-long forms, surrogates and
        // what lies beyond U+10FFFF.
        if ((at[0] == 0xE0 && at[1] < 0xA0) || (at[0] == 0xED && at[1] > 0x9F) ||
            (at[0] == 0xF0 && at[1] < 0x90) || (at[0] == 0xF4 && at[1] > 0x8F)) {
            return false;
        }
        at += length;
    }
    return true;
}

bool isAscii(QByteArrayView bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Whether a line holds a section or a key, whose names and values are what
// tells a file's encoding; a comment, a blank line and a line that is
// neither hold nothing the program reads. The marks are ASCII, which a
// UTF-8 sequence never holds, so the bytes tell.
bool holdsNamesOrValues(QByteArrayView line) {
    qsizetype at = 0;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) {
        ++at;
    }
    const QByteArrayView text = line.sliced(at);
    if (text.startsWith('[')) {
        return text.contains(']');
    }
    if (text.startsWith(';') || text.startsWith('#')) {
        return false;
    }
    const qsizetype equals = text.indexOf('=');
    if (equals < 0) {
        return false;
    }
    const QByteArrayView key = text.first(equals);
    return std::any_of(key.begin(), key.end(), [](char c) { return c != ' ' && c != '\t'; });
}

bool isLoneSurrogate(QStringView text, qsizetype i) {
    const QChar c = text[i];
    if (c.isHighSurrogate()) {
        return i + 1 >= text.size() || !text[i + 1].isLowSurrogate();
    }
    if (c.isLowSurrogate()) {
        return i == 0 || !text[i - 1].isHighSurrogate();
    }
    return false;
}

} // namespace

TextEncoding TextEncoding::of(QByteArrayView bytes) {
    if (bytes.startsWith(utf16LittleEndianMark)) {
        return TextEncoding(Kind::Utf16LittleEndian);
    }
    if (bytes.startsWith(utf16BigEndianMark)) {
        return TextEncoding(Kind::Utf16BigEndian);
    }
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0) {
            end = bytes.size();
        }
        const QByteArrayView line = bytes.sliced(start, end - start);
        start = end + 1;
        if (!isAscii(line) && holdsNamesOrValues(line) && !isUtf8(line)) {
            return TextEncoding(Kind::Windows1251);
        }
    }
    return TextEncoding(Kind::Utf8);
}

TextEncoding TextEncoding::lineEncoding(QByteArrayView line) const {
    if (kind_ != Kind::Utf8) {
        return *this;
    }
    return TextEncoding(isUtf8(line) ? Kind::Utf8 : Kind::Windows1251);
}

qsizetype TextEncoding::byteOrderMarkSize(QByteArrayView bytes) const {
    switch (kind_) {
    case Kind::Utf8:
        return bytes.startsWith(utf8Mark) ? utf8Mark.size() : 0;
    case Kind::Windows1251:
        return 0;
    case Kind::Utf16LittleEndian:
        return bytes.startsWith(utf16LittleEndianMark) ? utf16LittleEndianMark.size() : 0;
    case Kind::Utf16BigEndian:
        return bytes.startsWith(utf16BigEndianMark) ? utf16BigEndianMark.size() : 0;
    }
    return 0;
}

QString TextEncoding::name() const {
    switch (kind_) {
    case Kind::Utf8:
        return QStringLiteral("UTF-8");
    case Kind::Windows1251:
        return QStringLiteral("Windows-1251");
    case Kind::Utf16LittleEndian:
        return QStringLiteral("UTF-16LE");
    case Kind::Utf16BigEndian:
        return QStringLiteral("UTF-16BE");
    }
    return {};
}

qsizetype TextEncoding::unitSize() const {
    return kind_ == Kind::Utf16LittleEndian || kind_ == Kind::Utf16BigEndian ? 2 : 1;
}

bool TextEncoding::isAt(QByteArrayView bytes, qsizetype at, char c) const {
    switch (kind_) {
    case Kind::Utf8:
    case Kind::Windows1251:
        // An ASCII byte is never part of a longer UTF-8 sequence.
        return at >= 0 && at < bytes.size() && bytes[at] == c;
    case Kind::Utf16LittleEndian:
        return at >= 0 && at + 1 < bytes.size() && bytes[at] == c && bytes[at + 1] == '\0';
    case Kind::Utf16BigEndian:
        return at >= 0 && at + 1 < bytes.size() && bytes[at] == '\0' && bytes[at + 1] == c;
    }
    return false;
}

qsizetype TextEncoding::indexOf(QByteArrayView bytes, char c, qsizetype from) const {
    if (unitSize() == 1) {
        return bytes.indexOf(c, from);
    }
    for (qsizetype at = from; at + 1 < bytes.size(); at += 2) {
        if (isAt(bytes, at, c)) {
            return at;
        }
    }
    return -1;
}

QString TextEncoding::decode(QByteArrayView bytes) const {
    switch (kind_) {
    case Kind::Utf8:
        return decodeUtf8(bytes);
    case Kind::Windows1251: {
        QString text(bytes.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            text[i] = QChar(byte < 0x80 ? char16_t(byte) : windows1251High[byte - 0x80]);
        }
        return text;
    }
    case Kind::Utf16LittleEndian:
    case Kind::Utf16BigEndian: {
        // Unit by unit, as they stand: what Windows stores (a lone surrogate
        // too) comes back unchanged.
        const bool little = kind_ == Kind::Utf16LittleEndian;
        QString text;
        text.reserve(bytes.size() / 2 + 1);
        for (qsizetype at = 0; at + 1 < bytes.size(); at += 2) {
            const auto first = static_cast<unsigned char>(bytes[at]);
            const auto second = static_cast<unsigned char>(bytes[at + 1]);
            text += QChar(little ? char16_t(first | second << 8) : char16_t(first << 8 | second));
        }
        if (bytes.size() % 2 != 0) {
            text += QChar::ReplacementCharacter;
        }
        return text;
    }
    }
    return {};
}

std::optional<QByteArray> TextEncoding::encode(QStringView text) const {
    switch (kind_) {
    case Kind::Utf8:
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (isLoneSurrogate(text, i)) {
                return std::nullopt;
            }
        }
        return text.toUtf8();
    case Kind::Windows1251: {
        QByteArray bytes(text.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const std::optional<char> byte = windows1251Byte(text[i].unicode());
            if (!byte) {
                return std::nullopt;
            }
            bytes[i] = *byte;
        }
        return bytes;
    }
    case Kind::Utf16LittleEndian:
    case Kind::Utf16BigEndian: {
        const bool little = kind_ == Kind::Utf16LittleEndian;
        QByteArray bytes(text.size() * 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t unit = text[i].unicode();
            const auto low = static_cast<char>(unit & 0xFF);
            const auto high = static_cast<char>(unit >> 8);
            bytes[2 * i] = little ? low : high;
            bytes[2 * i + 1] = little ? high : low;
        }
        return bytes;
    }
    }
    return std::nullopt;
}

QString TextEncoding::unencodable(QStringView text) const {
    QString missing;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character beyond the 16-bit plane stands as one pair of units.
        const qsizetype length =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2
                                                                                             : 1;
        const QStringView character = text.sliced(i, length);
        if (!encode(character) && !missing.contains(character)) {
            missing += character;
        }
        i += length - 1;
    }
    return missing;
}
