// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/portLog.h"
#include "support/traceLog.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

// The port log of a text trace so far, loads decoded ("tx 27200", "port 0x10").
inline QStringList radioLog(const QString& trace) {
    return portLog(traceWrites(trace));
}

// The real program on the simulated radio, in a window on display, with a
// settings folder of its own and every port access traced.
class TracedProgram {
public:
    explicit TracedProgram(const QString& display, const QStringList& options = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), display);
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(
            QStringLiteral(ZELVAR_PROGRAM),
            QStringList{QStringLiteral("--port=sim"), QStringLiteral("--trace=") + trace()} +
                options);
    }
    ~TracedProgram() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    TracedProgram(const TracedProgram&) = delete;
    TracedProgram& operator=(const TracedProgram&) = delete;

    QString trace() const { return dir.filePath(QStringLiteral("run.log")); }
    // What reached the radio since the last look, taken while the radio is
    // quiet: a look half-way through a load would see its bytes one by one.
    QStringList news() {
        const QStringList log = radioLog(trace());
        QStringList fresh = log.mid(seen_);
        seen_ = log.size();
        return fresh;
    }
    // The last thing that reached the radio.
    QString last() const {
        const QStringList log = radioLog(trace());
        return log.isEmpty() ? QString() : log.back();
    }

    QTemporaryDir dir;
    QProcess process;

private:
    qsizetype seen_ = 0;
};
