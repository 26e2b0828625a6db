// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settingsLock.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

SettingsLock::SettingsLock(const QString& settingsPath)
    : lockPath_(settingsPath + QStringLiteral(".lock")), lock_(lockPath_) {
    // A run lasts hours: only a holder that no longer runs makes a lock stale,
    // never the lock's age.
    lock_.setStaleLockTime(0);
    const QString folder = QFileInfo(settingsPath).absolutePath();
    if (!QDir().mkpath(folder)) {
        problem_ = QStringLiteral("cannot lock the settings file %1: its folder %2 cannot be made")
                       .arg(settingsPath, folder);
        return;
    }
    if (lock_.tryLock(0)) {
        state_ = State::Held;
        return;
    }
    if (lock_.error() != QLockFile::LockFailedError) {
        problem_ = QStringLiteral("cannot lock the settings file %1: %2 cannot be made")
                       .arg(settingsPath, lockPath_);
        return;
    }
    state_ = State::HeldElsewhere;
    qint64 pid = 0;
    QString host;
    QString program;
    if (!lock_.getLockInfo(&pid, &host, &program)) {
        problem_ = QStringLiteral("the settings file %1 is in use by another program (lock %2); "
                                  "end it first, or give this one a settings folder of its own "
                                  "with XDG_CONFIG_HOME")
                       .arg(settingsPath, lockPath_);
        return;
    }
    const QString holder = program.isEmpty()
                               ? QStringLiteral("process %1").arg(pid)
                               : QStringLiteral("process %1 (%2)").arg(pid).arg(program);
    if (!host.isEmpty() && host != QSysInfo::machineHostName()) {
        problem_ = QStringLiteral("the settings file %1 is in use by %2 on host %3; end it first, "
                                  "or, if it no longer runs, remove %4")
                       .arg(settingsPath, holder, host, lockPath_);
        return;
    }
    problem_ = QStringLiteral("the settings file %1 is in use by %2; end that one first, or give "
                              "this one a settings folder of its own with XDG_CONFIG_HOME")
                   .arg(settingsPath, holder);
}
