// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/settingsText.h"

#include <QByteArray>
#include <QString>
#include <stdexcept>

// A save the file system refused: "Unable to write to <path>", then the
// reason on a line of its own.
class SettingsWriteError : public std::runtime_error {
public:
    SettingsWriteError(const QByteArray& path, const QString& reason);
};

// The settings file on disk: read whole when it is opened, replaced whole by
// a save, never anything in between. Paths are the system's bytes.
class SettingsFile {
public:
    // The file at path, read whole if it is there. Something there that
    // cannot be read whole (a file it may not read, a folder, a FIFO, a
    // device, a link that points nowhere, a file over 64 MiB) reads as empty,
    // is never opened in a way that could wait or touch a device, and is
    // never replaced.
    explicit SettingsFile(const QByteArray& path);

    const QByteArray& path() const { return path_; }
    const SettingsText& text() const { return text_; }
    SettingsText& text() { return text_; }
    // Why what is there could not be read ("Permission denied", "it is a
    // folder"); empty when it was read or nothing is there.
    const QString& unreadableReason() const { return unreadableReason_; }

    // Puts the text on disk in one step: a temporary file beside the file (or
    // beside the file a link points to) is written, flushed to disk and
    // renamed over it, then the folder is flushed; the folder is made first
    // when it is missing. A folder that takes no new file, holding a file that
    // may be written, gets the file rewritten in place, which a crash during
    // the write can leave part old and part new. Throws SettingsWriteError
    // when anything fails; the file is then as it was.
    void save() const;

private:
    struct Contents {
        QByteArray bytes;
        QString unreadableReason;
    };
    static Contents readWhole(const QByteArray& path);
    SettingsFile(const QByteArray& path, Contents contents);

    QByteArray path_;
    QString unreadableReason_; // there but could not be read: never replace it
    SettingsText text_;
};

// Removes the temporary files that saves killed before their rename left
// beside the settings file at path ("VESKORA.ini.zelvar-save-" and six
// letters or digits); only these, and only regular files. Returns how many.
int removeStaleSaves(const QByteArray& path);

// "$XDG_CONFIG_HOME/zelvar/VESKORA.ini", or "$HOME/.config/zelvar/VESKORA.ini"
// when XDG_CONFIG_HOME is unset, empty or not an absolute path: the bytes the
// environment holds, whatever their encoding.
QByteArray settingsFilePath();
