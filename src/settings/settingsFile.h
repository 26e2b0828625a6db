// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/settingsText.h"

#include <QString>
#include <stdexcept>

// A save the file system refused: "Unable to write to <path>", then the
// reason on a line of its own.
class SettingsWriteError : public std::runtime_error {
public:
    SettingsWriteError(const QString& path, const QString& reason);
};

// The settings file on disk: read whole when it is opened, replaced whole by
// a save, never anything in between.
class SettingsFile {
public:
    // The file at path, read whole if it is there. A file that is there but
    // cannot be read whole (a folder, a device, a dangling link, over 64 MiB)
    // reads as empty and is never replaced.
    explicit SettingsFile(const QString& path);

    const QString& path() const { return path_; }
    const SettingsText& text() const { return text_; }
    SettingsText& text() { return text_; }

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
        bool unreadable = false;
    };
    static Contents readWhole(const QString& path);
    SettingsFile(QString path, const Contents& contents);

    QString path_;
    bool unreadable_ = false; // there but could not be read: never replace it
    SettingsText text_;
};

// Removes the temporary files that saves killed before their rename left
// beside the settings file at path ("VESKORA.ini.zelvar-save-" and six
// letters or digits); only these, and only regular files. Returns how many.
int removeStaleSaves(const QString& path);

// "$XDG_CONFIG_HOME/zelvar/VESKORA.ini", or "~/.config/zelvar/VESKORA.ini"
// when XDG_CONFIG_HOME is unset, empty or not an absolute path.
QString settingsFilePath();
