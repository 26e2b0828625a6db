// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLockFile>
#include <QString>

// Holds the settings file for a whole run, so that a second program started
// on the same file is refused instead of overwriting the first one's saves.
// The lock is a file beside the settings file ("VESKORA.ini.lock") naming the
// process that holds it; a lock whose process no longer runs on this machine
// (one killed or crashed) is taken over. It goes when the lock does.
class SettingsLock {
public:
    enum class State {
        Held,          // this run holds the settings file
        HeldElsewhere, // another process that still runs holds it
        Unavailable,   // no lock file can be made there (a folder that cannot be written)
    };

    // Makes the settings folder if need be and tries the lock once.
    explicit SettingsLock(const QString& settingsPath);

    State state() const { return state_; }
    // Why the lock is not held, with what to do: which process holds the
    // file, or why there is no lock.
    const QString& problem() const { return problem_; }

private:
    QString lockPath_;
    QLockFile lock_;
    State state_ = State::Unavailable;
    QString problem_;
};
