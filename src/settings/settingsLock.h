// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "radio/descriptor.h"

#include <QByteArray>
#include <QString>

// Holds the settings file for a whole run, so that a second program started
// on the same file is refused instead of overwriting the first one's saves.
// The lock is a file beside the settings file ("VESKORA.ini.lock"), or beside
// the file it links to, so that settings folders linking to one file share
// its lock; it names the process that holds it. A lock whose process no
// longer runs on this machine (one killed or crashed, one from before the
// machine last started, one whose number another process has now, which the
// flock every holder keeps tells apart), and one a crash or a power cut left
// without its holder written, are taken over. It goes when the lock does.
//
// The lock file is written as Qt's QLockFile writes it, and kept as it keeps
// it (the file made only if it is not there, and held with flock while the
// run lasts), so that a run of an earlier zelvar, which locked with
// QLockFile, and this one keep each other out. Unlike QLockFile it is not
// flushed to disk: a lock matters only while its process runs, and a machine
// that went down has started again since, which makes it stale anyway; the
// flush cost milliseconds on every start, and more on a busy disk.
class SettingsLock {
public:
    enum class State {
        Held,          // this run holds the settings file
        HeldElsewhere, // another process that still runs holds it
        Unusable,      // what stands at the lock's place is no lock file that can be read
        Unavailable,   // no lock file can be made there (a folder that cannot be written)
    };

    // Makes the settings folder if need be and tries the lock once. Nothing
    // found at the lock's place is opened in a way that could wait (a FIFO).
    explicit SettingsLock(const QByteArray& settingsPath);
    ~SettingsLock();
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;

    State state() const { return state_; }
    // Why the lock is not held, with what to do: which process holds the
    // file, what stands in the lock's place, or why there is no lock.
    const QString& problem() const { return problem_; }

private:
    void refuse(State state, const QString& problem);

    QByteArray lockPath_;
    Descriptor lockFile_;
    State state_ = State::Unavailable;
    QString problem_;
};
