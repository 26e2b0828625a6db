// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Two processes that keep two cores busy while they live: a held key's
// repeats then come in as a loaded desktop sends them.
class CpuLoad {
public:
    CpuLoad() {
        for (QProcess& hog : hogs_) {
            hog.start(QStringLiteral("sh"),
                      {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
            hog.waitForStarted();
        }
    }
    ~CpuLoad() {
        for (QProcess& hog : hogs_) {
            hog.kill();
            hog.waitForFinished();
        }
    }
    CpuLoad(const CpuLoad&) = delete;
    CpuLoad& operator=(const CpuLoad&) = delete;

private:
    QProcess hogs_[2];
};
