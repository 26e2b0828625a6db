#include "settings/settingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

constexpr int maxValueLength = 2047;
constexpr qint64 maxFileSize = 64 * 1024 * 1024;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// UTF-8 as it stands: a byte-order mark inside a value is kept, invalid bytes
// become replacement characters.
QString decodeUtf8(QByteArrayView bytes) {
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom |
                                                       QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

QByteArrayView withoutBlanks(QByteArrayView text) {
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

// The line as the reader sees it: without a byte-order mark on the first line.
QByteArrayView withoutByteOrderMark(QByteArrayView text) {
    if (text.startsWith("\xEF\xBB\xBF")) {
        return text.sliced(3);
    }
    return text;
}

std::optional<QString> sectionName(QByteArrayView line) {
    const QByteArrayView trimmed = withoutBlanks(line);
    if (!trimmed.startsWith('[')) {
        return std::nullopt;
    }
    const qsizetype close = trimmed.indexOf(']');
    if (close < 0) {
        return std::nullopt;
    }
    return decodeUtf8(withoutBlanks(trimmed.sliced(1, close - 1)));
}

struct KeyLine {
    QString key;
    qsizetype equals; // position of "=" in the line
};

std::optional<KeyLine> keyOf(QByteArrayView line) {
    const QByteArrayView trimmed = withoutBlanks(line);
    if (trimmed.isEmpty() || trimmed.startsWith(';') || trimmed.startsWith('#') ||
        trimmed.startsWith('[')) {
        return std::nullopt;
    }
    const qsizetype equals = line.indexOf('=');
    if (equals < 0) {
        return std::nullopt;
    }
    const QByteArrayView key = withoutBlanks(line.first(equals));
    if (key.isEmpty()) {
        return std::nullopt;
    }
    return KeyLine{decodeUtf8(key), equals};
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QByteArray valueBytes(const QString& value) {
    QByteArray bytes = value.toUtf8();
    // A value is one line: a line break inside it would split the file.
    bytes.replace('\r', ' ');
    bytes.replace('\n', ' ');
    return bytes;
}

} // namespace

SettingsWriteError::SettingsWriteError(const QString& path)
    : std::runtime_error(QStringLiteral("Unable to write to %1").arg(path).toStdString()) {}

SettingsFile::SettingsFile(QString path) : path_(std::move(path)) {
    const QFileInfo info(path_);
    if (!info.exists() && !info.isSymLink()) {
        return;
    }
    // Only a regular file of sane size is read; anything else (a folder, a
    // device, a dangling link) is never read nor replaced.
    QFile file(path_);
    if (!info.isFile() || info.size() > maxFileSize || !file.open(QIODevice::ReadOnly)) {
        unreadable_ = true;
        return;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        unreadable_ = true;
        return;
    }
    parse(bytes);
}

SettingsFile SettingsFile::inMemory(const QByteArray& bytes) {
    SettingsFile file{QString()};
    file.memoryOnly_ = true;
    file.parse(bytes);
    return file;
}

void SettingsFile::parse(const QByteArray& bytes) {
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype newline = bytes.indexOf('\n', start);
        if (newline < 0) {
            lines_.push_back(parsed(bytes.mid(start), {}, lines_.empty()));
            break;
        }
        qsizetype textEnd = newline;
        if (textEnd > start && bytes[textEnd - 1] == '\r') {
            --textEnd;
        }
        lines_.push_back(parsed(bytes.mid(start, textEnd - start),
                                bytes.mid(textEnd, newline + 1 - textEnd), lines_.empty()));
        start = newline + 1;
    }
}

SettingsFile::Line SettingsFile::parsed(QByteArray text, QByteArray ending, bool first) {
    Line line;
    line.text = std::move(text);
    line.ending = std::move(ending);
    const QByteArrayView visible =
        first ? withoutByteOrderMark(line.text) : QByteArrayView(line.text);
    if (const std::optional<QString> section = sectionName(visible)) {
        line.kind = Line::Kind::Section;
        line.name = *section;
    } else if (const std::optional<KeyLine> key = keyOf(line.text)) {
        line.kind = Line::Kind::Key;
        line.name = key->key;
        line.equals = key->equals;
    }
    return line;
}

std::optional<SettingsFile::SectionBlock> SettingsFile::findSection(const QString& section) const {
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

std::optional<std::size_t> SettingsFile::findKey(const SectionBlock& block,
                                                 const QString& key) const {
    for (std::size_t i = block.header + 1; i < block.end; ++i) {
        if (lines_[i].kind == Line::Kind::Key && sameName(lines_[i].name, key)) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<QString> SettingsFile::readString(const QString& section, const QString& key) const {
    const std::optional<SectionBlock> block = findSection(section);
    if (!block) {
        return std::nullopt;
    }
    const std::optional<std::size_t> index = findKey(*block, key);
    if (!index) {
        return std::nullopt;
    }
    const QByteArray& text = lines_[*index].text;
    qsizetype begin = lines_[*index].equals + 1;
    while (begin < text.size() && isBlank(text[begin])) {
        ++begin;
    }
    QByteArray value = text.mid(begin);
    const qsizetype nul = value.indexOf('\0');
    if (nul >= 0) {
        value.truncate(nul);
    }
    QString decoded = decodeUtf8(value);
    if (decoded.size() > maxValueLength) {
        decoded.truncate(maxValueLength);
        if (decoded.back().isHighSurrogate()) {
            decoded.chop(1);
        }
    }
    return decoded;
}

QByteArray SettingsFile::newLineEnding() const {
    for (const Line& line : lines_) {
        if (!line.ending.isEmpty()) {
            return line.ending;
        }
    }
    return QByteArrayLiteral("\n");
}

void SettingsFile::writeString(const QString& section, const QString& key, const QString& value) {
    if (unreadable_) {
        throw SettingsWriteError(path_);
    }
    const QByteArray ending = newLineEnding();
    const QByteArray entry = key.toUtf8() + '=' + valueBytes(value);
    const std::optional<SectionBlock> block = findSection(section);
    if (!block) {
        if (!lines_.empty() && lines_.back().ending.isEmpty()) {
            lines_.back().ending = ending;
        }
        if (!lines_.empty() && !withoutBlanks(lines_.back().text).isEmpty()) {
            lines_.push_back(parsed({}, ending, false));
        }
        lines_.push_back(parsed('[' + section.toUtf8() + ']', ending, lines_.empty()));
        lines_.push_back(parsed(entry, ending, false));
    } else if (const std::optional<std::size_t> index = findKey(*block, key)) {
        Line& line = lines_[*index];
        line.text = line.text.left(line.equals + 1) + valueBytes(value);
    } else {
        std::size_t last = block->end;
        while (last > block->header + 1 && withoutBlanks(lines_[last - 1].text).isEmpty()) {
            --last;
        }
        if (lines_[last - 1].ending.isEmpty()) {
            lines_[last - 1].ending = ending;
        }
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(last),
                      parsed(entry, ending, false));
    }
    commit();
}

QByteArray SettingsFile::contents() const {
    QByteArray bytes;
    for (const Line& line : lines_) {
        bytes += line.text;
        bytes += line.ending;
    }
    return bytes;
}

void SettingsFile::commit() {
    if (memoryOnly_) {
        return;
    }
    const QFileInfo info(path_);
    const QByteArray bytes = contents();
    QSaveFile file(path_);
    // Unbuffered, so that a full disk fails the write itself: a buffered
    // write's late failure would let the commit rename an empty file over
    // the old one.
    const bool written = QDir().mkpath(info.absolutePath()) &&
                         file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
                         file.write(bytes) == bytes.size() && file.commit();
    if (!written) {
        throw SettingsWriteError(path_);
    }
}

QString settingsFilePath() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty()) {
        base = QDir::homePath() + QStringLiteral("/.config");
    }
    return base + QStringLiteral("/zelvar/VESKORA.ini");
}
