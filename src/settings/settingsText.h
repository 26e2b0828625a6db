// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/textEncoding.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <stdexcept>
#include <vector>

// text as a message shows it: a character that cannot be shown (half a
// surrogate pair, a control character) as "U+D800".
QString shownText(QStringView text);

// A value the settings file's encoding cannot hold (a Greek letter in a
// Windows-1251 file, say).
class SettingsEncodingError : public std::runtime_error {
public:
    SettingsEncodingError(const QString& message, QString encodingName, QString characters);

    // "Windows-1251", and the characters it has no bytes for, as shownText
    // shows them.
    const QString& encodingName() const { return encodingName_; }
    const QString& characters() const { return characters_; }

private:
    QString encodingName_;
    QString characters_;
};

// The text of a settings file in the usual initialisation-file form:
// "[SECTION]" lines, then "KEY=value" lines, in the file's own encoding.
//
// Reading: the bytes are read in the encoding TextEncoding::of tells, a line
// of a UTF-8 file that is not valid UTF-8 as Windows-1251, so that a comment
// written in another encoding neither garbles the names nor loses a byte.
// Section and key names match regardless
// of case; blanks around the key and right after "=" are dropped, the rest
// of the value is kept as it stands; a value ends at a NUL character; the
// first of duplicate sections or keys wins; lines starting with ";" or "#",
// and lines that are neither a section nor a key, are kept and ignored.
//
// Writing changes the text in memory only. A key's value is replaced where it
// stands (a line that already holds the whole of the new value is left as it
// is), a new key goes to the end of its section and a new section to the end
// of the text, all in the file's encoding and with its line ending; every
// other byte is kept.
class SettingsText {
public:
    // The text of a file as it stands in bytes; nothing is an empty file.
    explicit SettingsText(const QByteArray& bytes = {});

    // The value, or nothing when the section or key is missing.
    std::optional<QString> readString(const QString& section, const QString& key) const;

    // Throws SettingsEncodingError, and changes nothing, when the file's
    // encoding cannot hold the value.
    void writeString(const QString& section, const QString& key, const QString& value);

    // The text as bytes, in the file's encoding, byte-order mark included.
    QByteArray bytes() const;

private:
    struct Line {
        enum class Kind { Other, Section, Key };
        QByteArray text;   // without its line ending
        QByteArray ending; // the line ending's bytes, or nothing (the last line)
        Kind kind = Kind::Other;
        bool blank = false;
        QString name;           // the section's or the key's name
        qsizetype valueAt = -1; // where the key's value starts, right after "="
        TextEncoding encoding;  // what the line is read in
    };
    Line parsed(QByteArray text, QByteArray ending) const;
    struct SectionBlock {
        std::size_t header; // index of the "[...]" line
        std::size_t end;    // one past its last line
    };

    std::optional<SectionBlock> findSection(const QString& section) const;
    std::optional<std::size_t> findKey(const SectionBlock& block, const QString& key) const;
    QString valueOf(const Line& line) const;
    QString valueTextOf(const Line& line) const; // all after "=", decoded
    QByteArray encoded(const QString& text) const;
    QByteArray newLineEnding() const;

    TextEncoding encoding_;
    QByteArray byteOrderMark_;
    std::vector<Line> lines_;
    QByteArray danglingByte_;
};
