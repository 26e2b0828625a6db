#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <stdexcept>
#include <vector>

// A save the file system refused: "Unable to write to <path>".
class SettingsWriteError : public std::runtime_error {
public:
    explicit SettingsWriteError(const QString& path);
};

// The settings file in the usual initialisation-file form: "[SECTION]" lines,
// then "KEY=value" lines.
//
// Reading: section and key names match regardless of case; blanks around the
// key and right after "=" are dropped, the rest of the value is kept as it
// stands; text is UTF-8 (bytes that are not are read as replacement
// characters); a value ends at a NUL byte; the first of duplicate sections or
// keys wins; lines starting with ";" or "#", and lines that are neither a
// section nor a key, are kept and ignored.
//
// Writing: a key's value is replaced where it stands, a new key goes to the
// end of its section and a new section to the end of the file; every other
// line is kept byte for byte. Each write replaces the file on disk as a whole
// (a temporary file beside it, flushed, renamed over it), so the file is
// always either the old one or the new one.
class SettingsFile {
public:
    // The file at path, read whole if it is there.
    explicit SettingsFile(QString path);
    // A file that lives in memory only: its writes go nowhere else.
    static SettingsFile inMemory(const QByteArray& bytes);

    const QString& path() const { return path_; }

    // The value, or nothing when the section or key is missing.
    std::optional<QString> readString(const QString& section, const QString& key) const;

    // Throws SettingsWriteError ("Unable to write to <path>") when the file is refused.
    void writeString(const QString& section, const QString& key, const QString& value);

    // The file's bytes as they stand in memory (what the last write put on disk).
    QByteArray contents() const;

private:
    struct Line {
        enum class Kind { Other, Section, Key };
        QByteArray text;   // without its line ending
        QByteArray ending; // "\n", "\r\n" or nothing (the last line)
        Kind kind = Kind::Other;
        QString name;          // the section's or the key's name
        qsizetype equals = -1; // where the key's "=" stands
    };
    static Line parsed(QByteArray text, QByteArray ending, bool first);
    struct SectionBlock {
        std::size_t header; // index of the "[...]" line
        std::size_t end;    // one past its last line
    };

    std::optional<SectionBlock> findSection(const QString& section) const;
    std::optional<std::size_t> findKey(const SectionBlock& block, const QString& key) const;
    void parse(const QByteArray& bytes);
    QByteArray newLineEnding() const;
    void commit();

    QString path_;
    std::vector<Line> lines_;
    bool unreadable_ = false; // there but could not be read: never overwrite it
    bool memoryOnly_ = false;
};

// "$XDG_CONFIG_HOME/zelvar/VESKORA.ini", or "~/.config/zelvar/VESKORA.ini"
// when XDG_CONFIG_HOME is unset or empty.
QString settingsFilePath();
