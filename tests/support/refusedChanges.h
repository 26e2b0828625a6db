// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <unistd.h>

// Runs a program to its end; true when it ended with status 0.
inline bool runToEnd(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Puts the folder and the file back however the test ends, in reverse order.
struct Undo {
    QList<QPair<QString, QStringList>> steps;
    ~Undo() {
        for (qsizetype i = steps.size() - 1; i >= 0; --i) {
            runToEnd(steps[i].first, steps[i].second);
        }
    }
};

// Makes a folder or a file refuse changes: immutable where the file system
// keeps the flag (root), else read-only (which root would not notice).
inline bool refuseChanges(const QString& path, Undo& undo) {
    if (runToEnd(QStringLiteral("chattr"), {QStringLiteral("+i"), path})) {
        undo.steps.append({QStringLiteral("chattr"), {QStringLiteral("-i"), path}});
        return true;
    }
    if (::geteuid() == 0) {
        return false;
    }
    undo.steps.append({QStringLiteral("chmod"), {QStringLiteral("u+w"), path}});
    return runToEnd(QStringLiteral("chmod"), {QStringLiteral("a-w"), path});
}
