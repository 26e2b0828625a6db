// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settingsText.h"

namespace {

// A value read from the file is cut to this many characters; writeString compares against the
// uncut text, so a longer line is rewritten only when it differs from what the program holds.
constexpr int maxValueLength = 2047;

// Only space and tab count as blanks, so any other whitespace stays part of a name or value.
bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Trims blanks from both ends; text made only of blanks gives an empty view, because the second
// loop stops at begin.
QStringView withoutBlanks(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(text[end - 1])) {
        --end;
    }
    return text.sliced(begin, end - begin);
}

// A value's text after "=" without the blanks it starts with, up to a NUL.
QStringView wholeValue(QStringView text) {
    // Only leading blanks are dropped here, so "key= a b " reads as "a b " with its trailing blank
    // kept.
    qsizetype begin = 0;
    while (begin < text.size() && isBlank(text[begin])) {
        ++begin;
    }
    QStringView value = text.sliced(begin);
    const qsizetype nul = value.indexOf(QChar(0));
    if (nul >= 0) {
        value.truncate(nul);
    }
    return value;
}

// What a value's text after "=" reads as: its whole value, at most 2047
// characters of it (never half a surrogate pair).
QString asRead(QStringView text) {
    // A value over the limit keeps 2047 units, or 2046 when unit 2047 is a high surrogate whose
    // low half was cut off.
    QStringView value = wholeValue(text);
    if (value.size() > maxValueLength) {
        value.truncate(maxValueLength);
        if (value.back().isHighSurrogate()) {
            value.chop(1);
        }
    }
    return value.toString();
}

// A value is one line: a line break inside it would split the file.
QString oneLine(QString value) {
    // Each CR and each LF becomes a space, so "a\r\nb" is written as "a  b" with two spaces.
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

// Valid surrogate pairs are copied whole; a lone surrogate or a control character becomes four
// upper-case hex digits, so a tab shows as "U+0009".
QString shownText(QStringView text) {
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool pair =
            c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (pair) {
            shown += text.sliced(i, 2);
            ++i;
        } else if (c.isSurrogate() || c.category() == QChar::Other_Control) {
            shown += QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
        } else {
            shown += c;
        }
    }
    return shown;
}

SettingsEncodingError::SettingsEncodingError(const QString& message, QString encodingName,
                                             QString characters)
    : std::runtime_error(message.toStdString()), encodingName_(std::move(encodingName)),
      characters_(std::move(characters)) {}

// The byte-order mark is kept apart so lines start after it and bytes() can put it back unchanged.
SettingsText::SettingsText(const QByteArray& bytes) : encoding_(TextEncoding::of(bytes)) {
    const qsizetype markSize = encoding_.byteOrderMarkSize(bytes);
    byteOrderMark_ = bytes.first(markSize);
    const qsizetype unit = encoding_.unitSize();
    qsizetype size = bytes.size();
    if ((size - markSize) % unit != 0) {
        // Half a UTF-16 unit at the end belongs to no line; it stays last.
        danglingByte_ = bytes.last(1);
        --size;
    }
    qsizetype start = markSize;
    while (start < size) {
        // The search is limited to the first size bytes, so a dangling byte never becomes part of
        // a line.
        const qsizetype newline = encoding_.indexOf(QByteArrayView(bytes).first(size), '\n', start);
        // The rest after the last newline is a line with no ending, so a file without a final
        // newline is written back without one.
        if (newline < 0) {
            lines_.push_back(parsed(bytes.mid(start, size - start), {}));
            break;
        }
        qsizetype textEnd = newline;
        // A CR right before the LF belongs to the ending: "a=1\r\n" gives the text "a=1" and the
        // ending "\r\n". The bound check keeps a line that is only "\n" from reaching before its
        // start.
        if (textEnd - unit >= start && encoding_.isAt(bytes, textEnd - unit, '\r')) {
            textEnd -= unit;
        }
        lines_.push_back(parsed(bytes.mid(start, textEnd - start),
                                bytes.mid(textEnd, newline + unit - textEnd)));
        start = newline + unit;
    }
}

SettingsText::Line SettingsText::parsed(QByteArray text, QByteArray ending) const {
    Line line;
    line.text = std::move(text);
    line.ending = std::move(ending);
    // Each line is decoded in its own encoding, so one line in another encoding changes only that
    // line's names and value.
    line.encoding = encoding_.lineEncoding(line.text);
    const QString decoded = line.encoding.decode(line.text);
    const QStringView trimmed = withoutBlanks(decoded);
    line.blank = trimmed.isEmpty();
    // A line starting with "[" is never a key. It is a section only when a "]" follows, and
    // anything after the "]" is ignored: "[ Radio ] x" names "Radio".
    if (trimmed.startsWith(QLatin1Char('['))) {
        const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
        if (close >= 0) {
            line.kind = Line::Kind::Section;
            line.name = withoutBlanks(trimmed.sliced(1, close - 1)).toString();
        }
        return line;
    }
    if (line.blank || trimmed.startsWith(QLatin1Char(';')) ||
        trimmed.startsWith(QLatin1Char('#'))) {
        return line;
    }
    // The key is everything before the first "=", trimmed; "=5" has an empty key and stays an
    // Other line that is kept but never read.
    const qsizetype equals = decoded.indexOf(QLatin1Char('='));
    if (equals < 0) {
        return line;
    }
    const QStringView key = withoutBlanks(QStringView(decoded).first(equals));
    if (key.isEmpty()) {
        return line;
    }
    line.kind = Line::Kind::Key;
    line.name = key.toString();
    // The first "=" of the text is the first "=" unit of the bytes.
    line.valueAt = line.encoding.indexOf(line.text, '=') + line.encoding.unitSize();
    return line;
}

// The first header with a matching name wins. Its block runs to the next header or the end of the
// text, and lines before any header belong to no section.
std::optional<SettingsText::SectionBlock> SettingsText::findSection(const QString& section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind == Line::Kind::Section && sameName(lines_[i].name, section)) {
            std::size_t end = i + 1;
            while (end < lines_.size() && lines_[end].kind != Line::Kind::Section) {
                ++end;
            }
            return SectionBlock{i, end};
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> SettingsText::findKey(const SectionBlock& block,
                                                 const QString& key) const {
    // The search starts after the header and stops at the block's end, so a key of the same name
    // in a later section is never found.
    for (std::size_t i = block.header + 1; i < block.end; ++i) {
        if (lines_[i].kind == Line::Kind::Key && sameName(lines_[i].name, key)) {
            return i;
        }
    }
    return std::nullopt;
}

QString SettingsText::valueOf(const Line& line) const {
    return asRead(valueTextOf(line));
}

QString SettingsText::valueTextOf(const Line& line) const {
    // Decoded with the line's own encoding and not trimmed, so writeString can compare it whole.
    return line.encoding.decode(QByteArrayView(line.text).sliced(line.valueAt));
}

std::optional<QString> SettingsText::readString(const QString& section, const QString& key) const {
    const std::optional<SectionBlock> block = findSection(section);
    if (!block) {
        return std::nullopt;
    }
    const std::optional<std::size_t> index = findKey(*block, key);
    // A missing key gives nothing, but a key with an empty value gives an empty string.
    if (!index) {
        return std::nullopt;
    }
    return valueOf(lines_[*index]);
}

// Only for what the program itself names (sections, keys, "="): ASCII, which
// every encoding holds.
QByteArray SettingsText::encoded(const QString& text) const {
    return encoding_.encode(text).value_or(QByteArray());
}

QByteArray SettingsText::newLineEnding() const {
    // The first line ending in the file is reused, so a CRLF file gets CRLF lines; a file with no
    // ending at all gets "\n" in its encoding.
    for (const Line& line : lines_) {
        if (!line.ending.isEmpty()) {
            return line.ending;
        }
    }
    return encoded(QStringLiteral("\n"));
}

void SettingsText::writeString(const QString& section, const QString& key, const QString& value) {
    const QString written = oneLine(value);
    // The encoding is checked before anything changes, so a throw leaves every line as it was.
    const std::optional<QByteArray> valueBytes = encoding_.encode(written);
    if (!valueBytes) {
        const QString missing = shownText(encoding_.unencodable(written));
        throw SettingsEncodingError(
            QStringLiteral("%1 cannot hold %2 (in %3=%4)")
                .arg(encoding_.name(), quoted(missing), key, shownText(value)),
            encoding_.name(), missing);
    }
    const QByteArray ending = newLineEnding();
    const std::optional<SectionBlock> block = findSection(section);
    if (!block) {
        // A last line without an ending gets one so the new header does not join it, and a blank
        // line separates the new section from text that does not already end blank.
        if (!lines_.empty() && lines_.back().ending.isEmpty()) {
            lines_.back().ending = ending;
        }
        if (!lines_.empty() && !lines_.back().blank) {
            lines_.push_back(parsed({}, ending));
        }
        lines_.push_back(parsed(encoded(QLatin1Char('[') + section + QLatin1Char(']')), ending));
        lines_.push_back(parsed(encoded(key + QLatin1Char('=')) + *valueBytes, ending));
    } else if (const std::optional<std::size_t> index = findKey(*block, key)) {
        Line& line = lines_[*index];
        // A line that already holds the whole value keeps its every byte; one
        // longer than was read is cut to what was read, which is what the
        // program holds.
        const QString whole = valueTextOf(line);
        // Only the first blanks and anything after a NUL are ignored in the comparison: with "key=
        // 5" in the file, writing "5" changes nothing and the space stays.
        if (wholeValue(whole) == wholeValue(value) || wholeValue(whole) == wholeValue(written)) {
            return;
        }
        // The bytes up to and including "=" are kept, and the blanks after it are replaced with
        // the rest. The line's encoding is worked out again because the new bytes can change it.
        line.text = line.text.left(line.valueAt) + *valueBytes;
        line.encoding = encoding_.lineEncoding(line.text);
    } else {
        std::size_t last = block->end;
        // Trailing blank lines are skipped, so the key goes after the section's last non-blank
        // line. For a header, "a=1" and two blanks, it lands right after "a=1" and the blanks stay
        // before the next section.
        while (last > block->header + 1 && lines_[last - 1].blank) {
            --last;
        }
        if (lines_[last - 1].ending.isEmpty()) {
            lines_[last - 1].ending = ending;
        }
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(last),
                      parsed(encoded(key + QLatin1Char('=')) + *valueBytes, ending));
    }
}

// Puts back the mark, each line's text and ending, and the dangling byte, so text that was never
// written to gives back exactly the bytes it was read from.
QByteArray SettingsText::bytes() const {
    QByteArray bytes = byteOrderMark_;
    for (const Line& line : lines_) {
        bytes += line.text;
        bytes += line.ending;
    }
    return bytes + danglingByte_;
}
