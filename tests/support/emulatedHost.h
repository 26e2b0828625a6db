// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What every host of an emulated device (emulatedParport, emulatedFtdi ...)
// does around its device: the options they all take, and the command run
// in the device's testbed under deviceShim.
#include "support/emulatedDevice.h"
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
    // FIFO, --open-error ERRNO[@N], --time-limit N, -- COMMAND; the device's
    // setup takes what they say. False once the reason is said.
    bool parse(int& argc, char**& argv, const GOptionEntry* own, const char* commandsHelp,
               const char* openErrorHelp, emulatedDevice::Setup& setup);
    // A fault option's text ("EBUSY@3") as the fault, none for none; false
    // once said that it is no fault. Only where atRequest allows it may the
    // fault be at a named request ("ENODEV@PPRSTATUS:3").
    bool parseFault(const char* text, std::optional<emulatedDevice::Fault>& fault,
                    bool atRequest = false) const;
    // Says why on standard error; the host's own error status.
    int fail(const std::string& why) const;

    // Runs the command in the device's testbed, the device following
    // --commands meanwhile: the device's paths confined (none of the host's
    // own reached) and its nodes emulated (their closes announced),
    // --open-error on openErrorPath, the device's own preloads (preloads)
    // before deviceShim. Said on standard error when it cannot be run. The
    // device's log ends with how the command ended, once every client has
    // gone.
    TestbedOutcome run(emulatedDevice::EmulatedDevice& device, const std::string& confined,
                       const std::string& emulated, const std::string& openErrorPath,
                       const std::vector<std::string>& preloads = {}) const;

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
