// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

// The encodings a settings file comes in, and how its text becomes bytes and
// back. Each one turns the bytes of the files it is chosen for into text and
// that text back into the same bytes, so that a line nobody changed is
// written back exactly as it was read.
class TextEncoding {
public:
    enum class Kind { Utf8, Windows1251, Utf16LittleEndian, Utf16BigEndian };

    explicit TextEncoding(Kind kind = Kind::Utf8) : kind_(kind) {}

    // The encoding of a file's bytes: UTF-16 after a UTF-16 byte-order mark
    // (as Windows' editors save it); UTF-8 when every line that holds a
    // section or a key is valid UTF-8; Windows-1251 otherwise (names written
    // on Windows in its Cyrillic code page). A comment, or any other line the
    // program does not read, has no say: one written in another encoding
    // leaves the names and values UTF-8.
    static TextEncoding of(QByteArrayView bytes);

    // The encoding one line of a file in this encoding is read in: the
    // file's, but for a line of a UTF-8 file that is not valid UTF-8 (a
    // comment in another encoding), which is read as Windows-1251, so that
    // it comes back byte for byte.
    TextEncoding lineEncoding(QByteArrayView line) const;

    // How many bytes at the start of bytes are a byte-order mark of this
    // encoding (UTF-8's included), not text.
    qsizetype byteOrderMarkSize(QByteArrayView bytes) const;

    Kind kind() const { return kind_; }
    // "UTF-8", "Windows-1251", "UTF-16LE" or "UTF-16BE".
    QString name() const;
    // 1, or 2 for UTF-16.
    qsizetype unitSize() const;

    // Where the ASCII character c stands in bytes from byte from on, counted
    // in whole units; -1 when it is not there.
    qsizetype indexOf(QByteArrayView bytes, char c, qsizetype from = 0) const;
    // Whether the unit at byte at is the ASCII character c.
    bool isAt(QByteArrayView bytes, qsizetype at, char c) const;

    QString decode(QByteArrayView bytes) const;
    // The bytes of text, or nothing when the encoding cannot hold one of its
    // characters.
    std::optional<QByteArray> encode(QStringView text) const;
    // The characters of text the encoding cannot hold, each once, in order.
    QString unencodable(QStringView text) const;

private:
    Kind kind_;
};
