// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Runs a command inside a umockdev testbed, as the hosts of the emulated
// devices (emulatedParport and its kind) do: the command runs under our own
// preloads and libumockdev-preload with UMOCKDEV_DIR on the testbed; SIGTERM,
// SIGINT and SIGHUP sent to the host go on to it; a time limit kills it.
#include <string>
#include <utility>
#include <vector>

struct TestbedCommand {
    std::vector<std::string> command; // the program and its arguments
    std::string root;                 // the testbed's folder
    // Our own preloads, in order; they come before libumockdev-preload,
    // which their calls go on to.
    std::vector<std::string> preloads;
    std::vector<std::pair<std::string, std::string>> environment; // set for the command
    int timeLimitSeconds = 120;                                   // 0 for none
};

struct TestbedOutcome {
    // The command's exit status, 128 + N when signal N ended it, 124 when
    // the time limit killed it, 125 when it could not be run.
    int exitCode = 0;
    // For the host's log: "exit N", "signal N", "timeout", or why it could
    // not run.
    std::string ending;
};

// Runs the command to its end, in a main loop of its own (the testbed's
// ioctl handlers run on umockdev's own thread meanwhile).
TestbedOutcome runInTestbed(const TestbedCommand& command);

constexpr int testbedHostError = 125;
constexpr int testbedTimedOut = 124;
