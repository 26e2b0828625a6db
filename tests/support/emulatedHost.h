// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What every host of an emulated device (emulatedParport, emulatedFtdi ...)
// does around its device: the options they all take, and the command run
// in the testbed under deviceShim.
#include "support/testbedRun.h"

#include <cstdint>
#include <cstdio>
#include <glib.h>
#include <optional>
#include <string>
#include <vector>

class EmulatedHost {
public:
    // name: the host's, for its messages ("emulatedFtdi").
    explicit EmulatedHost(const char* name) : name_(name) {}
    ~EmulatedHost();
    EmulatedHost(const EmulatedHost&) = delete;
    EmulatedHost& operator=(const EmulatedHost&) = delete;

    // The host's own options (own, ended by an empty entry), then those every
    // host takes: --log FILE, --sim-busy KHZ[,KHZ], --status BYTE, --commands
    // FIFO, --open-error ERRNO[@N], --time-limit N, -- COMMAND. False once
    // the reason is said.
    bool parse(int& argc, char**& argv, const GOptionEntry* own, const char* commandsHelp,
               const char* openErrorHelp);
    // Says why on standard error; the host's own error status.
    int fail(const std::string& why) const;

    std::FILE* log = stderr;
    std::vector<int32_t> simBusy;
    std::optional<uint8_t> status;
    const char* commands() const { return commands_; }

    // Runs the command in the testbed at root: the device's paths confined
    // (none of the host's own reached) and its nodes emulated (their closes
    // announced), --open-error on openErrorPath. Said on standard error when
    // it cannot be run.
    TestbedOutcome run(const std::string& root, const std::string& confined,
                       const std::string& emulated, const std::string& openErrorPath) const;

private:
    const char* name_;
    gchar* logPath_ = nullptr;
    gchar* simBusy_ = nullptr;
    gchar* status_ = nullptr;
    gchar* commands_ = nullptr;
    gchar* openError_ = nullptr;
    gint timeLimit_ = 120;
    gchar** command_ = nullptr;
};
