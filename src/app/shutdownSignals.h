// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP end the run through the normal shutdown path:
// the signal handler only writes a byte to a pipe, and the event loop reads
// it and calls the shutdown routine.
class ShutdownSignals : public QObject {
    Q_OBJECT
public:
    explicit ShutdownSignals(std::function<void()> shutdown, QObject* parent = nullptr);
    ~ShutdownSignals() override;

private:
    void drain();

    std::function<void()> shutdown_;
    QSocketNotifier* notifier_ = nullptr;
};
