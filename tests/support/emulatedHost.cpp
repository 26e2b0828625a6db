// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/emulatedHost.h"

#include <cerrno>
#include <cstring>

EmulatedHost::~EmulatedHost() {
    g_free(logPath_);
    g_free(simBusy_);
    g_free(status_);
    g_free(commands_);
    g_free(openError_);
    g_strfreev(command_);
}

int EmulatedHost::fail(const std::string& why) const {
    g_printerr("%s: %s\n", name_, why.c_str());
    return testbedHostError;
}

bool EmulatedHost::parseFault(const char* text, std::optional<emulatedDevice::Fault>& fault,
                              bool atRequest) const {
    if (text != nullptr && !(fault = emulatedDevice::parseFault(text))) {
        fail(std::string("not a fault: ") + text);
        return false;
    }
    if (fault && !fault->request.empty() && !atRequest) {
        fail(std::string("not a fault of this kind: ") + text + " (ERRNO or ERRNO@N)");
        return false;
    }
    return true;
}

bool EmulatedHost::parse(int& argc, char**& argv, const GOptionEntry* own, const char* commandsHelp,
                         const char* openErrorHelp, emulatedDevice::Setup& setup) {
    const GOptionEntry common[] = {
        {"log", 0, 0, G_OPTION_ARG_FILENAME, &logPath_, "The event log (default: standard error)",
         "FILE"},
        {"sim-busy", 0, 0, G_OPTION_ARG_STRING, &simBusy_,
         "Busy channels of the simulated radio behind the device", "KHZ[,KHZ...]"},
        {"status", 0, 0, G_OPTION_ARG_STRING, &status_,
         "A fixed raw status register instead of the simulated radio's", "BYTE"},
        {"commands", 0, 0, G_OPTION_ARG_FILENAME, &commands_, commandsHelp, "FIFO"},
        {"open-error", 0, 0, G_OPTION_ARG_STRING, &openError_, openErrorHelp, "ERRNO[@N]"},
        {"time-limit", 0, 0, G_OPTION_ARG_INT, &timeLimit_,
         "Kill the command after N seconds (default 120)", "N"},
        {G_OPTION_REMAINING, 0, 0, G_OPTION_ARG_FILENAME_ARRAY, &command_, nullptr,
         "-- COMMAND [ARGUMENT...]"},
        {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr},
    };
    GError* error = nullptr;
    GOptionContext* context = g_option_context_new(nullptr);
    g_option_context_add_main_entries(context, own, nullptr);
    g_option_context_add_main_entries(context, common, nullptr);
    const bool parsed = g_option_context_parse(context, &argc, &argv, &error);
    g_option_context_free(context);
    if (!parsed) {
        fail(error->message);
        g_error_free(error);
        return false;
    }
    if (command_ == nullptr || command_[0] == nullptr) {
        fail("no command given (-- COMMAND)");
        return false;
    }
    if (g_getenv("UMOCKDEV_DIR") != nullptr) {
        fail("already inside a umockdev testbed");
        return false;
    }
    setup.log = stderr;
    if (logPath_ != nullptr && (setup.log = std::fopen(logPath_, "w")) == nullptr) {
        fail(std::string("cannot write ") + logPath_ + ": " + std::strerror(errno));
        return false;
    }
    if (simBusy_ != nullptr) {
        setup.simBusy = emulatedDevice::busyChannels(simBusy_);
    }
    if (status_ != nullptr) {
        setup.status = static_cast<uint8_t>(std::strtoul(status_, nullptr, 0));
    }
    std::optional<emulatedDevice::Fault> openFault;
    return parseFault(openError_, openFault);
}

TestbedOutcome EmulatedHost::run(emulatedDevice::EmulatedDevice& device,
                                 const std::string& confined, const std::string& emulated,
                                 const std::string& openErrorPath,
                                 const std::vector<std::string>& preloads) const {
    if (commands_ != nullptr) {
        device.followCommands(commands_);
    }
    TestbedCommand command;
    for (gchar** word = command_; *word != nullptr; ++word) {
        command.command.emplace_back(*word);
    }
    command.root = device.root();
    command.preloads = preloads;
    command.preloads.emplace_back(DEVICE_SHIM);
    command.environment.emplace_back("DEVICE_SHIM_CONFINED", confined);
    command.environment.emplace_back("DEVICE_SHIM_EMULATED", emulated);
    command.timeLimitSeconds = timeLimit_;
    if (openError_ != nullptr) {
        command.environment.emplace_back("DEVICE_SHIM_OPEN_FAIL",
                                         emulatedDevice::openFailRule(openErrorPath, openError_));
    }
    TestbedOutcome outcome = runInTestbed(command);
    if (outcome.ending.rfind("cannot run", 0) == 0) {
        fail(outcome.ending);
    }
    // A client that never closed is noticed a little later: the log ends
    // with it.
    device.waitClosed(2000);
    device.log(outcome.ending);
    return outcome;
}
