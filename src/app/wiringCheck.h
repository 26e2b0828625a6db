// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "radio/port.h"

#include <chrono>
#include <functional>
#include <iosfwd>

// The builder's check of the cable between the port and the radio, with no
// window: each of the synthesizer's lines raised alone for a while, saying
// which pin of the link should read high, then the busy pin's level whenever it
// changes, until asked to stop. The transmit key is raised only when asked
// for and confirmed; every data line is low again at the end.
struct WiringCheckSetup {
    bool withTransmitKey = false;
    std::chrono::milliseconds hold{2000};   // how long each line stays high
    std::chrono::milliseconds busyPoll{50}; // how often the busy line is read
};

// Runs the check on port, asking on answers and telling on out (problems on
// errors). The exit status: 0 once stopped, 1 when the transmit key was not
// confirmed (nothing raised then) or the port failed.
int runWiringCheck(Port& port, const WiringCheckSetup& setup, std::istream& answers,
                   std::ostream& out, std::ostream& errors,
                   const std::function<bool()>& stopRequested);

// The same on the terminal, for two seconds a line, until SIGINT (Ctrl+C),
// SIGTERM or SIGHUP. SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM and SIGPIPE stop it
// too, every line low, and then end the process as they would have.
int runWiringCheckOnTerminal(Port& port, bool withTransmitKey);
