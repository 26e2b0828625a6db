// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <array>
#include <csignal>
#include <functional>

class QSocketNotifier;

// The signals that end the process, but for the crashes (crashSignals.h)
// and SIGKILL, which nothing answers. Their handler only writes the signal's
// number to a pipe, and the event loop reads it:
// - SIGTERM, SIGINT and SIGHUP end the run through the normal shutdown path
//   (shutdown).
// - SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM and SIGPIPE end it as their default
//   action does (SIGQUIT with a core dump where the system makes one), once
//   the transmitter is released (release). A SIGPIPE that the program's own
//   write to a broken pipe raises is no such signal: that write fails with
//   EPIPE and the program carries on; only one sent from outside ends it,
//   even where a library has set SIGPIPE to be ignored meanwhile.
// Should the event loop be held up, a second of these signals does not
// wait for it: the transmitter's last release is made in the handler
// (lastRelease.h) and the process ends at once.
inline constexpr std::array<int, 3> shutdownSignals = {SIGTERM, SIGINT, SIGHUP};
inline constexpr std::array<int, 5> endingSignals = {SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE};

class ShutdownSignals : public QObject {
    Q_OBJECT
public:
    ShutdownSignals(std::function<void()> shutdown, std::function<void()> release,
                    QObject* parent = nullptr);
    ~ShutdownSignals() override;

private:
    void drain();

    std::function<void()> shutdown_;
    std::function<void()> release_;
    QSocketNotifier* notifier_ = nullptr;
};

// Ends the process as the signal's default action would: the default
// disposition restored, the signal unblocked and raised. Returns only for a
// signal whose default does not end the process.
void endAsSignal(int signal);
